/*
 * Runs one platform: its collision shapes, its motion, the effects of its kind and its drawing.
 * Each physics step rebuilds offset from the clock t, lets the kind add to it or switch the floor
 * or gate, handles launch and portal pads, and only then moves the body to home + offset. The
 * runner is therefore compared with where the tile stood at the start of the step. apply_surface
 * is a separate entry that sets the runner's grip, speed, drift or gravity from the kind, and
 * drawing reads the state these steps leave.
 */
#include "src/campaign_run/tile.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/math/math_util.hpp"
#include "src/campaign/world_theme.hpp"
#include "src/campaign_run/campaign_race.hpp"
#include "src/race/level_platform.hpp"
#include "src/race/ruvu_player.hpp"
#include "src/services/settings.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Vec2;

// Grain material by world 1-30.
constexpr std::string_view MATERIALS[30] = {
    "cobble", "plate",  "brick",   "basalt",  "wood",   "soil",    "cobble", "plaster",
    "bark",   "basalt", "plaster", "cobble",  "soil",   "plaster", "wood",   "plate",
    "basalt", "plate",  "bark",    "wood",    "plate",  "cobble",  "wood",   "plate",
    "cobble", "wood",   "brick",   "plaster", "basalt", "brick"};
// Kinds with a timed or worn floor.
constexpr std::string_view CRUMBLING[] = {"crumble", "sink", "cloudstep", "aurora"};
// Kinds on a cog.
constexpr std::string_view GEARED[] = {"lift", "jellylift", "orbit", "gear", "crane"};
// Runner speed share that sets the least crumble time of a wide tile.
constexpr double CRUMBLE_SPEED_SHARE = 0.84;
// Vanishing thresholds of the cycle and the per-index shift.
constexpr double CLOUD_AWAY = 0.84;
constexpr double AURORA_AWAY = 0.77;
constexpr double VANISH_SHIFT = 0.11;
// Pad reach of switches and colour pads (px).
constexpr double SWITCH_REACH = 27.0;
constexpr double COLOR_REACH = 15.0;
// The phase wall stays open while the runner is this near its middle.
constexpr double WALL_MIDDLE = 17.0;
constexpr double WALL_REACH = 19.0;
constexpr std::string_view WRONG_PAD = "e88a9d";

template <size_t N>
bool in(std::string_view k, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), k) != std::end(list);
}

}  // namespace

Tile::Tile() : AnimatableBody2D("Tile") {
  z_index = 2;
}

std::string_view Tile::material(int world) {
  // Worlds outside 1-30 are clamped: 0 gives the first entry, 31 the last.
  return MATERIALS[std::clamp(world, 1, 30) - 1];
}

bool Tile::is_gate() const {
  return kind == "phase_wall" || kind == "switch" || kind == "track" || kind == "color";
}

bool Tile::is_launch() const {
  return kind == "bounce" || kind == "spring" || kind == "mushroom" || kind == "coil" ||
         kind == "vent";
}

double Tile::_period() const {
  return theme_world ? theme_world->period : 3.0;
}

// A wide tile must last long enough to be crossed: the time for its span at 84 percent of the
// runner's speed, plus 0.25 s. If that crossing takes 1 s, the tile holds at least 1.25 s, even
// with a shorter theme delay.
double Tile::crumble_time() const {
  const double delay = theme_world ? theme_world->crumble_delay : 0.58;
  return std::max(delay, span / (CRUMBLE_SPEED_SHARE * RuvuPlayer::SPEED) + 0.25);
}

double Tile::pad_x() const {
  // Alternates by order: with span 200 the pad is at -68 for an even order and at -34 for an odd
  // one.
  if (kind == "color") return (order % 2 == 0 ? -0.34 : -0.17) * span;
  return -0.3 * span;
}

void Tile::enter_tree() {
  AnimatableBody2D::enter_tree();
  // The shapes are added once, so entering the tree again does not double them. Span, kind and
  // home must be set before, since the shapes and the position are made from them.
  if (_floor < 0) {
    const double h = span / 2;
    _floor =
        add_shape(engine::Shape2D::polygon({Vec2(-h, 9.9), Vec2(-h + BEVEL, 0), Vec2(h - BEVEL, 0),
                                            Vec2(h, 10), Vec2(h, DEPTH), Vec2(-h, DEPTH)}));
    if (is_gate())
      _gate = add_shape(engine::Shape2D::rectangle(Vec2(GATE_W, GATE_H)),
                        Vec2(GATE_X + GATE_W / 2, -GATE_H / 2));
    position = home + offset;
  }
  // A plain tile without motion takes no physics steps: its clock stands still and it keeps its
  // place.
  set_physics_processing(!kind.empty() || motion > 0);
}

