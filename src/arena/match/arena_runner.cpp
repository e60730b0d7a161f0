/*
 * Moves one runner through the match in fixed steps and draws it each frame, keeping the two
 * apart. fixed_step takes the input, the timers and whatever hit, launch or respawn_at left in
 * velocity, and ends in a single move_and_slide. Drawing only reads that state: either an
 * off-screen hero posed at a limited rate, or flat shapes when no view was made. setup must come
 * before the node enters the tree, because enter_tree uses the skin and player flag to build the
 * view. Up is negative y throughout, measured from the feet.
 */
#include "src/arena/match/arena_runner.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/math/math_util.hpp"
#include "engine/math/polygon_points.hpp"
#include "engine/math/string_hash.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_bot.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/race/ruvu_player.hpp"
#include "src/services/display_host.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"
#include "src/stage/cat_view.hpp"
#include "src/stage/gameplay_skin_fx.hpp"
#include "src/ui/theme_builder.hpp"

namespace tumblo::arena {

using engine::Rect2;
using engine::Vec2;

namespace {
// Values are read by name at each use and not kept here.
double P(std::string_view name) { return ArenaData::phys(name); }
// The view's picture: scale 1.05 × 192 / width, centred this far above the feet (px) before
// the extra height of the view is added.
constexpr double PICTURE_SCALE_AT_192 = 1.05;
constexpr double PICTURE_CENTRE_UP = 62.0;
// Tolerance of the render cadence (s).
constexpr double RENDER_SLACK = 0.0001;
// Falling speed above which the hero is posed falling (px/s).
constexpr double FALL_VY = 90.0;
// The skin of an entry that names none.
constexpr int64_t DEFAULT_SKIN = 24;
// Blink gaps (s): the first, then every later one.
constexpr double FIRST_BLINK_MIN = 1.0, FIRST_BLINK_MAX = 3.5;
constexpr double BLINK_GAP_MIN = 1.8, BLINK_GAP_MAX = 4.2;
// Overlay colours.
const engine::Color INK(0.26, 0.19, 0.12);
const engine::Color CREAM(1, 0.96, 0.86);
const engine::Color GOLD = engine::Color::hex("ffd23f");
const engine::Color PINK(1, 0.62, 0.72);
const engine::Color SHIELD(0.6, 0.45, 1.0);
const engine::Color TAG_PLAYER = engine::Color::hex("ff9a3c");
const engine::Color TAG_BOT(0.26, 0.19, 0.12, 0.7);
const engine::Color TAG_ARROW = engine::Color::hex("ffb13d");
// Stun stars: circle radius, vertical sway (px), turn rate (rad/s), star radii (px).
constexpr double STAR_ORBIT = 30, STAR_SWAY = 8, STAR_SPIN = 6, STAR_OUTER = 9, STAR_INNER = 4;

// The colour of the opposite hue at the same saturation and value.
engine::Color complement(const engine::Color& c) {
  const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  const double d = mx - mn;
  double h = 0;
  if (d > 0) {
    // The + 6 before the remainder keeps h from going negative when blue exceeds green.
    if (mx == c.r)
      h = std::fmod((c.g - c.b) / d + 6, 6.0);
    else if (mx == c.g)
      h = (c.b - c.r) / d + 2;
    else
      h = (c.r - c.g) / d + 4;
  }
  const double s = mx > 0 ? d / mx : 0;
  return engine::Color::from_hsv(std::fmod(h / 6 + 0.5, 1.0), std::max(s, 0.5), std::max(mx, 0.6));
}
}  // namespace

// The capsule is 92 px high and centred 46 px up, so its lower end sits exactly at the node's
// position. The mask holds only the world layer, so runners do not block one another.
ArenaRunner::ArenaRunner(std::string name) : CharacterBody2D(std::move(name)) {
  collision_layer = RUNNER_LAYER;
  collision_mask = WORLD_LAYER;
  add_shape(engine::Shape2D::capsule(CAPSULE_RADIUS, CAPSULE_HEIGHT), Vec2(0, -BODY_UP));
  floor_snap_length = 14;
  floor_max_angle = engine::deg_to_rad(50);
  _tag_box.set_corner_radius_all(TAG_RADIUS);
}

// Defined here because the header only forward-declares ArenaBot, and the unique_ptr needs the
// complete type to delete it.
ArenaRunner::~ArenaRunner() = default;

ArenaRunner* ArenaRunner::setup(const SessionRosterEntry& e, ArenaManager* match) {
  arena = match;
  id = e.id;
  display_name = e.name;
  species = e.species.empty() ? "cat" : e.species;
  body_color = engine::Color::hex(e.color, engine::Color(1, 0.63, 0.29));
  is_player = !e.bot;
  skin_id = e.skin.value_or(DEFAULT_SKIN);
  z_index = is_player ? 10 : 9;
  // Seeding from the roster id makes the blink pattern repeat for the same id and differ between
  // runners.
  _blink_rng.seed(engine::string_hash(id));
  _blink_wait = _blink_rng.randf_range(FIRST_BLINK_MIN, FIRST_BLINK_MAX);
  return this;
}

// Without a match this is false, so a runner that was never set up cannot act.
bool ArenaRunner::can_act() const {
  return alive && !finished && stun <= 0 && arena && arena->state == MatchState::PLAY;
}

void ArenaRunner::press_jump() { _jump_buffer = P("jump_buffer"); }

// A shield turns the hit into an effect only: velocity, stun and the shield's time stay as they
// were. Otherwise the hit also ends a dash, which would keep fixed_step from braking the
// knock-back.
void ArenaRunner::hit(Vec2 impulse, double stun_time) {
  if (!alive || finished) return;
  if (shield > 0) {
    if (arena) arena->fx("push", position + Vec2(0, -50));
    return;
  }
  // Falling speed is dropped but rising speed is kept. With an upward impulse of -300, a runner
  // falling at 400 leaves at -300 and one rising at -200 leaves at -500.
  velocity = Vec2(impulse.x, std::min(velocity.y, 0.0) + impulse.y);
  // The longer stun wins; stuns do not add up.
  stun = std::max(stun, stun_time);
  abilities.stop_dash();
  _squash = 0.35;
  if (stun_time > 0.2 && arena) arena->sound("bonk");
}

// Sets the vertical speed outright, so vy must be negative to go up. The _launched flag exempts
// the flight from the jump cut, which would otherwise shorten it whenever jump is not held.
// Clearing coyote time keeps a buffered jump from replacing the launch of a runner already in the
// air.
void ArenaRunner::launch(double vy) {
  velocity.y = vy;
  _launched = true;
  _coyote = 0;
  _squash = -0.3;
}

// Only asks the match, which decides the outcome; no state changes here. Calls during the respawn
// grace are dropped, not postponed.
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
  // Must follow the move, or the drawn position would glide from the old place to the new one.
  reset_interpolation();
}

