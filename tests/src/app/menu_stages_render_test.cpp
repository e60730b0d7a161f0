// The menus' hero stages through the real application host: the lobby, the collection and the
// briefing show the live 3D hero where their stage lies, written under test-output/screens.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/stage/menu_stage_view.hpp"
#include "src/ui/menu_stage.hpp"
#include "tests/src/app/menu_stage_probe.hpp"
#include "tests/src/app/screen_rig.hpp"

namespace {

using engine::Json;
using engine::Vec2;
using tumblo::MenuStage;
using tumblo::test::ScreenRig;

// One row of the table at the bottom. name serves twice, as the picture's file name and as the
// test name suffix, so it must be unique and hold only letters, digits and underscores, which is
// what gtest accepts. variant, camera and transparent are the values the 3D view must report.
struct StageShot {
  const char* name;
  const char* screen;  // "lobby" or a screen reached from it
  Json params;
  Vec2 size;
  const char* variant;
  const char* camera;
  bool transparent;
};

class MenuStageRender : public ::testing::TestWithParam<StageShot> {};

TEST_P(MenuStageRender, HeroIsDrawnInThreeDWhereTheStageLies) {
  const StageShot& c = GetParam();
  // Without a GL device the case is skipped and not failed, since the picture checks need real
  // pixels.
  ScreenRig r(c.size, {}, true);
  if (!r.device) GTEST_SKIP() << "no GL context";
  r.to_lobby();
  // to_lobby() already leaves the lobby on show, so a lobby row makes no second switch and its
  // params go unused.
  if (std::string(c.screen) != "lobby") r.go(c.screen, c.params);
  ASSERT_EQ(r.router().current_name(), c.screen);
  // The wipe is set to 0 and 0.6 s of frames run before anything is measured, so the shots come
  // from a settled screen.
  r.host->set_wipe(0);
  r.frames(0.6);
  auto* stage = r.find<MenuStage>("Stage");
  // ASSERT, not EXPECT, for the pointers: the lines after them dereference stage and s3d, and a
  // failed EXPECT would go on to a crash.
  ASSERT_NE(stage, nullptr);
  tumblo::MenuStageView* s3d = tumblo::test::stage_3d(stage);
  ASSERT_NE(s3d, nullptr) << "the host makes the 3D stage";
  EXPECT_EQ(s3d->view()->variant, c.variant);
  EXPECT_EQ(s3d->view()->camera_preset, c.camera);
  EXPECT_EQ(s3d->view()->transparent, c.transparent);
  ASSERT_NE(s3d->view()->hero(), nullptr);
  EXPECT_NE(s3d->view()->hero()->cat, nullptr) << "the hero's model is built";
  ASSERT_TRUE(r.shot(c.name));
  // Held apart from r.last because the second shot below writes r.last again, and the two pictures
  // are then compared.
  const engine::Image with = r.last;

  // The stage's own picture: the hero fills its tap zone; around it the screen shows through
  // (transparent) or the set is drawn (opaque).
  const engine::Image pic = tumblo::test::stage_picture(stage);
  // An empty picture would make the shares below meaningless, so the test stops here.
  ASSERT_GT(pic.width, 0);
  EXPECT_GT(tumblo::test::drawn_share(pic, s3d->view()->tap_zone), 0.2) << c.name;
  // The rectangle is in fractions of the picture, not pixels: on a picture 500 wide the corner
  // patch is 40 wide.
  const double corner = tumblo::test::drawn_share(pic, engine::Rect2(0, 0, 0.08, 0.08));
  // The two limits lie far apart on purpose of the check: an opaque set must cover nearly the
  // whole corner, a transparent stage must leave it nearly bare, and a half-covered corner fails
  // both ways.
  if (c.transparent)
    EXPECT_LT(corner, 0.05) << c.name;
  else
    EXPECT_GT(corner, 0.95) << c.name;

  // On screen: a many-coloured hero where the stage puts it, gone when the hero is hidden.
  const engine::Rect2 local = stage->hero_rect();
  // hero_rect() is relative to the stage while the shot covers the whole screen, so the stage's
  // global position is added. A stage at (100, 50) with a local corner of (20, 10) gives (120,
  // 60).
  const engine::Rect2 hero(stage->global_rect().position + local.position, local.size);
  EXPECT_GT(tumblo::test::colour_spread(with, hero), 0.06) << c.name;
  // Many colours alone could come from the background behind a transparent stage. Hiding the hero
  // and comparing the same rectangle ties the colours to the hero, and changes elsewhere on the
  // screen do not count.
  stage->set_hero_visible(false);
  // One frame has to run between hiding and shooting, or the shot could still hold the old
  // picture.
  r.frames(1.0 / 60);
  ASSERT_TRUE(r.shot(std::string(c.name) + "_no_hero"));
  EXPECT_GT(tumblo::test::changed_share(with, r.last, hero), 0.2) << c.name;
}

// The two lobby rows differ only in name and in swapped width and height, so the same variant and
// camera must hold in landscape and portrait. The prerace row is the one opaque stage and covers
// the other branch of the corner check.
INSTANTIATE_TEST_SUITE_P(Screens, MenuStageRender,
                         ::testing::Values(StageShot{"stage3d_lobby_1600x720",
                                                     "lobby",
                                                     Json::object(),
                                                     {1600, 720},
                                                     "podium_v3",
                                                     "lobby_v3",
                                                     true},
                                           StageShot{"stage3d_lobby_720x1600",
                                                     "lobby",
                                                     Json::object(),
                                                     {720, 1600},
                                                     "podium_v3",
                                                     "lobby_v3",
                                                     true},
                                           StageShot{"stage3d_collection_1600x720",
                                                     "collection",
                                                     Json::object(),
                                                     {1600, 720},
                                                     "podium_v3",
                                                     "showroom",
                                                     true},
                                           StageShot{"stage3d_prerace_1600x720",
                                                     "prerace",
                                                     Json{{"level", 0}},
                                                     {1600, 720},
                                                     "village",
                                                     "prerace",
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
