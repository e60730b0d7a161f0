// Arena server figures: database save time, codec cost of a hello, the server's CPU share with
// 64 clients sending social and party traffic at the rate limits, and how soon a client connects
// while 64 handshakes are left unfinished.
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

// Measures the arena server and its database in one process, with the clients on the same thread
// as the server. Most of the server benchmarks follow one path: prepare a fresh folder, start a
// BenchServer on a free port, connect clients, then alternate server.poll() with client polls
// until the awaited message or a deadline. Neither side progresses unless its poll runs, so every
// wait has to pump both. Where a wall-clock reading would mix in client work or waiting, the code
// times the server's polls alone or hands over a manual iteration time.
void BM_DatabaseSave(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::string dir = bench_dir("save-" + std::to_string(n));
  ArenaServerDb db(dir + "/server_db.json", [](const std::string&) {});
  fill_accounts(db, n, 20);
  size_t bytes = 0;
  for (auto _ : state) {
    if (!db.save()) state.SkipWithError("save failed");
    // Read after every save, though the size is the same kind of figure each time; the counter
    // below shows the last one.
    bytes = std::filesystem::file_size(dir + "/server_db.json");
  }
  state.counters["file_kb"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_DatabaseSave)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CodecHello(benchmark::State& state) {
  const std::string packet =
      R"({"t":"hello","v":1,"token":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",)"
      R"("name":"Pemain Satu","skin":24,"level":12,"outfit":{"hat":"cap","trail":"stars","glasses":"none"}})";
  for (auto _ : state) {
    auto p = proto::parse_packet(packet);
    Json w = Json::object();
    w["t"] = "welcome";
    w["id"] = "AR-ABCDEF";
    w["token"] = "";
    // The name comes from the parsed packet, so the reply depends on the parse and both halves of
    // the exchange are measured.
    w["name"] = proto::text_field(p.msg, "name");
    w["proto"] = proto::PROTO;
    w["allows_bots"] = true;
    w["ranked"] = false;
    std::string out = proto::encode(w);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_CodecHello)->Unit(benchmark::kMicrosecond);

// Start-up on a database of `n` accounts (20 friends and 12 recent players each): reading and
// checking the file, the start-up repair and opening the port. Then the first leaderboard over
// every account, asked on loopback, until its answer arrives.
void BM_ServerStart(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string dir = bench_dir("start-" + std::to_string(n));
  // The file is seeded once, outside the loop, so making the accounts is not part of any start-up
  // time.
  if (!seed_database(dir + "/server_db.json", n, 20)) state.SkipWithError("seed write failed");
  double board_ms = 0;
  for (auto _ : state) {
    const ServerOptions opt = loopback_options(dir + "/server_db.json");
    auto t0 = std::chrono::steady_clock::now();
    // The clock already runs here, so the measured time covers the construction of the server as
    // well as its start.
    BenchServer bench_server(opt);
    ArenaServer& server = bench_server.server;
    if (!bench_server.start()) {
      state.SkipWithError("server did not start");
      return;
    }
    // This hands over the start-up time as the iteration's result. What follows, the client and
    // the leaderboard, has its own figure and does not count towards it.
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    auto client = engine::EnetHost::client();
    // The options ask for port 0, so the real port is known only after the start and is read from
    // the server.
    uint64_t conn = client->connect("127.0.0.1", server.port());
    std::vector<engine::NetEvent> evs;
    bool welcomed = false, answered = false;
    std::chrono::steady_clock::time_point asked;
    // The deadline of 20 s turns a missing answer into a skipped benchmark instead of an endless
    // loop.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answered && std::chrono::steady_clock::now() < give_up) {
      server.poll(0);
      evs.clear();
      client->poll(evs, 0);
      for (auto& e : evs) {
        if (e.kind == engine::NetEventKind::Connect)
          client->send(conn, 0, R"({"t":"hello","v":1,"token":"","name":"Bot"})");
        if (e.kind != engine::NetEventKind::Receive) continue;
        auto j = Json::parse(e.data, nullptr, false);
        std::string t = engine::str_of(j, "t");
        // The party message is taken as the end of the sign-in. The flag makes sure the
        // leaderboard is asked for once, even if more party messages come, because a second
        // request would also restart the clock in asked.
        if (t == "party" && !welcomed) {
          welcomed = true;
          asked = std::chrono::steady_clock::now();
          client->send(conn, 0, R"({"t":"arena_leaderboard"})");
        }
        if (t == "arena_leaderboard") {
          answered = true;
          // Every iteration overwrites this value, so the counter shows the last of the three
          // starts. It runs from the request to the answer's arrival and includes the client's own
          // polls.
          board_ms =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked)
                  .count();
        }
      }
      // Messages sent above are queued, and the flush puts them on the wire before the next server
      // poll.
      client->flush();
    }
    if (!answered) state.SkipWithError("no leaderboard");
    client.reset();
    state.ResumeTiming();
  }
  state.counters["first_leaderboard_ms"] = board_ms;
  state.counters["file_mb"] =
      static_cast<double>(std::filesystem::file_size(dir + "/server_db.json")) / 1048576.0;
}
// Manual time makes the library use the values given to SetIterationTime() instead of its own
// clock.
BENCHMARK(BM_ServerStart)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// One arena_leaderboard on a database of `n` accounts: the server's time in the polls from the
// request's arrival to its answer (manual time), the board's order kept since start.
void BM_Leaderboard(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string dir = bench_dir("board-" + std::to_string(n));
  if (!seed_database(dir + "/server_db.json", n, 2)) state.SkipWithError("seed write failed");
  BenchServer bench_server(loopback_options(dir + "/server_db.json"));
  ArenaServer& server = bench_server.server;
  if (!bench_server.start()) {
    state.SkipWithError("server did not start");
    return;
  }
  auto client = engine::EnetHost::client();
  uint64_t conn = client->connect("127.0.0.1", server.port());
  std::vector<engine::NetEvent> evs;
  // Runs server and client in turn until a message of the given type arrives, and returns false
  // after 20 s without one. With a non-null server_s it adds up the time of every server poll on
  // the way, including those that found nothing to do; the client's share is left out. The sign-in
  // passes null because its time is of no interest.
  auto pump_until = [&](const std::string& type, double* server_s) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
      auto t0 = std::chrono::steady_clock::now();
      server.poll(0);
      if (server_s)
        *server_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      evs.clear();
      client->poll(evs, 0);
      bool seen = false;
      for (auto& e : evs) {
        if (e.kind == engine::NetEventKind::Connect)
          client->send(conn, 0, R"({"t":"hello","v":1,"token":"","name":"Bot"})");
        // The loop goes on after a match, so the remaining events of the batch are still looked at
        // before the flush and the return.
        if (e.kind == engine::NetEventKind::Receive &&
            engine::str_of(Json::parse(e.data, nullptr, false), "t") == type)
          seen = true;
      }
      client->flush();
      if (seen) return true;
    }
    return false;
  };
  if (!pump_until("party", nullptr)) state.SkipWithError("no sign-in");
  for (auto _ : state) {
    client->send(conn, 0, R"({"t":"arena_leaderboard"})");
    client->flush();
    // The sum starts at zero for each request, so an iteration holds the polls of its own answer
    // and none of an earlier one.
    double server_s = 0;
    if (!pump_until("arena_leaderboard", &server_s)) state.SkipWithError("no leaderboard");
    state.SetIterationTime(server_s);
    // The bucket holds 24: a pause now and then keeps the requests within it.
    state.PauseTiming();
    // The iteration's time is already set, so the sleep does not enter the result. At 85 ms per
    // round the client sends fewer than 1 / 0.085 = 11.8 requests a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(85));
    state.ResumeTiming();
  }
  state.counters["ranked_accounts"] = static_cast<double>(server.db().board().size());
}
BENCHMARK(BM_Leaderboard)
    ->Arg(200000)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

