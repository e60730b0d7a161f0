// The level platforms of every classic world, drawn by a run at 1280 × 720 under
// test-output/race: lanterns, sky ledges, shadows and the world-anchored body texture.

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/draw_list.hpp"
#include "src/race/level_platform.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Color;
using engine::Image;
using engine::Json;
using engine::Vec2;

// Rectangles of the test level: a lantern block, a block too small for one, a sky ledge 39 px
// tall, a ground block 40 px tall, and two blocks meeting at x = 1200, over a long floor.
constexpr std::array<std::array<double, 4>, 7> RECTS = {{
    {0, 560, 1600, 200},
    {200, 300, 250, 90},   // 1: lantern
    {520, 320, 200, 70},   // 2: no lantern
    {780, 300, 160, 39},   // 3: sky ledge
    {780, 160, 160, 40},   // 4: ground block
    {1000, 300, 200, 160}, // 5: left of the joint
    {1200, 300, 200, 160}, // 6: right of the joint
}};
constexpr std::string_view LEDGE_CRYSTAL[5] = {"7ff0dd", "ffd26b", "c79bff", "ff9a5c", "ff9ccf"};
constexpr std::string_view BODY_BASE[5] = {"dcb98a", "d6a25c", "a497cf", "6e3c42", "f0b4d0"};

Json platform_level(int world) {
  Json rects = Json::array();
  for (const auto& r : RECTS) rects.push_back({r[0], r[1], r[2], r[3]});
  return Json{{"name", "Uji Platform"}, {"world", world},     {"width", 1600},
              {"spawn", {100, 560}},    {"finish", {1550, 560}}, {"platforms", rects}};
}

