/*
 * Runs whole matches tick by tick and checks how the manager builds, times, ranks and ends them.
 * The fixture loads the configuration and maps into the static ArenaData, puts a manager into a
 * scene tree and steps that tree in sixtieths of a second. Most tests first run the countdown out,
 * then move or eliminate runners by hand and let one tick pass, because the end and kill tests are
 * made in the tick. Obstacles are reached by their index in the manager's list, so the build order
 * checked in the first test is one that later tests rely on.
 */
#include "src/arena/match/arena_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "src/arena/match/arena_obstacles.hpp"
#include "src/arena/match/arena_rules.hpp"
#include "tests/src/arena/match/arena_match_fixture.hpp"

namespace tumblo::arena {
namespace {

using test::MatchFixture;
using test::TICK;
using engine::Vec2;

TEST(ArenaManager, BuildsTheMapAndSpawnsTheRosterOnTheLine) {
  engine::LogCapture log;
  MatchFixture f("fx_survival");
  ASSERT_TRUE(f.m->built);
  EXPECT_EQ(f.m->mode, "survival");
  ASSERT_EQ(f.m->runners.size(), 8u);
  EXPECT_EQ(f.m->runners[0]->id, "you");
  EXPECT_EQ(f.m->player, f.m->runners[0]);
  EXPECT_EQ(f.m->spectate, f.m->player);
  std::set<double> xs;
  for (size_t i = 0; i < 8; ++i) {
    auto* r = f.m->runners[i];
    EXPECT_EQ(r->id, i == 0 ? "you" : "bot" + std::to_string(i - 1));
    // Runners stand 4 above the top of row 7, at y 896 - 4 = 892.
    EXPECT_DOUBLE_EQ(r->position.y, 7 * 128 - 4);
    EXPECT_EQ(r->checkpoint, r->position);
    EXPECT_EQ(r->bot != nullptr, i != 0);
    xs.insert(r->position.x);
  }
  // Eight distinct values from 256 to 1152 mean that no two runners share a starting place.
  EXPECT_EQ(xs.size(), 8u);
  EXPECT_DOUBLE_EQ(*xs.begin(), 2 * 128);
  EXPECT_DOUBLE_EQ(*xs.rbegin(), 9 * 128);
  // List order: crumbling tiles, falling groups, obstacles (the unknown type skipped), lava.
  ASSERT_EQ(f.m->obstacles.size(), 3u + 2u + 2u + 1u);
  // The three crumbling tiles and the two group tiles are in both lists, so falling[3] is the
  // first group tile. The obstacles from the map's records therefore begin at index 5.
  EXPECT_EQ(f.m->falling.size(), 5u);
  EXPECT_EQ(f.m->falling[0]->trigger, "rule");
  EXPECT_EQ(f.m->falling[3]->trigger, "step");
  EXPECT_NE(dynamic_cast<SpikeTrap*>(f.m->obstacles[5].get()), nullptr);
  EXPECT_NE(dynamic_cast<Powerup*>(f.m->obstacles[6].get()), nullptr);
  EXPECT_EQ(f.m->obstacles[7].get(), f.m->lava);
  EXPECT_DOUBLE_EQ(f.m->lava_level(), 12 * 128);
}

TEST(ArenaManager, CountdownHoldsRunnersAndObstaclesThenPlays) {
  MatchFixture f("fx_survival");
  auto* spikes = dynamic_cast<SpikeTrap*>(f.m->obstacles[5].get());
  const Vec2 start = f.m->player->position;
  f.m->player->input_axis = 1;
  // 120 ticks are 2 s of the 3 s countdown, so the held axis must not have moved the player yet.
  f.ticks(120);
  EXPECT_EQ(f.m->state, MatchState::COUNTDOWN);
  EXPECT_EQ(f.m->player->position, start);
  EXPECT_DOUBLE_EQ(spikes->t, 0);
  EXPECT_DOUBLE_EQ(f.m->elapsed, 0);
  f.start();
  EXPECT_EQ(f.m->state, MatchState::PLAY);
  ASSERT_FALSE(f.hud->calls.empty());
  EXPECT_EQ(f.hud->calls.front(), "go");
  // The first value shown is 3 s less one tick: the time is taken off before the HUD hears of it.
  EXPECT_NEAR(f.hud->ticks.front(), 3.0 - TICK, 1e-9);
  f.ticks(30);
  EXPECT_GT(f.m->player->position.x, start.x);
  // The trap's own clock starts with play and not with the countdown, so it agrees with elapsed.
  EXPECT_NEAR(spikes->t, f.m->elapsed, 1e-9);
}

TEST(ArenaManager, PauseFreezesEverything) {
  MatchFixture f("fx_survival");
  f.start();
  f.m->player->input_axis = 1;
  f.ticks(20);
  f.m->set_paused(true);
  EXPECT_TRUE(f.hud->paused);
  const double elapsed = f.m->elapsed, lava = f.m->lava_level();
  const Vec2 at = f.m->player->position;
  const double t = f.m->obstacles[5]->t;
  // 90 ticks are 1.5 s of frames in which the match, the lava, the runners and the obstacles must
  // all stand still.
  f.ticks(90);
  EXPECT_DOUBLE_EQ(f.m->elapsed, elapsed);
  EXPECT_DOUBLE_EQ(f.m->lava_level(), lava);
  EXPECT_EQ(f.m->player->position, at);
  EXPECT_DOUBLE_EQ(f.m->obstacles[5]->t, t);
  f.m->set_paused(false);
  f.ticks(1);
  // Only a single tick is added after the pause; the 1.5 s spent paused are not caught up.
  EXPECT_NEAR(f.m->elapsed, elapsed + TICK, 1e-9);
}

TEST(ArenaManager, BackPausesDuringPlayOnly) {
  MatchFixture f("fx_survival");
  // False means that the press was not used here and is left to the caller.
  EXPECT_FALSE(f.m->handle_back());  // countdown
  f.start();
  EXPECT_TRUE(f.m->handle_back());
  EXPECT_TRUE(f.m->paused);
  EXPECT_FALSE(f.m->handle_back());  // a second press leaves
}

TEST(ArenaManager, SurvivalRanksTheLastStandingAndSavesThePlace) {
  MatchFixture f("fx_survival");
  f.start();
  // Everyone but bot3 falls, the player third from last.
  std::vector<std::string> order = {"bot0", "bot1", "bot2", "bot4", "you", "bot5", "bot6"};
  // Places run backwards from the order of falling. After "you" only bot5 and bot6 fall and bot3
  // stays up, so three runners rank ahead and the player comes 4th.
  for (const auto& id : order) f.runner(id)->eliminate("Jatuh!");
  EXPECT_EQ(f.m->state, MatchState::PLAY);  // the end test runs in the tick
  f.ticks(1);
  EXPECT_EQ(f.m->state, MatchState::END);
  ASSERT_EQ(f.m->placements.size(), 8u);
  std::vector<std::string> ids;
  for (auto* r : f.m->placements) ids.push_back(r->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"bot3", "bot6", "bot5", "you", "bot4", "bot2", "bot1",
                                           "bot0"}));
  EXPECT_EQ(f.hud->place, 4);
  EXPECT_EQ(f.hud->result, ids);
  ASSERT_TRUE(f.m->save_answer);
  EXPECT_TRUE(*f.m->save_answer);
  EXPECT_EQ(ArenaData::progress().counter("matches"), 1);
  EXPECT_EQ(ArenaData::progress().best("fx_survival"), 4);
  // Points go by index from 0, so the winner takes the entry for index 0 while the saved best
  // place counts from 1.
  EXPECT_EQ(ArenaData::session().points["bot3"], ArenaData::cfg().points_for_index(0));
  EXPECT_FALSE(f.m->player->visible());
  // Banners: the player's own is important.
  EXPECT_NE(std::find(f.hud->calls.begin(), f.hud->calls.end(), "banner!:Kamu keluar!"),
            f.hud->calls.end());
  EXPECT_TRUE(f.hud->spectating);
  // After the end nobody is eliminated any more and obstacles go on at half speed.
  const double t = f.m->obstacles[5]->t;
  // Row 20 is far below the lava's starting row 12, a height that would put a runner out during
  // play.
  f.runner("bot3")->position.y = 20 * 128;
  // Two ticks at half speed add one TICK to the obstacle's clock.
  f.ticks(2);
  EXPECT_TRUE(f.runner("bot3")->alive);
  EXPECT_NEAR(f.m->obstacles[5]->t, t + TICK, 1e-9);
}

