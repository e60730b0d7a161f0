/*
 * Draws the lobby's small ornaments straight from code, without pictures. The kind given at
 * construction picks one private painter in draw(), and an unknown kind draws nothing. The
 * painters work from the control's current size, mostly from its centre, so the owner places an
 * ornament by anchoring or sizing the control.
 */
#include "src/ui/lobby_deco.hpp"

#include <array>
#include <cmath>

#include "src/ui/bold_kit/bold_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

namespace {

// A rotated rectangle as a polygon around `c` (w along the angle, h across).
std::array<Vec2, 4> bar(Vec2 c, double w, double h, double angle) {
  // u runs along the bar and v is u turned a quarter, so the corners come out in order around the
  // outline, as a polygon needs.
  const Vec2 u(std::cos(angle), std::sin(angle));
  const Vec2 v(-u.y, u.x);
  return {c - u * (w / 2) - v * (h / 2), c + u * (w / 2) - v * (h / 2),
          c + u * (w / 2) + v * (h / 2), c - u * (w / 2) + v * (h / 2)};
}

}  // namespace

// The base class is initialised before _kind, so the name is chosen while the parameter still
// holds its text.
LobbyDeco::LobbyDeco(std::string kind)
    : engine::Control(kind == "red_dot" ? "RedDot" : "Deco"), _kind(std::move(kind)) {
  mouse_filter = engine::MouseFilter::Ignore;
  if (_kind == "red_dot") set_custom_minimum_size(Vec2(RED_DOT_SIDE, RED_DOT_SIDE));
  if (_kind == "dots") set_custom_minimum_size(Vec2(8 * DOT_STEP, 14));
}

void LobbyDeco::set_dots(int count, int highlighted) {
  _count = count;
  _highlighted = highlighted;
  queue_redraw();
}

Vec2 LobbyDeco::dot_center(int i) const {
  // The row is centred: three dots span 32 px and lie at -16, 0 and +16 from the middle.
  const double w = (_count - 1) * DOT_STEP;
  return Vec2(size().x / 2 - w / 2 + i * DOT_STEP, size().y / 2);
}

void LobbyDeco::draw() {
  if (_kind == "pencil")
    _pencil();
  else if (_kind == "plus")
    _plus();
  else if (_kind == "flag")
    _flag();
  else if (_kind == "dots")
    _dots();
  else if (_kind == "paw")
    _paw();
  else if (_kind == "red_dot")
    _red_dot();
}

void LobbyDeco::_pencil() {
  const Vec2 c = size() * 0.5;
  const double a = -M_PI / 4;
  const Vec2 u(std::cos(a), std::sin(a));
  draw_colored_polygon(bar(c, 22, 8, a), Color::hex("ffc93c"), true);
  // The body reaches from -11 to 11 along u and this end piece from -15.5 to -10.5, so they
  // overlap by half a pixel and no seam shows.
  draw_colored_polygon(bar(c - u * 13, 5, 8, a), Color::hex("ff8fb1"), true);
  const Vec2 n(-u.y, u.x);
  const std::array<Vec2, 3> tip = {c + u * 11 - n * 4, c + u * 11 + n * 4, c + u * 17};
  draw_colored_polygon(tip, Color::hex("ffe7c2"), true);
  draw_circle(c + u * 16.2, 1.4, Color::hex(V3::INK));
}

void LobbyDeco::_plus() {
  const Vec2 c = size() * 0.5;
  const Color ink = Color::hex(V3::INK);
  draw_line(c - Vec2(7, 0), c + Vec2(7, 0), ink, 4, true);
  draw_line(c - Vec2(0, 7), c + Vec2(0, 7), ink, 4, true);
}

void LobbyDeco::_flag() {
  const Vec2 base(size().x - 44, size().y - 4);
  draw_line(base, base - Vec2(0, 34), Color::hex("e8e0ff"), 3, true);
  const Color dark = Color::hex("1b1450");
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // Depends on the column alone, so the three squares of a column shift together and the cloth
      // stays whole.
      const double wave = 2.0 * std::sin(x * 0.9);
      const Vec2 p = base + Vec2(2 + x * 7, -34 + y * 7 + wave);
      draw_rect(engine::Rect2(p, Vec2(7, 7)), (x + y) % 2 ? dark : Color(1, 1, 1, 1));
    }
}

void LobbyDeco::_dots() {
  for (int i = 0; i < _count; ++i) {
    // An index outside the row matches no dot, and then none is highlighted.
    if (i == _highlighted)
      draw_circle(dot_center(i), 5, Color::hex(DOT_GOLD));
    else
      draw_circle(dot_center(i), 4, Color(0.05, 0.05, 0.15, 0.45));
  }
}

void LobbyDeco::_paw() {
  const Vec2 c = size() * 0.5;
  const Color brown(0.45, 0.28, 0.12, 0.22);
  draw_circle(c + Vec2(0, 5), 7, brown);
  const std::array<Vec2, 4> toes = {Vec2(-9, -4), Vec2(-3.5, -9), Vec2(3.5, -9), Vec2(9, -4)};
  for (const Vec2& t : toes) draw_circle(c + t, 3.2, brown);
}

void LobbyDeco::_red_dot() {
  const Vec2 c = size() * 0.5;
  draw_circle(c, RED_DOT_SIDE / 2, Color(1, 1, 1, 1));
  // Radius 8 over the white 11 leaves a rim of 3 px.
  draw_circle(c, RED_DOT_SIDE / 2 - 3, Color::hex("ff5a4e"));
}

}  // namespace tumblo