// Only one of the two timers runs at a time: the open gap counts down to a blink, and the blink's
// end draws the next gap.
void ArenaRunner::_tick_blink(double dt) {
  if (_blink_left > 0) {
    _blink_left -= dt;
    if (_blink_left <= 0) {
      _blink_left = 0;
      _blink_wait = _blink_rng.randf_range(BLINK_GAP_MIN, BLINK_GAP_MAX);
    }
    return;
  }
  _blink_wait -= dt;
  if (_blink_wait <= 0) _blink_left = BLINK_TIME;
}

// Animation, blinking and squash advance before the early returns, so they go on for a runner that
// is out or waiting for the start.
void ArenaRunner::fixed_step(double dt) {
  _anim += dt;
  _tick_blink(dt);
  _squash = engine::move_toward(_squash, 0.0, 2.5 * dt);
  queue_redraw();
  if (!alive) return;
  // Held still through the countdown: neither timers nor the bot run, so a jump pressed now keeps
  // its full buffer.
  if (arena && arena->state == MatchState::COUNTDOWN) {
    velocity = Vec2();
    return;
  }
  const double gravity = P("gravity"), max_fall = P("max_fall");
  // A finished runner ignores input and its bot, but still falls and brakes to a stop.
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
  // The bot thinks after the timers and before the input is read, so its decision takes effect in
  // this same step.
  if (bot) bot->think(dt);

  // This is the contact found by the previous step's move, since this step has not moved yet.
  const bool floor = is_on_floor();
  // Refilled on the floor and draining in the air, which allows a jump shortly after leaving a
  // ledge.
  _coyote = floor ? P("coyote") : std::max(0.0, _coyote - dt);
  _jump_buffer = std::max(0.0, _jump_buffer - dt);

  const double axis = stun > 0 ? 0.0 : std::clamp(input_axis, -1.0, 1.0);
  if (std::abs(axis) > 0.1) facing = engine::sign(axis);
  const bool dashing = abilities.dash_left > 0;
  // A dash keeps its horizontal speed untouched, and further down it falls at 35 % of gravity.
  if (!dashing) {
    const double target = axis * P("run_speed") * speed_mult;
    double rate = floor ? P("accel_ground") : P("accel_air");
    // The order of these overrides matters: no input swaps acceleration for friction (35 % of it
    // in the air), and a stun then replaces either. As a stun also zeroes the axis, a 450 px/s
    // knock-back takes 0.5 s to brake at 900 px/s².
    if (std::abs(axis) < 0.1) rate = floor ? P("friction") : 0.35 * P("friction");
    if (stun > 0) rate = STUN_RATE;
    velocity.x = engine::move_toward(velocity.x, target, rate * dt);
  }
  // The cap limits falling only; upward speed is not bounded.
  velocity.y = std::min(velocity.y + gravity * dt * (dashing ? 0.35 : 1.0), max_fall);
  // A recent press and recent floor contact are both enough, so a press just before landing still
  // jumps. Clearing both timers stops one press from jumping twice.
  if (_jump_buffer > 0 && _coyote > 0 && stun <= 0) {
    // A runner slowed below 0.9 also jumps with 85 % of the speed.
    velocity.y = P("jump_velocity") * (speed_mult < 0.9 ? 0.85 : 1.0);
    _jump_buffer = 0;
    _coyote = 0;
    _squash = -0.25;
    if (is_player && arena) arena->sound("jump");
  }
  // Once the rise is over the exemption ends, so the next ordinary jump can be cut again.
  if (velocity.y >= 0) _launched = false;
  const double cut = P("jump_cut");
  // Releasing jump early eases a fast rise down to the cut speed at 2.5 times gravity, which gives
  // short hops without a sudden stop.
  if (!jump_held && !_launched && velocity.y < cut)
    velocity.y = engine::move_toward(velocity.y, cut, 2.5 * gravity * dt);
  move_and_slide(dt);
  // Squashes only on the step that lands; _was_floor must be updated after this test.
  if (is_on_floor() && !_was_floor) _squash = 0.22;
  _was_floor = is_on_floor();
  // Obstacles have to set the factor again before every step, or the runner returns to full speed.
  speed_mult = 1.0;
}

