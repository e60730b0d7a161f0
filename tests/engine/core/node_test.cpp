/*
 * Checks the life of a node: entering and leaving a tree, being moved, found, grouped and freed.
 * Probe nodes write their callbacks into a shared log, and the tests compare that log with the
 * exact expected order. Ownership runs through the tree: a parent owns its children,
 * remove_child() hands a child back as a unique_ptr, and raw pointers or WeakRefs only observe.
 * Queued frees are carried out by advancing the tree.
 */
#include "engine/core/node.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Records its callbacks as "<event>:<name>".
struct Probe : Node {
  Probe(std::string n, Log* log) : Node(std::move(n)), _log(log) {}
  // The base part of the node is still intact while this body runs, so name() can be used.
  ~Probe() override { _log->push_back("dtor:" + name()); }
  void enter_tree() override { _log->push_back("enter:" + name()); }
  void ready() override { _log->push_back("ready:" + name()); }
  void exit_tree() override { _log->push_back("exit:" + name()); }
  Log* _log;
};

struct NodeTest : ::testing::Test {
  Log log;  // outlives the tree, whose nodes write to it
  SceneTree tree;
  Probe* probe(Node* parent, const std::string& n) { return parent->make_child<Probe>(n, &log); }
};

TEST_F(NodeTest, EnterReadyExitOrder) {
  auto sub = std::make_unique<Probe>("A", &log);
  // make_child() returns the new child, so the chained call puts C under B, while D goes under A.
  sub->make_child<Probe>("B", &log)->make_child<Probe>("C", &log);
  sub->make_child<Probe>("D", &log);
  EXPECT_TRUE(log.empty());  // outside a tree nothing is called
  Node* a = tree.root()->add_child(std::move(sub));
  // Parents enter before their children, but a node becomes ready after its children: C, then B,
  // then D, and A last. So ready() can count on the whole subtree.
  EXPECT_EQ(log, (Log{"enter:A", "enter:B", "enter:C", "enter:D", "ready:C", "ready:B", "ready:D",
                      "ready:A"}));
  log.clear();
  std::unique_ptr<Node> out = tree.root()->remove_child(a);
  // Leaving runs in exactly the reverse of the entering order, so children go before their parent.
  EXPECT_EQ(log, (Log{"exit:D", "exit:C", "exit:B", "exit:A"}));
  EXPECT_FALSE(out->inside_tree());
  log.clear();
  tree.root()->add_child(std::move(out));
  EXPECT_EQ(log, (Log{"enter:A", "enter:B", "enter:C", "enter:D"}));  // ready runs once
}

TEST_F(NodeTest, TreeExitingSignalAfterExitTree) {
  Probe* a = probe(tree.root(), "A");
  a->tree_exiting.connect(
      [&] { log.push_back(std::string("exiting:") + (a->inside_tree() ? "in" : "out")); });
  a->tree_exited.connect(
      [&] { log.push_back(std::string("exited:") + (a->inside_tree() ? "in" : "out")); });
  log.clear();
  a->free_now();
  // tree_exiting fires while the node still counts as inside, tree_exited once it is detached, and
  // the destructor comes last. The handlers can therefore still use the node.
  EXPECT_EQ(log, (Log{"exit:A", "exiting:in", "exited:out", "dtor:A"}));
}

TEST_F(NodeTest, ChildrenOrderAndMoves) {
  Node* r = tree.root();
  Node* a = r->make_child<Node>("a");
  Node* b = r->make_child<Node>("b");
  Node* c = r->make_child<Node>("c");
  EXPECT_EQ(r->child_count(), 3);
  EXPECT_EQ(r->get_child(0), a);
  // Negative indices count from the end, and an index past the end gives null.
  EXPECT_EQ(r->get_child(-1), c);
  EXPECT_EQ(r->get_child(3), nullptr);
  r->move_child(c, 0);
  EXPECT_EQ(r->get_child(0), c);
  EXPECT_EQ(r->get_child(1), a);
  r->move_child(c, -1);
  EXPECT_EQ(r->get_child(2), c);
  EXPECT_EQ(b->index(), 1);
  // b has no children, so this passes null, which is answered with null.
  EXPECT_EQ(r->remove_child(b->get_child(0)), nullptr);
  Node* d = a->make_child<Node>("d");
  d->reparent(c);
  EXPECT_EQ(d->parent(), c);
  EXPECT_TRUE(d->inside_tree());
  EXPECT_TRUE(r->is_ancestor_of(d));
  EXPECT_FALSE(a->is_ancestor_of(d));
  a->reparent(a);  // refused
  EXPECT_EQ(a->parent(), r);
}

TEST_F(NodeTest, FindAndPaths) {
  struct Special : Node {
    using Node::Node;
  };
  Node* ui = tree.root()->make_child<Node>("UI");
  Node* panel = ui->make_child<Node>("Panel");
  auto* ok = panel->make_child<Special>("Ok");
  ui->make_child<Node>("Ok");  // later in pre-order than the nested one
  EXPECT_EQ(tree.root()->find("Ok"), ok);
  EXPECT_EQ(tree.root()->find_as<Special>("Ok"), ok);
  EXPECT_EQ(tree.root()->find_as<Special>("Panel"), nullptr);
  EXPECT_EQ(tree.root()->find("Nope"), nullptr);
  EXPECT_EQ(ui->find("UI"), nullptr);  // only below
  EXPECT_EQ(ui->get_node("Panel/Ok"), ok);
  // Each ".." climbs one parent: Ok to Panel, then to UI. An absolute path must begin with the
  // root's own name, so "/nope/UI" finds nothing.
  EXPECT_EQ(ok->get_node("../.."), ui);
  EXPECT_EQ(ok->get_node("/root/UI"), ui);
  EXPECT_EQ(ok->get_node("/nope/UI"), nullptr);
  EXPECT_EQ(ok->get_node_as<Special>("."), ok);
  EXPECT_EQ(ok->path(), "/root/UI/Panel/Ok");
}

