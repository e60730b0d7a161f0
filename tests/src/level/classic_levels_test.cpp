/*
 * Checks the thirty packaged levels in two ways: as data files that must equal the generator's
 * output, and as playable levels after EndlessGen::extend. The data tests read the JSON through
 * level_file and packaged and compare worlds, names, trap kinds and objectives. The playability
 * tests pass the extended level to leveltest::playability_problems, and a last test breaks a good
 * level on purpose to show that the checker notices.
 */
#include "tools/level_gen/classic_levels.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "src/level/endless_gen.hpp"
#include "src/level/trap_record.hpp"
#include "tests/src/level/playability.hpp"

namespace tumblo {
namespace {

using engine::Json;

// Level indexes count from zero but file names from one, with two digits: index 0 is
// data/levels/01.json and index 13 is 14.json.
std::string level_file(int index) {
  char name[40];
  std::snprintf(name, sizeof name, "data/levels/%02d.json", index + 1);
  return engine::data_path(name);
}

// An unreadable file gives an empty object instead of stopping here, so the failure shows up in
// the checks of the test that asked for it.
LevelData packaged(int index) {
  auto j = engine::read_json(level_file(index));
  return j ? *j : Json::object();
}

TEST(ClassicLevelsData, CommittedFilesAreTheGeneratorsOutput) {
  auto index = engine::read_file(engine::data_path("data/level_index.json"));
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(*index, levelgen::format_data_json(levelgen::make_level_index()));
  for (int i = 0; i < levelgen::CLASSIC_LEVEL_COUNT; ++i) {
    auto text = engine::read_file(level_file(i));
    ASSERT_TRUE(text.has_value()) << level_file(i);
    // The comparison is on raw text, so a change in spacing, key order or number format fails it
    // just as a changed value does. After editing the generator, run level_gen and commit its
    // output.
    EXPECT_EQ(*text, levelgen::format_data_json(levelgen::make_classic_level(i)))
        << level_file(i) << " is stale: run level_gen";
  }
}

TEST(ClassicLevelsData, FiveWorldsOfSixWithTheBossLast) {
  Json index = *engine::read_json(engine::data_path("data/level_index.json"));
  ASSERT_EQ(index.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    LevelData l = packaged(i);
    SCOPED_TRACE(i);
    // Integer division gives six levels per world: indexes 12 to 17 are world 2. The id in the
    // file is one-based, so index 12 has id 13.
    EXPECT_EQ(index[i]["world"], i / 6);
    EXPECT_EQ(index[i]["name"], l["name"]);
    EXPECT_EQ(level_world(l), i / 6);
    EXPECT_EQ(l["id"], i + 1);
    EXPECT_EQ(level_is_boss(l), i == levelgen::BOSS_LEVEL);
    if (level_is_boss(l)) {
      EXPECT_FALSE(EndlessGen::is_sky_level(i));
    }
    EXPECT_FALSE(l["hint"].get<std::string>().empty());
  }
}

TEST(ClassicLevelsData, UsesTheLevelPlayKindsAndSomeObjectives) {
  std::set<std::string> kinds;
  std::set<std::string> encounter_kinds;
  int objectives = 0, pads = 0;
  // Starting below zero lets the first world pass whatever its total; each later world must
  // strictly exceed the one before it.
  int prev_world_traps = -1;
  for (int w = 0; w < 5; ++w) {
    int world_traps = 0;
    for (int i = 6 * w; i < 6 * w + 6; ++i) {
      LevelData l = packaged(i);
      // An encounter weighs as much as two traps, so a level with 6 traps and 2 encounters adds 10
      // to its world's total.
      world_traps += level_count(l, "traps") + 2 * level_count(l, "encounters");
      for (const Json& t : l["traps"]) {
        EXPECT_TRUE(is_known_trap_kind(t["kind"].get<std::string>())) << t.dump();
        kinds.insert(t["kind"].get<std::string>());
      }
      for (const Json& e : l["encounters"]) encounter_kinds.insert(e["kind"].get<std::string>());
      if (l.contains("objective")) {
        ++objectives;
        // The comparison adds 1 for a pad objective and 0 for another mode. The last check in this
        // test then requires at least one objective that is not a pad.
        pads += l["objective"]["mode"] == "pad";
        EXPECT_FALSE(l["objective"]["label"].get<std::string>().empty());
        EXPECT_GE(l["objective"]["points"].size(), 2u);
      }
    }
    EXPECT_GT(world_traps, prev_world_traps) << "world " << w << " is not harder";
    prev_world_traps = world_traps;
  }
  EXPECT_GE(kinds.size(), 19u);  // every placeable kind but the boss
  // This set must match exactly, so adding a new encounter kind to a packaged level means
  // extending the list here; the trap kinds above have only a lower bound.
  EXPECT_EQ(encounter_kinds, (std::set<std::string>{"geyser", "pendulum", "pursuer"}));
  EXPECT_GE(objectives, 5);
  EXPECT_GE(pads, 2);
  EXPECT_LT(pads, objectives);
}

// Every level as the game plays it: the packaged file passed through extend.
TEST(ClassicLevelsPlayable, EveryExtendedLevelHasAPathAndReachablePickups) {
  for (int i = 0; i < 30; ++i) {
    LevelData l = EndlessGen::extend(packaged(i), i);
    SCOPED_TRACE(testing::Message() << "level index " << i);
    EXPECT_EQ(level_is_extended(l), i != levelgen::BOSS_LEVEL);
    if (EndlessGen::is_sky_level(i)) {
      // Checkpoint Palsu, the first sky level, keeps one route; the others have both.
      EXPECT_EQ(level_count(l, "tokens"), i == 13 ? 1 : 2);
    }
    // Each problem becomes its own failure, so one run lists them all for all levels instead of
    // stopping at the first.
    for (const std::string& p : leveltest::playability_problems(l)) ADD_FAILURE() << p;
  }
}

TEST(ClassicLevelsPlayable, CheckerRejectsBrokenLayouts) {
  LevelData good = EndlessGen::extend(packaged(0), 0);
  // The unedited level has to pass first; otherwise the cases below could be rejected for a
  // problem that was there before the edit.
  ASSERT_TRUE(leveltest::playability_problems(good).empty());
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work only
    // on the level they are given.
    void (*edit)(LevelData&);
  };
  const Case cases[] = {
      {"gap too wide",
       [](LevelData& l) {
         // Moves each platform that starts right of x 0 by 400 px. Those at x 0 stay put, so the
         // distance between the two groups grows by 400.
         for (Json& p : l["platforms"])
           if (p[0].get<double>() > 0) p[0] = p[0].get<double>() + 400;
       }},
      {"coin in the sky",
       [](LevelData& l) {
         l["coins"].push_back(Json::array({700, 100}));
       }},
      {"trap on spawn",
       [](LevelData& l) {
         l["traps"].push_back(Json::parse(R"({"kind":"hidden_spike","x":90,"y":528})"));
       }},
      {"spawn in the air",
       [](LevelData& l) {
         l["spawn"] = Json::array({100, 300});
       }},
      {"two stars", [](LevelData& l) { l["stars"].erase(0); }},
  };
  for (const Case& c : cases) {
    // Each case edits a fresh copy, so the defects do not add up.
    LevelData l = good;
    c.edit(l);
    EXPECT_FALSE(leveltest::playability_problems(l).empty()) << c.what;
  }
}

}  // namespace
}  // namespace tumblo
