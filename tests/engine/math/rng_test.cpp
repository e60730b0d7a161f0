/*
 * Pins the random generator to fixed sequences, then checks its ranges and that a saved state or a
 * seed replays the same draws. Each golden list depends on the order of draws from a fresh
 * generator, so an extra draw in between would shift the rest.
 */
#include "engine/math/rng.hpp"

#include <gtest/gtest.h>

#include <set>

using engine::Rng;

// Stored layouts depend on these sequences: a change here moves every generated stage.
TEST(RngGolden, RandiSequenceForSeed12345) {
  Rng r(12345);
  const uint32_t want[] = {1411482639u, 3165192603u, 3360792183u, 2433038347u, 628889468u, 3778631550u};
  for (uint32_t w : want) EXPECT_EQ(r.randi(), w);
}

TEST(RngGolden, RandfAndRangeSequences) {
  Rng q(7);
  const double want[] = {0.29650168663275001, 0.9781919636247195, 0.40990554783723909, 0.887363383753077};
  for (double w : want) EXPECT_DOUBLE_EQ(q.randf(), w);
  Rng z(99);
  const int64_t ints[] = {6, 6, 8, 8, -1, 5};
  for (int64_t w : ints) EXPECT_EQ(z.randi_range(-3, 9), w);
}

TEST(RngDraws, StayInTheirRanges) {
  Rng r(1);
  std::set<int64_t> seen;
  for (int i = 0; i < 5000; ++i) {
    double u = r.randf();
    ASSERT_GE(u, 0.0);
    // The upper end is allowed: randf may return exactly 1.0.
    ASSERT_LE(u, 1.0);
    double x = r.randf_range(-2.5, 4.0);
    ASSERT_GE(x, -2.5);
    ASSERT_LE(x, 4.0);
    int64_t k = r.randi_range(3, 7);
    ASSERT_GE(k, 3);
    ASSERT_LE(k, 7);
    seen.insert(k);
  }
  // Both ends of 3 to 7 are included, so 5000 draws must show all five values.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(r.randi_range(4, 4), 4);
  // Bounds given the wrong way round still draw from 2 to 9.
  int64_t swapped = r.randi_range(9, 2);
  EXPECT_GE(swapped, 2);
  EXPECT_LE(swapped, 9);
}

TEST(RngState, ReseedAndRestoreRepeatTheSequence) {
  Rng a(42), b(42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.randi(), b.randi());
  // The state is taken before the draw, so restoring it yields that same draw again.
  uint64_t st = a.state();
  uint32_t next = a.randi();
  a.set_state(st);
  EXPECT_EQ(a.randi(), next);
  a.seed(42);
  Rng c(42);
  EXPECT_EQ(a.randi(), c.randi());
  EXPECT_NE(Rng(1).randi(), Rng(2).randi());
}
