// Off-screen renders of runs at 1280 × 720 under test-output/race, checked for the colours
// that must be there: platform caps, coins, the runner's outline, the pads and the finish gate.

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/image.hpp"
#include "engine/render/gl_render_device.hpp"
#include "src/data/data_db.hpp"
#include "src/race/collectible_scene.hpp"
#include "src/race/feedback.hpp"
#include "src/race/level_trap.hpp"
#include "src/services/settings.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;

struct RaceRender : OffscreenRace<RaceShell> {
  using OffscreenRace::OffscreenRace;
  Vec2 screen(Vec2 world) const {
    return race->world_camera->world_to_screen(world, Vec2(1280, 720));
  }
  bool has_color(Vec2 c, int half, const Color& want, double tol = 0.07) const {
    return color_near(last, c, half, want, tol);
  }
};

TEST(RaceRender, ALevelOfEveryWorld) {
  constexpr const char* CAPS[5] = {"72d65f", "ffc845", "8fe3ff", "ff8b5c", "ff86b6"};
  for (int w = 0; w < 5; ++w) {
    int index = 0;
    {
      RaceShell probe;
      std::vector<int> levels = DataDB::get(probe.tree)->levels_in_world(w);
      ASSERT_FALSE(levels.empty()) << w;
      index = levels.front();
    }
    RaceRender r(Json{{"level", index}});
    if (!r.device) GTEST_SKIP() << "no GL context";
    ASSERT_NE(r.race, nullptr);
    r.start();
    r.steps(30);
    ASSERT_TRUE(r.shot("world" + std::to_string(w)));
    // The cap of the spawn's platform in the world's accent: the strip under its textured top,
    // 10 px below the top, is the accent darkened by 0.24.
    Vec2 spawn = level_point(r.race->current, "spawn");
    const Color cap = Color::hex(CAPS[w]);
    EXPECT_TRUE(r.has_color(r.screen(spawn + Vec2(40, 10)), 1,
                            Color(cap.r * 0.76, cap.g * 0.76, cap.b * 0.76)))
        << "world " << w;
    // The runner's light outline round the hero picture.
    Vec2 feet = r.screen(r.race->player->global_position());
    EXPECT_TRUE(r.has_color(feet + Vec2(0, -70), 60, Color(1, 0.98, 0.94), 0.05)) << "world " << w;
    // The jump pad's green face and the left pad's pale face.
    const auto& pads = r.race->hud->pads();
    ASSERT_EQ(pads.size(), 3u);
    Color jump = r.last.get_pixel(static_cast<int>(pads[2].centre.x + pads[2].width * 0.3),
                                  static_cast<int>(pads[2].centre.y + pads[2].width * 0.3));
    EXPECT_GT(jump.g, jump.r) << "world " << w;
    EXPECT_GT(jump.g, jump.b) << "world " << w;
    // The camera on the first coin: the coin in its gold.
    CollectibleScene* coin = nullptr;
    for (CollectibleScene* c : r.race->collectibles())
      if (!coin && c->kind == "coin" && !c->collected) coin = c;
    ASSERT_NE(coin, nullptr);
    r.race->world_camera->position = coin->position;
    ASSERT_TRUE(r.shot("world" + std::to_string(w) + "_coin"));
    Vec2 s = r.screen(coin->position + Vec2(0, 4 * std::sin(3 * coin->t) - 1));
    EXPECT_TRUE(r.has_color(s, 6, Color::hex("f6cd79"), 0.08)) << "world " << w;
    EXPECT_TRUE(r.has_color(s, 22, Color::hex("a77535"), 0.08)) << "world " << w;
  }
}

TEST(RaceRender, BossGatePurpleThenLime) {
  RaceRender r(Json{{"level", 0}});
  if (!r.device) GTEST_SKIP() << "no GL context";
  r.start();
  Vec2 f = level_point(r.race->current, "finish");
  r.race->boss_defeated = false;
  r.place(f - Vec2(150, 0));
  r.steps(90);
  ASSERT_TRUE(r.shot("gate_locked"));
  Vec2 arc_top = r.screen(f - Vec2(0, 43 + 45));
  EXPECT_TRUE(r.has_color(arc_top, 4, Color::hex("b18cf6"), 0.08));
  EXPECT_FALSE(r.has_color(arc_top, 4, Color::hex("f3cb7c"), 0.05));
  r.race->boss_defeated = true;
  r.steps(1);
  ASSERT_TRUE(r.shot("gate_open"));
  EXPECT_TRUE(r.has_color(arc_top, 4, Color::hex("f3cb7c"), 0.08));
}

// The draw calls of the run screen's own pass in colour `c` (any alpha).
std::vector<engine::DrawCommand> calls_in(RaceGame& g, const Color& c) {
  g.queue_redraw();
  std::vector<engine::DrawCommand> out;
  for (const engine::DrawCommand& k : g.draw_list().commands())
    if (std::abs(k.color.r - c.r) < 1e-3 && std::abs(k.color.g - c.g) < 1e-3 &&
        std::abs(k.color.b - c.b) < 1e-3)
      out.push_back(k);
  return out;
}

