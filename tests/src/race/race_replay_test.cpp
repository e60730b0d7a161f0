/*
 * Plays stored control scripts through whole runs and compares the outcome with stored results. A
 * playthrough loads its script, lets play() step the run to its end, writes the outcome out
 * through keep() and only then compares it with golden(), so a failed run still leaves its actual
 * JSON behind. The outcome holds regular hashes of the runner's state, which show roughly where a
 * run began to differ and not just that it did. The script parser is tested on its own at the end.
 */
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "src/data/data_db.hpp"
#include "src/race/collectible_scene.hpp"
#include "src/race/race_script.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;

std::string fixture(const std::string& name) {
  return std::string(TUMBLO_FIXTURE_DIR) + "/race/" + name;
}

// What a scripted run ends with: the finish step, stars, deaths, coins taken and the runner's
// state hashed every 60 steps.
struct Outcome {
  Json json = Json::object();
  // The same count as "coins" in the JSON, kept as a plain number for the payout sums.
  int coins_taken = 0;
};

// Ends at the finish, when the run is exhausted, or after 5400 steps, 90 s at 60 a second, so a
// script that gets stuck can't hang the test.
Outcome play(RaceShell& shell, RaceScript& script, int limit_steps = 60 * 90) {
  RaceGame* g = shell.race;
  // Connected before start(), so the run has its script from the first step on.
  script.drive(*g);
  Json hashes = Json::array();
  shell.start();
  size_t last = 0;
  for (int i = 0; i < limit_steps && !g->finished && !g->exhausted; ++i) {
    shell.steps(1);
    // The position can stand still over a step. Without the first condition, a script waiting at
    // 120 for three steps would add three hashes where one is due.
    if (script.position() != last && script.position() % 60 == 0) {
      // 16 hex digits for 64 bits, plus the closing zero.
      char hex[17];
      std::snprintf(hex, sizeof hex, "%016llx",
                    static_cast<unsigned long long>(runner_state_hash(*g)));
      hashes.push_back(hex);
    }
    last = script.position();
  }
  Outcome o;
  for (CollectibleScene* c : g->collectibles()) o.coins_taken += c->kind == "coin" && c->collected;
  o.json = Json{{"finished", g->finished}, {"finish_step", script.position()}, {"stars", g->stars},
                {"deaths", g->run_deaths}, {"coins", o.coins_taken},           {"hashes", hashes}};
  return o;
}

// A missing file, broken JSON or an unknown key all give a null value, which no outcome equals, so
// the comparison fails and prints the actual result. The false passed to parse turns its
// exceptions off.
Json golden(const std::string& key) {
  auto text = engine::read_file(fixture("golden_replays.json"));
  if (!text) return Json();
  Json all = Json::parse(*text, nullptr, false);
  return all.is_object() && all.contains(key) ? all[key] : Json();
}

void keep(const std::string& key, const Json& got) {
  std::string dir = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/race";
  engine::make_dirs(dir);
  engine::write_file(dir + "/" + key + ".json", got.dump(2) + "\n");
}

TEST(RaceGamePlaythrough, LevelZeroByScriptPaysAndSaves) {
  RaceShell shell;
  ASSERT_NE(shell.race, nullptr);
  int64_t start_coins = shell.coins();
  auto script = RaceScript::load(fixture("level0_script.json"));
  ASSERT_TRUE(script.has_value());
  Outcome o = play(shell, *script);
  keep("level0", o.json);
  ASSERT_TRUE(o.json["finished"].get<bool>());
  EXPECT_EQ(o.json, golden("level0"));

  auto text = engine::read_file(shell.dir.file("progress.json"));
  ASSERT_TRUE(text.has_value());
  Json saved = Json::parse(*text);
  // Saved levels are numbered from one: index 0 is stored under "1", and clearing it unlocks 2.
  EXPECT_EQ(saved["stars"]["1"].get<int>(), o.json["stars"].get<int>());
  EXPECT_NEAR(saved["best_times"]["1"].get<double>(), shell.race->elapsed, 1e-9);
  EXPECT_EQ(saved["unlocked"].get<int>(), 2);
  // 1 for a coin, 10 for a token, 5 for a stomp and 45 for the finish. With 20 coins, 1 token and
  // 2 stomps that is 20 + 10 + 10 + 45 = 85 on top of the start.
  EXPECT_EQ(saved["coins"].get<int64_t>(), start_coins + o.coins_taken +
                                               10 * shell.race->tokens_taken +
                                               5 * saved["stomps"].get<int64_t>() + 45);
  EXPECT_EQ(saved["picked"].size(), static_cast<size_t>(o.coins_taken));
}

