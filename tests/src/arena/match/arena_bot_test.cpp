/*
 * Puts single bots with fixed profiles into small fixture maps and checks what they decide, where
 * they head and how they move. Most tests build a MatchFixture with a fixed seed, start it, strip
 * the other runners of their bots, place the runner under test by hand and only then give it a new
 * ArenaBot. After that they advance the match tick by tick and read the bot's counters or the
 * runner's position. Positions are in px with 128 px to a tile, and y grows downwards.
 */
#include "src/arena/match/arena_bot.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "src/arena/match/arena_obstacles.hpp"
#include "src/arena/match/arena_rules.hpp"
#include "tests/src/arena/match/arena_match_fixture.hpp"

namespace tumblo::arena {
namespace {

using engine::Vec2;
using test::MatchFixture;
using test::TICK;

constexpr const char* BOTS = "arena_match/bots.json";

// Keeps the bot of `id` only; every other runner loses its bot and is parked from `park_x`
// on, 52 px apart, out of each other's way.
ArenaRunner* only_bot(MatchFixture& f, const std::string& id, double park_x) {
  // Stays null when no runner has this id. The tests use the result at once, so the id must belong
  // to a runner of the fixture map.
  ArenaRunner* keep = nullptr;
  for (auto* r : f.m->runners) {
    if (r->id == id) {
      keep = r;
      continue;
    }
    r->bot.reset();
    r->input_axis = 0;
    // Only x changes, so a parked runner keeps the height of its spawn point.
    r->position = Vec2(park_x, r->position.y);
    r->velocity = Vec2();
    park_x += 52;
  }
  return keep;
}

TEST(ArenaBot, DecisionIntervalAndHeldStateTable) {
  struct Case {
    double reaction;
    double lo, hi;  // decision interval bounds (s)
  };
  // The bounds are 0.7 and 1.3 times the reaction time: 0.5 s gives 0.35 to 0.65 s.
  const Case cases[] = {{0.5, 0.35, 0.65}, {0.28, 0.196, 0.364}, {0.16, 0.112, 0.208}};
  for (const auto& c : cases) {
    MatchFixture f("fx_idle", {}, 3, BOTS);
    f.start();
    ArenaRunner* r = only_bot(f, "bot0", 128);
    r->bot = std::make_unique<ArenaBot>(r, BotProfile{c.reaction, 0, 0, 0});
    // The first wait has only an upper bound, since no decision has been made yet; the lower bound
    // applies from the first decision on.
    EXPECT_LE(r->bot->decision_clock(), c.reaction) << c.reaction;
    int seen = r->bot->decisions();
    double axis = r->input_axis;
    int decided = 0;
    for (int i = 0; i < 600; ++i) {
      f.ticks(1);
      if (r->bot->decisions() != seen) {
        seen = r->bot->decisions();
        ++decided;
        // Read in the same tick as the decision, while the clock still holds the whole new
        // interval. A tick later it would have run down and could fall below the lower bound.
        EXPECT_GE(r->bot->decision_clock(), c.lo - 1e-9) << c.reaction;
        EXPECT_LE(r->bot->decision_clock(), c.hi + 1e-9) << c.reaction;
        axis = r->input_axis;
      } else {
        EXPECT_EQ(r->input_axis, axis) << "axis changed between decisions, reaction " << c.reaction;
      }
    }
    // 600 ticks are 10 s. At the slowest allowed pace of 0.65 s that makes 15 whole intervals,
    // less one for the first wait, so at least 14 decisions.
    EXPECT_GE(decided, static_cast<int>(10.0 / c.hi) - 1) << c.reaction;
  }
}

TEST(ArenaBot, ReactionZeroOrLessDecidesEveryTick) {
  for (double reaction : {0.0, -1.0}) {
    MatchFixture f("fx_idle", {}, 3, BOTS);
    f.start();
    ArenaRunner* r = only_bot(f, "bot0", 128);
    r->bot = std::make_unique<ArenaBot>(r, BotProfile{reaction, 0, 0, 0});
    f.ticks(30);
    EXPECT_EQ(r->bot->decisions(), 30) << reaction;
    // An interval of zero must not turn into an infinite or undefined position.
    EXPECT_TRUE(std::isfinite(r->position.x));
  }
}

TEST(ArenaBot, IdleArenaLeavesTheBotStanding) {
  MatchFixture f("fx_idle", {}, 5, BOTS);
  f.start();
  ArenaRunner* r = only_bot(f, "bot1", 128);
  r->bot = std::make_unique<ArenaBot>(r, BotProfile{0.2, 0, 0, 0});
  const Vec2 from = r->position;
  f.ticks(180);
  EXPECT_NEAR(r->position.x, from.x, 4);
  EXPECT_EQ(r->input_axis, 0);
  EXPECT_TRUE(r->alive);
}

TEST(ArenaBot, SurvivalPitStopsAtTheEdgeRaceJumpsTheGap) {
  {  // Survival: the sway goal lies beyond the floor's end at 6 tiles; below is nothing.
    MatchFixture f("block_panic", {}, 4, "arena_match/bots_pit.json");
    f.start();
    ArenaRunner* r = only_bot(f, "bot0", 64);
    r->position = Vec2(4 * 128, 7 * 128 - 4);
    r->bot = std::make_unique<ArenaBot>(r, BotProfile{0.2, 0, 0, 0});
    f.ticks(300);
    EXPECT_TRUE(r->alive);
    // The two bounds work together: the bot starts at tile 4, so it must have walked past tile 5,
    // yet still stand short of the edge at tile 6. A bot that never moved would fail the first
    // one.
    EXPECT_GT(r->position.x, 5 * 128);
    EXPECT_LT(r->position.x, 6 * 128);
  }
  {  // Race: a two-tile gap with a reachable landing beyond it.
    MatchFixture f("fx_gap", {}, 4, BOTS);
    f.start();
    ArenaRunner* r = only_bot(f, "bot0", 64);
    r->position = Vec2(6 * 128, 8 * 128 - 4);
    r->checkpoint = Vec2(128, 8 * 128 - 4);
    r->bot = std::make_unique<ArenaBot>(r, BotProfile{0.2, 0, 0, 0});
    f.ticks(240);
    EXPECT_GT(r->position.x, 11 * 128);
    // Being far enough right is not enough, as a runner falling into the gap also moves on. At
    // most 10 px below the floor line at tile 8 means it landed.
    EXPECT_LT(r->position.y, 8 * 128 + 10);
  }
}

TEST(ArenaBot, StallTable) {
  struct Case {
    const char* map;
    bool launcher;
  };
  // Both maps use the same start and the same bot; only the launcher row expects the bot to turn
  // back.
  const Case cases[] = {{"fx_stall", true}, {"fx_stall_bare", false}};
  for (const auto& c : cases) {
    MatchFixture f(c.map, {}, 2, BOTS);
    f.start();
    ArenaRunner* r = only_bot(f, "bot0", 64);
    r->position = Vec2(11.5 * 128, 8 * 128 - 4);
    r->bot = std::make_unique<ArenaBot>(r, BotProfile{0.2, 0, 0, 0});
    bool to_launcher = false, jumped = false, stalled = false;
    for (int i = 0; i < 240; ++i) {
      f.ticks(1);
      // Each sign may show for a few ticks only, so every flag latches once it has been seen.
      stalled |= r->bot->stall() > 1.0;
      jumped |= r->bot->hold() > 0;
      // The launcher goal is at tile 8 and the runner starts at 11.5, so heading for it means a
      // negative axis.
      to_launcher |= r->bot->goal() == Vec2(8 * 128, 8 * 128) && r->input_axis < 0;
    }
    EXPECT_TRUE(stalled) << c.map;
    EXPECT_EQ(to_launcher, c.launcher) << c.map;
    EXPECT_TRUE(jumped) << c.map;
  }
}

// A push wall of `pattern` made by hand at x (px), moving right.
PushWall* wall(MatchFixture& f, const char* pattern, double x, double dir = 1) {
  // The record takes tiles, hence the division. Speed 0 keeps the wall where it was put, so the
  // distances in the test table stay true.
  engine::Json rec = {{"x", x / 128}, {"floor_y", 7}, {"dir", dir}, {"speed", 0},
                      {"pattern", pattern}, {"x_min", 0}, {"x_max", 18}};
  auto w = std::make_unique<PushWall>("PushWall");
  w->setup(rec, f.m);
  // The match takes ownership; the returned pointer is only borrowed from it.
  return static_cast<PushWall*>(f.m->add_obstacle(std::move(w)));
}

TEST(ArenaBot, BlockPanicGoalsAndEscapeDash) {
  struct Case {
    const char* pattern;
    double runner_x;  // px
    double goal_x;    // expected goal x (px)
    double goal_y;    // expected goal y (px), < 0: the runner's height
    double escape;    // expected bot_escape_dash
  };
  // The pedestal centres are at 576 and 1728 px. A runner at 700 is 124 px from the first and 1028
  // px from the second, so it is sent to the first. With the other pattern, a runner at 626 must
  // go to 576 + 140 = 716, while one at 900 is already further off than 140 px and keeps its
  // place.
  const double ped_a = 4.5 * 128, ped_b = 13.5 * 128;
  const Case cases[] = {
      {"X_XX", 700, ped_a, 6 * 128, 0},        // wall far behind: no dash, nearer pedestal
      {"X_XX", 1500, ped_b, 6 * 128, 0},
      {"X_XX", 360 + 60, ped_a, 6 * 128, -1},  // 60 px in front of the wall: dash back through
      {"_XXX", ped_a + 50, ped_a + 140, -1, 0},  // off the pedestal, on its own side
      {"_XXX", ped_b - 30, ped_b - 140, -1, 0},
      {"_XXX", 900, 900, -1, 0},
  };
  for (const auto& c : cases) {
    MatchFixture f("block_panic", {}, 6, "arena_match/bots_panic.json");
    f.start();
    ArenaRunner* r = only_bot(f, "bot0", 64);
    // Without a bot nothing steers the runner, and the goal and dash are asked of the match
    // directly.
    r->bot.reset();
    r->position = Vec2(c.runner_x, 7 * 128 - 4);
    // These ticks run before the wall exists, so the runner can settle on the floor without the
    // wall acting on it.
    f.ticks(10);
    wall(f, c.pattern, 360);
    const Vec2 g = f.m->bot_goal(*r);
    EXPECT_NEAR(g.x, c.goal_x, 0.5) << c.pattern << " " << c.runner_x;
    EXPECT_NEAR(g.y, c.goal_y < 0 ? r->position.y : c.goal_y, 0.5) << c.pattern << " " << c.runner_x;
    EXPECT_EQ(f.m->bot_escape_dash(*r), c.escape) << c.pattern << " " << c.runner_x;
  }
}

TEST(ArenaBot, BlockPanicSendsBotsToThePedestals) {
  MatchFixture f("block_panic", {}, 6, "arena_match/bots_panic.json");
  f.start();
  for (auto* r : f.m->runners) r->bot = std::make_unique<ArenaBot>(r, BotProfile{0.15, 0, 0, 0});
  f.m->player->bot.reset();
  f.m->player->position = Vec2(64, 7 * 128 - 4);
  wall(f, "X_XX", 1, 1);
  f.ticks(240);
  int on_top = 0;
  for (auto* r : f.m->runners) {
    if (r == f.m->player) continue;
    // Tile 9 lies halfway between the two pedestals, so each runner is measured against the one on
    // its own half.
    const double ped = r->position.x < 9 * 128 ? 4.5 * 128 : 13.5 * 128;
    EXPECT_EQ(r->bot->goal(), Vec2(ped, 6 * 128)) << r->id;
    EXPECT_LT(std::abs(r->position.x - ped), 200) << r->id;
    // y grows downwards, so a smaller y than the pedestal's top, with 2 px to spare, means
    // standing on it or above it.
    on_top += r->position.y < 6 * 128 + 2;
  }
  EXPECT_GE(on_top, 2);
}

TEST(ArenaBot, RaceBotOpensTheDoorWithTheSwitch) {
  MatchFixture f("fx_race", {}, 8);
  f.start();
  ArenaRunner* r = only_bot(f, "bot0", 64);
  r->position = Vec2(12 * 128, 8 * 128 - 4);
  r->bot = std::make_unique<ArenaBot>(r, BotProfile{0.15, 0, 0, 0});
  auto* door = dynamic_cast<Door*>(f.m->find_obstacle("d1"));
  ASSERT_NE(door, nullptr);
  // Asked before any tick has run: while the door is shut, the goal is the switch at tile 14 and
  // not the way ahead.
  EXPECT_EQ(f.m->bot_goal(*r), Vec2(14 * 128, 8 * 128));
  bool opened = false;
  for (int i = 0; i < 600 && r->position.x < door->position.x + 100; ++i) {
    f.ticks(1);
    // Latched, so the check below still holds if the door shuts again behind the runner.
    opened |= door->is_open;
  }
  EXPECT_TRUE(opened);
  EXPECT_GT(r->position.x, door->position.x + 100);
}

TEST(ArenaBot, SeededMatchIsTheSameEveryRun) {
  auto run = [] {
    MatchFixture f("fx_gap", {}, 11, BOTS);
    f.ticks(900);
    std::vector<double> xs;
    for (auto* r : f.m->runners) xs.push_back(r->position.x);
    return xs;
  };
  // Exact equality is meant. Both runs do the same arithmetic from the same seed, so a single
  // random draw from outside the seeded source could already move a runner and fail this.
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace tumblo::arena
