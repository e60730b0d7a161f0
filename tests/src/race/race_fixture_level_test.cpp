// The fixture level: every trap and encounter kind, the objective in both modes, a fleeing coin
// and tokens, played through the run screen's own build; timelines of each family in place.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "engine/io/image.hpp"
#include "engine/render/gl_render_device.hpp"
#include "src/level/trap_record.hpp"
#include "src/race/collectible_scene.hpp"
#include "src/race/level_encounter.hpp"
#include "src/race/level_objective.hpp"
#include "src/race/level_trap.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;

Json fixture_level() {
  auto text = engine::read_file(std::string(TUMBLO_FIXTURE_DIR) + "/race/fixture_level.json");
  return text ? Json::parse(*text) : Json();
}

// A shell playing `level` through the registered run screen.
struct FixtureRun : RaceShell {
  explicit FixtureRun(Json level) {
    router().register_scene("race", [level] {
      auto g = std::make_unique<RaceGame>();
      g->level_source = level;
      return g;
    });
    show("race", Json{{"level", 0}});
    start();
  }
  void hold(Vec2 at, int n) {
    for (int i = 0; i < n; ++i) {
      place(at);
      steps(1);
    }
  }
};

TEST(RaceFixtureLevel, BuildsEveryKind) {
  Json level = fixture_level();
  ASSERT_TRUE(level.is_object());
  FixtureRun r(level);
  ASSERT_NE(r.race, nullptr);
  EXPECT_EQ(engine::str_of(r.race->current, "name"), "Lintasan Uji");
  std::set<std::string> traps, encounters;
  for (RacePiece* p : r.race->trap_nodes) traps.insert(p->piece_kind());
  for (RacePiece* p : r.race->encounter_nodes) encounters.insert(p->piece_kind());
  for (int k = 0; k < TRAP_KIND_COUNT; ++k) {
    std::string text(trap_kind_text(static_cast<TrapKind>(k)));
    if (text != "boss") {
      EXPECT_TRUE(traps.count(text)) << text;
    }
  }
  for (const char* e : {"pursuer", "pendulum", "geyser", "volcano"})
    EXPECT_TRUE(encounters.count(e)) << e;
  ASSERT_NE(r.race->objective, nullptr);
  EXPECT_FALSE(r.race->objective->is_open());
  EXPECT_EQ(r.race->tokens().size(), 2u);
  EXPECT_TRUE(r.race->boss_defeated);
  // Parked at the spawn nothing reaches the runner.
  r.hold(Vec2(100, 560), 300);
  EXPECT_EQ(r.race->run_deaths, 0);
}

TEST(RaceFixtureLevel, FleeingCoinAndTokens) {
  FixtureRun r(fixture_level());
  CollectibleScene* fleeing = r.race->collectibles()[1];
  ASSERT_TRUE(fleeing->info.flee);
  Vec2 start = fleeing->position;
  r.hold(Vec2(start.x - 150, 560), 20);
  EXPECT_TRUE(fleeing->fleeing);
  EXPECT_GT(fleeing->position.x, start.x);
  int64_t coins = r.coins();
  TokenPickup* token = r.race->tokens().front();
  r.hold(token->position + Vec2(0, 21), 2);
  EXPECT_EQ(r.race->tokens_taken, 1);
  EXPECT_GE(r.coins(), coins + RaceGame::BONUS_COIN);
}

TEST(RaceFixtureLevel, TimelinesPerFamily) {
  // Each family set off where the fixture puts it: the runner parked on it, the steps until the
  // first death (0: none within the span).
  struct Case {
    std::string kind;
    int steps;
    bool dies;
  } cases[] = {
      {"hidden_spike", 60, true},   {"moving_saw", 240, true},  {"falling_ceiling", 240, true},
      {"fake_platform", 90, false}, {"spring_trap", 30, false},
  };
  for (const Case& k : cases) {
    FixtureRun r(fixture_level());
    LevelTrap* trap = nullptr;
    for (RacePiece* p : r.race->trap_nodes)
      if (p->piece_kind() == k.kind) trap = dynamic_cast<LevelTrap*>(p);
    ASSERT_NE(trap, nullptr) << k.kind;
    Vec2 at(trap->origin.x + trap->size.x / 2, 560);
    int deaths = 0;
    for (int i = 0; i < k.steps && deaths == 0; ++i) {
      r.hold(at, 1);
      deaths = r.race->run_deaths;
    }
    EXPECT_EQ(deaths > 0, k.dies) << k.kind;
  }
  // The encounters in place: the pendulum swings, the geyser cycles, the base never acts.
  FixtureRun r(fixture_level());
  for (RacePiece* p : r.race->encounter_nodes) {
    auto* e = dynamic_cast<LevelEncounter*>(p);
    ASSERT_NE(e, nullptr);
    if (e->kind == "pendulum") {
      EXPECT_NEAR(e->bob.length(), 155, 1e-6);
    }
  }
}

