/*
 * Runs, applies and draws the obstacles of an arena match, from hammers, cannons and lasers to
 * doors, coins and the finish gate. Obstacles take their numbers from a JSON record through num,
 * and lengths given in tiles become pixels by multiplying with TILE. Work is split in two: step
 * advances the clock t and the state that follows from it, and affect tests one runner against the
 * state the latest step left. Effects, sounds, toasts, ball impacts and finishes go through the
 * ArenaManager pointer, which may be null, so its uses are guarded. Pixel y grows downwards, so
 * upward launches and knocks are negative.
 */
#include "src/arena/match/arena_obstacles.hpp"

#include <cmath>
#include <numbers>

#include "engine/math/math_util.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_art.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/match/arena_rules.hpp"
#include "src/arena/match/arena_runner.hpp"

namespace tumblo::arena {

using engine::Rect2;
using engine::Vec2;

namespace {

constexpr double TAU = 2 * std::numbers::pi;
// Downward pull on cannon balls (px/s²). Cannon::fire solves the throw with it and Cannon::step
// integrates with it, so both must use the same value or balls miss their marker.
constexpr double BALL_GRAVITY = 1800.0;
// Height the cannon aims at, in tiles from the top of the map.
constexpr double TARGET_ROW = 7.0;
// Ball pictures: the art's side (px), the roller's scale and tint, the turn rates (rad/s).
constexpr double BALL_SIDE = 48.0, ROLLER_SCALE = 1.6;
constexpr double CANNON_SPIN = 6.0, ROLLER_SPIN = 5.0;
const engine::Color ROLLER_TINT = engine::Color::hex("ff8fc8");
// Steam: the hint's share of the period, its opacity and height share.
constexpr double STEAM_HINT_FROM = 0.85, STEAM_HINT_ALPHA = 0.35, STEAM_HINT_HEIGHT = 0.4;
// Spikes: warning lead (s) and tint.
constexpr double SPIKE_WARNING = 0.45;
const engine::Color SPIKE_WARN_TINT(1, 0.6, 0.6);
// Breakable box: seconds before its broken picture fades, and the fade (s).
constexpr double BOX_FADE_AFTER = 1.0, BOX_FADE = 0.4;

// A ball picture in the match's world at `at`; none without a world.
BallPicture* ball_picture(ArenaManager* a, Vec2 at, double side, double spin) {
  // The picture becomes a child of the world, not of the obstacle, so its position is in world
  // coordinates and it does not follow the gun's or roller's own transform. The world owns it;
  // callers hold a reference they check for null before use.
  if (!a || !a->world) return nullptr;
  auto* b = a->world->make_child<BallPicture>("Ball");
  b->setup("obstacles/cannon/ball", at, Vec2(side, side));
  b->spin = spin;
  b->z_index = BALL_Z;
  return b;
}

// A static body with one rectangle whose top-left corner is `top_left` relative to `parent`.
engine::StaticBody2D* solid_box(engine::Node& parent, Vec2 top_left, Vec2 size) {
  auto* b = parent.make_child<engine::StaticBody2D>("Solid");
  // A rectangle shape is centred on its body, so the body sits half a size in from the corner. For
  // the jelly, corner (8, -36) and size (112, 36) put it at (64, -18).
  b->position = top_left + size * 0.5;
  b->collision_layer = ArenaRunner::WORLD_LAYER;
  // An empty mask means the body looks for no contacts itself; others meet it through its layer.
  b->collision_mask = 0;
  b->add_shape(engine::Shape2D::rectangle(size));
  return b;
}

}  // namespace

// --- swing hammer ---

ObstacleBase* SwingHammer::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  // The phase is a share of the period, so 0.25 starts the hammer at its full swing.
  t = num("phase") * num("period");
  const double l = num("length") * TILE;
  // The tip must be known before the first step, which takes the tip's speed from the distance to
  // this point; a tip left at the origin would give a huge first speed.
  tip = position + Vec2(0, l).rotated(angle_at(t));
  return this;
}

// Sine swing around straight down, in radians, with "amp" in degrees. With amp 60 and period 2,
// time 0.5 gives 60 degrees and time 1 gives 0. Without a positive period the hammer hangs still.
double SwingHammer::angle_at(double at) const {
  const double period = num("period");
  if (!(period > 0)) return 0;
  return num("amp") * std::numbers::pi / 180.0 * std::sin(TAU * at / period);
}