TEST(RaceRender, CheckpointFlags) {
  RaceRender r(Json{{"level", 0}});
  ASSERT_NE(r.race, nullptr);
  RaceGame& g = *r.race;
  r.start();
  r.steps(60);  // past the countdown's words
  ASSERT_TRUE(level_has_point(g.current, "checkpoint"));
  const Vec2 q = level_point(g.current, "checkpoint");
  const Color open = Color::hex("ffb43c");
  const Color rim(open.r * 0.7, open.g * 0.7, open.b * 0.7);
  g.elapsed = 0.3;
  // A halo pulsing round a flag not yet taken; a 2 px outline 30 % darker round the pennant;
  // the squashed shadow disc.
  auto halo = [&] {
    for (const engine::DrawCommand& k : calls_in(g, open))
      if (k.op == engine::DrawOp::Circle && k.rect.size.x > 60) return k;
    return engine::DrawCommand{engine::DrawOp::Line, {}, {}, {}, nullptr, 0, 0};
  };
  const double u = 0.5 + 0.5 * std::sin(4 * 0.3);
  engine::DrawCommand h = halo();
  ASSERT_EQ(h.op, engine::DrawOp::Circle);
  EXPECT_NEAR(h.rect.size.x, 2 * (34 + 8 * u), 0.5);
  EXPECT_NEAR(h.color.a, 0.1 + 0.08 * u, 1e-6);
  EXPECT_FALSE(calls_in(g, rim).empty());
  EXPECT_FALSE(calls_in(g, Color::hex("3b3f6b")).empty());
  if (r.device) {
    r.race->world_camera->position = q - Vec2(0, 40);
    ASSERT_TRUE(r.shot("checkpoint_flag"));
    // The pennant's darker edge at its tip (the shadow lies under the platform's cap).
    const Vec2 tip = r.screen(q + Vec2(48, -66 + 4 * std::sin(6 * 0.3)));
    EXPECT_TRUE(r.has_color(tip, 3, rim, 0.08));
  }
  // Under reduced motion: no halo and a still pennant.
  Settings::get(r.tree)->set_value("motion", false);
  auto pennant = [&](double t) {
    g.elapsed = t;
    std::vector<Vec2> pts;
    g.queue_redraw();
    const engine::DrawList& list = g.draw_list();
    for (const engine::DrawCommand& k : list.commands())
      if (k.op == engine::DrawOp::Polygon && std::abs(k.color.r - open.r) < 1e-3)
        for (uint32_t i = 0; i < k.vertex_count; ++i)
          pts.emplace_back(list.vertices()[k.first_vertex + i].x,
                           list.vertices()[k.first_vertex + i].y);
    return pts;
  };
  EXPECT_EQ(halo().op, engine::DrawOp::Line);
  const std::vector<Vec2> still = pennant(0.3);
  ASSERT_FALSE(still.empty());
  EXPECT_EQ(pennant(0.55), still);
  Settings::get(r.tree)->set_value("motion", true);
  EXPECT_NE(pennant(0.55), still);
  // Taken flags turn lime and lose their halo.
  g.checkpoint_used = g.checkpoint2_used = true;
  EXPECT_EQ(halo().op, engine::DrawOp::Line);
  EXPECT_FALSE(calls_in(g, Color::hex("f3cb7c")).empty());
}

// The texts of a trap's own drawing pass.
std::vector<engine::DrawCommand> texts_of(LevelTrap& t) {
  t.queue_redraw();
  std::vector<engine::DrawCommand> out;
  for (const engine::DrawCommand& k : t.draw_list().commands())
    if (k.op == engine::DrawOp::Text) out.push_back(k);
  return out;
}

