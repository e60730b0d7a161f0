/*
 * Checks how each mode ends, scores and ranks its runners, and what a snapshot contains. A test
 * builds a small map from JSON, changes the fields it needs, then writes runner, ball or crown
 * state directly through P instead of playing up to it. The next step applies the rules to that
 * state, so the order is write, step, read. Events belong to the step just made and are read
 * before another one. Results are worked out from the state at the time of the call, which lets
 * some tests change runners after the end or rank them without a step.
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

// Results come in ranking order; this puts the places back in roster order. {3, 1, 2} means that
// runner 0 came third, runner 1 first and runner 2 second.
std::vector<int> places(const ArenaSim& s) {
  std::vector<int> out(s.players().size());
  for (const ArenaResultRow& r : s.results()) out[s.index_of(r.id)] = r.place;
  return out;
}

TEST(ArenaSimSurvival, SingleRunnerEndsOnlyAtTheCap) {
  Json m = base_map("survival");
  m["cap_s"] = 5;
  ArenaSim s = make_sim(m, 1);
  // 149 steps of 1/30 s stop just short of the 5 s cap. The three steps allowed next leave room
  // for rounding in the summed clock. A lone runner must not trigger the rule that ends a match
  // with one left.
  test::steps(s, 149);
  EXPECT_FALSE(s.over());
  ASSERT_TRUE(test::step_until(
      s, [&] { return s.over(); }, 3));
  EXPECT_GE(s.t(), 5);
}

TEST(ArenaSimSurvival, EndsWithOneLeftAndRanksLaterEliminationsHigher) {
  ArenaSim s = make_sim(base_map("survival"), 3);
  // This height is below the kill line, so the next step eliminates the runner.
  P::runner(s, 0).y = 1500;
  s.step();
  // The pause gives the two eliminations different times, so runner 2, who fell later, ranks above
  // runner 0.
  test::steps(s, 5);
  P::runner(s, 2).y = 1500;
  s.step();
  EXPECT_TRUE(s.over());
  EXPECT_EQ(places(s), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(s.results()[0].key, 1e9);
}

TEST(ArenaSimRace, SharesPlacesForRunnersCrossingTogether) {
  Json m = base_map("race");
  // One more than the three runners who finish here, so the match is still running when the places
  // are read.
  m["qualifiers"] = 4;
  ArenaSim s = make_sim(m, 6);
  test::steps(s, 2);
  P::runner(s, 0).x = 1500;
  s.step();
  ASSERT_TRUE(s.players()[0].finished);
  EXPECT_EQ(s.events_json(), Json::parse(R"([{"e":"finish","id":"r0","place":1}])"));
  P::runner(s, 1).x = 1500;
  // 20 px further than runner 1 but in the same step. Places go by the step of crossing, not by
  // distance, so both get 2.
  P::runner(s, 2).x = 1520;
  s.step();
  EXPECT_EQ(s.players()[1].place, 2);
  EXPECT_EQ(s.players()[2].place, 2);
  EXPECT_FALSE(s.over());  // four qualifiers
}

TEST(ArenaSimRace, EndsAtTheQualifiersAndRanksTheRestByProgress) {
  Json m = base_map("race");
  ArenaSim s = make_sim(m, 6);
  test::steps(s, 2);
  P::runner(s, 0).x = 1500;
  s.step();
  P::runner(s, 1).x = 1500;
  P::runner(s, 2).x = 1500;
  s.step();
  EXPECT_TRUE(s.over());  // three qualifiers
  // Set after the end, since results read the current state. Runner 4 with 1200 gets place 4 and
  // runner 3 with 900 gets 5. Runner 5 has the most progress of the three but is out, which puts
  // it last.
  P::runner(s, 3).progress = 900;
  P::runner(s, 4).progress = 1200;
  P::runner(s, 5).progress = 1400;
  P::runner(s, 5).alive = false;
  EXPECT_EQ(places(s), (std::vector<int>{1, 2, 2, 5, 4, 6}));
}

TEST(ArenaSimRace, NextPlaceCountsAllFinishers) {
  Json m = base_map("race");
  m["qualifiers"] = 5;
  ArenaSim s = make_sim(m, 6);
  test::steps(s, 2);
  P::runner(s, 0).x = 1500;
  s.step();
  P::runner(s, 1).x = 1500;
  P::runner(s, 2).x = 1500;
  s.step();
  P::runner(s, 3).x = 1500;
  s.step();
  // Three runners are already in, with places 1, 2 and 2. The next place is the number of
  // finishers plus one, so 4 and not 3.
  EXPECT_EQ(s.players()[3].place, 4);
  EXPECT_FALSE(s.over());
}

TEST(ArenaSimRace, EndsWhenNobodyCanFinish) {
  ArenaSim s = make_sim(base_map("race"), 2);
  P::runner(s, 0).alive = false;
  P::runner(s, 1).alive = false;
  s.step();
  EXPECT_TRUE(s.over());
}

// Starts a match of eight on a short clock: 10 s and 5 s of overtime. Runners 0 to 3 form team 0
// and 4 to 7 team 1, with spawns on the left and right.
class TeamBall : public ::testing::Test {
 protected:
  void SetUp() override {
    Json m = base_map("team_ball");
    m["cap_s"] = 10;
    m["overtime_s"] = 5;
    m["spawns"] = Json::array({{300, 700},
                               {400, 700},
                               {500, 700},
                               {600, 700},
                               {1000, 700},
                               {1100, 700},
                               {1200, 700},
                               {1300, 700}});
    s = make_sim(m, 8);
  }
  // Puts the ball just past team `defender`'s goal line inside the mouth.
  void score_on(int defender) {
    SimBall& b = P::ball(s);
    // A paused ball hangs still, so the pause must be cleared for the step to move the ball and
    // see the goal.
    b.pause = 0;
    b.x = defender == 0 ? 60 : 1540;
    b.y = 650;
    b.vx = b.vy = 0;
  }
  ArenaSim s;
};

TEST_F(TeamBall, GoalsScoreResetAndPause) {
  test::steps(s, 3);
  // One runner is moved off its spawn and one is put in the middle of a respawn, so the reset has
  // to bring back both kinds.
  P::runner(s, 2).x = 900;
  P::runner(s, 5).respawn_t = 1;
  P::runner(s, 5).y = -9999;
  score_on(0);
  s.step();
  EXPECT_EQ(s.score(), (std::array<int, 2>{0, 1}));
  // The event names the team that scored, not the one whose goal was hit.
  EXPECT_EQ(s.events_json(), Json::parse(R"([{"e":"goal","team":1}])"));
  EXPECT_EQ(s.ball().x, 800);
  EXPECT_EQ(s.ball().pause, 3.0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.players()[i].x, s.arena().spawns[i].x);
    EXPECT_EQ(s.players()[i].y, 700);
    EXPECT_FALSE(s.players()[i].respawning());
  }
  const double y = s.ball().y;
  // One step fewer than the 90 that make up the 3 s pause.
  test::steps(s, 89);
  EXPECT_EQ(s.ball().y, y);  // hangs still for 3 s
}

TEST_F(TeamBall, FrameBouncesTheBallAboveTheMouth) {
  test::steps(s, 3);
  SimBall& b = P::ball(s);
  b.pause = 0;
  b.x = 120;
  b.y = 400;  // above the mouth (500..700)
  b.vx = -300;
  b.vy = 0;
  // At -300 px/s the ball moves 10 px, from 120 to 110. With a radius of 26 it then overlaps the
  // frame edge at 100, so it is set back to 126 and leaves at 0.6 of its speed, 180 px/s.
  s.step();
  EXPECT_EQ(s.score(), (std::array<int, 2>{0, 0}));
  EXPECT_EQ(s.ball().x, 100 + 26);
  EXPECT_DOUBLE_EQ(s.ball().vx, 300 * 0.6);
}

TEST_F(TeamBall, TiedCapGoesToOvertimeAndTheNextGoalEnds) {
  P::score(s) = {2, 2};
  ASSERT_TRUE(test::step_until(
      s, [&] { return s.overtime(); }, 400));
  EXPECT_GE(s.t(), 10);
  EXPECT_FALSE(s.over());
  score_on(1);
  s.step();
  EXPECT_TRUE(s.over());
  // Four runners share place 1, so the losing four share place 5.
  EXPECT_EQ(places(s), (std::vector<int>{1, 1, 1, 1, 5, 5, 5, 5}));
  EXPECT_EQ(s.results_json()[0]["team"], 0);
}

TEST_F(TeamBall, LevelAfterOvertimeSharesFirstPlace) {
  P::score(s) = {2, 2};
  ASSERT_TRUE(test::step_until(
      s, [&] { return s.over(); }, 1000));
  // The cap and the overtime add up to 15 s; the tolerance covers the rounding of a clock summed
  // from steps.
  EXPECT_GE(s.t(), 15 - 1e-9);
  EXPECT_EQ(places(s), (std::vector<int>(8, 1)));
}

TEST_F(TeamBall, ScoreLimitAndUntiedCapEnd) {
  P::score(s) = {2, 0};
  score_on(1);
  P::ball(s).pause = 0;
  s.step();
  EXPECT_TRUE(s.over());  // 3 = score_limit
  // The first match is over, so the fixture is built again for the second case: a lead of 1 to 0
  // at the cap, which must end without overtime.
  SetUp();
  P::score(s) = {3 - 2, 0};
  ASSERT_TRUE(test::step_until(
      s, [&] { return s.over(); }, 400));
  EXPECT_FALSE(s.overtime());
  EXPECT_EQ(s.results()[0].key, 1);
  EXPECT_EQ(places(s), (std::vector<int>{1, 1, 1, 1, 5, 5, 5, 5}));
}

TEST_F(TeamBall, RunnersBounceTheBall) {
  test::steps(s, 3);
  SimBall& b = P::ball(s);
  b.pause = 0;
  // The runner's centre is at (600, 668), 32 px above its feet, so the ball starts 30 px away. The
  // radii 26 and 30 add up to 56, so the step must push the ball out to at least that distance and
  // turn its speed round.
  b.x = 630;  // against runner 3 at x 600
  b.y = 668;
  b.vx = -200;
  b.vy = 0;
  s.step();
  const double d = std::hypot(s.ball().x - s.players()[3].x, s.ball().y - (s.players()[3].y - 32));
  EXPECT_GE(d, 26 + 30 - 1e-6);
  EXPECT_GT(s.ball().vx, 0);
}

TEST(ArenaSimCrown, PicksUpHoldsScoresAndWins) {
  Json m = base_map("crown_hold");
  m["crown"] = {{"pos", {200, 650}}, {"win_s", 2}};
  ArenaSim s = make_sim(m, 2);
  test::steps(s, 149);
  EXPECT_EQ(s.crown().holder, -1);  // locked for 5 s
  ASSERT_TRUE(test::step_until(
      s, [&] { return s.crown().holder == 0; }, 3));
  EXPECT_EQ(s.events_json(), Json::parse(R"([{"e":"crown","id":"r0"}])"));
  // The crown is read one step after the pickup, once it has left its resting height of 650 for
  // the place above its holder.
  s.step();
  EXPECT_EQ(s.crown().x, 200);
  EXPECT_EQ(s.crown().y, 620);
  // 100 steps are more than the 60 needed to hold the crown for win_s, 2 s.
  ASSERT_TRUE(test::step_until(
      s, [&] { return s.over(); }, 100));
  EXPECT_GE(s.players()[0].score, 2);
  EXPECT_EQ(places(s), (std::vector<int>{1, 2}));
  EXPECT_EQ(s.snapshot()["crown"], Json::array({200.0, 620.0, 0}));
}

TEST(ArenaSimCrown, FallDropsTheCrownAndLocksIt) {
  Json m = base_map("crown_hold");
  ArenaSim s = make_sim(m, 2);
  test::steps(s, 3);
  P::crown(s).holder = 1;
  P::crown(s).lock = 0;
  P::runner(s, 1).y = 1500;
  s.step();
  EXPECT_EQ(s.crown().holder, -1);
  // The crown goes back to the middle of the map instead of staying where its holder fell, and the
  // lock keeps it from being taken for 1 s.
  EXPECT_EQ(s.crown().x, 800);
  EXPECT_DOUBLE_EQ(s.crown().lock, 1.0);
}

TEST(ArenaSimResults, CrownKeysRoundToStepsAndTiesSharePlaces) {
  Json m = base_map("crown_hold");
  ArenaSim s = make_sim(m, 3);
  P::runner(s, 0).score = 12.34;
  P::runner(s, 1).score = 12.34;
  P::runner(s, 2).score = 3;
  auto rows = s.results();
  // 12.34 s is 370.2 steps, which rounds to 370. Both leaders get this key and share place 1, so
  // the third runner gets 3.
  EXPECT_DOUBLE_EQ(rows[0].key, 370 * DT);
  EXPECT_EQ(places(s), (std::vector<int>{1, 1, 3}));
  Json j = s.results_json();
  EXPECT_FALSE(j[0].contains("team"));
}

TEST(ArenaSimSnapshot, HasTheRecordShapeAndRounding) {
  // No step is made, so the values written below reach the snapshot unchanged.
  ArenaSim s = make_sim(base_map("team_ball"), 2);
  P::runner(s, 0).x = 123.46;
  P::runner(s, 0).vx = -12.5;
  P::runner(s, 0).stun = 1;
  P::runner(s, 1).bot = true;
  P::runner(s, 1).shield_t = 1;
  Json snap = s.snapshot();
  EXPECT_EQ(snap["t"], "snap");
  EXPECT_EQ(snap["tick"], 0);
  // Position is rounded to one decimal, 123.46 to 123.5, and speed to a whole number. The fifth
  // entry is a sum of flags: stun adds 16 here, while bot and shield together add 8 and 32 for the
  // other runner.
  EXPECT_EQ(snap["p"][0], Json::array({123.5, 698.0, -12, 0, 1 + 16, 1, 0.0}));
  EXPECT_EQ(snap["p"][1][4], 1 + 8 + 32);
  EXPECT_EQ(snap["pl"][0], Json::array({0.0, 700.0, 0}));
  EXPECT_EQ(snap["ball"], Json::array({800.0, 500.0}));
  EXPECT_EQ(snap["score"], Json::array({0, 0}));
  EXPECT_FALSE(snap.contains("crown"));
  EXPECT_FALSE(snap.contains("ev"));
  std::vector<std::string> keys;
  for (auto it = snap.begin(); it != snap.end(); ++it) keys.push_back(it.key());
  // The order of the keys is part of the check, because the wire text is compared as text.
  EXPECT_EQ(keys, (std::vector<std::string>{"t", "tick", "time", "p", "pl", "hz", "peels", "ball",
                                            "score"}));
}

TEST(ArenaSimSnapshot, WireTextEqualsTheDumpedRecords) {
  Json m = base_map("survival");
  // Hazards that move or change phase give the hand-written text varied numbers and states to
  // match over the run.
  m["hazards"].push_back({{"type", "swing"},
                          {"pivot", {800, 200}},
                          {"len", 200},
                          {"period", 4},
                          {"amp", 90},
                          {"knock", 300}});
  m["hazards"].push_back({{"type", "geyser"},
                          {"x", 100},
                          {"y", 700},
                          {"w", 80},
                          {"h", 200},
                          {"period", 2},
                          {"warn", 0.5},
                          {"active", 1},
                          {"knock", 400}});
  m["hazards"].push_back({{"type", "sweep"},
                          {"period", 3},
                          {"warn", 1},
                          {"speed", 300},
                          {"w", 80},
                          {"y0", 600},
                          {"y1", 700},
                          {"knock", 500}});
  Json roster = test::roster(3, 3);
  // A quote, a backslash, a newline, a control character and non-ASCII letters make the text
  // writer escape the id just as the JSON library does.
  roster[1]["id"] = "q\"uo\\te\n\x01ünï";
  ArenaSim s;
  ASSERT_TRUE(s.setup(test::parse_ok(m), roster, 11));
  std::string text;
  for (int i = 0; i < 1800 && !s.over(); ++i) {
    s.step();
    // Odd steps send a match id and even steps an empty one, which must leave the mid key out
    // altogether.
    s.write_snapshot(text, i % 2 ? "M0123" : "");
    Json expect = s.snapshot();
    if (i % 2) expect["mid"] = "M0123";
    if (!s.events().empty()) expect["ev"] = s.events_json();
    ASSERT_EQ(text, expect.dump()) << "step " << i;
  }
}

}  // namespace
}  // namespace tumblo::sim