TEST(ArenaManager, AutopilotWritesNothing) {
  MatchFixture f("fx_survival", {"--arena-autopilot"});
  EXPECT_TRUE(f.m->autopilot);
  // Under autopilot the player is driven by a bot too, unlike in a normal match, where runner 0
  // has none.
  EXPECT_NE(f.m->player->bot, nullptr);
  f.start();
  for (auto* r : f.m->runners)
    if (r != f.m->player) r->eliminate();
  f.ticks(1);
  EXPECT_EQ(f.m->state, MatchState::END);
  EXPECT_FALSE(f.m->save_answer);
  // The fixture deletes old progress files before the match, so a file found here could only come
  // from this run.
  EXPECT_FALSE(std::filesystem::exists(f.save));
}

TEST(ArenaManager, TimeLimitEndsASurvivalMatch) {
  MatchFixture f("fx_survival");
  f.start();
  // Keep everyone on the ground: the lava rises only to row 8.
  f.ticks(static_cast<int>(30 / TICK) + 2);
  EXPECT_EQ(f.m->state, MatchState::END);
  EXPECT_EQ(f.m->placements.size(), 8u);
}

TEST(ArenaManager, RaceRespawnsAtTheCheckpointAndEndsAtQualify) {
  MatchFixture f("fx_race");
  f.start();
  auto* you = f.m->player;
  you->position = Vec2(12 * 128, 8 * 128 - 4);  // past the checkpoint
  f.ticks(1);
  // The checkpoint is a fixed spot at x 1320, not the place where the runner crossed at x 1536.
  EXPECT_EQ(you->checkpoint, Vec2(10 * 128 + 40, 8 * 128 - 4));
  EXPECT_EQ(std::count_if(f.m->events.begin(), f.m->events.end(),
                          [](const auto& e) { return e.what == "Checkpoint!"; }),
            1);
  // In a race a fall costs position and not the match: the runner goes back to its checkpoint and
  // gets about a second of grace.
  you->position.y = 12 * 128;  // below the kill line
  f.ticks(1);
  EXPECT_TRUE(you->alive);
  EXPECT_DOUBLE_EQ(you->position.x, you->checkpoint.x);
  EXPECT_NEAR(you->position.y, you->checkpoint.y, 2.0);  // then its own step ran
  EXPECT_GT(you->grace(), 0.9);
  // Without the grace a runner could be sent back again tick after tick.
  you->position.y = 12 * 128;  // again within the grace: stays in play where it is
  f.ticks(1);
  EXPECT_NE(you->position, you->checkpoint);
  f.m->on_runner_finish(*f.runner("bot2"));
  // Counting a repeat would give bot2 two places and could end the race early.
  f.m->on_runner_finish(*f.runner("bot2"));  // repeats are ignored
  EXPECT_EQ(f.m->finish_order.size(), 1u);
  EXPECT_EQ(f.m->state, MatchState::PLAY);
  f.m->on_runner_finish(*f.runner("bot0"));
  f.ticks(1);
  EXPECT_EQ(f.m->state, MatchState::END);
  // Finishers head the list in finishing order, wherever they stand on the map.
  EXPECT_EQ(f.m->placements[0]->id, "bot2");
  EXPECT_EQ(f.m->placements[1]->id, "bot0");
  // The rest by x, furthest right first.
  for (size_t i = 3; i < f.m->placements.size(); ++i)
    EXPECT_GE(f.m->placements[i - 1]->position.x, f.m->placements[i]->position.x);
}

