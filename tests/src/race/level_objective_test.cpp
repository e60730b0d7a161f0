#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/race/level_objective.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;

struct ObjectiveRun : RaceShell {
  LevelObjective* obj = nullptr;
  explicit ObjectiveRun(Json record) {
    start();
    auto o = std::make_unique<LevelObjective>();
    o->game = race;
    o->data = std::move(record);
    obj = race->world->add_child(std::move(o));
    race->objective = obj;
  }
};

TEST(LevelObjectiveRunes, TouchActivatesAndTheLastOpensTheGate) {
  ObjectiveRun r(Json{{"mode", "rune"},
                      {"points", {{200, 520}, {300, 520}, {400, 520}}},
                      {"hold", 0.01},
                      {"label", "Segel"}});
  EXPECT_EQ(r.obj->status(), "Segel 0/3");
  EXPECT_FALSE(r.obj->is_open());
  r.place(Vec2(200, 560));
  r.steps(1);
  EXPECT_TRUE(r.obj->activated[0]);
  EXPECT_EQ(r.race->hud->last_toast(), "Segel 1/3");
  // The finish refuses while the gate is closed, toasting the status.
  Vec2 f = level_point(r.race->current, "finish");
  r.place(f);
  r.steps(2);
  EXPECT_FALSE(r.race->finished);
  EXPECT_EQ(r.race->hud->last_toast(), "Buka gerbang: Segel 1/3");
  r.place(Vec2(300, 560));
  r.steps(1);
  r.place(Vec2(400, 560));
  r.steps(1);
  EXPECT_TRUE(r.obj->is_open());
  EXPECT_EQ(r.race->hud->last_toast(), "Gerbang terbuka!");
  r.place(f);
  r.steps(2);
  EXPECT_TRUE(r.race->finished);
}

TEST(LevelObjectivePads, HoldDrainAndNoChargeInTheAir) {
  ObjectiveRun r(
      Json{{"mode", "pad"}, {"points", {{300, 560}}}, {"hold", 0.12}, {"label", "Pelat"}});
  r.place(Vec2(300, 560));
  r.steps(6);  // 0.1 s standing (the first step reads the floor of the last slide)
  EXPECT_FALSE(r.obj->activated[0]);
  double charged = r.obj->charge[0];
  EXPECT_GT(charged, 0.05);
  r.place(Vec2(200, 560));
  r.steps(1);  // off the plate: drains at twice the rate
  EXPECT_NEAR(r.obj->charge[0], std::max(0.0, charged - 2.0 / 60), 1e-9);
  r.place(Vec2(300, 560));
  r.steps(8);
  EXPECT_TRUE(r.obj->activated[0]);
  // Jumping over a plate never charges it.
  ObjectiveRun air(Json{{"mode", "pad"}, {"points", {{300, 560}}}, {"label", "Pelat"}});
  air.place(Vec2(300, 500));
  air.steps(1);
  EXPECT_EQ(air.obj->charge[0], 0.0);
  // No points: open from the start.
  ObjectiveRun none(Json{{"mode", "rune"}, {"points", Json::array()}, {"label", "Segel"}});
  EXPECT_TRUE(none.obj->is_open());
  EXPECT_EQ(none.obj->status(), "Segel 0/0");
}

}  // namespace
}  // namespace tumblo::test
