// The server program itself: stopped with SIGTERM, it writes what is pending, and a final save
// that fails is said on the console and in the exit code.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "engine/net/enet_host.hpp"
#include "tests/engine/io/temp_dir.hpp"

extern char** environ;

namespace {

using engine::Json;
using Clock = std::chrono::steady_clock;

// One server process with its console; stopped and reaped by the destructor at the latest.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& args) {
    std::vector<std::string> argv_s = {TUMBLO_SERVER_BIN};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (::posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    _out_fd = fds[0];
    ::fcntl(_out_fd, F_SETFL, ::fcntl(_out_fd, F_GETFL) | O_NONBLOCK);
  }
  ~ServerProcess() {
    if (_pid > 0) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, nullptr, 0);
    }
    if (_out_fd >= 0) ::close(_out_fd);
  }
  bool running() const { return _pid > 0; }
  /// Reads what the console has written so far.
  const std::string& out() {
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(_out_fd, buf, sizeof buf)) > 0) _out.append(buf, static_cast<size_t>(n));
    return _out;
  }
  /// SIGTERM, then the exit code (-1 when it did not end within `limit_s`).
  int stop(double limit_s = 30) {
    ::kill(_pid, SIGTERM);
    const auto until = Clock::now() + std::chrono::duration<double>(limit_s);
    while (Clock::now() < until) {
      int status = 0;
      if (::waitpid(_pid, &status, WNOHANG) == _pid) {
        _pid = -1;
        out();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  pid_t _pid = -1;
  int _out_fd = -1;
  std::string _out;
};

// Runs `step` until it answers true or `limit_s` pass.
bool within(double limit_s, const std::function<bool()>& step) {
  const auto until = Clock::now() + std::chrono::duration<double>(limit_s);
  while (Clock::now() < until) {
    if (step()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(ArenaServerProgram, TheFinalSaveDecidesTheExitCode) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the final save fails" : "the final save works");
    engine::testing::TempDir dir;
    const std::string db_dir = dir.file("db");
    ASSERT_TRUE(engine::make_dirs(db_dir));
    const std::string db = db_dir + "/server_db.json";
    ServerProcess server({"--port=0", "--db=" + db});
    ASSERT_TRUE(server.running());
    int port = 0;
    ASSERT_TRUE(within(60, [&] {
      const std::string& out = server.out();
      auto at = out.find("SERVER SIAP port=");
      if (at == std::string::npos) return false;
      port = std::stoi(out.substr(at + 17));
      return true;
    }));

    // A player signs in (its account is written at once) and then changes its name, which
    // waits for the next grouped write.
    auto client = engine::EnetHost::client();
    const uint64_t conn = client->connect("127.0.0.1", static_cast<uint16_t>(port));
    std::string id;
    bool asked = false;
    std::vector<engine::NetEvent> evs;
    ASSERT_TRUE(within(20, [&] {
      evs.clear();
      client->poll(evs, 1);
      for (const auto& e : evs) {
        if (e.kind == engine::NetEventKind::Connect && !asked) {
          asked = true;
          client->send(conn, 0, R"({"t":"hello","v":1,"token":"","name":"Ani"})");
        }
        if (e.kind == engine::NetEventKind::Receive) {
          Json m = Json::parse(e.data, nullptr, false);
          if (engine::str_of(m, "t") == "welcome") id = engine::str_of(m, "id");
        }
      }
      client->flush();
      return !id.empty();
    }));
    // The folder going away makes every later write fail (tried again while a write of the
    // sign-in is still putting its files there).
    if (fails) {
      ASSERT_TRUE(within(10, [&] { return engine::remove_dir(db_dir); }));
    }
    client->send(conn, 0, R"({"t":"profile","name":"Akhir"})");
    client->flush();
    within(0.2, [&] {
      evs.clear();
      client->poll(evs, 1);
      return false;
    });
    client->disconnect_now(conn);
    client->flush();

    EXPECT_EQ(server.stop(), fails ? 1 : 0);
    const bool said = server.out().find("gagal disimpan saat server berhenti") != std::string::npos;
    EXPECT_EQ(said, fails);
    if (!fails) {
      auto text = engine::read_file(db);
      ASSERT_TRUE(text.has_value());
      Json file = Json::parse(*text, nullptr, false);
      EXPECT_EQ(file["accounts"][id]["name"], "Akhir");
    }
  }
}

}  // namespace
