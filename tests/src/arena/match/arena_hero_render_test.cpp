// The runners of a local match drawn as 3D heroes: an off-screen render of the fixture match at
// 1280 × 720 with settings on a fake display, written under test-output/arena and checked for a
// shaded hero above the player's feet; without a display the flat animal stays.

#include <filesystem>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render3d/gl_viewport_backend.hpp"
#include "src/arena/match/arena_bot.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/match/arena_runner.hpp"
#include "src/stage/cat_view.hpp"
#include "tests/src/services/settings_test_support.hpp"

namespace tumblo::arena {
namespace {

using engine::Color;
using engine::Vec2;

const Color SKY(0.55, 0.8, 0.95);

// The fixture match in a tree with settings; the GL device and 3D backend when `gl`.
struct HeroRender {
  testing::SettingsWorld w{false};
  std::unique_ptr<engine::GlRenderDevice> device;
  std::unique_ptr<engine::GlViewport3DBackend> backend;
  engine::CanvasViewport* vp = nullptr;
  ArenaManager* m = nullptr;
  engine::Image last;

  explicit HeroRender(bool gl, bool with_settings = true, const engine::Json& outfit = nullptr,
                      const std::string& arena = "fx_render", const std::string& maps = "") {
    if (!with_settings) w.settings->free_now();
    if (!outfit.is_null()) w.gs->data()["outfit"] = outfit;
    if (gl) {
      device = engine::GlRenderDevice::create_offscreen(1280, 720);
      if (device) backend = std::make_unique<engine::GlViewport3DBackend>(*device);
    }
    ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
    ArenaData::set_arenas(load_arena_maps(
        maps.empty() ? std::string(TUMBLO_FIXTURE_DIR) + "/arena_match/render.json" : maps));
    ArenaData::set_user_args(engine::Args({"--arena-autopilot"}));
    ArenaData::rng().seed(3);
    ArenaData::new_session({arena});
    vp = w.tree.root()->make_child<engine::CanvasViewport>("View");
    vp->set_size(Vec2(1280, 720));
    vp->clear_color = SKY;
    auto s = std::make_unique<ArenaManager>();
    s->setup({{"arena", arena}});
    m = vp->add_child(std::move(s));
  }
  ~HeroRender() {
    ArenaData::set_user_args({});
    if (device) device->make_current();
    vp->free_now();
    backend.reset();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.tree.iteration(1.0 / 60);
  }
  void shot(const std::string& name) {
    engine::render_sub_viewports(w.tree, *backend);
    vp->render(*device);
    last = vp->read_back(*device);
    const auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "arena";
    std::filesystem::create_directories(dir);
    engine::save_png((dir / (name + ".png")).string(), last);
  }
  Vec2 screen(Vec2 world) const { return m->camera->world_to_screen(world, Vec2(1280, 720)); }
};

// Pixels of a window that are not the sky, and the distinct colours among them (in steps of 1/32).
struct Coverage {
  int covered = 0;
  size_t colours = 0;
};

Coverage coverage(const engine::Image& img, Vec2 from, Vec2 to) {
  Coverage c;
  std::set<int> seen;
  for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y)
    for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x) {
      if (!img.contains(x, y)) continue;
      const Color p = img.get_pixel(x, y);
      if (std::abs(p.r - SKY.r) + std::abs(p.g - SKY.g) + std::abs(p.b - SKY.b) < 0.12) continue;
      ++c.covered;
      seen.insert(static_cast<int>(p.r * 31) << 10 | static_cast<int>(p.g * 31) << 5 |
                  static_cast<int>(p.b * 31));
    }
  c.colours = seen.size();
  return c;
}

TEST(ArenaHeroRender, RunnersAreDrawnAsShadedHeroes) {
  HeroRender r(true);
  if (!r.device) GTEST_SKIP() << "no GL context";
  ASSERT_TRUE(r.m->built);
  ASSERT_FALSE(r.m->runners.empty());
  for (auto* runner : r.m->runners) {
    ASSERT_NE(runner->hero_view(), nullptr) << runner->id;
    ASSERT_NE(runner->picture(), nullptr) << runner->id;
    EXPECT_GT(runner->render_px(), 0);
    EXPECT_EQ(runner->picture()->material != nullptr, r.w.settings->outline_on()) << "outline";
  }
  for (auto* runner : r.m->runners) runner->bot.reset();  // a still crowd around the player
  for (int i = 0; i < 200 && r.m->state == MatchState::COUNTDOWN; ++i) r.frames(1);
  // The player stands on the grass: the pose follows its state.
  r.frames(20);
  EXPECT_EQ(r.m->player->pose(), "idle");
  const int before = r.m->player->renders();
  r.frames(30);
  EXPECT_GT(r.m->player->renders(), before) << "renders at its cadence";
  r.shot("hero_match");
  // A shaded hero between the feet and the tag: well covered, in many tones (the flat animal
  // has four colours).
  const double z = r.m->camera->zoom.x;
  const Vec2 feet = r.screen(r.m->player->position);
  const Coverage c =
      coverage(r.last, feet + Vec2(-60 * z, -135 * z), feet + Vec2(60 * z, -20 * z));
  const double area = 120 * z * 115 * z;
  EXPECT_GT(c.covered, 0.2 * area);
  EXPECT_GT(c.colours, 40u);
  // The player's orange name tag stays above it, lifted for the view: its box round 203 px up.
  EXPECT_DOUBLE_EQ(r.m->player->tag_baseline(), -196);
  bool tag = false;
  for (int dx = -20; dx <= 20 && !tag; ++dx) {
    const Color p =
        r.last.get_pixel(static_cast<int>(feet.x) + dx, static_cast<int>(feet.y - 203 * z));
    tag = std::abs(p.r - 1.0) < 0.08 && std::abs(p.g - 0.604) < 0.08 && std::abs(p.b - 0.235) < 0.08;
  }
  EXPECT_TRUE(tag) << "name tag";
}

