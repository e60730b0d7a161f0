/*
 * Turns arena map records into checked ArenaDef values and finds those records on disk.
 * ArenaCatalog::load checks the id, confirms it is in the index, reads the file and hands the
 * record to parse_arena, which passes one Checker through the platform, hazard and mode readers.
 * The first fault stops further reading and becomes the error text, so a caller gets either a
 * definition or one message. arena_fault applies similar limits to an ArenaDef already in memory,
 * whatever produced it.
 */
#include "src/arena/sim/arena_def.hpp"

#include <algorithm>
#include <cmath>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"

namespace tumblo::sim {

using engine::Json;
using engine::Vec2;

namespace {

struct HazardTypeName {
  std::string_view name;
  HazardType type;
};

// A new hazard type needs an entry here, a case in parse_hazard that reads its fields and a case
// in hazard_fault that checks them.
constexpr std::array<HazardTypeName, 11> HAZARD_TYPES{{
    {"sweep", HazardType::Sweep},
    {"swing", HazardType::Swing},
    {"rise", HazardType::Rise},
    {"chase_x", HazardType::ChaseX},
    {"geyser", HazardType::Geyser},
    {"drop", HazardType::Drop},
    {"spring", HazardType::Spring},
    {"wind", HazardType::Wind},
    {"lane", HazardType::Lane},
    {"patrol", HazardType::Patrol},
    {"chaser", HazardType::Chaser},
}};

// Collects the first fault found in a map record; every reader is a no-op once one is found.
class Checker {
 public:
  // An empty error text means no fault, so whatever is passed to fail must not be empty.
  bool failed() const { return !error.empty(); }
  void fail(const std::string& where, const std::string& what) {
    // Later faults are dropped, so the message names the earliest problem in reading order and not
    // a follow-up caused by the zero or empty value a failed reader returned.
    if (error.empty()) error = where.empty() ? what : where + ": " + what;
  }

  static bool finite_number(const Json& v) {
    // The type test has to come first, since get<double> throws on a value that is not a number. A
    // NaN would fail the comparison and an infinity exceeds the limit.
    return v.is_number() && std::abs(v.get<double>()) <= MAX_MAP_NUMBER;
  }

