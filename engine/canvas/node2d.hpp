#pragma once

#include "engine/canvas/canvas_item.hpp"

namespace engine {

/// A canvas item placed by position, rotation, scale and skew.
class Node2D : public CanvasItem {
 public:
  using CanvasItem::CanvasItem;

  Vec2 position;        ///< Position in the parent's space (px).
  double rotation = 0;  ///< Rotation (radians, clockwise on screen).
  Vec2 scale{1, 1};     ///< Scale.
  double skew = 0;      ///< Skew of the y axis (radians).

  Transform2D local_transform() const override {
    return Transform2D::from_parts(position, rotation, scale, skew);
  }
  /// Position in the canvas layer's space (px).
  Vec2 global_position() const { return global_transform().origin; }
  /// Moves the node so that its global position becomes `p`.
  void set_global_position(Vec2 p);
  /// Moves by `d` in the parent's space.
  void translate(Vec2 d) { position += d; }
};

/// A Node2D that draws a texture, centred or from its top-left, optionally a region of it.
class Sprite2D : public Node2D {
 public:
  using Node2D::Node2D;
  /// Sets the texture and redraws.
  void set_texture(std::shared_ptr<Texture> t) {
    _texture = std::move(t);
    queue_redraw();
  }
  /// The texture.
  const std::shared_ptr<Texture>& texture() const { return _texture; }
  /// Draw centred on the position (true) or from the top-left.
  bool centered = true;
  /// Source region (px; zero size: the whole texture).
  Rect2 region;
  void draw() override;

 private:
  std::shared_ptr<Texture> _texture;
};

}  // namespace engine
