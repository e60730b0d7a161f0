/*
 * Draws a themed panel and a picture. The picture control reduces each stretch mode to a
 * destination rectangle in the control and a source rectangle in the texture, applies flips to the
 * source, then issues one draw call.
 */
#include "engine/ui/simple_controls.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void Panel::draw() {
  if (auto sb = get_theme_stylebox("panel")) draw_style_box(*sb, Rect2(Vec2(), size()));
}

TextureRect::TextureRect(std::shared_ptr<Texture> t, std::string name)
    : Control(std::move(name)), _texture(std::move(t)) {
  mouse_filter = MouseFilter::Pass;
}

void TextureRect::set_texture(std::shared_ptr<Texture> t) {
  _texture = std::move(t);
  queue_redraw();
  // The minimum size may come from the texture, so the layout has to hear of the new one.
  update_minimum_size();
}

Vec2 TextureRect::get_minimum_size() const {
  if (expand || !_texture) return Vec2();
  return _texture->size();
}

void TextureRect::draw() {
  // The scale factors below divide by the texture's size.
  if (!_texture || _texture->width() <= 0) return;
  Vec2 ts = _texture->size(), s = size();
  Rect2 dst(Vec2(), s);
  Rect2 src(Vec2(), ts);
  bool tile = false;
  switch (stretch_mode) {
    case StretchMode::Scale:
      break;
    case StretchMode::Tile:
      tile = true;
      break;
    case StretchMode::Keep:
      dst = Rect2(Vec2(), ts);
      break;
    case StretchMode::KeepCentered:
      dst = Rect2((s - ts) * 0.5, ts);
      break;
    case StretchMode::KeepAspect:
    case StretchMode::KeepAspectCentered: {
      // The smaller factor fits the whole picture in: 100x50 in a 200x200 control gives k = 2 and
      // a 200x100 picture, placed at y = 50 when centred.
      double k = std::min(s.x / ts.x, s.y / ts.y);
      Vec2 d = ts * k;
      dst = Rect2(stretch_mode == StretchMode::KeepAspectCentered ? (s - d) * 0.5 : Vec2(), d);
      break;
    }
    case StretchMode::KeepAspectCovered: {
      // Crop the source so the picture covers the whole rectangle in proportion.
      double k = std::max(s.x / ts.x, s.y / ts.y);
      // The visible part in texture pixels: for 100x50 in 200x200, k is 4, so the middle 50x50 is
      // used, starting at x = 25.
      Vec2 vis = s / k;
      src = Rect2((ts - vis) * 0.5, vis);
      break;
    }
  }
  if (flip_h || flip_v) {
    if (flip_h) {
      // A negative size mirrors the picture; the origin moves to the opposite edge first so that
      // the same region is covered.
      src.position.x += src.size.x;
      src.size.x = -src.size.x;
    }
    if (flip_v) {
      src.position.y += src.size.y;
      src.size.y = -src.size.y;
    }
  }
  if (tile)
    draw_texture_rect(_texture, dst, true);
  else
    draw_texture_rect_region(_texture, dst, src);
}

}  // namespace engine
