/*
 * Checks how often Timer fires as tree time passes, and what stops or holds its countdown: stop(),
 * its own pause, the tree's pause and leaving the tree. The fixture's helper builds timers under
 * the root that all count into one hits member, so a case with two timers reads their sum. Time
 * moves only through advance(), which splits the span into frames.
 */
#include "engine/core/timer.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"

namespace engine {
namespace {

struct TimerTest : ::testing::Test {
  TimerTest() { tree.use_fake_clock(); }
  SceneTree tree;
  int hits = 0;
  Timer* timer(double wait, bool one_shot) {
    auto* t = tree.root()->make_child<Timer>(wait, one_shot);
    // The timer is its own receiver, so the connection ends with it. The lambda writes to the
    // fixture, which owns the tree and thus outlives the timer.
    t->timeout.connect(t, [this] { ++hits; });
    return t;
  }
};

TEST_F(TimerTest, OneShotAndRepeating) {
  struct Case {
    double wait;
    bool one_shot;
    double run;
    double frame;
    int hits;
  };
  // Frame length must not change the count: a 0.25 s repeating timer stepped by a single 1 s frame
  // still fires four times, and a one-shot fires once however much time is left in the frame.
  const Case cases[] = {
      {0.5, true, 2.0, 1.0 / 60, 1},   {0.5, false, 2.0, 1.0 / 60, 4},
      {0.5, false, 0.49, 1.0 / 60, 0}, {0.25, false, 1.0, 1.0, 4},
      {0.25, true, 1.0, 1.0, 1},       {1.0 / 60, false, 1.0, 1.0 / 60, 60},
  };
  for (const auto& c : cases) {
    SceneTree t;
    int n = 0;
    auto* tm = t.root()->make_child<Timer>(c.wait, c.one_shot);
    tm->timeout.connect([&] { ++n; });
    tm->start();
    t.advance(c.run, c.frame);
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(n, c.hits);
    // A one-shot stops itself only by firing; a repeating timer keeps running after its timeouts.
    EXPECT_EQ(tm->is_stopped(), c.one_shot && c.hits > 0);
  }
}

TEST_F(TimerTest, StopRestartAndTimeLeft) {
  Timer* t = timer(1.0, false);
  EXPECT_TRUE(t->is_stopped());
  t->start();
  tree.advance(0.25);
  EXPECT_NEAR(t->time_left(), 0.75, 1e-9);
  t->stop();
  EXPECT_EQ(t->time_left(), 0.0);
  tree.advance(2.0);
  EXPECT_EQ(hits, 0);
  t->start(0.5);  // also sets wait_time
  EXPECT_EQ(t->wait_time, 0.5);
  tree.advance(0.5);
  EXPECT_EQ(hits, 1);
  // The timer has just fired, so the full 0.5 s remains. The paused second leaves that untouched,
  // and the next 0.5 s brings the second hit.
  t->set_paused(true);
  tree.advance(1.0);
  EXPECT_EQ(hits, 1);
  t->set_paused(false);
  tree.advance(0.5);
  EXPECT_EQ(hits, 2);
}

TEST_F(TimerTest, FollowsPauseThroughProcessMode) {
  Timer* pausable = timer(0.5, true);
  Timer* always = timer(0.5, true);
  always->process_mode = ProcessMode::Always;
  pausable->start();
  always->start();
  tree.set_paused(true);
  tree.advance(1.0);
  EXPECT_EQ(hits, 1);
  // Held by the pause but still started, which is why it fires later without another start().
  EXPECT_FALSE(pausable->is_stopped());
  tree.set_paused(false);
  tree.advance(0.5);
  EXPECT_EQ(hits, 2);
}

TEST_F(TimerTest, PhysicsTimersCountFixedSteps) {
  Timer* t = timer(0.1, false);
  t->callback = Timer::Callback::Physics;
  t->start();
  tree.set_time_scale(2.0);
  // The time scale reaches physics steps too, hence the doubled time.
  tree.advance(0.5);  // one game second: ten timeouts
  EXPECT_EQ(hits, 10);
}

TEST_F(TimerTest, AutostartStartedOutsideTreeAndFreedInTimeout) {
  auto t = std::make_unique<Timer>(0.2, false);
  t->autostart = true;
  // Ownership passes to the root here, so a raw pointer is kept for connecting and freeing.
  Timer* raw = tree.root()->add_child(std::move(t));
  raw->timeout.connect([&] {
    ++hits;
    raw->free_now();  // freeing itself from its own timeout
  });
  auto detached = std::make_unique<Timer>(0.2, true);
  detached->start();  // counts once it is in a tree
  Timer* d = tree.root()->add_child(std::move(detached));
  d->timeout.connect([&] { hits += 10; });
  tree.advance(1.0);
  // One hit comes from the repeating timer, which would have fired five times had it not freed
  // itself, and ten from the detached one-shot. That one stays in the tree after firing, so one
  // child remains.
  EXPECT_EQ(hits, 11);
  EXPECT_EQ(tree.root()->child_count(), 1);
}

TEST_F(TimerTest, RemovedFromTreeStopsCounting) {
  Timer* t = timer(0.5, false);
  t->start();
  std::unique_ptr<Node> held = tree.root()->remove_child(t);
  tree.advance(1.0);
  EXPECT_EQ(hits, 0);
  tree.root()->add_child(std::move(held));
  // The countdown did not move while the timer was outside the tree and needs no new start() after
  // it returns.
  tree.advance(0.5);
  EXPECT_EQ(hits, 1);
}

}  // namespace
}  // namespace engine
