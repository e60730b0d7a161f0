#include "src/core/frame_rate_governor.hpp"

#include <gtest/gtest.h>

using tumblo::FrameRateGovernor;

namespace {

// A frame length that sums exactly in binary.
constexpr double FRAME = 1.0 / 64.0;

// Feeds `seconds` of frames at a measured rate, stopping after a downgrade; answers 1 when one
// was signalled.
int feed(FrameRateGovernor& g, double seconds, double fps, const char* preset, int target) {
  const int frames = static_cast<int>(seconds / FRAME + 0.5);
  for (int i = 0; i < frames; ++i) {
    if (g.observe(FRAME, fps, preset, target)) return 1;
  }
  return 0;
}

}  // namespace

TEST(FrameRateGovernorObserve, SteadySlowFramesLowerOneStep) {
  FrameRateGovernor g;
  EXPECT_EQ(feed(g, 4.0, 40, "high", 60), 0);  // warm-up
  EXPECT_EQ(g.warmup(), 0.0);
  EXPECT_EQ(feed(g, 8.0 - FRAME, 40, "high", 60), 0);
  EXPECT_EQ(feed(g, 0.2, 40, "high", 60), 1);
  EXPECT_EQ(g.ceiling(), "medium");
  EXPECT_EQ(g.reason(), "FPS tidak stabil: 40 / 60 FPS");
  EXPECT_EQ(g.downgrades(), 1);
  EXPECT_EQ(g.slow_time(), 0.0);
  EXPECT_EQ(g.observed_profile(), "");
  EXPECT_EQ(g.warmup(), FrameRateGovernor::PERF_COOLDOWN_SECONDS);
  // The new preset starts a new signature; the cool-down is kept, then measuring resumes.
  EXPECT_EQ(feed(g, 12.0 + 8.0 - FRAME, 20, "medium", 45), 0);
  EXPECT_EQ(g.observed_profile(), "medium:45");
  EXPECT_EQ(feed(g, 0.2, 20, "medium", 45), 1);
  EXPECT_EQ(g.ceiling(), "low");
  EXPECT_EQ(g.downgrades(), 2);
  EXPECT_EQ(g.reason(), "FPS tidak stabil: 20 / 45 FPS");
  g.clear_ceiling();
  EXPECT_EQ(g.ceiling(), "");
  EXPECT_EQ(g.reason(), "");
  EXPECT_EQ(g.downgrades(), 0);
}

TEST(FrameRateGovernorObserve, ThresholdRecoveryAndLow) {
  struct Case {
    const char* name;
    double fps;
    const char* preset;
    int target;
    double slow_after_20s;
  } cases[] = {
      // Exactly 0.75 × target is not slow.
      {"45 of 60", 45, "high", 60, 0.0},
      {"44.9 of 60", 44.9, "high", 60, -1},  // downgrades
      {"on low nothing is measured", 5, "low", 30, 0.0},
  };
  for (const Case& c : cases) {
    FrameRateGovernor g;
    int hits = feed(g, 20.0, c.fps, c.preset, c.target);
    if (c.slow_after_20s < 0) {
      EXPECT_EQ(hits, 1) << c.name;
    } else {
      EXPECT_EQ(hits, 0) << c.name;
      EXPECT_EQ(g.ceiling(), "") << c.name;
      EXPECT_NEAR(g.slow_time(), c.slow_after_20s, 1e-9) << c.name;
    }
  }
  // One second slow then half a second good leaves nothing.
  FrameRateGovernor g;
  feed(g, 4.0, 60, "high", 60);
  feed(g, 1.0, 30, "high", 60);
  EXPECT_NEAR(g.slow_time(), 1.0, 1e-6);
  feed(g, 0.5, 60, "high", 60);
  EXPECT_NEAR(g.slow_time(), 0.0, 1e-6);
}

TEST(FrameRateGovernorObserve, GapsCapsAndSignatureChanges) {
  FrameRateGovernor g;
  feed(g, 4.0, 30, "high", 60);
  feed(g, 2.0, 30, "high", 60);
  EXPECT_NEAR(g.slow_time(), 2.0, 1e-6);
  // A long frame counts as 0.5 s.
  g.observe(2.0, 30, "high", 60);
  EXPECT_NEAR(g.slow_time(), 2.5, 1e-6);
  // A 6 s gap, a zero frame or a zero rate reset the window.
  struct Reset {
    double frame;
    double fps;
  } resets[] = {{6.0, 30}, {0.0, 30}, {-1.0, 30}, {FRAME, 0.0}};
  for (const Reset& r : resets) {
    feed(g, 4.0, 30, "high", 60);
    feed(g, 1.0, 30, "high", 60);
    ASSERT_GT(g.slow_time(), 0.0);
    g.observe(r.frame, r.fps, "high", 60);
    EXPECT_EQ(g.slow_time(), 0.0);
    EXPECT_EQ(g.warmup(), FrameRateGovernor::PERF_WARMUP_SECONDS);
    EXPECT_EQ(g.observed_profile(), "");
  }
  // A new target is a new signature: the slow time restarts behind a fresh warm-up.
  feed(g, 4.0, 30, "high", 60);
  feed(g, 1.0, 30, "high", 60);
  g.observe(FRAME, 30, "high", 45);
  EXPECT_EQ(g.slow_time(), 0.0);
  EXPECT_NEAR(g.warmup(), 4.0 - FRAME, 1e-9);
  EXPECT_EQ(g.observed_profile(), "high:45");
}

TEST(FrameRateGovernorDisplay, PollEveryTwoSecondsAndChangesOfHalfAHertz) {
  FrameRateGovernor g;
  int due = 0;
  for (int i = 0; i < 127; ++i) due += g.display_poll_due(FRAME);
  EXPECT_EQ(due, 0);
  EXPECT_TRUE(g.display_poll_due(FRAME));
  EXPECT_FALSE(g.display_poll_due(FRAME));
  EXPECT_FALSE(g.take_display_reading(60.0));  // first reading only records
  EXPECT_EQ(g.last_display_hz(), 60.0);
  EXPECT_FALSE(g.take_display_reading(60.4));
  EXPECT_TRUE(g.take_display_reading(120.0));
  EXPECT_EQ(g.last_display_hz(), 120.0);
  EXPECT_TRUE(g.take_display_reading(119.5));
  EXPECT_FALSE(g.take_display_reading(119.5));
}
