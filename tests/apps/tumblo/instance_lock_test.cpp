// The game program itself, started as a second process on a progress file or a user folder whose
// lock is held.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/file_lock.hpp"
#include "engine/io/files.hpp"
#include "tests/apps/run_program.hpp"
#include "tests/engine/io/temp_dir.hpp"

namespace {

using tumblo::testing::BackgroundProgram;
using tumblo::testing::ProgramRun;
using tumblo::testing::run_program;

ProgramRun run_game(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> all = env;
  all.push_back("SDL_VIDEODRIVER=offscreen");
  all.push_back("SDL_AUDIODRIVER=dummy");
  return run_program(TUMBLO_GAME_BIN, args, all);
}

// True when some process holds a lock on the file at `path` (read from /proc/locks: probing with
// a lock of our own would take it for a moment, and a game starting then would refuse to run).
bool locked(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string needle = ":" + std::to_string(st.st_ino) + " ";
  return engine::read_file("/proc/locks").value_or("").find(needle) != std::string::npos;
}

}  // namespace

TEST(GameInstanceLock, SecondGameOnTheSameSaveExitsWithoutWriting) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool existing_record;
  } cases[] = {
      {"headless, first start", {"--headless"}, false},
      {"headless, beside a record", {"--headless"}, true},
      {"windowed without a display", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::TempDir dir;
    const std::string save = dir.file("progress.json");
    const std::string record = R"({"version":4,"coins":7})";
    if (c.existing_record) {
      ASSERT_TRUE(engine::write_file(save, record));
    }
    // This process plays the first game: it holds the lock as the running game does.
    engine::FileLock first = engine::FileLock::acquire(save + ".lock");
    ASSERT_TRUE(first.held());

    std::vector<std::string> args = c.args;
    args.push_back("--save-path=" + save);
    const ProgramRun run = run_game(args, {"TUMBLO_USER_DIR=" + dir.file("user")});
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.out, "Tumblo sudah berjalan.\n");
    std::vector<std::string> expected = {"progress.json.lock"};
    if (c.existing_record) expected.insert(expected.begin(), "progress.json");
    EXPECT_EQ(engine::list_dir(dir.path()), expected);
    if (c.existing_record) {
      EXPECT_EQ(engine::read_file(save), record);
    }
    EXPECT_FALSE(engine::exists(dir.file("user")));
  }
}

// Campaign records, arena progress, the token file and the outbox live in the user folder
// whatever the progress file: a second game there, on a save path of its own, must not run.
TEST(GameInstanceLock, SecondGameOnTheSameUserFolderExitsWithoutWriting) {
  engine::testing::TempDir dir;
  const std::string user = dir.file("user");
  ASSERT_TRUE(engine::make_dirs(user));
  const std::string records = R"({"version":1,"matches":4,"best":{}})";
  ASSERT_TRUE(engine::write_file(user + "/arena_progress_v1.json", records));
  for (const bool windowed : {false, true}) {
    SCOPED_TRACE(windowed ? "windowed without a display" : "headless");
    engine::FileLock first = engine::FileLock::acquire(user + "/tumblo.lock");
    ASSERT_TRUE(first.held());
    std::vector<std::string> args = {"--save-path=" + dir.file("second/progress.json")};
    if (!windowed) args.push_back("--headless");
    const ProgramRun run = run_game(args, {"TUMBLO_USER_DIR=" + user});
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.out, "Tumblo sudah berjalan.\n");
    EXPECT_EQ(engine::list_dir(user),
              (std::vector<std::string>{"arena_progress_v1.json", "tumblo.lock"}));
    EXPECT_EQ(engine::read_file(user + "/arena_progress_v1.json"), records);
    // Only the lock beside its own progress file was made, never the record.
    EXPECT_EQ(engine::list_dir(dir.file("second")),
              (std::vector<std::string>{"progress.json.lock"}));
  }
}

TEST(GameInstanceLock, TwoRealGamesOnOneUserFolder) {
  engine::testing::TempDir dir;
  const std::string user = dir.file("user");
  const std::vector<std::string> env = {"TUMBLO_USER_DIR=" + user, "SDL_VIDEODRIVER=offscreen",
                                        "SDL_AUDIODRIVER=dummy"};
  BackgroundProgram first(TUMBLO_GAME_BIN, {"--headless", "--save-path=" + dir.file("a.json")},
                          env);
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(first.wait_until([&] { return locked(user + "/tumblo.lock"); }));
  const ProgramRun second =
      run_game({"--headless", "--save-path=" + dir.file("b.json")}, {"TUMBLO_USER_DIR=" + user});
  EXPECT_EQ(second.exit_code, 3);
  EXPECT_EQ(second.out, "Tumblo sudah berjalan.\n");
  EXPECT_FALSE(engine::exists(dir.file("b.json")));
  EXPECT_EQ(first.stop(), 0);
  EXPECT_TRUE(engine::exists(dir.file("a.json")));
  // Once the first game is gone the folder is free again.
  engine::FileLock after = engine::FileLock::acquire(user + "/tumblo.lock");
  EXPECT_TRUE(after.held());
}

// Two real games with user folders and progress files of their own on one campaign records file
// (or one arena progress file): the second refuses to run and writes nothing of its own.
TEST(GameInstanceLock, TwoRealGamesOnOneRecordsFile) {
  for (const char* arg : {"--campaign-save=", "--arena-save="}) {
    SCOPED_TRACE(arg);
    engine::testing::TempDir dir;
    const std::string shared = dir.file("shared/records.json");
    const std::vector<std::string> env = {"TUMBLO_USER_DIR=" + dir.file("user_a"),
                                          "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    BackgroundProgram first(TUMBLO_GAME_BIN,
                            {"--headless", "--save-path=" + dir.file("a.json"), arg + shared}, env);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.wait_until([&] { return locked(shared + ".lock"); }));
    const ProgramRun second =
        run_game({"--headless", "--save-path=" + dir.file("b.json"), arg + shared},
                 {"TUMBLO_USER_DIR=" + dir.file("user_b")});
    EXPECT_EQ(second.exit_code, 3);
    EXPECT_EQ(second.out, "Tumblo sudah berjalan.\n");
    EXPECT_FALSE(engine::exists(dir.file("b.json")));
    EXPECT_EQ(first.stop(), 0);
    // Once the first game is gone the file is free again.
    EXPECT_TRUE(engine::FileLock::acquire(shared + ".lock").held());
  }
}
