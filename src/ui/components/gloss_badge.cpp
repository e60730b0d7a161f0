/*
 * Paints a round badge from circles and polygons and keeps an icon child centred on it. The
 * measures derive from the shorter side, so a resize has to both move the icon and queue a redraw.
 * Colour and kind can be set before the icon exists, because it is created from the stored values
 * on first entry to the tree.
 */
#include "src/ui/components/gloss_badge.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "src/ui/ui_icon.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

GlossBadge::GlossBadge() : engine::Control("GlossBadge") {
  mouse_filter = engine::MouseFilter::Ignore;
}

void GlossBadge::set_color(const Color& c) {
  color = c;
  queue_redraw();
}

void GlossBadge::set_kind(std::string k) {
  kind = std::move(k);
  if (_icon) _icon->set_kind(kind);
}

double GlossBadge::rim_radius() const {
  return std::min(size().x, size().y) / 2 - 2;
}

void GlossBadge::enter_tree() {
  engine::Control::enter_tree();
  if (!_icon) {
    _icon = make_child<UiIcon>(kind, icon_color);
    _icon->mouse_filter = engine::MouseFilter::Ignore;
  }
  _place_icon();
}

void GlossBadge::size_changed() {
  _place_icon();
  queue_redraw();
}

void GlossBadge::_place_icon() {
  if (!_icon) return;
  const double s = std::min(size().x, size().y);
  const double side = 0.58 * s;
  const Vec2 c = size() * 0.5;
  // On a 100 px badge the icon is 58 px wide and sits 3 px above the centre.
  _icon->set_rect(engine::Rect2(Vec2(c.x - side / 2, c.y - side / 2 - 0.03 * s), Vec2(side, side)));
}

void GlossBadge::draw() {
  const double s = std::min(size().x, size().y);
  if (s <= 4) return;
  const Vec2 c = size() * 0.5;
  const double r = s / 2 - 2;
  // The rim takes 5% of the size but at least 2.5 px: size 100 gives radii 48 and 43.
  const double ri = r - std::max(2.5, 0.05 * s);
  draw_circle(c + Vec2(0, 0.06 * s), r, Color(0.25, 0.14, 0.05, 0.25), true, 1, true);
  draw_circle(c, r, color.darkened(0.32), true, 1, true);
  const Vec2 fc = c - Vec2(0, 1);
  const Color top = color.lightened(0.22), bottom = color.darkened(0.08);
  std::vector<Vec2> pts;
  std::vector<Color> cols;
  for (int i = 0; i < 40; ++i) {
    const double a = 2 * std::numbers::pi * i / 40;
    const Vec2 p = fc + Vec2(std::cos(a), std::sin(a)) * ri;
    pts.push_back(p);
    cols.push_back(top.lerp(bottom, std::clamp((p.y - (fc.y - ri)) / (2 * ri), 0.0, 1.0)));
  }
  draw_polygon(pts, cols, {}, nullptr, true);
  std::vector<Vec2> gloss;
  const Vec2 gc = c - Vec2(0, 0.28 * ri);
  for (int i = 0; i < 24; ++i) {
    // Dividing by 23 makes the 24 points include both ends of the half ellipse; y grows downwards,
    // so angles from pi to 2 pi trace its upper half.
    const double a = std::numbers::pi + std::numbers::pi * i / 23;
    gloss.push_back(gc + Vec2(std::cos(a) * 0.72 * ri, std::sin(a) * 0.42 * ri));
  }
  draw_colored_polygon(gloss, Color(1, 1, 1, 0.28), true);
}

}  // namespace tumblo