void SwingHammer::step(double delta) {
  ObstacleBase::step(delta);
  const Vec2 next = position + Vec2(0, num("length") * TILE).rotated(angle_at(t));
  // Speed is measured from the two tip positions rather than derived from the formula. The floor
  // on delta avoids a division by zero.
  tip_vel = (next - tip) / std::max(delta, 0.001);
  tip = next;
  rotation = angle_at(t);
}

void SwingHammer::affect(ArenaRunner& r) {
  const Vec2 b = body(r);
  if ((b - tip).length() >= 88) return;
  // A moving head knocks the runner the way it swings. Near the turning points, at 30 px/s or less
  // sideways, the swing gives no clear direction, so the runner is pushed away from the tip
  // instead.
  const double dir = std::abs(tip_vel.x) > 30 ? engine::sign(tip_vel.x) : engine::sign(b.x - tip.x);
  r.hit(Vec2(dir * 1050, -560), 0.5);
  if (arena) arena->fx("kick", b);
}

Rect2 SwingHammer::danger_rect() const { return Rect2(tip - Vec2(110, 90), Vec2(220, 180)); }

// --- rotating bar ---

ObstacleBase* RotatingBar::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  // A step of zero length fills in the rotation and both bar ends, so affect and draw have valid
  // ends before the first real step.
  step(0);
  return this;
}

void RotatingBar::step(double delta) {
  ObstacleBase::step(delta);
  rotation = t * num("speed");
  const Vec2 half = Vec2(num("length") * TILE * 0.5, 0).rotated(rotation);
  a0 = position - half;
  a1 = position + half;
}

void RotatingBar::affect(ArenaRunner& r) {
  const Vec2 b = body(r);
  if (dist_to_segment(b, a0, a1) >= 50) return;
  const Vec2 u = (b - position).normalized();
  // The direction in which the bar moves at the runner's place: the radius turned by a quarter,
  // reversed for a negative speed. Right above the hub with a positive speed, u is (0, -1) and m
  // is (1, 0), giving a knock of 700 to the right.
  const Vec2 m = Vec2(-u.y, u.x) * engine::sign(num("speed"));
  r.hit(Vec2(700 * m.x + 300 * engine::sign(b.x - position.x), -650), 0.4);
}

// Covers the full circle the bar sweeps plus a margin, whatever its present angle, so the area
// stays the same throughout the match.
Rect2 RotatingBar::danger_rect() const {
  const double h = num("length") * 64 + 40;
  return Rect2(position - Vec2(h, h), Vec2(2 * h, 2 * h));
}

// --- moving platform ---

ObstacleBase* MovingPlatform::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  from = position;
  to = Vec2(num("to_x"), num("to_y")) * TILE;
  // The node itself goes to the origin and only the body moves. That way the body's local position
  // can take from and to directly; keeping the node's offset would count the start twice.
  position = Vec2();
  const double w = num("w", 2) * TILE;
  body = make_child<engine::AnimatableBody2D>("Lift");
  body->collision_layer = ArenaRunner::WORLD_LAYER;
  body->collision_mask = 0;
  // The shape is shifted by half its size, so the body's position is the platform's top-left
  // corner.
  body->add_shape(engine::Shape2D::rectangle(Vec2(w, 40)), Vec2(w / 2, 20));
  body->position = from;
  return this;
}

// Eased travel there and back as a pure function of time, so no error builds up. The configured
// speed is the average: ends 640 px apart at 160 px/s give a period of 8 s, with the far end
// reached at 4 s. The platform slows to a stop at both ends and runs about 1.57 times faster than
// average midway.
Vec2 MovingPlatform::position_at(double at) const {
  const double speed = num("speed");
  const double period = speed > 0 ? 2 * (to - from).length() / speed : 0;
  // Two ends that coincide (or no speed) give no period: the platform stays at its start.
  if (!(period > 0) || !std::isfinite(period)) return from;
  const double u = 0.5 - 0.5 * std::cos(TAU * at / period);
  return from + (to - from) * u;
}

void MovingPlatform::step(double delta) {
  ObstacleBase::step(delta);
  body->position = position_at(t);
}

// --- conveyor ---

ObstacleBase* Conveyor::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  body = solid_box(*this, Vec2(), Vec2(num("w") * TILE, 70));
  // The body stays where it is; its surface velocity is what carries things standing on it, to the
  // left when the speed is negative.
  body->surface_velocity = Vec2(num("speed"), 0);
  return this;
}