// 64 clients on loopback, each sending its social and party traffic at the limits: a friend
// request every 1.5 s, an invite every 2 s, a report every 8 s, a search every 3 s and, within
// the token bucket, profile, readiness and public-room requests. Reports the server's share of
// one core over the run.
void BM_SixtyFourClientsAtTheLimits(benchmark::State& state) {
  const double seconds = 4.0;
  for (auto _ : state) {
    std::string dir = bench_dir("load");
    if (!seed_database(dir + "/server_db.json", 1000, 20)) state.SkipWithError("seed write failed");
    ServerOptions opt = loopback_options(dir + "/server_db.json");
    opt.max_unsigned_per_address = 64;
    opt.max_signed_per_address = 64;
    opt.accounts_per_minute = 1000;
    BenchServer bench_server(opt);
    ArenaServer& server = bench_server.server;
    if (!bench_server.start()) {
      state.SkipWithError("server did not start");
      return;
    }
    struct Bot {
      std::unique_ptr<engine::EnetHost> host;
      uint64_t conn = 0;
      bool up = false;
      std::string id;
    };
    std::vector<Bot> bots(64);
    double server_cpu = 0;
    // Adds the CPU time this thread spends in one server poll. The clients are pumped outside of
    // it, so their work is not charged to the server, and neither is work done on other threads.
    auto serve = [&] {
      double t0 = thread_cpu_seconds();
      server.poll(0);
      server_cpu += thread_cpu_seconds() - t0;
    };
    std::vector<engine::NetEvent> evs;
    for (auto& b : bots) {
      b.host = engine::EnetHost::client();
      b.conn = b.host->connect("127.0.0.1", server.port());
    }
    auto pump_clients = [&] {
      for (auto& b : bots) {
        evs.clear();
        b.host->poll(evs, 0);
        for (auto& e : evs) {
          if (e.kind == engine::NetEventKind::Connect) {
            b.up = true;
            b.host->send(b.conn, 0, R"({"t":"hello","v":1,"token":"","name":"Bot","skin":24})");
          } else if (e.kind == engine::NetEventKind::Receive && b.id.empty()) {
            // Reached only while the bot has no id, so the many replies during the load phase are
            // received but not parsed, which keeps the clients cheap.
            auto j = Json::parse(e.data, nullptr, false);
            if (!j.is_discarded() && engine::str_of(j, "t") == "welcome")
              b.id = engine::str_of(j, "id");
          }
        }
      }
    };
    // Signs the bots in, stopping early once all have an id. The bound of 3000 rounds ends the
    // wait in any case; a bot still without an id sends nothing later.
    for (int i = 0; i < 3000; ++i) {
      serve();
      pump_clients();
      size_t ready = 0;
      for (auto& b : bots) ready += b.id.empty() ? 0 : 1;
      if (ready == bots.size()) break;
    }
    // Drops the CPU time of the sign-in, so that the share covers the same span as the wall time
    // started on the next line.
    server_cpu = 0;
    auto start = std::chrono::steady_clock::now();
    double next_tick = 0;
    int tick = 0;
    for (;;) {
      double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (t >= seconds) break;
      if (t >= next_tick) {
        // One tick every 0.5 s; each client's schedule is spread over the ticks.
        for (size_t i = 0; i < bots.size(); ++i) {
          auto& b = bots[i];
          if (b.id.empty()) continue;
          // The partner moves on by one with each tick: bot 0 addresses bot 1 at tick 0 and bot 4
          // at tick 3. The remainder wraps the last bots round to the first.
          const std::string& other = bots[(i + 1 + tick) % bots.size()].id;
          auto send = [&](const Json& m) { b.host->send(b.conn, 0, proto::encode(m)); };
          if (tick % 3 == 0) send({{"t", "friend_req"}, {"to", other}});
          if (tick % 3 == 1) send({{"t", "friend_accept"}, {"from", other}});
          if (tick % 4 == 0) send({{"t", "party_invite"}, {"to", other}});
          if (tick % 4 == 2) send({{"t", "party_leave"}});
          // The 4 s run has eight ticks, 0 to 7, so this is sent once per client, at tick 0. That
          // tick is the heaviest, with seven messages from each client.
          if (tick % 16 == 0) send({{"t", "report"}, {"id", other}, {"reason", "spam"}});
          if (tick % 6 == 0) send({{"t", "search"}, {"id", "Pemain 7"}});
          send({{"t", "public_rooms"}});
          send({{"t", "profile"}, {"level", tick % 99 + 1}});
          send({{"t", "party_ready"}, {"ready", tick % 2 == 0}});
          b.host->flush();
        }
        ++tick;
        // Adding to the planned time, not to the current one, keeps a late tick from shifting all
        // later ones.
        next_tick += 0.5;
      }
      // Runs on every pass, tick or not, and the loop has no sleep, so the CPU figure also holds
      // the cost of polls that find little to do.
      serve();
      pump_clients();
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Shares of one core: 0.6 s of server CPU over a wall time of 4 s gives 15 percent.
    state.counters["server_cpu_pct"] = 100.0 * server_cpu / wall;
    state.counters["db_saves"] = static_cast<double>(server.db().saves());
    bots.clear();
  }
}
BENCHMARK(BM_SixtyFourClientsAtTheLimits)->Iterations(1)->Unit(benchmark::kSecond);

// Four addresses leave 16 connection requests each unanswered (64, as many as the server has
// slots); then a client of a fifth address connects: the time from its request to its
// connection, the requests still pending.
void BM_ConnectWhileSixtyFourHandshakesPend(benchmark::State& state) {
  for (auto _ : state) {
    std::string dir = bench_dir("handshakes");
    BenchServer bench_server(loopback_options(dir + "/server_db.json"));
    ArenaServer& server = bench_server.server;
    if (!bench_server.start()) {
      state.SkipWithError("server did not start");
      return;
    }
    // Keeps the hosts alive for the whole measurement; destroying them would close their sockets
    // and end the pending requests.
    std::vector<std::unique_ptr<engine::EnetHost>> pending;
    for (const char* from : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"})
      for (int i = 0; i < 16; ++i) {
        pending.push_back(engine::EnetHost::client(1, {}, from));
        pending.back()->connect("127.0.0.1", server.port());
        // The flush sends the request, but these hosts are not polled afterwards, so the server's
        // reply is never acknowledged and the handshake stays open.
        pending.back()->flush();
      }
    // Gives the server up to 50 waits of 1 ms to take in the 64 requests before the timed client
    // arrives.
    for (int i = 0; i < 50; ++i) server.poll(1);
    auto client = engine::EnetHost::client(1, {}, "127.0.0.5");
    const auto start = std::chrono::steady_clock::now();
    client->connect("127.0.0.1", server.port());
    std::vector<engine::NetEvent> evs;
    bool up = false;
    while (!up && std::chrono::steady_clock::now() - start < std::chrono::seconds(40)) {
      server.poll(0);
      evs.clear();
      // The client waits up to 1 ms for an event, so the measured time can be coarse by about that
      // much.
      client->poll(evs, 1);
      for (const auto& e : evs) up = up || e.kind == engine::NetEventKind::Connect;
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!up) state.SkipWithError("no connection within 40 s");
    state.SetIterationTime(took);
  }
}
BENCHMARK(BM_ConnectWhileSixtyFourHandshakesPend)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
