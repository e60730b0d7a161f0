// The game program itself, started as a second process on a progress file whose lock is held.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/file_lock.hpp"
#include "engine/io/files.hpp"
#include "tests/engine/io/temp_dir.hpp"

extern char** environ;

namespace {

struct GameRun {
  int exit_code = -1;
  std::string out;
};

// Runs the game with `args` and the current environment plus `env`; collects its stdout.
GameRun run_game(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> argv_s = {TUMBLO_GAME_BIN};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    // No display reaches the child: a message box must not wait for a click.
    if (kv.starts_with("DISPLAY=") || kv.starts_with("WAYLAND_DISPLAY=")) continue;
    env_s.push_back(kv);
  }
  env_s.insert(env_s.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipe_fds[2];
  GameRun run;
  if (::pipe(pipe_fds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (rc == 0) {
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) run.out.append(buf, size_t(n));
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  }
  ::close(pipe_fds[0]);
  return run;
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
    const GameRun run = run_game(args, {"TUMBLO_USER_DIR=" + dir.file("user"),
                                        "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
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