// --- steam vent ---

void SteamVent::step(double delta) {
  ObstacleBase::step(delta);
  const double period = num("period");
  const double in_period = period > 0 ? std::fmod(t, period) : 0;
  // The period opens with the steam and closes with the hint. With period 4 and active 1.5, steam
  // blows from 0 to 1.5 s and the hint shows after 3.4 s.
  active = period > 0 && in_period < num("active");
  hint = !active && period > 0 && in_period / period > STEAM_HINT_FROM;
}

void SteamVent::affect(ArenaRunner& r) {
  if (!active) return;
  const Vec2 d = r.position - position;
  // The column reaches 300 px above the vent, the same height draw gives the active steam. The
  // launch repeats on each call while the runner is inside it.
  if (std::abs(d.x) < 62 && d.y > -300 && d.y < 10) r.launch(-num("power"));
}

// --- spike trap ---

void SpikeTrap::step(double delta) {
  ObstacleBase::step(delta);
  const double period = num("period");
  const double f = period > 0 ? std::fmod(t, period) : 0;
  // Spikes are up at the start of the period and warn at its end, just before they rise again.
  // With period 3 and up 1, they are out from 0 to 1 s and warn after 2.55 s.
  up = f < num("up");
  warn = !up && f > period - SPIKE_WARNING;
}

void SpikeTrap::affect(ArenaRunner& r) {
  if (!up) return;
  const Vec2 d = r.position - position;
  if (std::abs(d.x) < 58 && d.y > -50 && d.y < 8) r.eliminate("Kena duri!");
}

// Reported even while the spikes are down, unlike the laser's area, which is empty when the laser
// is neither on nor warning.
Rect2 SpikeTrap::danger_rect() const { return Rect2(position + Vec2(-80, -70), Vec2(160, 80)); }

// --- laser ---

void Laser::step(double delta) {
  ObstacleBase::step(delta);
  const double cycle = num("on") + num("off");
  const double f = cycle > 0 ? std::fmod(t, cycle) : 0;
  // One cycle is the on time followed by the off time. With on 1, off 2 and warning 0.5, the beam
  // kills from 0 to 1 s and flickers harmlessly after 2.5 s.
  on = f < num("on");
  warn = !on && f > cycle - num("warning");
}

void Laser::affect(ArenaRunner& r) {
  if (!on) return;
  const Vec2 d = body(r) - position;
  // The reach of "len" tiles plus 40 px matches the drawn beam, which starts 40 px below the
  // emitter.
  if (std::abs(d.x) < 44 && d.y > 0 && d.y < num("len") * TILE + 40) r.eliminate("Tersengat laser!");
}

Rect2 Laser::danger_rect() const {
  if (!on && !warn) return {};
  return Rect2(position + Vec2(-70, 0), Vec2(140, num("len") * TILE + 40));
}

// --- cannon ---

ObstacleBase* Cannon::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  fire_clock = num("offset") + num("start", 2.0);
  // With this start the clock t reaches zero when the first shot is due.
  t = -fire_clock;
  return this;
}

// Solves for the speed that brings a ball from the muzzle to the target in "flight" seconds, which
// must be above zero because it is divided by. For a target 600 px right and 400 px below with a
// flight of 1 s, the speed is (600, 400 - 900) = (600, -500). The marker gets the same time as its
// life, so it closes in as the ball comes down.
void Cannon::fire(Vec2 target) {
  const double dir = num("dir", 1) < 0 ? -1 : 1;
  const Vec2 muzzle = position + Vec2(70 * dir, -40);
  const double f = num("flight");
  Ball b{muzzle,
         Vec2((target.x - muzzle.x) / f, (target.y - muzzle.y - 0.5 * BALL_GRAVITY * f * f) / f),
         target,
         {},
         {}};
  b.picture = ball_picture(arena, muzzle, BALL_SIDE, CANNON_SPIN * (b.vel.x < 0 ? -1 : 1));
  if (arena && arena->world) {
    auto* m = arena->world->make_child<TargetMarker>("TargetMarker");
    m->position = target;
    m->life = f;
    m->z_index = BALL_Z;
    b.marker = m;
  }
  balls.push_back(b);
  squash_left = SQUASH_TIME;
  if (arena) arena->sound("cannon");
}