void ArenaRunner::enter_tree() {
  CharacterBody2D::enter_tree();
  // _made lets the node leave and re-enter the tree without a second view or signal connection.
  if (_made || !tree()) return;
  _made = true;
  Settings* st = Settings::get(*tree());
  // Without a display (or without the settings that size a render) the flat animal stands in.
  if (!st || dynamic_cast<const HeadlessDisplay*>(&st->display())) return;
  _px = is_player ? st->player_render_size() : (st->quality_tier() == 0 ? BOT_PX_LOW : BOT_PX);
  // At least 1, because process divides by the cadence.
  _cadence = std::max(1, st->runner_render_fps(is_player, false));
  if (is_player)
    if (GameState* gs = GameState::get(*tree()); gs && gs->data().contains("outfit"))
      _outfit = gs->data()["outfit"];
  _view = make_child<CatView>();
  _view->setup(static_cast<int>(skin_id), _outfit, _px);
  _view->msaa = engine::Msaa::Off;
  ++_renders;
  _sprite = make_child<engine::Sprite2D>("HeroPicture");
  _sprite->show_behind_parent = true;  // the shadow, shield, stars and tag go over the hero
  _sprite->set_texture(_view->texture());
  _layout_picture();
  st->changed.connect(this, [this](std::string) { _apply_graphics(); });
  _apply_graphics();
}

