/*
 * Checks the easing curves on their own, then Tween as the tree steps it: values at given times,
 * the order of steps, loops, pausing and end of life. Steps are queued on a tween made by a node
 * or by the tree, and each iteration() or advance() moves them on and writes straight into the
 * local or fixture variables. Most cases use iteration() with large frames, so that one frame can
 * end a step and carry the rest of its time into the next. Those variables must outlive the tween
 * that writes to them.
 */
#include "engine/core/tween.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"

namespace engine {
namespace {

TEST(TweenEase, ValuesTable) {
  struct Case {
    Trans trans;
    Ease ease;
    double t;
    double want;
  };
  // InOut runs the In curve at double speed over the first half: Quad at 0.25 gives 0.5 squared,
  // halved, so 0.125. OutIn starts with the Out curve instead: 0.75 halved is 0.375. Back and
  // Elastic leave the 0 to 1 range on the way, while the last two rows show that a time outside 0
  // to 1 is clamped.
  const Case cases[] = {
      {Trans::Linear, Ease::In, 0.3, 0.3},         {Trans::Linear, Ease::InOut, 0.3, 0.3},
      {Trans::Linear, Ease::OutIn, 0.7, 0.7},      {Trans::Quad, Ease::In, 0.5, 0.25},
      {Trans::Quad, Ease::Out, 0.5, 0.75},         {Trans::Quad, Ease::InOut, 0.25, 0.125},
      {Trans::Quad, Ease::InOut, 0.75, 0.875},     {Trans::Quad, Ease::OutIn, 0.25, 0.375},
      {Trans::Quad, Ease::OutIn, 0.75, 0.625},     {Trans::Cubic, Ease::In, 0.5, 0.125},
      {Trans::Cubic, Ease::Out, 0.5, 0.875},       {Trans::Cubic, Ease::InOut, 0.25, 0.0625},
      {Trans::Quart, Ease::In, 0.5, 0.0625},       {Trans::Quint, Ease::In, 0.5, 0.03125},
      {Trans::Sine, Ease::In, 0.5, 0.29289321881}, {Trans::Sine, Ease::Out, 0.5, 0.70710678119},
      {Trans::Sine, Ease::InOut, 0.5, 0.5},        {Trans::Expo, Ease::In, 0.5, 0.03125},
      {Trans::Expo, Ease::Out, 0.5, 0.96875},      {Trans::Circ, Ease::In, 0.5, 0.13397459622},
      {Trans::Back, Ease::In, 0.5, -0.0876975},    {Trans::Back, Ease::Out, 0.5, 1.0876975},
      {Trans::Elastic, Ease::In, 0.5, -0.015625},  {Trans::Elastic, Ease::Out, 0.5, 1.015625},
      {Trans::Bounce, Ease::Out, 0.5, 0.765625},   {Trans::Bounce, Ease::In, 0.5, 0.234375},
      {Trans::Bounce, Ease::Out, 0.2, 0.3025},     {Trans::Quad, Ease::In, -1.0, 0.0},
      {Trans::Quad, Ease::In, 2.0, 1.0},
  };
  for (const auto& c : cases) {
    // Packs both enums into one number for the failure message: the last digit is the ease and the
    // digits before it the transition.
    SCOPED_TRACE(static_cast<int>(c.trans) * 10 + static_cast<int>(c.ease));
    EXPECT_NEAR(ease_value(c.trans, c.ease, c.t), c.want, 1e-7);
  }
}

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Both loops rely on Bounce and OutIn being the last enumerators. A curve added after them would
  // go unchecked here.
  for (int tr = 0; tr <= static_cast<int>(Trans::Bounce); ++tr) {
    for (int e = 0; e <= static_cast<int>(Ease::OutIn); ++e) {
      SCOPED_TRACE(tr * 10 + e);
      EXPECT_NEAR(ease_value(Trans(tr), Ease(e), 0.0), 0.0, 1e-12);
      EXPECT_NEAR(ease_value(Trans(tr), Ease(e), 1.0), 1.0, 1e-12);
      // The value at the middle is added to itself, so 0.5 becomes 1. For a plain In or Out the
      // tolerance of 2.0 accepts whatever lies between -0.5 and 1.5, since these curves need not
      // pass the middle.
      EXPECT_NEAR(ease_value(Trans(tr), Ease(e), 0.5) + ease_value(Trans(tr), Ease(e), 0.5), 1.0,
                  e >= 2 ? 1e-12 : 2.0);  // in-out and out-in pass the middle
    }
  }
}

struct TweenTest : ::testing::Test {
  TweenTest() { tree.use_fake_clock(); }
  SceneTree tree;
  // Must stay declared after tree, because members are initialised in that order and this one uses
  // the tree's root.
  Node* node = tree.root()->make_child<Node>("n");
  double x = 0, y = 0;
};

TEST_F(TweenTest, PropertyValuesAtTimes) {
  struct Case {
    Trans trans;
    Ease ease;
    double at;
    double want;
  };
  // The target is 10 from a start of 0 over 1 s, so each expected value is ten times the eased
  // one. Back passes the target before settling, and the last row runs for 2 s to show that the
  // value stays at 10 once the step is over.
  const Case cases[] = {
      {Trans::Linear, Ease::InOut, 0.25, 2.5},  {Trans::Quad, Ease::In, 0.5, 2.5},
      {Trans::Quad, Ease::Out, 0.5, 7.5},       {Trans::Cubic, Ease::In, 0.5, 1.25},
      {Trans::Back, Ease::Out, 0.5, 10.876975}, {Trans::Expo, Ease::Out, 2.0, 10.0},
  };
  for (const auto& c : cases) {
    SceneTree t;
    double v = 0;
    t.create_tween().tween_property(&v, 10.0, 1.0).set_trans(c.trans).set_ease(c.ease);
    t.advance(c.at);
    SCOPED_TRACE(c.at);
    EXPECT_NEAR(v, c.want, 1e-6);
  }
}

TEST_F(TweenTest, SequenceByDefaultAndLeftoverTimeCarries) {
  Tween& tw = node->create_tween();
  tw.tween_property(&x, 1.0, 1.0);
  tw.tween_property(&y, 2.0, 1.0);
  tree.iteration(0.5);
  EXPECT_NEAR(x, 0.5, 1e-12);
  EXPECT_EQ(y, 0.0);
  // The first 0.5 s completes x, and the other 0.5 s takes y halfway to 2.
  tree.iteration(1.0);  // one frame crosses into the second step
  EXPECT_EQ(x, 1.0);
  EXPECT_NEAR(y, 1.0, 1e-12);
}

TEST_F(TweenTest, ParallelStepsAndSetParallel) {
  Tween& tw = node->create_tween();
  tw.tween_property(&x, 1.0, 1.0);
  // parallel() joins only the next step to the one before it; the z step below is again in
  // sequence.
  tw.parallel().tween_property(&y, 4.0, 2.0);
  double z = 0;
  tw.tween_property(&z, 1.0, 1.0);  // after the longer of the two
  tree.iteration(0.5);
  EXPECT_NEAR(x, 0.5, 1e-12);
  EXPECT_NEAR(y, 1.0, 1e-12);
  // 1.5 s in, x has been done for half a second but y is at three quarters of its 2 s, so z may
  // not start yet.
  tree.iteration(1.0);
  EXPECT_EQ(x, 1.0);
  EXPECT_NEAR(y, 3.0, 1e-12);
  EXPECT_EQ(z, 0.0);
  // The pair ended at 2.0 s, and at 2.5 s z is half done.
  tree.iteration(1.0);
  EXPECT_NEAR(z, 0.5, 1e-12);

  double a = 0, b = 0, c = 0;
  Tween& all = tree.create_tween().set_parallel();
  all.tween_property(&a, 1.0, 1.0);
  all.tween_property(&b, 1.0, 1.0);
  all.tween_property(&c, 1.0, 1.0).set_delay(0.5);
  // The delay counts inside the step: c has moved for only 0.25 s of the 0.75 s.
  tree.iteration(0.75);
  EXPECT_NEAR(a, 0.75, 1e-12);
  EXPECT_NEAR(b, 0.75, 1e-12);
  EXPECT_NEAR(c, 0.25, 1e-12);
}

TEST_F(TweenTest, IntervalsCallbacksAndFinished) {
  std::vector<std::string> log;
  Tween& tw = node->create_tween();
  tw.tween_callback([&] { log.push_back("a"); });
  tw.tween_interval(0.5);
  tw.tween_callback([&] { log.push_back("b"); });
  tw.tween_callback([&] { log.push_back("c"); }).set_delay(0.25);
  tw.finished.connect([&] { log.push_back("finished"); });
  tree.iteration(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  // At 0.6 s in total the interval has ended and "b" has run, but only 0.1 s of the delay before
  // "c" has passed.
  tree.iteration(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  // "c" is due at 0.75 s. It is the last step, so the same frame at 0.8 s also emits finished and
  // removes the tween from the tree.
  tree.iteration(0.2);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "finished"}));
  EXPECT_EQ(tree.tween_count(), 0u);
}