TEST_F(NodeTest, GroupsAndMetadata) {
  Node* a = tree.root()->make_child<Node>("a");
  Node* b = a->make_child<Node>("b");
  Node* c = tree.root()->make_child<Node>("c");
  c->add_to_group("enemy");
  b->add_to_group("enemy");
  // Joining a group twice leaves one membership, as the size check below shows.
  b->add_to_group("enemy");
  a->add_to_group("ui");
  // c joined first, yet b is listed first, because the result follows the tree and not the order
  // of joining.
  EXPECT_EQ(tree.get_nodes_in_group("enemy"), (std::vector<Node*>{b, c}));  // tree order
  EXPECT_EQ(tree.first_node_in_group("ui"), a);
  EXPECT_EQ(b->groups().size(), 1u);
  b->remove_from_group("enemy");
  EXPECT_FALSE(b->in_group("enemy"));
  int called = 0;
  tree.call_group("enemy", [&](Node* n) {
    ++called;
    EXPECT_EQ(n, c);
  });
  EXPECT_EQ(called, 1);

  EXPECT_EQ(a->meta("k"), nullptr);
  a->set_meta("k", Json{{"x", 1}});
  // meta() returns a pointer that is null for a missing key, so it is checked before being
  // dereferenced.
  ASSERT_NE(a->meta("k"), nullptr);
  EXPECT_EQ((*a->meta("k"))["x"], 1);
  a->set_meta("k", 5);
  EXPECT_EQ(*a->meta("k"), 5);
  EXPECT_TRUE(a->has_meta("k"));
  a->remove_meta("k");
  EXPECT_FALSE(a->has_meta("k"));
}

TEST_F(NodeTest, WeakRefSeesFrees) {
  Probe* a = probe(tree.root(), "A");
  Probe* b = probe(a, "B");
  WeakRef<Probe> wa(a);
  WeakRef<Node> wb = weak<Node>(b);
  // A reference to a derived type converts to one of its base and keeps following the same node.
  WeakRef<Node> from_derived = wa;
  EXPECT_TRUE(wa);
  EXPECT_EQ(wb.get(), b);
  EXPECT_EQ(from_derived.get(), a);
  std::unique_ptr<Node> held = tree.root()->remove_child(a);
  EXPECT_TRUE(wa.valid());  // detached is not freed
  // Destroying the detached A also destroys its child B, so the references to both turn null.
  held.reset();
  EXPECT_FALSE(wa);
  EXPECT_EQ(wb.get(), nullptr);
  EXPECT_EQ(from_derived.get(), nullptr);
  WeakRef<Node> empty;
  EXPECT_FALSE(empty);
}

TEST_F(NodeTest, QueueFreeWaitsForEndOfFrame) {
  Probe* a = probe(tree.root(), "A");
  probe(a, "B");
  WeakRef<Node> w(a);
  log.clear();
  a->queue_free();
  // Asking twice must not free twice; the log below shows a single exit and destructor for each
  // node.
  a->queue_free();
  EXPECT_TRUE(a->is_queued_for_deletion());
  EXPECT_TRUE(w);
  tree.advance(0);
  EXPECT_FALSE(w);
  // A's destructor body runs before its base part releases the children, so "dtor:A" comes before
  // "dtor:B".
  EXPECT_EQ(log, (Log{"exit:B", "exit:A", "dtor:A", "dtor:B"}));
}

TEST_F(NodeTest, FreeNowFromOwnExitTreeBecomesQueueFree) {
  struct SelfFreeing : Node {
    using Node::Node;
    void exit_tree() override { free_now(); }
  };
  Node* a = tree.root()->make_child<Node>("a");
  a->make_child<SelfFreeing>("s");
  WeakRef<Node> wa(a);
  a->free_now();  // the child asks to be freed while its parent frees it
  EXPECT_FALSE(wa);
  auto* s2 = tree.root()->make_child<SelfFreeing>("s2");
  // Removal calls exit_tree(), which calls free_now() on a node that is already leaving. Ownership
  // still passes to held, and the end of the next frame must not delete the node a second time.
  std::unique_ptr<Node> held = tree.root()->remove_child(s2);
  ASSERT_TRUE(held);  // detaching hands it over intact
  tree.advance(0);
  EXPECT_EQ(held->name(), "s2");
}

TEST_F(NodeTest, FreeNowOfParentlessNodeIsRefused) {
  Node lone("lone");
  // A node on the stack has no parent to release it, and deleting it would be fatal. The root is
  // likewise refused.
  lone.free_now();
  tree.root()->free_now();
  EXPECT_TRUE(tree.root()->inside_tree());
}

}  // namespace
}  // namespace engine
