/*
 * Drives one node through a coroutine, a three-step tween and a repeating timer on the same fake
 * clock, to show that the templates compile and cooperate. Each resumption of the coroutine leaves
 * a different value in steps, which tells how far it got.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/tween.hpp"

namespace engine {
namespace {

struct Mover : Node {
  Vec2 pos;
  Color col;
  double x = 0;
  int steps = 0;
  Signal<int, std::string> fired;
  Task run(SceneTree& t) {
    co_await t.wait(0.5);
    steps = 1;
    auto [n, s] = co_await fired.next();
    steps = n;
    co_await t.next_frame();
    steps = 100;
  }
};

TEST(CoreSmoke, EverythingInstantiates) {
  SceneTree tree;
  tree.use_fake_clock();
  auto* m = tree.root()->make_child<Mover>();
  m->start(m->run(tree));
  auto& tw = m->create_tween();
  tw.tween_property(&m->pos, Vec2(10, 0), 1.0);
  tw.parallel().tween_property(&m->col, Color(1, 0, 0), 1.0).set_trans(Trans::Sine);
  tw.tween_method([m](double v) { m->x = v; }, 0.0, 5.0, 1.0);
  auto* t = m->make_child<Timer>(0.25);
  int hits = 0;
  t->timeout.connect(m, [&] { ++hits; });
  t->start();
  tree.advance(0.6);
  EXPECT_EQ(m->steps, 1);
  m->fired.emit(7, "x");
  // The emission resumes the coroutine before emit() returns, so steps is already 7 here.
  EXPECT_EQ(m->steps, 7);
  tree.advance(2.0);
  EXPECT_EQ(m->steps, 100);
  EXPECT_NEAR(m->pos.x, 10, 1e-9);
  EXPECT_NEAR(m->x, 5, 1e-9);
  // 0.6 s and 2.0 s make 2.6 s, which holds ten whole periods of 0.25 s.
  EXPECT_EQ(hits, 10);
}

}  // namespace
}  // namespace engine
