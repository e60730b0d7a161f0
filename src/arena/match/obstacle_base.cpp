/*
 * Builds the live obstacles of a match from their JSON records. ArenaObstacles::create looks up
 * the record's type in a fixed table, constructs that kind and runs its setup, which stores the
 * record and match that later calls read. The helpers below give kinds a runner's body centre, a
 * segment distance and a one-time way to leave the match.
 */
#include "src/arena/match/obstacle_base.hpp"

#include <algorithm>
#include <functional>
#include <map>

#include "src/arena/config/arena_map.hpp"
#include "src/arena/match/arena_obstacles.hpp"
#include "src/arena/match/arena_runner.hpp"

namespace tumblo::arena {

using engine::Vec2;

ObstacleBase* ObstacleBase::setup(const engine::Json& c, ArenaManager* a) {
  // The record must be stored before the position is set, because num reads cfg; a non-object
  // record becomes an empty one, so x and y give 0.
  cfg = c.is_object() ? c : engine::Json::object();
  arena = a;
  position = Vec2(num("x"), num("y")) * TILE;
  return this;
}

Vec2 ObstacleBase::body(const ArenaRunner& r) {
  return r.position + Vec2(0, -ArenaRunner::BODY_UP);
}

double ObstacleBase::dist_to_segment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  // With a (0,0), b (10,0) and p (5,3), u is 50/100 = 0.5 and the distance 3. The floor of 1
  // avoids dividing by zero when a equals b.
  const double u = std::clamp((p - a).dot(ab) / std::max(1.0, ab.length_squared()), 0.0, 1.0);
  return (p - (a + ab * u)).length();
}

void ObstacleBase::free_self() {
  if (_gone) return;
  _gone = true;
  queue_free();
}

namespace {

template <class T>
std::unique_ptr<ObstacleBase> make(const std::string& name) {
  return std::make_unique<T>(name);
}

using Maker = std::unique_ptr<ObstacleBase> (*)(const std::string&);

const std::map<std::string, Maker, std::less<>> KINDS = {
    {"swing_hammer", &make<SwingHammer>},   {"rotating_bar", &make<RotatingBar>},
    {"moving_platform", &make<MovingPlatform>}, {"conveyor", &make<Conveyor>},
    {"steam_vent", &make<SteamVent>},       {"spike_trap", &make<SpikeTrap>},
    {"laser", &make<Laser>},                {"cannon", &make<Cannon>},
    {"roller", &make<Roller>},              {"bounce_jelly", &make<BounceJelly>},
    {"slime", &make<Slime>},                {"water", &make<Water>},
    {"checkpoint", &make<Checkpoint>},      {"finish", &make<Finish>},
    {"switch", &make<Switch>},              {"door", &make<Door>},
    {"breakable_box", &make<BreakableBox>}, {"powerup", &make<Powerup>},
    {"coins", &make<Coins>},
};

}  // namespace

std::unique_ptr<ObstacleBase> ArenaObstacles::create(const engine::Json& c, ArenaManager* a) {
  const std::string type = engine::str_of(c, "type");
  auto it = KINDS.find(type);
  if (it == KINDS.end()) return nullptr;
  auto o = it->second(type);
  o->setup(c, a);
  return o;
}

}  // namespace tumblo::arena
