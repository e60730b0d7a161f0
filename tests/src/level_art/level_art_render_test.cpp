// Off-screen renders of the run screen of every classic world at 1280 × 720 under
// test-output/level_art, checked for the art where it belongs: the scenery picture in the sky,
// the skyline landmark, the pit in a gap, a parallax prop and a gateway.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/gl_render_device.hpp"
#include "src/data/data_db.hpp"
#include "src/level/art/ambient_particles.hpp"
#include "src/level/art/classic_backdrop.hpp"
#include "src/level/art/level_parallax.hpp"
#include "src/level/art/level_scenery.hpp"
#include "src/level/art/world_art.hpp"
#include "src/race/classic_art.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;

constexpr Vec2 VIEW{1280, 720};

double diff(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

struct ArtRender : RaceShell {
  std::unique_ptr<engine::GlRenderDevice> device;
  engine::Image last;
  explicit ArtRender(Json params) : RaceShell(std::move(params)) {
    device = engine::GlRenderDevice::create_offscreen(1280, 720);
  }
  ~ArtRender() {
    if (device) device->make_current();
    gui->free_now();
  }
  ClassicArt& art() { return dynamic_cast<ClassicArt&>(*race->art); }
  engine::Image shot(const std::string& name = {}) {
    host->set_wipe(0);
    gui->render(*device);
    last = gui->read_back(*device);
    if (!name.empty()) {
      auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "level_art";
      std::filesystem::create_directories(dir);
      engine::save_png((dir / (name + ".png")).string(), last);
    }
    return last;
  }
  Vec2 screen(const engine::CanvasItem& item, Vec2 local) const {
    return race->world_camera->world_to_screen(item.to_global(local), VIEW);
  }
  Color at(const engine::Image& img, Vec2 p) const {
    return img.get_pixel(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
  }
  // The largest colour change between two renders over a small square.
  double changed(const engine::Image& a, const engine::Image& b, Vec2 c, int half = 3) const {
    double worst = 0;
    for (int y = static_cast<int>(c.y) - half; y <= static_cast<int>(c.y) + half; ++y)
      for (int x = static_cast<int>(c.x) - half; x <= static_cast<int>(c.x) + half; ++x)
        if (x >= 0 && y >= 0 && x < a.width && y < a.height)
          worst = std::max(worst, diff(a.get_pixel(x, y), b.get_pixel(x, y)));
    return worst;
  }
  // Renders with `item` hidden and shown; answers both.
  std::pair<engine::Image, engine::Image> toggled(engine::CanvasItem& item) {
    item.set_visible(false);
    engine::Image off = shot();
    item.set_visible(true);
    engine::Image on = shot();
    return {off, on};
  }
};

// Landmark of each world's skyline tile (local px) and the first gateway column's height above
// a block top.
constexpr Vec2 LANDMARKS[5] = {{1180, 120}, {895, 210}, {420, 310}, {300, 250}, {700, 300}};

// A screen point of the tile's landmark, over the repeats of the tile.
std::optional<Vec2> landmark_on_screen(ArtRender& r, const engine::CanvasItem& far, Vec2 p) {
  for (int k = -3; k <= 6; ++k) {
    Vec2 s = r.screen(far, p + Vec2(WorldArt::FAR_TILE * k, 0));
    if (s.x > 20 && s.x < 1260 && s.y > 20 && s.y < 700) return s;
  }
  return std::nullopt;
}

// The first gap between two ground blocks after the spawn: its middle x, or nothing.
std::optional<double> first_gap(const LevelData& level) {
  std::vector<engine::Rect2> ground;
  for (const engine::Rect2& p : level_platforms(level))
    if (p.size.y >= 100) ground.push_back(p);
  std::sort(ground.begin(), ground.end(),
            [](auto& a, auto& b) { return a.position.x < b.position.x; });
  const double spawn = level_point(level, "spawn").x;
  for (size_t i = 0; i + 1 < ground.size(); ++i) {
    double a = ground[i].end().x, b = ground[i + 1].position.x;
    if (b - a >= 60 && a > spawn - 200) {
      bool covered = false;
      for (const engine::Rect2& p : level_platforms(level))
        covered |=
            p.position.x < (a + b) / 2 + 20 && p.end().x > (a + b) / 2 - 20 && p.end().y > 600;
      if (!covered) return (a + b) / 2;
    }
  }
  return std::nullopt;
}

bool pit_looks_like(int world, const Color& c) {
  switch (world) {
    case 0:
      return c.b > c.r + 0.15 && c.g > c.r;  // water
    case 1:
      return c.r > c.b && 0.299 * c.r + 0.587 * c.g + 0.114 * c.b < 0.6;  // gear trench
    case 2:
      return c.b > c.g + 0.1 && c.r > c.g;  // ghostly mire
    case 3:
      return c.r > 0.7 && c.r > c.g + 0.2 && c.g > c.b;  // lava
    default:
      return c.r > c.g + 0.15 && c.b > c.g;  // pink goo
  }
}

TEST(LevelArtRender, EveryWorldReadsAsOnePainting) {
  for (int w = 0; w < 5; ++w) {
    int index = 0;
    {
      RaceShell probe;
      auto levels = DataDB::get(probe.tree)->levels_in_world(w);
      ASSERT_FALSE(levels.empty());
      index = levels.front();
    }
    ArtRender r(Json{{"level", index}});
    if (!r.device) GTEST_SKIP() << "no GL context";
    ASSERT_NE(r.race, nullptr);
    r.start();
    ClassicArt& art = r.art();
    art.apply_performance(2, true, 2, false);
    ASSERT_NE(art.backdrop, nullptr);
    ASSERT_NE(art.far, nullptr);
    ASSERT_NE(art.pit, nullptr);
    r.steps(20);
    const std::string name = "world" + std::to_string(w);
    engine::Image play = r.shot(name);
    r.race->hud->set_visible(false);  // the checks look at the art, not at the HUD over it

    // The scenery picture in the sky at its drifted place, tinted, where no weather is drawn.
    ASSERT_NE(art.backdrop->picture(), nullptr) << "no scenery picture in the asset tree";
    auto pic =
        engine::load_png(engine::asset_path("assets/scenery/world_" + std::to_string(w) + ".png"));
    ASSERT_TRUE(pic);
    art.far->set_visible(false);
    art.ambient->set_visible(false);
    art.parallax->set_visible(false);
    art.backdrop->weather_level = 0;
    r.steps(1);
    engine::Image sky = r.shot(name + "_picture");
    const double drift = ClassicBackdrop::drift(art.backdrop->camera_x);
    for (Vec2 p : {Vec2(200, 24), Vec2(900, 40), Vec2(640, 120)}) {
      Color want = pic->get_pixel(static_cast<int>(p.x + 30 + drift), static_cast<int>(p.y + 10));
      want = Color(want.r * 0xf4 / 255.0, want.g * 0xf7 / 255.0, want.b);
      EXPECT_LT(diff(r.at(sky, p), want), 0.06) << name << " at " << p.x << "," << p.y;
    }
    art.far->set_visible(true);
    art.ambient->set_visible(true);
    art.parallax->set_visible(true);

    // With the weather off only the motes differ: a small share of the frame changes.
    art.backdrop->weather_level = 0;
    r.steps(1);
    engine::Image calm = r.shot(name + "_no_weather");
    art.backdrop->weather_level = 2;
    r.steps(1);
    engine::Image windy = r.shot();
    int moved = 0;
    for (int y = 0; y < 720; y += 2)
      for (int x = 0; x < 1280; x += 2)
        moved += diff(calm.get_pixel(x, y), windy.get_pixel(x, y)) > 0.02;
    const double share = moved / (640.0 * 360.0);
    EXPECT_GT(share, 0.0) << name;
    EXPECT_LT(share, 0.04) << name;

    // The skyline landmark where the tile puts it.
    auto* far_tile = dynamic_cast<WorldArt::Far*>(art.far->get_child(0));
    ASSERT_NE(far_tile, nullptr);
    // The camera held where the test puts it from here on.
    r.race->playing = false;
    // The camera where the layer (0.3 × 0.9 of its travel) brings the landmark to the view's
    // centre.
    const Vec2 keep = r.race->world_camera->position;
    r.race->world_camera->position = Vec2(LANDMARKS[w].x / 0.3, LANDMARKS[w].y / 0.9);
    r.steps(1);
    r.shot();  // the layers take the camera's centre while drawn
    auto land = landmark_on_screen(r, *far_tile, LANDMARKS[w]);
    ASSERT_TRUE(land) << name;
    auto [no_far, with_far] = r.toggled(*art.far);
    EXPECT_GT(r.changed(no_far, with_far, *land), 0.08)
        << name << " landmark at " << land->x << "," << land->y;
    r.shot(name + "_skyline");
    r.race->world_camera->position = keep;
    r.steps(1);

    // A parallax prop where its anchor is: the second prop brought to the view's centre.
    LevelParallax::Drawer& drawer = *art.parallax->art;
    const double x1 = 160 + 420 + art_wrap(97.0, 120);
    const Vec2 anchors[5] = {
        {x1, 230}, {x1, 170 + 24}, {x1, 250 - 20}, {x1, 140 + 16}, {x1, 144 + 18}};
    r.race->world_camera->position = Vec2(x1 / LevelParallax::MOTION_X, anchors[w].y);
    r.steps(1);
    r.shot();
    const Vec2 prop = r.screen(drawer, anchors[w]);
    auto [no_prop, with_prop] = r.toggled(*art.parallax);
    EXPECT_GT(r.changed(no_prop, with_prop, prop, 6), 0.05)
        << name << " prop at " << prop.x << "," << prop.y;
    r.shot(name + "_prop");

    // The pit of the world in the first gap, and a gateway on the second ground block.
    auto gap = first_gap(r.race->current);
    ASSERT_TRUE(gap) << name;
    r.race->world_camera->position = Vec2(*gap, 560);
    r.steps(2);
    engine::Image pit_shot = r.shot(name + "_gap");
    Vec2 in_pit = r.race->world_camera->world_to_screen(Vec2(*gap, 700), VIEW);
    ASSERT_LT(in_pit.y, 716) << name;
    EXPECT_TRUE(pit_looks_like(w, r.at(pit_shot, in_pit)))
        << name << " pit " << r.at(pit_shot, in_pit).r << "," << r.at(pit_shot, in_pit).g << ","
        << r.at(pit_shot, in_pit).b;
    int n = 0;
    for (const engine::Rect2& p : level_platforms(r.race->current)) {
      if (p.size.y < 100) continue;
      if (n++ != 1) continue;
      const Vec2 shaft(p.position.x + 0.65 * p.size.x - 70, p.position.y - 90);
      r.race->world_camera->position = Vec2(shaft.x + 70, shaft.y);
      r.steps(2);
      Vec2 s = r.race->world_camera->world_to_screen(shaft, VIEW);
      auto [no_gate, with_gate] = r.toggled(*art.scenery);
      EXPECT_GT(s.y, 0) << name;
      EXPECT_GT(r.changed(no_gate, with_gate, s), 0.1)
          << name << " gateway at " << s.x << "," << s.y;
      r.shot(name + "_gateway");
    }
    r.race->playing = true;
  }
}

TEST(LevelArtRender, StillUnderReducedMotion) {
  ArtRender r(Json{{"level", 0}});
  if (!r.device) GTEST_SKIP() << "no GL context";
  r.start();
  r.art().apply_performance(0, true, 2, true);
  r.steps(150);  // the camera settles
  // The art alone: the HUD's clock and the runner's own idle are not part of it.
  r.race->hud->set_visible(false);
  r.race->player->set_visible(false);
  r.steps(1);
  engine::Image a = r.shot("reduced_motion_a");
  r.steps(40);
  engine::Image b = r.shot("reduced_motion_b");
  int differ = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) differ += diff(a.get_pixel(x, y), b.get_pixel(x, y)) > 0;
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace tumblo::test
