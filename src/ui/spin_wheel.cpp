/*
 * Paints a prize wheel from plain shapes and works out how far it must turn to stop on a given
 * segment. Segment i starts at -π/2 + i * SEG + _rotation, clockwise from the top where the
 * pointer sits; drawing and target_rotation both rest on that rule and must change together.
 * process only advances the clock behind the lights and the highlight, while the turn itself comes
 * in through set_wheel_rotation.
 */
#include "src/ui/spin_wheel.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include "src/data/spin_rewards.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

namespace {

constexpr double TAU = 2 * M_PI;
constexpr double SEG = TAU / SpinWheel::SEGMENTS;
// Sixteen equal steps along a segment's rim need 17 points to include both edges.
constexpr int ARC_POINTS = 17;
const Color WOOD = Color::hex("8b5a2e");
const Color SHADOW(0.25, 0.14, 0.05, 0.25);

Vec2 dir(double a) {
  return Vec2(std::cos(a), std::sin(a));
}

}  // namespace

SpinWheel::SpinWheel() : engine::Control("Wheel") {
  mouse_filter = engine::MouseFilter::Ignore;
}

void SpinWheel::set_wheel_rotation(double r) {
  // Compares whole segment counts, so one large step across several boundaries still gives a
  // single tick. _rotation is stored before the emit, so a handler reads the new turn.
  const bool crossed = std::floor(r / SEG) != std::floor(_rotation / SEG);
  _rotation = r;
  queue_redraw();
  if (crossed) tick.emit();
}

void SpinWheel::set_highlight(int i) {
  _highlight = i;
  queue_redraw();
}

double SpinWheel::radius() const {
  return std::min(size().x, size().y) * 0.5 - 18;
}

double SpinWheel::target_rotation(int index, int extra_turns, double jitter) const {
  double want = std::fmod(-(index + 0.5) * SEG + jitter * SEG, TAU);
  if (want < 0) want += TAU;
  double rem = std::fmod(_rotation, TAU);
  if (rem < 0) rem += TAU;
  return (_rotation - rem) + TAU * extra_turns + want;
}

std::string SpinWheel::segment_label(int i) {
  const std::string cat = SpinRewards::category(i);
  if (cat == "costume") return "KOSTUM";
  if (cat == "skin") return "SKIN!";
  char buf[16];
  std::snprintf(buf, sizeof buf, "+%d", SpinRewards::COINS[static_cast<size_t>(i)]);
  return buf;
}

void SpinWheel::process(double dt) {
  // Reduced motion stops the clock, which freezes the lights, pulse and sweep but not the turn.
  if (!is_visible_in_tree() || UIKit::reduced_motion(this)) return;
  _t += dt;
  queue_redraw();
}

void SpinWheel::size_changed() {
  engine::Control::size_changed();
  queue_redraw();
}

void SpinWheel::_icon(std::string_view kind, Vec2 at, double side) {
  const double k = side / 32;
  if (kind == "shirt") {
    // Outline on a 32-unit grid centred on (16, 16): at side 30 the point (9, 5) lands 6.6 px left
    // of and 10.3 px above `at`.
    static const std::array<Vec2, 13> shirt = {
        Vec2(9, 5),   Vec2(13, 5),  Vec2(16, 8),  Vec2(19, 5),  Vec2(23, 5),
        Vec2(30, 11), Vec2(26, 16), Vec2(23, 14), Vec2(23, 28), Vec2(9, 28),
        Vec2(9, 14),  Vec2(6, 16),  Vec2(2, 11)};
    std::array<Vec2, 13> pts{};
    for (size_t i = 0; i < shirt.size(); ++i) pts[i] = at + (shirt[i] - Vec2(16, 16)) * k;
    draw_colored_polygon(pts, WOOD, true);
    return;
  }
  draw_circle(at + Vec2(0, 2) * k, 10 * k, WOOD);
  const std::array<Vec2, 3> left = {at + Vec2(-9, -3) * k, at + Vec2(-8, -14) * k,
                                    at + Vec2(-2, -7) * k};
  const std::array<Vec2, 3> right = {at + Vec2(9, -3) * k, at + Vec2(8, -14) * k,
                                     at + Vec2(2, -7) * k};
  draw_colored_polygon(left, WOOD, true);
  draw_colored_polygon(right, WOOD, true);
  draw_circle(at + Vec2(-3.5, 1) * k, 1.6 * k, Color(1, 1, 1, 1));
  draw_circle(at + Vec2(3.5, 1) * k, 1.6 * k, Color(1, 1, 1, 1));
}

