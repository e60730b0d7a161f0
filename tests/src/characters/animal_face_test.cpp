/*
 * Poses animal models frame by frame on a hand-driven clock and reads back the eyelids, eyes,
 * brows and mouths that result. Blinks are forced or held off by writing the model's blink
 * countdown directly, and an injected generator makes the random parts repeatable. Most
 * expressions ease towards their target, so tests pose for a second or two before comparing
 * settled values. The model switches are static and shared by all models, so the tests that set
 * them hold a guard.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/math/rng.hpp"
#include "src/characters/animal_model.hpp"
#include "tests/src/characters/baked_fixture.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using test::built;

// Advances the caller's t, so that successive calls continue one clock. The 1e-9 keeps rounding
// from adding a frame: 0.1 s gives six poses, not seven.
void run(AnimalModel& m, double& t, std::string_view state, double seconds, double dt = 1.0 / 60) {
  for (double s = 0; s < seconds - 1e-9; s += dt, t += dt) m.pose(t, state, 0, 0, dt);
}

TEST(AnimalFace, FirstBlinkAfterTwoAndAHalfSecondsClosesFastOpensSlowly) {
  engine::Rng rng(5);
  engine::Node3D root;
  auto* m = built<test::PrimitiveHead>(root, 1, engine::Json::object(), &rng);
  double t = 0;
  run(*m, t, "idle", 2.4);
  EXPECT_LT(m->_face.lid, 0.01);
  EXPECT_FALSE(m->lids[0].lid->visible);
  double peak = 0;
  // Covers 2.4 to 2.65 s. The peak is taken after each frame, since the blink lasts about eight
  // frames and a single look at the end could miss it.
  for (int i = 0; i < 15; ++i) {
    run(*m, t, "idle", 1.0 / 60);
    peak = std::max(peak, m->_face.lid);
  }
  EXPECT_GT(peak, 0.86);  // closed at rate 45/s within the 0.13 s blink
  // The blink lasts 0.13 s: 0.5 s later the lid is open again.
  run(*m, t, "idle", 0.6);
  EXPECT_LT(m->_face.lid, 0.05);
}

TEST(AnimalFace, BlinkClosesTheLidWithinTheBlink) {
  engine::Rng rng(1);
  engine::Node3D root;
  auto* m = built<test::PrimitiveHead>(root, 1, engine::Json::object(), &rng);
  // Runs out within the first frame of 1/60 s, so the blink starts at once. The 0.1 s posed next
  // ends before the 0.13 s blink does, with the lid still down.
  m->_next_blink = 0.001;
  double t = 0;
  run(*m, t, "idle", 0.1);
  EXPECT_GT(m->_face.lid, 0.86);
  EXPECT_TRUE(m->lids[0].lid->visible);
  EXPECT_FALSE(m->look_nodes[0]->visible);
  EXPECT_NEAR(m->lids[0].skin->scale.y, 0.4 * m->_face.lid, 1e-12);
}

TEST(AnimalFace, DoubleBlinkWithProbabilityPointEighteen) {
  // A generator whose first draw is below 0.18 gives the quick second blink 0.28 s later.
  uint64_t seed = 0;
  while (engine::Rng(seed).randf() >= 0.18) ++seed;
  engine::Rng rng(seed);
  engine::Node3D root;
  auto* m = built<test::PrimitiveHead>(root, 1, engine::Json::object(), &rng);
  m->_next_blink = 0.001;
  m->pose(0.1, "idle", 0, 0, 1.0 / 60);
  // The frame that starts the blink already counts against it, while the new countdown is still
  // whole.
  EXPECT_NEAR(m->_blink_t, 0.13 - 1.0 / 60, 1e-12);
  EXPECT_DOUBLE_EQ(m->_next_blink, 0.28);
  uint64_t other = 0;
  while (engine::Rng(other).randf() < 0.18) ++other;
  engine::Rng slow(other);
  auto* n = built<test::PrimitiveHead>(root, 1, engine::Json::object(), &slow);
  n->_next_blink = 0.001;
  n->pose(0.1, "idle", 0, 0, 1.0 / 60);
  // Without the double blink the next one comes after an ordinary gap of 1.8 to 4.6 s.
  EXPECT_GE(n->_next_blink, 1.8);
  EXPECT_LE(n->_next_blink, 4.6);
}

TEST(AnimalFace, DizoBaseFileBlinksClosedAndWinksInTheWin) {
  engine::Node3D root;
  auto* m = built(root, 24, engine::Json::object());
  ASSERT_NE(m->v126, nullptr);
  m->_next_blink = 0.001;
  double t = 0;
  run(*m, t, "idle", 0.1);
  ASSERT_GT(m->_face.lid, 0.9);
  EXPECT_TRUE(m->happy_arcs[0]->visible);
  // The arc also serves as the closed eye: turned by half a circle during a blink, upright in the
  // win.
  EXPECT_NEAR(m->happy_arcs[0]->rotation.z, 3.14159265358979, 1e-9);
  EXPECT_FALSE(m->eyeballs[0]->visible);
  // Puts the next blink out of reach, so an arc seen from here on belongs to the win.
  m->_next_blink = 1e9;
  run(*m, t, "win", 1.0);
  EXPECT_TRUE(m->happy_arcs[0]->visible);
  // Just the first eye winks; the second keeps its eyeball and look node. The primitive head in
  // StateFaces hides its second eyeball too.
  EXPECT_NEAR(m->happy_arcs[0]->rotation.z, 0, 1e-12);
  EXPECT_FALSE(m->happy_arcs[1]->visible);
  EXPECT_TRUE(m->eyeballs[1]->visible);
  EXPECT_TRUE(m->look_nodes[1]->visible);
}

TEST(AnimalFace, StateFaces) {
  struct Case {
    const char* state;
    const char* mouth;
    // Horizontal scale of the eye; 1 is its normal width.
    double wide;
    bool happy;
    double lid;
  } cases[] = {
      {"win", "wide", 1, true, 1},       {"fall", "o", 1.16, false, 0},
      {"surprise", "o", 1.16, false, 0}, {"tumble", "o", 1.16, false, 0},
      {"jump", "open", 1, false, 0},     {"recover", "o", 1, false, 0.42},
      {"death", "o", 1, false, 0.5},     {"angry", "grin", 1, false, 0.34},
      {"run", "grin", 1, false, 0},
  };
  for (const Case& c : cases) {
    engine::Node3D root;
    auto* m = built<test::PrimitiveHead>(root, 1, engine::Json::object());
    m->_next_blink = 1e9;
    double t = 0;
    // Two seconds let the eased lid and eye width settle to within the 1e-3 allowed below.
    run(*m, t, c.state, 2.0);
    EXPECT_EQ(m->_mouth_now, c.mouth) << c.state;
    EXPECT_TRUE(m->mouth(c.mouth)->visible) << c.state;
    EXPECT_NEAR(m->eyes[0]->scale.x, c.wide, 1e-3) << c.state;
    EXPECT_EQ(m->happy_arcs[0]->visible, c.happy) << c.state;
    EXPECT_EQ(m->eyeballs[1]->visible, !c.happy) << c.state;
    EXPECT_NEAR(m->_face.lid, c.lid, 1e-3) << c.state;
  }
}

TEST(AnimalFace, WinRaisesTheBrows) {
  engine::Node3D root;
  auto* m = built<test::PrimitiveHead>(root, 1, engine::Json::object());
  double t = 0;
  run(*m, t, "win", 2.0);
  // 0.31 is the brow's resting height; the win lifts it to 0.405.
  EXPECT_NEAR(m->brow_pivots[0]->position.y, 0.31 + 0.05 + 0.045, 1e-3);
  EXPECT_NEAR(m->brow_pivots[1]->rotation.z, -0.14, 1e-3);
}

TEST(AnimalFace, MoodsInIdle) {
  test::SwitchGuard guard;
  // Set before either model is built, because it belongs to the class and not to one model; the
  // guard keeps it from reaching other tests.
  AnimalModel::legacy_models = true;
  engine::Node3D root;
  auto* angry = built(root, 27, engine::Json::object());
  auto* smug = built(root, 28, engine::Json::object());
  for (AnimalModel* m : {angry, smug}) m->_next_blink = 1e9;
  double t1 = 0, t2 = 0;
  run(*angry, t1, "idle", 2.0);
  run(*smug, t2, "idle", 2.0);
  EXPECT_NEAR(angry->_face.lid, 0.26, 1e-3);
  EXPECT_NEAR(angry->lids[1].lid->rotation.z, 0.22, 1e-3);
  EXPECT_NEAR(angry->brow_pivots[0]->rotation.z, -0.28, 1e-3);
  EXPECT_NEAR(smug->_face.lid, 0.42, 1e-3);
  // The smug look is lopsided: one brow rises to 0.35 and the other drops to 0.295. Running levels
  // them again, as checked at the end.
  EXPECT_NEAR(smug->brow_pivots[1]->position.y, 0.31 + 0.04, 1e-3);
  EXPECT_NEAR(smug->brow_pivots[0]->position.y, 0.31 - 0.015, 1e-3);
  run(*smug, t2, "run", 2.0);
  EXPECT_NEAR(smug->brow_pivots[1]->position.y, smug->brow_pivots[0]->position.y, 1e-9);
}

TEST(AnimalFace, GlancesStopUnderCalmAndFollowTheFacing) {
  test::SwitchGuard guard;
  engine::Rng rng(9);
  engine::Node3D root;
  auto* m = built<test::PrimitiveHead>(root, 1, engine::Json::object(), &rng);
  AnimalModel::calm = true;
  m->_next_blink = 1e9;
  // The fourth argument is the facing. Over some 6.7 s the look settles 0.03 to that side, and a
  // height of 0 shows that no glance is left over.
  for (int i = 0; i < 400; ++i) m->pose(i / 60.0, "idle", 0, 1, 1.0 / 60);
  EXPECT_NEAR(m->look_nodes[0]->position.x, 0.03, 1e-3);
  EXPECT_NEAR(m->look_nodes[0]->position.y, 0, 1e-6);
}

TEST(AnimalFace, GlancesAreDrawnFromTheInjectedGenerator) {
  engine::Rng a(42), b(42);
  engine::Node3D root;
  auto* m1 = built<test::PrimitiveHead>(root, 1, engine::Json::object(), &a);
  auto* m2 = built<test::PrimitiveHead>(root, 1, engine::Json::object(), &b);
  double t1 = 0, t2 = 0;
  run(*m1, t1, "idle", 8);
  run(*m2, t2, "idle", 8);
  EXPECT_EQ(m1->look_nodes[1]->position.x, m2->look_nodes[1]->position.x);
  EXPECT_EQ(a.state(), b.state());
  // Two untouched generators would be equal as well; this shows that numbers really were drawn
  // from the injected one.
  EXPECT_NE(a.state(), engine::Rng(42).state());
}

TEST(AnimalFace, BakedMouthPopsIn) {
  const std::string path = test::put_model("face_pop", test::mini_hero());
  engine::Node3D root;
  auto* m = built<test::FileModel>(root, 31, engine::Json::object(), path);
  ASSERT_NE(m->v126, nullptr);
  EXPECT_EQ(m->_mouth_now, "grin");
  m->pose(0.5, "fall", 0, 0, 1.0 / 60);
  EXPECT_EQ(m->_mouth_now, "o");
  // The pop starts at 1 and falls by 7 per second. After one frame it is 0.883, so the new mouth
  // is drawn at about 0.65 of its size.
  const double pop = 1 - 7.0 / 60;
  EXPECT_NEAR(m->mouth("o")->scale.x, 1 - 0.45 * pop * pop, 1e-9);
  double t = 0.5;
  // The pop is over after 1/7 s, about 0.143 s, so 0.2 s brings the mouth to full size.
  run(*m, t, "fall", 0.2);
  EXPECT_NEAR(m->mouth("o")->scale.x, 1.0, 1e-12);
}

TEST(AnimalFace, PrimitiveMouthSwitchHasNoPop) {
  engine::Node3D root;
  auto* m = built<test::PrimitiveHead>(root, 1, engine::Json::object());
  m->pose(0.5, "fall");
  EXPECT_EQ(m->_mouth_now, "o");
  EXPECT_EQ(m->mouth("o")->scale.x, 1.0);
  EXPECT_EQ(m->_mouth_pop, 0.0);
}

TEST(AnimalFace, DuckKeepsNoMouth) {
  engine::Node3D root;
  auto* m = built<test::PrimitiveHead>(root, 20, engine::Json::object());
  double t = 0;
  run(*m, t, "win", 0.5);
  // Model 20 has no mouths to switch, so a state that gives others the wide mouth must leave the
  // current name empty.
  EXPECT_TRUE(m->mouths.empty());
  EXPECT_EQ(m->_mouth_now, "");
}

}  // namespace
}  // namespace tumblo
