/*
 * Loads the arena config in two ways: the packaged file directly, then a scratch file through
 * ArenaData::cfg(), which keeps its record for the whole process. The second test rewrites one
 * file between calls, so its steps depend on their order.
 */
#include "src/arena/config/arena_config.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/paths.hpp"

namespace tumblo::arena {
namespace {

using engine::Json;

TEST(ArenaConfig, PackagedFileHoldsEveryKeyTheGameReads) {
  ArenaConfig c = load_arena_config(engine::data_path(ArenaData::CONFIG_PATH));
  ASSERT_TRUE(c.loaded);
  for (const char* m : {"run_speed", "accel_ground", "accel_air", "friction", "gravity", "max_fall",
                        "jump_velocity", "jump_cut", "coyote", "jump_buffer"})
    EXPECT_TRUE(c.physics.count(m)) << m;
  for (const char* a : {"kick", "dash", "banana", "shield"}) EXPECT_TRUE(c.abilities.count(a)) << a;
  for (const char* d : {"easy", "normal", "hard"}) EXPECT_TRUE(c.bot_difficulty.count(d)) << d;
  EXPECT_FALSE(c.bot_names.empty());
  EXPECT_EQ(c.participants, 8);  // the selection cards announce "8 peserta"
  EXPECT_GE(c.trophies.size(), 3u);
  EXPECT_EQ(c.trophies_for_place(1), c.trophies[0]);
  // Places count from 1, so with three trophies both place 0 and place 4 give 0. points_for_index
  // counts from 0, which makes the table's size its first index past the end.
  EXPECT_EQ(c.trophies_for_place(0), 0);
  EXPECT_EQ(c.trophies_for_place(static_cast<int64_t>(c.trophies.size()) + 1), 0);
  EXPECT_EQ(c.points_for_index(static_cast<int64_t>(c.tournament_points.size())), 0);
}

TEST(ArenaConfig, EmptyRecordsAreReadAgainUntilTheFileLoads) {
  const char* old = std::getenv("TUMBLO_DATA_DIR");
  // Copied because the setenv below may invalidate the pointer from getenv; afterwards `old` only
  // tells whether the variable was set.
  const std::string saved = old ? old : "";
  const std::string dir = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/arena_config_reread";
  // A file left by an earlier run would load at once and break the first expectation.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/data/arena");
  setenv("TUMBLO_DATA_DIR", dir.c_str(), 1);
  const std::string path = dir + "/" + std::string(ArenaData::CONFIG_PATH);

  // Missing, then not an object, then an empty object: each reads as empty and is read again.
  EXPECT_FALSE(ArenaData::cfg().loaded);
  // The temporary stream closes at the end of the statement, so the text is on disk before cfg()
  // reads it; each reopening truncates the previous content.
  std::ofstream(path) << "[1,2]";
  EXPECT_FALSE(ArenaData::cfg().loaded);
  std::ofstream(path) << "{}";
  EXPECT_FALSE(ArenaData::cfg().loaded);
  std::ofstream(path) << R"({"participants":8,"scoring":{"trophies":[5,3,1]}})";
  EXPECT_TRUE(ArenaData::cfg().loaded);
  EXPECT_EQ(ArenaData::cfg().trophies, (std::vector<int64_t>{5, 3, 1}));
  // Once loaded it is kept for the life of the process.
  std::ofstream(path) << R"({"participants":8,"scoring":{"trophies":[9]}})";
  EXPECT_EQ(ArenaData::cfg().trophies, (std::vector<int64_t>{5, 3, 1}));

  if (old)
    setenv("TUMBLO_DATA_DIR", saved.c_str(), 1);
  else
    unsetenv("TUMBLO_DATA_DIR");
}

}  // namespace
}  // namespace tumblo::arena