// Stretched to (1.15, 0.9) right after a shot, then back to (1, 1) as squash_left runs out.
Vec2 Cannon::gun_scale() const {
  const double k = std::clamp(squash_left / SQUASH_TIME, 0.0, 1.0);
  return Vec2(1 + 0.15 * k, 1 - 0.1 * k);
}

void Cannon::step(double delta) {
  ObstacleBase::step(delta);
  fire_clock -= delta;
  if (fire_clock <= 0) {
    // The limit is at least 1 s, so the share of match time below cannot divide by zero.
    const double limit = arena ? std::max(1.0, arena->data.time) : 1.0;
    const double k = std::clamp((arena ? arena->elapsed : 0.0) / limit, 0.0, 1.0);
    // Shots speed up or slow down evenly over the match. With interval 3, interval_end 1 and a 60
    // s match, the gap is 2 s at 30 s. Without an interval_end the gap stays constant.
    fire_clock = engine::lerp(num("interval"), num("interval_end", num("interval")), k);
    const double x = ArenaData::rng().randf_range(2.3, 15.7) * TILE;
    fire(Vec2(x, TARGET_ROW * TILE));
  }
  squash_left = std::max(0.0, squash_left - delta);
  // The index moves on only when a ball survives; after an erase the next ball has slipped into
  // the same slot.
  for (size_t i = 0; i < balls.size();) {
    Ball& b = balls[i];
    b.vel.y += BALL_GRAVITY * delta;
    b.pos += b.vel * delta;
    if (BallPicture* p = b.picture.get()) {
      p->position = b.pos;
      p->turn(delta);
    }
    // A ball lands only while falling. Without that test, a ball thrown at a target above the
    // muzzle would count as landed at once, since it starts below it.
    if (b.vel.y > 0 && b.pos.y >= b.target.y - 20) {
      // Copied before the erase, because b refers into the vector and is no longer valid for this
      // ball afterwards.
      const Vec2 target = b.target;
      if (BallPicture* p = b.picture.get()) p->queue_free();
      if (TargetMarker* m = b.marker.get()) m->queue_free();
      balls.erase(balls.begin() + static_cast<std::ptrdiff_t>(i));
      if (arena) {
        arena->ball_impact(target);
        arena->fx("fall", target + Vec2(0, -20));
      }
      continue;
    }
    ++i;
  }
}

void Cannon::affect(ArenaRunner& r) {
  const Vec2 b = body(r);
  for (const Ball& ball : balls)
    if ((b - ball.pos).length() < 62) r.hit(Vec2(engine::sign(ball.vel.x) * num("knock", 950), -480), 0.45);
}

// The area covers where balls will land, not where they are now. It is one rectangle around all
// targets, so the gap between is included: targets at x 400 and 1000 on one row give 260 to 1140.
Rect2 Cannon::danger_rect() const {
  Rect2 u;
  for (const Ball& b : balls) {
    const Rect2 r(b.target - Vec2(140, 160), Vec2(280, 180));
    // The first rectangle replaces the empty start value; merging with it would stretch the area
    // to the origin.
    u = u.size.x > 0 ? u.merge(r) : r;
  }
  return u;
}

// --- roller ---

ObstacleBase* Roller::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  // Starting half an interval in brings the first ball early. With interval 4 it comes after 2 s,
  // and later ones follow 4 s apart.
  t = num("interval") / 2;
  return this;
}

double Roller::direction() const { return engine::sign(num("to_x") * TILE - position.x); }

