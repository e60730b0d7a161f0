// Walks the packaged arena maps: every map loads cleanly, spawns stand on ground, and every race
// checkpoint and finish can be reached with the configured jump.
#include <algorithm>
#include <cmath>
#include <queue>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"
#include "src/arena/config/arena_config.hpp"

namespace tumblo::arena {
namespace {

using engine::Json;
using engine::num_of;

// Chip keys the selection cards have labels for.
const std::set<std::string> CHIP_KEYS = {"push_wall",    "magma_geyser",  "falling_tile",
                                         "swing_hammer", "rotating_bar",  "steam_vent",
                                         "conveyor",     "cannon",        "breakable_box",
                                         "bounce_jelly", "slime",         "roller"};

// A flat piece of ground in pixels: runners stand on its top from x0 to x1.
struct Surface {
  // Pixels with y growing downward: a smaller y is a higher surface, which fixes the sign of the
  // height differences below.
  double x0, x1, y;
  double launch = 0;  // vertical speed a launcher gives (0: an ordinary jump)
};

// The walk graph of one map: surfaces are nodes known by their index in s, and rides are links
// that hold whatever the distance. Surfaces are appended and not reordered, so the indices stay
// right.
struct Walk {
  std::vector<Surface> s;
  std::vector<std::pair<size_t, size_t>> rides;  // two ends of one lift
};

Walk surfaces(const LocalArenaDef& a) {
  Walk w;
  auto add = [&](double x0, double x1, double y, double launch = 0) {
    w.s.push_back({x0 * TILE, x1 * TILE, y * TILE, launch});
  };
  // A crumbling platform becomes one surface per tile: x 4 and w 3 give 4..5, 5..6 and 6..7, where
  // a solid one gives 4..7. The else belongs to the crumble test, as the for loop before it is a
  // complete statement.
  for (const auto& p : a.platforms)
    if (p.crumble)
      for (int i = 0; i < p.w; ++i) add(p.x + i, p.x + i + 1, p.y);
    else
      add(p.x, p.x + p.w, p.y);
  for (const auto& f : a.falling)
    for (int i = 0; i < engine::int_of(f, "n"); ++i)
      add(num_of(f, "x") + i, num_of(f, "x") + i + 1, num_of(f, "y"));
  for (const auto& o : a.obstacles) {
    const std::string type = engine::str_of(o, "type");
    const double x = num_of(o, "x"), y = num_of(o, "y");
    if (type == "conveyor") add(x, x + num_of(o, "w"), y);
    if (type == "moving_platform") {
      const double wd = num_of(o, "w", 2);
      add(x, x + wd, y);
      add(num_of(o, "to_x"), num_of(o, "to_x") + wd, num_of(o, "to_y"));
      // The two adds just above made the last two entries, hence size - 2 and size - 1. This line
      // must follow them directly.
      w.rides.emplace_back(w.s.size() - 2, w.s.size() - 1);
    }
    if (type == "breakable_box") add(x + 12 / TILE, x + 116 / TILE, y - 104 / TILE);
    if (type == "bounce_jelly") add(x + 8 / TILE, x + 120 / TILE, y - 36 / TILE, num_of(o, "power"));
    if (type == "steam_vent") add(x - 0.45, x + 0.45, y, num_of(o, "power"));
  }
  return w;
}

// Horizontal reach of a jump with vertical speed v that lands `up` px higher (negative: lower);
// kept 10 % inside the configured motion.
double reach(double v, double up) {
  const double g = ArenaData::phys("gravity"), run = ArenaData::phys("run_speed");
  // Comes from v*t - g*t*t/2 = up, whose later solution is the landing time (v + sqrt(disc)) / g.
  // Dividing a rise by 0.9 lets 90 % of the peak count: with v 900 and g 2400 the peak is 168.75
  // px and the highest landing 151.875 px.
  const double disc = v * v - 2 * g * up / 0.9;
  // The target is above the usable peak. gap() answers 0 or more, so -1 makes the caller's
  // comparison fail.
  if (disc < 0) return -1;
  return 0.9 * run * (v + std::sqrt(disc)) / g;
}

double gap(const Surface& a, const Surface& b) {
  return std::max({0.0, b.x0 - a.x1, a.x0 - b.x1});
}

// Surfaces reachable from those under the spawn line.
std::vector<bool> reachable(const Walk& w, const LocalArenaDef& a) {
  const double v = -ArenaData::phys("jump_velocity");
  std::vector<bool> seen(w.s.size(), false);
  std::queue<size_t> q;
  // The search starts from surfaces within 1 px of the spawn height that overlap the spawn line.
  // One that ends exactly at the line's left end does not count.
  for (size_t i = 0; i < w.s.size(); ++i)
    if (std::abs(w.s[i].y - a.spawn.y * TILE) < 1 && w.s[i].x1 > a.spawn.x0 * TILE &&
        w.s[i].x0 <= a.spawn.x1 * TILE) {
      // Marking on entry, not on removal, puts each surface in the queue at most once, so the
      // search ends.
      seen[i] = true;
      q.push(i);
    }
  while (!q.empty()) {
    const size_t i = q.front();
    q.pop();
    const Surface& from = w.s[i];
    for (size_t j = 0; j < w.s.size(); ++j) {
      if (seen[j]) continue;
      const double up = from.y - w.s[j].y;
      bool ok = reach(v, up) >= gap(from, w.s[j]);
      // A launcher can also be left with an ordinary jump, so its launch speed adds a choice and
      // removes none.
      if (from.launch > 0) ok = ok || reach(from.launch, up) >= gap(from, w.s[j]);
      for (auto [p, r] : w.rides)
        if ((p == i && r == j) || (r == i && p == j)) ok = true;
      if (ok) {
        seen[j] = true;
        q.push(j);
      }
    }
  }
  return seen;
}

// The surface standing under (x, y) tiles, or -1.
int surface_under(const Walk& w, double x, double y) {
  // One pixel of slack on the height and at both ends absorbs rounding in the tile-to-pixel
  // products. The first match wins, so platforms come before falling tiles and obstacles.
  for (size_t i = 0; i < w.s.size(); ++i)
    if (std::abs(w.s[i].y - y * TILE) < 1 && x * TILE >= w.s[i].x0 - 1 && x * TILE <= w.s[i].x1 + 1)
      return static_cast<int>(i);
  return -1;
}

// True when the obstacle can strike a body centre at (bx, by) tiles from the start of play.
bool endangers(const Json& o, double bx, double by) {
  const std::string t = engine::str_of(o, "type");
  const double x = num_of(o, "x"), y = num_of(o, "y");
  const double d = std::hypot(bx - x, by - y);
  // Distances run from the obstacle's own point: the hammer counts its full length, the bar half
  // of it, each with a margin. A bar of length 4 endangers centres nearer than 2.5 tiles.
  if (t == "swing_hammer") return d < num_of(o, "length") + 0.8;
  if (t == "rotating_bar") return d < num_of(o, "length") / 2 + 0.5;
  if (t == "laser") return std::abs(bx - x) < 1 && by >= y && by <= y + num_of(o, "len") + 0.4;
  // These three act at floor level, so the body centre is brought down by 46 px to the feet before
  // it is compared with the obstacle's y.
  if (t == "spike_trap" || t == "steam_vent" || t == "roller")
    return std::abs(bx - x) < 2 && std::abs(by + 46 / TILE - y) < 0.5;
  return false;
}

class ArenaMapsWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests ask for phys() values, so the configuration must be set first. It is loaded before
    // the capture begins, which leaves lines to the messages of the map load.
    ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
    engine::LogCapture log;
    maps = load_arena_maps(engine::data_path(ArenaData::ARENAS_PATH));
    lines = log.lines();
  }
  std::vector<LocalArenaDef> maps;
  std::vector<std::string> lines;
};

