#include "src/arena/match/arena_runner.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/math/math_util.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_bot.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/race/ruvu_player.hpp"
#include "src/services/display_host.hpp"
#include "src/services/settings.hpp"
#include "src/stage/cat_view.hpp"
#include "src/stage/gameplay_skin_fx.hpp"

namespace tumblo::arena {

using engine::Vec2;

namespace {
double P(std::string_view name) { return ArenaData::phys(name); }
// The hero is about 149 world px wide whatever the render width; its feet sit at the origin.
constexpr double PICTURE_K_AT_192 = 1.05 * 0.74;
constexpr double PICTURE_FEET = -38.0;
// Tolerance of the render cadence (s).
constexpr double RENDER_SLACK = 0.0001;
// Vertical speed above which the hero is drawn airborne (px/s), and falling (px/s).
constexpr double AIR_VY = 40.0, FALL_VY = 90.0;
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

void ArenaRunner::enter_tree() {
  CharacterBody2D::enter_tree();
  if (_made || !tree()) return;
  _made = true;
  Settings* st = Settings::get(*tree());
  // Without a display (or without the settings that size a render) the flat animal stands in.
  if (!st || dynamic_cast<const HeadlessDisplay*>(&st->display())) return;
  _px = is_player ? st->player_render_size() : (st->quality_tier() == 0 ? BOT_PX_LOW : BOT_PX);
  _cadence = std::max(1, st->runner_render_fps(is_player, false));
  _view = make_child<CatView>();
  _view->setup(static_cast<int>(skin_id), engine::Json::object(), _px);
  _view->msaa = engine::Msaa::Off;
  ++_renders;
  _sprite = make_child<engine::Sprite2D>("HeroPicture");
  _sprite->set_texture(_view->texture());
  _layout_picture();
  st->changed.connect(this, [this](std::string) { _apply_graphics(); });
  _apply_graphics();
}

void ArenaRunner::_layout_picture() {
  if (!_sprite || !_view) return;
  const double k = PICTURE_K_AT_192 * 192.0 / std::max(1, _px);
  _sprite->scale = Vec2(k, k);
  _sprite->position = Vec2(0, PICTURE_FEET - (_view->height() - _view->width()) / 2.0 * k);
  _sprite->queue_redraw();
}

void ArenaRunner::_apply_graphics() {
  Settings* st = tree() ? Settings::get(*tree()) : nullptr;
  if (!st || !_view) return;
  GameplaySkinFX::sync_view(_view, static_cast<int>(skin_id), is_player);
  const int px =
      is_player ? st->player_render_size() : (st->quality_tier() == 0 ? BOT_PX_LOW : BOT_PX);
  const int cadence = std::max(1, st->runner_render_fps(is_player, false));
  if (cadence != _cadence) {
    _cadence = cadence;
    _render_clock = 0;
  }
  if (px != _px) {
    _px = px;
    _view->set_size(px, CatView::height_for(px));
    _layout_picture();
    _view->request_render();
    ++_renders;
  }
  _sprite->material = st->outline_on() ? RuvuPlayer::_outline_material() : nullptr;
}

std::string ArenaRunner::pose() const {
  if (finished) return "win";
  if (stun > 0) return "tumble";
  if (!is_on_floor() && std::abs(velocity.y) > AIR_VY) return velocity.y > FALL_VY ? "fall" : "jump";
  if (std::abs(velocity.x) > RUN_VX) return "run";
  return "idle";
}

void ArenaRunner::process(double delta) {
  CharacterBody2D::process(delta);
  _frame_clock += delta;
  if (!_view || !is_visible_in_tree()) return;
  _render_clock += delta;
  const double period = 1.0 / _cadence;
  if (_render_clock < period - RENDER_SLACK) return;
  if (_view->cat) _view->cat->pose(_frame_clock, pose(), _squash, facing, _render_clock);
  _view->request_render();
  ++_renders;
  _render_clock =
      std::max(0.0, _render_clock - period * std::floor((_render_clock + RENDER_SLACK) / period));
}

void ArenaRunner::_draw_flat(const engine::Color& ink) {
  // The flat animal: body, belly, head and eyes.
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
}

void ArenaRunner::draw() {
  const engine::Color ink(0.26, 0.19, 0.12);
  if (is_on_floor()) draw_rect(engine::Rect2(-34, -7, 68, 14), engine::Color(0, 0, 0, 0.2));
  if (!_view) _draw_flat(ink);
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
