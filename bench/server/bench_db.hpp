#pragma once

#include <time.h>

#include <filesystem>
#include <string>

#include "engine/io/json.hpp"
#include "src/server/arena_server.hpp"
#include "src/server/server_clock.hpp"
#include "src/server/server_options.hpp"

namespace tumblo::server::bench {

/// A fresh, empty folder under the system's temporary folder for one benchmark.
inline std::string bench_dir(const std::string& name) {
  std::string dir = (std::filesystem::temp_directory_path() / ("tumblo-bench-" + name)).string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

/// The arena account id of benchmark account `i` ("AR-" and six id characters).
inline std::string account_id(int i) {
  std::string id = "AR-";
  int n = i;
  for (int k = 0; k < 6; ++k) {
    id.push_back(ID_ALPHABET[n % 32]);
    n /= 32;
  }
  return id;
}

/// Fills `db` with `n` accounts of `friends` friends and 12 recent players each, as a
/// long-running server would hold them.
inline void fill_accounts(ArenaServerDb& db, int n, int friends) {
  using engine::Json;
  for (int i = 0; i < n; ++i) {
    std::string id = account_id(i);
    db.put("accounts", id,
           {{"id", id},
            {"name", "Pemain " + std::to_string(i)},
            {"created", 1.75e9 + i},
            {"status", "active"},
            {"skin", 24 + i % 30},
            {"level", 1 + i % 99},
            {"outfit", {{"hat", "cap"}, {"trail", "stars"}}},
            {"match_stats", {{"played", i % 50}, {"wins", i % 7}, {"trophies", i % 300}}}});
    db.put("token_index", std::string(64, 'a' + i % 6) + std::to_string(i), id);
    Json fl = Json::array();
    for (int f = 1; f <= friends; ++f) fl.push_back(account_id((i + f * 37) % n));
    db.put("friends", id, std::move(fl));
    db.put("requests", id, Json::array());
    db.put("blocks", id, Json::array());
    Json rp = Json::array();
    for (int r = 1; r <= 12; ++r) rp.push_back(account_id((i + r * 11) % n));
    db.put("recent_players", id, std::move(rp));
  }
}

/// Writes `n` accounts as fill_accounts makes them to a fresh database file at `path`; false
/// when the write failed.
inline bool seed_database(const std::string& path, int n, int friends) {
  ArenaServerDb seed(path, [](const std::string&) {});
  fill_accounts(seed, n, friends);
  return seed.save();
}

/// Options of a server on a free loopback port over the database file at `db_path`.
inline ServerOptions loopback_options(const std::string& db_path) {
  ServerOptions opt;
  opt.bind_address = "127.0.0.1";
  opt.port = 0;
  opt.db_path = db_path;
  return opt;
}

/// A server with the system clock and a catalogue of skin 24 only, logging nowhere.
struct BenchServer {
  SystemServerClock clock;
  ArenaServer server;

  explicit BenchServer(const ServerOptions& opt)
      : server(opt, clock, skin_24(), [](const std::string&) {}) {}
  /// Runs the start-up with an empty environment; false when it refused.
  bool start() {
    return server.start([](const char*) -> const char* { return nullptr; }) == 0;
  }

 private:
  static CosmeticsCatalog skin_24() {
    CosmeticsCatalog catalog;
    catalog.add_skin(24);
    return catalog;
  }
};

/// CPU time of the calling thread, seconds.
inline double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace tumblo::server::bench