  // A required finite number.
  double need(const Json& obj, const char* key, const std::string& where) {
    // Once a fault is recorded, the zero returned here is only a placeholder; parse_arena discards
    // the half-filled definition.
    if (failed()) return 0;
    auto it = obj.find(key);
    if (it == obj.end()) {
      fail(where, std::string("missing number '") + key + "'");
      return 0;
    }
    if (!finite_number(*it)) {
      fail(where, std::string("'") + key + "' is not a finite number within 1e7");
      return 0;
    }
    return it->get<double>();
  }
  // An optional finite number with a default.
  double opt(const Json& obj, const char* key, double def, const std::string& where) {
    if (failed()) return def;
    auto it = obj.find(key);
    // Only an absent key gives the default. A key that is present with null or text is a fault, so
    // a mistyped value is not silently replaced.
    if (it == obj.end()) return def;
    if (!finite_number(*it)) {
      fail(where, std::string("'") + key + "' is not a finite number within 1e7");
      return def;
    }
    return it->get<double>();
  }
  double positive(const Json& obj, const char* key, const std::string& where) {
    double v = need(obj, key, where);
    // The failed test keeps the placeholder 0 of a missing key from being judged as a real value.
    if (!failed() && !(v > 0)) fail(where, std::string("'") + key + "' must be above 0");
    return v;
  }
  // Takes a value instead of a record, so it can wrap either need or opt; key serves only the
  // message.
  double non_negative(double v, const char* key, const std::string& where) {
    if (!failed() && v < 0) fail(where, std::string("'") + key + "' must not be negative");
    return v;
  }
  int whole(const Json& obj, const char* key, int def, int lo, int hi, bool required,
            const std::string& where) {
    // On absence def is returned without a range check, so callers must choose one that suits them
    // or mark the key as required.
    if (failed()) return def;
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(where, std::string("missing whole number '") + key + "'");
      return def;
    }
    // Judged by value, not by JSON spelling: 3.0 is accepted as 3 and 3.5 is refused.
    if (!finite_number(*it) || std::floor(it->get<double>()) != it->get<double>()) {
      fail(where, std::string("'") + key + "' is not a whole number");
      return def;
    }
    double v = it->get<double>();
    if (v < lo || v > hi) {
      fail(where, std::string("'") + key + "' must be from " + std::to_string(lo) + " to " +
                      std::to_string(hi));
      return def;
    }
    // The value is whole and lies between two ints by now, so the cast loses nothing.
    return static_cast<int>(v);
  }
  Vec2 point(const Json& v, const std::string& where) {
    if (failed()) return {};
    // The size is tested before the elements are indexed, and the || chain stops at the first
    // failure, so v[1] is not touched on a shorter array.
    if (!v.is_array() || v.size() != 2 || !finite_number(v[0]) || !finite_number(v[1])) {
      fail(where, "not a point [x, y] of finite numbers");
      return {};
    }
    return {v[0].get<double>(), v[1].get<double>()};
  }
  Vec2 need_point(const Json& obj, const char* key, const std::string& where) {
    if (failed()) return {};
    auto it = obj.find(key);
    if (it == obj.end()) {
      fail(where, std::string("missing point '") + key + "'");
      return {};
    }
    // The key joins the label, so a bad pivot in hazard 2 is reported as "hazard 2 (swing) pivot:
    // not a point [x, y] of finite numbers".
    return point(*it, where + " " + key);
  }
  const Json* need_object(const Json& obj, const char* key, const std::string& where) {
    if (failed()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_object()) {
      fail(where, std::string("missing object '") + key + "'");
      return nullptr;
    }
    // The pointer leads into the caller's record and stays valid only while that record lives
    // unchanged. Null means a fault is already recorded, so callers just skip the block.
    return &*it;
  }
  const Json* need_array(const Json& obj, const char* key, const std::string& where) {
    if (failed()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) {
      fail(where, std::string("missing array '") + key + "'");
      return nullptr;
    }
    return &*it;
  }
  std::string need_text(const Json& obj, const char* key, const std::string& where) {
    if (failed()) return {};
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) {
      fail(where, std::string("missing text '") + key + "'");
      return {};
    }
    return it->get<std::string>();
  }
  // Reads a required array of points. With non_empty false the key must still be present, but []
  // is allowed, as for the checkpoints of a race.
  std::vector<Vec2> points(const Json& obj, const char* key, bool non_empty,
                           const std::string& where) {
    std::vector<Vec2> out;
    const Json* arr = need_array(obj, key, where);
    if (!arr) return out;
    if (non_empty && arr->empty()) fail(where, std::string("'") + key + "' is empty");
    // The size limit is tested before the loop, and a failure there keeps the loop from running,
    // so an oversized list is not copied.
    if (arr->size() > MAX_POINTS) fail(where, std::string("'") + key + "' has too many points");
    for (size_t i = 0; i < arr->size() && !failed(); ++i)
      out.push_back(point((*arr)[i], std::string(key) + " " + std::to_string(i)));
    return out;
  }

  std::string error;
};

// Fills a default-constructed platform in place. The optional parts remove_at, orbit and lift stay
// unset when their keys are absent, and hazards play no part here.
void parse_platform(Checker& c, const Json& p, size_t i, PlatformDef& out) {
  std::string where = "platform " + std::to_string(i);
  if (!p.is_object()) {
    c.fail(where, "not an object");
    return;
  }
  out.x = c.need(p, "x", where);
  out.y = c.need(p, "y", where);
  out.w = c.positive(p, "w", where);
  out.h = c.opt(p, "h", 0, where);
  out.kind = c.need_text(p, "kind", where);
  // A platform without a delay gets 1.6; an explicit 0 is accepted.
  out.delay = c.non_negative(c.opt(p, "delay", 1.6, where), "delay", where);
  // The presence test decides whether the optional is set at all; need then makes a present but
  // non-numeric value a fault instead of an unset one.
  if (p.contains("remove_at")) out.remove_at = c.need(p, "remove_at", where);
  if (p.contains("orbit")) {
    const Json* o = c.need_object(p, "orbit", where);
    if (o) {
      std::string ow = where + " orbit";
      OrbitDef od;
      od.cx = c.need(*o, "cx", ow);
      od.cy = c.need(*o, "cy", ow);
      od.rx = c.need(*o, "rx", ow);
      od.ry = c.need(*o, "ry", ow);
      // The period must be above 0, while the radii rx and ry may be zero or negative.
      od.period = c.positive(*o, "period", ow);
      od.phase = c.opt(*o, "phase", 0, ow);
      out.orbit = od;
    }
  }
  if (p.contains("lift")) {
    const Json* l = c.need_object(p, "lift", where);
    if (l) {
      std::string lw = where + " lift";
      LiftDef ld;
      ld.y0 = c.need(*l, "y0", lw);
      ld.y1 = c.need(*l, "y1", lw);
      ld.period = c.positive(*l, "period", lw);
      out.lift = ld;
    }
  }
}

