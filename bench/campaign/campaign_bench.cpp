#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "src/campaign/campaign.hpp"

namespace {

std::string temp_records() {
  return (std::filesystem::temp_directory_path() / "tumblo-campaign-bench.json").string();
}

void remove_records(const std::string& path) {
  for (const char* ext : {"", ".bak", ".tmp", ".bak.tmp"}) std::filesystem::remove(path + ext);
}

// Reads and re-lays the last level of the campaign (a stage-10 file).
void BM_CampaignLevelStage10(benchmark::State& state) {
  tumblo::Campaign c(engine::Args({"--campaign-save=/nonexistent/records.json"}));
  for (auto _ : state) benchmark::DoNotOptimize(c.level(300));
}
BENCHMARK(BM_CampaignLevelStage10)->Unit(benchmark::kMicrosecond);

// A world view re-lays its ten level cards.
void BM_CampaignWorldOfTenLevels(benchmark::State& state) {
  tumblo::Campaign c(engine::Args({"--campaign-save=/nonexistent/records.json"}));
  for (auto _ : state)
    for (int n = 291; n <= 300; ++n) benchmark::DoNotOptimize(c.level(n));
}
BENCHMARK(BM_CampaignWorldOfTenLevels)->Unit(benchmark::kMillisecond);

// A replayed clear with 300 records in the file: backup copy, write and rename.
void BM_CampaignFinishWith300Records(benchmark::State& state) {
  const std::string path = temp_records();
  remove_records(path);
  tumblo::Campaign c(engine::Args({"--campaign-save=" + path}));
  for (int n = 1; n <= 300; ++n) c.finish(n, 2, 30.0 + n, n % 7);
  double seconds = 20.0;
  for (auto _ : state) benchmark::DoNotOptimize(c.finish(150, 3, seconds -= 1e-4, 3));
  remove_records(path);
}
BENCHMARK(BM_CampaignFinishWith300Records)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