TEST_F(TweenTest, LoopsRestartFromTheStart) {
  Tween& tw = node->create_tween().set_loops(3);
  // from(0.0) sets the start of each pass, whatever x holds when the previous pass ends.
  tw.tween_property(&x, 1.0, 0.5).from(0.0);
  std::vector<int> loops;
  int finished = 0;
  tw.loop_finished.connect([&](int n) { loops.push_back(n); });
  tw.finished.connect([&] { ++finished; });
  // The first 0.5 s pass ends and 0.25 s of the second is done, which puts x back at 0.5.
  tree.iteration(0.75);
  EXPECT_NEAR(x, 0.5, 1e-12);
  EXPECT_EQ(loops, (std::vector<int>{1}));
  // This frame ends two passes, and loop_finished must be emitted for each of them, with finished
  // following only the last.
  tree.iteration(0.75);
  EXPECT_EQ(loops, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(x, 1.0);
}

TEST_F(TweenTest, InfiniteLoopsUntilKilled) {
  TweenRef ref;
  {
    Tween& tw = node->create_tween().set_loops();
    // A relative target adds 1.0 to the value found at the start of each pass, so ten passes of
    // 0.1 s in one second bring x to 10.
    tw.tween_property(&x, 1.0, 0.1).as_relative();
    ref = tw.ref();
  }
  int finished = 0;
  ref->finished.connect([&] { ++finished; });
  tree.advance(1.0);
  EXPECT_NEAR(x, 10.0, 1e-6);
  EXPECT_EQ(ref->loops_done(), 10);
  // Killing is not finishing: x stays where it was, finished is not emitted, and the reference
  // turns false.
  ref.kill();
  tree.advance(0.5);
  EXPECT_NEAR(x, 10.0, 1e-6);
  EXPECT_EQ(finished, 0);
  EXPECT_FALSE(ref);
  EXPECT_EQ(tree.tween_count(), 0u);
}

TEST_F(TweenTest, ZeroLengthLoopRunsOncePerFrame) {
  int calls = 0;
  // An endless loop whose steps take no time would never use up a frame's time, so it has to be
  // limited to one pass per frame for iteration() to return.
  node->create_tween().set_loops().tween_callback([&] { ++calls; });
  tree.iteration(0.1);
  tree.iteration(0.1);
  EXPECT_EQ(calls, 2);
}

TEST_F(TweenTest, DiesWithItsNode) {
  TweenRef ref = node->create_tween().ref();
  ref->tween_property(&x, 1.0, 1.0);
  tree.iteration(0.5);
  // The tween is bound to this node, so the next step must drop it and not write to x again.
  node->free_now();
  tree.iteration(0.25);
  EXPECT_NEAR(x, 0.5, 1e-12);
  EXPECT_FALSE(ref);
  EXPECT_EQ(tree.tween_count(), 0u);
}

TEST_F(TweenTest, PauseTable) {
  struct Case {
    ProcessMode node_mode;
    Tween::PauseMode pause_mode;
    bool bound;
    bool moves_while_paused;
  };
  // Bound follows the process mode of the node, and a tween without a node then stops with the
  // tree. Stop holds the tween even on an Always node, while Process moves it even on a node that
  // is itself paused.
  const Case cases[] = {
      {ProcessMode::Inherit, Tween::PauseMode::Bound, true, false},
      {ProcessMode::Always, Tween::PauseMode::Bound, true, true},
      {ProcessMode::WhenPaused, Tween::PauseMode::Bound, true, true},
      {ProcessMode::Always, Tween::PauseMode::Stop, true, false},
      {ProcessMode::Inherit, Tween::PauseMode::Process, true, true},
      {ProcessMode::Inherit, Tween::PauseMode::Bound, false, false},
      {ProcessMode::Inherit, Tween::PauseMode::Process, false, true},
  };
  for (const auto& c : cases) {
    SceneTree t;
    Node* n = t.root()->make_child<Node>();
    n->process_mode = c.node_mode;
    double v = 0;
    Tween& tw = c.bound ? n->create_tween() : t.create_tween();
    tw.set_pause_mode(c.pause_mode).tween_property(&v, 1.0, 1.0);
    t.set_paused(true);
    t.iteration(0.5);
    SCOPED_TRACE(&c - cases);
    EXPECT_NEAR(v, c.moves_while_paused ? 0.5 : 0.0, 1e-12);
  }
}

TEST_F(TweenTest, HeldTweenAndSpeedScale) {
  Tween& tw = node->create_tween().set_speed_scale(2.0);
  tw.tween_property(&x, 1.0, 1.0);
  // At double speed 0.25 s counts as 0.5 s; the 0.125 s after play() adds another 0.25.
  tree.iteration(0.25);
  EXPECT_NEAR(x, 0.5, 1e-12);
  tw.pause();
  // A paused tween is still valid, so it can be played again, unlike a killed one.
  EXPECT_TRUE(tw.is_valid());
  EXPECT_FALSE(tw.is_running());
  tree.iteration(0.25);
  EXPECT_NEAR(x, 0.5, 1e-12);
  tw.play();
  tree.iteration(0.125);
  EXPECT_NEAR(x, 0.75, 1e-12);
}

TEST_F(TweenTest, VectorsColoursMethodsAndGetterSetter) {
  Vec2 p(0, 0);
  Color col(0, 0, 0, 1);
  // Lies outside the 100 to 200 range, so a method that was never called cannot pass.
  double via_method = -1;
  double stored = 2.0;
  Tween& tw = node->create_tween().set_parallel();
  tw.tween_property(&p, Vec2(10, -20), 1.0);
  tw.tween_property(&col, Color(1, 0.5, 0, 0), 1.0);
  tw.tween_method([&](const double& v) { via_method = v; }, 100.0, 200.0, 1.0);
  // The getter supplies the start value of 2.0, so halfway to 4.0 the setter has stored 3.0.
  tw.tween_property([&] { return stored; }, [&](const double& v) { stored = v; }, 4.0, 1.0);
  tree.iteration(0.5);
  EXPECT_EQ(p, Vec2(5, -10));
  EXPECT_NEAR(col.r, 0.5, 1e-12);
  EXPECT_NEAR(col.g, 0.25, 1e-12);
  EXPECT_NEAR(col.a, 0.5, 1e-12);
  EXPECT_NEAR(via_method, 150.0, 1e-12);
  EXPECT_NEAR(stored, 3.0, 1e-12);
}

TEST_F(TweenTest, StartValueReadWhenStepStartsUnlessFromCurrent) {
  Tween& tw = node->create_tween();
  tw.tween_interval(0.5);
  tw.tween_property(&x, 10.0, 1.0);
  x = 4.0;  // changed before the step starts: it starts from here
  Tween& tw2 = node->create_tween();
  tw2.tween_interval(0.5);
  tw2.tween_property(&y, 10.0, 1.0).from_current();  // y is 0 now
  y = 6.0;
  // The frame spends 0.5 s on each interval and 0.5 s on the step. x goes from 4 to 10 and is at
  // 7; y goes from the 0 captured earlier and is at 5, overwriting the 6.
  tree.iteration(1.0);
  EXPECT_NEAR(x, 7.0, 1e-12);
  EXPECT_NEAR(y, 5.0, 1e-12);
}

TEST_F(TweenTest, EmptyTweenFinishesOnFirstStep) {
  int finished = 0;
  node->create_tween().finished.connect([&] { ++finished; });
  // Even a frame of zero length steps the tween, and with no steps queued that is enough to finish
  // it.
  tree.iteration(0.0);
  EXPECT_EQ(finished, 1);
}

TEST_F(TweenTest, AwaitedFinishedResumesTask) {
  bool done = false;
  Tween& tw = node->create_tween();
  tw.tween_property(&x, 1.0, 0.5);
  auto body = [&]() -> Task {
    co_await tw.finished.next();
    done = true;
  };
  node->start(body());
  tree.advance(0.4);
  EXPECT_FALSE(done);
  tree.advance(0.1);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace engine
