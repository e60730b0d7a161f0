// The bot table's trials: seeded matches of the packaged maps against scripted players, played
// to their end without touching the progress file.
#include "tools/arena_bot_table/bot_trial.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/io/paths.hpp"
#include "src/arena/config/arena_config.hpp"

namespace tumblo::arena {
namespace {

// ArenaData is static state shared by the whole process, so it is filled before each test and the
// tests can then name maps by id. A failed assertion here makes GoogleTest skip the test body.
struct PackagedMaps : ::testing::Test {
  void SetUp() override {
    ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
    ArenaData::set_arenas(load_arena_maps(engine::data_path(ArenaData::ARENAS_PATH)));
    ASSERT_FALSE(ArenaData::arenas().empty());
  }
};

TEST_F(PackagedMaps, SurvivalTrialTimesEveryBotAndThePlayer) {
  const TrialResult t = run_trial("block_panic", "normal", TrialPlayer::HOP, 3);
  EXPECT_FALSE(t.race);
  ASSERT_EQ(t.bot_time.size(), 7u);
  ASSERT_EQ(t.bot_out.size(), 7u);
  EXPECT_GT(t.length, 0);
  EXPECT_LE(t.length, 60 + 1e-9);
  // Runners left at the end, the player included: with seven bots the count goes up to 8.
  int still_in = t.player_out ? 0 : 1;
  for (size_t i = 0; i < t.bot_time.size(); ++i) {
    EXPECT_GT(t.bot_time[i], 0);
    EXPECT_LE(t.bot_time[i], t.length);
    // A bot that was never out is timed to the end of the match, so its time must equal the match
    // length.
    if (!t.bot_out[i]) {
      EXPECT_DOUBLE_EQ(t.bot_time[i], t.length) << "in play to the end";
    }
    still_in += !t.bot_out[i];
  }
  // A survival match ends at its time limit or with one runner left.
  EXPECT_TRUE(t.length >= 60 - 1e-6 || still_in <= 1) << t.length << " s, " << still_in << " in";
}

TEST_F(PackagedMaps, TrialsAreRepeatableAndScriptsDiffer) {
  const TrialResult a = run_trial("block_panic", "hard", TrialPlayer::IDLE, 5);
  const TrialResult b = run_trial("block_panic", "hard", TrialPlayer::IDLE, 5);
  EXPECT_EQ(a.bot_time, b.bot_time);
  EXPECT_EQ(a.player_time, b.player_time);
  const TrialResult hop = run_trial("block_panic", "hard", TrialPlayer::HOP, 5);
  // Either difference is enough, because a changed player script may show in the bots' times while
  // the player's own time stays the same.
  EXPECT_TRUE(hop.player_time != a.player_time || hop.bot_time != a.bot_time);
}

TEST_F(PackagedMaps, RaceRowGivesFinishRates) {
  const TrialRow row = run_row("jungle_dash", "normal", TrialPlayer::IDLE, 2);
  EXPECT_TRUE(row.race);
  EXPECT_EQ(row.seeds, 2);
  ASSERT_EQ(row.per_bot.size(), 7u);
  // In a race these values are shares of finished runs, so they lie between 0 and 1.
  for (double v : row.per_bot) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 1);
  }
  EXPECT_DOUBLE_EQ(row.player_mean, 0) << "an idle player never finishes";
  const std::string line = format_row(row);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(line.rfind("| jungle_dash | normal | idle |", 0), 0u) << line;
  EXPECT_NE(line.find('%'), std::string::npos);
  EXPECT_NE(table_header(7).find("bot 7"), std::string::npos);
}

TEST_F(PackagedMaps, TrialsSaveNothing) {
  const std::string path = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/bot_trial/progress.json";
  // The folder must exist, or a save could fail for lack of it and the missing file would prove
  // nothing. A file left by an earlier run has to go for the same reason.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::remove(path);
  // The path has to be set before the trial runs, so that a save during it would land where the
  // test looks.
  ArenaData::progress_file().set_path(path);
  run_trial("pirate_panic", "easy", TrialPlayer::IDLE, 1);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The bots of every survival map outlast a player who only hops left and right, on average.
TEST_F(PackagedMaps, SurvivalBotsOutlastTheHoppingPlayer) {
  for (const auto& map : ArenaData::arenas()) {
    // Race rows hold finish rates instead of times in play, so they cannot be compared this way.
    if (map.is_race()) continue;
    // Ten seeds are averaged because a single match can go either way.
    const TrialRow row = run_row(map.id, "normal", TrialPlayer::HOP, 10);
    ASSERT_EQ(row.seeds, 10) << map.id;
    EXPECT_GT(row.bots_mean, row.player_mean) << map.id;
  }
}

}  // namespace
}  // namespace tumblo::arena
