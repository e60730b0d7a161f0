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

TEST(ArenaSimBots, PlanAtTheirSkillCadenceAndKeepInputsBetween) {
  ArenaSim s = make_sim(base_map("race"), 2, 2);
  P::runner(s, 0).skill = 1.0;
  P::runner(s, 1).skill = 0.75;
  std::vector<int64_t> plans0, plans1;
  double last_think0 = 0, last_think1 = 0;
  for (int i = 0; i < 90; ++i) {
    s.step();
    if (s.players()[0].think > last_think0) plans0.push_back(s.tick());
    if (s.players()[1].think > last_think1) plans1.push_back(s.tick());
    last_think0 = s.players()[0].think;
    last_think1 = s.players()[1].think;
  }
  // The timer is counted down by DT in every step, so a plan interval is the steps it takes.
  auto steps_of = [](double think) {
    int n = 0;
    for (; think > 0; ++n) think -= ArenaSim::DT;
    return n;
  };
  ASSERT_GE(plans0.size(), 3u);
  EXPECT_EQ(plans0[1] - plans0[0], steps_of(0.1));
  EXPECT_EQ(plans0[2] - plans0[1], steps_of(0.1));
  EXPECT_EQ(plans1[1] - plans1[0], steps_of(0.13));
}

TEST(ArenaSimBots, InputStaysBetweenPlans) {
  ArenaSim s = make_sim(base_map("race"), 1, 1);
  P::runner(s, 0).skill = 1.0;
  s.step();  // plans
  const ArenaInput planned = s.players()[0].inp;
  P::bot_think(s, 0);  // counts down only
  EXPECT_EQ(s.players()[0].inp, planned);
}

