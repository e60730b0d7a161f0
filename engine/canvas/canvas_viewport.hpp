#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/io/image.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/canvas_batcher.hpp"
#include "engine/render/render_device.hpp"

namespace engine {

class CanvasItem;
class CanvasLayer;
class Camera2D;

/// Distances kept free at the screen's edges (notches, rounded corners), in viewport units.
struct Insets {
  double left = 0;    ///< Left (units).
  double top = 0;     ///< Top (units).
  double right = 0;   ///< Right (units).
  double bottom = 0;  ///< Bottom (units).
  bool operator==(const Insets&) const = default;
};

/// A 2D drawing surface: the canvas items below it (outside nested viewports) are sorted by layer,
/// z index and tree order, batched and drawn to the screen or to its own render target.
/// `content_scale` maps viewport units to pixels (the UI scale): controls lay out in units.
class CanvasViewport : public Node {
 public:
  /// When a viewport with its own render target redraws.
  enum class UpdateMode {
    Disabled,     ///< Never.
    Once,         ///< At the next render, then Disabled.
    WhenVisible,  ///< Every frame (same as Always here: visibility is the owner's business).
    Always,       ///< Every frame.
  };

  /// A viewport named "Node".
  CanvasViewport() { add_kind(KIND_CANVAS_VIEWPORT); }
  /// A viewport with the given name.
  explicit CanvasViewport(std::string name) : Node(std::move(name)) {
    add_kind(KIND_CANVAS_VIEWPORT);
  }

  /// Size in pixels.
  void set_size(Vec2 px);
  /// Size in pixels.
  Vec2 size() const { return _size; }
  /// Lays out in resolution-independent units: the shorter side of the viewport holds `units`
  /// units whatever its pixel size, the longer side grows with the aspect (720 gives 1280 × 720
  /// at 16:9 and 720 × 1280 in portrait). 0 (the default) maps one unit to one pixel.
  void set_units_on_short_side(double units);
  /// Units on the shorter side (0: one unit per pixel).
  double units_on_short_side() const { return _short_units; }
  /// Pixels per unit before the UI scale: shorter side px / units_on_short_side (1 when off).
  double pixels_per_unit() const;
  /// The player's interface scale, multiplied into the content scale (clamped to ≥ 0.01).
  void set_ui_scale(double s);
  /// The player's interface scale.
  double ui_scale() const { return _ui_scale; }
  /// Same as set_ui_scale: without units on the short side it is the content scale itself.
  void set_content_scale(double s) { set_ui_scale(s); }
  /// Pixels per viewport unit: pixels_per_unit() × ui_scale(); controls see size() / this.
  double content_scale() const { return _content_scale; }
  /// The size controls lay out in (units).
  Vec2 visible_size() const { return _size / _content_scale; }

  /// Clear to transparent instead of clear_color.
  bool transparent_bg = false;
  /// Background colour.
  Color clear_color{0.3, 0.3, 0.3, 1};
  /// Redraw policy of the render target.
  UpdateMode update_mode = UpdateMode::Always;
  /// The program's main viewport (a child of the tree's root): it also draws the canvas layers
  /// that lie in no viewport (services' overlays under the root), in layer and tree order, and the
  /// items of those layers count it as their viewport.
  bool draws_free_layers = false;
  /// The main viewport (draws_free_layers) among the children of the topmost ancestor of `n`
  /// (or of `n` itself), or null.
  static CanvasViewport* main_viewport_of(const Node* n);
  /// The visible canvas layers outside every viewport, in tree order (empty unless this viewport
  /// draws free layers and is in a tree).
  std::vector<CanvasLayer*> free_layers() const;
  /// Reads the render target back after every render into it (see captured()).
  bool capture = false;
  /// The picture read back by the last render into the target while `capture` was set.
  const Image& captured() const { return _captured; }
  /// Draws once at the next render even when disabled.
  void request_render() { update_mode = UpdateMode::Once; }
  /// The render target this viewport draws into (made on first use, sized to size()).
  const std::shared_ptr<Texture>& texture();

  /// Safe-area insets reported by the platform (units).
  void set_safe_area_insets(const Insets& in) { _safe = in; }
  /// Replaces the platform's insets (the "fake notch" switch); nullopt removes the fake.
  void set_fake_safe_area_insets(std::optional<Insets> in) { _fake_safe = in; }
  /// The insets in effect: the fake ones when set, else the platform's.
  Insets safe_area_insets() const { return _fake_safe ? *_fake_safe : _safe; }

  /// The current camera of this viewport, or null.
  Camera2D* current_camera() const;

  /// One visible canvas item in drawing order, with the state it is drawn with (px).
  struct Entry {
    int layer;              ///< Canvas layer.
    int z;                  ///< Effective z index.
    uint32_t order;         ///< Tree order.
    CanvasItem* item;       ///< The item.
    CanvasItemState state;  ///< Transform (item → viewport px), modulate, material, clip.
  };
  /// Collects the visible items sorted in drawing order (layout is brought up to date first).
  const std::vector<Entry>& collect_items();
  /// Sorts and batches the items into `frame` without drawing (the null backend and tests use it).
  void build_frame(CanvasFrame& frame);
  /// Called before items are collected (the GUI viewport lays out its controls here).
  virtual void prepare_frame() {}
  /// Renders nested viewports that need it, then this one to `target` (null: the device's
  /// screen, sized to it) or, when `to_texture`, to texture().
  void render(RenderDevice& device, bool to_texture = false);
  /// Reads this viewport's last render back (its texture, or the screen).
  Image read_back(RenderDevice& device, bool from_texture = false);
  /// The frame built by the last render.
  const CanvasFrame& last_frame() const { return _frame; }

  void enter_tree() override;
  /// Emitted after each render of this viewport.
  Signal<> rendered;
  /// Emitted when size or content scale changes.
  Signal<> size_changed;

 private:
  void _collect(Node* n, int layer, const Transform2D& xf, const Color& mod,
                const std::optional<Rect2>& clip, const std::shared_ptr<CanvasMaterial>& mat,
                int parent_z, std::vector<CanvasViewport*>& nested);
  void _update_scale();
  void _collect_layer(CanvasLayer* cl, std::vector<CanvasViewport*>& nested);
  void _collect_item(CanvasItem* ci, int layer, const Transform2D& xf, const Color& mod,
                     const std::optional<Rect2>& clip, const std::shared_ptr<CanvasMaterial>& mat,
                     int parent_z, std::vector<CanvasViewport*>& nested);

  Vec2 _size{1280, 720};
  double _content_scale = 1.0;
  double _ui_scale = 1.0;
  double _short_units = 0.0;
  std::shared_ptr<Texture> _texture;
  Image _captured;
  Insets _safe;
  std::optional<Insets> _fake_safe;
  CanvasFrame _frame;
  std::vector<Entry> _entries;
  uint32_t _order = 0;
  Transform2D _camera_xf;
  Transform2D _layer_base;
  Vec2 _camera_center;
};

/// `n` as a CanvasViewport when it is one, else null (no RTTI walk).
inline CanvasViewport* as_canvas_viewport(Node* n) {
  return n && n->is_kind(Node::KIND_CANVAS_VIEWPORT) ? static_cast<CanvasViewport*>(n) : nullptr;
}
/// `n` as a CanvasViewport when it is one, else null (no RTTI walk).
inline const CanvasViewport* as_canvas_viewport(const Node* n) {
  return n && n->is_kind(Node::KIND_CANVAS_VIEWPORT) ? static_cast<const CanvasViewport*>(n) : nullptr;
}

}  // namespace engine
