#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"

namespace tumblo {

/// The frame-time sampler of the lobby performance test: a warm-up, then about eight seconds of
/// frame times, then the statistics and a verdict. Knows nothing of screens.
class DeviceBenchmark {
 public:
  /// Seconds of frames skipped before sampling.
  static constexpr double WARMUP_SECONDS = 2.0;
  /// Sampled seconds after which the test finishes.
  static constexpr double SAMPLE_SECONDS = 8.0;
  /// Fewest samples for a "stable" or "unstable" verdict.
  static constexpr int MIN_SAMPLES = 30;

  /// Starts a test against `fps` (at least 1): empties the frames and the result.
  void begin(int fps);
  /// Feeds one frame time in seconds (ignored when not running or not positive).
  void record_frame(double seconds);
  /// While running: stops with the result {"status": "cancelled", "reason"}.
  void cancel(std::string_view reason);
  /// Sampled time over SAMPLE_SECONDS (0-1) while running; else 1 for a complete result, else 0.
  double progress() const;
  /// True while a test runs.
  bool running() const { return _running; }
  /// Frames per second the test runs against (60 until a test begins).
  int target() const { return _target; }
  /// Sampled seconds so far.
  double elapsed() const { return _elapsed; }
  /// Sampled frame times in seconds, in arrival order.
  const std::vector<double>& frames() const { return _frames; }
  /// The last result: {} before any test ended, the cancelled form, or the complete form
  /// (status, verdict, target_fps, average_fps, one_percent_low, average_frame_ms, p95_frame_ms,
  /// worst_frame_ms, sample_count, sample_seconds).
  const engine::Json& result() const { return _result; }

 private:
  void finish();

  bool _running = false;
  int _target = 60;
  double _warmup = 0.0;
  double _elapsed = 0.0;
  std::vector<double> _frames;
  engine::Json _result = engine::Json::object();
};

}  // namespace tumblo
