/*
 * Drives a timed obstacle from one clock: each physics step advances tick, evaluate turns it into
 * a pattern, tip, radius and the active and warning flags, and act tests the runner against that
 * result. evaluate has to run before act, or the test would use the previous step's tip. Drawing
 * reads the same fields and changes none of them. A kit on the run screen may take over the
 * drawing; otherwise plain shapes are drawn here.
 */
#include "src/campaign_run/hazard.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/math/color.hpp"
#include "engine/math/math_util.hpp"
#include "src/campaign/world_theme.hpp"
#include "src/campaign_run/campaign_race.hpp"
#include "src/race/ruvu_player.hpp"
#include "src/world_art/world_kit.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Vec2;

constexpr std::string_view WARM = "fa8c62";
constexpr std::string_view STEM = "72bd74";
// The emblem picks the shape at the tip: a disc for these names, a block for those in BLOCKS, a
// turning star for any other.
constexpr std::string_view DISCS[] = {"log",   "rock", "snow",  "apple", "fruit", "jelly",
                                      "ghost", "bee",  "spore", "drop",  "cloud"};
constexpr std::string_view BLOCKS[] = {"train", "pillar", "twig", "reed", "lantern", "block"};
constexpr std::string_view TIMED_BASES[] = {"jet", "fall", "pulse", "beam", "lightning"};
// Extra reach of a kill on top of the tip's radius (px).
constexpr double KILL_MARGIN = 8.0;
// Wind and slow reach (px) and forces.
constexpr double ZONE_HALF = 44.0;
// Heights of the feet relative to the hazard, negative upward: wind still reaches a runner 100 px
// up, slow only one less than 13 px up.
constexpr double WIND_TOP = -105.0;
constexpr double SLOW_TOP = -13.0;
constexpr double WIND_FACTOR = 1.35;
constexpr double SLOW_SPEED = 0.52;

template <size_t N>
bool in(std::string_view k, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), k) != std::end(list);
}

}  // namespace

Hazard::Hazard() : Node2D("Hazard") {
  z_index = 6;
}

// Derives the state from time and the set fields, keeping nothing from the step before. The active
// window is the last w share of a cycle with the warning just before it: at w 0.25 the warning
// runs from f 0.51 to 0.75 and the window from there to 1.
void Hazard::evaluate(double time) {
  const double period = profile ? profile->period : 3.0;
  const double w = profile ? profile->active_fraction : 0.25;
  const double cycle = time / period + phase;
  double f = std::fmod(cycle, 1.0);
  // fmod keeps the sign of its input, so a negative cycle is shifted back into 0..1.
  if (f < 0) f += 1.0;
  // Progress through the window, held at 0 before it: at w 0.25, f 0.75 gives 0 and f 0.875 gives
  // 0.5.
  const double u = std::clamp((f - 1 + w) / w, 0.0, 1.0);
  const double angle = engine::TAU * cycle;
  const bool window = f >= 1 - w;
  active = window;
  warning = !window && f >= 1 - w - WARN_SHARE;
  if (pattern == "gauntlet") {
    static constexpr std::string_view TURNS[3] = {"roll", "jet", "fall"};
    long long whole = static_cast<long long>(std::floor(cycle));
    // One turn per whole cycle. The second modulo keeps negative cycles in range: -1 becomes 2,
    // which is fall.
    current_pattern = std::string(TURNS[((whole % 3) + 3) % 3]);
  } else {
    current_pattern = pattern;
  }
  // Clears what another pattern left behind; patterns such as spike keep these values.
  tip = Vec2(0, -12);
  radius = 13;
  const std::string& p = current_pattern;
  auto always = [this] {
    active = true;
    warning = false;
  };
  if (p == "roll" || p == "cart") {
    tip = Vec2(ARM * std::sin(angle), -15);
    always();
  } else if (p == "fly") {
    tip = Vec2(ARM * std::sin(angle), -15 - (18 + 11 * std::cos(2 * angle)));
    always();
  } else if (p == "meteor") {
    tip = Vec2(ARM * std::sin(angle), -15 - 26 * (1 + std::cos(angle)));
    always();
  } else if (p == "pendulum" || p == "blade" || p == "hammer") {
    // Swing angle in radians around a pivot 70 px up; hanging straight down, the tip is at y -16.
    const double arm = (p == "pendulum" ? 0.92 : 1.24) * std::sin(angle);
    tip = Vec2(54 * std::sin(arm), -70 + 54 * std::cos(arm));
    active = true;
  } else if (p == "jet") {
    tip.y = -7 - 62 * std::sin(engine::PI * u);
    radius = 12;
  } else if (p == "beam") {
    tip.y = -7 - 28 * std::sin(engine::PI * u);
    radius = 17;
  } else if (p == "fall") {
    // Drops from y -112 to y -9 over the window and waits at the top until then.
    tip.y = -112 + (112 - 9) * u;
  } else if (p == "pulse") {
    radius = 12 + 12 * std::sin(engine::PI * u);
  } else if (p == "spike" || p == "slow") {
    active = true;
  } else if (p == "wind") {
    active = std::sin(angle) > -0.35;
  }
}