// Undoes wear and brings the floor back. The clock t and a pressed switch are kept.
void Tile::reset() {
  worn = 0;
  crumble_ratio = 0;
  restore = 0;
  bounce_lock = false;
  set_gone(false);
}

void Tile::set_gone(bool value) {
  // Only a real change restarts gone_clock; the cloudstep and aurora kinds call this each step.
  if (value == gone) return;
  gone = value;
  gone_clock = 0;
  if (_floor >= 0) set_shape_disabled(_floor, value);
  queue_redraw();
}

void Tile::_apply_gate(bool open) {
  if (open == gate_open) return;
  gate_open = open;
  if (_gate >= 0) set_shape_disabled(_gate, open);
  queue_redraw();
}

void Tile::physics_process(double dt) {
  if (!game || !game->playing || game->paused || game->exhausted) return;
  t += dt;
  // order shifts the wave by one radian per tile, so neighbours do not move in step.
  const double wave = engine::TAU * t / _period() + order;
  // Set afresh rather than added to, so the terms of the kinds below do not pile up from step to
  // step.
  offset = Vec2(0, std::sin(wave) * motion);
  RuvuPlayer* runner = game->player;
  const Vec2 here = position;
  // With no runner, the far-off point fails the reach tests below.
  const Vec2 local = runner ? runner->global_position() - here : Vec2(1e9, 1e9);
  const bool on_top = runner && std::abs(local.x) < span / 2 && std::abs(local.y) < 9 &&
                      runner->is_on_floor() && !runner->frozen;
  const double travel = theme_world ? theme_world->travel : 32.0;

  if (kind == "crumble" || kind == "sink") {
    const double delay = crumble_time();
    // restore above 0 means the floor is away and counting down to its return.
    if (restore > 0) {
      restore -= dt;
      if (restore <= 0) {
        restore = 0;
        worn = 0;
        set_gone(false);
      }
    } else {
      // Wear adds up over visits: stepping off stops it but does not undo it.
      if (on_top) worn += dt;
      if (worn >= delay) {
        restore = theme_world ? theme_world->restore_delay : 1.65;
        set_gone(true);
      }
    }
    crumble_ratio = restore > 0 ? 0 : std::clamp(worn / delay, 0.0, 1.0);
    if (kind == "sink") offset.y += std::clamp(worn / delay, 0.0, 1.0) * SINK_DEPTH;
  } else if (kind == "cloudstep" || kind == "aurora") {
    // The tile is away for the last part of each cycle: at period 3, cloudstep for 0.48 s and
    // aurora for 0.69 s. Each step of order moves this 0.33 s earlier.
    const double f = std::fmod(t / _period() + VANISH_SHIFT * order, 1.0);
    set_gone(f > (kind == "cloudstep" ? CLOUD_AWAY : AURORA_AWAY));
  } else if (kind == "gear" || kind == "orbit") {
    const double r = kind == "gear" ? 0.7 * travel : travel;
    offset += Vec2(std::cos(wave), std::sin(wave)) * r;
  } else if (kind == "bridge") {
    offset.x += std::sin(wave) * travel;
  } else if (kind == "lift" || kind == "jellylift") {
    // This term only lifts the tile above home: with travel 32 a lift rises up to 44.8 px and a
    // jellylift up to 60.8 px.
    offset.y -= (0.5 + 0.5 * std::sin(wave)) * (kind == "lift" ? 1.4 : 1.9) * travel;
  } else if (kind == "crane") {
    const double s = std::sin(wave);
    // Swings 45 px to each side and dips about 11.5 px at both ends, as 1 - cos(1) is about 0.46.
    offset += Vec2(45 * s, 25 * (1 - std::cos(s)));
  } else if (kind == "phase_wall") {
    // Holds the wall open while the runner's x is between -2 and 36 from the tile's middle, so it
    // does not close on them.
    const bool near = runner && std::abs(local.x - WALL_MIDDLE) < WALL_REACH;
    _apply_gate(std::sin(wave) > -0.45 || near);
  } else if (kind == "switch" || kind == "track" || kind == "color") {
    const double reach = kind == "color" ? COLOR_REACH : SWITCH_REACH;
    // Latched: stepping off the pad leaves the gate open.
    if (on_top && std::abs(local.x - pad_x()) < reach) switched = true;
    _apply_gate(switched);
    if (kind == "track" && switched) offset.y -= TRACK_RAISE;
  }
  if (gone) gone_clock += dt;

  const double centre = std::min(42.0, 0.4 * span);
  const bool in_centre = runner && std::abs(local.x) < centre;
  // One launch or portal jump per visit: the lock clears when the runner's x leaves the centre,
  // whatever the height. The centre reaches 32 px to each side at span 80 and 42 px from span 105
  // on.
  if (!in_centre) bounce_lock = false;
  if (on_top && in_centre && !bounce_lock) {
    const Color accent = theme_world ? theme_world->accent : Color(1, 1, 1, 1);
    if (is_launch()) {
      runner->velocity.y = -(theme_world ? theme_world->bounce_speed : 620.0);
      bounce_lock = true;
      game->burst(runner->global_position(), accent, 7);
    } else if (kind == "portal" && !game->tiles.empty()) {
      // Leads to the next tile, with the number held inside the list: among 10 tiles, order 4 goes
      // to tiles[5] and order 9 stays at tiles[9].
      const size_t next =
          std::min(static_cast<size_t>(std::max(order + 1, 0)), game->tiles.size() - 1);
      const Tile* dest = game->tiles[next];
      runner->position = dest->home + Vec2(-0.25 * dest->span, -8);
      // Keeps the drawn runner from sliding across the gap between the two places.
      runner->reset_interpolation();
      bounce_lock = true;
      game->burst(runner->global_position(), accent, 14);
    }
  }
  position = home + offset;
  queue_redraw();
}

