// The match's goal points and escape dashes for its bots, per mode and arena id.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/math_util.hpp"
#include "engine/math/string_hash.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/match/arena_obstacles.hpp"
#include "src/arena/match/arena_rules.hpp"

namespace tumblo::arena {

using engine::Rect2;
using engine::Vec2;

namespace {

// Pedestal centres of "block_panic" (tiles).
constexpr double PEDESTALS[] = {4.5, 13.5};
// Height of the pedestal tops of "block_panic" (tiles).
constexpr double PEDESTAL_Y = 6;
// Safe spot of "magma_madness" (tiles).
constexpr double MAGMA_SAFE_X = 9, MAGMA_SAFE_Y = 2.75;

bool has_area(const Rect2& r) { return r.size.x > 0 && r.size.y > 0; }

// The push wall nearest in x among those not yet past the runner.
const PushWall* next_wall(const ArenaManager& m, const ArenaRunner& r) {
  const PushWall* best = nullptr;
  for (const auto& ref : m.obstacles) {
    const auto* w = dynamic_cast<const PushWall*>(ref.get());
    // Measured along the wall's travel, a wall counts until it is 40 px past the runner: with dir
    // 1 and the wall at x 500, a runner at 470 still faces it and one at 460 does not.
    if (!w || w->gone() || (r.position.x - w->position.x) * w->dir <= -40) continue;
    if (!best || std::abs(w->position.x - r.position.x) < std::abs(best->position.x - r.position.x))
      best = w;
  }
  return best;
}

double nearer_pedestal(double x) {
  const double a = PEDESTALS[0] * TILE, b = PEDESTALS[1] * TILE;
  return std::abs(x - a) <= std::abs(x - b) ? a : b;
}

// Picks the answer to the next wall by its pattern: stay clear of the pedestals, climb the nearer
// one, or jump. The jump case writes the runner's input directly and then still falls through to
// the swaying goal.
Vec2 block_panic_goal(ArenaManager& m, ArenaRunner& r) {
  if (const PushWall* w = next_wall(m, r)) {
    if (w->pattern == "_XXX") {
      double x = r.position.x;
      for (double p : PEDESTALS) {
        const double px = p * TILE;
        // Within 110 px of a pedestal the goal moves to 140 px from its centre, on the side where
        // the runner already stands.
        if (std::abs(r.position.x - px) < 110) x = px + (r.position.x < px ? -140 : 140);
      }
      return Vec2(x, r.position.y);
    }
    if (w->pattern == "X_XX") return Vec2(nearer_pedestal(r.position.x), PEDESTAL_Y * TILE);
    if (std::abs(w->position.x - r.position.x) < 150 && r.is_on_floor()) {
      r.press_jump();
      r.jump_held = true;
    }
  }
  // The id gives each runner a fixed phase from 0 to 6, so bots with different phases do not sway
  // in step.
  const double sway = static_cast<double>(engine::string_hash(r.id) % 7);
  return Vec2(9 * TILE + 300 * std::sin(m.elapsed + sway), r.position.y);
}

Vec2 magma_goal(const ArenaManager& m, const ArenaRunner& r) {
  const Vec2 safe(MAGMA_SAFE_X * TILE, MAGMA_SAFE_Y * TILE);
  Vec2 best = safe;
  double best_score = -std::numeric_limits<double>::infinity();
  bool any = false;
  for (const FallingTile* f : m.falling) {
    if (f->gone() || f->state != FallingTile::State::IDLE) continue;
    any = true;
    const Vec2 c = f->position + Vec2(64, 0);
    // Y grows downwards, so the negative factor favours high tiles; the 900 below marks down tiles
    // more than 2.1 tiles above the runner, without ruling them out.
    double score = -1.4 * c.y - 0.6 * std::abs(c.x - r.position.x);
    if (c.y < r.position.y - 2.1 * TILE) score -= 900;
    if (score > best_score) {
      best_score = score;
      best = c;
    }
  }
  if (!any || r.position.y > best.y + 80) return best;
  if (std::abs(r.position.y - best.y) > 60) return best;
  // Reached only when the runner is within 60 px of the best tile's height; high enough up, it
  // heads for the safe spot instead of another tile.
  if (r.position.y < 3.2 * TILE) return safe;
  return best;
}

Vec2 falling_goal(ArenaManager& m, const ArenaRunner& r) {
  const Vec2 pos = r.position;
  const auto danger_near = [&](Vec2 p) {
    return has_area(m.danger_in(Rect2(p + Vec2(-60, -120), Vec2(120, 140)), true));
  };
  const FallingTile* under = nullptr;
  for (const FallingTile* f : m.falling) {
    const double dx = pos.x - f->position.x;
    if (!f->gone() && dx >= 0 && dx < TILE && std::abs(pos.y - f->position.y) < 24) under = f;
  }
  const bool calm = under && under->state == FallingTile::State::IDLE && r.is_on_floor() && !danger_near(pos);
  if (calm) {
    // The bot rests on a quiet tile for the first 55 % of its dwell, 1.1 s of a 2 s tile, aiming
    // at the tile's middle. After that it looks for a neighbour in the same row that has used less
    // than 30 %.
    if (under->dwell <= 0 || under->stand_t < 0.55 * under->dwell) return Vec2(under->position.x + 64, pos.y);
    for (const FallingTile* f : m.falling)
      if (f != under && !f->gone() && f->state == FallingTile::State::IDLE &&
          std::abs(f->position.y - under->position.y) <= 4 &&
          std::abs(f->position.x - under->position.x) <= 1.5 * TILE && f->stand_t < 0.3 * f->dwell)
        return f->position + Vec2(64, 0);
  }
  std::optional<Vec2> best;
  double best_score = -std::numeric_limits<double>::infinity();
  for (const FallingTile* f : m.falling) {
    if (f->gone() || f->state != FallingTile::State::IDLE) continue;
    const Vec2 c = f->position + Vec2(64, 0);
    const double dy = c.y - pos.y;
    if (dy < -40 || dy > 3 * TILE) continue;
    // Height weighs four times as much as sideways distance, and the random part breaks near ties.
    // An idle tile 200 px along at the same height scores -100 + 120 = 20 plus up to 40; one 200
    // px straight down starts at -400.
    double score = -0.5 * std::abs(c.x - pos.x) - 2 * std::abs(dy) + 40 * m.random().randf();
    if (danger_near(c)) score -= 800;
    if (std::abs(dy) < 40) score += 120;
    const double lo = std::min(pos.x, c.x), hi = std::max(pos.x, c.x);
    // Each broken or shaking tile strictly between runner and target in the target's row costs
    // 400, so crossing one gap already loses to most nearby tiles.
    for (const FallingTile* g : m.falling) {
      const double gx = g->position.x + 64;
      if (g != f && std::abs(g->position.y - f->position.y) <= 4 && gx > lo && gx < hi &&
          (g->gone() || g->state != FallingTile::State::IDLE))
        score -= 400;
    }
    if (score > best_score) {
      best_score = score;
      best = c;
    }
  }
  return best ? *best : pos;
}

}  // namespace

Vec2 ArenaManager::bot_goal(ArenaRunner& r) {
  if (mode == "race") {
    const auto* door = dynamic_cast<const Door*>(find_obstacle("d1"));
    // The door matters only while it blocks and the runner is more than 20 px short of it;
    // otherwise the goal is simply 600 px ahead.
    if (door && door->is_blocking() && r.position.x < door->position.x - 20) {
      const Switch* sw = nullptr;
      for (const auto& ref : obstacles)
        if (const auto* s = dynamic_cast<const Switch*>(ref.get()); s && !s->gone()) sw = s;
      // While the switch holds the door open the goal lies 200 px beyond the door, otherwise on
      // the switch. Runners 900 px or more before the switch keep running ahead.
      if (sw && r.position.x < door->position.x && r.position.x > sw->position.x - 900)
        return sw->open_left > 0 ? door->position + Vec2(200, 0) : sw->position;
    }
    return r.position + Vec2(600, 0);
  }
  if (arena_id == "block_panic") return block_panic_goal(*this, r);
  if (arena_id == "magma_madness") return magma_goal(*this, r);
  if (arena_id == "pirate_panic" || arena_id == "falling_kingdom") return falling_goal(*this, r);
  return r.position;
}

// Gives the direction of a dash through an arriving "X_XX" wall, or 0 for none. The runner must be
// on the floor with the dash ready, away from pedestal height and 0 to 120 px in front of the
// wall. With dir 1, the wall at 500 and the runner at 600, the answer is -1: towards the wall.
double ArenaManager::bot_escape_dash(const ArenaRunner& r) const {
  if (arena_id != "block_panic" || !r.is_on_floor() || !r.abilities.ready("dash")) return 0;
  for (const auto& ref : obstacles) {
    const auto* w = dynamic_cast<const PushWall*>(ref.get());
    if (!w || w->gone() || w->pattern != "X_XX") continue;
    const double ahead = (r.position.x - w->position.x) * w->dir;
    if (ahead >= 0 && ahead <= 120 && std::abs(r.position.y - PEDESTAL_Y * TILE) > 40) return -w->dir;
  }
  return 0;
}

// A source set on the match takes precedence over the shared one, which makes bot choices
// repeatable from a known seed.
engine::Rng& ArenaManager::random() { return random_source ? *random_source : ArenaData::rng(); }

}  // namespace tumblo::arena
