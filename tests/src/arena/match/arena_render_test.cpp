// An off-screen render of a fixture match at 1280 × 720 under test-output/arena, checked for the
// tile art above the collision top, the player's name tag and shield ring, a cannon's target
// marker and the lava.

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/gl_render_device.hpp"
#include "src/arena/match/ability_system.hpp"
#include "src/arena/match/arena_art.hpp"
#include "src/arena/match/arena_bot.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/match/arena_obstacles.hpp"
#include "src/arena/match/arena_rules.hpp"

namespace tumblo::arena {
namespace {

using engine::Color;
using engine::Vec2;

struct Render {
  engine::SceneTree tree;
  engine::CanvasViewport* vp = nullptr;
  ArenaManager* m = nullptr;
  std::unique_ptr<engine::GlRenderDevice> device;
  engine::Image last;
  explicit Render(const std::string& arena = "fx_render", const std::string& maps = "render.json") {
    tree.use_fake_clock();
    device = engine::GlRenderDevice::create_offscreen(1280, 720);
    ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
    ArenaData::set_arenas(
        load_arena_maps(std::string(TUMBLO_FIXTURE_DIR) + "/arena_match/" + maps));
    ArenaData::set_user_args(engine::Args({"--arena-autopilot"}));
    ArenaData::rng().seed(3);
    ArenaData::new_session({arena});
    vp = tree.root()->make_child<engine::CanvasViewport>("View");
    vp->set_size(Vec2(1280, 720));
    vp->clear_color = Color(0.55, 0.8, 0.95);  // sky stand-in
    auto s = std::make_unique<ArenaManager>();
    s->setup({{"arena", arena}});
    m = vp->add_child(std::move(s));
  }
  ~Render() {
    ArenaData::set_user_args({});
    if (device) device->make_current();
    vp->free_now();
  }
  void shot(const std::string& name) {
    vp->render(*device);
    last = vp->read_back(*device);
    auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "arena";
    std::filesystem::create_directories(dir);
    engine::save_png((dir / (name + ".png")).string(), last);
  }
  Vec2 screen(Vec2 world) const { return m->camera->world_to_screen(world, Vec2(1280, 720)); }
  Color at(Vec2 p) const { return last.get_pixel(static_cast<int>(p.x), static_cast<int>(p.y)); }
  bool near(Vec2 p, int half, const Color& want, double tol = 0.08) const {
    for (int y = static_cast<int>(p.y) - half; y <= static_cast<int>(p.y) + half; ++y)
      for (int x = static_cast<int>(p.x) - half; x <= static_cast<int>(p.x) + half; ++x) {
        if (x < 0 || y < 0 || x >= last.width || y >= last.height) continue;
        const Color c = last.get_pixel(x, y);
        if (std::abs(c.r - want.r) < tol && std::abs(c.g - want.g) < tol && std::abs(c.b - want.b) < tol)
          return true;
      }
    return false;
  }
};

bool same(Color a, Color b, double tol = 0.08) {
  return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

TEST(ArenaRender, FixtureMatchFrame) {
  Render r;
  if (!r.device) GTEST_SKIP() << "no GL context";
  ASSERT_TRUE(r.m->built);
  for (auto* runner : r.m->runners) runner->bot.reset();  // a still crowd: nothing hides the marker
  for (int i = 0; i < 200 && r.m->state == MatchState::COUNTDOWN; ++i) r.tree.iteration(1.0 / 60);
  r.m->player->shield = 5;
  for (int i = 0; i < 8; ++i) r.tree.iteration(1.0 / 60);
  auto* cannon = dynamic_cast<Cannon*>(r.m->obstacles[0].get());
  ASSERT_NE(cannon, nullptr);
  ASSERT_FALSE(cannon->balls.empty());
  r.shot("fixture_match");
  const Color magenta(1, 0, 1), sky(0.55, 0.8, 0.95);
  // The grass tile art: its green surface band round the collision top, sky above the art, no
  // magenta box anywhere.
  const Vec2 top = r.screen(Vec2(1.5 * 128, 7 * 128));
  const double z = r.m->camera->zoom.x;
  const Color c = r.at(top + Vec2(0, -6 * z));
  EXPECT_GT(c.g, c.r) << "grass band";
  EXPECT_GT(c.g, c.b) << "grass band";
  EXPECT_TRUE(same(r.at(top + Vec2(0, -34 * z)), sky));
  EXPECT_FALSE(r.near(Vec2(640, 360), 640, magenta, 0.05)) << "a missing picture";
  // The player's orange name tag about 157 px above its feet; the violet shield ring at 62 px
  // round (0, −50).
  const Vec2 feet = r.screen(r.m->player->position);
  EXPECT_TRUE(r.near(feet + Vec2(0, -157 * z), 3, Color::hex("ff9a3c")));
  EXPECT_TRUE(r.near(feet + Vec2(62 * z, -50 * z), 3, Color(0.6, 0.45, 1.0), 0.2));
  // The target marker's red cross at its target.
  const Vec2 target = r.screen(cannon->balls[0].target);
  EXPECT_TRUE(r.near(target + Vec2(0, -6 * z), 4, Color(1, 0.3, 0.25), 0.15));
  // Lava art below its level: warm, red over blue.
  const Color lava = r.at(r.screen(Vec2(12 * 128, 9 * 128 + 40)));
  EXPECT_GT(lava.r, 0.8);
  EXPECT_LT(lava.b, 0.4);
}

// Each hazard kind over a runner in one frame: a push wall, a cannon ball and its target
// marker, a geyser's column, water and lava. The runners are painted pure green; the frame is
// rendered once without the hazards (green at every probe) and once with them (the hazard's
// colour at every probe). The hazards are put in the world but not in the obstacle list, so they
// strike nobody and stand still.
TEST(ArenaRender, HazardsAreDrawnOverTheRunners) {
  Render r("fx_layers", "looks.json");
  if (!r.device) GTEST_SKIP() << "no GL context";
  ASSERT_TRUE(r.m->built);
  for (int i = 0; i < 200 && r.m->state == MatchState::COUNTDOWN; ++i) r.tree.iteration(1.0 / 60);
  // The map's own hazards go: the rule-made wall and geyser are freed, the rest hidden.
  r.m->data.rules = engine::Json::object();
  for (const auto& ref : r.m->obstacles)
    if (ObstacleBase* o = ref.get()) {
      o->set_visible(false);
      if (dynamic_cast<PushWall*>(o) || dynamic_cast<Geyser*>(o)) o->free_self();
    }
  r.m->lava = nullptr;
  const Color green(0, 1, 0);
  const double xs[] = {1.5, 4.5, 7.5, 10.5, 13.5, 16.5};
  std::vector<ArenaRunner*> crowd;
  for (size_t i = 0; i < r.m->runners.size(); ++i) {
    ArenaRunner* runner = r.m->runners[i];
    runner->bot.reset();
    if (i >= std::size(xs)) {
      runner->set_visible(false);
      continue;
    }
    runner->body_color = green;
    runner->species = "frog";  // no tail or ears beside the body
    runner->position = Vec2(xs[i] * 128, 7 * 128 - 4);
    runner->reset_interpolation();
    crowd.push_back(runner);
  }
  ASSERT_EQ(crowd.size(), 6u);
  for (int i = 0; i < 240; ++i) r.tree.iteration(1.0 / 60);  // the camera settles on its target

  // The hazards, each over one runner, not in the obstacle list.
  engine::Node2D* world = r.m->world;
  std::vector<engine::Node2D*> hazards;
  auto wall = std::make_unique<PushWall>("Wall");
  wall->setup({{"dir", -1},
               {"speed", 0},
               {"pattern", "XX"},
               {"x", 1.5},
               {"floor_y", 7},
               {"x_min", 0},
               {"x_max", 18}},
              r.m);
  hazards.push_back(world->add_child(std::move(wall)));
  auto cannon = std::make_unique<Cannon>("Cannon");
  cannon->setup(
      {{"x", 17}, {"y", 6}, {"dir", -1}, {"interval", 99}, {"flight", 2.5}, {"start", 99}}, r.m);
  Cannon* gun = world->add_child(std::move(cannon));
  hazards.push_back(gun);
  gun->fire(crowd[1]->position + Vec2(-30, 4));  // left of the belly: the ball crosses the fur
  while (gun->balls.front().vel.y < 0 || gun->balls.front().pos.y < crowd[1]->position.y - 50)
    gun->step(1.0 / 240);
  hazards.push_back(gun->balls.front().picture.get());
  hazards.push_back(gun->balls.front().marker.get());
  auto geyser = std::make_unique<Geyser>("Geyser");
  geyser->setup({{"x", 7.5}, {"y", 7}, {"warning", 0.1}, {"active", 50}, {"height", 3}}, r.m);
  geyser->step(0.5);
  hazards.push_back(world->add_child(std::move(geyser)));
  auto water = std::make_unique<Water>("Water");
  water->setup({{"x0", 10}, {"x1", 11}, {"y", 6.9}}, r.m);
  hazards.push_back(world->add_child(std::move(water)));
  // The lava spans 26 tiles: placed so that it ends under runner 4 and leaves runner 5 alone.
  auto lava = std::make_unique<Lava>("Lava");
  lava->setup({{"start_y", 6.9}, {"cap_y", 6.9}, {"speed", 0}}, r.m);
  Lava* pool = world->add_child(std::move(lava));
  pool->position.x = crowd[4]->position.x + 64 - 26 * 128;
  hazards.push_back(pool);

  const double z = r.m->camera->zoom.x;
  const Vec2 ball_at = r.screen(gun->balls.front().pos);
  const Vec2 target_at = r.screen(gun->balls.front().target);
  auto body = [&](size_t i) { return r.screen(crowd[i]->position) + Vec2(-20 * z, -40 * z); };
  auto feet = [&](size_t i) { return r.screen(crowd[i]->position) + Vec2(-20 * z, -5 * z); };
  auto runner_ink = [&](Vec2 p) {  // the green body or its darker feet
    const Color c = r.at(p);
    return c.g > 0.6 && c.r < 0.2 && c.b < 0.2;
  };
  const Vec2 probes[] = {body(0), ball_at, body(2), feet(3), feet(4), body(5)};
  const char* names[] = {"push wall", "cannon ball", "geyser column", "water", "lava", "nothing"};

  for (auto* h : hazards) h->set_visible(false);
  r.tree.iteration(1.0 / 60);
  r.shot("hazard_layers_before");
  for (size_t i = 0; i < std::size(probes); ++i) {
    if (i == 1) continue;  // the ball crosses the belly or the fur
    EXPECT_TRUE(runner_ink(probes[i])) << "runner under the " << names[i];
  }
  EXPECT_FALSE(same(r.at(ball_at), Color(0.55, 0.8, 0.95))) << "the ball's place is on the runner";

  for (auto* h : hazards) h->set_visible(true);
  r.tree.iteration(1.0 / 60);
  r.shot("hazard_layers");
  for (size_t i = 0; i + 1 < std::size(probes); ++i)
    EXPECT_FALSE(runner_ink(probes[i])) << names[i] << " drawn under the runner";

  const Color block = r.at(probes[0]);
  EXPECT_GT(block.r, 0.8) << "push wall block";
  EXPECT_LT(block.b, 0.45);
  const Color ball = r.at(probes[1]);
  EXPECT_LT(ball.r, 0.5) << "cannon ball";
  EXPECT_LT(ball.g, 0.55);
  const Color magma = r.at(probes[2]);
  EXPECT_GT(magma.r, 0.85) << "magma column";
  const Color water_c = r.at(probes[3]);
  EXPECT_GT(water_c.b, water_c.r) << "water";
  const Color hot = r.at(probes[4]);
  EXPECT_GT(hot.r, 0.6) << "lava";
  EXPECT_GT(hot.r, 2 * hot.b) << "lava";
  EXPECT_TRUE(runner_ink(probes[5])) << "a runner without a hazard stays in sight";
  // The target marker's red cross over runner 1's feet.
  bool cross = false;
  for (int dy = -4; dy <= 4 && !cross; ++dy)
    for (int dx = -4; dx <= 4 && !cross; ++dx) {
      const Color c = r.at(target_at + Vec2(dx, -6 * z + dy));
      cross = c.r > 0.7 && c.g < 0.5 && c.b < 0.4;
    }
  EXPECT_TRUE(cross) << "target marker over the runner";
}

// The banana peel: two yellow flaps outlined in brown, a cream centre and a brown stem.
TEST(ArenaRender, BananaPeelHasABrownOutline) {
  Render r;
  if (!r.device) GTEST_SKIP() << "no GL context";
  ASSERT_TRUE(r.m->built);
  for (int i = 0; i < 200 && r.m->state == MatchState::COUNTDOWN; ++i) r.tree.iteration(1.0 / 60);
  for (auto* runner : r.m->runners) {
    runner->bot.reset();
    runner->set_visible(false);
  }
  auto made = std::make_unique<BananaPeel>("BananaPeel");
  made->setup(engine::Json{{"x", 0}, {"y", 0}}, r.m);
  made->position = r.m->player->position + Vec2(0, -2);
  BananaPeel* peel = r.m->world->add_child(std::move(made));  // drawn, never stepped
  r.tree.iteration(1.0 / 60);
  const Color brown(0.45, 0.28, 0.1), yellow(1, 0.85, 0.2);
  int outlines = 0;
  for (const engine::DrawCommand& k : peel->draw_list().commands())
    outlines += k.op == engine::DrawOp::Polyline && same(k.color, brown, 1e-3);
  EXPECT_EQ(outlines, 2);
  // A close look: the camera on the peel at four times the size.
  r.m->camera->zoom = Vec2(4, 4);
  r.m->camera->position = peel->position + Vec2(0, -10);
  r.shot("banana_peel");
  const double z = r.m->camera->zoom.x;
  const Vec2 at = r.screen(peel->position);
  // Brown along each flap's long edge, yellow inside it.
  for (const double side : {-1.0, 1.0}) {
    EXPECT_TRUE(r.near(at + Vec2(side * 13 * z, -8 * z), 1, brown, 0.1)) << side;
    EXPECT_TRUE(r.near(at + Vec2(side * 9 * z, -5 * z), 1, yellow, 0.1)) << side;
  }
}

TEST(ArenaRender, FlatAnimalCommandsHeadless) {
  ArenaRunner runner;
  SessionRosterEntry e{"you", "Kamu", "cat", "ffa04a", false, 24};
  runner.setup(e, nullptr);
  runner.shield = 2;
  runner.queue_redraw();
  // Drawn without a device: body, belly, head, eyes, shield disc and ring, tag and its arrow.
  const auto& list = runner.draw_list();
  EXPECT_GE(list.vertices().size(), 40u);
  bool orange_body = false;
  for (const auto& v : list.vertices())
    orange_body |= v.color == engine::Color::hex("ffa04a").to_rgba8();
  EXPECT_TRUE(orange_body);
}

}  // namespace
}  // namespace tumblo::arena
