/*
 * Steps the simulation at a fixed rate and checks its clock, jumps, steering, landings, moving
 * platforms, falls, respawns and springs. The usual path is to edit the JSON of base_map, set up a
 * simulation from it, write a runner's state through the probe and read the result after stepping.
 * Map edits must come before set-up, probe writes after it. y grows downwards, so a smaller y is
 * higher.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/arena/sim/arena_sim.hpp"
#include "tests/src/arena/sim/sim_test_util.hpp"

namespace tumblo::sim {
namespace {

using engine::Json;
using test::base_map;
using test::make_sim;
using P = ArenaSimProbe;

constexpr double DT = ArenaSim::DT;

// Movements a respawn timer of `t` seconds takes to run out (counted down by DT each).
int respawn_steps(double t) {
  // Repeats the subtraction instead of dividing t by DT, because rounding in the running
  // difference can change the count by a step.
  int n = 0;
  while (t > 0) {
    t -= DT;
    ++n;
  }
  return n;
}

// One runner standing still on the floor of the base map.
ArenaSim standing(const Json& m, int n = 1) {
  // Runners start 2 px above their spawn, at 698 over a floor at 700, so a few steps must pass
  // before they stand.
  ArenaSim s = make_sim(m, n);
  test::steps(s, 3);
  EXPECT_TRUE(s.players()[0].ground);
  EXPECT_EQ(s.players()[0].y, 700);
  return s;
}

TEST(ArenaSimStep, KeepsTimeAsARunningSum) {
  ArenaSim s = make_sim(base_map("survival"), 1);
  // Adding DT in the same order gives the same rounding, so the comparison can be exact; 900 * DT
  // could differ in the last bits.
  double sum = 0;
  for (int i = 0; i < 900; ++i) {
    s.step();
    sum += DT;
  }
  EXPECT_EQ(s.t(), sum);
  EXPECT_EQ(s.tick(), 900);
}

TEST(ArenaSimMove, JumpsOncePerPress) {
  ArenaSim s = standing(base_map("survival"));
  s.set_input(0, ArenaInput{0, true});
  s.step();
  EXPECT_FALSE(s.players()[0].ground);
  // Gravity already acts in the step of the jump, so one step of it is added to JUMP_V.
  EXPECT_DOUBLE_EQ(s.players()[0].vy, ArenaSim::JUMP_V + ArenaSim::GRAV * DT);
  ASSERT_TRUE(test::step_until(
      s, [&] { return s.players()[0].ground; }, 60));
  s.step();  // still held: no new jump
  EXPECT_TRUE(s.players()[0].ground);
  s.set_input(0, ArenaInput{});
  s.step();
  s.set_input(0, ArenaInput{0, true});
  s.step();
  EXPECT_FALSE(s.players()[0].ground);
}

TEST(ArenaSimMove, StunnedRunnerCannotSteerOrJumpAndKeepsFacing) {
  ArenaSim s = standing(base_map("survival"));
  // The stun outlasts the single step and the input points against the facing, so an ignored stun
  // would show in face, vx and ground.
  P::runner(s, 0).stun = 1;
  P::runner(s, 0).face = 1;
  s.set_input(0, ArenaInput{-1, true});
  s.step();
  EXPECT_EQ(s.players()[0].face, 1);
  EXPECT_EQ(s.players()[0].vx, 0);
  EXPECT_TRUE(s.players()[0].ground);
}

// Slick scales the braking but not the acceleration. With a step of 1/30 s, slick 0.2 brakes 400
// by 840 / 30 = 28 to 372; steering then adds 4200 / 30 = 140, giving 512, still under the cap of
// 520.
TEST(ArenaSimMove, AcceleratesAndSlowsWithSlick) {
  struct Case {
    double slick;
    double decel;
  } cases[] = {{1.0, 4200}, {0.2, 840}};
  for (const Case& c : cases) {
    Json m = base_map("survival");
    m["surface"] = {{"slick", c.slick}};
    ArenaSim s = standing(m);
    P::runner(s, 0).vx = 400;
    s.step();
    EXPECT_NEAR(s.players()[0].vx, 400 - c.decel * DT, 1e-9) << c.slick;
    s.set_input(0, ArenaInput{1});
    const double before = s.players()[0].vx;
    s.step();
    EXPECT_NEAR(s.players()[0].vx, std::min(520.0, before + 4200 * DT), 1e-9);
  }
}

// At 1600 px/s a step covers about 53 px, from 630 past both 640 and 660. The smaller y must win,
// whatever the order of the platform list.
TEST(ArenaSimMove, LandsOnTheHigherOfTwoCrossedTops) {
  Json m = base_map("survival");
  m["platforms"].push_back({{"x", 100}, {"y", 640}, {"w", 200}, {"kind", "solid"}});
  m["platforms"].push_back({{"x", 100}, {"y", 660}, {"w", 200}, {"kind", "solid"}});
  ArenaSim s = make_sim(m, 1);
  SimRunner& r = P::runner(s, 0);
  r.x = 200;
  r.y = 630;
  r.vy = 1600;  // crosses 640, 660 and 700 in one step
  s.step();
  EXPECT_EQ(s.players()[0].y, 640);
  EXPECT_TRUE(s.players()[0].ground);
}

TEST(ArenaSimMove, LimitsXBeyondTheEdges) {
  ArenaSim s = standing(base_map("survival"));
  // The limit lies 200 px outside the map on both sides; from 1780 this speed would carry the
  // runner well past 1600 + 200 = 1800.
  P::runner(s, 0).x = 1600 + 180;
  P::runner(s, 0).vx = 3000;
  P::runner(s, 0).dash_t = 0;
  s.step();
  EXPECT_EQ(s.players()[0].x, 1800);
  P::runner(s, 0).x = -190;
  P::runner(s, 0).vx = -3000;
  s.step();
  EXPECT_EQ(s.players()[0].x, -200);
}

// With ry 0 the platform keeps its height, so the ride shows as dx alone. The floor of base_map is
// platform 0, which makes this one platform 1.
TEST(ArenaSimMove, RidesAnOrbitingPlatformButNotInTheStepOfItsJump) {
  Json m = base_map("survival");
  m["platforms"].push_back({{"x", 300},
                            {"y", 400},
                            {"w", 200},
                            {"kind", "solid"},
                            {"orbit",
                             {{"cx", 400},
                              {"cy", 400},
                              {"rx", 100},
                              {"ry", 0},
                              {"period", 4},
                              {"phase", -1.5707963267948966}}}});
  ArenaSim s = make_sim(m, 1);
  P::runner(s, 0).x = 400;
  P::runner(s, 0).y = 400;
  s.step();
  ASSERT_TRUE(s.players()[0].ground);
  for (int i = 0; i < 20; ++i) {
    const double before = s.players()[0].x;
    s.step();
    const PlatformState& p = s.platforms()[1];
    EXPECT_NEAR(s.players()[0].x - before, p.dx, 1e-9);
    EXPECT_EQ(s.players()[0].y, p.def.y);
  }
  const double before = s.players()[0].x;
  s.set_input(0, ArenaInput{0, true});
  s.step();
  EXPECT_EQ(s.players()[0].x, before);  // the jump step is not carried
}

// A lift rising 26 px per step and an orbit rising 21 px per step keep their riders: the rider
// test uses the tops before this step's move.
TEST(ArenaSimMove, FastLiftsCarryTheirRiders) {
  ArenaSim s;
  ASSERT_TRUE(s.setup(test::fixtures(), "fast_lift", test::roster(2), 5)) << s.last_error();
  double fastest = 0;
  for (int i = 0; i < 200; ++i) {
    s.step();
    if (i < 2) continue;
    for (int k = 0; k < 2; ++k) {
      const PlatformState& p = s.platforms()[k];
      fastest = std::max(fastest, std::abs(p.dy));
      EXPECT_TRUE(s.players()[k].alive) << "step " << i;
      EXPECT_TRUE(s.players()[k].ground) << "runner " << k << " step " << i;
      EXPECT_EQ(s.players()[k].y, p.def.y) << "runner " << k << " step " << i;
    }
  }
  // Guards the test itself: with a slow fixture the checks above would pass without showing
  // anything about fast tops.
  EXPECT_GT(fastest, 20);
}

TEST(ArenaSimFall, RaceRespawnsAtTheLastCheckpoint) {
  Json m = base_map("race");
  m["checkpoints"] = Json::array({{1000, 700}, {300, 700}, {1200, 700}});
  m["finish_x"] = 1590;
  ArenaSim s = standing(m, 2);
  P::runner(s, 0).x = 1250;
  s.step();
  EXPECT_EQ(s.players()[0].ckpt, engine::Vec2(1200, 700));
  P::runner(s, 0).y = 1500;
  const uint64_t rng_before = s.rng().state();
  s.step();
  EXPECT_EQ(s.rng().state(), rng_before);  // no draw in "race"
  EXPECT_EQ(s.players()[0].y, -9999);
  // The timer is still full after the step of the fall, so the whole wait is counted by the steps
  // that follow.
  EXPECT_DOUBLE_EQ(s.players()[0].respawn_t, 1.0);
  Json snap = s.snapshot();
  EXPECT_EQ(snap["p"][0][1], -9999.0);
  EXPECT_EQ(snap["p"][0][4], 1 + 4);
  test::steps(s, respawn_steps(1.0) - 1);
  EXPECT_TRUE(s.players()[0].respawning());
  s.step();
  EXPECT_FALSE(s.players()[0].respawning());
  EXPECT_EQ(s.players()[0].x, 1200);
  EXPECT_EQ(s.players()[0].y, 698);
  EXPECT_DOUBLE_EQ(s.players()[0].shield_t, 1.5);
}

TEST(ArenaSimFall, CrownAndBallRespawnAtADrawnSpawn) {
  struct Case {
    const char* mode;
    int wait_steps;
  } cases[] = {{"crown_hold", respawn_steps(2.0)}, {"team_ball", respawn_steps(1.5)}};
  for (const Case& c : cases) {
    ArenaSim s = standing(base_map(c.mode), 2);
    P::runner(s, 0).y = 1500;
    // A copy of the generator replays the draw. Equal states afterwards show that the fall used
    // exactly one number, whose remainder by 4 picks among the four spawns of base_map.
    engine::Rng expect = s.rng();
    s.step();
    const auto spawn = s.arena().spawns[expect.randi() % 4];
    EXPECT_EQ(s.rng().state(), expect.state()) << c.mode;
    EXPECT_EQ(s.players()[0].ckpt, spawn);
    test::steps(s, c.wait_steps - 1);
    EXPECT_TRUE(s.players()[0].respawning()) << c.mode;
    s.step();
    EXPECT_FALSE(s.players()[0].respawning()) << c.mode;
    EXPECT_EQ(s.players()[0].x, spawn.x);
  }
}

TEST(ArenaSimFall, SurvivalEliminatesAtOnce) {
  ArenaSim s = standing(base_map("survival"), 3);
  P::runner(s, 1).y = 1500;
  s.step();
  EXPECT_FALSE(s.players()[1].alive);
  EXPECT_DOUBLE_EQ(s.players()[1].elim_t, s.t());
  EXPECT_EQ(s.events_json(), Json::parse(R"([{"e":"elim","id":"r1"}])"));
  test::steps(s, 100);
  EXPECT_FALSE(s.players()[1].alive);
  EXPECT_EQ(s.players()[1].respawn_t, 0);
}

TEST(ArenaSimMove, SpringsLaunch) {
  Json m = base_map("survival");
  m["hazards"].push_back({{"type", "spring"}, {"x", 150}, {"y", 700}, {"w", 100}, {"vy", -1400}});
  ArenaSim s = make_sim(m, 1);
  s.step();
  // The launch speed has no gravity added, unlike a jump's. Spawn 0 at x 200 lies within the
  // spring's span of 150 to 250, so it fires in the first step.
  EXPECT_EQ(s.players()[0].vy, -1400);
  EXPECT_FALSE(s.players()[0].ground);
}

}  // namespace
}  // namespace tumblo::sim
