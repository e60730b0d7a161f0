/*
 * Turns the top edge of each platform into a surface, spreads from the one under the spawn to
 * those a jump can bridge, and then checks the level's points against the marked surfaces. Boxes
 * around the spawn and checkpoints serve for the checks on traps, encounters and coins. y grows
 * downwards, so a higher surface has the smaller y. Findings gather as text in one list, and the
 * spread has to finish before the reach checks read its marks.
 */
#include "tests/src/level/playability.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <queue>

#include "src/level/encounter_record.hpp"
#include "src/level/trap_record.hpp"

namespace tumblo::leveltest {

namespace {

using engine::Json;
using engine::Rect2;
using engine::Vec2;

// The runner: 320 px/s, jump −650 px/s, gravity 1700 px/s² (apex about 124 px), box 26 × 42.
constexpr double RUN_SPEED = 320.0;
constexpr double JUMP_SPEED = 650.0;
constexpr double GRAVITY = 1700.0;
constexpr double MAX_RISE = 120.0;    // a little under the apex, for margin
constexpr double REACH_MARGIN = 0.9;  // a player never jumps perfectly
constexpr double BOX_H = 42.0;

struct Surface {
  double x0, x1, y;
};

// Horizontal distance a full-speed jump covers before landing `rise` px higher (negative: lower).
double reach(double rise) {
  // Keeps the root below real: at a rise of 120 disc is still 14500, while just past 124 it would
  // turn negative. The −1 tells the caller that no gap, not even zero, can be bridged.
  if (rise > MAX_RISE) return -1.0;
  double disc = JUMP_SPEED * JUMP_SPEED - 2.0 * GRAVITY * rise;
  // The later root is the landing on the way down. Level ground gives 1300 / 1700 = 0.76 s and
  // about 220 px after the margin; a rise of 120 leaves about 130 px.
  double t = (JUMP_SPEED + std::sqrt(disc)) / GRAVITY;
  return RUN_SPEED * t * REACH_MARGIN;
}

// Overlapping or touching spans give 0, so a ledge straight above counts as no distance. Spans
// 0–800 and 850–970 give 50.
double interval_gap(const Surface& a, const Surface& b) {
  return std::max(0.0, std::max(b.x0 - a.x1, a.x0 - b.x1));
}

double dist_to(const Surface& s, double x) {
  return std::max(0.0, std::max(s.x0 - x, x - s.x1));
}

std::string fmt(const char* what, Vec2 p) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s at [%g, %g]", what, p.x, p.y);
  return buf;
}

}  // namespace

