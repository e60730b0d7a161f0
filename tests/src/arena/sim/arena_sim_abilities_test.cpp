/*
 * Checks knocks, kicks, the other abilities and banana peels on runners placed at exact positions.
 * Most tests get a settled match from lineup, change its inner state through ArenaSimProbe, and
 * then either call one stage directly or run whole steps. A direct call to P::abilities reads the
 * input stored on the runner, and nothing moves in between, so distances hold to the pixel. Whole
 * steps are used where cooldowns, dashes or peels have to run over time. Since y grows downward,
 * an upward push is negative.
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

// Runners standing still on the floor at the given x positions, facing right.
ArenaSim lineup(const std::string& mode, std::vector<double> xs) {
  // Runner i stands at xs[i]: one spawn is written per position, and the match gets as many
  // runners as there are spawns.
  Json m = base_map(mode);
  // Knocks grow with the share of the match played, so a cap of 100 s gives simple factors: t 50
  // is half, 1 + 0.9 * 0.5 = 1.45.
  m["cap_s"] = 100;
  Json spawns = Json::array();
  for (double x : xs) spawns.push_back({x, 700});
  m["spawns"] = spawns;
  ArenaSim s = make_sim(m, static_cast<int>(xs.size()));
  // Lets the runners settle on the floor, which the loop below verifies. It also moves match time
  // a little past 0, so later expectations use s.t().
  test::steps(s, 3);
  for (size_t i = 0; i < xs.size(); ++i) {
    // Kicks reach forward and peels drop behind, so the direction has to be fixed and not left to
    // the spawn.
    P::runner(s, static_cast<int>(i)).face = 1;
    EXPECT_TRUE(s.players()[i].ground);
  }
  return s;
}

TEST(ArenaSimKnock, GrowsWithMatchTimeUpToTheCap) {
  struct Case {
    double t;
    double factor;
  } cases[] = {{0, 1.0}, {50, 1.45}, {100, 1.9}, {400, 1.9}};
  for (const Case& c : cases) {
    ArenaSim s = lineup("survival", {300, 360});
    // Sets the clock directly; reaching 400 s by stepping would run past the cap and end the
    // match.
    P::t(s) = c.t;
    P::knock(s, 1, 300, 650, false);
    // Sideways speed is 0.75 of the force, 650 * 0.75 = 487.5, and the lift below is half of it,
    // 325. At t 100 they become 926.25 and 617.5.
    EXPECT_NEAR(s.players()[1].vx, 487.5 * c.factor, 1e-9);
    EXPECT_NEAR(s.players()[1].vy, -325 * c.factor, 1e-9);
    // Stun and hit immunity stay the same at all four times; the match clock scales the speeds
    // alone.
    EXPECT_DOUBLE_EQ(s.players()[1].stun, 0.35);
    EXPECT_DOUBLE_EQ(s.players()[1].hit_cd, 0.6);
    P::runner(s, 0).hit_cd = 0;
    P::knock(s, 0, 300, 100, true);  // at from_x counts as the right side
    EXPECT_NEAR(s.players()[0].vx, 75 * c.factor, 1e-9);
    // Half of the force would be 50, yet the lift is 120 here. The time factor still applies to
    // it, giving -228 at t 100.
    EXPECT_NEAR(s.players()[0].vy, -120 * c.factor, 1e-9);
  }
}

TEST(ArenaSimKnock, ShieldImmunityAndRespawnStopIt) {
  ArenaSim s = lineup("race", {300, 360, 420});
  // Each runner gets a different protection, so a failure's index tells which one did not hold.
  P::runner(s, 0).shield_t = 1;
  P::runner(s, 1).hit_cd = 0.1;
  P::runner(s, 2).respawn_t = 1;
  for (int i = 0; i < 3; ++i) {
    P::knock(s, i, 0, 650, false);
    EXPECT_EQ(s.players()[i].vx, 0) << i;
  }
}

TEST(ArenaSimKick, HitsEveryOpponentInFrontWithinReach) {
  // 0 kicks right; 1 (+60) and 2 (+94) are in reach; 3 (+95) and 4 (-50) are not; 5 is 80 px
  // higher, out of reach in height.
  ArenaSim s = lineup("survival", {300, 360, 394, 395, 250, 340});
  P::runner(s, 5).y = 620;
  P::runner(s, 5).ground = false;
  P::runner(s, 1).hit_cd = 0.5;  // knocked by a hazard earlier: a kick still lands
  P::runner(s, 0).inp.kick = true;
  // Calls the ability stage alone, so the gap of 94 against 95 px is not blurred by a step of
  // movement.
  P::abilities(s);
  // One kick raises one event however many runners it hits; here it hits two.
  EXPECT_EQ(s.events_json(), Json::parse(R"([{"e":"kick","id":"r0"}])"));
  EXPECT_DOUBLE_EQ(s.players()[0].cd.kick, 2.5);
  for (int j : {1, 2}) {
    EXPECT_DOUBLE_EQ(s.players()[j].vx, 487.5 * (1 + 0.9 * s.t() / 100)) << j;
    // A kick stuns for 0.4 s, longer than the 0.35 s of a plain knock.
    EXPECT_DOUBLE_EQ(s.players()[j].stun, 0.4) << j;
    EXPECT_DOUBLE_EQ(s.players()[j].hit_cd, 0.6) << j;
  }
  for (int j : {3, 4, 5}) EXPECT_EQ(s.players()[j].stun, 0) << j;
}

TEST(ArenaSimKick, HeightDifferenceCountsBothWays) {
  struct Case {
    // The limit of 70 px is exclusive: 69 is hit and 70 is not, above and below alike.
    double dy;
    bool hit;
  } cases[] = {{-69, true}, {69, true}, {-70, false}, {70, false}, {0, true}};
  for (const Case& c : cases) {
    ArenaSim s = lineup("survival", {300, 350});
    P::runner(s, 1).y += c.dy;
    P::runner(s, 0).inp.kick = true;
    P::abilities(s);
    EXPECT_EQ(s.players()[1].stun > 0, c.hit) << c.dy;
  }
}

TEST(ArenaSimKick, NeverHitsAtTheSameXOrTeammatesOrShielded) {
  // A runner at the same x is not in front, whichever way the kicker faces.
  ArenaSim a = lineup("survival", {300, 300});
  P::runner(a, 0).inp.kick = true;
  P::abilities(a);
  EXPECT_EQ(a.players()[1].stun, 0);

  ArenaSim b = lineup("team_ball", {300, 340, 360, 380});  // 0,1 team 0; 2,3 team 1
  P::runner(b, 0).inp.kick = true;
  P::abilities(b);
  EXPECT_EQ(b.players()[1].stun, 0);
  EXPECT_GT(b.players()[2].stun, 0);
  EXPECT_GT(b.players()[3].stun, 0);

  ArenaSim c = lineup("crown_hold", {300, 340});
  P::crown(c).holder = 1;
  // With the lock at 0 the crown could be stolen, so the shield alone must keep it with its
  // holder.
  P::crown(c).lock = 0;
  P::runner(c, 1).shield_t = 1;
  // A marker speed: a knock would overwrite it, so finding 12 again shows that none happened.
  P::runner(c, 1).vx = 12;
  P::runner(c, 0).inp.kick = true;
  P::abilities(c);
  EXPECT_EQ(c.crown().holder, 1);
  EXPECT_EQ(c.players()[1].vx, 12);
  EXPECT_EQ(c.players()[1].stun, 0);
}

TEST(ArenaSimKick, StealsAnUnlockedCrown) {
  struct Case {
    double lock;
    int holder_after;
  } cases[] = {{0, 0}, {0.5, 1}};
  for (const Case& c : cases) {
    ArenaSim s = lineup("crown_hold", {300, 340});
    P::crown(s).holder = 1;
    P::crown(s).lock = c.lock;
    P::runner(s, 0).inp.kick = true;
    P::abilities(s);
    EXPECT_EQ(s.crown().holder, c.holder_after);
    if (c.holder_after == 0) {
      // The new holder gets a lock of its own, so the crown cannot be kicked straight back.
      EXPECT_DOUBLE_EQ(s.crown().lock, 0.8);
      // The kick event comes first and the crown event last, hence back().
      EXPECT_EQ(s.events_json().back(), (Json{{"e", "crown"}, {"id", "r0"}}));
    }
    EXPECT_GT(s.players()[1].stun, 0);  // knocked either way
  }
}

TEST(ArenaSimKick, SendsTheBallWithTwoDraws) {
  ArenaSim s = lineup("team_ball", {700, 900});
  P::ball(s).x = 760;
  P::ball(s).y = 650;
  // A copy taken before the kick replays the same random numbers without touching the match's own
  // generator.
  engine::Rng expect = s.rng();
  P::runner(s, 0).inp.kick = true;
  P::abilities(s);
  // The order of these two draws matters: vx comes first. Swapping them, or adding a draw, would
  // change both values or the final state.
  const double vx = expect.randf_range(560, 700);
  const double vy = expect.randf_range(-480, -220);
  EXPECT_EQ(s.ball().vx, vx);
  EXPECT_EQ(s.ball().vy, vy);
  EXPECT_EQ(s.rng().state(), expect.state());
}

TEST(ArenaSimKick, HeldButtonFiresAgainAfterTheCooldown) {
  ArenaSim s = lineup("survival", {300, 1000});
  // Set once and held, since a stored input stays in force from step to step.
  s.set_input(0, ArenaInput{0, false, true});
  int kicks = 0;
  std::vector<int64_t> at;
  for (int i = 0; i < 200; ++i) {
    s.step();
    for (const ArenaEvent& e : s.events())
      if (e.e == EventKind::Kick) at.push_back(s.tick());
  }
  kicks = static_cast<int>(at.size());
  ASSERT_GE(kicks, 2);
  // The cooldown is counted down in whole steps, so the second kick may come up to one step off
  // 2.5 s.
  EXPECT_NEAR((at[1] - at[0]) * DT, 2.5, DT + 1e-9);
}

TEST(ArenaSimAbilities, DashShieldAndBanana) {
  ArenaSim s = lineup("survival", {300, 1000});
  // The fields go by position: direction first, kick third, banana last. Here dash, shield and
  // banana are pressed in the same step.
  s.set_input(0, ArenaInput{0, false, false, true, true, true});
  s.step();
  const SimRunner& r = s.players()[0];
  EXPECT_DOUBLE_EQ(r.cd.dash, 3.0);
  EXPECT_DOUBLE_EQ(r.cd.shield, 8.0);
  EXPECT_DOUBLE_EQ(r.cd.banana, 7.0);
  EXPECT_DOUBLE_EQ(r.shield_t, 1.6);
  ASSERT_EQ(s.peels().size(), 1u);
  EXPECT_EQ(s.peels()[0].x, 250);  // 50 px behind
  // Releases the buttons, so the steps counted below belong to the one dash already started.
  s.set_input(0, ArenaInput{});
  int dash_steps = 0;
  for (int i = 0; i < 10; ++i) {
    s.step();
    dash_steps += s.players()[0].vx == 1100;
  }
  EXPECT_EQ(dash_steps, 6);
}

TEST(ArenaSimAbilities, StunnedOrAirborneRunnersDoNotFire) {
  ArenaSim s = lineup("survival", {300, 1000});
  P::runner(s, 0).stun = 1;
  P::runner(s, 0).inp = ArenaInput{0, false, true, true, true, true};
  // Only the banana is pressed in the air; the stunned runner above holds all its ability buttons.
  P::runner(s, 1).ground = false;
  P::runner(s, 1).inp = ArenaInput{0, false, false, false, false, true};
  P::abilities(s);
  EXPECT_EQ(s.players()[0].cd.kick, 0);
  EXPECT_EQ(s.players()[0].cd.dash, 0);
  EXPECT_TRUE(s.peels().empty());
}

TEST(ArenaSimPeels, TripTheFirstRunnerOnGroundAndSpareTheOwnerBriefly) {
  ArenaSim s = lineup("survival", {300, 1000});
  // A peel is x, y, the owner's index and the time it was dropped.
  P::peels(s).push_back({300, 700, 0, s.t()});
  s.step();
  EXPECT_EQ(s.peels().size(), 1u);  // its owner, within 0.5 s
  test::steps(s, 15);
  EXPECT_TRUE(s.peels().empty());
  // The trip sets 0.7 s, part of which may have run down by now.
  EXPECT_GT(s.players()[0].stun, 0.6);
}

TEST(ArenaSimPeels, PushAlongTheDirectionOfMotionAndStunShieldedRunners) {
  ArenaSim s = lineup("survival", {300, 1000});
  P::runner(s, 0).vx = 200;
  P::runner(s, 1).shield_t = 1.5;
  // The peel lies ahead of a runner moving right. A push away from the peel would send it left, so
  // vx above 0 shows that the motion decides. Owner 5 is not in this match, so no runner is spared
  // as owner.
  P::peels(s).push_back({310, 700, 5, 0});
  P::peels(s).push_back({1000, 700, 5, 0});
  s.step();
  EXPECT_TRUE(s.peels().empty());
  EXPECT_GT(s.players()[0].vx, 0);
  EXPECT_DOUBLE_EQ(s.players()[0].stun, 0.7);
  EXPECT_EQ(s.players()[1].vx, 0);             // shielded: not knocked...
  EXPECT_DOUBLE_EQ(s.players()[1].stun, 0.7);  // ...but stunned
}

TEST(ArenaSimPeels, DisappearAfterNineSecondsAndSkipAirborneRunners) {
  ArenaSim s = lineup("survival", {300, 1000});
  P::peels(s).push_back({600, 700, 5, s.t()});
  P::runner(s, 0).x = 600;
  P::runner(s, 0).y = 600;
  P::runner(s, 0).ground = false;
  // Rising, so the runner cannot land on the peel within this step.
  P::runner(s, 0).vy = -600;
  s.step();
  EXPECT_EQ(s.peels().size(), 1u);
  // Moved aside before it comes down, or it would land on the peel and use it up.
  P::runner(s, 0).x = 300;
  // With the step above this makes 269 steps, just short of 9 s; three more, 272 in all, go past
  // it.
  test::steps(s, 268);
  EXPECT_EQ(s.peels().size(), 1u);
  test::steps(s, 3);
  EXPECT_TRUE(s.peels().empty());
}

}  // namespace
}  // namespace tumblo::sim
