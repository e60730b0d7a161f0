#include "src/core/device_benchmark.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using engine::Json;
using tumblo::DeviceBenchmark;

namespace {

// Runs a whole test: warm-up frames at the first frame time, then `frame(i)` until it ends
// (or `limit` frames).
void run(DeviceBenchmark& b, int target, const std::function<double(int)>& frame,
         int limit = 100000) {
  b.begin(target);
  for (int i = 0; i < limit && b.running(); ++i) b.record_frame(frame(i));
}

}  // namespace

TEST(DeviceBenchmarkRun, VerdictsAndStatistics) {
  struct Case {
    const char* name;
    int target;
    std::function<double(int)> frame;
    const char* verdict;
    double average;
    double low;
    int samples;
  } cases[] = {
      {"steady 60", 60, [](int) { return 1.0 / 60.0; }, "stable", 60.0, 60.0, 480},
      // 3 fps: 2 s of warm-up frames, then 24 samples over 8 s.
      {"3 fps", 60, [](int) { return 1.0 / 3.0; }, "insufficient", 3.0, 3.0, 24},
      // Average 56 but a 1 % low of 40 against 60 (needs 54 and 42).
      {"slow spikes", 60,
       [](int i) {
         if (i < 112) return 1.0 / 56.0;  // warm-up (exactly 2 s)
         return (i - 112) % 100 < 2 ? 1.0 / 40.0 : 0.0175811;
       },
       "unstable", 56.0, 40.0, -1},
      {"steady 30 at target 30", 30, [](int) { return 1.0 / 30.0; }, "stable", 30.0, 30.0, 240},
      {"steady 40 at target 60", 60, [](int) { return 1.0 / 40.0; }, "unstable", 40.0, 40.0, 320},
  };
  for (const Case& c : cases) {
    DeviceBenchmark b;
    run(b, c.target, c.frame);
    const Json& r = b.result();
    ASSERT_FALSE(b.running()) << c.name;
    EXPECT_EQ(r["status"], "complete") << c.name;
    EXPECT_EQ(r["verdict"], c.verdict) << c.name;
    EXPECT_EQ(r["target_fps"], c.target) << c.name;
    EXPECT_NEAR(r["average_fps"].get<double>(), c.average, 0.6) << c.name;
    EXPECT_NEAR(r["one_percent_low"].get<double>(), c.low, 0.6) << c.name;
    if (c.samples > 0) {
      EXPECT_NEAR(r["sample_count"].get<int>(), c.samples, 1) << c.name;
    }
    EXPECT_NEAR(r["sample_seconds"].get<double>(), 8.0, 0.34) << c.name;
    EXPECT_DOUBLE_EQ(b.progress(), 1.0);
  }
}

TEST(DeviceBenchmarkRun, FrameTimesAreRoundedToHundredths) {
  DeviceBenchmark b;
  run(b, 60, [](int) { return 1.0 / 60.0; });
  const Json& r = b.result();
  EXPECT_DOUBLE_EQ(r["average_frame_ms"].get<double>(), 16.67);
  EXPECT_DOUBLE_EQ(r["p95_frame_ms"].get<double>(), 16.67);
  EXPECT_DOUBLE_EQ(r["worst_frame_ms"].get<double>(), 16.67);
  EXPECT_DOUBLE_EQ(r["average_fps"].get<double>(), 60.0);
}

TEST(DeviceBenchmarkRun, PercentileAndWorstFrameOfAMixedRun) {
  DeviceBenchmark b;
  b.begin(60);
  b.record_frame(2.0);  // the whole warm-up in one frame; not sampled
  EXPECT_TRUE(b.frames().empty());
  // 95 frames of 10 ms, 4 of 50 ms, 1 of 100 ms = 1.25 s, then one long frame to finish.
  std::vector<double> times(95, 0.010);
  times.insert(times.end(), 4, 0.050);
  times.push_back(0.100);
  for (double t : times) b.record_frame(t);
  EXPECT_TRUE(b.running());
  EXPECT_NEAR(b.progress(), 1.25 / 8.0, 1e-9);
  b.record_frame(6.75);
  ASSERT_FALSE(b.running());
  const Json& r = b.result();
  EXPECT_EQ(r["sample_count"], 101);
  // ceil(101 × 0.95) − 1 = 95: the first of the 50 ms frames once sorted.
  EXPECT_DOUBLE_EQ(r["p95_frame_ms"].get<double>(), 50.0);
  EXPECT_DOUBLE_EQ(r["worst_frame_ms"].get<double>(), 6750.0);
  // Slow set: ceil(1.01) = 2 frames, 6.75 s and 0.1 s.
  EXPECT_DOUBLE_EQ(r["one_percent_low"].get<double>(), 0.29);
  EXPECT_EQ(r["verdict"], "unstable");
}

TEST(DeviceBenchmarkState, BeginCancelAndIgnoredFrames) {
  DeviceBenchmark b;
  EXPECT_EQ(b.target(), 60);
  EXPECT_TRUE(b.result().empty());
  EXPECT_DOUBLE_EQ(b.progress(), 0.0);
  b.record_frame(1.0);  // not running: ignored
  b.cancel("x");        // not running: no result
  EXPECT_TRUE(b.result().empty());
  b.begin(0);
  EXPECT_EQ(b.target(), 1);
  b.record_frame(0.0);
  b.record_frame(-1.0);
  b.record_frame(1.5);
  b.record_frame(0.6);  // ends the warm-up but is not sampled
  EXPECT_TRUE(b.frames().empty());
  b.record_frame(0.5);
  EXPECT_EQ(b.frames().size(), 1u);
  EXPECT_NEAR(b.progress(), 0.5 / 8.0, 1e-12);
  b.cancel("Halaman berubah.");
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.result(), (Json{{"status", "cancelled"}, {"reason", "Halaman berubah."}}));
  EXPECT_DOUBLE_EQ(b.progress(), 0.0);
  b.begin(60);
  EXPECT_TRUE(b.result().empty());
  EXPECT_EQ(b.elapsed(), 0.0);
}
