/*
 * Runs four arena dangers: a tile that drops when stood on, a patterned wall that shoves runners,
 * rising lava, and a column that erupts after a warning. Each setup passes the config to the base
 * class first, because the later reads go through cfg. After that, step moves the state on, affect
 * tests one runner against it, and draw and danger_rect derive their output from it without
 * changing it. Positions are world pixels with y growing downward, so higher means a smaller y.
 */
#include "src/arena/match/arena_rules.hpp"

#include <algorithm>
#include <cmath>

#include "src/arena/config/arena_map.hpp"
#include "src/arena/match/arena_art.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/match/arena_obstacles.hpp"
#include "src/arena/match/arena_runner.hpp"

namespace tumblo::arena {

using engine::Rect2;
using engine::Vec2;

namespace {
constexpr double FALL_TIME = 1.2;
// Gain and drain work together: one runner tested 60 times a second gains 1.6 and loses 0.6, a net
// 1.0 per second, so dwell reads as seconds. Two runners fill it faster, at 2.6 per second.
constexpr double STAND_GAIN = 1.6;
constexpr double STAND_DRAIN = 0.6;
// affect gets no delta, so the standing time it adds per call assumes this tick length.
constexpr double FIXED_TICK = 1.0 / 60.0;
// A set-off tile's tint, and the geyser base's blink (rad/s).
const engine::Color SHAKE_TINT(1, 0.85, 0.8);
constexpr double GEYSER_BLINK = 14.0;
}  // namespace

// --- falling tile ---

ObstacleBase* FallingTile::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  trigger = engine::str_of(cfg, "trigger", "step");
  // Zero or less means the tile never comes back.
  respawn = num("respawn", -1);
  dwell = num("dwell", 0);
  body = make_child<engine::StaticBody2D>("Solid");
  body->position = Vec2(64, 30);
  body->collision_layer = ArenaRunner::WORLD_LAYER;
  body->collision_mask = 0;
  body->add_shape(engine::Shape2D::rectangle(Vec2(TILE, 60)));
  return this;
}

bool FallingTile::stands_on(const ArenaRunner& r) const {
  const double dx = r.position.x - position.x;
  // The half-open x range gives a runner on the seam of two neighbouring tiles to just one of
  // them.
  return r.is_on_floor() && dx >= 0 && dx < TILE && std::abs(r.position.y - position.y) < 16;
}

void FallingTile::set_trigger() {
  // Only an idle tile can be set off, so repeated calls never restart the shake.
  if (state != State::IDLE) return;
  state = State::SHAKE;
  timer = num("shake", 0.5);
}

void FallingTile::step(double delta) {
  ObstacleBase::step(delta);
  stand_t = std::max(0.0, stand_t - STAND_DRAIN * delta);
  switch (state) {
    case State::IDLE:
      break;
    case State::SHAKE:
      timer -= delta;
      if (timer <= 0) {
        state = State::FALL;
        timer = FALL_TIME;
        // The tile stops being solid as the fall begins, while its picture is still dropping.
        body->set_shape_disabled(0, true);
      }
      break;
    case State::FALL:
      timer -= delta;
      if (timer <= 0) {
        state = State::GONE;
        timer = respawn;
      }
      break;
    case State::GONE: {
      const double until = num("respawn_until", 1e9);
      // The countdown runs only before respawn_until; a tile still waiting at that moment stays
      // gone.
      if (respawn > 0 && arena && arena->elapsed < until) {
        timer -= delta;
        if (timer <= 0) {
          state = State::IDLE;
          stand_t = 0;
          body->set_shape_disabled(0, false);
        }
      }
      break;
    }
  }
}

void FallingTile::affect(ArenaRunner& r) {
  // Tiles with another trigger ignore standing and change only through set_trigger.
  if (trigger != "step" || state != State::IDLE || !arena) return;
  if (arena->elapsed <= num("grace", 1.5) || !stands_on(r)) return;
  stand_t += STAND_GAIN * FIXED_TICK;
  // With a dwell of 0 the first counted contact sets the tile off.
  if (stand_t >= dwell) set_trigger();
}

Rect2 FallingTile::danger_rect() const {
  if (state != State::SHAKE) return {};
  return Rect2(position + Vec2(0, -20), Vec2(TILE, 40));
}

// --- push wall ---

ObstacleBase* PushWall::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  dir = num("dir", 1) < 0 ? -1 : 1;
  speed = num("speed");
  pattern = engine::str_of(cfg, "pattern");
  position = Vec2(num("x") * TILE, num("floor_y") * TILE);
  z_index = PUSH_WALL_Z;
  // The first character is the row on the floor and anything but X is a gap: "X.X" gives blocks
  // one and three tiles up, with the second row open.
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] == 'X')
      blocks.emplace_back(Vec2(-64, -static_cast<double>(i + 1) * TILE), Vec2(TILE, TILE));
  return this;
}

void PushWall::step(double delta) {
  ObstacleBase::step(delta);
  position.x += dir * speed * delta;
  if (position.x < num("x_min") * TILE - TILE || position.x > num("x_max") * TILE + TILE)
    free_self();
}

void PushWall::affect(ArenaRunner& r) {
  for (const Rect2& b : blocks) {
    // Widened by 26 px on both sides, with the bottom edge raised 4 px.
    const Rect2 w(position + b.position - Vec2(26, 0), b.size + Vec2(52, -4));
    if (!w.has_point(r.position + Vec2(0, -20)) && !w.has_point(r.position + Vec2(0, -80)))
      continue;
    // Placed 1 px beyond the leading face, then sent off at 1.2 times the wall's speed so that the
    // runner draws ahead of it.
    r.position.x = dir > 0 ? w.end().x + 1 : w.position.x - 1;
    r.velocity.x = dir * speed * 1.2;
    if (r.is_on_floor()) r.velocity.y = -60;
    // One block is enough; going on could move the runner twice.
    return;
  }
}