// Reads the key list shared by Rise and ChaseX hazards. Each entry is a pair whose first number is
// a time and whose second is the value at that time.
void parse_keys(Checker& c, const Json& h, const std::string& where, HazardDef& out) {
  const Json* keys = c.need_array(h, "keys", where);
  if (!keys) return;
  if (keys->empty()) c.fail(where, "'keys' is empty");
  if (keys->size() > MAX_KEYS) c.fail(where, "'keys' has too many entries");
  for (size_t k = 0; k < keys->size() && !c.failed(); ++k) {
    Vec2 kv = c.point((*keys)[k], where + " key " + std::to_string(k));
    // Times must strictly rise, so times 0, 10, 10 fail at key 2. If point has just failed, kv is
    // (0,0) and may trip this test too, but fail keeps the earlier message.
    if (!out.keys.empty() && !(kv.x > out.keys.back().first))
      c.fail(where, "key times must rise (key " + std::to_string(k) + ")");
    out.keys.emplace_back(kv.x, kv.y);
  }
}

// Reads the type first, because it decides which other keys are required. Fields the type does not
// use keep their defaults, and keys it does not know are ignored.
void parse_hazard(Checker& c, const Json& h, size_t i, HazardDef& out) {
  std::string where = "hazard " + std::to_string(i);
  if (!h.is_object()) {
    c.fail(where, "not an object");
    return;
  }
  out.type_name = c.need_text(h, "type", where);
  // Without a type name neither the lookup nor the switch has anything to work on.
  if (c.failed()) return;
  // A name that is not in the table records no fault; out.type just keeps its default. The name is
  // then added to the label, giving messages such as "hazard 3 (drop): ...".
  for (const auto& t : HAZARD_TYPES)
    if (t.name == out.type_name) out.type = t.type;
  where += " (" + out.type_name + ")";
  switch (out.type) {
    case HazardType::Unknown:
      break;  // produces nothing
    case HazardType::Sweep:
      out.start = c.opt(h, "start", 0, where);
      out.end = c.opt(h, "end", 999, where);
      out.period = c.positive(h, "period", where);
      // need supplies the value and non_negative judges it; the key is named twice because the
      // second call sees only the number.
      out.warn = c.non_negative(c.need(h, "warn", where), "warn", where);
      out.speed = c.positive(h, "speed", where);
      out.w = c.positive(h, "w", where);
      out.y0 = c.need(h, "y0", where);
      out.y1 = c.need(h, "y1", where);
      out.knock = c.need(h, "knock", where);
      // Y grows downward, so "below" means a larger number: y0 100 with y1 300 passes, and equal
      // values are refused.
      if (!c.failed() && !(out.y1 > out.y0)) c.fail(where, "'y1' must be below 'y0'");
      break;
    case HazardType::Swing:
      out.start = c.opt(h, "start", 0, where);
      out.pivot = c.need_point(h, "pivot", where);
      out.len = c.need(h, "len", where);
      out.period = c.positive(h, "period", where);
      // One of the two keys is required. When both are present spin wins and amp is not read.
      if (h.contains("spin")) {
        out.has_spin = true;
        out.spin = c.need(h, "spin", where);
      } else if (h.contains("amp")) {
        out.amp = c.need(h, "amp", where);
      } else {
        c.fail(where, "needs 'spin' or 'amp'");
      }
      out.knock = c.need(h, "knock", where);
      break;
    case HazardType::Rise:
    case HazardType::ChaseX:
      parse_keys(c, h, where, out);
      break;
    case HazardType::Geyser:
      out.x = c.need(h, "x", where);
      out.y = c.need(h, "y", where);
      out.w = c.positive(h, "w", where);
      out.h = c.positive(h, "h", where);
      out.phase = c.opt(h, "phase", 0, where);
      out.period = c.positive(h, "period", where);
      out.warn = c.non_negative(c.need(h, "warn", where), "warn", where);
      out.active = c.non_negative(c.need(h, "active", where), "active", where);
      out.knock = c.need(h, "knock", where);
      break;
    case HazardType::Drop:
      out.start = c.opt(h, "start", 0, where);
      out.end = c.opt(h, "end", 999, where);
      out.period = c.positive(h, "period", where);
      // Without period_end the value of period is used, so this line has to follow the one that
      // reads period.
      out.period_end = c.opt(h, "period_end", out.period, where);
      // opt checks only that the number is finite and within the limit, so the sign needs its own
      // test here.
      if (!c.failed() && !(out.period_end > 0)) c.fail(where, "'period_end' must be above 0");
      out.warn = c.non_negative(c.need(h, "warn", where), "warn", where);
      out.radius = c.non_negative(c.need(h, "radius", where), "radius", where);
      out.knock = c.need(h, "knock", where);
      break;
    case HazardType::Spring:
      out.x = c.need(h, "x", where);
      out.y = c.need(h, "y", where);
      out.w = c.positive(h, "w", where);
      out.vy = c.need(h, "vy", where);
      break;
    case HazardType::Wind:
      out.start = c.opt(h, "start", 0, where);
      out.period = c.positive(h, "period", where);
      out.duration = c.non_negative(c.need(h, "duration", where), "duration", where);
      out.accel = c.need(h, "accel", where);
      break;
    case HazardType::Lane:
      out.x0 = c.need(h, "x0", where);
      out.x1 = c.need(h, "x1", where);
      out.y = c.need(h, "y", where);
      out.speed = c.positive(h, "speed", where);
      out.period = c.positive(h, "period", where);
      out.knock = c.need(h, "knock", where);
      break;
    case HazardType::Patrol:
      out.start = c.opt(h, "start", 0, where);
      out.x0 = c.need(h, "x0", where);
      out.x1 = c.need(h, "x1", where);
      out.y = c.need(h, "y", where);
      out.period = c.positive(h, "period", where);
      out.phase = c.opt(h, "phase", 0, where);
      out.knock = c.need(h, "knock", where);
      break;
    case HazardType::Chaser:
      out.start = c.opt(h, "start", 0, where);
      out.count = c.whole(h, "count", 0, 0, MAX_GHOSTS, true, where);
      // Falls back to the count just read, so a record with count 2 and no count_late gets 2 for
      // both. Read in the other order, the default would be wrong.
      out.count_late = c.whole(h, "count_late", out.count, 0, MAX_GHOSTS, false, where);
      out.speed = c.non_negative(c.need(h, "speed", where), "speed", where);
      out.knock = c.need(h, "knock", where);
      break;
  }
}

