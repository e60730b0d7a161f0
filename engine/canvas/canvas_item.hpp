#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/math/color.hpp"
#include "engine/math/rect2.hpp"
#include "engine/render/canvas_batcher.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/font.hpp"
#include "engine/render/style_box.hpp"
#include "engine/render/text_paragraph.hpp"
#include "engine/render/transform2d.hpp"

namespace engine {

class CanvasViewport;

/// Base of everything drawn in 2D (Node2D, Control). `draw()` fills a cached draw list that is kept
/// until `queue_redraw()`. Modulate is inherited by the children, self_modulate is not; visibility
/// hides the subtree; z_index (relative to the parent's) orders drawing, with tree order breaking
/// ties.
class CanvasItem : public Node {
 public:
  /// An item named "Node".
  CanvasItem() { add_kind(KIND_CANVAS_ITEM); }
  /// An item with the given name.
  explicit CanvasItem(std::string name) : Node(std::move(name)) { add_kind(KIND_CANVAS_ITEM); }

  /// Paints the item into its draw list (override; use the draw_* calls).
  virtual void draw() {}
  /// Asks for draw() to run again before the next frame is drawn.
  void queue_redraw() { _dirty = true; }
  /// True when draw() will run before the next frame.
  bool redraw_pending() const { return _dirty; }
  /// The cached draw list (draw() runs first when a redraw is pending).
  const DrawList& draw_list();
  /// The cached draw list for a viewport of `raster_scale` pixels per unit: drawn again when the
  /// scale differs from the one it was drawn at (text is rasterised at that density).
  const DrawList& draw_list(double raster_scale);

  /// Transform from this item's space to its parent's (px).
  virtual Transform2D local_transform() const { return Transform2D(); }
  /// Transform from this item's space to its canvas layer's (px).
  Transform2D global_transform() const;
  /// Maps a point from this item's space to the canvas layer's.
  Vec2 to_global(Vec2 p) const { return global_transform().xform(p); }
  /// Maps a point from the canvas layer's space to this item's.
  Vec2 to_local(Vec2 p) const { return global_transform().affine_inverse().xform(p); }
  /// The canvas item this one inherits transform and modulate from (null at the top of a layer).
  CanvasItem* parent_item() const;
  /// The nearest viewport above this item, or null.
  CanvasViewport* viewport() const;

  /// Shows or hides the item and its children.
  void set_visible(bool v);
  /// True when the item itself is visible.
  bool visible() const { return _visible; }
  /// Shows the item.
  void show() { set_visible(true); }
  /// Hides the item.
  void hide() { set_visible(false); }
  /// True when this item and every canvas item above it are visible and it is inside a tree.
  bool is_visible_in_tree() const;

  /// Colour multiplied into this item and its children.
  Color modulate{1, 1, 1, 1};
  /// Colour multiplied into this item only.
  Color self_modulate{1, 1, 1, 1};
  /// Drawing order within the layer (added to the parent's when z_as_relative).
  int z_index = 0;
  /// z_index counts from the parent's.
  bool z_as_relative = true;
  /// Custom shader for this item (null: the default).
  std::shared_ptr<CanvasMaterial> material;
  /// Uses the nearest ancestor's material when this item has none.
  bool use_parent_material = false;
  /// Blending of this item.
  BlendMode blend = BlendMode::Mix;
  /// Draws this item's children behind it.
  bool show_behind_parent = false;

  /// True when the item is placed in its layer's space, not its parent's (popups).
  virtual bool is_top_level() const { return false; }
  /// The clip rectangle this item imposes on its children, in its own space (Control's
  /// clip_contents).
  virtual std::optional<Rect2> clip_rect() const { return std::nullopt; }
  /// True when clip_rect also clips the item's own drawing (a text field's long text).
  virtual bool clips_own_drawing() const { return false; }
  /// The effective z index (through the parents).
  int effective_z_index() const;
  /// Modulate through the parents, times self_modulate.
  Color effective_modulate() const;

