#pragma once

#include "engine/canvas/node2d.hpp"
#include "engine/core/node.hpp"
#include "engine/render/transform2d.hpp"

namespace engine {

/// A separate drawing layer: its canvas items are drawn in their own pass, ordered by `layer`
/// (the world without a layer is layer 0; HUDs above, backdrops below). Not moved by the camera
/// unless follow_viewport is set.
class CanvasLayer : public Node {
 public:
  /// A layer named "Node".
  CanvasLayer() { add_kind(KIND_CANVAS_LAYER); }
  /// A layer with the given name.
  explicit CanvasLayer(std::string name) : Node(std::move(name)) { add_kind(KIND_CANVAS_LAYER); }
  int layer = 1;                 ///< Order among layers (lower is drawn first).
  Vec2 offset;                   ///< Translation of the layer (px).
  double rotation = 0;           ///< Rotation (radians).
  Vec2 scale{1, 1};              ///< Scale.
  bool visible = true;           ///< Hides every item of the layer.
  bool follow_viewport = false;  ///< Apply the current camera's transform like the world.
  /// The layer's own transform.
  Transform2D transform() const { return Transform2D::from_parts(offset, rotation, scale); }
};

/// A Node2D that scrolls at a fraction of the camera's motion and repeats its content every
/// `repeat_width` px (0: no repeat), for parallax backdrops in the world layer.
class ParallaxLayer : public Node2D {
 public:
  using Node2D::Node2D;
  Vec2 motion_scale{1, 1};  ///< 1 moves with the world, 0 stays fixed on screen.
  Vec2 motion_offset;       ///< Extra offset (px).
  double repeat_width = 0;  ///< Horizontal repeat period (px; 0: none).

  Transform2D local_transform() const override;
  /// Set by the viewport every frame: the world point at the centre of the current camera.
  void set_camera_center(Vec2 c) { _camera_center = c; }
  /// The last camera centre given.
  Vec2 camera_center() const { return _camera_center; }

 private:
  Vec2 _camera_center;
};

/// The 2D camera: the world layer is drawn as seen from its position, zoomed, with an offset.
/// The current camera of a viewport is the last one made current (or the first with current set).
class Camera2D : public Node2D {
 public:
  using Node2D::Node2D;
  Vec2 zoom{1, 1};            ///< Magnification (2 shows things twice as large).
  Vec2 offset;                ///< Shift of the view from the position (px).
  bool anchor_center = true;  ///< The position is the view's centre (else its top-left).

  /// Makes this the current camera of its viewport (any other loses current).
  void make_current();
  /// True when this camera is current.
  bool is_current() const { return _current; }
  /// The transform from world to viewport units for a view of `view_size`.
  Transform2D canvas_transform(Vec2 view_size) const;
  /// Maps a world point to viewport units.
  Vec2 world_to_screen(Vec2 world, Vec2 view_size) const {
    return canvas_transform(view_size).xform(world);
  }
  /// Maps a viewport point to the world.
  Vec2 screen_to_world(Vec2 screen, Vec2 view_size) const {
    return canvas_transform(view_size).affine_inverse().xform(screen);
  }
  /// The world point at the centre of the view.
  Vec2 view_center(Vec2 view_size) const { return screen_to_world(view_size * 0.5, view_size); }

  void enter_tree() override;
  void exit_tree() override;

 private:
  friend class CanvasViewport;
  bool _current = false;
};

/// `n` as a CanvasLayer when it is one, else null (no RTTI walk).
inline CanvasLayer* as_canvas_layer(Node* n) {
  return n && n->is_kind(Node::KIND_CANVAS_LAYER) ? static_cast<CanvasLayer*>(n) : nullptr;
}
/// `n` as a CanvasLayer when it is one, else null (no RTTI walk).
inline const CanvasLayer* as_canvas_layer(const Node* n) {
  return n && n->is_kind(Node::KIND_CANVAS_LAYER) ? static_cast<const CanvasLayer*>(n) : nullptr;
}

}  // namespace engine