TEST(ArenaManager, SwitchHoldsTheDoorOpen) {
  MatchFixture f("fx_race");
  f.start();
  auto* door = dynamic_cast<Door*>(f.m->find_obstacle("d1"));
  ASSERT_NE(door, nullptr);
  EXPECT_TRUE(door->is_blocking());
  auto* you = f.m->player;
  you->position = Vec2(14 * 128, 8 * 128);
  // A few ticks let the runner settle on the button; the floor check below proves it before the
  // door is judged.
  f.ticks(3);
  ASSERT_TRUE(you->is_on_floor());
  EXPECT_TRUE(door->is_open);
  you->position = Vec2(16 * 128, 8 * 128);  // off the button
  // The door outlasts the press: still open after 1.9 s and shut after about 2.1 s, which puts the
  // hold near 2 s.
  f.ticks(static_cast<int>(1.9 / TICK));
  EXPECT_TRUE(door->is_open);
  f.ticks(static_cast<int>(0.2 / TICK));
  EXPECT_FALSE(door->is_open);
}

TEST(ArenaManager, ClockSpeedReturnsToNormalOnEveryExit) {
  struct Case {
    const char* what;
    void (*exit)(MatchFixture&);
  };
  const Case cases[] = {
      {"match end", [](MatchFixture& f) { f.m->finish_match(); }},
      {"leaving the screen", [](MatchFixture& f) { f.m->free_now(); }},
  };
  for (const auto& k : cases) {
    MatchFixture f("fx_survival");
    f.start();
    f.m->skip_spectate();
    EXPECT_DOUBLE_EQ(f.tree.time_scale(), 3.0) << k.what;
    // The time scale belongs to the tree, which outlives the screen, so a 3 left behind would
    // speed up whatever runs next. After free_now the manager is gone, and only f.tree may be
    // read.
    k.exit(f);
    EXPECT_DOUBLE_EQ(f.tree.time_scale(), 1.0) << k.what;
  }
}

