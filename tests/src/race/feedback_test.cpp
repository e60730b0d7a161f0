#include <vector>

#include <gtest/gtest.h>

#include "src/race/feedback.hpp"

namespace tumblo {
namespace {

using engine::Vec2;

TEST(FeedbackEmit, CountsByLevelSpaceAndMinimalMode) {
  struct Case {
    FeedbackEvent event;
    int tier;
    int space;
    size_t count;
  };
  const Case cases[] = {
      {FeedbackEvent::JUMP, 1, 28, 2},  {FeedbackEvent::LAND, 2, 28, 4},
      {FeedbackEvent::STAR, 2, 28, 6},  {FeedbackEvent::CLEAR, 2, 28, 7},
      {FeedbackEvent::CLEAR, 0, 28, 2}, {FeedbackEvent::COIN, 2, 2, 2},
      {FeedbackEvent::COIN, 2, 0, 0},   {FeedbackEvent::JUMP, -1, 8, 0},
      {FeedbackEvent::HIT, -1, 8, 0},   {FeedbackEvent::CHECKPOINT, -1, 8, 1},
      {FeedbackEvent::STAR, -1, 8, 1},
  };
  for (const Case& k : cases) {
    std::vector<ParticleRecord> pool;
    Feedback::emit(pool, Vec2(100, 200), k.event, k.tier, k.space, true);
    EXPECT_EQ(pool.size(), k.count)
        << static_cast<int>(k.event) << " tier " << k.tier << " space " << k.space;
  }
}

TEST(FeedbackEmit, ShapesPathsAndDrawing) {
  std::vector<ParticleRecord> pool;
  // The minimal star: one still ring of radius 18, full strength, the ring cell at 1.18 r.
  Feedback::emit(pool, Vec2(10, 10), FeedbackEvent::STAR, -1, 8, true);
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_EQ(pool[0].shape, Feedback::RING);
  EXPECT_EQ(pool[0].radius, 18);
  EXPECT_EQ(pool[0].v, Vec2());
  EXPECT_FALSE(pool[0].motion);
  pool[0].life = 0.1;
  EXPECT_EQ(Feedback::alpha(pool[0]), 1.0);
  EXPECT_NEAR(Feedback::size_and_cell(pool[0]).first, 18 * 1.18, 1e-12);
  EXPECT_EQ(Feedback::size_and_cell(pool[0]).second, Feedback::RING);

  // One jump puff: 5 px above the point, rising straight up.
  pool.clear();
  Feedback::emit(pool, Vec2(10, 10), FeedbackEvent::JUMP, 1, 1, true);
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_EQ(pool[0].p, Vec2(10, 5));
  EXPECT_EQ(pool[0].v, Vec2(0, -12));

  // A rich clear: seven glints with lives 0.64, 0.70, 0.76 and 0.82 s by pair.
  pool.clear();
  Feedback::emit(pool, Vec2(), FeedbackEvent::CLEAR, 2, 28, true);
  ASSERT_EQ(pool.size(), 7u);
  const double lives[7] = {0.64, 0.64, 0.70, 0.70, 0.76, 0.76, 0.82};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(pool[i].life, lives[i], 1e-12) << i;
  EXPECT_LT(pool[6].p.x, 0);  // the seventh to the left

  // An animated coin ring: the opening cell until 42 % of its life, then the ring, 0.83 to 1.60 r.
  pool.clear();
  Feedback::emit(pool, Vec2(), FeedbackEvent::COIN, 1, 28, true);
  ParticleRecord ring = pool[0];
  EXPECT_NEAR(Feedback::size_and_cell(ring).first, 12 * 1.18 * 0.7, 1e-9);
  EXPECT_EQ(Feedback::size_and_cell(ring).second, 3);
  ring.life = ring.duration * 0.5;
  EXPECT_EQ(Feedback::size_and_cell(ring).second, Feedback::RING);
  ring.life = 0;
  EXPECT_NEAR(Feedback::size_and_cell(ring).first, 12 * 1.18 * 1.36, 1e-9);
  EXPECT_NEAR(Feedback::alpha(ring), 0.0, 1e-12);
  ring.life = ring.duration * 0.8;  // the first quarter holds full strength
  EXPECT_NEAR(Feedback::alpha(ring), 1.0, 1e-12);
}

}  // namespace
}  // namespace tumblo
