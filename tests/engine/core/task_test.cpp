/*
 * Checks when coroutine tasks run, what they receive from the things they await, and that freeing
 * the owning node destroys their frames without resuming them. A body is started on a node, runs
 * at once up to its first real suspension, and is then moved on by advancing the tree, emitting a
 * signal or resolving a Completion. Progress goes to a log, where a Mark local adds an entry when
 * its frame is destroyed, so the order of entries tells both what ran and when it was cleaned up.
 */
#include "engine/core/task.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Writes to the log when destroyed: shows a coroutine frame was destroyed, not leaked.
struct Mark {
  Log* log;
  std::string what;
  ~Mark() { log->push_back("~" + what); }
};

struct TaskTest : ::testing::Test {
  TaskTest() { tree.use_fake_clock(); }
  Log log;  // outlives the tree, whose nodes write to it
  SceneTree tree;
  Node* node(const std::string& n = "n") { return tree.root()->make_child<Node>(n); }
};

TEST_F(TaskTest, RunsUntilFirstSuspensionThenOnWaits) {
  Node* n = node();
  auto body = [](SceneTree& t, Log& log) -> Task {
    log.push_back("start");
    co_await t.wait(0.5);
    log.push_back("half");
    co_await t.next_frame();
    log.push_back("frame");
    co_await t.next_physics_frame();
    log.push_back("physics");
  };
  n->start(body(tree, log));
  EXPECT_EQ(log, (Log{"start"}));
  EXPECT_EQ(n->running_tasks(), 1);
  tree.advance(0.45);
  EXPECT_EQ(log.size(), 1u);
  // 0.45 s and 0.05 s add up to the 0.5 s wait, so the coroutine resumes in this call and not
  // before.
  tree.advance(0.05);
  EXPECT_EQ(log, (Log{"start", "half"}));
  tree.advance(1.0 / 60.0);
  EXPECT_EQ(log, (Log{"start", "half", "frame"}));
  tree.advance(1.0 / 60.0);
  EXPECT_EQ(log.back(), "physics");
  // A task that has run to its end is dropped from the node's count without any explicit cleanup.
  EXPECT_EQ(n->running_tasks(), 0);
}

TEST_F(TaskTest, FreedNodeDestroysSuspendedCoroutineNeverResumed) {
  Node* n = node();
  Completion<int> reply;
  Signal<> sig;
  auto body = [](Future<int> f, Signal<>& s, Log& log) -> Task {
    // As a local of the coroutine, it lives in the frame and logs on both normal completion and
    // destruction while suspended.
    Mark m{&log, "frame"};
    int v = co_await f;
    log.push_back("resumed " + std::to_string(v));
    co_await s;
    log.push_back("after signal");
  };
  n->start(body(reply.future(), sig, log));
  n->free_now();
  EXPECT_EQ(log, (Log{"~frame"}));
  reply.resolve(7);  // nobody left to resume
  sig.emit();
  EXPECT_EQ(log, (Log{"~frame"}));
  // The only future was the coroutine's own parameter, so it went away with the frame.
  EXPECT_TRUE(reply.abandoned());
}

TEST_F(TaskTest, FreedMidWaitThroughEveryAwaitable) {
  enum Kind { WAIT, REAL, FRAME, PHYSICS, SIGNAL, TWEEN, CHILD_TASK };
  for (Kind k : {WAIT, REAL, FRAME, PHYSICS, SIGNAL, TWEEN, CHILD_TASK}) {
    SceneTree t;
    Log l;
    Node* n = t.root()->make_child<Node>("n");
    Signal<int> sig;
    // Made by the tree and not by the node, so the tween goes on after the node is freed and its
    // finished signal can still try to resume the coroutine.
    Tween& tw = t.create_tween();
    tw.tween_interval(0.1);
    auto child = [](SceneTree& tr, Log& lg) -> Task {
      Mark m{&lg, "child"};
      co_await tr.wait(0.1);
      lg.push_back("child resumed");
    };
    // The captures live in the lambda object, not in the coroutine frame. body must therefore stay
    // alive as long as the coroutine may still use t, l, sig or tw.
    auto body = [&](Kind kind) -> Task {
      Mark m{&l, "frame"};
      switch (kind) {
        case WAIT:
          co_await t.wait(0.1);
          break;
        case REAL:
          co_await t.wait_real(0.1);
          break;
        case FRAME:
          co_await t.next_frame();
          break;
        case PHYSICS:
          co_await t.next_physics_frame();
          break;
        case SIGNAL:
          co_await sig.next();
          break;
        case TWEEN:
          co_await tw.finished;
          break;
        case CHILD_TASK:
          co_await child(t, l);
          break;
      }
      l.push_back("resumed");
    };
    n->start(body(k));
    n->free_now();
    sig.emit(1);
    // Together with the emit above, this sets off whatever was awaited: 30 frames of 1/60 s make
    // 0.5 s, well past the 0.1 s waits. A leftover registration would show as "resumed" or touch a
    // destroyed frame.
    for (int i = 0; i < 30; ++i) t.iteration(1.0 / 60.0);
    SCOPED_TRACE(k);
    // The child's frame goes first and the awaiting parent's after it, and neither gets to log a
    // resumption.
    if (k == CHILD_TASK)
      EXPECT_EQ(l, (Log{"~child", "~frame"}));
    else
      EXPECT_EQ(l, (Log{"~frame"}));
  }
}

