// Speed of the stage generator, the classic extension and the level cache.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/io/paths.hpp"
#include "src/data/data_db.hpp"
#include "src/level/endless_gen.hpp"

namespace {

// Seeds run 1, 2, 3 and so on, so the time averages over many different stages.
void BM_GenerateStage12(benchmark::State& state) {
  int64_t seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(tumblo::EndlessGen::generate(12, seed++));
}
BENCHMARK(BM_GenerateStage12)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// Files are read once up front, so the loop times only extend. Level numbers start at 0 and file
// names at 01, so level 6 uses 07.json. An unreadable file becomes an empty object and still takes
// its turn.
void BM_ExtendAllClassicLevels(benchmark::State& state) {
  std::vector<engine::Json> files;
  for (int i = 0; i < 30; ++i) {
    char rel[40];
    std::snprintf(rel, sizeof rel, "data/levels/%02d.json", i + 1);
    files.push_back(engine::read_json(engine::data_path(rel)).value_or(engine::Json::object()));
  }
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) benchmark::DoNotOptimize(tumblo::EndlessGen::extend(files[i], i));
  }
}
BENCHMARK(BM_ExtendAllClassicLevels)->Unit(benchmark::kMillisecond);

void BM_GetLevelCached(benchmark::State& state) {
  tumblo::DataDB db;
  // Asked for once outside the timing, so any first-time loading stays out of the result.
  db.get_level(7);
  for (auto _ : state) benchmark::DoNotOptimize(db.get_level(7));
}
BENCHMARK(BM_GetLevelCached)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