TEST_F(ArenaMapsWalk, SixMapsLoadWithoutAValidationLine) {
  EXPECT_TRUE(lines.empty()) << (lines.empty() ? "" : lines.front());
  ASSERT_EQ(maps.size(), 6u);
  // Gathered over all maps: a type or rule passes when at least one map uses it, so a new entry in
  // OBSTACLE_TYPES or RULE_KEYS needs a map that shows it.
  std::set<std::string> ids, types, rules;
  int races = 0;
  bool rows = false, single = false, crumble = false;
  for (const auto& a : maps) {
    ids.insert(a.id);
    EXPECT_FALSE(a.name.empty());
    EXPECT_FALSE(a.tagline.empty());
    races += a.is_race();
    EXPECT_TRUE(a.is_race() || a.mode == "survival") << a.id;
    for (const auto& c : a.chips) EXPECT_TRUE(CHIP_KEYS.count(c)) << a.id << " " << c;
    for (const auto& o : a.obstacles) types.insert(engine::str_of(o, "type"));
    for (auto it = a.rules.begin(); it != a.rules.end(); ++it) rules.insert(it.key());
    for (const auto& p : a.platforms) {
      rows |= p.rows > 1;
      single |= p.w == 1;
      crumble |= p.crumble;
    }
    if (!a.is_race()) {
      EXPECT_TRUE(a.camera) << a.id;
      EXPECT_NEAR(a.camera->x1 - a.camera->x0, 18, 2) << a.id;
    }
  }
  for (const char* id : {"block_panic", "magma_madness", "pirate_panic", "falling_kingdom"})
    EXPECT_TRUE(ids.count(id)) << id;
  EXPECT_EQ(races, 2);
  for (auto t : OBSTACLE_TYPES) EXPECT_TRUE(types.count(std::string(t))) << t;
  for (auto r : RULE_KEYS) EXPECT_TRUE(rules.count(std::string(r))) << r;
  EXPECT_TRUE(rows && single && crumble);
}

