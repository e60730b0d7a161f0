// Account client figures: CPU of one owner-checked request on loopback with a 64 KiB answer,
// the outbox listing in a folder of 2,000 files and the read of a 150 KB entry, and the journal
// write on tmpfs and on the build disk.
#include <time.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "src/account/pending_operation_journal.hpp"
#include "src/account/qev_account.hpp"
#include "src/account/replay_outbox.hpp"
#include "tests/src/account/account_double.hpp"
#include "tests/src/account/fake_session_store.hpp"

namespace {

using engine::Json;
namespace fs = std::filesystem;

double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::string bench_dir(const std::string& name, const std::string& root = TUMBLO_TEST_OUTPUT_DIR) {
  std::string dir = root + "/account-bench/" + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// One live snapshot request of a signed-in account: build, send, receive 64 KiB, parse, check
// the owner. Counted as this thread's CPU time (the double runs on its own threads).
void BM_LiveSnapshotRequest(benchmark::State& state) {
  tumblo::testing::AccountDouble svc;
  if (!svc.start()) {
    state.SkipWithError("no loopback server");
    return;
  }
  Json snapshot = {{"missions", Json::array()}};
  for (int i = 0; snapshot.dump().size() < 64 * 1024 - 200; ++i)
    snapshot["missions"].push_back({{"id", "mission-" + std::to_string(i)}, {"progress", i}});
  tumblo::testing::AccountDouble::Canned live;
  live.body = snapshot.dump();
  live.sticky = true;
  svc.can("GET /v1/game/live", live);
  tumblo::testing::AccountDouble::User u;
  u.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  u.uid = "4820193746";
  u.email = "bench@example.test";
  u.password = "pw";
  svc.add_user(u);
  const std::string dir = bench_dir("live");
  engine::SceneTree tree;
  tree.use_fake_clock();
  tumblo::AccountConfig cfg;
  cfg.endpoint = svc.base();
  cfg.data_folder = dir;
  auto* acct = tree.root()->add_child(std::make_unique<tumblo::QevAccount>(
      cfg, std::make_unique<tumblo::testing::FakeSessionStore>(dir + "/session.json")));
  auto pump = [&](auto& f) {
    while (!f.ready()) {
      acct->http().wait(1);
      tree.iteration(0.0);
    }
  };
  auto login = acct->login_qev(u.email, u.password);
  pump(login);
  for (int i = 0; i < 5; ++i) tree.iteration(0.0);  // the upload pass of the sign-in
  double cpu = 0.0;
  for (auto _ : state) {
    const double t0 = thread_cpu_seconds();
    auto f = acct->live_service_request(u.uid);
    pump(f);
    cpu += thread_cpu_seconds() - t0;
    if (f.value()->status != 200 || f.value()->body.size() != 1) state.SkipWithError("bad reply");
  }
  state.counters["cpu_us_per_request"] = benchmark::Counter(
      cpu * 1e6 / static_cast<double>(state.iterations()), benchmark::Counter::kDefaults);
  acct->free_now();
}
BENCHMARK(BM_LiveSnapshotRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The upload pass's listing: 2,000 outbox files of other accounts, none of them sendable here.
void BM_OutboxListing2000(benchmark::State& state) {
  const std::string dir = bench_dir("listing");
  for (int i = 0; i < 2000; ++i)
    engine::write_file(dir + "/campaign-replay-11111" + std::to_string(10000 + i % 90000) + "-run" +
                           std::to_string(i) + ".json",
                       "{}");
  tumblo::ReplayOutbox outbox(dir);
  for (auto _ : state) benchmark::DoNotOptimize(outbox.entries("4820193746"));
}
BENCHMARK(BM_OutboxListing2000)->Unit(benchmark::kMicrosecond);

// Reading and parsing one 150 KB entry (alone in its folder, so the listing hardly counts).
void BM_OutboxEntry150KB(benchmark::State& state) {
  const std::string dir = bench_dir("entry");
  std::string trace(150 * 1000 - 40, 'x');
  engine::write_file(dir + "/campaign-replay-4820193746-big.json",
                     Json{{"run_id", "big"}, {"trace", trace}}.dump());
  tumblo::ReplayOutbox outbox(dir);
  for (auto _ : state) {
    auto e = outbox.entries("4820193746");
    if (e.size() != 1) state.SkipWithError("entry not found");
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_OutboxEntry150KB)->Unit(benchmark::kMicrosecond);

// One journal write: ".tmp", flush, check, rename (no fsync). Argument 0: tmpfs; 1: build disk.
void BM_JournalWrite(benchmark::State& state) {
  const bool disk = state.range(0) == 1;
  if (!disk && !fs::is_directory("/dev/shm")) {
    state.SkipWithError("no tmpfs");
    return;
  }
  const std::string dir = disk ? bench_dir("journal") : bench_dir("journal", "/dev/shm/tumblo");
  const Json command = {{"action", "claim"},
                        {"id", "mission-7"},
                        {"selection", ""},
                        {"operation", tumblo::new_operation_id()}};
  for (auto _ : state) {
    tumblo::PendingOperationJournal j(dir, tumblo::PendingOperationJournal::LIVE_PREFIX,
                                      "4820193746");
    if (!j.begin_action(command)) state.SkipWithError("write failed");
  }
  state.SetLabel(disk ? "build disk" : "tmpfs");
}
BENCHMARK(BM_JournalWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