void Roller::step(double delta) {
  const double interval = num("interval");
  // A ball is released when the count of whole intervals changes during the step, so the count
  // must be taken before the base step. The interval must not be zero.
  const double before = std::floor(t / interval);
  ObstacleBase::step(delta);
  const double dir = direction(), end = num("to_x") * TILE;
  if (std::floor(t / interval) != before) {
    rolls.push_back(position + Vec2(0, -50));
    BallPicture* p = ball_picture(arena, rolls.back(), BALL_SIDE * ROLLER_SCALE, ROLLER_SPIN * dir);
    if (p) p->self_modulate = ROLLER_TINT;
    // Added even when there is no picture, since rolls and roll_pictures share indexes and must
    // stay equally long. The erases below keep them in step for the same reason.
    roll_pictures.emplace_back(p);
  }
  for (size_t i = 0; i < rolls.size();) {
    rolls[i].x += dir * num("speed") * delta;
    BallPicture* p = roll_pictures[i].get();
    if ((dir > 0 && rolls[i].x > end) || (dir < 0 && rolls[i].x < end)) {
      if (p) p->queue_free();
      rolls.erase(rolls.begin() + static_cast<std::ptrdiff_t>(i));
      roll_pictures.erase(roll_pictures.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (p) {
      p->position = rolls[i];
      p->turn(delta);
    }
    ++i;
  }
}

void Roller::affect(ArenaRunner& r) {
  const Vec2 b = body(r);
  for (const Vec2& p : rolls)
    if ((b - p).length() < 82) r.hit(Vec2(direction() * 800, -520), 0.4);
}

Rect2 Roller::danger_rect() const {
  Rect2 u;
  for (const Vec2& p : rolls) {
    const Rect2 r(p - Vec2(150, 70), Vec2(300, 140));
    u = u.size.x > 0 ? u.merge(r) : r;
  }
  return u;
}

// --- bounce jelly ---

ObstacleBase* BounceJelly::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  solid_box(*this, Vec2(8, -36), Vec2(112, 36));
  return this;
}

void BounceJelly::step(double delta) {
  ObstacleBase::step(delta);
  // Eases back to the resting shape. The cap at 1 keeps a step longer than 0.125 s from
  // overshooting.
  jelly_scale += (Vec2(1, 1) - jelly_scale) * std::min(1.0, 8 * delta);
}

void BounceJelly::affect(ArenaRunner& r) {
  const Vec2 d = r.position - (position + Vec2(64, -36));
  // The tested point is the middle of the solid top set up above. Runners already moving up faster
  // than 10 px/s are skipped, so one that was just launched is not launched again.
  if (std::abs(d.x) < 66 && std::abs(d.y) < 10 && r.velocity.y >= -10) {
    r.launch(-num("power"));
    jelly_scale = Vec2(1.25, 0.7);
    if (arena) arena->sound("boing");
  }
}

// --- slime ---

ObstacleBase* Slime::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  z_index = SLIME_Z;
  return this;
}

void Slime::affect(ArenaRunner& r) {
  const Vec2 d = r.position - position;
  if (d.x > 0 && d.x < num("w") * TILE && std::abs(d.y) < 14 && r.is_on_floor()) r.speed_mult = 0.45;
}

// --- water ---

ObstacleBase* Water::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  // Replaces the position from the base setup: water is placed by its left edge "x0" and its
  // surface row "y".
  position = Vec2(num("x0"), num("y")) * TILE;
  z_index = WATER_Z;
  return this;
}

void Water::affect(ArenaRunner& r) {
  if (r.position.y > position.y + 10) r.eliminate("Tercebur!");
}

// --- checkpoint and finish ---

void Checkpoint::affect(ArenaRunner& r) {
  // Each runner counts once here, so coming back to an old pole does not overwrite a later
  // checkpoint. The stored pointers serve only for comparison.
  if (std::find(reached.begin(), reached.end(), &r) != reached.end()) return;
  // There is no limit on the right, so a runner too fast to be caught beside the pole still counts
  // once past it.
  if (!(r.position.x > position.x - 70 && std::abs(r.position.y - position.y) < 260)) return;
  reached.push_back(&r);
  r.checkpoint = position + Vec2(40, -4);
  if (r.is_player) {
    active_for_player = true;
    if (arena) {
      arena->toast("Checkpoint!");
      arena->sound("checkpoint");
    }
  }
}

// No record is kept here, unlike at a checkpoint: the manager is told on each call that finds the
// runner past the gate.
void Finish::affect(ArenaRunner& r) {
  if (r.position.x > position.x - 40 && std::abs(r.position.y - position.y) < 260 && arena)
    arena->on_runner_finish(r);
}

// --- switch and door ---

ObstacleBase* Door::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  const double h = num("h", 2) * TILE;
  body = solid_box(*this, Vec2(-26, -h), Vec2(52, h));
  return this;
}

void Door::step(double delta) {
  ObstacleBase::step(delta);
  slide = engine::move_toward(slide, is_open ? 1.0 : 0.0, delta / SLIDE_TIME);
}

// The picture's middle moves from half a door height above the ground to 1.6 heights. For a door
// 256 px high that is -128 closed and -409.6 open.
double Door::picture_centre() const {
  const double h = num("h", 2) * TILE;
  return engine::lerp(-0.5 * h, -1.6 * h, slide);
}

