#pragma once

// Runs a program of the build as a child process, for the tests of whole programs.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/files.hpp"
#include "tests/engine/io/temp_dir.hpp"

extern char** environ;

namespace tumblo::testing {

/// How a program ended and what it wrote.
struct ProgramRun {
  int exit_code = -1;  ///< The exit status; -1 when it could not start or was killed.
  std::string out;     ///< Everything written to stdout.
  std::string err;     ///< Everything written to stderr.
};

namespace detail {

// The current environment without a display (a message box must not wait for a click) and with
// `env` ("NAME=value") added.
inline std::vector<std::string> child_env(const std::vector<std::string>& env) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    if (kv.starts_with("DISPLAY=") || kv.starts_with("WAYLAND_DISPLAY=")) continue;
    out.push_back(kv);
  }
  out.insert(out.end(), env.begin(), env.end());
  return out;
}

inline std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Starts `bin` with its stdout and stderr going to the files `out` and `err`; -1 on failure.
inline pid_t spawn(const std::string& bin, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const std::string& out,
                   const std::string& err) {
  std::vector<std::string> argv_s = {bin};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<std::string> env_s = child_env(env);
  std::vector<char*> argv = pointers(argv_s), envp = pointers(env_s);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

inline int wait_for(pid_t pid) {
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace detail

/// Runs `bin` with `args` in the current environment (no display) plus `env`, and waits for it.
inline ProgramRun run_program(const std::string& bin, const std::vector<std::string>& args,
                              const std::vector<std::string>& env = {}) {
  engine::testing::TempDir logs;
  ProgramRun run;
  const pid_t pid = detail::spawn(bin, args, env, logs.file("out"), logs.file("err"));
  run.exit_code = detail::wait_for(pid);
  run.out = engine::read_file(logs.file("out")).value_or("");
  run.err = engine::read_file(logs.file("err")).value_or("");
  return run;
}

/// A program running in the background; stopped with SIGTERM and waited for when this ends.
class BackgroundProgram {
 public:
  /// Starts `bin` like run_program, without waiting.
  BackgroundProgram(const std::string& bin, const std::vector<std::string>& args,
                    const std::vector<std::string>& env = {})
      : _pid(detail::spawn(bin, args, env, _logs.file("out"), _logs.file("err"))) {}
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  ~BackgroundProgram() { stop(); }

  /// True when the program started.
  bool started() const { return _pid > 0; }
  /// Polls `ready` every 20 ms until it holds, the program ends or `limit` passes (a guard
  /// against a hang, not a timing).
  bool wait_until(const std::function<bool()>& ready,
                  std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (ready()) return true;
      int status = 0;
      if (_pid <= 0 || ::waitpid(_pid, &status, WNOHANG) == _pid) {
        _pid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  /// Sends SIGTERM and waits; answers the exit status (-1 when it was not running).
  int stop() {
    if (_pid <= 0) return -1;
    ::kill(_pid, SIGTERM);
    const int code = detail::wait_for(_pid);
    _pid = -1;
    return code;
  }
  /// What the program wrote to stdout so far.
  std::string out() const { return engine::read_file(_logs.file("out")).value_or(""); }

 private:
  engine::testing::TempDir _logs;
  pid_t _pid = -1;
};

}  // namespace tumblo::testing