// A run of the test level seen at zoom 1 around (800, 400), without the HUD.
struct PlatformRun : OffscreenRace<RunShell<RaceGame>> {
  explicit PlatformRun(int world) : OffscreenRace(true) {
    stub_menus({"modes", "world_map", "prerace", "lobby"});
    reach_lobby();
    Json level = platform_level(world);
    router().register_scene("race", [level] {
      auto g = std::make_unique<RaceGame>();
      g->level_source = level;
      return g;
    });
    show("race", Json{{"level", 0}});
    if (!race) return;
    if (auto* hud = dynamic_cast<engine::CanvasLayer*>(race->find("HudLayer"))) hud->visible = false;
    race->world_camera->zoom = Vec2(1, 1);
    race->world_camera->position = Vec2(800, 400);
  }
  Vec2 screen(Vec2 world) const {
    return race->world_camera->world_to_screen(world, Vec2(1280, 720));
  }
  Color at(Vec2 world) const {
    const Vec2 s = screen(world);
    return last.get_pixel(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  bool has(Vec2 world, int half, const Color& want, double tol = 0.06) const {
    return color_near(last, screen(world), half, want, tol);
  }
};

double grey(const Color& c) {
  return (c.r + c.g + c.b) / 3;
}

// Mean colour error over a world rectangle between the picture and the body texture tinted
// `tint`, placed with its repeat starting at world x = `origin`.
double texture_error(const PlatformRun& r, const Image& tex, const Color& tint, double x0,
                     double x1, double y0, double y1, double origin) {
  const double span = 256 * 0.9;
  double sum = 0;
  int n = 0;
  for (double y = y0; y < y1; y += 1)
    for (double x = x0; x < x1; x += 1) {
      const double u = std::fmod(x + 0.5 - origin, span) / span;
      const double v = std::fmod(y + 0.5, span) / span;
      const Color t = tex.get_pixel(static_cast<int>(u * tex.width), static_cast<int>(v * tex.height));
      const Color p = r.at(Vec2(x, y));
      sum += std::abs(p.r - t.r * tint.r) + std::abs(p.g - t.g * tint.g) +
             std::abs(p.b - t.b * tint.b);
      ++n;
    }
  return sum / n;
}

TEST(LevelPlatformRender, TheMarksOfEveryWorld) {
  for (int w = 0; w < 5; ++w) {
    SCOPED_TRACE("world " + std::to_string(w));
    PlatformRun r(w);
    if (!r.device) GTEST_SKIP() << "no GL context";
    ASSERT_NE(r.race, nullptr);
    ASSERT_EQ(r.race->platforms().size(), RECTS.size());
    ASSERT_TRUE(r.shot("platforms_world" + std::to_string(w)));

    // A lantern on the 250 × 90 block, 39 px from its right end; none on the 200 × 70 block.
    const Color pane = Color::hex("f2cf83"), lamp = Color::hex("324957");
    EXPECT_TRUE(r.has(Vec2(200 + 211, 300 - 54), 2, pane));
    EXPECT_TRUE(r.has(Vec2(200 + 211 - 8, 300 - 54), 1, lamp));
    EXPECT_FALSE(r.has(Vec2(520 + 161, 320 - 54), 4, pane, 0.03));
    EXPECT_FALSE(r.has(Vec2(520 + 161 - 8, 320 - 54), 2, lamp, 0.03));

    // The 39 px rectangle is a sky ledge with its hanging crystal; the 40 px one is a block.
    const Color crystal = Color::hex(LEDGE_CRYSTAL[w]);
    EXPECT_TRUE(r.has(Vec2(860 - 2, 300 + 39 + 14), 2, crystal));
    EXPECT_FALSE(r.has(Vec2(860 - 2, 160 + 40 + 14), 2, crystal, 0.03));
    // Ground blocks cast their shadow 9 px right and 7 px down; the sky ledge casts none:
    // switching shadows off darkens nothing round it.
    const Image with = r.last;
    for (LevelPlatform* p : r.race->platforms()) p->set_visual_shadow(false);
    ASSERT_TRUE(r.shot("platforms_world" + std::to_string(w) + "_no_shadow"));
    const Image& without = r.last;
    auto px = [&](const Image& img, Vec2 p) {
      const Vec2 s = r.screen(p);
      return img.get_pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    // Over a strip of the shadow, the picture with shadows is the one without them under the
    // shadow colour at alpha 0.16, and not the one without them.
    const Color shadow(0.2, 0.1, 0.32);
    auto strip = [&](double x0, double x1, double y0, double y1) {
      double blended = 0, plain = 0;
      for (double y = y0; y < y1; y += 1)
        for (double x = x0; x < x1; x += 1) {
          const Color a = px(with, Vec2(x, y)), b = px(without, Vec2(x, y));
          const Color want = b.lerp(shadow, 0.16);
          blended += std::abs(a.r - want.r) + std::abs(a.g - want.g) + std::abs(a.b - want.b);
          plain += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
      EXPECT_LT(blended, 0.5 * plain) << x0 << " " << y0;
    };
    strip(1402, 1408, 320, 440);  // right of the joined pair
    strip(942, 948, 170, 190);    // right of the 40 px block
    double ledge = 0;
    for (double y = 300; y < 380; y += 2)
      for (double x = 770; x < 960; x += 2)
        ledge = std::max(ledge, std::abs(grey(px(with, Vec2(x, y))) - grey(px(without, Vec2(x, y)))));
    EXPECT_LT(ledge, 0.003);

    // The body texture runs on across the joint at x = 1200: on both sides of it the picture
    // follows the texture laid from the world's origin, not from each block's own corner.
    std::optional<Image> tex = engine::load_png(engine::asset_path(
        "assets/textures/detail_" + std::string(LevelPlatform::BIOME_TEX[w]) + ".png"));
    ASSERT_TRUE(tex.has_value());
    const Color base = Color::hex(BODY_BASE[w]);
    const Color tint(base.r + (1 - base.r) * 0.1, base.g + (1 - base.g) * 0.1,
                     base.b + (1 - base.b) * 0.1);
    for (const auto& [x0, origin] : {std::pair{1172.0, 1000.0}, std::pair{1204.0, 1200.0}}) {
      const double world_err = texture_error(r, *tex, tint, x0, x0 + 24, 330, 440, 0);
      const double own_err = texture_error(r, *tex, tint, x0, x0 + 24, 330, 440, origin);
      EXPECT_LT(world_err, 0.7 * own_err) << x0;
    }
  }
}

TEST(LevelPlatformRender, PlainWithoutTexturesAndTheShadowSwitch) {
  PlatformRun r(0);
  ASSERT_NE(r.race, nullptr);
  LevelPlatform* block = r.race->platforms()[1];
  LevelPlatform* ledge = r.race->platforms()[3];
  auto textured_calls = [](LevelPlatform* p) {
    int n = 0;
    for (const engine::DrawCommand& c : p->draw_list().commands()) n += c.texture ? 1 : 0;
    return n;
  };
  auto has_color = [](LevelPlatform* p, const Color& want) {
    for (const engine::DrawCommand& c : p->draw_list().commands())
      if (std::abs(c.color.r - want.r) < 1e-3 && std::abs(c.color.g - want.g) < 1e-3 &&
          std::abs(c.color.b - want.b) < 1e-3)
        return true;
    return false;
  };
  const bool was = LevelPlatform::textured;
  LevelPlatform::textured = true;
  block->queue_redraw();
  EXPECT_GE(textured_calls(block), 2);      // body and cap strip
  EXPECT_TRUE(has_color(block, Color::hex("ffc93c")));  // flower centres
  LevelPlatform::textured = false;
  block->queue_redraw();
  ledge->queue_redraw();
  EXPECT_EQ(textured_calls(block), 0);
  EXPECT_EQ(textured_calls(ledge), 0);
  EXPECT_FALSE(has_color(block, Color::hex("ffc93c")));  // no flowers
  EXPECT_TRUE(has_color(block, Color::hex("f2cf83")));   // the lantern stays
  LevelPlatform::textured = was;
  // The shadow switch redraws ground blocks only.
  (void)block->draw_list();
  (void)ledge->draw_list();
  block->set_visual_shadow(false);
  ledge->set_visual_shadow(false);
  EXPECT_TRUE(block->redraw_pending());
  EXPECT_FALSE(ledge->redraw_pending());
  const Color shadow(0.2, 0.1, 0.32, 0.16);
  EXPECT_FALSE(has_color(block, shadow));
  block->set_visual_shadow(true);
  EXPECT_TRUE(has_color(block, shadow));
}

}  // namespace
}  // namespace tumblo::test
