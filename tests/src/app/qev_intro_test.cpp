/*
 * Checks the intro from its pure curves and sizes up to a full run on a stepped clock. The static
 * functions are tried with plain numbers; the run tests then step the tree and watch time, layer
 * opacity, the count of requested renders and the finished signal, which must fire exactly once.
 */
#include "src/app/qev_intro.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/scene3d/node_3d.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "tests/src/app/app_shell_fixture.hpp"

namespace {

using engine::Vec2;
using tumblo::QevIntro;

TEST(QevIntroLayout, RenderSizeFollowsTheWindow) {
  struct Case {
    Vec2 intro;
    double window;
    Vec2 expect;
  };
  // The width is the window's, held to 320 to 800, and the height is width over aspect, held to
  // 180 to 720. So 300x200 gives 320 / 1.5 = 213, and 400x2000 gives 400 / 0.5 = 800, cut to 720.
  const Case cases[] = {
      {{1920, 1080}, 1920, {800, 450}},
      {{300, 200}, 300, {320, 213}},
      {{400, 2000}, 400, {400, 720}},  // very tall: aspect floored at 0.5, height capped
      {{320, 1000}, 320, {320, 640}},
      {{1280, 0}, 1280, {800, 180}},  // no height: the aspect is taken against 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(QevIntro::render_size_for(c.intro, c.window), c.expect) << c.window;
}

TEST(QevIntroTiming, CueAndLayerCurves) {
  EXPECT_DOUBLE_EQ(QevIntro::cue_db(0.0), -4.0);
  EXPECT_DOUBLE_EQ(QevIntro::cue_db(2.0), -4.0);
  EXPECT_NEAR(QevIntro::cue_db(2.86), -84.0, 1e-9);
  EXPECT_DOUBLE_EQ(QevIntro::smoothstep(0, 1, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(QevIntro::smoothstep(2.5, 2.84, 2.0), 0.0);
}

// Counts the finished signal, so a second firing shows as 2. The GUI root owns the intro; the
// pointer is borrowed.
struct IntroRig : tumblo::test::AppShell {
  QevIntro* intro;
  int finished = 0;
  IntroRig() : AppShell(true) {
    intro = gui->make_child<QevIntro>();
    intro->finished.connect([this] { ++finished; });
  }
};

TEST(QevIntroRun, OneLongFrameEndsItOnceAndNothingMoreHappens) {
  IntroRig r;
  ASSERT_NE(r.intro->film_viewport(), nullptr);
  auto* rim = r.intro->film_viewport()->find_as<engine::Node3D>("VioletRim");
  ASSERT_NE(rim, nullptr);
  EXPECT_TRUE(rim->visible);
  const int renders = r.intro->renders_requested();
  // One frame longer than the whole intro: the time must stop at LENGTH and not run on to 5.
  r.tree.iteration(5.0);
  EXPECT_TRUE(r.intro->done());
  EXPECT_EQ(r.finished, 1);
  EXPECT_DOUBLE_EQ(r.intro->time(), QevIntro::LENGTH);
  EXPECT_DOUBLE_EQ(r.intro->layer_opacity("Fade"), 1.0);
  r.tree.advance(1.0);
  EXPECT_EQ(r.finished, 1);
  // The long frame itself may ask for one more render.
  EXPECT_LE(r.intro->renders_requested(), renders + 1);  // no renders once done
}

TEST(QevIntroRun, PlaysInFullUnderReducedMotionAndHoldsThePose) {
  IntroRig r;
  r.reduce_motion(true);
  r.tree.advance(1.0);
  EXPECT_GT(r.intro->layer_opacity("Film"), 0.9);
  // At 1.0 s the smoothstep is past its upper edge of 0.89 and equals 1, so the wash should be
  // near 0.2.
  EXPECT_NEAR(r.intro->layer_opacity("Wash"), 0.2 * QevIntro::smoothstep(0, 0.89, 1.0), 0.02);
  r.tree.advance(1.2);  // past the hold: the pose stops changing, no more renders
  const int renders = r.intro->renders_requested();
  r.tree.advance(0.3);
  EXPECT_EQ(r.intro->renders_requested(), renders);
  // The steps add up to 2.5 s here and 3.0 s below, so the end must fall between them.
  EXPECT_FALSE(r.intro->done());
  r.tree.advance(0.5);
  EXPECT_TRUE(r.intro->done());
  EXPECT_EQ(r.finished, 1);
}

}  // namespace