void Tile::apply_surface(RuvuPlayer& runner) const {
  const Vec2 rel = runner.global_position() - position;
  // The reach is the tile's width, from 12 px below its top to COLUMN above it; low marks the part
  // near the surface.
  if (std::abs(rel.x) > span / 2 || rel.y > 12 || rel.y < -COLUMN) return;
  const bool low = rel.y > -24;
  const double push = theme_world ? theme_world->push : 90.0;
  if (kind == "ice") {
    if (low) runner.surface_grip = 0.13;
  } else if (kind == "honey") {
    if (low) {
      runner.surface_speed = 0.57;
      runner.surface_grip = 1.5;
    }
  } else if (kind == "belt") {
    if (low) runner.surface_drift = push;
  } else if (kind == "current") {
    runner.surface_drift = 0.85 * push;
  } else if (kind == "petal" || kind == "gust") {
    // Swings between -0.2 and 1.0 of the push: -18 to 90 at push 90.
    runner.surface_drift = push * (0.4 + 0.6 * std::sin(2 * t));
  } else if (kind == "gravity") {
    runner.gravity_scale = 0.6;
  }
}

KitTile Tile::kit_tile() const {
  KitTile k;
  k.span = span;
  k.kind = kind;
  k.order = order;
  k.gone = gone;
  k.motion = motion;
  k.t = t;
  k.crumble_ratio = crumble_ratio;
  k.gone_clock = gone_clock;
  k.restore = restore;
  k.restore_delay = theme_world ? theme_world->restore_delay : 1.65;
  return k;
}

void Tile::draw() {
  if (game && game->kit) {
    // Only a result of 2 leaves the overlay to this tile.
    if (game->kit->draw_platform(*this, kit_tile()) == 2 && !kind.empty()) _draw_overlay();
    return;
  }
  const Color accent = theme_world ? theme_world->accent : Color(1, 1, 1, 1);
  const Color base = theme_world ? theme_world->base : Color::hex("6a5acd");
  const Color light = theme_world ? theme_world->light : Color::hex("f5deb3");
  const double h = span / 2;
  if (gone) {
    const Color dash = accent.with_alpha(0.55);
    for (double x = -h; x < h; x += 14) draw_line(Vec2(x, 0), Vec2(std::min(x + 7, h), 0), dash, 2);
    return;
  }
  // The slab with an uneven underside.
  const double thick = 36 + 4 * (order % 3);
  std::vector<Vec2> slab = {Vec2(-h, 0), Vec2(h, 0)};
  constexpr int UNDER = 6;
  for (int i = 0; i <= UNDER; ++i) {
    const double x = h - span * i / UNDER;
    const double dip = (i == 0 || i == UNDER) ? 0.55 : 0.8 + 0.3 * WorldKit::_h(order, i);
    slab.push_back(Vec2(x, thick * dip));
  }
  const Color fill = base.lerp(light, 0.24).darkened(0.14);
  draw_colored_polygon(slab, fill);
  Settings* st = tree() ? Settings::get(*tree()) : nullptr;
  if (!st || st->quality_tier() >= 1) {
    const int world = theme_world ? theme_world->world_number : 1;
    if (auto tex = LevelPlatform::detail_tex(material(world))) {
      std::vector<Vec2> uvs;
      uvs.reserve(slab.size());
      // The grain is scaled to 76 px per texture unit; the shift of 13 px per order keeps
      // neighbours from showing the same patch.
      for (const Vec2& p : slab) uvs.push_back((p + Vec2(13.0 * order, 0)) / 76.0);
      const std::array<Color, 1> tint = {Color(1, 1, 1, 0.72)};
      draw_polygon(slab, tint, uvs, tex);
    }
  }
  draw_rect(engine::Rect2(Vec2(-h, 0), Vec2(span, 9)), accent.lerp(light, 0.48));
  draw_rect(engine::Rect2(Vec2(-h, 9), Vec2(span, 5)), base.lerp(accent, 0.48));
  draw_rect(engine::Rect2(Vec2(-h, 0), Vec2(span, 4)), accent.lightened(0.17));
  const Color crack = base.darkened(0.4).with_alpha(0.25);
  for (int i = 0; i < 4; ++i) {
    const double x = -h + span * (0.18 + 0.22 * i) + 6 * WorldKit::_h(order, 10 + i);
    draw_line(Vec2(x, 16), Vec2(x + 5, 24 + 4 * (i % 2)), crack, 1.5);
  }
  if (!kind.empty()) _draw_overlay();
}

