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
#include "src/arena/match/arena_art.hpp"
#include "src/arena/match/arena_bot.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/match/arena_obstacles.hpp"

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
  Render() {
    tree.use_fake_clock();
    device = engine::GlRenderDevice::create_offscreen(1280, 720);
    ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
    ArenaData::set_arenas(load_arena_maps(std::string(TUMBLO_FIXTURE_DIR) + "/arena_match/render.json"));
    ArenaData::set_user_args(engine::Args({"--arena-autopilot"}));
    ArenaData::rng().seed(3);
    ArenaData::new_session({"fx_render"});
    vp = tree.root()->make_child<engine::CanvasViewport>("View");
    vp->set_size(Vec2(1280, 720));
    vp->clear_color = Color(0.55, 0.8, 0.95);  // sky stand-in
    auto s = std::make_unique<ArenaManager>();
    s->setup({{"arena", "fx_render"}});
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