// Reads the keys that belong to the chosen mode. d.mode must already be set, which is why
// parse_arena calls this last and only when nothing has failed.
void parse_mode_keys(Checker& c, const Json& m, ArenaDef& d) {
  switch (d.mode) {
    case ArenaMode::Survival:
      break;
    case ArenaMode::Race:
      d.checkpoints = c.points(m, "checkpoints", false, "race");
      d.finish_x = c.need(m, "finish_x", "race");
      // Optional: 3 when absent, otherwise a whole number from 1 to 64.
      d.qualifiers = c.whole(m, "qualifiers", 3, 1, 64, false, "race");
      break;
    case ArenaMode::TeamBall: {
      if (const Json* b = c.need_object(m, "ball", "team_ball")) {
        d.ball.spawn = c.need_point(*b, "spawn", "ball");
        d.ball.r = c.positive(*b, "r", "ball");
        d.ball.gravity = c.need(*b, "gravity", "ball");
        d.ball.max_speed = c.positive(*b, "max_speed", "ball");
        d.ball.restitution =
            c.non_negative(c.need(*b, "restitution", "ball"), "restitution", "ball");
      }
      if (const Json* g = c.need_array(m, "goals", "team_ball")) {
        // Exactly two goals are required, because they fill d.goals by index; the loop bound of 2
        // keeps the index within that pair.
        if (g->size() != 2) c.fail("team_ball", "'goals' must hold two goals");
        for (size_t i = 0; i < g->size() && i < 2 && !c.failed(); ++i) {
          std::string gw = "goal " + std::to_string(i);
          const Json& go = (*g)[i];
          if (!go.is_object()) {
            c.fail(gw, "not an object");
            break;
          }
          GoalDef& gd = d.goals[i];
          gd.x = c.need(go, "x", gw);
          // The range -1 to 1 lets 0 through, so the separate test below refuses it.
          gd.dir = c.whole(go, "dir", -1, -1, 1, true, gw);
          gd.top = c.need(go, "top", gw);
          gd.bottom = c.need(go, "bottom", gw);
          gd.team = c.whole(go, "team", 0, 0, 1, true, gw);
          // The cross-checks below compare values, which mean nothing if one of the reads above
          // failed.
          if (c.failed()) break;
          if (gd.dir == 0) c.fail(gw, "'dir' must be -1 or 1");
          // As with Sweep, down is the larger y, so bottom must be the greater number.
          if (!(gd.bottom > gd.top)) c.fail(gw, "'bottom' must be below 'top'");
          // The position in the array must equal the team number, so d.goals[0] belongs to team 0
          // and d.goals[1] to team 1.
          if (gd.team != static_cast<int>(i))
            c.fail(gw, "the first goal must be team 0's and the second team 1's");
        }
      }
      d.score_limit = c.whole(m, "score_limit", 0, 1, 1000, true, "team_ball");
      d.overtime_s =
          c.non_negative(c.need(m, "overtime_s", "team_ball"), "overtime_s", "team_ball");
      // Overtime has the same ceiling as cap_s, tested on its own and not as a sum with it.
      if (!c.failed() && d.overtime_s > MAX_MATCH_S)
        c.fail("team_ball", "'overtime_s' is too long");
      break;
    }
    case ArenaMode::CrownHold:
      if (const Json* cr = c.need_object(m, "crown", "crown_hold")) {
        d.crown.pos = c.need_point(*cr, "pos", "crown");
        d.crown.win_s = c.positive(*cr, "win_s", "crown");
      }
      break;
  }
}

}  // namespace