void Tile::_draw_overlay() {
  const Color accent = theme_world ? theme_world->accent : Color(1, 1, 1, 1);
  const Color light = theme_world ? theme_world->light : Color::hex("f5deb3");
  const double h = span / 2;
  if (is_gate()) {
    if (kind == "color") {
      const double good = pad_x();
      // The place of the pad for the other parity. It is paint only: physics_process tests pad_x
      // alone.
      const double bad = order % 2 == 0 ? -0.17 * span : -0.34 * span;
      draw_rect(engine::Rect2(Vec2(good - 12, -4), Vec2(24, 4)), accent);
      draw_rect(engine::Rect2(Vec2(bad - 12, -4), Vec2(24, 4)), Color::hex(WRONG_PAD));
    } else {
      draw_rect(engine::Rect2(Vec2(pad_x() - 12, -4), Vec2(24, 4)), switched ? accent : light);
    }
    if (!gate_open) {
      draw_rect(engine::Rect2(Vec2(GATE_X, -GATE_H), Vec2(GATE_W, GATE_H)), accent.with_alpha(0.8));
      for (double y = -GATE_H + 4; y < 0; y += 14)
        draw_line(Vec2(GATE_X, y + 6), Vec2(GATE_X + GATE_W, y), light, 2);
    }
  } else if (in(kind, GEARED)) {
    const Vec2 c(0, 18);
    draw_arc(c, 16, 0, engine::TAU, 20, accent, 3);
    for (int i = 0; i < 6; ++i) {
      const double a = t * 1.5 + i * engine::TAU / 6;
      draw_line(c, c + Vec2(std::cos(a), std::sin(a)) * 16, accent, 2);
    }
  } else if (kind == "portal") {
    draw_arc(Vec2(0, -27), 27, engine::PI, engine::TAU, 18, accent, 4);
    draw_line(Vec2(-27, -27), Vec2(-27, 0), accent, 4);
    draw_line(Vec2(27, -27), Vec2(27, 0), accent, 4);
  } else if (is_launch() || kind == "gravity") {
    draw_arc(Vec2(0, 0), 20, engine::PI, engine::TAU, 16, accent, 3);
    draw_line(Vec2(-7, -8), Vec2(0, -15), light, 3);
    draw_line(Vec2(7, -8), Vec2(0, -15), light, 3);
  } else if (in(kind, CRUMBLING)) {
    // Cracks widen from 1.5 to 4.5 px over the first second of wear.
    const double w = 1.5 + 3 * std::min(1.0, worn);
    for (int i = 0; i < 3; ++i) {
      const double x = -h + span * (0.25 + 0.25 * i);
      const std::array<Vec2, 4> zig = {Vec2(x, 2), Vec2(x + 5, 9), Vec2(x - 3, 16),
                                       Vec2(x + 4, 24)};
      draw_polyline(zig, accent.darkened(0.3), w);
    }
  } else {
    for (int i = 0; i < 4; ++i) {
      const double x = -h + span * (0.2 + 0.2 * i);
      draw_line(Vec2(x - 5, -2), Vec2(x, -7), light, 2);
      draw_line(Vec2(x, -7), Vec2(x + 5, -2), light, 2);
    }
  }
}

}  // namespace tumblo