TEST(ArenaHeroRender, ThePlayersOutfitReachesItsViewOnly) {
  const engine::Json outfit = {{"hat", "crown"}, {"body", "cape"}, {"glasses", "none"}};
  HeroRender r(false, true, outfit);
  ASSERT_TRUE(r.m->built);
  for (auto* runner : r.m->runners) {
    ASSERT_NE(runner->hero_view(), nullptr);
    ASSERT_NE(runner->hero_view()->cat, nullptr);
    const engine::Json& worn = runner->hero_view()->cat->outfit;
    if (runner->is_player) {
      EXPECT_EQ(runner->outfit(), outfit);
      EXPECT_EQ(engine::str_of(worn, "hat"), "crown");
      EXPECT_EQ(engine::str_of(worn, "body"), "cape");
    } else {
      EXPECT_TRUE(runner->outfit().empty()) << runner->id;
      EXPECT_EQ(engine::str_of(worn, "hat", "none"), "none") << runner->id;
    }
  }
}

TEST(ArenaHeroRender, PictureScaleAndCentreFollowTheRenderWidth) {
  HeroRender r(false);
  for (auto* runner : r.m->runners) {
    const double px = runner->render_px();
    const auto* view = runner->hero_view();
    const double k = 1.05 * 192 / px;
    EXPECT_DOUBLE_EQ(runner->picture()->scale.x, k) << runner->id;
    EXPECT_DOUBLE_EQ(runner->picture()->position.y,
                     -62 - (view->height() - view->width()) * 0.5 * k);
    EXPECT_TRUE(runner->picture()->show_behind_parent) << "the overlay goes over the hero";
  }
}

// A frame of every packaged map a few seconds into play, with the heroes rendered: the tags name
// the runners and the hazards stand in front of them. The pictures are written as
// test-output/arena/local_match_<id>.png.
TEST(ArenaHeroRender, PackagedMapsShowNamedRunners) {
  const std::string maps = engine::data_path(ArenaData::ARENAS_PATH);
  const engine::Json outfit = {{"hat", "crown"}, {"body", "cape"}};
  struct Case {
    const char* id;
    double seconds;    // of play before the frame
    bool player_runs;  // the autopilot carries the player (and the camera) into the course
  };
  const Case cases[] = {{"block_panic", 3.2, false},  {"magma_madness", 6.0, false},
                        {"pirate_panic", 4.5, false}, {"falling_kingdom", 5.0, false},
                        {"jungle_dash", 7.0, true},   {"candy_fort", 9.0, true}};
  for (const auto& k : cases) {
    HeroRender r(true, true, outfit, k.id, maps);
    if (!r.device) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(r.m->built) << k.id;
    if (!k.player_runs) r.m->player->bot.reset();  // the player stands; the bots play
    for (int i = 0; i < 400 && r.m->state == MatchState::COUNTDOWN; ++i) r.frames(1);
    r.frames(static_cast<int>(k.seconds * 60));
    r.shot(std::string("local_match_") + k.id);
    ASSERT_NE(r.m->player->hero_view(), nullptr);
    EXPECT_EQ(engine::str_of(r.m->player->hero_view()->cat->outfit, "hat"), "crown") << k.id;
    // Every runner in sight carries its name in white on its tag.
    int named = 0;
    for (auto* runner : r.m->runners) {
      runner->queue_redraw();
      for (const auto& c : runner->draw_list().commands())
        if (c.op == engine::DrawOp::Text && c.text == runner->tag_text() && !c.text.empty())
          ++named;
    }
    EXPECT_EQ(named, static_cast<int>(r.m->runners.size())) << k.id;
  }
}

TEST(ArenaHeroRender, TheViewNeverChangesTheMatch) {
  // The same seeded match with and without hero views ends in the same places.
  auto play = [](bool views) {
    HeroRender r(false, views);
    r.frames(1);
    std::vector<Vec2> at;
    for (auto* runner : r.m->runners) {
      EXPECT_EQ(runner->hero_view() != nullptr, views);
    }
    r.frames(400);
    for (auto* runner : r.m->runners) at.push_back(runner->position);
    return at;
  };
  const auto with = play(true), without = play(false);
  ASSERT_EQ(with.size(), without.size());
  for (size_t i = 0; i < with.size(); ++i) {
    EXPECT_EQ(with[i].x, without[i].x) << i;
    EXPECT_EQ(with[i].y, without[i].y) << i;
  }
}

TEST(ArenaHeroRender, HeadlessDisplayKeepsTheFlatAnimal) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  tree.root()->add_child(std::make_unique<Settings>(std::make_unique<HeadlessDisplay>()));
  auto* runner = tree.root()->make_child<ArenaRunner>();
  EXPECT_EQ(runner->hero_view(), nullptr);
  EXPECT_EQ(runner->render_px(), 0);
  runner->queue_redraw();
  EXPECT_GE(runner->draw_list().vertices().size(), 40u) << "body, head, eyes and tag";
}

}  // namespace
}  // namespace tumblo::arena
