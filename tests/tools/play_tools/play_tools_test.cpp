// play_level and arena-sandbox started as programs on a temporary user folder.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/file_lock.hpp"
#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "tests/apps/run_program.hpp"
#include "tests/engine/io/temp_dir.hpp"

namespace {

using tumblo::testing::ProgramRun;
using tumblo::testing::run_program;

struct Tool {
  const char* name;
  const char* bin;
  std::vector<std::string> args;  // a headless run, --seconds added per case
};

const Tool TOOLS[] = {
    {"play_level", TUMBLO_PLAY_LEVEL_BIN, {"1000", "--headless", "--seed=5"}},
    {"arena-sandbox", TUMBLO_ARENA_SANDBOX_BIN, {"--arena=block_panic", "--headless"}},
};

// A huge value once played no frame (its frame count was undefined), and the sandbox then
// reported a saved result for a match never played.
TEST(PlayToolsSeconds, ValuesThatAreNoSecondsInRangeAreRefused) {
  for (const Tool& tool : TOOLS) {
    for (const char* seconds : {"1e9", "inf", "nan", "-1", "0", "ten"}) {
      SCOPED_TRACE(std::string(tool.name) + " --seconds=" + seconds);
      engine::testing::TempDir dir;
      std::vector<std::string> args = tool.args;
      args.push_back(std::string("--seconds=") + seconds);
      const ProgramRun run = run_program(tool.bin, args, {"TUMBLO_USER_DIR=" + dir.file("user")});
      EXPECT_EQ(run.exit_code, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find(std::string(tool.name) + ": --seconds=" + seconds +
                             " is not a number of seconds above 0 and at most 86400"),
                std::string::npos)
          << run.err;
      EXPECT_FALSE(engine::exists(dir.file("user"))) << "nothing was written";
    }
  }
}

TEST(PlayToolsSeconds, ASandboxMatchOfOneSecondIsPlayedAndSaved) {
  engine::testing::TempDir dir;
  const ProgramRun run =
      run_program(TUMBLO_ARENA_SANDBOX_BIN, {"--arena=block_panic", "--headless", "--seconds=1"},
                  {"TUMBLO_USER_DIR=" + dir.file("user")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("save ok"), std::string::npos) << run.out;
  const auto saved = engine::read_json(dir.file("user/arena_progress_v1.json"));
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["matches"], 1);
}

// The tools write the user folder like the game: never beside a running game.
TEST(PlayToolsLock, AToolOnTheFolderOfARunningGameExitsWithoutWriting) {
  for (const Tool& tool : TOOLS) {
    SCOPED_TRACE(tool.name);
    engine::testing::TempDir dir;
    const std::string user = dir.file("user");
    ASSERT_TRUE(engine::make_dirs(user));
    engine::FileLock game = engine::FileLock::acquire(user + "/tumblo.lock");
    ASSERT_TRUE(game.held());
    std::vector<std::string> args = tool.args;
    args.push_back("--seconds=1");
    args.push_back("--save-path=" + dir.file("own/progress.json"));
    const ProgramRun run = run_program(tool.bin, args, {"TUMBLO_USER_DIR=" + user});
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.out, "Tumblo sudah berjalan.\n");
    EXPECT_EQ(engine::list_dir(user), std::vector<std::string>{"tumblo.lock"});
  }
}

}  // namespace
