/*
 * Checks the frame loop of the scene tree: the order of its phases, which nodes run while paused,
 * how fixed steps are derived from frame time, and what happens when nodes are added, removed or
 * freed in the middle of a frame. Ticker nodes log their process and physics calls, and on_process
 * lets a test change the tree while it is being walked. Frames are driven by hand with chosen
 * lengths through iteration() or advance(). The final test covers log capture, which is separate
 * from the tree.
 */
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/tween.hpp"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Records process and physics calls; optional actions run inside process.
struct Ticker : Node {
  Ticker(std::string n, Log* log) : Node(std::move(n)), _log(log) {}
  void process(double) override {
    // The entry is written before the action runs, so it is there even when the action removes or
    // frees nodes.
    _log->push_back("p:" + name());
    if (on_process) on_process();
  }
  void physics_process(double) override { _log->push_back("f:" + name()); }
  std::function<void()> on_process;
  Log* _log;
};

struct SceneTreeTest : ::testing::Test {
  SceneTreeTest() { tree.use_fake_clock(); }
  Log log;  // outlives the tree, whose nodes write to it
  SceneTree tree;
  Ticker* ticker(Node* parent, const std::string& n) { return parent->make_child<Ticker>(n, &log); }
  // Filters by the first letter: 'p' for process, 'f' for physics. The two kinds run in separate
  // phases, so each order can be checked alone. Lines must not be empty.
  Log only(char kind) const {
    Log out;
    for (const auto& l : log)
      if (l[0] == kind) out.push_back(l);
    return out;
  }
};

TEST_F(SceneTreeTest, ProcessesPreOrderParentsBeforeChildren) {
  Ticker* a = ticker(tree.root(), "A");
  Ticker* b = ticker(a, "B");
  ticker(b, "C");
  ticker(a, "D");
  ticker(tree.root(), "E");
  // A frame of 1/60 s makes one fixed step, so each node shows up once in either list.
  tree.iteration(1.0 / 60.0);
  EXPECT_EQ(only('p'), (Log{"p:A", "p:B", "p:C", "p:D", "p:E"}));
  EXPECT_EQ(only('f'), (Log{"f:A", "f:B", "f:C", "f:D", "f:E"}));
  log.clear();
  // Puts B with its child C behind D, and the walk follows the new order.
  a->move_child(b, 1);
  b->set_processing(false);
  tree.iteration(1.0 / 60.0);
  EXPECT_EQ(only('p'), (Log{"p:A", "p:D", "p:C", "p:E"}));  // only B itself is off
  EXPECT_EQ(only('f'), (Log{"f:A", "f:D", "f:B", "f:C", "f:E"}));
  log.clear();
  b->set_physics_processing(false);
  tree.iteration(1.0 / 60.0);
  EXPECT_EQ(only('f'), (Log{"f:A", "f:D", "f:C", "f:E"}));
}

TEST_F(SceneTreeTest, IterationRunsPhasesInOrder) {
  Ticker* a = ticker(tree.root(), "A");
  tree.set_input_hook([&](double) { log.push_back("input"); });
  tree.set_physics_hook([&](double) { log.push_back("physics-hook"); });
  tree.set_draw_hook([&] { log.push_back("draw"); });
  auto* timer = a->make_child<Timer>(1.0 / 60.0, true);
  // The timer still fires with its own processing off, which shows that the tree runs timers in a
  // phase of their own after the process calls.
  timer->set_processing(false);
  timer->set_physics_processing(false);
  timer->timeout.connect([&] { log.push_back("timer"); });
  timer->start();
  a->create_tween().tween_callback([&] { log.push_back("tween"); });
  tree.process_frame.connect([&] { log.push_back("process_frame"); });
  a->on_process = [&] {
    tree.call_deferred([&] { log.push_back("deferred"); });
    // The free is requested after the deferred call is queued, and it is carried out after that
    // call has run but before drawing.
    a->queue_free();
    a->tree_exiting.connect([&] { log.push_back("freed"); });
  };
  tree.iteration(1.0 / 60.0);
  EXPECT_EQ(log, (Log{"input", "f:A", "physics-hook", "process_frame", "p:A", "timer", "tween",
                      "deferred", "freed", "draw"}));
}