  /// Emitted when visibility changes.
  Signal<> visibility_changed;
  /// Called when visibility changes (before the signal).
  virtual void visibility_hook() {}
  /// Called when a child viewport enters or changes size (containers showing it re-measure).
  virtual void child_viewport_changed() { queue_redraw(); }

  // --- drawing (inside draw()) ---
  /// A line from a to b.
  void draw_line(Vec2 a, Vec2 b, const Color& c, double width = 1.0, bool antialiased = false);
  /// A polyline.
  void draw_polyline(std::span<const Vec2> pts, const Color& c, double width = 1.0,
                     bool antialiased = false);
  /// An arc from `start` to `end` radians with `point_count` points.
  void draw_arc(Vec2 center, double radius, double start, double end, int point_count,
                const Color& c, double width = 1.0, bool antialiased = false);
  /// A disc or ring.
  void draw_circle(Vec2 center, double radius, const Color& c, bool filled = true,
                   double width = 1.0, bool antialiased = false);
  /// A rectangle.
  void draw_rect(const Rect2& r, const Color& c, bool filled = true, double width = 1.0,
                 bool antialiased = false);
  /// A polygon with per-point colours (one colour for all when a single one is given), UVs and
  /// texture.
  void draw_polygon(std::span<const Vec2> pts, std::span<const Color> colors,
                    std::span<const Vec2> uvs = {}, std::shared_ptr<Texture> texture = nullptr,
                    bool antialiased = false);
  /// A polygon filled with `tex` repeated every `period` px from `offset` (see DrawList).
  void draw_tiled_polygon(std::span<const Vec2> pts, const std::shared_ptr<Texture>& tex,
                          const Color& modulate, Vec2 period, Vec2 offset = Vec2());
  /// A one-colour polygon.
  void draw_colored_polygon(std::span<const Vec2> pts, const Color& c, bool antialiased = false);
  /// A texture at its size.
  void draw_texture(const std::shared_ptr<Texture>& tex, Vec2 pos,
                    const Color& modulate = Color(1, 1, 1, 1));
  /// A texture over a rectangle, stretched or tiled.
  void draw_texture_rect(const std::shared_ptr<Texture>& tex, const Rect2& r, bool tile = false,
                         const Color& modulate = Color(1, 1, 1, 1));
  /// A region of a texture over a rectangle.
  void draw_texture_rect_region(const std::shared_ptr<Texture>& tex, const Rect2& r,
                                const Rect2& src, const Color& modulate = Color(1, 1, 1, 1));
  /// A style box over a rectangle.
  void draw_style_box(const StyleBox& box, const Rect2& r);
  /// One line of text with its baseline at `pos`.
  void draw_string(const Font& font, Vec2 pos, std::string_view text, int size, const Color& c,
                   int outline_size = 0, const Color& outline_color = Color(0, 0, 0, 1));
  /// A laid-out paragraph with its top-left at `pos`.
  void draw_paragraph(const TextParagraph& p, Vec2 pos, const TextStyle& style);
  /// Transform for the following draw calls (position, rotation radians, scale, skew radians).
  void draw_set_transform(Vec2 pos, double rot = 0, Vec2 scale = {1, 1}, double skew = 0);
  /// Transform matrix for the following draw calls.
  void draw_set_transform_matrix(const Transform2D& xf);
  /// The list being filled (for helpers that draw into it directly).
  DrawList& canvas() { return _list; }

 private:
  DrawList _list;
  bool _dirty = true;
  bool _visible = true;
};

/// `n` as a CanvasItem when it is one, else null (no RTTI walk).
inline CanvasItem* as_canvas_item(Node* n) {
  return n && n->is_kind(Node::KIND_CANVAS_ITEM) ? static_cast<CanvasItem*>(n) : nullptr;
}
/// `n` as a CanvasItem when it is one, else null (no RTTI walk).
inline const CanvasItem* as_canvas_item(const Node* n) {
  return n && n->is_kind(Node::KIND_CANVAS_ITEM) ? static_cast<const CanvasItem*>(n) : nullptr;
}

}  // namespace engine
