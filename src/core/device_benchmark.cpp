/*
 * Collects frame times after a warm-up and condenses them into one JSON result. begin resets the
 * state, record_frame feeds it and calls finish once enough time is sampled, and cancel ends a run
 * early.
 */
#include "src/core/device_benchmark.hpp"

#include <algorithm>
#include <cmath>

namespace tumblo {

namespace {

double hundredth(double v) {
  return std::round(v * 100.0) / 100.0;
}

}  // namespace

void DeviceBenchmark::begin(int fps) {
  _target = std::max(1, fps);
  _warmup = WARMUP_SECONDS;
  _elapsed = 0.0;
  _frames.clear();
  // Room for 1024 frames covers 8 seconds at up to 128 fps without reallocating during the run.
  _frames.reserve(1024);
  _result = engine::Json::object();
  _running = true;
}

void DeviceBenchmark::record_frame(double seconds) {
  // Written as a negated comparison so that NaN is rejected too.
  if (!_running || !(seconds > 0.0)) return;
  if (_warmup > 0.0) {
    // The frame that ends the warm-up is dropped whole; sampling starts with the next one.
    _warmup = std::max(0.0, _warmup - seconds);
    return;
  }
  _frames.push_back(seconds);
  _elapsed += seconds;
  if (_elapsed >= SAMPLE_SECONDS) finish();
}

void DeviceBenchmark::cancel(std::string_view reason) {
  if (!_running) return;
  _running = false;
  _result = {{"status", "cancelled"}, {"reason", std::string(reason)}};
}

double DeviceBenchmark::progress() const {
  if (_running) return std::clamp(_elapsed / SAMPLE_SECONDS, 0.0, 1.0);
  return engine::str_of(_result, "status") == "complete" ? 1.0 : 0.0;
}

// Runs only after a frame was stored, so n is at least 1 and sorted.back() exists.
void DeviceBenchmark::finish() {
  _running = false;
  const size_t n = _frames.size();
  std::vector<double> sorted = _frames;
  std::sort(sorted.begin(), sorted.end());
  const double average = double(n) / std::max(_elapsed, 0.000001);
  // The slowest 1%, rounded up: 250 frames give 3, and p95_index is then ceil(237.5) - 1 = 237.
  const size_t slow_count =
      std::min(n, std::max<size_t>(1, static_cast<size_t>(std::ceil(double(n) * 0.01))));
  double slow_time = 0.0;
  for (size_t i = n - slow_count; i < n; ++i) slow_time += sorted[i];
  const double low = double(slow_count) / std::max(slow_time, 0.000001);
  const long p95_index =
      std::clamp(static_cast<long>(std::ceil(double(n) * 0.95)) - 1, 0L, static_cast<long>(n) - 1);
  const char* verdict = "unstable";
  if (static_cast<int>(n) < MIN_SAMPLES) {
    // The verdict uses unrounded rates: against 60 fps, an average of 53.996 is reported as 54 yet
    // misses the limit.
    verdict = "insufficient";
  } else if (average >= 0.9 * _target && low >= 0.7 * _target) {
    verdict = "stable";
  }
  _result = {{"status", "complete"},
             {"verdict", verdict},
             {"target_fps", _target},
             {"average_fps", hundredth(average)},
             {"one_percent_low", hundredth(low)},
             {"average_frame_ms", hundredth(_elapsed * 1000.0 / double(n))},
             {"p95_frame_ms", hundredth(sorted[static_cast<size_t>(p95_index)] * 1000.0)},
             {"worst_frame_ms", hundredth(sorted.back() * 1000.0)},
             {"sample_count", static_cast<int64_t>(n)},
             {"sample_seconds", hundredth(_elapsed)}};
}

}  // namespace tumblo