TEST_F(SceneTreeTest, PauseModesTable) {
  struct Case {
    ProcessMode parent;
    ProcessMode child;
    bool runs_unpaused;
    bool runs_paused;
  };
  // A child's own mode wins, and Inherit takes the parent's. So an Always child runs even under a
  // Disabled parent, while an inheriting child stops with it.
  const Case cases[] = {
      {ProcessMode::Inherit, ProcessMode::Inherit, true, false},
      {ProcessMode::Pausable, ProcessMode::Inherit, true, false},
      {ProcessMode::WhenPaused, ProcessMode::Inherit, false, true},
      {ProcessMode::Always, ProcessMode::Inherit, true, true},
      {ProcessMode::Disabled, ProcessMode::Inherit, false, false},
      {ProcessMode::Always, ProcessMode::Pausable, true, false},
      {ProcessMode::Disabled, ProcessMode::Always, true, true},
      {ProcessMode::Pausable, ProcessMode::WhenPaused, false, true},
      {ProcessMode::Always, ProcessMode::Disabled, false, false},
  };
  for (const auto& c : cases) {
    SceneTree t;
    Log l;
    Node* p = t.root()->make_child<Node>("P");
    p->process_mode = c.parent;
    auto* child = p->make_child<Ticker>("C", &l);
    child->process_mode = c.child;
    t.iteration(1.0 / 60.0);
    SCOPED_TRACE(static_cast<int>(c.parent) * 10 + static_cast<int>(c.child));
    EXPECT_EQ(child->can_process(), c.runs_unpaused);
    // A node that may run logs two entries per frame, one from physics and one from process.
    EXPECT_EQ(l.size(), c.runs_unpaused ? 2u : 0u);
    l.clear();
    t.set_paused(true);
    t.iteration(1.0 / 60.0);
    EXPECT_EQ(child->can_process(), c.runs_paused);
    EXPECT_EQ(l.size(), c.runs_paused ? 2u : 0u);
  }
}

TEST_F(SceneTreeTest, FreeNowDuringIterationSkipsTheFreedNodes) {
  Ticker* a = ticker(tree.root(), "A");
  Ticker* b = ticker(tree.root(), "B");
  ticker(b, "B1");
  ticker(tree.root(), "C");
  // B and its child are destroyed while the walk is still under way. It has to pass over both
  // without touching them and go on to C.
  a->on_process = [&] { b->free_now(); };
  tree.iteration(1.0 / 60.0);
  EXPECT_EQ(only('p'), (Log{"p:A", "p:C"}));
  EXPECT_EQ(tree.root()->find("B1"), nullptr);
}

TEST_F(SceneTreeTest, QueueFreeDuringIterationStillProcessesThisFrame) {
  Ticker* a = ticker(tree.root(), "A");
  Ticker* b = ticker(tree.root(), "B");
  WeakRef<Node> wb(b);
  a->on_process = [&] {
    // A runs again in the second frame, when b is already gone; the weak reference keeps it from
    // using a dangling pointer.
    if (wb) b->queue_free();
  };
  b->on_process = [&] { b->queue_free(); };  // freeing itself is fine too
  tree.iteration(1.0 / 60.0);
  EXPECT_EQ(only('p'), (Log{"p:A", "p:B"}));
  EXPECT_FALSE(wb);
  log.clear();
  tree.iteration(1.0 / 60.0);
  EXPECT_EQ(only('p'), (Log{"p:A"}));
}

TEST_F(SceneTreeTest, NodesAddedDuringIterationStartNextFrame) {
  Ticker* a = ticker(tree.root(), "A");
  int added = 0;
  a->on_process = [&] {
    // The counter lets this happen once; otherwise each frame would add another node.
    if (added++ == 0) ticker(tree.root(), "N");
  };
  tree.iteration(1.0 / 60.0);
  EXPECT_EQ(only('p'), (Log{"p:A"}));
  log.clear();
  tree.iteration(1.0 / 60.0);
  EXPECT_EQ(only('p'), (Log{"p:A", "p:N"}));
}

TEST_F(SceneTreeTest, RemovedDuringIterationIsNotProcessed) {
  Ticker* a = ticker(tree.root(), "A");
  Ticker* b = ticker(tree.root(), "B");
  std::unique_ptr<Node> held;
  a->on_process = [&] {
    // b is set to null as it is handed over, so the second frame does not remove it again. held
    // keeps the node alive past the walk.
    if (b) held = tree.root()->remove_child(std::exchange(b, nullptr));
  };
  tree.iteration(1.0 / 60.0);
  EXPECT_EQ(only('p'), (Log{"p:A"}));
  held.reset();  // destroying a detached node is safe too
  tree.iteration(1.0 / 60.0);
}

TEST_F(SceneTreeTest, FixedStepsFollowAccumulatorAndSpeed) {
  struct Case {
    int ticks;
    double scale;
    double frame;
    int frames;
    uint64_t steps;
  };
  // The frames of each row add up to one second, so the step count is ticks times scale: 60 * 0.5
  // = 30. Rounding in sums such as 144 frames of 1/144 s must not lose a step.
  const Case cases[] = {
      {60, 1.0, 1.0 / 60.0, 60, 60},   {60, 1.0, 1.0 / 30.0, 30, 60},
      {60, 1.0, 1.0 / 120.0, 120, 60}, {60, 2.0, 1.0 / 60.0, 60, 120},
      {60, 0.5, 1.0 / 60.0, 60, 30},   {30, 1.0, 1.0 / 60.0, 60, 30},
      {60, 0.0, 1.0 / 60.0, 60, 0},    {60, 1.0, 1.0 / 144.0, 144, 60},
  };
  for (const auto& c : cases) {
    SceneTree t;
    t.set_physics_ticks_per_second(c.ticks);
    t.set_time_scale(c.scale);
    double seen = 0;
    struct Phys : Node {
      double* seen;
      explicit Phys(double* s) : seen(s) {}
      void physics_process(double dt) override { *seen += dt; }
    };
    t.root()->make_child<Phys>(&seen);
    for (int i = 0; i < c.frames; ++i) t.iteration(c.frame);
    SCOPED_TRACE(c.frames * 1000 + c.scale * 10);
    EXPECT_EQ(t.physics_step_count(), c.steps);
    // Time scale changes how many steps run, not their length. At scale 2 there are 120 steps of
    // 1/60 s, which add up to 2 s.
    EXPECT_NEAR(seen, c.steps / static_cast<double>(c.ticks), 1e-9);
    EXPECT_NEAR(t.game_time(), c.scale, 1e-9);
  }
}