TEST(RaceFixtureLevel, ObjectiveModesAndBoss) {
  for (const char* mode : {"runes", "pad"}) {
    Json level = fixture_level();
    level["objective"]["mode"] = mode;
    // Pads lie on the ground, runes hover above it.
    if (std::string(mode) == "pad")
      for (Json& q : level["objective"]["points"]) q[1] = 560;
    FixtureRun r(level);
    ASSERT_NE(r.race->objective, nullptr) << mode;
    r.steps(20);
    EXPECT_EQ(r.race->hud->objective_text().rfind("Tujuan: ", 0), 0u) << mode;
    for (Vec2 p : level_points(level["objective"], "points")) r.hold(Vec2(p.x, 560), 150);
    EXPECT_TRUE(r.race->objective->is_open()) << mode;
  }
  Json boss = fixture_level();
  boss["boss"] = true;
  FixtureRun r(boss);
  EXPECT_FALSE(r.race->boss_defeated);
  r.steps(20);
  EXPECT_EQ(r.race->hud->objective_text().rfind("Tujuan: ", 0), 0u);  // the objective first
  bool has_boss = false;
  for (RacePiece* p : r.race->trap_nodes) has_boss = has_boss || p->piece_kind() == "boss";
  EXPECT_TRUE(has_boss);
}

}  // namespace
}  // namespace tumblo::test

namespace tumblo::test {
namespace {

struct FixtureRender : OffscreenRace<FixtureRun> {
  using OffscreenRace::OffscreenRace;
  bool near_color(Vec2 c, int half, const engine::Color& want, double tol = 0.08) const {
    return color_near(last, c, half, want, tol);
  }
};

TEST(RaceFixtureRender, EncountersAndToken) {
  FixtureRender r(fixture_level());
  if (!r.device) GTEST_SKIP() << "no GL context";
  LevelEncounter* geyser = nullptr;
  LevelEncounter* pendulum = nullptr;
  for (RacePiece* p : r.race->encounter_nodes) {
    auto* e = dynamic_cast<LevelEncounter*>(p);
    if (e->kind == "geyser") geyser = e;
    if (e->kind == "pendulum") pendulum = e;
  }
  ASSERT_NE(geyser, nullptr);
  ASSERT_NE(pendulum, nullptr);
  // The geyser erupting: its phase 1.0 puts the jet up 2.2 s in.
  Vec2 far(geyser->origin.x - 500, 560);
  r.hold(far, 140);
  ASSERT_TRUE(geyser->hot);
  r.race->world_camera->position = Vec2((geyser->origin.x + pendulum->origin.x) / 2, 450);
  ASSERT_TRUE(r.shot("fixture_encounters"));
  auto screen = [&](Vec2 w) { return r.race->world_camera->world_to_screen(w, Vec2(1280, 720)); };
  EXPECT_TRUE(r.near_color(screen(geyser->origin + Vec2(0, -60)), 8, engine::Color::hex("ffe1a2")));
  EXPECT_TRUE(r.near_color(screen(pendulum->origin), 4, engine::Color::hex("ffd28a")));
  EXPECT_TRUE(
      r.near_color(screen(pendulum->origin + pendulum->bob), 26, engine::Color::hex("b47b63")));
  // The first token with its "10" in b47d3a while it faces the camera.
  TokenPickup* token = r.race->tokens().front();
  token->t = 0;
  token->queue_redraw();
  r.race->world_camera->position = token->position;
  ASSERT_TRUE(r.shot("fixture_token"));
  EXPECT_TRUE(r.near_color(screen(token->position), 10, engine::Color::hex("b47d3a"), 0.1));
}

}  // namespace
}  // namespace tumblo::test