void Hazard::act(Vec2 feet) {
  if (!active || !game || !game->player || game->player->frozen) return;
  RuvuPlayer& runner = *game->player;
  const std::string& p = current_pattern;
  if (p == "wind" || p == "slow") {
    const bool wind = p == "wind";
    if (std::abs(feet.x) < ZONE_HALF && feet.y < 10 && feet.y > (wind ? WIND_TOP : SLOW_TOP)) {
      // Wind subtracts from the drift, so it combines with a push already set and several winds
      // add up; slow sets a fixed value instead.
      if (wind)
        runner.surface_drift -= WIND_FACTOR * (profile ? profile->push : 90.0);
      else
        runner.surface_speed = SLOW_SPEED;
    }
    return;
  }
  // The runner counts as an upright line from 6 to 40 px above the feet, tested at the height
  // nearest the tip. With feet at (10, 0), tip (0, -12) and radius 13 the distance is 10, under 13
  // + 8, so it kills.
  const Vec2 body(feet.x, std::clamp(tip.y, feet.y - 40, feet.y - 6));
  if (body.distance_to(tip) < radius + KILL_MARGIN) game->kill_player(REASON);
}

void Hazard::physics_process(double dt) {
  // tick stands still while the run is not being played, so a pause does not shift the cycle.
  if (!game || !game->playing || game->paused || game->exhausted || game->finished) return;
  tick += dt;
  evaluate(tick);
  if (game->player) act(game->player->global_position() - global_position());
  queue_redraw();
}

void Hazard::draw() {
  if (game && game->kit) {
    KitHazard k;
    k.current_pattern = current_pattern.empty() ? pattern : current_pattern;
    k.tick = tick;
    k.tip = tip;
    k.active = active;
    k.warning = warning;
    k.radius = radius;
    if (game->kit->draw_hazard(canvas(), k)) return;
  }
  const Color base = profile ? profile->base : Color::hex("6a5acd");
  const Color accent = profile ? profile->accent : Color(1, 1, 1, 1);
  const Color light = profile ? profile->light : Color::hex("f5deb3");
  const Color ink = base.darkened(0.54);
  const Color warm = Color::hex(WARM);
  const Color paint = active ? warm : accent;
  // current_pattern is empty until the first evaluate, so the set pattern stands in for it.
  const std::string& p = current_pattern.empty() ? pattern : current_pattern;
  if (p == "wind" || p == "slow") {
    for (int i = -1; i <= 1; ++i)
      draw_arc(Vec2(18.0 * i, -6), 14, engine::PI, engine::TAU, 12, accent.with_alpha(0.85), 2);
    return;
  }
  if (p == "spike") {
    draw_rect(engine::Rect2(Vec2(-22, -5), Vec2(44, 5)), ink);
    for (int i = -1; i <= 1; ++i) {
      const double x = 13.0 * i;
      const std::array<Vec2, 3> outer = {Vec2(x - 8, -5), Vec2(x + 8, -5), Vec2(x, -30)};
      const std::array<Vec2, 3> inner = {Vec2(x - 5, -6), Vec2(x + 5, -6), Vec2(x, -25)};
      draw_colored_polygon(outer, ink);
      draw_colored_polygon(inner, warm);
      draw_line(Vec2(x - 1, -12), Vec2(x, -22), Color(1, 1, 1, 0.8), 1.5);
    }
    return;
  }
  if (p == "pendulum" || p == "blade" || p == "hammer") {
    draw_line(Vec2(0, -70), tip, ink, 4);
    draw_circle(Vec2(0, -70), 5, accent);
  }
  if (in(p, TIMED_BASES) || pattern == "lightning") {
    draw_line(Vec2(-18, 0), Vec2(18, 0), warning || active ? warm : accent, 4);
    if (warning) {
      draw_line(Vec2(0, -6), Vec2(0, -14), warm, 3);
      draw_circle(Vec2(0, -19), 2.5, warm);
    }
    if (!active) return;
    if (p == "jet") draw_line(Vec2(0, 0), tip, accent.with_alpha(0.48), 10);
  }
  if (in(emblem, DISCS)) {
    draw_circle(tip, radius + 1, ink, true, 1.0, true);
    draw_circle(tip, std::max(1.0, radius - 2), paint, true, 1.0, true);
    if (emblem == "apple" || emblem == "fruit")
      draw_line(tip + Vec2(0, -radius + 1), tip + Vec2(3, -radius - 5), Color::hex(STEM), 3);
    if (emblem == "log") draw_arc(tip, 7, 0, engine::TAU, 14, ink, 1.5);
    if (emblem == "bee" || emblem == "ghost" || emblem == "jelly") {
      draw_circle(tip + Vec2(-4, -2), 2, ink);
      draw_circle(tip + Vec2(4, -2), 2, ink);
    } else if (emblem != "log") {
      draw_circle(tip + Vec2(-radius * 0.35, -radius * 0.35), std::max(1.5, radius * 0.22), light);
    }
  } else if (in(emblem, BLOCKS)) {
    draw_rect(engine::Rect2(tip - Vec2(13, 10), Vec2(26, 20)), ink);
    draw_rect(engine::Rect2(tip - Vec2(11, 7), Vec2(22, 14)), paint);
    draw_rect(engine::Rect2(tip - Vec2(11, 2), Vec2(22, 3)), light);
  } else {
    // Twelve points: the corners alternate between radius + 2 and 0.58 of the radius, 15 and 7.54
    // px at radius 13.
    std::array<Vec2, 24> star;
    const double turn = 0.8 * tick;
    for (int i = 0; i < 24; ++i) {
      const double r = i % 2 == 0 ? radius + 2 : 0.58 * radius;
      const double a = turn + i * engine::TAU / 24;
      star[static_cast<size_t>(i)] = tip + Vec2(std::cos(a), std::sin(a)) * r;
    }
    // Filled as a fan of triangles from the centre because the outline is concave; the modulo
    // joins the last corner to the first.
    for (size_t i = 0; i < star.size(); ++i) {
      const std::array<Vec2, 3> wedge = {tip, star[i], star[(i + 1) % star.size()]};
      draw_colored_polygon(wedge, paint);
    }
    draw_circle(tip, 5, light);
  }
}

}  // namespace tumblo
