/*
 * Drives `pose` at chosen clock times and states and compares the joints with values worked out by
 * hand. Most joints follow damped springs, so `settle` repeats a pose with the clock held still
 * until each spring has reached its target, and the expected value is then that target alone.
 * Springs belong to a model and keep their state between calls, so comparisons use two fresh
 * models or settle again. The `calm` and `legacy_models` switches are static and affect every
 * model posed while they are set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "src/characters/animal_model.hpp"
#include "tests/src/characters/baked_fixture.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using test::built;
constexpr double PI = std::numbers::pi;

// Poses at a fixed clock until the springs rest.
void settle(AnimalModel& m, double t, std::string_view state, double facing = 0) {
  // Six hundred steps of 0.05 give the springs 30 seconds, while `t` stays fixed so that targets
  // made from sines of the clock do not move.
  for (int i = 0; i < 600; ++i) m.pose(t, state, 0, facing, 0.05);
}

TEST(AnimalPose, FirstPoseRestsOnItsTargets) {
  engine::Node3D root;
  auto* m = built<test::PrimitiveHead>(root, 0, engine::Json::object());
  // No pose is requested here, yet the springs already exist after `built`. A channel starts on
  // its first target with zero velocity, so a new model does not swing in from zero.
  EXPECT_GT(m->spring_count(), 20u);
  for (const char* ch : {"y", "lean", "roll", "sx", "sy", "hz", "hx", "hy", "tz", "tx", "a0x",
                         "a0z", "f0x", "f0y", "ex0", "ex1", "spin", "sq"})
    EXPECT_EQ(m->_spv(ch), 0.0) << ch;
  EXPECT_NEAR(m->rig->position.y, 0, 1e-12);
  EXPECT_NEAR(m->rig->rotation.y, -0.18, 1e-12);
  EXPECT_NEAR(m->arms[0]->rotation.z, -0.06, 1e-12);
  EXPECT_NEAR(m->tail->rotation.z, 0, 1e-12);
  EXPECT_NEAR(m->feet[0]->position.y, 0.29, 1e-12);
}

TEST(AnimalPose, SpringSubsteps) {
  // Reference integration of one channel starting at 0 with velocity 0 towards 1.
  auto reference = [](double dt, int n) {
    double v = 0, x = 0, h = dt / n;
    for (int i = 0; i < n; ++i) {
      // Velocity is updated before position, and the position uses the new velocity. The order
      // matters because the results are compared almost to the last bit. With delta 0.05 in three
      // steps, the first gives v = 1.667 and x = 0.0278.
      v += ((1 - x) * 100 - v * 10) * h;
      x += v * h;
    }
    return std::pair{x, v};
  };
  // A delta of 0.034 takes three steps while 0.0334 takes two, so a step of 0.0167 is accepted and
  // one of 0.017 is not. The count is thus not simply delta times 60 rounded up: 0.0334 is 2.004
  // sixtieths.
  struct Case {
    double delta;
    int substeps;
  } cases[] = {{1.0 / 60, 1}, {0.05, 3}, {0.034, 3}, {0.0334, 2}};
  for (const Case& c : cases) {
    AnimalModel m;
    // The first call creates the channel at rest on 0, which is the starting point of the
    // reference; the second pulls it towards 1.
    m._sp("c", 0, c.delta, 100, 10);
    const double x = m._sp("c", 1, c.delta, 100, 10);
    auto [rx, rv] = reference(c.delta, c.substeps);
    EXPECT_DOUBLE_EQ(x, rx) << c.delta;
    EXPECT_DOUBLE_EQ(m._spv("c"), rv) << c.delta;
  }
  // pose clamps delta to [0.001, 0.05]: 0.2 behaves as 0.05.
  engine::Node3D root;
  // Two models are needed, since a second pose on the same one would start from the spring state
  // left by the first.
  auto* a = built<test::PrimitiveHead>(root, 1, engine::Json::object());
  auto* b = built<test::PrimitiveHead>(root, 1, engine::Json::object());
  a->pose(0.7, "run", 0, 0, 0.2);
  b->pose(0.7, "run", 0, 0, 0.05);
  EXPECT_DOUBLE_EQ(a->rig->position.y, b->rig->position.y);
  EXPECT_DOUBLE_EQ(a->arms[0]->rotation.x, b->arms[0]->rotation.x);
}

TEST(AnimalPose, YawFollowsFacing) {
  engine::Node3D root;
  struct Case {
    // The resting yaw is -0.18 and facing adds 0.75 of its value: 1 gives 0.57 and -1 gives -0.93.
    double facing, yaw;
  } cases[] = {{0, -0.18}, {1, 0.57}, {-1, -0.93}};
  for (const Case& c : cases) {
    auto* m = built<test::PrimitiveHead>(root, 3, engine::Json::object());
    settle(*m, 1.0, "run", c.facing);
    EXPECT_NEAR(m->rig->rotation.y, c.yaw, 1e-6) << c.facing;
  }
}

TEST(AnimalPose, DeathSpinsWithoutLagOnceBeyondPi) {
  engine::Node3D root;
  auto* m = built<test::PrimitiveHead>(root, 3, engine::Json::object());
  double t = 0;
  // Two seconds pass unchecked. The angle 5t goes beyond π after about 0.63 s, so the checked
  // frames lie well past that point.
  for (int i = 0; i < 120; ++i, t += 1.0 / 60) m->pose(t, "death", 0, 0, 1.0 / 60);
  for (int i = 0; i < 60; ++i, t += 1.0 / 60) {
    m->pose(t, "death", 0, 0, 1.0 / 60);
    // Folds the angle into the range from -π to π. At t = 2 the angle is 10, which becomes 10 -
    // 4π, about -2.57.
    const double wrapped = std::fmod(5 * t + PI, 2 * PI) - PI;
    EXPECT_NEAR(m->rig->rotation.y, -0.18 + wrapped + 0.75 * m->turn, 1e-9);
  }
}

TEST(AnimalPose, CalmDampsSwayButNotLimbs) {
  test::SwitchGuard guard;
  engine::Node3D root;
  auto* a = built<test::PrimitiveHead>(root, 1, engine::Json::object());
  auto* b = built<test::PrimitiveHead>(root, 1, engine::Json::object());
  const double t = 1.3;
  settle(*a, t, "idle");
  // Switched on only after the first model has settled, otherwise both would be damped and the
  // factor 0.3 could not be seen.
  AnimalModel::calm = true;
  settle(*b, t, "idle");
  AnimalModel::calm = false;
  EXPECT_NEAR(b->rig->rotation.z, 0.3 * a->rig->rotation.z, 1e-6);
  EXPECT_NEAR(b->rig->position.y, 0.3 * a->rig->position.y, 1e-6);
  // Scale is damped around 1 and not around 0: 1.02 becomes 1.006.
  EXPECT_NEAR(b->rig->scale.x - 1, 0.3 * (a->rig->scale.x - 1), 1e-6);
  EXPECT_NEAR(b->arms[0]->rotation.x, a->arms[0]->rotation.x, 1e-6);
  EXPECT_NEAR(b->arms[1]->rotation.z, a->arms[1]->rotation.z, 1e-6);
}

TEST(AnimalPose, HeroActWindows) {
  test::SwitchGuard guard;
  AnimalModel::legacy_models = true;
  engine::Node3D root;
  // Dizo 24: cyc = (t + 16.8) mod 6; the wave lifts arm 1 to 2.5 inside [4.1, 5.2].
  struct Case {
    double cyc;
    // The cycles 3.7 and 5.7 lie inside the hero window but outside the wave, so the arm must
    // still be down there.
    bool waving;
  } cases[] = {{1.0, false}, {3.7, false}, {4.5, true}, {5.0, true}, {5.7, false}};
  for (const Case& c : cases) {
    auto* m = built(root, 24, engine::Json::object());
    // Solves the cycle formula for the clock, then adds whole cycles until it is not negative. For
    // 4.5 this gives -12.3, then 5.7, and 5.7 + 16.8 = 22.5, which is 4.5 modulo 6.
    double t = c.cyc - 16.8;
    while (t < 0) t += 6;
    settle(*m, t, "idle");
    if (c.waving)
      EXPECT_NEAR(m->arms[1]->rotation.z, 2.5, 1e-6) << c.cyc;
    else
      EXPECT_LT(m->arms[1]->rotation.z, 0.2) << c.cyc;
  }
}

TEST(AnimalPose, SpeciesActWaitsForTheHeroAct) {
  test::SwitchGuard guard;
  AnimalModel::legacy_models = true;
  engine::Node3D root;
  // Dizo 24 is a cat: its species act (tail swish) is due at both times, the hero window
  // (3.5 to 5.8 s of the 6 s cycle) holds it back only at t = 28.8 (cycle 3.6, before the wave).
  struct Case {
    double t;
    bool species_act;
  } cases[] = {{14.2, true}, {28.8, false}};
  for (const Case& c : cases) {
    auto* m = built(root, 24, engine::Json::object());
    settle(*m, c.t, "idle");
    const double tz = c.species_act ? 0.8 * std::sin(6 * c.t) : 0.35 * std::sin(2.3 * c.t);
    // The tail turns against the body by 1.5 times its roll, so that share is taken from the
    // settled rig before comparing the swish itself.
    EXPECT_NEAR(m->tail->rotation.z, tz - 1.5 * m->rig->rotation.z, 1e-6) << c.t;
  }
}

TEST(AnimalPose, TapStatePosesAsIdleWithoutFlicks) {
  engine::Node3D root;
  // sin(1.3t) near 1 for ear 0: t = (π/2)/1.3 gives a flick in idle only.
  const double t = (PI / 2) / 1.3;
  auto* a = built<test::PrimitiveHead>(root, 1, engine::Json::object());
  auto* b = built<test::PrimitiveHead>(root, 1, engine::Json::object());
  settle(*a, t, "idle");
  settle(*b, t, "dizo_tap");
  // The flick comes to 0.165 rad in idle. In the tap state the ear stays at 0 at the same clock
  // time, while body roll and arms match idle.
  EXPECT_NEAR(a->ears[0]->rotation.x, 0.5 * 0.15 * 2.2, 1e-6);
  EXPECT_NEAR(b->ears[0]->rotation.x, 0, 1e-6);
  EXPECT_NEAR(a->rig->rotation.z, b->rig->rotation.z, 1e-9);
  EXPECT_NEAR(a->arms[0]->rotation.x, b->arms[0]->rotation.x, 1e-9);
}

TEST(AnimalPose, BakedRunMovesFeetInDepthAndTipsDroop) {
  const std::string path = test::put_model("pose_mini", test::mini_hero());
  engine::Node3D root;
  auto* baked = built<test::FileModel>(root, 30, engine::Json::object(), path);
  ASSERT_NE(baked->v126, nullptr);
  ASSERT_EQ(baked->ear_tips.size(), 2u);
  // The rest depth of foot 0 serves for both feet, which works because they rest at the same z.
  // They then move by 0.11 in opposite directions.
  const double z0 = baked->feet[0]->position.z;
  const double t = (PI / 2) / 15;  // sin(15t) = 1
  settle(*baked, t, "run");
  EXPECT_NEAR(baked->feet[0]->position.z - z0, 0.11, 1e-6);
  EXPECT_NEAR(baked->feet[1]->position.z - z0, -0.11, 1e-6);
  // The same model is posed again, so its springs start from the running pose; settling removes
  // that history.
  settle(*baked, 0.3, "jump");
  EXPECT_NEAR(baked->ear_tips[0]->rotation.x, -0.55, 1e-6);
  EXPECT_NEAR(baked->ear_tips[1]->rotation.z, -0.1, 1e-6);
  settle(*baked, 0.3, "fall");
  EXPECT_NEAR(baked->ear_tips[1]->rotation.x, 0.6, 1e-6);
  auto* prim = built<test::PrimitiveHead>(root, 1, engine::Json::object());
  // A model without a baked file keeps its feet at the same depth when running, so this comparison
  // is exact.
  const double pz = prim->feet[0]->position.z;
  settle(*prim, t, "run");
  EXPECT_EQ(prim->feet[0]->position.z, pz);
}

TEST(AnimalPose, WingsFlapOnlyInPairs) {
  test::SwitchGuard guard;
  engine::Node3D root;
  auto* m = built<test::PrimitiveHead>(root, 1, engine::Json::object());
  auto* w0 = m->rig->make_child<engine::Node3D>("w0");
  m->wing_pivots = {w0};
  m->pose(1.0, "idle");
  EXPECT_EQ(w0->rotation.y, 0.0);
  auto* w1 = m->rig->make_child<engine::Node3D>("w1");
  m->wing_pivots = {w0, w1};
  const double t = 0.4;
  struct Case {
    const char* state;
    double flap;
  } cases[] = {{"idle", 0.16 * std::sin(3.8 * t)},
               {"jump", 0.38 * std::sin(14 * t)},
               {"run", 0.24 * std::sin(9 * t)},
               {"win", 0.3 * std::sin(6 * t)},
               {"death", 0}};
  for (const Case& c : cases) {
    // A single pose is enough for 1e-12 accuracy, so the wings follow the clock directly and not
    // through springs. The two yaws mirror each other around an opening of 0.22.
    m->pose(t, c.state);
    EXPECT_NEAR(w0->rotation.y, -(0.22 + c.flap), 1e-12) << c.state;
    EXPECT_NEAR(w1->rotation.z, 0.55 * c.flap, 1e-12) << c.state;
  }
  AnimalModel::calm = true;
  m->pose(t, "run");
  // Calm scales only the flap by 0.3; the opening of 0.22 stays as it is.
  EXPECT_NEAR(w1->rotation.y, 0.22 + 0.3 * 0.24 * std::sin(9 * t), 1e-12);
}

TEST(AnimalPose, UnbuiltModelIgnoresPose) {
  AnimalModel m;
  // Posing before `build` has to return without creating a single spring.
  m.pose(1, "run");
  EXPECT_EQ(m.spring_count(), 0u);
}

}  // namespace
}  // namespace tumblo