// A future held outside the coroutine (a member, a local of the caller) and awaited by name: the
// coroutine freed mid-wait leaves nothing in the completion, so resolving it later (as a wipe
// tween's end does) resumes no destroyed frame; one that ended normally is not resumed again.
TEST_F(TaskTest, FreedWhileAwaitingAFutureHeldElsewhere) {
  struct Case {
    bool free_first;
    Log want;
  };
  // When freed first, only the destructor logs. Otherwise resolve() resumes the body, which logs
  // "resumed" and then ends, destroying its frame before resolve() returns.
  const Case cases[] = {{true, {"~frame"}}, {false, {"resumed", "~frame"}}};
  for (const Case& c : cases) {
    Log l;
    Completion<void> done;
    Future<void> held = done.future();
    Node* n = node();
    auto body = [](Future<void>& f, Log& lg) -> Task {
      Mark m{&lg, "frame"};
      co_await f;
      lg.push_back("resumed");
    };
    n->start(body(held, l));
    EXPECT_TRUE(done.has_waiters());
    if (c.free_first) {
      n->free_now();
      // held is still alive here, so the waiter must have been removed by the destruction of the
      // frame and not by that of the future.
      EXPECT_FALSE(done.has_waiters());
    }
    done.resolve();
    EXPECT_FALSE(done.has_waiters());
    EXPECT_EQ(l, c.want);
    if (!c.free_first) n->free_now();
  }
}

TEST_F(TaskTest, CoroutineFreeingItsOwnNodeStopsAtNextSuspension) {
  Node* n = node();
  auto body = [](Node* self, SceneTree& t, Log& log) -> Task {
    Mark m{&log, "frame"};
    co_await t.wait(0.1);
    // The frame has to survive this call because the code after it still uses log and t. It is
    // destroyed at the next co_await, so the second wait never resumes.
    self->free_now();  // the node goes while its coroutine runs
    log.push_back("still running");
    co_await t.wait(0.1);
    log.push_back("never");
  };
  n->start(body(n, tree, log));
  tree.advance(0.5);
  EXPECT_EQ(log, (Log{"still running", "~frame"}));
}

TEST_F(TaskTest, CoroutineFreeingItsNodeFromChildTask) {
  Node* n = node();
  auto child = [](Node* self, Log& log) -> Task {
    Mark m{&log, "child"};
    // Frees the node while two frames are active, the child's and the parent awaiting it. The
    // child still finishes and logs "~child", then the parent is destroyed where it waits instead
    // of being resumed.
    self->free_now();
    co_return;
  };
  auto body = [&](Node* self) -> Task {
    Mark m{&log, "frame"};
    co_await child(self, log);
    log.push_back("never");
  };
  n->start(body(n));
  EXPECT_EQ(log, (Log{"~child", "~frame"}));
}

TEST_F(TaskTest, FinishingSynchronouslyLeavesNothing) {
  Node* n = node();
  auto body = [](Log& log) -> Task {
    Mark m{&log, "frame"};
    // Awaiting a future that is already resolved does not suspend, so the whole body finishes
    // inside start() without any tree step.
    co_await Future<void>::resolved();
    co_await Future<int>::resolved(3);
    log.push_back("done");
  };
  n->start(body(log));
  EXPECT_EQ(log, (Log{"done", "~frame"}));
  EXPECT_EQ(n->running_tasks(), 0);
}

TEST_F(TaskTest, NestedTasksRunInSequence) {
  Node* n = node();
  auto leaf = [](SceneTree& t, Log& log, std::string name) -> Task {
    log.push_back(name + "<");
    co_await t.wait(0.1);
    log.push_back(name + ">");
  };
  auto body = [&]() -> Task {
    co_await leaf(tree, log, "a");
    co_await leaf(tree, log, "b");
    log.push_back("end");
  };
  n->start(body());
  // "b" starts in the same step in which "a" ends, but its own 0.1 s begins only then, so "b>"
  // needs the second advance.
  tree.advance(0.1);
  EXPECT_EQ(log, (Log{"a<", "a>", "b<"}));
  tree.advance(0.1);
  EXPECT_EQ(log, (Log{"a<", "a>", "b<", "b>", "end"}));
  EXPECT_EQ(n->running_tasks(), 0);
}

