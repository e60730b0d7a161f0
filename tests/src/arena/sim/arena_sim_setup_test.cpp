/*
 * Checks what the simulation accepts before and between steps: maps and rosters at set-up, player
 * inputs, and items sent by eliminated spectators. A refused set-up leaves an object that reports
 * itself over, ignores steps and inputs, and can be set up again. The spectator tests share a
 * fixture that first drops three runners past the kill line, since a sender must be out of the
 * match. Items are queued by one call and take effect in the next step, so acceptance and effect
 * are tested apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "src/arena/sim/arena_sim.hpp"
#include "tests/src/arena/sim/sim_test_util.hpp"

namespace tumblo::sim {
namespace {

using engine::Json;
using test::base_map;
using test::make_sim;
using P = ArenaSimProbe;

// A second generator with the same seed repeats the skill draws. It matches only while set-up
// draws one number per runner, in roster order and before anything else; another draw in between
// would shift the later skills.
TEST(ArenaSimSetup, PlacesRunnersOnSpawnsAndDrawsSkillInRosterOrder) {
  ArenaSim s = make_sim(base_map("survival"), 8, 0, 99);
  ASSERT_EQ(s.players().size(), 8u);
  engine::Rng rng(99);
  for (int i = 0; i < 8; ++i) {
    const SimRunner& r = s.players()[i];
    // Eight runners share four spawns by remainder: runner 5 takes spawn 5 % 4 = 1 at x 200 + 400
    // = 600, which is left of 800 and so faces right.
    const double sx = 200 + 400 * (i % 4);
    EXPECT_EQ(r.x, sx);
    EXPECT_EQ(r.y, 698);  // 2 px above the spawn
    EXPECT_EQ(r.ckpt, engine::Vec2(sx, 700));
    EXPECT_EQ(r.progress, sx);
    EXPECT_EQ(r.face, sx < 800 ? 1 : -1);
    EXPECT_EQ(r.team, -1);
    EXPECT_DOUBLE_EQ(r.skill, 0.75 + 0.25 * rng.randf());
    EXPECT_TRUE(r.alive);
    EXPECT_EQ(r.elim_t, -1);
  }
  EXPECT_EQ(s.players()[0].x, s.players()[4].x);
  EXPECT_EQ(s.t(), 0);
  EXPECT_EQ(s.tick(), 0);
  EXPECT_FALSE(s.over());
}

// x 800 is the middle of the 1600 px map, and the comparison is strict: only a spawn left of it
// faces right.
TEST(ArenaSimSetup, FacesLeftFromX800) {
  Json m = base_map("survival");
  m["spawns"] = Json::array({{800, 700}, {799, 700}});
  ArenaSim s = make_sim(m, 2);
  EXPECT_EQ(s.players()[0].face, -1);
  EXPECT_EQ(s.players()[1].face, 1);
}

// The halves come from whole-number division. For 7 runners 7 / 2 = 3, so runners 0 to 2 are team
// 0 and 3 to 6 are team 1; a lone runner gets 1 / 2 = 0 and lands in team 1.
TEST(ArenaSimSetup, SplitsTeamsByHalfTheRoster) {
  struct Case {
    int n;
    int first_team1;
  } cases[] = {{8, 4}, {7, 3}, {2, 1}, {1, 0}};
  for (const Case& c : cases) {
    ArenaSim s = make_sim(base_map("team_ball"), c.n);
    for (int i = 0; i < c.n; ++i)
      EXPECT_EQ(s.players()[i].team, i < c.first_team1 ? 0 : 1) << c.n << " runner " << i;
  }
}

TEST(ArenaSimSetup, ReadsRosterRowsWithDefaults) {
  // A value of the wrong type counts as missing: the name 5 becomes "?", the skin "x" becomes 24,
  // and the bot flag "yes" stays false. An unusable field does not reject the row.
  Json roster = Json::array({{{"id", "a"}, {"name", "Ani"}, {"skin", 31}, {"bot", true}},
                             {{"id", "b"}},
                             {{"id", "c"}, {"name", 5}, {"skin", "x"}, {"bot", "yes"}},
                             {{"id", std::string("bad\xff")}}});
  ArenaSim s;
  ASSERT_TRUE(s.setup(test::parse_ok(base_map("survival")), roster, 1));
  EXPECT_EQ(s.players()[0].name, "Ani");
  EXPECT_EQ(s.players()[0].skin, 31);
  EXPECT_TRUE(s.players()[0].bot);
  EXPECT_EQ(s.players()[1].name, "?");
  EXPECT_EQ(s.players()[1].skin, 24);
  EXPECT_FALSE(s.players()[1].bot);
  EXPECT_EQ(s.players()[2].name, "?");
  EXPECT_EQ(s.players()[2].skin, 24);
  EXPECT_FALSE(s.players()[2].bot);
  EXPECT_EQ(s.players()[3].id,
            "bad\xEF\xBF\xBD");  // malformed UTF-8 never reaches the snapshot text
  // The lookup also takes the raw bytes, so a caller holding the id as it was sent still finds the
  // runner stored under the repaired one.
  EXPECT_EQ(s.index_of(std::string("bad\xff")), 3);
  EXPECT_EQ(s.index_of("b"), 1);
  EXPECT_EQ(s.index_of("zz"), -1);
  std::string text;
  s.step();
  EXPECT_NO_THROW(s.write_snapshot(text, "M1"));
}

// A set-up can fail on the map id, the map's content, or the roster: not an array, empty, or 65
// rows long. The queries must still answer afterwards, down to a snapshot that parses.
TEST(ArenaSimSetup, FailsCleanlyOnMissingOrInvalidMapsAndRosters) {
  ArenaCatalog cat = test::fixtures();
  struct Case {
    const char* id;
    Json roster;
  } cases[] = {{"not_there", test::roster(8)},   {"bad_spawns", test::roster(8)},
               {"broken_json", test::roster(8)}, {"../x", test::roster(8)},
               {"fast_lift", Json::array()},     {"fast_lift", Json::object()},
               {"fast_lift", test::roster(65)}};
  for (const Case& c : cases) {
    ArenaSim s;
    EXPECT_FALSE(s.setup(cat, c.id, c.roster, 1)) << c.id;
    EXPECT_FALSE(s.last_error().empty()) << c.id;
    EXPECT_TRUE(s.over());
    s.step();  // does nothing, never crashes
    s.set_input(0, ArenaInput{1, true});
    EXPECT_FALSE(s.queue_spectator_item("r0", "r1", "gust"));
    EXPECT_EQ(s.tick(), 0);
    EXPECT_TRUE(s.results().empty());
    std::string text;
    s.write_snapshot(text);
    EXPECT_EQ(Json::parse(text), s.snapshot());
  }
  ArenaSim s;
  EXPECT_FALSE(s.setup(ArenaDef(), test::roster(2), 1));
  // The object that has just refused a map is used again here, and success must also clear the
  // earlier error text.
  EXPECT_TRUE(s.setup(cat, "fast_lift", test::roster(2), 1)) << s.last_error();
  EXPECT_TRUE(s.last_error().empty());
}

// A map built or edited in code is checked as strictly as a parsed one: set-up refuses what the
// step would divide by zero with, index out of range or loop on.
TEST(ArenaSimSetup, RefusesMapsEditedIntoFaults) {
  struct Case {
    const char* name;
    const char* mode;
    std::function<void(ArenaDef&)> edit;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  HazardDef chaser;
  chaser.type = HazardType::Chaser;
  chaser.count = -1;
  HazardDef sweep;
  sweep.type = HazardType::Sweep;
  sweep.period = 0;
  sweep.speed = 100;
  const Case cases[] = {
      {"no spawns", "survival", [](ArenaDef& d) { d.spawns.clear(); }},
      {"no platforms", "team_ball", [](ArenaDef& d) { d.platforms.clear(); }},
      {"zero cap", "survival", [](ArenaDef& d) { d.cap_s = 0; }},
      {"NaN kill line", "survival", [nan](ArenaDef& d) { d.kill_y = nan; }},
      {"zero orbit period", "survival",
       [](ArenaDef& d) { d.platforms[0].orbit = OrbitDef{800, 700, 10, 0, 0, 0}; }},
      {"negative ghost count", "survival", [chaser](ArenaDef& d) { d.hazards.push_back(chaser); }},
      {"zero sweep period", "survival", [sweep](ArenaDef& d) { d.hazards.push_back(sweep); }},
      {"huge knock", "survival",
       [sweep](ArenaDef& d) {
         // The shared sweep has period 0, which is a fault of its own. The copy gets a valid
         // period so that only the knock can cause the refusal.
         HazardDef h = sweep;
         h.period = 5;
         h.knock = 1e308;
         d.hazards.push_back(h);
       }},
      {"goal without direction", "team_ball", [](ArenaDef& d) { d.goals[1].dir = 0; }},
      {"no crown time", "crown_hold", [](ArenaDef& d) { d.crown.win_s = 0; }},
  };
  for (const Case& c : cases) {
    ArenaDef d = test::parse_ok(base_map(c.mode));
    // The unedited map must pass first; otherwise a fault found below could come from base_map and
    // not from the edit.
    ASSERT_TRUE(arena_fault(d).empty()) << c.name;
    c.edit(d);
    EXPECT_FALSE(arena_fault(d).empty()) << c.name;
    ArenaSim s;
    EXPECT_FALSE(s.setup(d, test::roster(4, 4), 1)) << c.name;
    EXPECT_FALSE(s.last_error().empty()) << c.name;
    EXPECT_TRUE(s.over()) << c.name;
    s.step();
    EXPECT_EQ(s.tick(), 0) << c.name;
  }
}

// Finite values are clamped to -1..1, so 3 becomes 1 and -7.5 becomes -1, while NaN and both
// infinities become 0 instead of an end of the range. Jump needs a real boolean: the number 1 does
// not count.
TEST(ArenaSimInput, ClampsAndSanitisesInputs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Json msg;
    double ax;
    bool jump;
  } cases[] = {
      {{{"ax", 3}}, 1, false},         {{{"ax", -7.5}, {"jump", true}}, -1, true},
      {Json::object(), 0, false},      {{{"ax", "left"}, {"jump", 1}}, 0, false},
      {{{"ax", nan}}, 0, false},       {{{"ax", inf}}, 0, false},
      {{{"ax", -inf}}, 0, false},      {{{"ax", 0.25}}, 0.25, false},
      {Json::array({1, 2}), 0, false},
  };
  // One simulation serves all the cases, so each message must also wipe the one before it: the
  // empty object follows a pressed jump and has to give 0 and false.
  ArenaSim s = make_sim(base_map("survival"), 2);
  for (const Case& c : cases) {
    s.set_input(0, c.msg);
    EXPECT_EQ(s.players()[0].inp.ax, c.ax) << c.msg.dump();
    EXPECT_EQ(s.players()[0].inp.jump, c.jump) << c.msg.dump();
  }
  // Inputs passed as a struct are checked like messages: the NaN axis becomes 0 and the flags
  // beside it are kept.
  s.set_input(1, ArenaInput{nan, true, true, true, true, true});
  EXPECT_EQ(s.players()[1].inp.ax, 0);
  EXPECT_TRUE(s.players()[1].inp.shield);
  s.set_input(0, ArenaInput{1, true});
  s.set_input(0, ArenaInput{});
  EXPECT_EQ(s.players()[0].inp, ArenaInput{});  // replaced entirely
  // Out-of-roster indices are ignored.
  for (int idx : {-1, 2, 100, std::numeric_limits<int>::min()}) s.set_input(idx, ArenaInput{1});
  s.set_bot(7, true);
  EXPECT_EQ(s.players()[0].inp, ArenaInput{});
}

TEST(ArenaSimInput, TeamBallDropsShieldAndBanana) {
  ArenaSim s = make_sim(base_map("team_ball"), 2);
  s.set_input(0, ArenaInput{0.5, false, true, true, true, true});
  EXPECT_FALSE(s.players()[0].inp.shield);
  EXPECT_FALSE(s.players()[0].inp.banana);
  EXPECT_TRUE(s.players()[0].inp.kick);
  EXPECT_TRUE(s.players()[0].inp.dash);
}

// Survival with eight runners; r0 and r1 eliminated humans, r4 an eliminated bot.
class SpectatorItems : public ::testing::Test {
 protected:
  // Drops r0, r1 and r4 below the kill line at 1000, leaving r2, r3, r5, r6 and r7 alive. One test
  // also calls this directly to start a fresh match for each case.
  void SetUp() override {
    Json roster = test::roster(8);
    roster[4]["bot"] = true;
    ASSERT_TRUE(sim.setup(test::parse_ok(base_map("survival")), roster, 3));
    for (int i : {0, 1, 4}) P::runner(sim, i).y = 2000;
    sim.step();  // they fall and are eliminated
    ASSERT_FALSE(sim.players()[0].alive);
    ASSERT_FALSE(sim.players()[1].alive);
    ASSERT_EQ(sim.players()[4].bot, true);
    P::runner(sim, 4).bot = true;
  }
  ArenaSim sim;
};

TEST_F(SpectatorItems, FollowsTheAcceptanceRules) {
  EXPECT_FALSE(sim.queue_spectator_item("r0", "r2", "rocket"));  // not an item
  EXPECT_FALSE(sim.queue_spectator_item("r2", "r3", "gust"));    // sender still alive
  EXPECT_FALSE(sim.queue_spectator_item("r4", "r3", "gust"));    // sender is a bot
  EXPECT_FALSE(sim.queue_spectator_item("zz", "r3", "gust"));    // sender not in the match
  EXPECT_FALSE(sim.queue_spectator_item("r0", "r1", "gust"));    // target eliminated
  EXPECT_FALSE(sim.queue_spectator_item("r0", "zz", "gust"));    // target not in the match
  P::runner(sim, 3).shield_t = 1;
  EXPECT_FALSE(sim.queue_spectator_item("r0", "r3", "gust"));  // target shielded
  P::runner(sim, 3).shield_t = 0;
  // The refused attempts above did not use up r0's single item; only an accepted one counts.
  EXPECT_TRUE(sim.queue_spectator_item("r0", "r3", "splash"));
  EXPECT_FALSE(sim.queue_spectator_item("r0", "r2", "gust"));  // same sender again
  EXPECT_FALSE(sim.queue_spectator_item("r1", "r2", "gust"));  // less than 12 s later
  test::steps(sim, 359);
  EXPECT_FALSE(sim.queue_spectator_item("r1", "r2", "gust"));  // 11.97 s later
  // 361 steps make 12.03 s. Stepping past 360 avoids the exact 12 s mark, where rounding in the
  // summed clock could decide the result.
  test::steps(sim, 2);
  EXPECT_TRUE(sim.queue_spectator_item("r1", "r2", "gust"));
  // A third item in the match is refused whoever sends it.
  P::runner(sim, 5).y = 2000;
  // 400 steps are over 13 s, r5 has sent nothing and four runners are still alive, so no other
  // rule can cause the refusal below.
  test::steps(sim, 400);
  ASSERT_FALSE(sim.players()[5].alive);
  EXPECT_FALSE(sim.queue_spectator_item("r5", "r2", "ball"));
}

// Sender and target are both valid here, so the count of two runners alive is the only ground for
// refusal.
TEST_F(SpectatorItems, NeedsThreeRunnersAlive) {
  for (int i : {5, 6, 7}) P::runner(sim, i).y = 2000;
  sim.step();
  ASSERT_FALSE(sim.over());  // r2 and r3 remain
  ASSERT_TRUE(sim.players()[2].alive && sim.players()[3].alive);
  EXPECT_FALSE(sim.queue_spectator_item("r0", "r2", "gust"));
}

TEST_F(SpectatorItems, TakeEffectInTheNextStepWithTheirEvents) {
  struct Case {
    const char* item;
    const char* event;
  } cases[] = {{"gust", "spectator_gust"},   {"ball", "spectator_item"},
               {"banana", "spectator_item"}, {"splash", "spectator_item"},
               {"punch", "spectator_item"},  {"confetti", "spectator_item"}};
  for (const Case& c : cases) {
    // Each case needs a new match, because r0 may send only once and items must be 12 s apart.
    SetUp();
    test::steps(sim, 5);  // everyone stands on the floor
    SimRunner& r = P::runner(sim, 2);
    r.vx = 300;
    ASSERT_TRUE(sim.queue_spectator_item("r0", "r2", c.item)) << c.item;
    sim.step();
    Json ev = sim.events_json();
    // A single entry also shows that the list holds the last step's events: the eliminations from
    // SetUp are gone.
    ASSERT_EQ(ev.size(), 1u) << c.item;
    EXPECT_EQ(ev[0], (Json{{"e", c.event}, {"id", "r2"}, {"item", c.item}}));
  }
}

TEST_F(SpectatorItems, ActsOnTheTarget) {
  test::steps(sim, 5);
  SimRunner& r = P::runner(sim, 2);
  ASSERT_TRUE(r.ground);
  // Facing, input and speed are pinned so that the values below come from the gust and not from
  // the runner's own movement.
  r.face = 1;
  r.inp = ArenaInput{};
  r.vx = 0;
  ASSERT_TRUE(sim.queue_spectator_item("r0", "r2", "gust"));
  sim.step();
  // Applied after the movement: vx -240 then limited, vy at most -180, immunity 0.35.
  EXPECT_DOUBLE_EQ(sim.players()[2].vx, -240);
  EXPECT_DOUBLE_EQ(sim.players()[2].vy, -180);
  EXPECT_DOUBLE_EQ(sim.players()[2].hit_cd, 0.35);
}

// Acceptance is not final: the shield is checked again when the item is applied, and a dropped
// item leaves neither a push nor an event.
TEST_F(SpectatorItems, AreDroppedWhenTheTargetIsShieldedByThen) {
  ASSERT_TRUE(sim.queue_spectator_item("r0", "r2", "punch"));
  P::runner(sim, 2).inp.shield = true;  // shields in this step's abilities, before the items
  sim.step();
  EXPECT_TRUE(sim.events_json().empty());
  EXPECT_EQ(sim.players()[2].vx, 0);
}

TEST(ArenaSimSpectator, OnlySurvivalAcceptsItems) {
  for (const char* mode : {"race", "team_ball", "crown_hold"}) {
    ArenaSim s = make_sim(base_map(mode), 6);
    // With r0 out, five runners remain and r1 is a valid target, so only the mode can refuse the
    // item.
    P::runner(s, 0).alive = false;
    EXPECT_FALSE(s.queue_spectator_item("r0", "r1", "gust")) << mode;
  }
}

}  // namespace
}  // namespace tumblo::sim
