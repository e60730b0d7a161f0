// Off-screen renders at 1280 × 720 under test-output/campaign_run: run frames in three worlds,
// the map's overview and a world view, checked for the colours that must be there.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "src/campaign/world_theme.hpp"
#include "src/campaign_run/tile.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/race/collectible_scene.hpp"
#include "src/ui/design_tokens.hpp"
#include "src/world_art/world_style.hpp"
#include "tests/src/campaign_run/campaign_run_fixture.hpp"
#include "tests/src/campaign_run/kit_assets.hpp"

namespace tumblo::test {
namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;

struct Render : OffscreenCampaign {
  bool has_color(Vec2 c, int half, const Color& want, double tol = 0.08) const {
    return color_near(last, c, half, want, tol);
  }
  Vec2 screen(Vec2 world) const {
    return race->world_camera->world_to_screen(world, Vec2(1280, 720));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      gui->update_layout();
      run(1.0 / 60);
    }
    gui->update_layout();
  }
};

TEST(CampaignRender, RunFramesInThreeWorlds) {
  // Procedural art: an asset root without kits (the kit frames are in campaign_kit_test).
  for (int number : {1, 45, 296}) {
    KitAssets no_kits;
    Render r;
    if (!r.device) GTEST_SKIP() << "no GL context";
    clear_levels(r.campaign(), number - 1);
    r.play(number);
    ASSERT_NE(r.race, nullptr) << number;
    ASSERT_FALSE(r.race->tiles.empty()) << number;
    r.start();
    r.race->controls = [] {
      RunControls c;
      c.axis = 1;
      return c;
    };
    r.steps(40);
    ASSERT_TRUE(r.shot("run_" + r.race->campaign_id));
    const WorldTheme& th = *r.race->theme_world;
    // The 4 px top line of a tile in view in the world's accent lightened.
    const Tile* under = nullptr;
    for (const Tile* t : r.race->tiles) {
      const Vec2 at = r.screen(t->position);
      if (!under && at.x > 40 && at.x < 1240 && at.y > 100 && at.y < 700) under = t;
    }
    ASSERT_NE(under, nullptr) << number;
    const Vec2 top = r.screen(under->position + Vec2(0, 2));
    EXPECT_TRUE(r.has_color(top, 3, th.accent.lightened(0.17))) << number;
    // The procedural backdrop's sky: the style's top colour at the top, between the HUD bars.
    const Color sky = Color::hex(WorldStyle::get_style(1 + (number - 1) / 10).sky[0]);
    bool sky_shown = false;
    for (int x = 560; x < 780 && !sky_shown; x += 20)
      sky_shown = r.has_color(Vec2(x, 3), 2, sky, 0.1);
    EXPECT_TRUE(sky_shown) << number;
  }
}

TEST(CampaignRender, MapOverviewAndWorldView) {
  Render r;
  if (!r.device) GTEST_SKIP() << "no GL context";
  clear_levels(r.campaign(), 14, 2);
  // Every frame is drawn, as in the running game, so the card and page pictures get baked.
  r.router().go("campaign_map", Json::object());
  for (int i = 0; i < 90; ++i) {
    r.run(1.0 / 60);
    r.draw();
  }
  CampaignMapScreen* m = r.map();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->focus(), 1);
  ASSERT_TRUE(r.shot("map_overview"));
  // The focused card shows its baked world picture, not only the placeholder sky.
  auto* art = m->world_cards()[1]->find_as<engine::TextureRect>("Art");
  ASSERT_NE(art, nullptr);
  EXPECT_NE(art->texture(), nullptr);
  // The focused card's white frame in the middle, the dark scrubber band under it.
  engine::Button* card = m->world_cards()[1];
  const engine::Rect2 rect = card->global_rect();
  EXPECT_TRUE(r.has_color(Vec2(rect.position.x + rect.size.x / 2, rect.position.y + 2), 4,
                          Color(1, 1, 1, 1), 0.1));
  // The indicator's white text is centred in its pill, top to bottom.
  auto* pill = m->find_as<engine::Control>("Indicator");
  ASSERT_NE(pill, nullptr);
  const engine::Rect2 pr = pill->global_rect();
  double rows = 0, weight = 0;
  for (int y = static_cast<int>(pr.position.y); y < static_cast<int>(pr.end().y); ++y)
    for (int x = static_cast<int>(pr.position.x + 10); x < static_cast<int>(pr.end().x - 10); ++x) {
      const Color p = r.last.get_pixel(x, y);
      if (p.r > 0.9 && p.g > 0.9 && p.b > 0.9) {
        rows += y;
        weight += 1;
      }
    }
  ASSERT_GT(weight, 100);
  EXPECT_NEAR(rows / weight, pr.position.y + pr.size.y / 2, 5);
  m->open_world(2);
  for (int i = 0; i < 40; ++i) {
    r.run(1.0 / 60);
    r.draw();
  }
  ASSERT_TRUE(r.shot("map_world02"));
  ASSERT_EQ(m->level_cards().size(), 10u);
  // The selected level (15) carries the campaign-orange border.
  engine::Button* sel = m->level_cards()[4];
  const engine::Rect2 sr = sel->global_rect();
  EXPECT_TRUE(r.has_color(Vec2(sr.position.x + sr.size.x / 2, sr.position.y + 2), 3,
                          DS::c(DS::CAMPAIGN), 0.1));
}

}  // namespace
}  // namespace tumblo::test