// The misleading arrow asks "FINISH?" above its shaft; a sleeper not yet woken snores "z Z" over
// its head, and stops once the runner wakes it.
TEST(RaceRender, TheArrowsQuestionAndTheSleepersSnore) {
  RaceRender r(Json{{"level", 0}});
  ASSERT_NE(r.race, nullptr);
  r.start();
  r.steps(60);
  const Vec2 arrow_at(2600, 420), sleeper_at(2760, 500);
  auto* arrow = r.add_to_run<LevelTrap>(Json{{"kind", "misleading_arrow"},
                                             {"x", arrow_at.x},
                                             {"y", arrow_at.y},
                                             {"w", 80},
                                             {"h", 24},
                                             {"direction", -1}},
                                        r.race->trap_nodes);
  auto* sleeper = r.add_to_run<LevelTrap>(Json{{"kind", "enemy_ambush"},
                                               {"x", sleeper_at.x},
                                               {"y", sleeper_at.y},
                                               {"w", 48},
                                               {"h", 30},
                                               {"mode", "sleep"}},
                                          r.race->trap_nodes);
  const Color gold = Color::hex("ffd369"), snore = Color::hex("a6b9d5");
  std::vector<engine::DrawCommand> t = texts_of(*arrow);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "FINISH?");
  EXPECT_NEAR(t[0].color.r, gold.r, 1e-3);
  EXPECT_NEAR(t[0].color.g, gold.g, 1e-3);
  EXPECT_NEAR(t[0].color.b, gold.b, 1e-3);
  EXPECT_NEAR(t[0].rect.position.x, -5, 2);  // starts at x = -5 ...
  EXPECT_NEAR(t[0].rect.end().y, -10, 6);    // ... and stands on the line y = -10
  t = texts_of(*sleeper);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "z Z");
  EXPECT_NEAR(t[0].color.r, snore.r, 1e-3);
  EXPECT_NEAR(t[0].color.b, snore.b, 1e-3);
  EXPECT_NEAR(t[0].rect.position.x, 24, 2);
  EXPECT_NEAR(t[0].rect.end().y, -12, 6);
  if (r.device) {
    r.race->world_camera->position = Vec2(2700, 450);
    ASSERT_TRUE(r.shot("arrow_and_sleeper"));
    // The question in gold above the arrow's shaft, the snore in pale blue over the sleeper.
    EXPECT_TRUE(r.has_color(r.screen(arrow_at + Vec2(22, -15)), 14, gold, 0.08));
    EXPECT_FALSE(r.has_color(r.screen(arrow_at + Vec2(100, -15)), 4, gold, 0.08));
    EXPECT_TRUE(r.has_color(r.screen(sleeper_at + Vec2(34, -18)), 14, snore, 0.08));
  }
  // Woken, the sleeper warns instead.
  sleeper->activate();
  EXPECT_TRUE(texts_of(*sleeper).empty());
  // An ambusher never snores.
  auto* ambusher = r.add_to_run<LevelTrap>(
      Json{{"kind", "enemy_ambush"}, {"x", 2900}, {"y", 500}, {"w", 48}, {"h", 30}},
      r.race->trap_nodes);
  EXPECT_TRUE(texts_of(*ambusher).empty());
}

TEST(RaceRender, TheTrollKing) {
  int index = -1;
  {
    RaceShell probe;
    DataDB* db = DataDB::get(probe.tree);
    for (int i = 0; i < db->level_count() && index < 0; ++i)
      if (LevelRef l = db->get_level(i); l && level_is_boss(*l)) index = i;
  }
  ASSERT_GE(index, 0);
  RaceRender r(Json{{"level", index}});
  if (!r.device) GTEST_SKIP() << "no GL context";
  r.start();
  Vec2 f = level_point(r.race->current, "finish");
  r.place(f - Vec2(420, 0));
  r.steps(100);
  r.race->world_camera->position = f - Vec2(200, 100);
  ASSERT_TRUE(r.shot("boss"));
  Vec2 boss = f - Vec2(220, 0);
  bool crown = false, locked = false;
  for (int dx = -40; dx <= 40 && !crown; dx += 2)
    for (int dy = -40; dy <= 40 && !crown; dy += 2)
      crown =
          r.has_color(r.screen(Vec2(boss.x + dx, 450 - 50 + dy)), 0, Color::hex("ffd369"), 0.06);
  locked = r.has_color(r.screen(f - Vec2(0, 88)), 4, Color::hex("b18cf6"), 0.08);
  EXPECT_TRUE(crown);
  EXPECT_TRUE(locked);
}

TEST(RaceRender, EveryStamp) {
  RaceRender r(Json{{"level", 0}});
  if (!r.device) GTEST_SKIP() << "no GL context";
  r.start();
  r.steps(10);
  if (!Feedback::atlas()) GTEST_SKIP() << "no feedback atlas in the asset tree";
  RaceGame* g = r.race;
  g->particles.clear();
  Vec2 centre = g->world_camera->view_center(Vec2(1280, 720));
  for (int e = 0; e <= static_cast<int>(FeedbackEvent::CLEAR); ++e) {
    Vec2 at = centre + Vec2(-240 + 80 * e, -60);
    Feedback::emit(g->particles, at, static_cast<FeedbackEvent>(e), 2, 28, true);
  }
  dynamic_cast<engine::CanvasItem*>(g->find("Stamps"))->queue_redraw();
  ASSERT_TRUE(r.shot("stamps"));
  for (const ParticleRecord& p : g->particles) {
    if (p.shape != Feedback::PUFF) continue;  // the puffs' soft centres show their tint
    Color want = p.color;
    EXPECT_TRUE(r.has_color(r.screen(p.p), 3, want, 0.35)) << p.p.x;
  }
  // A coin ring (drawn from the opening cell at birth) round its point.
  bool ring = false;
  Vec2 coin = r.screen(centre + Vec2(-240 + 80 * 2, -60));
  for (int dx = -30; dx <= 30 && !ring; ++dx)
    ring = r.has_color(coin + Vec2(dx, 0), 0, Color::hex("ffd16e"), 0.3);
  EXPECT_TRUE(ring);
}

}  // namespace
}  // namespace tumblo::test