// The scale cancels the render width: 150 px × 1.344 and 128 px × 1.575 both show 201.6 px wide.
// The height term lifts a taller picture by half its extra height, so its lower edge stays put.
void ArenaRunner::_layout_picture() {
  if (!_sprite || !_view) return;
  const double k = PICTURE_SCALE_AT_192 * 192.0 / std::max(1, _px);
  _sprite->scale = Vec2(k, k);
  _sprite->position = Vec2(0, -PICTURE_CENTRE_UP - (_view->height() - _view->width()) * 0.5 * k);
  _sprite->queue_redraw();
}

// Runs once when the view is made and again on each settings change. A new size must be stored and
// given to the view before the layout, which reads both.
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
  // _sprite needs no check: enter_tree creates it together with _view before anything calls this.
  _sprite->material = st->outline_on() ? RuvuPlayer::_outline_material() : nullptr;
}

// The first match wins, so being out hides everything else, and at the match's end each living
// runner poses as a winner. In the air, "jump" lasts until falling exceeds 90 px/s, so it covers
// the top of the arc.
std::string ArenaRunner::pose() const {
  if (!alive) return "death";
  if (finished || (arena && arena->state == MatchState::END)) return "win";
  if (stun > 0) return "tumble";
  if (!is_on_floor()) return velocity.y > FALL_VY ? "fall" : "jump";
  if (std::abs(velocity.x) > RUN_VX) return "run";
  return "idle";
}

void ArenaRunner::process(double delta) {
  CharacterBody2D::process(delta);
  _frame_clock += delta;
  // While hidden the render clock stands still, but the frame clock runs on.
  if (!_view || !is_visible_in_tree()) return;
  _render_clock += delta;
  const double period = 1.0 / _cadence;
  // Two 60 Hz frames may add up to slightly less than the 1/30 s period; the slack keeps that from
  // costing a third frame.
  if (_render_clock < period - RENDER_SLACK) return;
  // The pose is set before the render is requested, with the time since the last one as its step.
  if (_view->cat) _view->cat->pose(_frame_clock, pose(), _squash, facing, _render_clock);
  _view->request_render();
  ++_renders;
  // Takes off whole periods and carries the rest: at 30 per second, 0.05 s leaves about 0.017 s. A
  // long stall therefore yields one render, not a burst, and the max covers a frame let through
  // early by the slack.
  _render_clock =
      std::max(0.0, _render_clock - period * std::floor((_render_clock + RENDER_SLACK) / period));
}

std::string ArenaRunner::tag_text() const {
  return is_player ? PLAYER_TAG : display_name;
}

// Drawn before the body, which covers the tail's root. A frog has no tail, and an unknown species
// gets the puff.
void ArenaRunner::_draw_tail(const engine::Color& fur) {
  if (species == "cat") {
    const std::vector<Vec2> tail{{-26, -24}, {-40, -30}, {-48, -46}, {-46, -62}};
    draw_polyline(tail, fur, 9);
    draw_circle(Vec2(-46, -62), 4.5, fur);
  } else if (species == "fox") {
    draw_colored_polygon(engine::ellipse_points(Vec2(-40, -34), 20, 11), fur);
    draw_colored_polygon(engine::ellipse_points(Vec2(-55, -40), 7, 6), CREAM);
  } else if (species == "raccoon") {
    draw_colored_polygon(engine::ellipse_points(Vec2(-40, -32), 18, 9), fur);
    for (double x : {-46.0, -36.0}) draw_rect(Rect2(x, -40, 4, 16), INK);
  } else if (species == "duck" || species == "penguin") {
    draw_colored_polygon(std::vector<Vec2>{{-26, -30}, {-42, -22}, {-28, -18}}, fur);
  } else if (species != "frog") {
    // Bunny, panda, bear, koala: a round puff.
    draw_circle(Vec2(-32, -26), 9, species == "bunny" ? CREAM : fur);
  }
}

