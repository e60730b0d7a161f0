// Encounters in a live run of level 0 (spawn platform top at y = 560): the pursuer's wake,
// warning, chase, stomp, escape and respawn; the pendulum's swing and reach; the geyser's cycle;
// unknown kinds; and the monster view's render budget.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/stage/monster_view.hpp"
#include "src/race/level_encounter.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;

struct EncounterRun : RaceShell {
  LevelEncounter* enc = nullptr;
  explicit EncounterRun(const Json& record) {
    start();
    enc = add_to_run<LevelEncounter>(record, race->encounter_nodes);
  }
  // Holds the runner still at `x` on the spawn platform for `n` steps.
  void hold(double x, int n) {
    for (int i = 0; i < n; ++i) {
      place(Vec2(x, 560));
      steps(1);
    }
  }
};

const Json PURSUER = {{"kind", "pursuer"}, {"x", 200},     {"y", 480},
                      {"trigger_x", 300},  {"end_x", 900}, {"speed", 175}};

TEST(LevelEncounterPursuer, WakesOnlyBetweenTriggerAndEnd) {
  struct Case {
    double x;
    bool wakes;
  } cases[] = {{250, false}, {300, false}, {301, true}, {899, true}, {900, false}, {950, false}};
  for (const Case& k : cases) {
    EncounterRun r(PURSUER);
    r.hold(k.x, 2);
    EXPECT_EQ(r.enc->armed, k.wakes) << k.x;
    if (k.wakes) {
      EXPECT_EQ(r.race->hud->last_toast(), "Monster bangun! Terus lari atau injak kepalanya.");
      EXPECT_TRUE(r.enc->warning);
    }
  }
}

TEST(LevelEncounterPursuer, WarnsThenChasesAndKills) {
  EncounterRun r(PURSUER);
  r.hold(320, 60);  // 1 s of warning: still at the origin, harmless
  EXPECT_TRUE(r.enc->warning);
  EXPECT_EQ(r.enc->position, Vec2(200, 480));
  EXPECT_EQ(r.deaths(), 0);
  r.hold(320, 20);
  EXPECT_FALSE(r.enc->warning);
  EXPECT_GT(r.enc->position.x, 200);
  // Horizontal at 175 px/s, vertical at 75 px/s toward the runner's y − 28.
  double x = r.enc->position.x, y = r.enc->position.y;
  r.hold(320, 6);
  EXPECT_NEAR(r.enc->position.x - x, 175.0 * 6 / 60, 0.5);
  EXPECT_NEAR(r.enc->position.y - y, 75.0 * 6 / 60, 0.5);
  for (int i = 0; i < 90 && r.deaths() == 0; ++i) r.hold(320, 1);
  EXPECT_EQ(r.deaths(), 1);
  EXPECT_EQ(r.race->hud->toast_log().back().rfind("Monster menyusul!", 0), 0u);
  // A respawn puts it back asleep at its origin.
  r.enc->reset();
  EXPECT_FALSE(r.enc->armed);
  EXPECT_EQ(r.enc->position, Vec2(200, 480));
}

TEST(LevelEncounterPursuer, StompPaysAndBounces) {
  EncounterRun r(PURSUER);
  r.hold(320, 75);  // awake and past the warning
  ASSERT_FALSE(r.enc->warning);
  int64_t coins = r.coins();
  Vec2 c = r.enc->position;
  r.place(Vec2(c.x, c.y - 10));
  r.race->player->velocity.y = 300;
  r.steps(1);
  EXPECT_TRUE(r.enc->spent);
  EXPECT_FALSE(r.enc->sprite()->visible());
  EXPECT_EQ(r.coins(), coins + RaceGame::STOMP_COIN);
  EXPECT_LT(r.race->player->velocity.y, 0);
  EXPECT_EQ(r.race->hud->toast_log().back(), "Kena! Jalannya aman lagi.");
  EXPECT_EQ(r.deaths(), 0);
}