TEST(ArenaSimBots, GoalKeepersStayInFrontOfTheirGoal) {
  Json m = base_map("team_ball");
  m["cap_s"] = 60;
  m["score_limit"] = 100;
  m["spawns"] = Json::array({{300, 700},
                             {400, 700},
                             {500, 700},
                             {600, 700},
                             {1000, 700},
                             {1100, 700},
                             {1200, 700},
                             {1300, 700}});
  ArenaSim s = make_sim(m, 8, 8, 21);
  const double g0 = s.arena().goals[0].x, g1 = s.arena().goals[1].x;
  int checked = 0;
  while (!s.over()) {
    s.step();
    // Checked while the ball is in play (after a goal everyone restarts from the spawns).
    if (s.t() < 5 || s.ball().pause > 0 || !s.players()[0].in_play() || !s.players()[4].in_play())
      continue;
    // Allow the movement lag of one plan (0.13 s at full speed) and knocks (stunned runners drift).
    if (s.players()[0].stun <= 0) {
      EXPECT_GE(s.players()[0].x, g0 + 70 - 150) << s.t();
      EXPECT_LE(s.players()[0].x, g0 + 280 + 150) << s.t();
    }
    if (s.players()[4].stun <= 0) {
      EXPECT_GE(s.players()[4].x, g1 - 280 - 150) << s.t();
      EXPECT_LE(s.players()[4].x, g1 - 70 + 150) << s.t();
    }
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST(ArenaSimBots, KeeperTargetsAreLimitedExactly) {
  Json m = base_map("team_ball");
  ArenaSim s = make_sim(m, 8, 8);
  P::ball(s).x = 1400;  // far upfield for team 0's keeper
  P::runner(s, 0).x = 100 + 280;
  P::runner(s, 0).ground = true;
  P::runner(s, 0).think = 0;
  P::bot_think(s, 0);
  EXPECT_EQ(s.players()[0].inp.ax, 0);  // already at g + 280
  P::runner(s, 4).x = 1500 - 70;
  P::ball(s).x = 1590;
  P::bot_think(s, 4);
  EXPECT_EQ(s.players()[4].inp.ax, 0);  // at g - 70
}

TEST(ArenaSimBots, CrownHolderFleesButStaysOffTheEdge) {
  Json m = base_map("crown_hold");
  ArenaSim s = make_sim(m, 2, 1);
  P::crown(s).holder = 0;
  P::runner(s, 0).x = 1500;
  P::runner(s, 1).x = 1400;  // opponent to its left: flee right, limited to 1600 - 150
  P::runner(s, 0).think = 0;
  P::bot_think(s, 0);
  EXPECT_DOUBLE_EQ(s.players()[0].inp.ax, std::clamp((1450.0 - 1500) / 60, -1.0, 1.0));
  P::runner(s, 0).x = 1450;
  P::runner(s, 0).think = 0;
  P::bot_think(s, 0);
  EXPECT_EQ(s.players()[0].inp.ax, 0);
}

TEST(ArenaSimBots, SurvivalBotsAvoidVanishingAndBrokenPlatforms) {
  Json m = base_map("survival");
  m["cap_s"] = 100;
  m["platforms"] = Json::array({
      {{"x", 0}, {"y", 700}, {"w", 400}, {"kind", "solid"}, {"remove_at", 4}},
      {{"x", 500}, {"y", 700}, {"w", 300}, {"kind", "collapse"}},
      {{"x", 1200}, {"y", 700}, {"w", 300}, {"kind", "solid"}},
  });
  m["spawns"] = Json::array({{200, 700}});
  ArenaSim s = make_sim(m, 1, 1);
  P::platform(s, 1).touch = 0.5;
  P::runner(s, 0).ground = true;
  P::bot_think(s, 0);
  EXPECT_GT(s.players()[0].inp.ax, 0.99);  // heads for the far solid platform
}

TEST(ArenaSimBots, KeepTheirTargetInsideTheShrinkingBounds) {
  Json m = base_map("survival");
  m["cap_s"] = 10;
  m["spawns"] = Json::array({{800, 700}});
  ArenaSim s = make_sim(m, 1, 1);
  P::t(s) = 9.5;  // bounds about 800 +- 210
  P::runner(s, 0).x = 700;
  P::runner(s, 0).ground = true;
  P::platform(s, 0).def.w = 300;  // the only platform's centre at x 150, far outside
  P::bot_think(s, 0);
  const double k = (9.5 - 7) / 3;
  const double x0 = -60 + k * 780;
  const double want = std::clamp((x0 + 70 - 700) / 60, -1.0, 1.0);
  ASSERT_GT(want, -1);
  EXPECT_DOUBLE_EQ(s.players()[0].inp.ax, want);
}

TEST(ArenaSimBots, JumpingClearsPrevJump) {
  Json m = base_map("race");
  m["platforms"] = Json::array({{{"x", 0}, {"y", 700}, {"w", 260}, {"kind", "solid"}},
                                {{"x", 500}, {"y", 700}, {"w", 1100}, {"kind", "solid"}}});
  m["spawns"] = Json::array({{220, 700}});
  ArenaSim s = make_sim(m, 1, 1);
  P::runner(s, 0).x = 220;
  P::runner(s, 0).y = 700;
  P::runner(s, 0).ground = true;
  P::runner(s, 0).prev_jump = true;
  P::bot_think(s, 0);
  EXPECT_TRUE(s.players()[0].inp.jump);  // near the edge with no ground beyond
  EXPECT_FALSE(s.players()[0].prev_jump);
}

// Draws one plan takes: "team_ball" aim; alertness; one per threatening circle while the shield
// is ready (not "team_ball"); "survival"/"race" kick; "race" banana; "race" dash on ground only.
TEST(ArenaSimBots, EachPlanTakesItsDrawsInOrder) {
  struct Case {
    const char* name;
    const char* mode;
    bool ground;
    int circles;        // threatening circles next to the bot
    bool shield_ready;  // shield cooldown run out
    int fixed_draws;    // draws made whether or not the bot is alert
  };
  const Case cases[] = {
      {"survival", "survival", true, 0, true, 2},
      {"race on ground", "race", true, 0, true, 4},
      {"race in the air", "race", false, 0, true, 3},
      {"team_ball", "team_ball", true, 0, true, 2},
      {"crown_hold", "crown_hold", true, 0, true, 1},
      {"survival, two circles, shield ready", "survival", true, 2, true, 2},
      {"survival, circle, shield cooling", "survival", true, 1, false, 2},
      {"team_ball, circle", "team_ball", true, 1, true, 2},
  };
  for (const Case& c : cases) {
    ArenaSim s = make_sim(base_map(c.mode), 2, 2, 11);
    SimRunner& r = P::runner(s, 0);
    r.x = 400;
    r.y = c.ground ? 700 : 600;
    r.ground = c.ground;
    r.skill = 0.8;
    r.cd.shield = c.shield_ready ? 0 : 3;
    for (int k = 0; k < c.circles; ++k) {
      HazardObject o;
      o.k = HazardKind::Circle;
      o.x = 420;
      o.y = r.y - 32;
      o.r = 30;
      P::hz(s).push_back(o);
    }
    // The alertness draw comes after the aim in "team_ball", first otherwise.
    engine::Rng probe = P::rng(s);
    if (std::string(c.mode) == "team_ball") probe.randi();
    const bool alert = probe.randf() < 0.35 + 0.5 * r.skill;
    const bool circle_draws = alert && c.shield_ready && std::string(c.mode) != "team_ball";
    const int want = c.fixed_draws + (circle_draws ? c.circles : 0);
    if (c.circles > 0) {
      ASSERT_TRUE(alert) << c.name << ": the seed is chosen for an alert bot";
    }

    engine::Rng expect = P::rng(s);
    for (int k = 0; k < want; ++k) expect.randi();
    P::bot_think(s, 0);
    EXPECT_EQ(s.rng().state(), expect.state()) << c.name << " (alert " << alert << ")";
    // A bot between plans draws nothing.
    const uint64_t before = s.rng().state();
    P::bot_think(s, 0);
    EXPECT_EQ(s.rng().state(), before) << c.name;
  }
}

TEST(ArenaSimBots, DrawOnlyFromTheMatchGenerator) {
  // Two bots-only matches with the same seed make the same inputs, step for step.
  for (const char* mode : {"survival", "race", "team_ball", "crown_hold"}) {
    ArenaSim a = make_sim(base_map(mode), 8, 8, 5);
    ArenaSim b = make_sim(base_map(mode), 8, 8, 5);
    for (int i = 0; i < 300; ++i) {
      a.step();
      b.step();
      for (int k = 0; k < 8; ++k) ASSERT_EQ(a.players()[k].inp, b.players()[k].inp) << mode;
    }
    EXPECT_EQ(a.rng().state(), b.rng().state());
  }
}

}  // namespace
}  // namespace tumblo::sim
