/*
 * Runs a runner's kick, banana and dash, and the banana peel left on the ground. use() starts an
 * ability and its cooldown, and tick() must run each step to count the timers down and carry out a
 * dash, which lasts over several ticks. A peel becomes an obstacle owned by the arena manager and
 * then acts through its own step and affect. Numbers come from ArenaData::ability, so tuning
 * happens there.
 */
#include "src/arena/match/ability_system.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/math_util.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/match/arena_obstacles.hpp"
#include "src/arena/match/arena_runner.hpp"

namespace tumblo::arena {

namespace {

// The banana peel's two flaps (px from its position) and its outline width.
constexpr std::array<engine::Vec2, 3> PEEL_LEFT = {engine::Vec2(-22, -2), engine::Vec2(-4, -14),
                                                   engine::Vec2(-2, -2)};
constexpr std::array<engine::Vec2, 3> PEEL_RIGHT = {engine::Vec2(22, -2), engine::Vec2(4, -14),
                                                    engine::Vec2(2, -2)};
constexpr double PEEL_OUTLINE = 2.0;

}  // namespace

using engine::Rect2;
using engine::Vec2;

bool AbilitySystem::use(std::string_view kind) {
  auto it = cd.find(kind);
  // An unknown kind, a running cooldown or a runner that cannot act all return false before
  // anything changes, so a refused use costs nothing.
  if (it == cd.end() || it->second > 0 || !_runner->can_act()) return false;
  const AbilityDef def = ArenaData::ability(kind);
  // The cooldown starts on use, whether or not the ability hits anyone.
  it->second = def.num("cooldown", 1.0);
  ArenaRunner& me = *_runner;
  ArenaManager* m = me.arena;
  const double f = me.facing;
  if (kind == "kick") {
    kick_anim = def.num("anim");
    bool any = false;
    for (ArenaRunner* o : m->runners) {
      if (o == &me || !o->alive) continue;
      const Vec2 d = o->position - me.position;
      // Multiplying by facing turns d.x into distance ahead: facing -1 with a target at -50 gives
      // 50. The -20 limit also catches runners slightly behind, who overlap the kicker.
      if (d.x * f > -20 && std::abs(d.x) < def.num("range") && std::abs(d.y) < 90) {
        o->hit(Vec2(f * def.num("knock_x"), def.num("knock_y")), def.num("stun"));
        any = true;
      }
    }
    m->fx("kick", me.position + Vec2(f * 70, -48));
    // Only runners set `any`, so a kick that just breaks a box sounds like a miss and adds nothing
    // to `kicks`.
    m->sound(any ? "kick" : "whoosh");
    const Vec2 reach = me.position + Vec2(f * 80, -40);
    for (BreakableBox* b : m->breakables)
      if ((b->position - reach).length() < 110) b->smash();
    // Counts one per use, even if the kick hit several runners.
    if (any) ++me.kicks;
  } else if (kind == "banana") {
    auto peel = std::make_unique<BananaPeel>("BananaPeel");
    // Setup gets a zero position; the real one, behind the runner, is set afterwards. Owner and
    // position must be filled in before the move below hands the peel to the manager.
    peel->setup(engine::Json{{"x", 0}, {"y", 0}}, m);
    peel->owner = &me;
    peel->position = me.position + Vec2(-f * 56, -2);
    m->add_obstacle(std::move(peel));
    m->sound("whoosh");
  } else {
    // Any other kind found in `cd` starts a dash. This only arms it: tick() does the moving and
    // bumping.
    dash_left = def.num("duration");
    // Forgets the runners hit by the previous dash so that they can be bumped again.
    _bumped.clear();
    m->fx("dash", me.position + Vec2(-f * 60, -46), f < 0);
    m->sound("dash");
  }
  return true;
}

bool AbilitySystem::ready(std::string_view kind) const {
  auto it = cd.find(kind);
  return it != cd.end() && it->second <= 0;
}

double AbilitySystem::ratio(std::string_view kind) const {
  auto it = cd.find(kind);
  if (it == cd.end()) return 0;
  // A cooldown of 0 or less gives ratio 0 instead of a division by zero. With 2 of 8 seconds left
  // the result is 0.25.
  const double c = ArenaData::ability(kind).num("cooldown", 1.0);
  return std::clamp(c > 0 ? it->second / c : 0.0, 0.0, 1.0);
}

void AbilitySystem::refill() {
  for (auto& [k, v] : cd) v = 0;
}

void AbilitySystem::tick(double delta) {
  // Clamping at 0 keeps timers from going negative. Cooldowns and the kick animation run down even
  // when no dash is active.
  for (auto& [k, v] : cd) v = std::max(0.0, v - delta);
  kick_anim = std::max(0.0, kick_anim - delta);
  if (dash_left <= 0) return;
  ArenaRunner& me = *_runner;
  const AbilityDef def = ArenaData::ability("dash");
  dash_left -= delta;
  me.velocity.x = me.facing * def.num("speed");
  // Positive y points down, so this limits the fall speed during a dash and leaves upward motion
  // alone.
  me.velocity.y = std::min(me.velocity.y, 120.0);
  if (me.arena)
    for (ArenaRunner* o : me.arena->runners) {
      if (o == &me || !o->alive) continue;
      // The dash overlaps a runner for several ticks; this list limits it to one bump per runner.
      if (std::find(_bumped.begin(), _bumped.end(), o) != _bumped.end()) continue;
      if ((o->position - me.position).length() >= 72) continue;
      _bumped.push_back(o);
      o->hit(Vec2(me.facing * def.num("bump_x"), def.num("bump_y")), def.num("bump_stun"));
      me.arena->fx("push", o->position + Vec2(0, -50));
    }
  if (dash_left <= 0) {
    dash_left = 0;
    // Applied once, on the tick that ends the dash, so the runner keeps 45% of the dash speed
    // instead of flying on at full pace.
    me.velocity.x *= 0.45;
  }
}

void BananaPeel::step(double delta) {
  ObstacleBase::step(delta);
  if (!gone() && t >= ArenaData::ability("banana").num("life", 9.0)) free_self();
}

void BananaPeel::affect(ArenaRunner& r) {
  if (gone()) return;
  const AbilityDef def = ArenaData::ability("banana");
  // The owner is immune until the peel has lain for `arm` seconds, since it is dropped close
  // behind them. Others can slip at once.
  if (&r == owner && t < def.num("arm", 0.5)) return;
  const Vec2 d = r.position - position;
  // Only grounded runners slip, so jumping over the peel avoids it.
  if (!r.is_on_floor() || std::abs(d.x) >= 34 || std::abs(d.y) >= 20) return;
  free_self();
  // The slip follows the actual motion; at 10 px/s or less the direction is unreliable, so facing
  // decides.
  const double dir = std::abs(r.velocity.x) > 10 ? engine::sign(r.velocity.x) : r.facing;
  r.hit(Vec2(dir * def.num("slip_x", 620), def.num("slip_y", -180)), def.num("stun", 0.7));
  if (arena) {
    arena->fx("stun", r.position + Vec2(0, -60));
    arena->sound("boing");
  }
}

Rect2 BananaPeel::danger_rect() const {
  if (gone()) return {};
  // Same 34 px half width as the slip test in affect(), reaching from 24 px above the peel's
  // position to 4 px below it.
  return Rect2(position + Vec2(-34, -24), Vec2(68, 28));
}

void BananaPeel::draw() {
  const double life = ArenaData::ability("banana").num("life", 9.0);
  // Opacity equals the seconds left, capped at 1, so the peel fades during its last second: life 9
  // at t 8.4 gives 0.6.
  const double a = std::clamp(life - t, 0.0, 1.0);
  draw_rect(Rect2(-20, -3, 40, 6), engine::Color(0, 0, 0, 0.2 * a));
  const engine::Color brown(0.45, 0.28, 0.1, a), yellow(1, 0.85, 0.2, a), cream(1, 0.96, 0.8, a);
  for (const auto& flap : {PEEL_LEFT, PEEL_RIGHT}) {
    draw_colored_polygon(flap, yellow);
    // The first point is repeated to close the triangle, because a polyline does not join its
    // ends.
    const std::array<Vec2, 4> ring = {flap[0], flap[1], flap[2], flap[0]};
    draw_polyline(ring, brown, PEEL_OUTLINE);
  }
  draw_circle(Vec2(0, -8), 6, cream);
  draw_rect(Rect2(-2, -20, 4, 8), brown);
}

}  // namespace tumblo::arena
