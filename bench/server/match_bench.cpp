// Arena server match figures: eight full rooms of 64 loopback clients (server CPU share, frame
// time, bytes per client), and the settlement of one match with its single database write.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/server/bench_db.hpp"
#include "engine/net/enet_host.hpp"
#include "src/arena/protocol/arena_protocol.hpp"
#include "src/server/arena_server.hpp"

namespace {

using engine::Json;
using namespace tumblo::server;
namespace proto = tumblo::protocol;
using namespace tumblo::server::bench;

// Settling one match of eight humans on a database of `n` accounts, as the loop sees it: the
// result rows, statistics, receipt and the image of the changed rows handed to the writer
// (manual time). `write_ms` is the writer thread's time for the whole file, off the loop.
void BM_SettleMatch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string dir = bench_dir("settle-" + std::to_string(n));
  SystemServerClock clock;
  ServerOptions opt;
  opt.db_path = dir + "/server_db.json";
  ArenaServer server(opt, clock, CosmeticsCatalog{}, [](const std::string&) {});
  fill_accounts(server.db(), n, 20);
  server.db().save();
  int match = 0;
  double write_s = 0, rows = 0;
  for (auto _ : state) {
    std::string mid = "M" + std::to_string(1000000 + match);
    std::vector<std::string> humans;
    Json rows_json = Json::array(), names = Json::array();
    for (int k = 0; k < 8; ++k) {
      std::string id = account_id((match * 8 + k) % n);
      humans.push_back(id);
      rows_json.push_back({{"id", id}, {"key", 8 - k}, {"place", k + 1}});
      names.push_back({{"id", id}, {"name", "Pemain"}, {"bot", false}});
    }
    Json result = {{"t", "match_result"}, {"mid", mid},           {"map_id", "block_panic"},
                   {"mode", "survival"},  {"results", rows_json}, {"score", {0, 0}},
                   {"duration", 61.2},    {"names", names}};
    server.db().put("active_matches", mid, humans);
    bool stored = false;
    auto t0 = std::chrono::steady_clock::now();
    server._settle_match(mid, std::move(result), humans, [&](bool ok, Json) { stored = ok; });
    server.db().pump();  // the image is taken and handed over
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    rows += static_cast<double>(server.db().rows_encoded());
    server.db().finish_writes();
    write_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    if (!stored) state.SkipWithError("write failed");
    ++match;
  }
  state.counters["write_ms"] = 1000.0 * write_s / static_cast<double>(std::max(match, 1));
  state.counters["rows_encoded"] = rows / static_cast<double>(std::max(match, 1));
  state.counters["file_kb"] =
      static_cast<double>(std::filesystem::file_size(dir + "/server_db.json")) / 1024.0;
}
BENCHMARK(BM_SettleMatch)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 64 clients in eight rooms on the packaged "block_panic" map (90 s cap), each sending an input
// every simulation step as the game does; the loop runs frames of 4 ms like the server program.
// Measures from the first step until every match has ended (or the argument's seconds):
// the server's CPU share, its frame time p99 and the bytes each client receives per second.
void BM_EightMatchesOnLoopback(benchmark::State& state) {
  const double play_s = static_cast<double>(state.range(0));
  const int accounts = static_cast<int>(state.range(1));
  for (auto _ : state) {
    std::string dir = bench_dir("matches");
    if (accounts > 0 && !seed_database(dir + "/server_db.json", accounts, 20))
      state.SkipWithError("seed write failed");
    ServerOptions opt = loopback_options(dir + "/server_db.json");
    opt.max_unsigned_per_address = 64;
    opt.max_signed_per_address = 64;
    opt.accounts_per_minute = 1000;
    opt.force_map = "block_panic";
    BenchServer bench_server(opt);
    ArenaServer& server = bench_server.server;
    if (!bench_server.start()) {
      state.SkipWithError("server did not start");
      return;
    }
    struct Player {
      std::unique_ptr<engine::EnetHost> host;
      uint64_t conn = 0;
      std::string id, mid;
      bool queued = false;
      int64_t seq = 0;
      size_t bytes = 0;
    };
    std::vector<Player> ps(64);
    for (auto& p : ps) {
      p.host = engine::EnetHost::client();
      p.conn = p.host->connect("127.0.0.1", server.port());
    }
    // New accounts during the matches, one every half second: the 64 connections fill the
    // transport, so they are added as a hello adds them (the record and a write request).
    int new_accounts = 0;
    std::vector<engine::NetEvent> evs;
    bool measuring = false;
    using steady = std::chrono::steady_clock;
    std::vector<steady::time_point> last_snap(ps.size());
    double worst_gap = 0;
    auto pump = [&](bool send_input) {
      for (size_t pi = 0; pi < ps.size(); ++pi) {
        auto& p = ps[pi];
        evs.clear();
        p.host->poll(evs, 0);
        for (auto& e : evs) {
          if (e.kind == engine::NetEventKind::Connect) {
            p.host->send(p.conn, 0, R"({"t":"hello","v":1,"token":"","name":"Bot","skin":24})");
          } else if (e.kind == engine::NetEventKind::Receive) {
            if (measuring) p.bytes += e.data.size();
            if (e.channel != 0) {
              // Gaps between snapshots of one room: 33 ms when every step is on time.
              const auto now = steady::now();
              if (measuring && last_snap[pi] != steady::time_point{})
                worst_gap = std::max(
                    worst_gap, std::chrono::duration<double>(now - last_snap[pi]).count());
              last_snap[pi] = now;
              continue;
            }
            auto j = Json::parse(e.data, nullptr, false);
            std::string t = engine::str_of(j, "t");
            if (t == "welcome") p.id = engine::str_of(j, "id");
            if (t == "party" && !p.queued && !p.id.empty()) {
              p.queued = true;
              p.host->send(p.conn, 0, R"({"t":"queue_start"})");
            }
            if (t == "match_found") p.mid = engine::str_of(j, "match_id");
          }
        }
        if (send_input && !p.mid.empty())
          p.host->send(p.conn, 1,
                       proto::encode({{"t", "in"},
                                      {"mid", p.mid},
                                      {"seq", p.seq++},
                                      {"ax", (p.seq / 15) % 2 ? 0.1 : -0.1},
                                      {"jump", p.seq % 40 == 0}}));
        p.host->flush();
      }
    };
    std::vector<double> frames;
    double cpu = 0;
    auto frame = [&](bool input) {
      double c0 = thread_cpu_seconds();
      auto t0 = std::chrono::steady_clock::now();
      server.poll(0);
      double ft = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      double dc = thread_cpu_seconds() - c0;
      if (measuring) {
        frames.push_back(ft);
        cpu += dc;
      }
      pump(input);
    };
    const auto period = std::chrono::microseconds(4000);
    auto next = std::chrono::steady_clock::now();
    auto run_for = [&](double s, bool measure) {
      measuring = measure;
      auto start = std::chrono::steady_clock::now();
      double last_input = 0, last_newcomer = 0;
      while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < s &&
             (!measure || server.room_count() > 0)) {
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bool input = t - last_input >= 1.0 / 30.0;
        if (input) last_input = t;
        if (measure && accounts > 0 && t - last_newcomer >= 0.5) {
          last_newcomer = t;
          const std::string id = "AR-NEW" + std::to_string(new_accounts++);
          server.db().add_account(id, {{"id", id}, {"name", "Baru"}, {"status", "active"}},
                                  std::string(64, 'f') + id);
          server.db().save_async();
        }
        frame(input);
        next += period;
        std::this_thread::sleep_until(next);
      }
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    run_for(7.0, false);  // sign-in, queue, eight rooms and their 6 s start delay
    if (server.room_count() != 8) {
      state.SkipWithError("eight rooms did not open");
      return;
    }
    double wall = run_for(play_s, true);
    std::sort(frames.begin(), frames.end());
    double p99 = frames.empty() ? 0 : frames[static_cast<size_t>(frames.size() * 0.99)];
    size_t bytes = 0;
    for (auto& p : ps) bytes += p.bytes;
    state.counters["server_cpu_pct"] = 100.0 * cpu / wall;
    state.counters["frame_p99_ms"] = p99 * 1000.0;
    state.counters["bytes_per_client_s"] = static_cast<double>(bytes) / 64.0 / wall;
    state.counters["rooms_left"] = static_cast<double>(server.room_count());
    state.counters["measured_s"] = wall;
    state.counters["receipts"] = static_cast<double>(server.db().view("match_receipts").size());
    state.counters["max_snapshot_gap_ms"] = worst_gap * 1000.0;
    state.counters["new_accounts"] = static_cast<double>(new_accounts);
    state.counters["frame_max_ms"] = frames.empty() ? 0 : frames.back() * 1000.0;
  }
}
BENCHMARK(BM_EightMatchesOnLoopback)
    ->Args({100, 0})
    ->Args({100, 100000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