TEST(LevelEncounterPursuer, EscapeLeavesItFaded) {
  EncounterRun r(PURSUER);
  r.hold(320, 75);
  r.hold(950, 1);
  EXPECT_TRUE(r.enc->spent);
  EXPECT_DOUBLE_EQ(r.enc->sprite()->modulate.a, 0.25);
  Vec2 at = r.enc->position;
  r.hold(950, 10);
  EXPECT_EQ(r.enc->position, at);
  r.enc->reset();
  EXPECT_DOUBLE_EQ(r.enc->sprite()->modulate.a, 1.0);
  EXPECT_TRUE(r.enc->sprite()->visible());
}

TEST(LevelEncounterPursuer, MonsterRendersAtMostThirtyTimesASecondWhileNear) {
  EncounterRun r(PURSUER);
  MonsterView* view = r.enc->view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->world, 0);
  EXPECT_NE(view->rig, nullptr);
  int before = r.enc->monster_renders;
  r.hold(250, 60);
  int in_second = r.enc->monster_renders - before;
  EXPECT_GE(in_second, 29);
  EXPECT_LE(in_second, 30);
  EXPECT_TRUE(view->render_due());
  before = r.enc->monster_renders;
  r.hold(1100, 30);  // 900 px away: no renders
  EXPECT_EQ(r.enc->monster_renders, before);
  EXPECT_EQ(view->update_mode, engine::UpdateMode::Disabled);
}

TEST(LevelEncounterPendulum, SwingAndReach) {
  // The pivot above the runner: the ball hangs 155 px below it at the bottom of the swing.
  EncounterRun r(Json{{"kind", "pendulum"}, {"x", 400}, {"y", 360}});
  r.hold(100, 1);
  EXPECT_NEAR(r.enc->bob.length(), 155, 1e-6);
  struct Case {
    double runner_x;
    bool dies;
  } cases[] = {{100, false}, {400, true}};
  for (const Case& k : cases) {
    EncounterRun run(Json{{"kind", "pendulum"}, {"x", 400}, {"y", 360}});
    // t = 0 at phase 0: the ball straight below the pivot at (400, 515).
    run.hold(k.runner_x, 1);
    EXPECT_EQ(run.deaths(), k.dies ? 1 : 0) << k.runner_x;
    if (k.dies) {
      EXPECT_EQ(run.race->hud->toast_log().back(), "Tunggu bandul lewat, lalu seberangi bawahnya.");
    }
  }
}

TEST(LevelEncounterGeyser, CycleAndJet) {
  EncounterRun r(Json{{"kind", "geyser"}, {"x", 400}, {"y", 560}});
  struct Step {
    int steps;
    bool warning, hot;
  } timeline[] = {{130, false, false}, {20, true, false}, {50, false, true}, {70, false, false}};
  for (const Step& s : timeline) {
    r.hold(100, s.steps);  // away from the jet
    EXPECT_EQ(r.enc->warning, s.warning) << r.enc->t;
    EXPECT_EQ(r.enc->hot, s.hot) << r.enc->t;
  }
  EXPECT_EQ(r.deaths(), 0);
  EXPECT_EQ(r.enc->piece_rect(), engine::Rect2(375, 415, 50, 145));
  // Standing in the erupting jet kills; every respawn restarts the cycle.
  EncounterRun hot(Json{{"kind", "geyser"}, {"x", 400}, {"y", 560}, {"phase", 3.2}});
  hot.hold(400, 1);
  EXPECT_EQ(hot.deaths(), 1);
  EXPECT_EQ(hot.race->hud->toast_log().back(),
            "Semburan menyala setelah lampu berkedip. Tunggu reda.");
  hot.enc->reset();
  EXPECT_EQ(hot.enc->t, 0);
  EXPECT_FALSE(hot.enc->hot);
}

TEST(LevelEncounterOther, UnknownKindIsAHarmlessBase) {
  EncounterRun r(Json{{"kind", "dragon"}, {"x", 400}, {"y", 560}});
  r.hold(400, 400);
  EXPECT_EQ(r.deaths(), 0);
  EXPECT_FALSE(r.enc->hot);
  EXPECT_EQ(r.enc->view(), nullptr);
  EXPECT_EQ(r.enc->piece_kind(), "dragon");
}

}  // namespace
}  // namespace tumblo::test