namespace tumblo::test {
namespace {

// What a trap does to a runner parked on its middle, stepped one fixed tick at a time: the first
// tick of its warning, of its live (hot) window, of the runner's death, and of the runner moved
// by it (teleport, spring, lift: more than 30 px from where it was put); 0 for never within the
// span.
struct Timeline {
  int warn = 0, hot = 0, death = 0, moved = 0;
  bool reversed = false, low_gravity = false;
  bool operator==(const Timeline&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Timeline& t) {
  return o << "{" << t.warn << ", " << t.hot << ", " << t.death << ", " << t.moved << ", "
           << t.reversed << ", " << t.low_gravity << "}";
}

// The boss cycle at full health: 0.7 s of warning (42 ticks), then the first zone is live.
constexpr int BOSS_WARN_END = 42, BOSS_STRIKE_DEATH = 42;

Timeline trap_timeline(const std::string& kind, bool on_top, int span) {
  FixtureRun r(fixture_level());
  LevelTrap* trap = nullptr;
  for (RacePiece* p : r.race->trap_nodes)
    if (p->piece_kind() == kind) trap = dynamic_cast<LevelTrap*>(p);
  Timeline t;
  if (!trap) {
    t.death = -1;
    return t;
  }
  Vec2 at(trap->origin.x + trap->size.x / 2, on_top ? trap->origin.y : 560);
  for (int i = 1; i <= span && !t.death; ++i) {
    if (!on_top || i == 1) r.place(at);
    r.steps(1);
    if (!t.warn && trap->warning) t.warn = i;
    if (!t.hot && trap->hot()) t.hot = i;
    if (!t.death && r.race->run_deaths > 0) t.death = i;
    if (!t.moved && (r.race->player->global_position() - at).length() > 30) t.moved = i;
    t.reversed = t.reversed || r.race->player->reverse_controls;
    t.low_gravity = t.low_gravity || r.race->player->gravity_scale < 1;
  }
  return t;
}

TEST(RaceFixtureLevel, TrapTimelinesByFamily) {
  struct Case {
    const char* family;
    const char* kind;
    Timeline want;
  };
  const Case cases[] = {
      // Spikes: armed at once, live after their 0.55 s delay (33 ticks), deadly while live.
      {"spikes", "hidden_spike", {1, 33, 33, 0, false, false}},
      {"spikes", "bait_coin", {1, 33, 33, 0, false, false}},
      {"spikes", "trap_button", {1, 33, 33, 0, false, false}},
      {"spikes", "fake_safe_zone", {1, 33, 33, 0, false, false}},
      {"spikes", "fake_checkpoint", {1, 33, 33, 0, false, false}},
      {"spikes", "fake_finish", {1, 33, 33, 0, false, false}},
      // Platforms, stood on: they drop, reveal or carry the runner away; none kills.
      {"platforms", "fake_platform", {0, 0, 0, 41, false, false}},
      {"platforms", "disappearing_bridge", {0, 0, 0, 41, false, false}},
      {"platforms", "reveal_platform", {0, 0, 0, 12, false, false}},
      {"platforms", "moving_block", {0, 0, 0, 19, false, false}},
      // Zones change the controls or the gravity, never the runner's life.
      {"zones", "misleading_arrow", {0, 0, 0, 0, false, false}},
      {"zones", "reverse_control", {0, 0, 0, 0, true, false}},
      {"zones", "gravity_zone", {0, 0, 0, 0, false, true}},
      // Contact: the teleport moves the runner, the saw kills at once, the ceiling falls after
      // its 0.7 s warning; the spring, stood on, launches.
      {"contact", "teleport_trap", {0, 0, 0, 54, false, false}},
      {"springs", "spring_trap", {0, 0, 0, 12, false, false}},
      {"contact", "moving_saw", {0, 0, 1, 0, false, false}},
      {"contact", "falling_ceiling", {1, 0, 42, 0, false, false}},
      // Enemies touched from the side kill at once.
      {"enemies", "enemy_ambush", {1, 0, 1, 0, false, false}},
      {"enemies", "mimic_block", {1, 0, 1, 0, false, false}},
      // Chasers: the wall after its warning, the door once its timer runs out.
      {"chasers", "chasing_wall", {1, 0, 42, 0, false, false}},
      {"chasers", "timed_door", {72, 0, 103, 0, false, false}},
  };
  for (const Case& c : cases) {
    std::string family = c.family;
    Timeline got = trap_timeline(c.kind, family == "platforms" || family == "springs", 240);
    EXPECT_EQ(got, c.want) << c.family << " / " << c.kind;
  }
}


// Each encounter of the fixture with the runner parked at a point: first tick of its warning,
// of its live part (the geyser's jet, the pursuer awake), and of the runner's death.
TEST(RaceFixtureLevel, EncounterTimelines) {
  struct Case {
    const char* kind;
    double park_x;
    Timeline want;
  };
  const Case cases[] = {
      // The pursuer wakes past its trigger and reaches the runner; the pendulum's ball sweeps
      // the ground; the geyser warns 1.3 s, then its jet kills; an unknown kind never acts.
      {"pursuer", 8800, {1, 1, 107, 0, false, false}},
      {"pendulum", 9060, {0, 0, 88, 0, false, false}},
      {"geyser", 9260, {78, 133, 133, 0, false, false}},
      {"volcano", 9360, {0, 0, 0, 0, false, false}},
  };
  for (const Case& c : cases) {
    // Only this encounter in the level (the pursuer would reach every parked runner).
    Json level = fixture_level();
    Json only = Json::array();
    for (const Json& e : level["encounters"])
      if (e["kind"] == c.kind) only.push_back(e);
    level["encounters"] = only;
    FixtureRun r(level);
    LevelEncounter* e = nullptr;
    for (RacePiece* p : r.race->encounter_nodes)
      if (p->piece_kind() == c.kind) e = dynamic_cast<LevelEncounter*>(p);
    ASSERT_NE(e, nullptr) << c.kind;
    Timeline got;
    for (int i = 1; i <= 300 && !got.death; ++i) {
      r.hold(Vec2(c.park_x, 560), 1);
      if (!got.warn && e->warning) got.warn = i;
      if (!got.hot && (e->hot || e->armed)) got.hot = i;
      if (r.race->run_deaths > 0) got.death = i;
    }
    EXPECT_EQ(got, c.want) << c.kind << " at " << c.park_x;
  }
}

// The objective in both modes: ticks parked on each point until it is taken, and the gate open
// after the last; the boss: its strike zone warns, then kills a runner parked in it.
TEST(RaceFixtureLevel, ObjectiveAndBossTimelines) {
  struct Case {
    const char* mode;
    std::vector<int> ticks;  // per point, until the objective counts it
  };
  const Case cases[] = {
      {"runes", {2, 2}},
      {"pad", {2, 2}},
  };
  for (const Case& c : cases) {
    Json level = fixture_level();
    level["objective"]["mode"] = c.mode;
    if (std::string(c.mode) == "pad")
      for (Json& q : level["objective"]["points"]) q[1] = 560;
    FixtureRun r(level);
    std::vector<int> got;
    for (Vec2 p : level_points(level["objective"], "points")) {
      auto taken = [&] {
        const std::vector<bool>& a = r.race->objective->activated;
        return std::count(a.begin(), a.end(), true);
      };
      auto before = taken();
      int n = 0;
      while (n < 400 && taken() == before) {
        r.hold(Vec2(p.x, 560), 1);
        ++n;
      }
      got.push_back(n);
    }
    EXPECT_EQ(got, c.ticks) << c.mode;
    EXPECT_TRUE(r.race->objective->is_open()) << c.mode;
  }
  Json boss = fixture_level();
  boss["boss"] = true;
  FixtureRun r(boss);
  LevelTrap* king = nullptr;
  for (RacePiece* p : r.race->trap_nodes)
    if (p->piece_kind() == "boss") king = dynamic_cast<LevelTrap*>(p);
  ASSERT_NE(king, nullptr);
  king->reset();
  Vec2 zone(king->origin.x - 170 + 32, 560);
  int warn_end = 0, death = 0;
  for (int i = 1; i <= 200 && !death; ++i) {
    r.hold(zone, 1);
    if (!warn_end && !king->warning) warn_end = i;
    if (r.race->run_deaths > 0) death = i;
  }
  // 0.7 s of warning, then the zone is live.
  EXPECT_EQ(warn_end, BOSS_WARN_END);
  EXPECT_EQ(death, BOSS_STRIKE_DEATH);
}

}  // namespace
}  // namespace tumblo::test

namespace tumblo::test {
namespace {

// The spike family set off and past its warning: the spikes up in their hot pink, seen with the
// camera between the first two.
TEST(RaceFixtureRender, HotTraps) {
  FixtureRender r(fixture_level());
  if (!r.device) GTEST_SKIP() << "no GL context";
  std::vector<LevelTrap*> spikes;
  for (RacePiece* p : r.race->trap_nodes) {
    auto* t = dynamic_cast<LevelTrap*>(p);
    if (t && (t->kind == "hidden_spike" || t->kind == "bait_coin" || t->kind == "trap_button" ||
              t->kind == "fake_safe_zone"))
      spikes.push_back(t);
  }
  ASSERT_EQ(spikes.size(), 4u);
  for (LevelTrap* t : spikes) t->activate();
  r.hold(Vec2(100, 560), 40);  // parked at the spawn, far from them; 0.67 s: live
  for (LevelTrap* t : spikes) {
    EXPECT_TRUE(t->armed && !t->spent) << t->kind;
    t->queue_redraw();
  }
  r.race->world_camera->position = Vec2((spikes[0]->origin.x + spikes[1]->origin.x) / 2 + 32, 470);
  ASSERT_TRUE(r.shot("hot_traps"));
  auto screen = [&](Vec2 w) { return r.race->world_camera->world_to_screen(w, Vec2(1280, 720)); };
  int seen = 0;
  for (LevelTrap* t : spikes) {
    // The spikes' row, 30 px tall on the trap's floor.
    Vec2 row = screen(t->origin + Vec2(t->size.x / 2, t->size.y - 12));
    if (row.x < 0 || row.x >= 1280) continue;
    ++seen;
    EXPECT_TRUE(r.near_color(row, 14, engine::Color::hex("ff718b"))) << t->kind;
  }
  EXPECT_GE(seen, 2);
  EXPECT_EQ(r.race->run_deaths, 0);
}

}  // namespace
}  // namespace tumblo::test
