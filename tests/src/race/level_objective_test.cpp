#include <memory>
#include <utility>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/draw_list.hpp"
#include "src/race/level_objective.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Color;
using engine::DrawOp;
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

// The texts the objective draws, with their colours.
std::vector<std::pair<std::string, Color>> texts_of(LevelObjective& o) {
  o.queue_redraw();
  std::vector<std::pair<std::string, Color>> out;
  for (const engine::DrawCommand& c : o.draw_list().commands())
    if (c.op == DrawOp::Text) out.emplace_back(c.text, c.color);
  return out;
}

TEST(LevelObjectiveCounter, TextInBothStatesAndRoundedPlates) {
  OffscreenRace<ObjectiveRun> r(
      Json{{"mode", "rune"}, {"points", {{200, 520}, {300, 520}}}, {"hold", 0.01}, {"label", "Rune"}});
  const Color world = Color::hex(LevelObjective::COLORS[0]);
  auto texts = texts_of(*r.obj);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].first, "0/2");
  EXPECT_EQ(texts[0].second, world);
  EXPECT_EQ(r.obj->counter_text(), "0/2");
  // The counter on screen: the text in the world colour inside the dark disc.
  const Vec2 counter = level_point(r.race->current, "finish") - Vec2(0, 96);
  auto shoot = [&](const std::string& name) {
    r.race->world_camera->position = counter;
    r.obj->queue_redraw();
    EXPECT_TRUE(r.shot(name));
    return r.race->world_camera->world_to_screen(counter, Vec2(1280, 720));
  };
  if (r.device) {
    const Vec2 c = shoot("objective_counter_closed");
    EXPECT_TRUE(color_near(r.last, c + Vec2(-6, 0), 10, world, 0.08));
    EXPECT_TRUE(color_near(r.last, c + Vec2(0, 30), 4, Color::hex("263b4a"), 0.05));
  }
  r.place(Vec2(200, 560));
  r.steps(1);
  EXPECT_EQ(texts_of(*r.obj)[0].first, "1/2");
  r.place(Vec2(300, 560));
  r.steps(1);
  ASSERT_TRUE(r.obj->is_open());
  texts = texts_of(*r.obj);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].first, "OK");
  EXPECT_EQ(texts[0].second, world);
  if (r.device) {
    const Vec2 c = shoot("objective_counter_open");
    EXPECT_TRUE(color_near(r.last, c + Vec2(-4, -2), 8, world, 0.08));
  }

  // Pads: the plate is a box with corner radius 3, darkened until it is activated.
  ObjectiveRun pads(Json{{"mode", "pad"}, {"points", {{300, 560}}}, {"label", "Pelat"}});
  auto plate = [&] {
    pads.obj->queue_redraw();
    for (const engine::DrawCommand& c : pads.obj->draw_list().commands())
      if (c.op == DrawOp::StyleBox && std::abs(c.rect.size.x - 56) < 1e-6) return c;
    return engine::DrawCommand{DrawOp::Line, {}, {}, {}, nullptr, 0, 0};
  };
  engine::DrawCommand dim = plate();
  ASSERT_EQ(dim.op, DrawOp::StyleBox);
  EXPECT_NEAR(dim.rect.size.y, 8, 1e-6);
  EXPECT_NEAR(dim.rect.position.y, 560 - 13, 1e-6);
  // A rounded box has more than the four corners of a plain one.
  EXPECT_GT(dim.vertex_count, 4u);
  pads.place(Vec2(300, 560));
  pads.steps(4);
  ASSERT_TRUE(pads.obj->activated[0]);
  engine::DrawCommand lit = plate();
  ASSERT_EQ(lit.op, DrawOp::StyleBox);
  EXPECT_NEAR(lit.rect.position.y, 560 - 9, 1e-6);  // pressed 4 px
}

}  // namespace
}  // namespace tumblo::test