// The names match the ones parse_arena accepts, so the two lists have to change together.
std::string_view mode_name(ArenaMode mode) {
  switch (mode) {
    case ArenaMode::Survival:
      return "survival";
    case ArenaMode::Race:
      return "race";
    case ArenaMode::TeamBall:
      return "team_ball";
    case ArenaMode::CrownHold:
      return "crown_hold";
  }
  // Reached only by a value outside the listed modes, for instance one cast from an integer.
  return "survival";
}

bool ArenaDef::has_rise() const {
  return std::any_of(hazards.begin(), hazards.end(),
                     [](const HazardDef& h) { return h.type == HazardType::Rise; });
}

// Reads a whole record in a fixed order: identity, mode, size, timing, platforms, spawns, hazards,
// then the mode's own keys. The readers go quiet after a fault, so most steps need no early return
// and the outcome is settled once near the end.
ArenaLoad parse_arena(const Json& m, std::string_view expected_id) {
  ArenaLoad out;
  Checker c;
  ArenaDef d;
  if (!m.is_object() || m.empty()) {
    out.error = "map is not a JSON object";
    return out;
  }
  d.id = c.need_text(m, "id", "map");
  if (!c.failed() && !is_safe_map_id(d.id))
    c.fail("map", "'id' has characters other than a-z, 0-9 and _");
  // An empty expected_id skips this comparison, for records that do not come from a named file.
  if (!c.failed() && !expected_id.empty() && d.id != expected_id)
    c.fail("map", "'id' \"" + d.id + "\" differs from the file name");
  // The id must be read by now, since it stands in for a missing title.
  d.title = engine::str_of(m, "title", d.id);
  std::string mode = c.need_text(m, "mode", "map");
  if (!c.failed()) {
    if (mode == "survival")
      d.mode = ArenaMode::Survival;
    else if (mode == "race")
      d.mode = ArenaMode::Race;
    else if (mode == "team_ball")
      d.mode = ArenaMode::TeamBall;
    else if (mode == "crown_hold")
      d.mode = ArenaMode::CrownHold;
    else
      c.fail("map", "unknown mode \"" + mode + "\"");
  }
  if (!c.failed()) {
    auto it = m.find("size");
    if (it == m.end()) c.fail("map", "missing 'size'");
    // When size is missing the fault is already recorded, so point returns at once and the null
    // value passed to it is not examined.
    Vec2 size = c.point(it == m.end() ? Json() : *it, "size");
    d.width = size.x;
    d.height = size.y;
    // Written as a negated condition so that a NaN would also count as a fault.
    if (!c.failed() && !(d.width >= 400 && d.height > 0))
      c.fail("size", "width must be at least 400 and height above 0");
  }
  d.cap_s = c.positive(m, "cap_s", "map");
  if (!c.failed() && d.cap_s > MAX_MATCH_S) c.fail("map", "'cap_s' is too long");
  d.kill_y = c.need(m, "kill_y", "map");
  d.grace_s = c.non_negative(c.opt(m, "grace_s", 3, "map"), "grace_s", "map");
  if (!c.failed() && m.contains("surface")) {
    // A surface object without slick gives 1.0; with no surface key at all, the default in
    // ArenaDef stands.
    if (const Json* s = c.need_object(m, "surface", "map"))
      d.slick = c.non_negative(c.opt(*s, "slick", 1.0, "surface"), "slick", "surface");
  }
  if (const Json* pl = c.need_array(m, "platforms", "map")) {
    if (pl->empty()) c.fail("map", "'platforms' is empty");
    if (pl->size() > MAX_PLATFORMS) c.fail("map", "too many platforms");
    // The vector is sized only after the limits have been checked, so an oversized list allocates
    // nothing. Elements are then filled in place, and their index matches the record's order and
    // the number in messages.
    d.platforms.resize(c.failed() ? 0 : pl->size());
    for (size_t i = 0; i < d.platforms.size() && !c.failed(); ++i)
      parse_platform(c, (*pl)[i], i, d.platforms[i]);
  }
  d.spawns = c.points(m, "spawns", true, "map");
  // The key is required, but an empty array is a valid map without hazards.
  if (const Json* hz = c.need_array(m, "hazards", "map")) {
    if (hz->size() > MAX_HAZARDS) c.fail("map", "too many hazards");
    d.hazards.resize(c.failed() ? 0 : hz->size());
    for (size_t i = 0; i < d.hazards.size() && !c.failed(); ++i)
      parse_hazard(c, (*hz)[i], i, d.hazards[i]);
  }
  if (!c.failed()) parse_mode_keys(c, m, d);
  // On a fault only the error is returned; the partly filled d is dropped, and out.def keeps its
  // initial state.
  if (c.failed()) {
    out.error = c.error;
    return out;
  }
  // Keeps the full record beside the parsed fields, including keys that nothing above reads.
  d.record = m;
  out.def = std::move(d);
  return out;
}