// Only a bad spawn ends the run early; otherwise the findings pile up, so one call reports them
// together.
std::vector<std::string> playability_problems(const LevelData& level, bool respawn_traps) {
  std::vector<std::string> problems;
  std::vector<Rect2> plats = level_platforms(level);
  std::vector<Surface> surf;
  for (const Rect2& r : plats)
    surf.push_back({r.position.x, r.position.x + r.size.x, r.position.y});

  // j starts past i, so a pair is reported once and a platform is not compared with itself.
  for (size_t i = 0; i < plats.size(); ++i)
    for (size_t j = i + 1; j < plats.size(); ++j)
      if (plats[i].intersects(plats[j]))
        problems.push_back(fmt("overlapping platforms", plats[i].position) + " and " +
                           fmt("", plats[j].position));

  auto surface_under = [&](Vec2 p) -> int {
    // The ends count as on the surface and y may be 1 px off. Where several surfaces match, the
    // first in platform order wins.
    for (size_t i = 0; i < surf.size(); ++i)
      if (p.x >= surf[i].x0 && p.x <= surf[i].x1 && std::fabs(p.y - surf[i].y) <= 1.0)
        return static_cast<int>(i);
    return -1;
  };

  const Vec2 spawn = level_point(level, "spawn");
  const Vec2 finish = level_point(level, "finish");
  int start = surface_under(spawn);
  // Without a start index the search below has nothing to begin from, hence the early return.
  if (!level_has_point(level, "spawn") || start < 0) {
    problems.push_back(fmt("spawn not on a platform", spawn));
    return problems;
  }

  std::vector<bool> seen(surf.size(), false);
  std::queue<int> open;
  // Surfaces are marked when queued, not when taken out, so none enters the queue twice and the
  // loop ends.
  seen[static_cast<size_t>(start)] = true;
  open.push(start);
  while (!open.empty()) {
    const Surface& a = surf[static_cast<size_t>(open.front())];
    open.pop();
    for (size_t j = 0; j < surf.size(); ++j) {
      if (seen[j]) continue;
      // The rise is positive when the target lies higher, because its y is then smaller.
      double r = reach(a.y - surf[j].y);
      if (r >= 0.0 && interval_gap(a, surf[j]) <= r) {
        seen[j] = true;
        open.push(static_cast<int>(j));
      }
    }
  }
  auto reachable_under = [&](Vec2 p) {
    int s = surface_under(p);
    return s >= 0 && seen[static_cast<size_t>(s)];
  };
  // A pickup is in reach when it lies within a jump (feet at the apex, plus the box) of a
  // reachable surface, at most 100 px beyond the surface's ends.
  auto in_reach = [&](Vec2 p) {
    for (size_t i = 0; i < surf.size(); ++i) {
      if (!seen[i]) continue;
      // h is the height above the surface. For a top at y 600 the pickup may lie from y 440 (160
      // above) to y 610 (10 below).
      double h = surf[i].y - p.y;
      if (dist_to(surf[i], p.x) <= 100.0 && h >= -10.0 && h <= MAX_RISE + BOX_H - 2.0) return true;
    }
    return false;
  };
  auto inside_solid = [&](Vec2 p) {
    for (const Rect2& r : plats)
      if (r.has_point(p) && p.y > r.position.y) return true;
    return false;
  };

  if (!level_has_point(level, "finish") || !reachable_under(finish))
    problems.push_back(fmt("finish out of reach", finish));
  for (const char* key : {"checkpoint", "checkpoint2"})
    if (level_has_point(level, key) && !reachable_under(level_point(level, key)))
      problems.push_back(fmt(key, level_point(level, key)) + " out of reach");

  for (const char* key : {"coins", "stars", "tokens"}) {
    for (const Vec2& p : level_points(level, key)) {
      if (!in_reach(p)) problems.push_back(fmt(key, p) + " out of reach");
      if (inside_solid(p)) problems.push_back(fmt(key, p) + " inside a platform");
    }
  }
  if (level_points(level, "stars").size() != 3) problems.push_back("not three stars");

  Json objective = engine::obj_of(level, "objective");
  // Pads must rest on a reachable surface, whereas other objective points only need to be within a
  // jump.
  const bool pads = engine::str_of(objective, "mode") == "pad";
  for (const Json& pt : engine::arr_of(objective, "points")) {
    Vec2 p = to_point(pt);
    if (pads ? !reachable_under(p) : !in_reach(p))
      problems.push_back(fmt("objective point", p) + " out of reach");
  }

  // The spawn point marks the feet: for (200, 600) the box covers x 187 to 213 and y 558 to 600.
  const Rect2 spawn_box(spawn.x - 13.0, spawn.y - BOX_H, 26.0, BOX_H);
  for (const Rect2& r : plats)
    if (r.intersects(spawn_box)) problems.push_back(fmt("platform on the spawn", r.position));
  const Rect2 spawn_zone = spawn_box.grow(60.0);
  for (const Json& t : engine::arr_of(level, "traps")) {
    TrapRecord tr = TrapRecord::from_json(t);
    if (!is_known_trap_kind(tr.kind_text) || tr.kind == TrapKind::Boss)
      problems.push_back("unexpected trap kind " + tr.kind_text);
    if (tr.rect().intersects(spawn_zone))
      problems.push_back(fmt("trap on the spawn", {tr.x, tr.y}));
    for (const char* key : {"checkpoint", "checkpoint2"}) {
      if (!respawn_traps || !level_has_point(level, key)) continue;
      Vec2 c = level_point(level, key);
      if (tr.rect().intersects(Rect2(c.x - 13.0, c.y - BOX_H, 26.0, BOX_H).grow(20.0)))
        problems.push_back(fmt("trap on the respawn point", {tr.x, tr.y}) + " " + key);
    }
    // The target has to rest on a surface the search marked; a platform that was not reached is a
    // problem too.
    if (tr.kind == TrapKind::TeleportTrap && !reachable_under(tr.target))
      problems.push_back(fmt("teleport target not on a platform", tr.target));
  }
  for (const Json& e : engine::arr_of(level, "encounters")) {
    EncounterRecord er = EncounterRecord::from_json(e);
    if (er.kind == EncounterKind::Other) problems.push_back("unexpected encounter " + er.kind_text);
    if (spawn_zone.grow(100.0).has_point({er.x, er.y}))
      problems.push_back(fmt("encounter on the spawn", {er.x, er.y}));
  }
  for (const Vec2& c : level_points(level, "coins"))
    if (spawn_box.grow(20.0).has_point(c)) problems.push_back(fmt("coin on the spawn", c));

  if (level_is_boss(level)) {
    // The boss hovers at finish − 220; its strike zones need flat ground at 560 under them.
    const double left = finish.x - 390.0, right = finish.x - 65.0;
    // One surface alone has to span the whole stretch; two adjoining ones do not add up. With the
    // finish at x 2000 it must run from 1610 to 1935.
    bool arena = false;
    for (const Surface& s : surf) arena = arena || (s.y == 560.0 && s.x0 <= left && s.x1 >= right);
    if (!arena) problems.push_back("boss arena without flat ground");
  }
  return problems;
}

}  // namespace tumblo::leveltest
