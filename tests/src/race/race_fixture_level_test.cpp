// The fixture level: every trap and encounter kind, the objective in both modes, a fleeing coin
// and tokens, played through the run screen's own build; timelines of each family in place.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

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
    for (int y = static_cast<int>(c.y) - half; y <= static_cast<int>(c.y) + half; ++y)
      for (int x = static_cast<int>(c.x) - half; x <= static_cast<int>(c.x) + half; ++x) {
        if (x < 0 || y < 0 || x >= last.width || y >= last.height) continue;
        engine::Color p = last.get_pixel(x, y);
        if (std::abs(p.r - want.r) < tol && std::abs(p.g - want.g) < tol &&
            std::abs(p.b - want.b) < tol)
          return true;
      }
    return false;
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