Rect2 PushWall::danger_rect() const {
  // Reaches 260 px ahead of the wall: moving left, x starts at -64 - 260 = -324. The height covers
  // the gaps too.
  const double lead = dir * 260, h = static_cast<double>(pattern.size()) * TILE;
  return Rect2(position + Vec2(-64 + std::min(0.0, lead), -h), Vec2(TILE + std::abs(lead), h));
}

// --- lava ---

ObstacleBase* Lava::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  level = num("start_y") * TILE;
  position = Vec2(-3 * TILE, level);
  z_index = LAVA_Z;
  return this;
}

void Lava::step(double delta) {
  ObstacleBase::step(delta);
  // Rising lowers y, so max stops the surface at the cap_y row.
  level = std::max(num("cap_y") * TILE, level - num("speed") * delta);
  position.y = level;
}

void Lava::affect(ArenaRunner& r) {
  if (r.position.y > level + 6) r.eliminate("Tercebur lava!");
}

Rect2 Lava::danger_rect() const { return Rect2(Vec2(-1000, level - 60), Vec2(5000, 2000)); }

// --- geyser ---

ObstacleBase* Geyser::setup(const engine::Json& c, ArenaManager* a) {
  ObstacleBase::setup(c, a);
  warn = num("warning");
  active = num("active");
  height = num("height");
  z_index = GEYSER_Z;
  return this;
}

void Geyser::step(double delta) {
  ObstacleBase::step(delta);
  // Rides on the lava surface as it rises.
  if (arena && arena->lava) position.y = arena->lava_level();
  if (t > warn + active + 0.3) free_self();
}

void Geyser::affect(ArenaRunner& r) {
  if (!erupting()) return;
  const Vec2 d = r.position - position;
  if (std::abs(d.x) < 54 && d.y > -height * TILE && d.y < 10) r.eliminate("Tersembur magma!");
}

double Geyser::base_opacity() const {
  return t <= warn ? 0.4 + 0.6 * std::abs(std::sin(GEYSER_BLINK * t)) : 1.0;
}

Rect2 Geyser::danger_rect() const {
  // Larger than the deadly area, and reported during the warning as well as the eruption.
  return Rect2(position + Vec2(-90, -height * TILE - 40), Vec2(180, height * TILE + 60));
}

}  // namespace tumblo::arena

namespace tumblo::arena {

engine::Color FallingTile::tint() const {
  if (state == State::IDLE || state == State::GONE) return engine::Color(1, 1, 1, 1);
  // Opaque for the first 0.2 s of the 1.2 s fall, then fading out over the last second.
  return SHAKE_TINT.with_alpha(state == State::FALL ? std::clamp(timer, 0.0, 1.0) : 1.0);
}

void FallingTile::draw() {
  if (state == State::GONE) return;
  const double shake = state == State::SHAKE ? 4 * std::sin(60 * t) : 0;
  // Constant 900 px/s, so the picture ends 1080 px down.
  const double drop = state == State::FALL ? (FALL_TIME - timer) * 900 : 0;
  std::string pic = "tiles/" + engine::str_of(cfg, "mat", "stone") + "/" + engine::str_of(cfg, "piece", "small");
  if (state != State::IDLE && engine::str_of(cfg, "mat", "stone") == "stone")
    pic = "obstacles/falling_tile/tile_cracked";
  const Rect2 r(shake, -27 + drop, TILE, TILE);
  if (auto tex = ArenaArt::tex(pic))
    draw_texture_rect(tex, r, false, tint());
  else
    ArenaArt::draw(*this, pic, r);
}

void PushWall::draw() {
  // Mirrored about each block's centre when the wall moves left.
  for (const Rect2& b : blocks) {
    draw_set_transform(b.center(), 0, Vec2(dir < 0 ? -1 : 1, 1));
    ArenaArt::draw(*this, "obstacles/push_wall/block", Rect2(b.size * -0.5, b.size));
  }
  // Resets the transform so that the last block's mirroring does not carry over.
  draw_set_transform(Vec2());
}

void Lava::draw() {
  // The surface row, then the art below its edge stretched over whole rows: no seams between.
  const auto tex = ArenaArt::tex("hazards/lava/lava");
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 26; ++i) {
      const Rect2 cell(i * TILE, j * TILE - 20, TILE, TILE);
      if (!tex)
        ArenaArt::draw(*this, "hazards/lava/lava", cell);
      else if (j == 0)
        draw_texture_rect(tex, cell);
      else
        draw_texture_rect_region(tex, cell, Rect2(0, 40, TILE, 88));
    }
}

void Geyser::draw() {
  const Rect2 base(-64, -84, TILE, TILE);
  if (auto tex = ArenaArt::tex("obstacles/magma_geyser/geyser_base"))
    draw_texture_rect(tex, base, false, engine::Color(1, 1, 1, base_opacity()));
  else
    ArenaArt::draw(*this, "obstacles/magma_geyser/geyser_base", base);
  if (erupting())
    ArenaArt::draw(*this, "obstacles/magma_geyser/magma_column", Rect2(-64, -height * TILE, TILE, height * TILE));
}

}  // namespace tumblo::arena