TEST(RaceGamePlaythrough, EndlessStageOfFixedSeedReplays) {
  RaceShell shell;
  // Set before the stage is shown, because the script only fits the stage this seed gives.
  shell.game().session_endless_seed = 2026;
  shell.show("race", Json{{"level", 1000}, {"lives", 3}});
  ASSERT_NE(shell.race, nullptr);
  int64_t start_coins = shell.coins();
  auto script = RaceScript::load(fixture("endless_seed2026_script.json"));
  ASSERT_TRUE(script.has_value());
  Outcome o = play(shell, *script);
  keep("endless_seed2026", o.json);
  ASSERT_TRUE(o.json["finished"].get<bool>());
  EXPECT_EQ(o.json, golden("endless_seed2026"));
  // 1 a coin and 10 a token at once, and what the finish reports.
  int64_t stomps = shell.game().data()["stomps"].get<int64_t>();
  EXPECT_GT(stomps, 0);  // the stage's disguised enemies were landed on
  EXPECT_EQ(shell.coins(),
            start_coins + o.coins_taken + 10 * shell.race->tokens_taken + 5 * stomps + 23);
}

TEST(RaceGamePlaythrough, BossLevelReplays) {
  int index = -1;
  {
    // This shell serves only to search the level data; the block closes it before the real run is
    // built. The search stops at the first boss level, and -1 remains if there is none.
    RaceShell probe;
    DataDB* db = DataDB::get(probe.tree);
    ASSERT_NE(db, nullptr);
    for (int i = 0; i < db->level_count() && index < 0; ++i)
      if (LevelRef l = db->get_level(i); l && level_is_boss(*l)) index = i;
  }
  ASSERT_GE(index, 0);
  RaceShell shell(Json{{"level", index}});
  ASSERT_NE(shell.race, nullptr);
  EXPECT_FALSE(shell.race->boss_defeated);
  auto script = RaceScript::load(fixture("boss_script.json"));
  ASSERT_TRUE(script.has_value());
  Outcome o = play(shell, *script);
  // Added before the comparison, so the stored entry must name the same level index.
  o.json["level"] = index;
  keep("boss", o.json);
  // Three head landings beat the troll king and open the gate to the finish.
  EXPECT_TRUE(shell.race->boss_defeated);
  ASSERT_TRUE(o.json["finished"].get<bool>());
  EXPECT_EQ(o.json, golden("boss"));
}

TEST(RaceScriptParse, RejectsMalformedScripts) {
  struct Case {
    const char* text;
    bool ok;
    size_t steps;
  };
  const Case cases[] = {{"[[100,1,0],[-100,0,1]]", true, 2},
                        {"[]", true, 0},
                        {"{}", false, 0},
                        {"[[100,1]]", false, 0},
                        {"[[1,2,\"x\"]]", false, 0},
                        {"[[250,0,0]]", true, 1}};
  for (const Case& k : cases) {
    auto s = RaceScript::parse(Json::parse(k.text));
    EXPECT_EQ(s.has_value(), k.ok) << k.text;
    if (s) {
      EXPECT_EQ(s->steps().size(), k.steps);
    }
  }
  // An axis of 250 is accepted but comes out as 1.0: values beyond full tilt are limited, not
  // rejected.
  auto s = RaceScript::parse(Json::parse("[[250,1,1]]"));
  RunControls c = s->next();
  EXPECT_EQ(c.axis, 1.0);
  EXPECT_TRUE(c.jump_held && c.jump_pressed);
  c = s->next();  // past the end: no input
  EXPECT_EQ(c.axis, 0.0);
  EXPECT_FALSE(c.jump_held || c.jump_pressed);
}

}  // namespace
}  // namespace tumblo::test