TEST_F(ArenaMapsWalk, BlockPanicHasTheGeometryTheBotsAssume) {
  const auto it = std::find_if(maps.begin(), maps.end(),
                               [](const auto& a) { return a.id == "block_panic"; });
  ASSERT_NE(it, maps.end());
  const Walk w = surfaces(*it);
  EXPECT_GE(surface_under(w, 9, 7), 0);
  for (double px : {4.5, 13.5}) {
    const int i = surface_under(w, px, 6);
    ASSERT_GE(i, 0) << px;
    EXPECT_DOUBLE_EQ(w.s[static_cast<size_t>(i)].x1 - w.s[static_cast<size_t>(i)].x0, TILE);
  }
  std::set<std::string> patterns;
  for (const auto& p : it->rules["walls"]["patterns"]) patterns.insert(p.get<std::string>());
  EXPECT_TRUE(patterns.count("_XXX") && patterns.count("X_XX"));
  const auto mm = std::find_if(maps.begin(), maps.end(),
                               [](const auto& a) { return a.id == "magma_madness"; });
  ASSERT_NE(mm, maps.end());
  // The bots head for (9, 2.75) tiles once they stand higher than 3.2 tiles: either a tile is
  // there, or no tile is that high. Some tile must stay above the lava's cap.
  const double cap = num_of(mm->rules["lava"], "cap_y");
  bool anchor = false, too_high = false, above_cap = false;
  for (const auto& f : mm->falling) {
    const double x = num_of(f, "x"), y = num_of(f, "y");
    // The run of tiles must cover 8.5 to 9.5, half a tile on each side of the bots' target: x 8
    // with n 2 covers 8..10 and passes. 2.75 has an exact binary value, so == is sound here.
    const bool at_anchor = y == 2.75 && x <= 8.5 && x + engine::int_of(f, "n") >= 9.5;
    anchor |= at_anchor;
    too_high |= !at_anchor && y < 3.2;
    above_cap |= y * TILE < cap * TILE + 6;  // lava takes feet 6 px under its surface
  }
  EXPECT_TRUE(anchor || !too_high);
  EXPECT_TRUE(above_cap);
}