void ArenaRunner::_draw_ears(const engine::Color& fur) {
  // Must equal the head's centre in _draw_flat; the head is drawn afterwards and hides the ears'
  // lower ends. Species not named here get no ears.
  const double hy = -92;
  if (species == "cat" || species == "fox" || species == "raccoon") {
    for (double sx : {-1.0, 1.0}) {
      draw_colored_polygon(
          std::vector<Vec2>{{sx * 28, hy - 8}, {sx * 22, hy - 40}, {sx * 6, hy - 24}}, fur);
      draw_colored_polygon(
          std::vector<Vec2>{{sx * 23, hy - 12}, {sx * 21, hy - 32}, {sx * 11, hy - 22}}, PINK);
    }
  } else if (species == "bunny") {
    for (double sx : {-1.0, 1.0}) {
      draw_colored_polygon(engine::ellipse_points(Vec2(sx * 12, hy - 46), 9, 26), fur);
      draw_colored_polygon(engine::ellipse_points(Vec2(sx * 12, hy - 44), 4.5, 18), PINK);
    }
  } else if (species == "panda" || species == "bear" || species == "koala") {
    const engine::Color ear = species == "panda" ? INK : fur;
    for (double sx : {-1.0, 1.0}) {
      draw_circle(Vec2(sx * 24, hy - 24), species == "koala" ? 14 : 11, ear);
      draw_circle(Vec2(sx * 24, hy - 24), species == "koala" ? 7 : 5, PINK);
    }
  }
}

void ArenaRunner::_draw_flat(const engine::Color& ink) {
  // Drawn facing right round the feet, then mirrored, bobbed and squashed as one.
  const bool running = std::abs(velocity.x) > RUN_VX && is_on_floor();
  // The absolute value makes the body rise up to 3 px twice per foot cycle, never sinking below
  // the ground.
  const double bob = running ? -3 * std::abs(std::sin(_anim * 18)) : 0;
  // Squash trades height for width: 0.35 gives 1.105 wide and 0.895 high, while -0.3 stretches to
  // 0.91 by 1.09. A negative facing mirrors the figure.
  draw_set_transform(Vec2(0, bob), 0, Vec2(facing * (1 + 0.3 * _squash), 1 - 0.3 * _squash));
  const engine::Color fur = body_color, paw = body_color.darkened(0.25);
  // Feet: the front one stretched forward while the kick is shown.
  const bool kicking = abilities.kick_anim > 0;
  const double step = running ? 6 * std::sin(_anim * 18) : 0;
  draw_colored_polygon(engine::ellipse_points(Vec2(-14 - step, -6), 12, 7), paw);
  if (kicking)
    draw_colored_polygon(engine::ellipse_points(Vec2(34, -22), 22, 8), paw);
  else
    draw_colored_polygon(engine::ellipse_points(Vec2(14 + step, -6), 12, 7), paw);
  _draw_tail(fur);
  draw_colored_polygon(engine::ellipse_points(Vec2(0, -38), 32, 35), fur);
  draw_colored_polygon(engine::ellipse_points(Vec2(6, -32), 17, 21), CREAM);
  // The scarf: gold for the player, the body's complementary hue for a bot.
  const engine::Color scarf = is_player ? GOLD : complement(body_color);
  draw_colored_polygon(std::vector<Vec2>{{-27, -70}, {27, -70}, {25, -60}, {-25, -60}}, scarf);
  draw_colored_polygon(std::vector<Vec2>{{-20, -64}, {-10, -64}, {-16, -42}, {-26, -46}}, scarf);
  _draw_ears(fur);
  draw_circle(Vec2(0, -92), 30, fur);
  if (species == "panda")
    for (double ex : {-4.0, 16.0})
      draw_colored_polygon(engine::ellipse_points(Vec2(ex, -95), 8, 10), ink);
  // Eyes shut while blinking or stunned.
  const bool closed = stun > 0 || blinking();
  const engine::Color eye = species == "panda" ? CREAM : ink;
  for (double ex : {-4.0, 16.0}) {
    if (closed)
      draw_line(Vec2(ex - 5, -95), Vec2(ex + 5, -95), eye, 3);
    else
      draw_colored_polygon(engine::ellipse_points(Vec2(ex, -96), 3.5, 5.5, 12), eye);
  }
  for (double bx : {-14.0, 24.0})
    draw_colored_polygon(engine::ellipse_points(Vec2(bx, -83), 6, 3.5, 12), PINK.with_alpha(0.7));
  draw_colored_polygon(std::vector<Vec2>{{2, -87}, {10, -87}, {6, -82}}, ink);
  // Back to the plain transform, or the name tag drawn later would be mirrored and squashed too.
  draw_set_transform(Vec2());
}