void Door::set_open(bool v) {
  if (v == is_open) return;
  is_open = v;
  // Collision changes at once, while the picture takes SLIDE_TIME to follow in step; runners can
  // pass before the door looks fully open.
  body->set_shape_disabled(0, v);
}

void Switch::step(double delta) {
  ObstacleBase::step(delta);
  open_left = std::max(0.0, open_left - delta);
  if (!arena) return;
  // The door is looked up by id on each step, so no pointer to it is kept. An id that is missing
  // or belongs to another kind of obstacle does nothing.
  if (auto* door = dynamic_cast<Door*>(arena->find_obstacle(engine::str_of(cfg, "door"))))
    door->set_open(open_left > 0);
}

void Switch::affect(ArenaRunner& r) {
  const Vec2 d = r.position - position;
  if (std::abs(d.x) < 56 && std::abs(d.y) < 14 && r.is_on_floor()) {
    // The exact comparison with zero works because step clamps the timer there. While someone
    // stands on the switch the timer is refreshed, so the sound plays only at the first press.
    if (open_left == 0 && arena) arena->sound("switch");
    open_left = num("open_time");
  }
}

// --- breakable box ---

ObstacleBase* BreakableBox::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  body = solid_box(*this, Vec2(12, -104), Vec2(104, 104));
  // The manager's list gets a plain pointer to this box, and a smashed box is not taken out of it
  // here. Calling setup twice would list the box twice.
  if (a) a->breakables.push_back(this);
  return this;
}

void BreakableBox::step(double delta) {
  ObstacleBase::step(delta);
  if (broken) broken_t += delta;
  // Tests around the centre of the solid box, (12 + 52, -104 + 52).
  if (!broken && arena && arena->dash_into(position + Vec2(64, -52), 90)) smash();
}

// Can be called again without effect, so a dash and a cannon ball may both hit the same box. The
// solid goes at once, while the broken picture stays until opacity reaches zero.
void BreakableBox::smash() {
  if (broken) return;
  broken = true;
  body->set_shape_disabled(0, true);
  if (arena) {
    arena->fx("fall", position + Vec2(64, -50));
    arena->sound("crate");
  }
}

double BreakableBox::opacity() const {
  if (!broken) return 1;
  // Full for the first second after breaking, then fading: 0.5 at 1.2 s and gone at 1.4 s.
  return std::clamp(1 - (broken_t - BOX_FADE_AFTER) / BOX_FADE, 0.0, 1.0);
}

// --- powerup ---

void Powerup::step(double delta) {
  ObstacleBase::step(delta);
  cooldown = std::max(0.0, cooldown - delta);
}

void Powerup::affect(ArenaRunner& r) {
  // The cooldown is shared, so one runner's pickup blocks the box for everyone for 8 s.
  if (cooldown > 0 || (body(r) - position).length() >= 70) return;
  cooldown = 8.0;
  r.shield = ArenaData::ability("shield").num("duration");
  r.abilities.refill();
  if (arena) {
    arena->fx("win", position);
    arena->sound("powerup");
    if (r.is_player) arena->toast("Perisai + ability penuh!");
  }
}

// --- coins ---

ObstacleBase* Coins::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  // A negative count gives no coins instead of a huge size after the cast.
  taken.assign(static_cast<size_t>(std::max<int64_t>(0, engine::int_of(cfg, "n"))), false);
  return this;
}

Vec2 Coins::coin_pos(size_t i) const {
  return position + Vec2(static_cast<double>(i) * num("dx") * TILE, 0);
}

double Coins::coin_scale_x(size_t i) const {
  // Fakes a spinning coin by narrowing it between 0 and 0.7. The offset by distance makes the
  // coins turn one after another; 100 px further along is 1 radian ahead.
  return 0.7 * std::abs(std::cos(3 * t + 0.01 * (coin_pos(i).x - position.x)));
}

void Coins::affect(ArenaRunner& r) {
  const Vec2 b = body(r);
  for (size_t i = 0; i < taken.size(); ++i)
    if (!taken[i] && (coin_pos(i) - b).length() < 60) {
      // Runners other than the player also use coins up, but silently.
      taken[i] = true;
      if (r.is_player && arena) arena->sound("coin");
    }
}

}  // namespace tumblo::arena

