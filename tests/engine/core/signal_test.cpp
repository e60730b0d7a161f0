/*
 * Pins down how Signal delivers: in connection order, by copy when deferred, and without touching
 * anything that has gone away. Each case builds its own signal, connects lambdas that bump a
 * counter or append to a log, emits, and compares the result with connection_count() or a
 * Connection handle. The harder cases change the signal from inside its own callback. Deferred
 * delivery and receiver nodes need a SceneTree, whose advance() runs the queued calls.
 */
#include "engine/core/signal.hpp"

#include <gtest/gtest.h>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

namespace engine {
namespace {

using Log = std::vector<std::string>;

TEST(Signal, CallsInConnectionOrderWithArguments) {
  Signal<int, const std::string&> s;
  Log log;
  s.connect([&](int n, const std::string& t) { log.push_back("a" + std::to_string(n) + t); });
  s.connect([&](int n, const std::string& t) { log.push_back("b" + std::to_string(n) + t); });
  s.emit(1, "x");
  s.emit(2, "y");
  EXPECT_EQ(log, (Log{"a1x", "b1x", "a2y", "b2y"}));
  EXPECT_EQ(s.connection_count(), 2u);
}

TEST(Signal, ConnectionDiesWithReceiverNode) {
  SceneTree tree;
  Signal<> s;
  int calls = 0;
  Node* r = tree.root()->make_child<Node>("r");
  // The receiver passed first ties the connection's lifetime to the node, so free_now() below
  // drops it without any disconnect call.
  s.connect(r, [&] { ++calls; });
  EXPECT_TRUE(s.is_connected_to(r));
  s.emit();
  r->free_now();
  s.emit();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.connection_count(), 0u);
}

TEST(Signal, OneShotRunsOnceEvenWhenReEmittedFromItself) {
  Signal<> s;
  int calls = 0;
  s.connect(
      [&] {
        ++calls;
        // The connection has to be spent before its callback runs. If it were removed only
        // afterwards, this nested emit would call the lambda again and recurse without end.
        s.emit();
      },
      CONNECT_ONE_SHOT);
  s.emit();
  s.emit();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.connection_count(), 0u);
}

TEST(Signal, DisconnectAndConnectDuringEmission) {
  Signal<> s;
  Log log;
  // Declared ahead of the first lambda, which captures it by reference. It is assigned after that
  // connect but before the emit that reads it.
  Connection second;
  s.connect([&] {
    log.push_back("first");
    second.disconnect();                        // not called in this emission
    s.connect([&] { log.push_back("late"); });  // called from the next emission
  });
  second = s.connect([&] { log.push_back("second"); });
  s.emit();
  EXPECT_EQ(log, (Log{"first"}));
  EXPECT_FALSE(second.connected());
  log.clear();
  // "first" runs again and connects another "late", which has to wait for a third emission, so
  // only the one added last time shows up here.
  s.emit();
  EXPECT_EQ(log, (Log{"first", "late"}));
}

TEST(Signal, DisconnectItselfDuringEmission) {
  Signal<int> s;
  int calls = 0;
  Connection self;
  self = s.connect([&](int) {
    ++calls;
    self.disconnect();
  });
  s.emit(1);
  s.emit(2);
  EXPECT_EQ(calls, 1);
}

TEST(Signal, DestroyedByItsOwnCallback) {
  auto s = std::make_unique<Signal<>>();
  Log log;
  s->connect([&] {
    log.push_back("a");
    // Destroys the signal while its emit() is still on the stack. Emission must notice this and
    // stop before reaching "b".
    s.reset();
  });
  s->connect([&] { log.push_back("b"); });
  s->emit();
  EXPECT_EQ(log, (Log{"a"}));
}

TEST(Signal, ScopedConnectionDisconnectsOnDestruction) {
  Signal<> s;
  int calls = 0;
  {
    ScopedConnection c = s.connect([&] { ++calls; });
    EXPECT_TRUE(c.connected());
    s.emit();
  }
  s.emit();
  EXPECT_EQ(calls, 1);
  Connection kept;
  {
    ScopedConnection c = s.connect([&] { ++calls; });
    // release() hands the connection over to a plain handle, so the end of this scope no longer
    // disconnects it and the later emit still counts.
    kept = c.release();
  }
  s.emit();
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(kept.connected());
  s.disconnect_all();
  EXPECT_FALSE(kept.connected());
}

TEST(Signal, ConnectionOutlivingSignal) {
  Connection c;
  {
    Signal<> s;
    c = s.connect([] {});
  }
  EXPECT_FALSE(c.connected());
  c.disconnect();  // harmless
}

TEST(Signal, DeferredRunsWithDeferredCallsAndCopiesArguments) {
  SceneTree tree;
  Signal<std::string> s;
  Log log;
  Node* r = tree.root()->make_child<Node>("r");
  s.connect(
      r, [&](std::string v) { log.push_back("deferred:" + v); }, CONNECT_DEFERRED);
  s.connect([&](std::string v) { log.push_back("now:" + v); });
  {
    std::string temp = "a";
    // temp dies at the end of this block, before the deferred call runs, so the queued call must
    // own a copy of the string.
    s.emit(temp);
  }
  EXPECT_EQ(log, (Log{"now:a"}));
  tree.advance(0);
  EXPECT_EQ(log, (Log{"now:a", "deferred:a"}));
}

TEST(Signal, DeferredCallDroppedWhenReceiverFreedOrDisconnected) {
  SceneTree tree;
  Signal<> s;
  int calls = 0;
  Node* r = tree.root()->make_child<Node>("r");
  s.connect(
      r, [&] { ++calls; }, CONNECT_DEFERRED);
  s.emit();
  r->free_now();
  Connection c = s.connect([&] { ++calls; }, CONNECT_DEFERRED);
  s.emit();
  // Disconnecting after the emit must also cancel the call already queued; connecting and emitting
  // alone would leave calls at 1.
  c.disconnect();
  tree.advance(0);
  EXPECT_EQ(calls, 0);
  s.connect([&] { ++calls; }, CONNECT_DEFERRED | CONNECT_ONE_SHOT);
  s.emit();
  // Both emits happen before the queue is run. The first uses up the one-shot connection, so only
  // one call is queued.
  s.emit();
  tree.advance(0);
  EXPECT_EQ(calls, 1);
}

TEST(Signal, DisconnectReceiverRemovesOnlyItsConnections) {
  SceneTree tree;
  Signal<> s;
  Node* a = tree.root()->make_child<Node>("a");
  Node* b = tree.root()->make_child<Node>("b");
  int ca = 0, cb = 0;
  s.connect(a, [&] { ++ca; });
  s.connect(a, [&] { ++ca; });
  s.connect(b, [&] { ++cb; });
  s.disconnect_receiver(a);
  s.emit();
  EXPECT_EQ(ca, 0);
  EXPECT_EQ(cb, 1);
}

}  // namespace
}  // namespace engine
