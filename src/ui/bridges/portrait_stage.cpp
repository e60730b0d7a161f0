/*
 * Shows a flat portrait as the menu hero and animates it with timers. process moves the clock and
 * runs the cheer and tap timers down; draw turns what is left of them into lift and sway.
 * gui_input and draw both take their geometry from hero_rect, so the hit area matches the resting
 * picture.
 */
#include "src/ui/bridges/portrait_stage.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/scene_tree.hpp"
#include "src/data/data_db.hpp"
#include "src/ui/theme_builder.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

namespace {

constexpr int LAST_CAT = 16;

}  // namespace

PortraitStage::PortraitStage(MenuStageSettings settings, std::string name)
    : MenuStage(std::move(settings), std::move(name)) {
  // Reads through this-> because the parameter of the same name has been moved from. A negative
  // override leaves the choice to the variant, 1 turns waving on, any other value turns it off.
  const int wave = this->settings().auto_wave_override;
  _auto_wave = wave < 0 ? this->settings().variant == "village" : wave == 1;
}

std::string PortraitStage::portrait_for(int64_t skin) {
  // A hero's own portrait wins over the cat range. Without a hero, skin 7 gives "cat_07.png",
  // while 17 and -1 get the default.
  if (auto h = DataDB::hero_for_skin(skin)) return h->portrait;
  if (skin >= 0 && skin <= LAST_CAT) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "assets/portraits/cat_%02d.png", static_cast<int>(skin));
    return buf;
  }
  return std::string(DEFAULT_PORTRAIT);
}

void PortraitStage::apply_skin(int skin, const engine::Json&) {
  _portrait = ThemeBuilder::load_texture(portrait_for(skin));
  if (!_portrait) _portrait = ThemeBuilder::load_texture(DEFAULT_PORTRAIT);
  queue_redraw();
}

bool PortraitStage::apply_tap() {
  // Refused while a reaction runs, because restarting the timer would make the hop jump.
  if (_tap_left > 0) return false;
  _tap_left = TAP_REACTION;
  return true;
}

void PortraitStage::apply_hero_visible(bool v) {
  // Forgets a press begun before hiding, so its release cannot count as a tap once the hero is
  // back.
  if (!v) _pressing = false;
  queue_redraw();
}

engine::Rect2 PortraitStage::hero_rect() const {
  // On an 800 × 600 stage the side is 600 × 0.42 = 252 and the feet stand at (400, 372), so the
  // square starts at (274, 120).
  const double side = std::clamp(std::min(size().x, size().y) * 0.42, 80.0, 360.0);
  const Vec2 foot(size().x * 0.5, size().y * 0.62);
  return engine::Rect2(foot.x - side / 2, foot.y - side, side, side);
}

void PortraitStage::process(double dt) {
  _t += dt;
  _cheer_left = std::max(0.0, _cheer_left - dt);
  _tap_left = std::max(0.0, _tap_left - dt);
  // The first wave comes at 4 s; later ones count from the frame that fired the last.
  if (_auto_wave && _t >= _next_wave) {
    _next_wave = _t + WAVE_EVERY;
    _cheer_left = 1.6;
  }
  queue_redraw();
}

void PortraitStage::draw() {
  const engine::Rect2 r = hero_rect();
  const Vec2 foot(r.center().x, r.end().y);
  // Floor ellipse with a soft rim.
  std::array<Vec2, 40> pts{};
  for (size_t i = 0; i < pts.size(); ++i) {
    const double a = 2 * M_PI * static_cast<double>(i) / pts.size();
    pts[i] = foot + Vec2(std::cos(a) * r.size.x * 0.62, std::sin(a) * r.size.x * 0.16);
  }
  draw_colored_polygon(pts, Color(0.1, 0.15, 0.35, 0.28), true);
  for (auto& p : pts) p = foot + (p - foot) * 0.7;
  draw_colored_polygon(pts, Color(1, 1, 1, 0.16), true);
  if (!_portrait || !hero_visible()) return;
  // A gentle bob, a hop while reacting to a tap, a sway while waving.
  double lift = 4 * std::sin(_t * 2.2);
  // Half a sine wave: zero at 0.6 s left, 40 px at 0.3 s, zero again at the end, so the hop starts
  // and lands without a jump.
  if (_tap_left > 0) lift += 40 * std::sin(M_PI * _tap_left / TAP_REACTION);
  const double sway = _cheer_left > 0 ? 0.08 * std::sin(_t * 9) : 0.0;
  // The origin is put at the feet, which makes the sway pivot there instead of around the
  // picture's middle.
  draw_set_transform(Vec2(r.center().x, r.end().y - lift), sway);
  draw_texture_rect(_portrait, engine::Rect2(-r.size.x / 2, -r.size.y, r.size.x, r.size.y));
  draw_set_transform(Vec2());
}

void PortraitStage::gui_input(const engine::InputEvent& e) {
  const auto* b = e.as<engine::MouseButtonEvent>();
  if (!b || b->button != engine::MouseButton::Left || !hero_visible()) return;
  if (b->pressed) {
    _pressing = hero_rect().has_point(b->position);
    _press_at = b->position;
    return;
  }
  // Press and release must both lie on the hero, so a drag that turns back or ends outside is no
  // tap.
  const bool tap_here = _pressing && (b->position - _press_at).length() <= TAP_SLOP &&
                        hero_rect().has_point(b->position);
  _pressing = false;
  if (!tap_here) return;
  accept_event();
  if (tap()) hero_tapped.emit();
}

}  // namespace tumblo