TEST_F(SceneTreeTest, FixedStepsCappedPerFrame) {
  tree.set_max_physics_steps_per_frame(4);
  tree.iteration(1.0);
  // A whole second would call for many more steps, but the cap stops at 4.
  EXPECT_EQ(tree.physics_step_count(), 4u);
  EXPECT_LT(tree.physics_fraction(), 1.0);
  tree.iteration(1.0 / 60.0);
  // The backlog is dropped and not caught up later: a normal frame adds at most two steps, and the
  // fraction above stays below one step.
  EXPECT_LE(tree.physics_step_count(), 6u);
}

TEST_F(SceneTreeTest, ProcessGetsScaledFrameTime) {
  struct Acc : Node {
    double total = 0;
    void process(double dt) override { total += dt; }
  };
  auto* acc = tree.root()->make_child<Acc>();
  tree.set_time_scale(3.0);
  tree.advance(0.5);
  // Nodes see 0.5 * 3 = 1.5 s, while the clock moves by the unscaled 0.5 s.
  EXPECT_NEAR(acc->total, 1.5, 1e-9);
  EXPECT_NEAR(tree.clock().ticks_usec(), 500000, 1);
}

TEST_F(SceneTreeTest, DeferredCallsRunInOrderIncludingNestedOnes) {
  Node* a = tree.root()->make_child<Node>("a");
  Log order;
  tree.call_deferred([&] {
    order.push_back("1");
    // A call queued from inside another goes to the back of the same queue, so it runs after "2"
    // but still within this frame.
    tree.call_deferred([&] { order.push_back("3"); });
  });
  a->call_deferred([&] { order.push_back("2"); });
  Node* b = tree.root()->make_child<Node>("b");
  // A call deferred through a node is tied to that node's life: b is freed before the frame ends,
  // so it is dropped.
  b->call_deferred([&] { order.push_back("never"); });
  b->free_now();
  EXPECT_TRUE(order.empty());
  tree.advance(0);
  EXPECT_EQ(order, (Log{"1", "2", "3"}));
}

TEST_F(SceneTreeTest, CurrentTreeAndQuit) {
  EXPECT_EQ(SceneTree::current(), &tree);
  {
    // The newest tree becomes the current one, and its destruction gives the place back to the
    // tree before it.
    SceneTree inner;
    EXPECT_EQ(SceneTree::current(), &inner);
  }
  EXPECT_EQ(SceneTree::current(), &tree);
  EXPECT_FALSE(tree.quit_requested());
  tree.quit(3);
  EXPECT_TRUE(tree.quit_requested());
  EXPECT_EQ(tree.exit_code(), 3);
}

TEST_F(SceneTreeTest, DestroyingTreeExitsAllNodes) {
  // Declared outside the block because the nodes write to it while their tree is being destroyed.
  Log l;
  {
    SceneTree t;
    struct Exit : Node {
      Log* l;
      explicit Exit(Log* x) : l(x) {}
      void exit_tree() override { l->push_back("exit"); }
    };
    // The second node is a child of the first, so the count of 2 shows that nested nodes are told
    // as well.
    t.root()->make_child<Exit>(&l)->make_child<Exit>(&l);
  }
  EXPECT_EQ(l.size(), 2u);
}

TEST(LogCapture, CollectsLinesExactly) {
  LogCapture outer;
  {
    LogCapture cap;
    print_line("GameState: gagal menyimpan progres ke /x");
    print_error("oops");
    EXPECT_TRUE(cap.has_line("GameState: gagal menyimpan progres ke /x"));
    // has_line() wants the complete line, whereas contains() accepts a part of one. Errors are
    // found among the lines and are also listed on their own.
    EXPECT_FALSE(cap.has_line("GameState"));
    EXPECT_TRUE(cap.contains("oops"));
    EXPECT_EQ(cap.errors(), (std::vector<std::string>{"oops"}));
    cap.clear();
    EXPECT_TRUE(cap.lines().empty());
  }
  print_line("after");
  // While the inner capture was alive it took the lines for itself, so the outer one holds just
  // what came afterwards.
  EXPECT_EQ(outer.lines(), (std::vector<std::string>{"after"}));
}

}  // namespace
}  // namespace engine
