/*
 * Drives a race screen through gtest cases, mostly inside a RaceShell that owns the router, the
 * saved game data and the live race. A typical case builds the shell, calls start() to get past
 * the countdown, acts on the race directly (pickup, stomp, kill_player, complete_level) and then
 * checks the race, its hud and the stored data together. Time moves just when steps() or settle()
 * is called, so step counts stand for durations at 60 per second. Progress lives in the shell's
 * game data, which is why records are written before show() when a run has to start from them.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "src/characters/animal_model.hpp"
#include "src/data/data_db.hpp"
#include "src/race/collectible_scene.hpp"
#include "src/race/level_platform.hpp"
#include "src/services/settings.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;

// Calls setup() on a race that is never added to a tree, so parameter reading and the endless-run
// bookkeeping are checked without building a level. Indexes from 1000 up are endless; below that
// the "lives" parameter is ignored.
TEST(RaceGameSetup, ParametersAndEndlessSeed) {
  RaceShell shell;
  ASSERT_NE(shell.race, nullptr);
  struct Case {
    Json params;
    int index;
    bool endless, daily;
    int lives;
    // True where setup() must count a fresh endless run. In this table that takes level 1000 with
    // no "lives": passing lives marks a run being carried on, even at 1000.
    bool new_run;
  };
  const Case cases[] = {
      {Json{{"level", 3}}, 3, false, false, 3, false},
      {Json{{"level", 3}, {"lives", 1}}, 3, false, false, 3, false},  // classic runs keep 3
      {Json{{"level", 1000}}, 1000, true, false, 3, true},
      {Json{{"level", 1000}, {"lives", 2}}, 1000, true, false, 2, false},
      {Json{{"level", 1003}, {"lives", 1}}, 1003, true, false, 1, false},
      {Json{{"level", 1005}, {"lives", 3}, {"daily", true}}, 1005, true, true, 3, false},
      {Json{{"level", "x"}, {"daily", 7}}, 0, false, false, 3, false},  // wrong kinds: defaults
      {Json::object(), 0, false, false, 3, false},
  };
  for (const Case& k : cases) {
    GameState& gs = shell.game();
    // The count is read anew for each row because the rows share one shell and the 1000 row raises
    // it for those that follow.
    int64_t runs = gs.data().value("endless_runs", Json(0)).get<int64_t>();
    // 77 is a marker. A row that continues a run must leave it alone; for a new run the seed is
    // not compared.
    gs.session_endless_seed = 77;
    RaceGame g;
    g.setup(k.params);
    EXPECT_EQ(g.level_index, k.index) << k.params.dump();
    EXPECT_EQ(g.endless, k.endless) << k.params.dump();
    EXPECT_EQ(g.daily, k.daily) << k.params.dump();
    EXPECT_EQ(g.lives, k.lives) << k.params.dump();
    EXPECT_EQ(gs.data()["endless_runs"].get<int64_t>(), runs + (k.new_run ? 1 : 0))
        << k.params.dump();
    if (!k.new_run) {
      EXPECT_EQ(gs.session_endless_seed, 77) << k.params.dump();
    }
    // Back is consumed even by a race that was set up but never shown.
    EXPECT_TRUE(g.handle_back());
    EXPECT_TRUE(g.has_on_app_paused());
  }
}

TEST(RaceGameCounters, StompsAndEndlessRunsSaturate) {
  // Values a record may hold in memory; a plain + 1 overflowed the largest (sanitizer build).
  const int64_t max = ProgressStore::MAX_COUNT;
  struct Case {
    const char* what;
    Json stored;
    // Expected count after one increment. Values at or above the maximum stay at the maximum,
    // while a negative or non-numeric value counts as 0 and so becomes 1.
    int64_t after;
  } cases[] = {
      {"at the top", Json(max), max},
      {"the signed limit", Json(INT64_MAX), max},
      {"beyond the signed range", Json(UINT64_MAX), max},
      {"a huge real", Json(1e300), max},
      {"negative", Json(-4), 1},
      {"not a number", Json("x"), 1},
  };
  RaceShell shell;
  shell.start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameState& gs = shell.game();
    // Written straight into the in-memory data, so the increment itself has to cope with the odd
    // value.
    gs.data()["stomps"] = c.stored;
    shell.race->stomp(Vec2(10, 10));
    EXPECT_EQ(gs.data()["stomps"], c.after);
    gs.data()["endless_runs"] = c.stored;
    // A bare race with level 1000 and no lives is enough to raise endless_runs, as setup() does
    // the counting.
    RaceGame g;
    g.setup(Json{{"level", 1000}});
    EXPECT_EQ(gs.data()["endless_runs"], c.after);
  }
}

TEST(RaceGameBuild, LevelZeroPiecesCameraAndCountdown) {
  RaceShell shell;
  RaceGame* g = shell.race;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(shell.router().current_name(), "race");
  EXPECT_EQ(g->platforms().size(), level_platforms(g->current).size());
  // Platforms sit on layer 1 and scan nothing: the moving bodies detect them, not the other way
  // round.
  EXPECT_EQ(g->platforms()[0]->collision_layer, 1u);
  EXPECT_EQ(g->platforms()[0]->collision_mask, 0u);
  ASSERT_NE(g->player, nullptr);
  EXPECT_NEAR(g->player->global_position().x, 100, 1e-9);
  // The expected height is 560 + 2 - 0.08 = 561.92, with 0.01 of slack for the collision solver.
  EXPECT_NEAR(g->player->global_position().y, 560 + 2 - 0.08,
              0.01);  // the capsule ends 2 px above the feet
  // Until a flag is reached the checkpoint is the start point, so an early death respawns here.
  EXPECT_EQ(g->checkpoint, Vec2(100, 560));
  // Starts true on this level, which leaves the finish gate open without a boss fight.
  EXPECT_TRUE(g->boss_defeated);
  EXPECT_FALSE(g->playing);
  EXPECT_EQ(g->hud->countdown_text(), "SIAP?");
  EXPECT_NE(g->find("Depot"), nullptr);
  EXPECT_EQ(g->backdrop_layer->layer, -1);
  // Back in the countdown does nothing visible and is consumed.
  EXPECT_TRUE(g->handle_back());
  EXPECT_FALSE(g->paused);
  shell.start();
  EXPECT_TRUE(g->playing);
  EXPECT_EQ(g->hud->last_toast(), "Lari ke kanan, lompati celah, kumpulkan koin!");
  EXPECT_EQ(g->hud->toast_time(), 5.0);
  // The camera frames the runner 34 % from the left, clamped at the level's start.
  Vec2 target = g->_camera_target();
  // World distances are screen distances divided by the zoom. At zoom 1 the runner at x = 100
  // would put the centre at 100 + 204.8 = 304.8, but the left edge needs at least 640, so the
  // clamp wins. The factor 0.16 is 0.5 - 0.34.
  double z = g->world_camera->zoom.x;
  EXPECT_NEAR(target.x, std::max(1280 / (2 * z), 100 + 0.16 * 1280 / z), 1e-9);
  // The centre is raised by a tenth of the view height, 72 px at zoom 1, from the ground line,
  // which is itself capped at 660.
  EXPECT_NEAR(target.y, std::min(g->camera_ground_y, 660.0) - 0.1 * 720 / z, 1e-9);
}

TEST(RaceGameBuild, TheVoiceIsTheActiveSkinsSpecies) {
  struct Case {
    int skin;
    std::string species;
  };
  // The first and last skin of each hero, classic skins and the extra animals; a skin the
  // model's species table lacks (classic skins, Rumi's 59) speaks with the cat's voice.
  const std::vector<Case> cases = {
      {0, "cat"},     {16, "cat"},   {17, "bunny"}, {23, "koala"}, {24, "cat"},
      {29, "cat"},    {30, "bunny"}, {35, "bunny"}, {36, "panda"}, {41, "panda"},
      {42, "fox"},    {47, "fox"},   {48, "bear"},  {53, "bear"},  {59, "cat"},
  };
  // Guards the table: a hero whose base skin has no row fails here, so a new hero cannot go
  // untested.
  for (const HeroRecord& h : DataDB::HEROES)
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(),
                            [&](const Case& k) { return k.skin == h.base_skin; }))
        << h.id;
  for (const Case& k : cases) {
    // The skin is chosen when the shell is built, so each row needs its own shell.
    RaceShell shell(Json{{"level", 0}}, true, k.skin);
    ASSERT_NE(shell.race, nullptr);
    EXPECT_EQ(shell.race->player->skin_id, k.skin);
    shell.race->player->surprise();  // the runner speaks
    ASSERT_FALSE(shell.race->voices.empty()) << k.skin;
    EXPECT_EQ(shell.race->voices.back(), k.species) << k.skin;
  }
}

TEST(RaceGameBuild, TheTrollKingComesAfterTheEncounters) {
  int index = -1;
  {
    // A throwaway shell gives access to the level data; the inner scope destroys it before the
    // race under test is created.
    RaceShell probe;
    DataDB* db = DataDB::get(probe.tree);
    // Searches for the first boss level that also has encounters rather than fixing an index, so
    // reordered levels do not break the test. If none exists, index stays -1 and the assertion
    // below stops the case.
    for (int i = 0; i < db->level_count() && index < 0; ++i)
      if (LevelRef l = db->get_level(i); l && level_is_boss(*l) && level_count(*l, "encounters") > 0)
        index = i;
  }
  ASSERT_GE(index, 0);
  RaceShell shell(Json{{"level", index}});
  RaceGame* g = shell.race;
  ASSERT_FALSE(g->encounter_nodes.empty());
  ASSERT_EQ(g->trap_nodes.back()->piece_kind(), "boss");
  // Gives a node's position among the world's direct children, or -1 if it is not one of them. A
  // higher position means it was added later.
  auto order = [g](engine::Node* n) {
    const auto& kids = g->world->children();
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i].get() == n) return static_cast<int>(i);
    return -1;
  };
  const int boss = order(dynamic_cast<engine::Node*>(g->trap_nodes.back()));
  EXPECT_GT(boss, order(dynamic_cast<engine::Node*>(g->encounter_nodes.back())));
  // The last entry is the boss itself, so the loop stops one short. Writing i + 1 < size() also
  // avoids the unsigned wrap that size() - 1 has on an empty list.
  for (size_t i = 0; i + 1 < g->trap_nodes.size(); ++i)
    EXPECT_LT(order(dynamic_cast<engine::Node*>(g->trap_nodes[i])), boss);
}

TEST(RaceGameBuild, MissingLevelToastsAndLeaves) {
  RaceShell shell(Json{{"level", 77}});
  shell.settle();
  // The extra steps give the race time to leave by itself; nothing here calls an exit method.
  shell.steps(30);
  EXPECT_EQ(shell.router().current_name(), "world_map");
  // Asserted rather than expected, because the next line indexes the stack. A single lobby entry
  // means back from the map leads to the lobby.
  ASSERT_EQ(shell.router().stack().size(), 1u);
  EXPECT_EQ(shell.router().stack()[0].name, "lobby");
}

TEST(RaceGamePay, PickupsPerRunType) {
  // A first classic run: a coin pays once ever; a token pays 10 once ever; a stomp 5.
  {
    RaceShell shell;
    shell.start();
    RaceGame* g = shell.race;
    int64_t before = shell.coins();
    g->pickup("coin", 0, Vec2(676, 499));
    EXPECT_EQ(shell.coins(), before + 1);
    // The key is the one-based level number and the piece's index: level index 0, coin 0 gives
    // "1:0". Tokens use the same form in a separate record, so their indexes cannot clash with
    // coins.
    EXPECT_TRUE(shell.game().data()["picked"].contains("1:0"));
    g->pickup("coin", 0, Vec2(676, 499));  // already paid once
    EXPECT_EQ(shell.coins(), before + 1);
    g->pickup_token(2, Vec2(10, 10));
    // 1 for the coin plus 10 for the token; the stomp below adds 5, making 16.
    EXPECT_EQ(shell.coins(), before + 11);
    EXPECT_TRUE(shell.game().data()["token_picked"].contains("1:2"));
    g->stomp(Vec2(10, 10));
    EXPECT_EQ(shell.coins(), before + 16);
    EXPECT_EQ(shell.game().data()["stomps"].get<int64_t>(), 1);
    EXPECT_EQ(g->floats.back().text, "MANTAP! +5 COIN");
    g->pickup("star", 1, Vec2(0, 0));
    EXPECT_EQ(g->stars, 1);
    EXPECT_EQ(g->floats.back().text, "★ BINTANG!");
    EXPECT_EQ(g->sounds.back(), "star");
    // The first clear pays 20 and the 25 first-clear bonus.
    int64_t at_finish = shell.coins();
    g->complete_level();
    EXPECT_TRUE(g->finished);
    EXPECT_FALSE(g->playing);
    EXPECT_EQ(shell.coins(), at_finish + 45);
    // The result reports the finish pay alone, 20 + 25 = 45, without the 16 earned along the way.
    EXPECT_EQ(g->last_result["coins"].get<int64_t>(), 45);
    EXPECT_EQ(g->hud->panel(), "result");
    EXPECT_EQ(shell.game().stars_for(0), 1);
    // "unlocked" counts levels from one, so clearing the first gives 2, while stars_for() takes
    // the zero-based index.
    EXPECT_EQ(shell.game().data()["unlocked"].get<int64_t>(), 2);
    g->complete_level();  // only once
    EXPECT_EQ(shell.coins(), at_finish + 45);
  }
  // A replay: coins wait for the finish (20 + 1 each); the paid coin shows again.
  {
    RaceShell shell;
    // Stored stars make this a replay. The shell has already built a race, so show() is called
    // again after the records are written to build one that reads them.
    shell.game().data()["stars"] = Json{{"1", 2}};
    shell.game().data()["picked"] = Json{{"1:0", true}};
    shell.show("race", Json{{"level", 0}});
    shell.start();
    RaceGame* g = shell.race;
    ASSERT_TRUE(g->replay_run);
    int coins_built = 0;
    for (auto* c : g->collectibles()) coins_built += c->kind == "coin";
    EXPECT_EQ(coins_built, level_count(g->current, "coins"));
    int64_t before = shell.coins();
    g->pickup("coin", 0, Vec2());
    g->pickup("coin", 3, Vec2());
    EXPECT_EQ(shell.coins(), before);
    g->complete_level();
    // 20 for the finish plus 1 for each of two coins. Coin 0 pays again despite its "picked"
    // entry, and there is no first-clear bonus.
    EXPECT_EQ(shell.coins(), before + 22);
  }
  // A first run hides the coins already paid.
  {
    RaceShell shell;
    shell.game().data()["picked"] = Json{{"1:0", true}, {"1:4", true}};
    shell.show("race", Json{{"level", 0}});
    int coins_built = 0;
    for (auto* c : shell.race->collectibles()) coins_built += c->kind == "coin";
    // Without stars the level is still a first run, so coins 0 and 4 are left out of the build.
    EXPECT_EQ(coins_built, level_count(shell.race->current, "coins") - 2);
  }
  // Endless: 1 a coin at once, 20 + 3n at the finish, a life back.
  {
    RaceShell shell(Json{{"level", 1001}, {"lives", 1}});
    shell.start();
    RaceGame* g = shell.race;
    int64_t before = shell.coins();
    g->pickup("coin", 0, Vec2());
    EXPECT_EQ(shell.coins(), before + 1);
    g->complete_level();
    // Index 1001 is the second endless stage, so n = 2: 20 + 3 * 2 = 26, on top of the coin
    // already paid.
    EXPECT_EQ(shell.coins(), before + 1 + 20 + 3 * 2);
    EXPECT_EQ(g->lives, 2);
  }
  // Daily: 38 once per local date, nothing on a repeat.
  {
    RaceShell shell(Json{{"level", 1005}, {"lives", 3}, {"daily", true}});
    shell.start();
    int64_t before = shell.coins();
    shell.race->complete_level();
    EXPECT_EQ(shell.coins(), before + 38);
    // A second daily race in the same shell sees the first one's record, so it finishes with zero
    // pay and is flagged as a repeat.
    shell.show("race", Json{{"level", 1005}, {"lives", 3}, {"daily", true}});
    shell.start();
    int64_t again = shell.coins();
    shell.race->complete_level();
    EXPECT_EQ(shell.coins(), again);
    EXPECT_TRUE(shell.race->last_result.value("repeat", false));
  }
}

TEST(RaceGamePay, RunCreditsClampAtTheLargestBalance) {
  RaceShell shell(Json{{"level", 1001}, {"lives", 3}});
  shell.start();
  // Three below the limit, so the token's 10 must be cut to 3. The stomp and coin that follow then
  // add nothing.
  shell.game().data()["coins"] = ProgressStore::MAX_BALANCE - 3;
  shell.race->pickup_token(0, Vec2());
  EXPECT_EQ(shell.coins(), ProgressStore::MAX_BALANCE);
  shell.race->stomp(Vec2());
  shell.race->pickup("coin", 1, Vec2());
  EXPECT_EQ(shell.coins(), ProgressStore::MAX_BALANCE);
  EXPECT_TRUE(shell.game().save());
}

TEST(RaceGamePay, CampaignStompIsSavedAtOnce) {
  RaceShell shell(Json{{"level", 1001}, {"lives", 3}});
  shell.start();
  // Puts a known state on disk first, so the new totals read back below can only come from the
  // save made by the stomp.
  ASSERT_TRUE(shell.game().save());
  shell.race->campaign_id = "W01-L01";
  const int64_t before = shell.coins();
  shell.race->stomp(Vec2());
  // Reads the file instead of the live data: the point is that the stomp reached the disk without
  // waiting for the finish.
  auto saved = engine::read_json(shell.game().store().save_path);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ((*saved)["coins"].get<int64_t>(), before + RaceGame::STOMP_COIN);
  EXPECT_EQ((*saved)["stomps"].get<int64_t>(), shell.game().data()["stomps"].get<int64_t>());
}

TEST(RaceGameLoop, CheckpointsInAnyOrder) {
  RaceShell shell;
  shell.start();
  RaceGame* g = shell.race;
  // The level is copied, given a second flag and put back, since this level is used here with a
  // flag at a chosen spot.
  Json level = g->current;
  level["checkpoint2"] = Json::array({3000, 483});
  g->current = level;
  shell.place(Vec2(3000, 483));
  shell.steps(2);
  EXPECT_TRUE(g->checkpoint2_used);
  EXPECT_TRUE(g->checkpoint_used);  // the first can no longer be taken
  EXPECT_EQ(g->checkpoint, Vec2(3000, 483));
  EXPECT_EQ(g->hud->last_toast(), "Checkpoint 2! Tinggal sedikit lagi.");
  // Returns to the first flag's area after the second was taken. The respawn point must not move
  // backwards, and no second sound may play.
  shell.place(Vec2(2456, 498));
  shell.steps(2);
  EXPECT_EQ(g->checkpoint, Vec2(3000, 483));
  EXPECT_EQ(std::count(g->sounds.begin(), g->sounds.end(), "checkpoint"), 1);
}

TEST(RaceGameLoop, LockedGateToastsEveryThreeSeconds) {
  RaceShell shell;
  shell.start();
  RaceGame* g = shell.race;
  // Locks the gate by hand, which spares the test a boss fight.
  g->boss_defeated = false;
  engine::Vec2 f = level_point(g->current, "finish");
  shell.place(f);
  int toasts = g->hud->toast_count();
  shell.steps(2);
  // A dying runner would put up its own toast and spoil the counts, so that is ruled out first.
  ASSERT_FALSE(g->player->dying()) << g->hud->last_toast();
  EXPECT_EQ(g->hud->toast_count(), toasts + 1) << ::testing::PrintToString(g->hud->toast_log());
  EXPECT_EQ(g->hud->last_toast(), "Gerbang terkunci. Pijak kepala Raja Troll tiga kali!");
  // 2 + 170 = 172 steps is short of the 180 that make three seconds; the next 20 bring it to 192,
  // past the limit, for exactly one more toast.
  shell.steps(170);  // under 3 s
  EXPECT_EQ(g->hud->toast_count(), toasts + 1) << ::testing::PrintToString(g->hud->toast_log());
  shell.steps(20);
  EXPECT_EQ(g->hud->toast_count(), toasts + 2);
  EXPECT_FALSE(g->finished);
  g->boss_defeated = true;
  // The runner is still standing at the gate, so unlocking finishes the level without a fresh
  // approach.
  shell.steps(2);
  EXPECT_TRUE(g->finished);
}

TEST(RaceGameLoop, DeathsRespawnAndGameOver) {
  RaceShell shell;
  shell.start();
  RaceGame* g = shell.race;
  const Vec2 flag = level_point(g->current, "checkpoint");  // on a ground of the level
  g->checkpoint = flag;
  shell.place(Vec2(600, 900));  // below the fall line
  shell.steps(2);
  EXPECT_EQ(g->lives, 2);
  EXPECT_EQ(g->run_deaths, 1);
  EXPECT_EQ(g->hud->last_toast(), "Mau menjelajahi dasar jurang?");
  EXPECT_EQ(g->sounds.back(), "death1");
  g->kill_player("Kena duri!");  // a second hazard while dying costs nothing
  EXPECT_EQ(g->lives, 2);
  // 24 steps, 0.4 s, are enough for the death to play out and the runner to be put back at the
  // flag, unfrozen.
  shell.steps(24);
  EXPECT_NEAR(g->player->global_position().x, flag.x, 1e-9);
  EXPECT_NEAR(g->player->global_position().y, flag.y + 2 - 0.08, 0.01);
  EXPECT_FALSE(g->player->frozen);
  g->kill_player("Kena duri!");
  shell.steps(24);
  g->kill_player("Kena duri!");
  // The life is taken at the moment of the hit, but the game-over state is checked after the death
  // has played out.
  EXPECT_EQ(g->lives, 0);
  shell.steps(24);
  EXPECT_TRUE(g->exhausted);
  EXPECT_EQ(g->hud->panel(), "game_over");
  EXPECT_EQ(g->hud->lives, 0);
  EXPECT_TRUE(g->player->frozen);
  // Three deaths under the one-based key "1"; the ignored hit during the first death is not
  // recorded.
  EXPECT_EQ(shell.game().data()["level_stats"]["1"]["deaths"].get<int64_t>(), 3);
  // Back after game over leaves for the world map over a single lobby entry.
  EXPECT_TRUE(g->handle_back());
  shell.settle();
  EXPECT_EQ(shell.router().current_name(), "world_map");
  EXPECT_EQ(shell.router().current_params()["level"].get<int>(), 0);
}

TEST(RaceGameLoop, GameOverStopsTheClockAndThePlaytime) {
  RaceShell shell;
  shell.start();
  RaceGame* g = shell.race;
  shell.steps(60);
  for (int i = 0; i < 3; ++i) {
    g->kill_player("Kena duri!");
    shell.steps(24);
  }
  ASSERT_TRUE(g->exhausted);
  ASSERT_EQ(g->hud->panel(), "game_over");
  const double elapsed = g->elapsed;
  const double playtime = shell.game().data()["playtime"].get<double>();
  const std::string clock = g->hud->time_text();
  shell.steps(180);  // three seconds with the panel up
  // Exact equality is meant: a stopped clock adds nothing, so even a single frame's time would
  // show.
  EXPECT_EQ(g->elapsed, elapsed);
  EXPECT_EQ(shell.game().data()["playtime"].get<double>(), playtime);
  EXPECT_EQ(g->hud->time_text(), clock);
}

// A star the runner reaches in the frame of its last death (the hazard struck first, so the
// frame's touch test finds the runner frozen) is still taken: counted, gone from the world and
// gold in its slot behind the game-over panel, while the clock stays stopped.
TEST(RaceGameLoop, AStarTakenAsTheLastLifeEndsIsCounted) {
  RaceShell shell;
  shell.start();
  RaceGame* g = shell.race;
  shell.steps(60);
  // One life left makes the next hit the last.
  g->lives = 1;
  CollectibleScene* star = nullptr;
  for (CollectibleScene* c : g->collectibles())
    if (!star && c->kind == "star") star = c;
  ASSERT_NE(star, nullptr);
  // The offset follows the star's bobbing, which swings by 4 px: the feet go between 21 and 29 px
  // below its position, depending on its time t.
  shell.place(star->position + Vec2(0, 25 - 4 * std::sin(3 * star->t)));
  g->kill_player("Kena duri!");
  // Checked before any step: kill_player() itself collects the star being touched, since the
  // runner is frozen from then on.
  EXPECT_EQ(g->stars, 1);
  shell.steps(30);
  ASSERT_TRUE(g->exhausted);
  ASSERT_EQ(g->hud->panel(), "game_over");
  EXPECT_TRUE(star->collected);
  EXPECT_FALSE(star->visible());
  EXPECT_EQ(g->hud->stars, 1);
  const std::vector<UiIcon*>& slots = g->hud->star_icons();
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_EQ(slots[0]->color, Color::hex(ThemeBuilder::GOLD));
  EXPECT_NE(slots[1]->color, Color::hex(ThemeBuilder::GOLD));
  shell.steps(30);  // the slot's pop has played out
  EXPECT_EQ(slots[0]->scale, Vec2(1, 1));
  const double elapsed = g->elapsed;
  shell.steps(60);
  EXPECT_EQ(g->elapsed, elapsed);
  // A star merely near the runner as it dies stays in the world.
  RaceShell other;
  other.start();
  other.steps(60);
  RaceGame* h = other.race;
  CollectibleScene* far = nullptr;
  for (CollectibleScene* c : h->collectibles())
    if (!far && c->kind == "star") far = c;
  ASSERT_NE(far, nullptr);
  // 60 px to the side is near but not touching, so the same death must not collect it.
  other.place(far->position + Vec2(60, 25));
  h->kill_player("Kena duri!");
  EXPECT_EQ(h->stars, 0);
  EXPECT_FALSE(far->collected);
}

TEST(RaceGameLoop, CalmSwitchFollowsReducedMotion) {
  // The flag is static and outlives the shell, so it is saved here and restored at the end to keep
  // later tests unaffected.
  const bool was = AnimalModel::calm;
  RaceShell shell;
  shell.start();
  Settings& st = *Settings::get(shell.tree);
  for (bool reduced : {true, false, true}) {
    // The setting is the inverse of the flag: "motion" on means calm off. The values true, false,
    // true exercise changes in both directions.
    st.set_value("motion", !reduced);
    shell.steps(1);
    EXPECT_EQ(AnimalModel::calm, reduced);
    // Paused too: the switch is copied every frame, whatever the run's state.
    shell.race->pause_game();
    st.set_value("motion", reduced);
    shell.steps(1);
    EXPECT_EQ(AnimalModel::calm, !reduced);
    shell.race->resume_game();
  }
  AnimalModel::calm = was;
}

TEST(RaceGameLoop, PauseFocusLossAndTouches) {
  RaceShell shell;
  shell.start();
  RaceGame* g = shell.race;
  // Touches are keyed by finger id, and the axis is the sum of the held directions: right and left
  // give 0, right alone gives 1.
  g->touch[3] = "right";
  g->touch[4] = "left";
  shell.steps(10);
  EXPECT_EQ(g->player->axis, 0.0);  // two fingers cancel out
  g->touch.erase(4);
  shell.steps(10);
  EXPECT_EQ(g->player->axis, 1.0);
  // Losing focus must also drop the held touches. A finger lifted while the app is away may never
  // be reported, and the runner would keep running after the resume.
  shell.host->on_app_paused();
  EXPECT_TRUE(g->paused);
  EXPECT_TRUE(g->touch.empty());
  EXPECT_EQ(g->hud->panel(), "pause");
  double t = g->elapsed;
  Vec2 p = g->player->global_position();
  shell.steps(30);
  EXPECT_EQ(g->elapsed, t);
  EXPECT_EQ(g->player->global_position(), p);
  EXPECT_TRUE(g->handle_back());  // resumes
  EXPECT_FALSE(g->paused);
  EXPECT_EQ(g->hud->panel(), "");
  shell.steps(2);
  EXPECT_GT(g->elapsed, t);
}

TEST(RaceGameLoop, BurstBudgetAndEffects) {
  RaceShell shell;
  shell.start();
  RaceGame* g = shell.race;
  Settings* st = Settings::get(shell.tree);
  struct Case {
    const char* effects;
    bool reduced;
  };
  for (Case k :
       {Case{"rich", false}, Case{"normal", false}, Case{"off", false}, Case{"rich", true}}) {
    st->set_value(Settings::EFFECTS, k.effects);
    st->set_value("motion", !k.reduced);
    g->apply_performance();
    // Reduced motion forces level 0 whatever the effects setting says; otherwise the level comes
    // from the settings object, not from the name just stored.
    int level = k.reduced ? 0 : st->effects_level();  // the preset may cap the setting
    EXPECT_EQ(g->effects_level, level);
    // Feedback uses -1, not 0, for off.
    EXPECT_EQ(g->feedback_level, level > 0 ? level : -1);
    const int amount[3] = {0, 7, 14};
    g->particles.clear();
    g->burst(Vec2(10, 10), engine::Color(1, 1, 1, 1));
    // The burst size is 0, 7 or 14 by level, cut to the particle budget. With a budget of 10 at
    // level 1, the first burst would make 7 and a second could add just 3.
    int want = std::min(amount[level], st->particle_budget(level));
    EXPECT_EQ(static_cast<int>(g->particles.size()), want) << k.effects << " " << k.reduced;
    // The budget bounds a second burst too.
    g->burst(Vec2(10, 10), engine::Color(1, 1, 1, 1));
    EXPECT_LE(static_cast<int>(g->particles.size()), std::max(want, st->particle_budget(level)));
  }
}

TEST(RaceGameExit, RestartNextAndMenus) {
  struct Case {
    Json params;
    const char* way;
    const char* screen;
    Json expect;
  };
  const Case cases[] = {
      {Json{{"level", 0}}, "restart", "race", Json{{"level", 0}}},
      {Json{{"level", 1002}, {"lives", 2}}, "restart", "race", Json{{"level", 1000}}},
      {Json{{"level", 1005}, {"lives", 3}, {"daily", true}}, "restart", "race",
       Json{{"level", 1005}, {"lives", 3}, {"daily", true}}},
      {Json{{"level", 1002}, {"lives", 2}}, "next", "race", Json{{"level", 1003}, {"lives", 2}}},
      {Json{{"level", 1005}, {"lives", 3}, {"daily", true}}, "next", "modes",
       Json{{"tab", "modes"}}},
      {Json{{"level", 0}}, "next", "world_map", Json{{"level", 0}}},  // level 2 still locked
      {Json{{"level", 1002}, {"lives", 2}}, "exit", "modes", Json{{"tab", "modes"}}},
      {Json{{"level", 4}}, "exit", "world_map", Json{{"level", 4}}},
  };
  for (const Case& k : cases) {
    RaceShell shell(k.params);
    ASSERT_NE(shell.race, nullptr) << k.params.dump();
    // Turned into a std::string so that == compares the text; on two C strings it would compare
    // addresses.
    std::string way = k.way;
    // Restarting an endless stage returns to level 1000 without lives, which setup() treats as a
    // new run. A daily restart keeps its parameters, and moving on to the next endless stage
    // carries the lives over.
    if (way == "restart") shell.race->restart();
    if (way == "next") shell.race->next_stage();
    if (way == "exit") shell.race->exit_to_menu();
    shell.settle();
    EXPECT_EQ(shell.router().current_name(), k.screen) << k.params.dump() << " " << way;
    EXPECT_EQ(shell.router().current_params(), k.expect) << k.params.dump() << " " << way;
  }
  // A clear unlocks the next level: "next" opens its briefing.
  RaceShell shell;
  shell.start();
  shell.race->complete_level();
  shell.race->next_stage();
  shell.settle();
  EXPECT_EQ(shell.router().current_name(), "prerace");
  EXPECT_EQ(shell.router().current_params(), (Json{{"level", 1}}));
}

// The base's subclass operations are virtual: a campaign-like subclass changes the rules.
class CampaignLike : public RaceGame {
 public:
  int refused = 0;
  // Returns before the base method for "skip", so neither a life nor a death is recorded; other
  // reasons go through the normal rules.
  void kill_player(const std::string& reason) override {
    if (reason == "skip") {
      ++refused;
      return;
    }
    RaceGame::kill_player(reason);
  }
};

TEST(RaceGameSubclass, CampaignRunsSkipSavesAndCrossCheckpoints) {
  RaceShell shell;
  shell.start();
  auto owned = std::make_unique<CampaignLike>();
  // Kept because ownership moves to the tree below; the pointer stays valid while the node remains
  // there.
  CampaignLike* c = owned.get();
  c->campaign_id = "W01-L01";
  c->setup(Json{{"level", 0}});
  shell.race->parent()->add_child(std::move(owned));
  // Long enough for this second race to run through its own countdown, which the assertion on
  // playing confirms.
  shell.steps(80);
  ASSERT_TRUE(c->playing);
  c->kill_player("skip");
  EXPECT_EQ(c->refused, 1);
  EXPECT_EQ(c->lives, 3);
  double playtime = shell.game().data()["playtime"].get<double>();
  // Crossing the checkpoint from above counts in a campaign run.
  c->player->reset_at(Vec2(level_point(c->current, "checkpoint").x + 20, 300));
  shell.steps(1);
  EXPECT_TRUE(c->checkpoint_used);
  EXPECT_EQ(c->hud->last_toast(), "Checkpoint tersimpan");
  c->kill_player("Kena duri!");
  // From 3 to 2: the refused hit earlier cost nothing.
  EXPECT_EQ(c->lives, 2);
  // A classic death adds to level_stats under "1"; a campaign death leaves that record untouched.
  EXPECT_FALSE(shell.game().data()["level_stats"].contains("1"));
  (void)playtime;
}

}  // namespace
}  // namespace tumblo::test