namespace {

bool in_range(double v) {
  return std::abs(v) <= MAX_MAP_NUMBER;  // false for NaN and infinities
}
bool in_range(Vec2 p) {
  return in_range(p.x) && in_range(p.y);
}
bool positive(double v) {
  return v > 0 && in_range(v);
}
bool non_negative(double v) {
  return v >= 0 && in_range(v);
}

// Repeats the numeric limits of parse_platform on a finished struct and returns an empty text when
// they hold. Optional parts are tested only when set.
std::string platform_fault(const PlatformDef& p) {
  if (!in_range(p.x) || !in_range(p.y) || !in_range(p.h)) return "a number is out of range";
  if (!positive(p.w)) return "'w' must be above 0";
  if (!non_negative(p.delay)) return "'delay' must not be negative";
  // A plain range test is enough here, so zero and negative values are allowed.
  if (p.remove_at && !in_range(*p.remove_at)) return "'remove_at' is out of range";
  if (p.orbit) {
    const OrbitDef& o = *p.orbit;
    if (!in_range(o.cx) || !in_range(o.cy) || !in_range(o.rx) || !in_range(o.ry) ||
        !in_range(o.phase))
      return "orbit: a number is out of range";
    if (!positive(o.period)) return "orbit: 'period' must be above 0";
  }
  if (p.lift) {
    const LiftDef& l = *p.lift;
    if (!in_range(l.y0) || !in_range(l.y1)) return "lift: a number is out of range";
    if (!positive(l.period)) return "lift: 'period' must be above 0";
  }
  return {};
}

std::string hazard_fault(const HazardDef& h) {
  // These numbers are tested whatever the type, so even the fields a type does not use must hold
  // values in range.
  for (double v :
       {h.start, h.end, h.period, h.period_end, h.warn,   h.speed, h.w,        h.h,       h.x,
        h.y,     h.y0,  h.y1,     h.x0,         h.x1,     h.knock, h.pivot.x,  h.pivot.y, h.len,
        h.spin,  h.amp, h.phase,  h.active,     h.radius, h.vy,    h.duration, h.accel})
    if (!in_range(v)) return "a number is out of range";
  switch (h.type) {
    case HazardType::Sweep:
      // Sweep needs this check as well as the period check it shares with the types below, hence
      // the fallthrough.
      if (!positive(h.speed)) return "'speed' must be above 0";
      [[fallthrough]];
    case HazardType::Swing:
    case HazardType::Geyser:
    case HazardType::Wind:
    case HazardType::Lane:
    case HazardType::Patrol:
      if (!positive(h.period)) return "'period' must be above 0";
      break;
    case HazardType::Drop:
      if (!positive(h.period) || !positive(h.period_end)) return "'period' must be above 0";
      break;
    case HazardType::Chaser:
      // The counts are whole numbers and not part of the list above, so they get their own limits
      // here.
      if (h.count < 0 || h.count > MAX_GHOSTS || h.count_late < 0 || h.count_late > MAX_GHOSTS)
        return "ghost counts must be from 0 to " + std::to_string(MAX_GHOSTS);
      break;
    case HazardType::Rise:
    case HazardType::ChaseX:
      if (h.keys.size() > MAX_KEYS) return "'keys' has too many entries";
      for (size_t k = 0; k < h.keys.size(); ++k) {
        if (!in_range(h.keys[k].first) || !in_range(h.keys[k].second))
          return "a key is out of range";
        // The k > 0 test keeps the first key from being compared with an element before the start.
        if (k > 0 && !(h.keys[k].first > h.keys[k - 1].first)) return "key times must rise";
      }
      break;
    case HazardType::Unknown:
    case HazardType::Spring:
      break;
  }
  return {};
}

}  // namespace

