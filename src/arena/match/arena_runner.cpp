#include "src/arena/match/arena_runner.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/math_util.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_bot.hpp"
#include "src/arena/match/arena_manager.hpp"

namespace tumblo::arena {

using engine::Vec2;

namespace {
double P(std::string_view name) { return ArenaData::phys(name); }
}  // namespace

ArenaRunner::ArenaRunner(std::string name) : CharacterBody2D(std::move(name)) {
  collision_layer = RUNNER_LAYER;
  collision_mask = WORLD_LAYER;
  add_shape(engine::Shape2D::capsule(CAPSULE_RADIUS, CAPSULE_HEIGHT), Vec2(0, -BODY_UP));
  floor_snap_length = 14;
  floor_max_angle = engine::deg_to_rad(50);
}

ArenaRunner::~ArenaRunner() = default;

ArenaRunner* ArenaRunner::setup(const SessionRosterEntry& e, ArenaManager* match) {
  arena = match;
  id = e.id;
  display_name = e.name;
  species = e.species.empty() ? "cat" : e.species;
  body_color = engine::Color::hex(e.color, engine::Color(1, 0.63, 0.29));
  is_player = !e.bot;
  skin_id = e.skin ? e.skin : 24;
  z_index = is_player ? 10 : 9;
  return this;
}

bool ArenaRunner::can_act() const {
  return alive && !finished && stun <= 0 && arena && arena->state == MatchState::PLAY;
}

void ArenaRunner::press_jump() { _jump_buffer = P("jump_buffer"); }

void ArenaRunner::hit(Vec2 impulse, double stun_time) {
  if (!alive || finished) return;
  if (shield > 0) {
    if (arena) arena->fx("push", position + Vec2(0, -50));
    return;
  }
  velocity = Vec2(impulse.x, std::min(velocity.y, 0.0) + impulse.y);
  stun = std::max(stun, stun_time);
  abilities.stop_dash();
  _squash = 0.35;
  if (stun_time > 0.2 && arena) arena->sound("bonk");
}

void ArenaRunner::launch(double vy) {
  velocity.y = vy;
  _launched = true;
  _coyote = 0;
  _squash = -0.3;
}

void ArenaRunner::eliminate(const std::string& reason) {
  if (!alive || finished || _grace > 0) return;
  if (arena) arena->on_runner_out(*this, reason);
}

void ArenaRunner::respawn_at(Vec2 point) {
  position = point;
  velocity = Vec2();
  stun = 0;
  abilities.stop_dash();
  _grace = RESPAWN_GRACE;
  reset_interpolation();
}

void ArenaRunner::fixed_step(double dt) {
  _anim += dt;
  _squash = engine::move_toward(_squash, 0.0, 2.5 * dt);
  queue_redraw();
  if (!alive) return;
  if (arena && arena->state == MatchState::COUNTDOWN) {
    velocity = Vec2();
    return;
  }
  const double gravity = P("gravity"), max_fall = P("max_fall");
  if (finished) {
    velocity.x = engine::move_toward(velocity.x, 0.0, FINISH_BRAKE * dt);
    velocity.y = std::min(velocity.y + gravity * dt, max_fall);
    move_and_slide(dt);
    return;
  }
  stun = std::max(0.0, stun - dt);
  shield = std::max(0.0, shield - dt);
  _grace = std::max(0.0, _grace - dt);
  if (arena && arena->state != MatchState::COUNTDOWN) abilities.tick(dt);
  if (bot) bot->think(dt);

  const bool floor = is_on_floor();
  _coyote = floor ? P("coyote") : std::max(0.0, _coyote - dt);
  _jump_buffer = std::max(0.0, _jump_buffer - dt);

  const double axis = stun > 0 ? 0.0 : std::clamp(input_axis, -1.0, 1.0);
  if (std::abs(axis) > 0.1) facing = engine::sign(axis);
  const bool dashing = abilities.dash_left > 0;
  if (!dashing) {
    const double target = axis * P("run_speed") * speed_mult;
    double rate = floor ? P("accel_ground") : P("accel_air");
    if (std::abs(axis) < 0.1) rate = floor ? P("friction") : 0.35 * P("friction");
    if (stun > 0) rate = STUN_RATE;
    velocity.x = engine::move_toward(velocity.x, target, rate * dt);
  }
  velocity.y = std::min(velocity.y + gravity * dt * (dashing ? 0.35 : 1.0), max_fall);
  if (_jump_buffer > 0 && _coyote > 0 && stun <= 0) {
    velocity.y = P("jump_velocity") * (speed_mult < 0.9 ? 0.85 : 1.0);
    _jump_buffer = 0;
    _coyote = 0;
    _squash = -0.25;
    if (is_player && arena) arena->sound("jump");
  }
  if (velocity.y >= 0) _launched = false;
  const double cut = P("jump_cut");
  if (!jump_held && !_launched && velocity.y < cut)
    velocity.y = engine::move_toward(velocity.y, cut, 2.5 * gravity * dt);
  move_and_slide(dt);
  if (is_on_floor() && !_was_floor) _squash = 0.22;
  _was_floor = is_on_floor();
  speed_mult = 1.0;
}

void ArenaRunner::draw() {
  // The flat animal: shadow, body, belly, head, eyes and the overlay.
  const engine::Color ink(0.26, 0.19, 0.12);
  if (is_on_floor()) draw_rect(engine::Rect2(-34, -7, 68, 14), engine::Color(0, 0, 0, 0.2));
  const double bob = std::abs(velocity.x) > 30 ? 3 * std::sin(_anim * 18) : 0;
  const double sq = _squash;
  const Vec2 body_size(64 * (1 + 0.3 * sq), 70 * (1 - 0.3 * sq));
  draw_rect(engine::Rect2(Vec2(-body_size.x / 2, -body_size.y + bob), body_size), body_color);
  draw_rect(engine::Rect2(Vec2(-16, -body_size.y * 0.6 + bob), Vec2(32, body_size.y * 0.45)),
            engine::Color(1, 0.96, 0.86));
  draw_circle(Vec2(0, -body_size.y - 22 + bob), 30, body_color);
  const bool closed = stun > 0;
  for (double ex : {-10.0, 10.0})
    draw_rect(engine::Rect2(Vec2(ex + 6 * facing - 3, -body_size.y - 28 + bob), Vec2(6, closed ? 2 : 8)),
              ink);
  if (shield > 0) {
    draw_circle(Vec2(0, -50), 60, engine::Color(0.6, 0.45, 1.0, 0.15));
    draw_arc(Vec2(0, -50), 62, 0, 2 * engine::PI, 40, engine::Color(0.6, 0.45, 1.0, 0.8), 4);
  }
  // The name tag (its box; the text needs a font).
  const engine::Color tag = is_player ? engine::Color::hex("ff9a3c", ink)
                                      : engine::Color(0.26, 0.19, 0.12, 0.7);
  draw_rect(engine::Rect2(-50, -150 - 22, 100, 30), tag);
  if (is_player)
    draw_colored_polygon(std::vector<Vec2>{{-8, -142}, {8, -142}, {0, -132}},
                         engine::Color::hex("ffb13d", ink));
}

}  // namespace tumblo::arena