void SpinWheel::draw() {
  // Loaded on the first draw. The flag is set whatever the outcome, so a missing font or picture
  // is not retried each frame.
  if (!_loaded) {
    _loaded = true;
    _font = ThemeBuilder::display_font();
    _coin = ThemeBuilder::load_texture(UIKit::COIN_TEX);
  }
  const Vec2 c = size() * 0.5;
  const double r = radius();
  if (r <= 0) return;
  draw_circle(c + Vec2(0, 10), r + 16, SHADOW);
  draw_circle(c, r + 16, WOOD);
  draw_circle(c, r + 10, Color::hex("c58c52"));
  std::array<Vec2, ARC_POINTS + 1> wedge{};
  for (int i = 0; i < SEGMENTS; ++i) {
    const double a0 = -M_PI / 2 + i * SEG + _rotation;
    wedge[0] = c;
    for (int k = 0; k < ARC_POINTS; ++k)
      wedge[static_cast<size_t>(k + 1)] = c + dir(a0 + SEG * k / 16) * r;
    Color fill = Color::hex(SEG_COLORS[static_cast<size_t>(i)]);
    if (i == _highlight) fill = fill.lightened(0.35);
    draw_colored_polygon(wedge, fill, true);
    draw_line(c, c + dir(a0) * r, Color(1, 1, 1, 0.85), 3, true);
  }
  // A second pass, so no later wedge paints over a neighbour's label or icon.
  for (int i = 0; i < SEGMENTS; ++i) {
    const double a0 = -M_PI / 2 + i * SEG + _rotation;
    const double mid = a0 + SEG / 2;
    // In the lower part of the wheel the label is turned by a further half turn so it does not
    // read upside down. Local y then points outwards instead of inwards, hence the swapped signs
    // that keep the icon on the rim side.
    const bool flip = std::sin(mid) > 0.15;
    const Vec2 p = c + dir(mid) * (r * 0.66);
    draw_set_transform(p, mid + M_PI / 2 + (flip ? M_PI : 0));
    const Vec2 icon(0, flip ? 20 : -20);
    const double base = flip ? -8 : 22;
    const std::string cat = SpinRewards::category(i);
    if (cat == "coins") {
      if (_coin) draw_texture_rect(_coin, engine::Rect2(icon - Vec2(20, 20), Vec2(40, 40)));
    } else {
      draw_circle(icon, 21, Color(1, 1, 1, 0.85));
      _icon(cat == "costume" ? "shirt" : "cat", icon, 30);
    }
    if (_font) {
      const std::string label = segment_label(i);
      const double w = _font->string_size(label, 22).x;
      draw_string(*_font, Vec2(-w / 2, base), label, 22, Color(1, 1, 1, 1), 6,
                  Color::hex("5e3a1c"));
    }
    // Back to the control's own coordinates, which the shapes below are given in.
    draw_set_transform(Vec2());
  }
  if (_highlight >= 0) {
    const double pulse = 0.5 + 0.5 * std::sin(6 * _t);
    const double h0 = -M_PI / 2 + _highlight * SEG + _rotation;
    std::vector<Vec2> outline = {c};
    for (int k = 0; k < ARC_POINTS; ++k) outline.push_back(c + dir(h0 + SEG * k / 16) * r);
    outline.push_back(c);
    draw_polyline(outline, Color(1, 1, 1, 0.55 + 0.45 * pulse), 4 + 3 * pulse, true);
    // A gleam crosses the segment while u runs from 0 to 1, then pauses until 1.4, repeating about
    // every 1.56 s.
    const double u = std::fmod(0.9 * _t, 1.4);
    if (u < 1) {
      const double a = h0 + SEG * u;
      draw_line(c + dir(a) * (0.2 * r), c + dir(a) * (0.98 * r),
                Color(1, 1, 1, 0.55 * std::sin(u * M_PI)), 8, true);
    }
  }
  // The lit and dim bulbs swap places eight times a second.
  const int chase = static_cast<int>(std::floor(8 * _t));
  for (int i = 0; i < 16; ++i) {
    const Vec2 b = c + dir(-M_PI / 2 + i * SEG / 2 + _rotation) * (r + 6);
    if ((i + chase) % 2 == 0) {
      draw_circle(b, 9, Color(1, 0.95, 0.7, 0.25));
      draw_circle(b, 6, Color::hex("fff8d8"));
    } else {
      draw_circle(b, 4.5, Color::hex("e0a94a"));
    }
  }
  draw_circle(c, 0.17 * r, WOOD);
  draw_circle(c, 0.14 * r, Color::hex("ffc93c"));
  draw_circle(c, 0.07 * r, Color::hex("fff3c4"));
  // The pointer ignores _rotation and is painted last, so it stays still above the turning wheel.
  const Vec2 tip = c + Vec2(0, -r + 18);
  const std::array<Vec2, 3> sh = {tip + Vec2(0, 5), tip + Vec2(-24, -44), tip + Vec2(24, -44)};
  draw_colored_polygon(sh, Color(0.25, 0.14, 0.05, 0.35), true);
  const std::array<Vec2, 3> ptr = {tip, tip + Vec2(-22, -46), tip + Vec2(22, -46)};
  draw_colored_polygon(ptr, Color::hex("ff5a4e"), true);
  draw_circle(tip + Vec2(0, -44), 14, Color::hex("ff5a4e"));
  draw_circle(tip + Vec2(0, -44), 6, Color(1, 1, 1, 1));
}

}  // namespace tumblo