// Checks a definition that may not have come through parse_arena, and returns the first fault
// found or an empty text when none is. Element faults carry their index, as in "platform 4: 'w'
// must be above 0". The text must stay empty on success, since that is the only signal of it.
std::string arena_fault(const ArenaDef& d) {
  if (d.empty()) return "map is empty";
  // The comparisons are negated so that a NaN width, which compares false with everything, is
  // refused.
  if (!(d.width >= 400 && in_range(d.width)) || !positive(d.height))
    return "size: width must be at least 400 and height above 0";
  if (!(d.cap_s > 0 && d.cap_s <= MAX_MATCH_S)) return "'cap_s' is out of range";
  if (!in_range(d.kill_y)) return "'kill_y' is out of range";
  if (!non_negative(d.grace_s)) return "'grace_s' must not be negative";
  if (!non_negative(d.slick)) return "'slick' must not be negative";
  if (d.platforms.empty() || d.platforms.size() > MAX_PLATFORMS)
    return "needs 1 to " + std::to_string(MAX_PLATFORMS) + " platforms";
  for (size_t i = 0; i < d.platforms.size(); ++i) {
    std::string f = platform_fault(d.platforms[i]);
    if (!f.empty()) return "platform " + std::to_string(i) + ": " + f;
  }
  if (d.spawns.empty() || d.spawns.size() > MAX_POINTS)
    return "needs 1 to " + std::to_string(MAX_POINTS) + " spawns";
  if (d.checkpoints.size() > MAX_POINTS) return "too many checkpoints";
  for (const Vec2& p : d.spawns)
    if (!in_range(p)) return "a spawn is out of range";
  for (const Vec2& p : d.checkpoints)
    if (!in_range(p)) return "a checkpoint is out of range";
  if (d.hazards.size() > MAX_HAZARDS) return "too many hazards";
  for (size_t i = 0; i < d.hazards.size(); ++i) {
    std::string f = hazard_fault(d.hazards[i]);
    if (!f.empty()) return "hazard " + std::to_string(i) + ": " + f;
  }
  // Only the fields of the current mode are tested; a survival map may hold any goal or crown
  // values.
  switch (d.mode) {
    case ArenaMode::Survival:
      break;
    case ArenaMode::Race:
      if (!in_range(d.finish_x)) return "'finish_x' is out of range";
      if (d.qualifiers < 1) return "'qualifiers' must be at least 1";
      break;
    case ArenaMode::TeamBall: {
      const BallDef& b = d.ball;
      if (!in_range(b.spawn) || !positive(b.r) || !in_range(b.gravity) || !positive(b.max_speed) ||
          !non_negative(b.restitution))
        return "ball: a number is out of range";
      for (size_t i = 0; i < d.goals.size(); ++i) {
        const GoalDef& g = d.goals[i];
        // Same rules as when parsing: the direction is -1 or 1, the team equals the index, and
        // bottom is the larger y.
        if ((g.dir != -1 && g.dir != 1) || g.team != static_cast<int>(i) || !in_range(g.x) ||
            !in_range(g.top) || !in_range(g.bottom) || !(g.bottom > g.top))
          return "goal " + std::to_string(i) + " is malformed";
      }
      if (d.score_limit < 1) return "'score_limit' must be at least 1";
      if (!(d.overtime_s >= 0 && d.overtime_s <= MAX_MATCH_S))
        return "'overtime_s' is out of range";
      break;
    }
    case ArenaMode::CrownHold:
      if (!in_range(d.crown.pos) || !positive(d.crown.win_s))
        return "crown: a number is out of range";
      break;
  }
  return {};
}