TEST_F(TaskTest, SignalValuesAndTupleResults) {
  Node* n = node();
  Signal<int, std::string> pair;
  Signal<double> one;
  auto body = [&]() -> Task {
    // A signal with two arguments yields something that unpacks into both; with one argument, as
    // below, the await gives the plain value.
    auto [i, s] = co_await pair;
    double d = co_await one.next();
    log.push_back(std::to_string(i) + s + std::to_string(static_cast<int>(d)));
  };
  n->start(body());
  pair.emit(4, "x");
  // pair.emit() resumed the coroutine up to its second await before returning, so it is already
  // listening to this signal.
  one.emit(9.0);
  EXPECT_EQ(log, (Log{"4x9"}));
}

TEST_F(TaskTest, NextCatchesEmissionBeforeAwait) {
  Node* n = node();
  Signal<> sig;
  auto body = [&]() -> Task {
    // The subscription begins with the call to next() and not at co_await, which lets the future
    // hold an emission made in between.
    Future<void> f = sig.next();
    sig.emit();  // emitted before co_await: still seen
    co_await f;
    log.push_back("seen");
  };
  n->start(body());
  EXPECT_EQ(log, (Log{"seen"}));
}

TEST_F(TaskTest, WaitModesAgainstPause) {
  struct Case {
    WaitMode mode;
    double scale;
    bool paused;
    int frames_to_resume;  // frames of 1/60 s for a 0.1 s wait
  };
  // A 0.1 s wait is 6 frames of 1/60 s. At double time scale the Pausable and Always modes need 3,
  // while Real ignores the scale and still needs 6. Pause holds back only the Pausable mode; -1
  // means it did not resume at all.
  const Case cases[] = {
      {WaitMode::Pausable, 1.0, false, 6}, {WaitMode::Pausable, 2.0, false, 3},
      {WaitMode::Pausable, 1.0, true, -1}, {WaitMode::Always, 1.0, true, 6},
      {WaitMode::Always, 2.0, true, 3},    {WaitMode::Real, 2.0, true, 6},
  };
  for (const auto& c : cases) {
    SceneTree t;
    t.set_time_scale(c.scale);
    t.set_paused(c.paused);
    bool done = false;
    auto body = [&]() -> Task {
      co_await t.wait(0.1, c.mode);
      done = true;
    };
    t.root()->start(body());
    int frames = 0;
    // The cap of 30 frames ends the loop in the paused case, which would otherwise never finish.
    while (!done && frames < 30) {
      t.iteration(1.0 / 60.0);
      ++frames;
    }
    SCOPED_TRACE(static_cast<int>(c.mode) * 100 + frames);
    EXPECT_EQ(done ? frames : -1, c.frames_to_resume);
  }
}

TEST(Future, ResolveWakesEveryWaiterOnceAndKeepsValue) {
  SceneTree tree;
  Completion<std::string> c;
  Log log;
  auto body = [&](std::string who) -> Task {
    std::string v = co_await c.future();
    log.push_back(who + v);
  };
  tree.root()->start(body("a"));
  tree.root()->start(body("b"));
  EXPECT_TRUE(c.has_waiters());
  c.resolve("!");
  c.resolve("?");  // ignored
  EXPECT_EQ(log, (Log{"a!", "b!"}));
  // A future taken after the completion was resolved is ready at once and holds the first value,
  // not the second.
  Future<std::string> late = c.future();
  ASSERT_TRUE(late.ready());
  EXPECT_EQ(*late.value(), "!");
  Future<int> empty;
  EXPECT_FALSE(empty.ready());
}

TEST(Future, TaskOwnedByTreeRootDiesWithTree) {
  Log log;
  Completion<void> never;
  {
    SceneTree tree;
    auto body = [&]() -> Task {
      Mark m{&log, "frame"};
      co_await never.future();
    };
    // body is destroyed before tree, yet the frame is destroyed safely afterwards: the Mark holds
    // its own pointer to log and does not go through the lambda's captures.
    tree.start(body());
  }
  EXPECT_EQ(log, (Log{"~frame"}));
  // The completion outlives the tree, so resolving it must find no waiter left behind by the
  // destroyed frame.
  never.resolve();
}

}  // namespace
}  // namespace engine
