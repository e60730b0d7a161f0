/*
 * Caches an item's drawing commands and works out what it inherits from its ancestors. draw_list
 * records again only when the item is dirty, by calling draw, whose draw_ helpers append to _list.
 * Transform, z index and modulate follow the chain of parent items, which ends at the first parent
 * that is not an item; visibility looks at the whole line of ancestors. These inherited values are
 * computed on each call, so a change in an ancestor needs no notification here.
 */
#include "engine/canvas/canvas_item.hpp"

#include "engine/canvas/canvas_layer.hpp"
#include "engine/canvas/canvas_viewport.hpp"

namespace engine {

const DrawList& CanvasItem::draw_list() {
  if (_dirty) {
    // Cleared before draw() runs, so if drawing marks the item dirty again, that mark survives and
    // the next call records once more.
    _dirty = false;
    _list.clear();
    draw();
  }
  return _list;
}

const DrawList& CanvasItem::draw_list(double raster_scale) {
  if (raster_scale != _list.raster_scale()) {
    // The scale is set before recording, so draw() works with the new value. An unchanged scale
    // keeps the cached list.
    _list.set_raster_scale(raster_scale);
    _dirty = true;
  }
  return draw_list();
}

CanvasItem* CanvasItem::parent_item() const {
  // A plain node or a layer between items starts a new chain, as at the top of a layer.
  return as_canvas_item(parent());
}

// Ancestors are multiplied in on the left, giving grandparent * parent * local. A top-level item
// ends the chain: its own transform counts, but nothing above it does.
Transform2D CanvasItem::global_transform() const {
  Transform2D xf = local_transform();
  if (is_top_level()) return xf;
  for (const CanvasItem* p = parent_item(); p; p = p->parent_item()) {
    xf = p->local_transform() * xf;
    if (p->is_top_level()) break;
  }
  return xf;
}

CanvasViewport* CanvasItem::viewport() const {
  // The nearest viewport above the item wins when viewports are nested.
  for (Node* p = parent(); p; p = p->parent())
    if (auto* v = as_canvas_viewport(p)) return v;
  // Items in no viewport (a service's overlay layer) belong to the main viewport.
  return CanvasViewport::main_viewport_of(this);
}

void CanvasItem::set_visible(bool v) {
  // Setting the same value again must not run the hook or emit the signal.
  if (v == _visible) return;
  _visible = v;
  // The new value is already stored, so both the hook and the signal's listeners read it; the hook
  // runs first.
  visibility_hook();
  visibility_changed.emit();
}

// One hidden item or layer anywhere above is enough to hide this one. Unlike the parent_item
// chain, the walk goes on through plain nodes and layers. An item outside the tree is never
// visible.
bool CanvasItem::is_visible_in_tree() const {
  if (!inside_tree()) return false;
  for (const Node* n = this; n; n = n->parent()) {
    if (auto* ci = as_canvas_item(n)) {
      if (!ci->visible()) return false;
    } else if (auto* layer = as_canvas_layer(n)) {
      if (!layer->visible) return false;
    }
  }
  return true;
}

// Adds up z indices until an item that is not relative, whose own value is still included. A
// relative 2 under a relative 3 under an absolute 10 gives 15; an item that is itself absolute
// returns just its own z_index.
int CanvasItem::effective_z_index() const {
  int z = z_index;
  const CanvasItem* c = this;
  while (c->z_as_relative && c->parent_item()) {
    c = c->parent_item();
    z += c->z_index;
  }
  return z;
}

Color CanvasItem::effective_modulate() const {
  // self_modulate enters only for the item itself; from ancestors only modulate is taken, so their
  // self_modulate does not reach their children.
  Color m = modulate * self_modulate;
  for (const CanvasItem* p = parent_item(); p; p = p->parent_item()) m = m * p->modulate;
  return m;
}

// Like the helpers below, this appends to _list and is meant to be called from draw(). Commands
// added at other times are lost at the next recording, since draw_list clears the list first.
void CanvasItem::draw_line(Vec2 a, Vec2 b, const Color& c, double width, bool aa) {
  _list.add_line(a, b, c, width, aa);
}

void CanvasItem::draw_polyline(std::span<const Vec2> pts, const Color& c, double width, bool aa) {
  _list.add_polyline(pts, c, width, aa);
}

void CanvasItem::draw_arc(Vec2 center, double radius, double start, double end, int point_count,
                          const Color& c, double width, bool aa) {
  _list.add_arc(center, radius, start, end, point_count, c, width, aa);
}

void CanvasItem::draw_circle(Vec2 center, double radius, const Color& c, bool filled, double width,
                             bool aa) {
  _list.add_circle(center, radius, c, filled, width, aa);
}

void CanvasItem::draw_rect(const Rect2& r, const Color& c, bool filled, double width, bool aa) {
  _list.add_rect(r, c, filled, width, aa);
}

void CanvasItem::draw_polygon(std::span<const Vec2> pts, std::span<const Color> colors,
                              std::span<const Vec2> uvs, std::shared_ptr<Texture> texture,
                              bool aa) {
  _list.add_polygon(pts, colors, uvs, std::move(texture), aa);
}

void CanvasItem::draw_tiled_polygon(std::span<const Vec2> pts, const std::shared_ptr<Texture>& tex,
                                    const Color& m, Vec2 period, Vec2 offset) {
  _list.add_tiled_polygon(pts, tex, m, period, offset);
}

void CanvasItem::draw_colored_polygon(std::span<const Vec2> pts, const Color& c, bool aa) {
  _list.add_colored_polygon(pts, c, aa);
}

void CanvasItem::draw_texture(const std::shared_ptr<Texture>& tex, Vec2 pos, const Color& m) {
  _list.add_texture(tex, pos, m);
}

void CanvasItem::draw_texture_rect(const std::shared_ptr<Texture>& tex, const Rect2& r, bool tile,
                                   const Color& m) {
  _list.add_texture_rect(tex, r, tile, m);
}

void CanvasItem::draw_texture_rect_region(const std::shared_ptr<Texture>& tex, const Rect2& r,
                                          const Rect2& src, const Color& m) {
  _list.add_texture_rect_region(tex, r, src, m);
}

void CanvasItem::draw_style_box(const StyleBox& box, const Rect2& r) {
  _list.add_style_box(box, r);
}

// Here the font writes its own commands into _list, so text is cached and cleared together with
// the item's shapes.
void CanvasItem::draw_string(const Font& font, Vec2 pos, std::string_view text, int size,
                             const Color& c, int outline_size, const Color& outline_color) {
  font.draw_string(_list, pos, text, size, c, outline_size, outline_color);
}

void CanvasItem::draw_paragraph(const TextParagraph& p, Vec2 pos, const TextStyle& style) {
  p.draw(_list, pos, style);
}

void CanvasItem::draw_set_transform(Vec2 pos, double rot, Vec2 scale, double skew) {
  _list.set_transform(pos, rot, scale, skew);
}

void CanvasItem::draw_set_transform_matrix(const Transform2D& xf) {
  _list.set_transform(xf);
}

}  // namespace engine