// Three stars a third of a turn apart follow a flat ellipse, 30 px to each side and 8 px up and
// down, about one round per second.
void ArenaRunner::_draw_stars() {
  const double centre = -(_view ? STARS_VIEW : STARS_FLAT);
  for (int k = 0; k < 3; ++k) {
    const double a = STAR_SPIN * _anim + k * engine::TAU / 3;
    const Vec2 c(STAR_ORBIT * std::cos(a), centre + STAR_SWAY * std::sin(a));
    draw_colored_polygon(engine::star_points(c, STAR_OUTER, STAR_INNER), GOLD);
  }
}

void ArenaRunner::_draw_tag() {
  const std::string text = tag_text();
  const double base = tag_baseline();
  const auto font = ThemeBuilder::body_font();
  // Without a font the box is still drawn, at an assumed text width of 80 px.
  const double w = font ? font->string_size(text, TAG_SIZE).x : 80.0;
  _tag_box.bg_color = is_player ? TAG_PLAYER : TAG_BOT;
  // The box is 30 px high round the line: its text's baseline 8 px above its bottom.
  const double bottom = base + 8;
  // For an 80 px text in the flat look, the baseline is -150, so the box spans x -50 to 50 and y
  // -172 to -142.
  draw_style_box(_tag_box,
                 Rect2(-w / 2 - TAG_MARGIN, bottom - TAG_HEIGHT, w + 2 * TAG_MARGIN, TAG_HEIGHT));
  if (font && !text.empty())
    draw_string(*font, Vec2(-w / 2, base), text, TAG_SIZE, engine::Color(1, 1, 1, 1));
  if (is_player)
    draw_colored_polygon(std::vector<Vec2>{{-8, bottom + 2}, {8, bottom + 2}, {0, bottom + 12}},
                         TAG_ARROW);
}

// Order sets the layering: shadow, flat animal, shield, stars, then the tag on top. The shadow
// needs floor contact, so it vanishes in a jump.
void ArenaRunner::draw() {
  if (is_on_floor())
    draw_colored_polygon(engine::ellipse_points(Vec2(0, -2), 34, 7), engine::Color(0, 0, 0, 0.2));
  if (!_view) _draw_flat(INK);
  if (shield > 0) {
    draw_circle(Vec2(0, -50), 60, SHIELD.with_alpha(0.15));
    draw_arc(Vec2(0, -50), 62, 0, engine::TAU, 40, SHIELD.with_alpha(0.8), 4);
  }
  if (stun > 0) _draw_stars();
  _draw_tag();
}

}  // namespace tumblo::arena
