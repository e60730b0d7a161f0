/*
 * Tracks the points a runner must activate to open the finish, either pads to stand on or runes to
 * stay close to. data and game have to be set before the node enters the tree, where they are read
 * into the point list and mode. Physics steps then build up a charge per point and latch it once
 * the hold time is reached. Drawing reads the same two lists, through the world kit if the game
 * has one and otherwise with plain shapes.
 */
#include "src/race/level_objective.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/math_util.hpp"
#include "src/level/level_data.hpp"
#include "src/race/race_game.hpp"
#include "src/race/ruvu_player.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/world_art/world_kit.hpp"

namespace tumblo {

namespace {

constexpr const char* OPEN_TOAST = "Gerbang terbuka!";
constexpr double STATUS_TOAST_TIME = 2.3;

engine::Color darker(engine::Color c, double k) {
  // A k of 0.25 keeps 75% of each colour channel and leaves alpha alone.
  return engine::Color(c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a);
}

}  // namespace

LevelObjective::LevelObjective(std::string name) : Node2D(std::move(name)) {}

void LevelObjective::enter_tree() {
  Node2D::enter_tree();
  // Re-entering the tree keeps the points already activated instead of starting over.
  if (!_points.empty() || !activated.empty()) return;
  _points = level_points(data, "points");
  _pad = data.value("mode", std::string()) == "pad";
  _hold =
      data.contains("hold") && data["hold"].is_number() ? data["hold"].get<double>() : DEFAULT_HOLD;
  // The clamp keeps the index between 0 and 4 for the COLORS lookups.
  _world = game ? std::clamp(level_world(game->current), 0, 4) : 0;
  activated.assign(_points.size(), false);
  charge.assign(_points.size(), 0.0);
  const engine::Color base = engine::Color::hex(COLORS[_world]);
  _plate_lit.bg_color = base;
  _plate_dim.bg_color = darker(base, 0.25);
  for (engine::StyleBoxFlat* plate : {&_plate_lit, &_plate_dim})
    plate->set_corner_radius_all(PLATE_RADIUS);
}

bool LevelObjective::is_open() const {
  // With no points at all this is true, so such an objective counts as open from the start.
  return std::all_of(activated.begin(), activated.end(), [](bool a) { return a; });
}

std::string LevelObjective::counter_text() const {
  if (is_open()) return "OK";
  const auto on = std::count(activated.begin(), activated.end(), true);
  return std::to_string(on) + "/" + std::to_string(activated.size());
}

std::string LevelObjective::status() const {
  int on = static_cast<int>(std::count(activated.begin(), activated.end(), true));
  std::string label =
      data.contains("label") && data["label"].is_string() ? data["label"].get<std::string>() : "";
  return label + " " + std::to_string(on) + "/" + std::to_string(activated.size());
}

void LevelObjective::physics_process(double dt) {
  if (!game || !game->playing || game->paused || !game->player || game->player->frozen) return;
  RuvuPlayer* p = game->player;
  clock += dt;
  engine::Vec2 feet = p->global_position();
  for (size_t i = 0; i < _points.size(); ++i) {
    // Activation is permanent: a finished point is skipped, so its sound and toast play once.
    if (activated[i]) continue;
    engine::Vec2 q = _points[i];
    // A pad needs the runner standing on the floor within 30 px sideways and 8 px in height. A
    // rune measures from 23 px above the feet, so it can be charged in mid-air.
    bool near = _pad ? std::abs(feet.x - q.x) < 30 && std::abs(feet.y - q.y) < 8 && p->is_on_floor()
                     : (feet - engine::Vec2(0, 23)).distance_to(q) < 39;
    if (near) {
      charge[i] += dt;
      if (charge[i] >= _hold) {
        // Set before is_open is asked below, so the last point brings up the open message rather
        // than a count.
        activated[i] = true;
        game->sound("checkpoint");
        game->burst(q, engine::Color::hex(COLORS[_world]), 14);
        p->surprise();
        game->toast(is_open() ? OPEN_TOAST : status(), STATUS_TOAST_TIME);
      }
    } else if (_pad) {
      // A pad left early drains at twice the filling speed: 0.4 s of charge is gone after 0.2 s. A
      // rune keeps what it has, so separate visits add up.
      charge[i] = std::max(0.0, charge[i] - 2 * dt);
    }
  }
  queue_redraw();
}

void LevelObjective::draw() {
  using engine::Color;
  using engine::Vec2;
  if (game && game->kit) {
    _draw_kit(*game->kit);
    return;
  }
  Color base = Color::hex(COLORS[_world]);
  for (size_t i = 0; i < _points.size(); ++i) {
    Vec2 q = _points[i];
    bool on = activated[i];
    Color c = on ? base : darker(base, 0.25);
    // The floor of 0.001 avoids dividing by zero when the hold time is 0.
    double fill = on ? 1.0 : std::clamp(charge[i] / std::max(0.001, _hold), 0.0, 1.0);
    if (_pad) {
      draw_rect(engine::Rect2(q.x - 33, q.y - 6, 66, 10), Color::hex("263b4a"));
      double dep = on ? 4 : 4 * fill;
      // The plate sinks with the charge, up to 4 px when done, so its top moves from q.y - 13 to
      // q.y - 9.
      draw_style_box(on ? _plate_lit : _plate_dim, engine::Rect2(q.x - 28, q.y - (13 - dep), 56, 8));
      if (!on) {
        double y = q.y - 35 + 4 * std::sin(4 * clock);
        draw_line(Vec2(q.x - 6, y), Vec2(q.x, y + 7), c, 2);
        draw_line(Vec2(q.x, y + 7), Vec2(q.x + 6, y), c, 2);
      }
      // At least 6% of the bar is drawn, so an untouched pad still shows a sliver of colour.
      draw_rect(engine::Rect2(q.x - 29, q.y - 6, on ? 58 : 58 * std::clamp(fill, 0.06, 1.0), 5), c);
    } else {
      // Adding the index to the sine puts neighbouring runes out of step with each other.
      Vec2 f = q + Vec2(0, 3 * std::sin(2 * clock + static_cast<double>(i)));
      Color glow = c;
      glow.a = 0.14;
      draw_circle(f, 18, glow);
      draw_arc(f, 13, 0, engine::TAU, 32, c, 2);
      if (_world == 4) {
        draw_arc(f + Vec2(-4, 0), 5, 0, engine::TAU, 16, c, 2);
        draw_line(f + Vec2(1, 0), f + Vec2(14, 0), c, 3);
        draw_line(f + Vec2(10, 0), f + Vec2(10, 5), c, 3);
      } else {
        const std::array<Vec2, 4> diamond = {f + Vec2(0, -8), f + Vec2(7, 0), f + Vec2(0, 8),
                                             f + Vec2(-7, 0)};
        draw_colored_polygon(diamond, c);
      }
    }
    if (on) {
      const std::array<Vec2, 3> tick = {q + Vec2(-5, 0), q + Vec2(-1, 4), q + Vec2(7, -5)};
      draw_polyline(tick, Color(1, 1, 1, 1), 2);
    }
  }
  // Without a finish point there is nowhere to hang the counter or the open glow.
  if (!game || !level_has_point(game->current, "finish")) return;
  Vec2 finish = level_point(game->current, "finish");
  Vec2 counter = finish - Vec2(0, COUNTER_RISE);
  int on = static_cast<int>(std::count(activated.begin(), activated.end(), true));
  draw_circle(counter, 20, Color::hex("263b4a"));
  // The ring fills clockwise from the top by the share activated: 1 of 3 gives a third of a turn,
  // about 2.09 rad. The minimum of 1 guards the division for an empty list.
  double span = engine::TAU * on / std::max<size_t>(1, _points.size());
  if (span > 0) draw_arc(counter, 16, -engine::PI / 2, -engine::PI / 2 + span, 24, base, 3);
  _draw_counter_text(counter, base);
  if (is_open()) {
    // Maps the sine to 0..1, so the outer halo pulses between 46 and 58 px.
    double g = 0.5 + 0.5 * std::sin(4 * clock);
    draw_circle(finish - Vec2(0, 40), 46 + 12 * g, Color(1, 0.95, 0.6, 0.12 + 0.12 * g));
    draw_circle(finish - Vec2(0, 40), 30 + 6 * g, Color(1, 0.97, 0.75, 0.16 + 0.1 * g));
  }
}

void LevelObjective::_draw_kit(const WorldKit& kit) {
  using engine::Color;
  using engine::Vec2;
  const std::string_view mode = _pad ? "pad" : "rune";
  for (size_t i = 0; i < _points.size(); ++i) {
    const bool on = activated[i];
    const double fill = on ? 1.0 : std::clamp(charge[i] / std::max(0.001, _hold), 0.0, 1.0);
    // The kit gets the state, the charge share and the point's index, so it needs no access to
    // this node's lists.
    kit.draw_seal(canvas(), _points[i], mode, on, fill, clock, static_cast<int>(i));
  }
  if (!game || !level_has_point(game->current, "finish")) return;
  const Vec2 counter = level_point(game->current, "finish") - Vec2(0, KIT_COUNTER_RISE);
  const int on = static_cast<int>(std::count(activated.begin(), activated.end(), true));
  draw_circle(counter, 21, WorldKit::ROCK.with_alpha(0.85));
  const double span = engine::TAU * on / std::max<size_t>(1, _points.size());
  if (span > 0)
    draw_arc(counter, 17, -engine::PI / 2, -engine::PI / 2 + span, 24, WorldKit::GLOW_CYAN, 3);
  _draw_counter_text(counter, WorldKit::GLOW_CYAN);
}

void LevelObjective::_draw_counter_text(engine::Vec2 centre, const engine::Color& c) {
  // With no font loaded the ring is still drawn, just without its text.
  if (const std::shared_ptr<engine::Font> font = ThemeBuilder::body_font())
    draw_string(*font, centre + engine::Vec2(-12, 5), counter_text(), 12, c);
}

}  // namespace tumblo