// Ids become part of file paths, so the accepted characters leave out slashes and dots, and an id
// cannot name another folder. "ice_2" passes; "Ice-2" fails on both the capital and the hyphen.
bool is_safe_map_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
  });
}

namespace {

// When no value could be read the result is a null Json, which callers tell apart with is_array or
// is_object instead of handling an error.
Json read_json_or_null(const std::string& path) {
  return engine::read_json(path).value_or(Json());
}

}  // namespace

ArenaCatalog::ArenaCatalog(std::string arena_dir) : _dir(std::move(arena_dir)) {}

ArenaCatalog ArenaCatalog::packaged() {
  return ArenaCatalog(engine::data_path("data/arena"));
}

// Reads the index file again on each call, so edits on disk show up without a restart. The file's
// order is kept, and a file that is not an array gives an empty list.
std::vector<ArenaIndexEntry> ArenaCatalog::index() const {
  std::vector<ArenaIndexEntry> out;
  Json idx = read_json_or_null(_dir + "/v129/_index.json");
  if (!idx.is_array()) return out;
  for (const Json& row : idx) {
    std::string id = engine::str_of(row, "id");
    // A row with an unusable id is skipped and the rest of the index still loads.
    if (!is_safe_map_id(id)) continue;
    out.push_back({id, engine::str_of(row, "title"), engine::str_of(row, "mode")});
  }
  return out;
}

// Each call with a well-formed id reads the index from disk, which matters when it is called in a
// loop.
bool ArenaCatalog::listed(std::string_view id) const {
  if (!is_safe_map_id(id)) return false;
  for (const auto& e : index())
    if (e.id == id) return true;
  return false;
}

// A map counts only if the index names it, so a stray file in the folder does not. The content is
// not examined, and load may still report a fault.
bool ArenaCatalog::map_exists(std::string_view id) const {
  if (!listed(id)) return false;
  return engine::is_file(_dir + "/v129/" + std::string(id) + ".json");
}

ArenaLoad ArenaCatalog::load(std::string_view id) const {
  ArenaLoad out;
  // The id is checked before it is put into a path. listed would refuse it too, but this gives the
  // caller a more exact message.
  if (!is_safe_map_id(id)) {
    out.error = "map id is not a safe name";
    return out;
  }
  if (!listed(id)) {
    out.error = "map \"" + std::string(id) + "\" is not in the index";
    return out;
  }
  Json rec = read_json_or_null(_dir + "/v129/" + std::string(id) + ".json");
  if (!rec.is_object()) {
    out.error = "map \"" + std::string(id) + "\" is missing or not a JSON object";
    return out;
  }
  // Passing the id makes parse_arena require that the record's own id equals the file name.
  out = parse_arena(rec, id);
  // The id goes in front of the parser's message, as in: map "ice_2": hazard 3 (drop): missing
  // number 'radius'.
  if (!out.error.empty()) out.error = "map \"" + std::string(id) + "\": " + out.error;
  return out;
}

Json ArenaCatalog::gate() const {
  Json g = read_json_or_null(_dir + "/v129/_gate.json");
  // Anything other than an object becomes an empty one, so gate_passed can iterate without a type
  // check.
  return g.is_object() ? g : Json::object();
}

// Keys of the gate file are map ids. An id is returned only if its entry says PASS and the map is
// both indexed and on disk.
std::vector<std::string> ArenaCatalog::gate_passed() const {
  std::vector<std::string> out;
  Json g = gate();
  // The cheap text test comes first, because map_exists reads the index from disk for each id it
  // is asked about.
  for (auto it = g.begin(); it != g.end(); ++it)
    if (engine::str_of(it.value(), "gate") == "PASS" && map_exists(it.key()))
      out.push_back(it.key());
  // Sorting makes the result independent of the order in the gate file.
  std::sort(out.begin(), out.end());
  return out;
}

// Lists the ids flagged in the registry, in the registry's order. They are not compared with the
// index or with files on disk, so an id here may not be loadable.
std::vector<std::string> ArenaCatalog::registry_existing() const {
  std::vector<std::string> out;
  Json reg = read_json_or_null(_dir + "/registry_v129.json");
  for (const Json& row : engine::arr_of(reg, "arenas")) {
    // The presence and type tests must precede the read below, since get<std::string> throws on a
    // value that is not text.
    if (engine::bool_of(row, "existing_v128_arena") && row.contains("arena_id") &&
        row["arena_id"].is_string())
      out.push_back(row["arena_id"].get<std::string>());
  }
  return out;
}

}  // namespace tumblo::sim