TEST_F(ArenaMapsWalk, SpawnsStandOnGroundFreeOfHazards) {
  for (const auto& a : maps) {
    EXPECT_LT(a.spawn.y, a.kill_y) << a.id;
    const Walk w = surfaces(a);
    for (int slot = 0; slot < 8; ++slot) {
      // Eight slots spread evenly with both ends used: a line from 2 to 9 gives 2, 3 and so on up
      // to 9.
      const double x = a.spawn.x0 + (a.spawn.x1 - a.spawn.x0) * slot / 7.0;
      EXPECT_GE(surface_under(w, x, a.spawn.y), 0) << a.id << " slot " << slot;
      // Nothing solid over the spawn point (a pedestal or a pillar).
      for (const auto& p : a.platforms)
        EXPECT_FALSE(x > p.x && x < p.x + p.w && p.y < a.spawn.y && p.y + p.rows > a.spawn.y - 1)
            << a.id << " slot " << slot;
      const double bx = x, by = a.spawn.y - 46 / TILE;  // body centre
      for (const auto& o : a.obstacles)
        EXPECT_FALSE(endangers(o, bx, by)) << a.id << " " << engine::str_of(o, "type") << " slot "
                                           << slot;
    }
  }
}

TEST_F(ArenaMapsWalk, RaceCheckpointsFinishAndSwitchAreReachable) {
  bool door_map = false;
  for (const auto& a : maps) {
    if (!a.is_race()) continue;
    const Walk w = surfaces(a);
    const auto seen = reachable(w, a);
    int finishes = 0;
    const Json* door = nullptr;
    const Json* sw = nullptr;
    for (const auto& o : a.obstacles) {
      const std::string t = engine::str_of(o, "type");
      if (t == "door" && engine::str_of(o, "id") == "d1") door = &o;
      if (t == "switch") sw = &o;
      if (t != "checkpoint" && t != "finish" && t != "switch") continue;
      finishes += t == "finish";
      const int i = surface_under(w, num_of(o, "x"), num_of(o, "y"));
      // Stops the test on -1, which the casts below would turn into a huge index.
      ASSERT_GE(i, 0) << a.id << " " << t << " at " << num_of(o, "x");
      EXPECT_TRUE(seen[static_cast<size_t>(i)]) << a.id << " " << t << " at " << num_of(o, "x");
      if (!seen[static_cast<size_t>(i)])
        for (size_t k = 0; k < w.s.size(); ++k)
          if (!seen[k]) ADD_FAILURE() << "  unreachable " << w.s[k].x0 / TILE << ".." << w.s[k].x1 / TILE << " y " << w.s[k].y / TILE;
    }
    EXPECT_EQ(finishes, 1) << a.id;
    if (door) {
      door_map = true;
      ASSERT_TRUE(sw) << a.id;
      EXPECT_EQ(engine::str_of(*sw, "door"), "d1");
      const double dx = (num_of(*door, "x") - num_of(*sw, "x")) * TILE;
      EXPECT_GT(dx, 0);
      EXPECT_LE(dx, 900);
      // Walking from the switch to the door takes less than its open time.
      EXPECT_LT(dx / ArenaData::phys("run_speed"), num_of(*sw, "open_time"));
    }
    // A good player's run: the course length at about 60 % of the top speed.
    const double length = num_of(a.obstacles.back(), "x") * TILE;
    // With a run speed of 500 this is 300 px/s, so 45 to 75 s asks for a course of 13500 to 22500
    // px.
    const double run = length / (0.6 * ArenaData::phys("run_speed"));
    EXPECT_GE(run, 45) << a.id;
    EXPECT_LE(run, 75) << a.id;
    EXPECT_LT(run, a.time) << a.id;
  }
  // Fails if no race map has a door d1, as the door checks above would then have been skipped
  // unnoticed.
  EXPECT_TRUE(door_map);
}

TEST_F(ArenaMapsWalk, ConfiguredJumpIsAboutOneAndAHalfTilesHighAndThreeLong) {
  const double v = -ArenaData::phys("jump_velocity"), g = ArenaData::phys("gravity");
  // Peak height is v*v / (2*g); length is the airtime 2*v/g times the run speed, for a landing at
  // the starting height. The 10 % margin of reach() does not apply here.
  const double h = v * v / (2 * g) / TILE, l = 2 * v / g * ArenaData::phys("run_speed") / TILE;
  EXPECT_NEAR(h, 1.4, 0.15);
  EXPECT_NEAR(l, 3.0, 0.3);
  EXPECT_EQ(config_fault(ArenaData::cfg()), "");
}

}  // namespace
}  // namespace tumblo::arena
