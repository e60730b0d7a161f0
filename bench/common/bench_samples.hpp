#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tumblo::bench {

/// Per-iteration times reported as median and 99th percentile counters (µs).
struct Samples {
  std::vector<double> us;                         ///< Every timed iteration (µs).
  std::chrono::steady_clock::time_point t0;       ///< Start of the running iteration.
  /// Starts timing one iteration.
  void start() { t0 = std::chrono::steady_clock::now(); }
  /// Ends the iteration started last.
  void stop() {
    us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  /// Writes "median_us" and "p99_us" into the state's counters.
  void report(benchmark::State& state) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[static_cast<size_t>(0.99 * (us.size() - 1))];
  }
};

/// A user folder of the benchmark's own under the temporary folder, set as TUMBLO_USER_DIR, so
/// no benchmark touches a real progress file.
inline std::string bench_user_dir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  setenv("TUMBLO_USER_DIR", dir.c_str(), 1);
  return dir.string();
}

}  // namespace tumblo::bench
