// Save and load of a realistic progress record (every key, 30 levels of stars and times, 60 owned
// skins) on the disk's file system (the build tree) and on tmpfs (/dev/shm). Every save fsyncs the
// new record, keeps the previous main file as ".bak" by a hard link and fsyncs the folder once
// after its renames; "Time" is the wall time with those waits, "CPU" the process's CPU time, and
// the counters split it into user and system time (the kernel's block-device work for the fsyncs
// counts as system time).
#include <benchmark/benchmark.h>

#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "engine/io/files.hpp"
#include "src/core/progress_store.hpp"

namespace {

std::string folder_for(const std::string& root) {
  return root + "/tumblo-progress-bench-" + std::to_string(::getpid());
}

// A store on `root` holding the fixture record, with a main file and a ".bak" already written,
// so every measured save does the full work (write, ".bak" link, renames, folder fsync).
struct Setup {
  std::string dir;
  tumblo::ProgressStore store;
  explicit Setup(const std::string& root)
      : dir(folder_for(root)), store(dir + "/progress.json", [] { return "2024-05-10"; }) {
    engine::make_dirs(dir);
    auto text = engine::read_file(std::string(TUMBLO_FIXTURE_DIR) + "/progress/v4_full.json");
    engine::write_file(store.save_path, text.value_or("{}"));
    store.load_progress();
    store.save_progress();
    store.save_progress();
  }
  ~Setup() { engine::remove_dir(dir); }
};

// User and system CPU time of this process so far, µs.
struct CpuSplit {
  double user = 0.0, sys = 0.0;
  static CpuSplit now() {
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    auto us = [](const timeval& t) { return t.tv_sec * 1e6 + static_cast<double>(t.tv_usec); };
    return {us(ru.ru_utime), us(ru.ru_stime)};
  }
};

void run_save(benchmark::State& state, const std::string& root) {
  Setup s(root);
  if (s.store.save_blocked) {
    state.SkipWithError("fixture did not load");
    return;
  }
  const CpuSplit before = CpuSplit::now();
  for (auto _ : state) {
    if (!s.store.save_progress()) state.SkipWithError("save failed");
  }
  const CpuSplit after = CpuSplit::now();
  const double n = static_cast<double>(state.iterations());
  state.counters["user_us"] = (after.user - before.user) / n;
  state.counters["sys_us"] = (after.sys - before.sys) / n;
}

void run_load(benchmark::State& state, const std::string& root) {
  Setup s(root);
  for (auto _ : state) {
    s.store.load_progress();
    benchmark::DoNotOptimize(s.store.data);
  }
  if (s.store.save_blocked) state.SkipWithError("load blocked");
}

void BM_SaveProgressDisk(benchmark::State& state) {
  run_save(state, TUMBLO_BENCH_DISK_DIR);
}
void BM_SaveProgressTmpfs(benchmark::State& state) {
  run_save(state, "/dev/shm");
}
void BM_LoadProgressDisk(benchmark::State& state) {
  run_load(state, TUMBLO_BENCH_DISK_DIR);
}
void BM_LoadProgressTmpfs(benchmark::State& state) {
  run_load(state, "/dev/shm");
}

}  // namespace

BENCHMARK(BM_SaveProgressDisk)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SaveProgressTmpfs)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_LoadProgressDisk)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_LoadProgressTmpfs)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

BENCHMARK_MAIN();