namespace tumblo::arena {

namespace {
const engine::Color MARKER(1, 0.3, 0.25);
}  // namespace

void SwingHammer::draw() {
  const double l = num("length") * TILE;
  draw_set_transform(Vec2(), angle_at(t));
  ArenaArt::draw(*this, "obstacles/swing_hammer/arm", Rect2(-12, 0, 24, l));
  ArenaArt::draw(*this, "obstacles/swing_hammer/head", Rect2(-60, l - 40, 120, 80));
  draw_set_transform(Vec2());
  ArenaArt::draw(*this, "obstacles/swing_hammer/pivot", Rect2(-24, -24, 48, 48));
}

void RotatingBar::draw() {
  const Vec2 d = a1 - a0;
  const double l = num("length") * TILE;
  draw_set_transform(Vec2(), std::atan2(d.y, d.x));
  ArenaArt::draw(*this, "obstacles/rotating_bar/bar", Rect2(-l / 2, -20, l, 40));
  draw_set_transform(Vec2());
  ArenaArt::draw(*this, "obstacles/rotating_bar/hub", Rect2(-32, -32, 64, 64));
}

void MovingPlatform::draw() {
  if (!body) return;
  ArenaArt::draw(*this, "tiles/moving/moving_platform", Rect2(body->position + Vec2(0, -10), Vec2(num("w", 2) * TILE, 64)));
}

void Conveyor::draw() {
  const bool back = num("speed") < 0;
  for (int i = 0; i < static_cast<int>(num("w")); ++i) {
    // A mirrored tile is drawn leftwards from its origin, so the origin moves one tile to the
    // right to fill the same cell.
    draw_set_transform(Vec2(i * TILE + (back ? TILE : 0), -30), 0, Vec2(back ? -1 : 1, 1));
    ArenaArt::draw(*this, "tiles/moving/conveyor", Rect2(0, 0, TILE, 64));
  }
  draw_set_transform(Vec2());
}

void SteamVent::draw() {
  // The hint rises faintly from the vent at 0.4 of the steam's height.
  if (active || hint) {
    const double h = active ? 300 : 300 * STEAM_HINT_HEIGHT;
    const Rect2 r(-64, -h, TILE, h);
    if (auto tex = ArenaArt::tex("obstacles/steam_vent/steam"))
      draw_texture_rect(tex, r, false, engine::Color(1, 1, 1, active ? 1.0 : STEAM_HINT_ALPHA));
    else
      ArenaArt::draw(*this, "obstacles/steam_vent/steam", r);
  }
  ArenaArt::draw(*this, "obstacles/steam_vent/vent", Rect2(-64, -48, TILE, 48));
}

// The roller draws nothing at its spawn point: its balls are pictures of their own.
void Roller::draw() {}

// Shrinks from 70 to 34 px over the marker's life, with 52 px halfway. The tiny lower limit on
// life avoids a division by zero, and the clamp holds the final size until the cannon frees the
// marker.
double TargetMarker::radius() const {
  return engine::lerp(70.0, 34.0, std::clamp(tt / std::max(1e-9, life), 0.0, 1.0));
}

double TargetMarker::opacity() const {
  return 0.4 + 0.5 * std::clamp(tt / std::max(1e-9, life), 0.0, 1.0);
}

void TargetMarker::process(double delta) {
  Node2D::process(delta);
  tt += delta;
  queue_redraw();
}

void TargetMarker::draw() {
  draw_arc(Vec2(0, -6), radius(), 0, TAU, 32, MARKER.with_alpha(opacity()), 6);
  draw_line(Vec2(-16, -22), Vec2(16, 10), MARKER.with_alpha(0.8), 6);
  draw_line(Vec2(16, -22), Vec2(-16, 10), MARKER.with_alpha(0.8), 6);
}

void BounceJelly::draw() {
  const Vec2 s(128 * jelly_scale.x, 96 * jelly_scale.y);
  // Grows around the middle and up from the ground line, so a squashed jelly keeps its foot in
  // place. At (1.25, 0.7) it is 160 px wide and starts at x -16.
  ArenaArt::draw(*this, "obstacles/bounce_jelly/jelly", Rect2(Vec2(64 - s.x / 2, -s.y), s));
}

void Slime::draw() {
  for (int i = 0; i < static_cast<int>(std::ceil(num("w", 1))); ++i)
    ArenaArt::draw(*this, "hazards/slime/slime", Rect2(i * TILE, -38, TILE, 48));
}

void Water::draw() {
  const auto tex = ArenaArt::tex("hazards/water/water");
  const int cols = static_cast<int>(num("x1") - num("x0"));
  for (int i = 0; i <= cols; ++i)
    for (int j = 0; j < 3; ++j) {
      const Rect2 top(i * TILE, j * TILE - 20, TILE, TILE);
      if (!tex)
        ArenaArt::draw(*this, "hazards/water/water", top);
      else if (j == 0)
        draw_texture_rect(tex, top);
      else
        draw_texture_rect_region(tex, top, Rect2(0, 40, TILE, 88));
    }
}

void Switch::draw() {
  ArenaArt::draw(*this, open_left > 0 ? "interactives/switch/button_pressed" : "interactives/switch/button",
                 Rect2(-64, -64, TILE, 64));
}

void BreakableBox::draw() {
  const double a = opacity();
  if (a <= 0) return;
  const std::string pic =
      broken ? "interactives/breakable_box/box_broken" : "interactives/breakable_box/box";
  const Rect2 r(12, -114, 104, 104);
  if (auto tex = ArenaArt::tex(pic))
    draw_texture_rect(tex, r, false, engine::Color(1, 1, 1, a));
  else
    ArenaArt::draw(*this, pic, r);
}

void Powerup::draw() {
  if (!shown()) return;
  const double side = 96 * 0.6;
  ArenaArt::draw(*this, "items/powerup_box/box",
                 Rect2(-side / 2, 8 * std::sin(3 * t) - side / 2, side, side));
}

void Coins::draw() {
  // Equals the widest width below, 48 × 0.7 = 33.6 px, so a coin facing the viewer is as wide as
  // it is high.
  const double side = BALL_SIDE * 0.7;
  for (size_t i = 0; i < taken.size(); ++i) {
    if (taken[i]) continue;
    const double w = BALL_SIDE * coin_scale_x(i);
    const Vec2 c = coin_pos(i) - position;
    ArenaArt::draw(*this, "items/coin/coin", Rect2(c.x - w / 2, c.y - side / 2, w, side));
  }
}

void SpikeTrap::draw() {
  // The picture slides vertically: fully raised, it ends at the ground line; warning and resting
  // positions push more of it below.
  const double y = up ? -32 : warn ? -14 : 8;
  const Rect2 r(-64, y - 32, TILE, 64);
  if (auto tex = ArenaArt::tex("obstacles/spike_trap/spikes"))
    draw_texture_rect(tex, r, false, warn ? SPIKE_WARN_TINT : engine::Color(1, 1, 1, 1));
  else
    ArenaArt::draw(*this, "obstacles/spike_trap/spikes", r);
}

void Laser::draw() {
  if (on || warn) {
    const double a = on ? 1.0 : 0.3 + 0.3 * std::sin(40 * t);
    // A quarter turn makes the beam's length run downwards. Its 32 px thickness then extends to
    // the left, so the shift of 16 px centres it under the emitter.
    draw_set_transform(Vec2(16, 40), std::numbers::pi / 2);
    if (auto beam = ArenaArt::tex("obstacles/laser/beam"))
      draw_texture_rect(beam, Rect2(0, 0, num("len") * TILE, 32), false, engine::Color(1, 1, 1, a));
    else
      draw_rect(Rect2(0, 0, num("len") * TILE, 32), engine::Color(1, 0.2, 0.3, a));
    draw_set_transform(Vec2());
  }
  ArenaArt::draw(*this, "obstacles/laser/emitter", Rect2(-32, -32, 64, 64));
}

void Cannon::draw() {
  // The gun, mirrored when it fires left and squashed for a moment after each shot.
  const Vec2 k = gun_scale();
  draw_set_transform(Vec2(), 0, Vec2(num("dir", 1) < 0 ? -k.x : k.x, k.y));
  ArenaArt::draw(*this, "obstacles/cannon/cannon", Rect2(-64, -64, TILE, TILE));
  draw_set_transform(Vec2());
}

void Door::draw() {
  const double h = num("h", 2) * TILE;
  ArenaArt::draw(*this, "interactives/door/door", Rect2(-26, picture_centre() - h / 2, 52, h));
}

void Checkpoint::draw() {
  ArenaArt::draw(*this, active_for_player ? "interactives/checkpoint/pole_active" : "interactives/checkpoint/pole",
                 Rect2(-32, -256, 64, 256));
}

void Finish::draw() { ArenaArt::draw(*this, "interactives/finish_gate/gate", Rect2(-128, -384, 256, 384)); }

}  // namespace tumblo::arena