TEST(ArenaManager, ThreeTimesSpeedRunsThreeFixedTicksPerFrame) {
  MatchFixture f("fx_survival");
  f.start();
  const double before = f.m->elapsed;
  f.m->skip_spectate();
  f.ticks(10);
  // Ten frames at three ticks each give 30 ticks, or 0.5 s of match time.
  EXPECT_NEAR(f.m->elapsed - before, 30 * TICK, 1e-9);
}

TEST(ArenaManager, NoMatchWithoutArenaOrUsableConfig) {
  struct Case {
    const char* what;
    void (*spoil)();
  };
  const Case cases[] = {
      {"no arenas", [] { ArenaData::set_arenas({}); }},
      {"no participants",
       [] {
         // The configuration is copied, changed and set again as a whole; the change lasts in
         // ArenaData until the next set_config.
         auto c = ArenaData::cfg();
         c.participants = 0;
         ArenaData::set_config(c);
       }},
      {"no bot names",
       [] {
         auto c = ArenaData::cfg();
         c.bot_names.clear();
         ArenaData::set_config(c);
       }},
  };
  for (const auto& k : cases) {
    // ArenaData is shared by all cases, so both parts are loaded afresh or the damage of the case
    // before would still be there.
    ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
    ArenaData::set_arenas(load_arena_maps(std::string(TUMBLO_FIXTURE_DIR) + "/arena_match/maps.json"));
    k.spoil();
    engine::LogCapture log;
    // This manager stands outside any tree, so build() is called by hand and its answer can be
    // read directly.
    ArenaManager m;
    m.setup({{"arena", "fx_survival"}});
    EXPECT_FALSE(m.build()) << k.what;
    EXPECT_TRUE(m.runners.empty()) << k.what;
    EXPECT_TRUE(log.contains("ArenaManager: pertandingan tidak bisa dibuat")) << k.what;
  }
}

TEST(ArenaManager, UnknownArenaFallsBackToTheFirst) {
  MatchFixture f("nowhere");
  ASSERT_TRUE(f.m->built);
  // The requested id is replaced by that of the first map, so data.id tells which arena is really
  // played.
  EXPECT_EQ(f.m->data.id, "fx_survival");
}

TEST(ArenaManager, SeparationPushesOverlappingRunnersApart) {
  MatchFixture f("fx_survival");
  f.start();
  auto* a = f.runner("bot0");
  auto* b = f.runner("bot1");
  // The pair stands at x 5000, far from the starting line between 256 and 1152, so no other runner
  // adds a push.
  a->position = Vec2(5000, 7 * 128 - 4);
  b->position = Vec2(5020, 7 * 128 - 4);
  a->velocity = b->velocity = Vec2();
  // Only the match's own tick runs, so the runners' steps cannot alter the speeds. At 20 apart the
  // overlap is 50 - 20 = 30, and times 4 that gives 120 each way.
  f.m->match_tick(TICK);
  EXPECT_DOUBLE_EQ(a->velocity.x, -(50 - 20) * 4.0);
  EXPECT_DOUBLE_EQ(b->velocity.x, (50 - 20) * 4.0);
}

}  // namespace
}  // namespace tumblo::arena
