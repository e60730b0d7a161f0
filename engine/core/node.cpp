/*
 * Keeps an owning tree of nodes and runs the callbacks when a branch joins or leaves a SceneTree.
 * adopt links a child and lets the whole branch enter before its ready pass; remove_child lets the
 * branch exit before it unlinks and returns it. Callbacks may add, move or free nodes, so the
 * walks go by index and recheck their state after calls. A deferred free goes from queue_free
 * through the tree's queue to free_now, which detaches the branch, kills its anchors and tasks,
 * and then destroys it.
 */
#include "engine/core/node.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"

namespace engine {

// The anchor is made on first use and shared by later calls. It can outlive the node, and
// kill_self sets its pointer to null. For a node already killed it starts out null, so a late
// reference does not point to a dying object.
std::shared_ptr<const NodeAnchor> node_anchor(const Node* node) {
  if (!node->_anchor) {
    auto a = std::make_shared<NodeAnchor>();
    a->node = node->_killed ? nullptr : const_cast<Node*>(node);
    node->_anchor = std::move(a);
  }
  return node->_anchor;
}

namespace detail {
void task_chain_finished(TaskChain& chain) {
  // A null owner means kill_self has already taken the chain off its node, so only the root is
  // left to destroy.
  if (Node* n = chain.owner) {
    chain.owner = nullptr;
    auto& tasks = n->_tasks;
    for (size_t i = 0; i < tasks.size(); ++i) {
      if (tasks[i].get() == &chain) {
        // The frame being finished holds its own reference, so the chain outlives this erase.
        tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }
  chain.destroy_root();
}
}  // namespace detail

Node::Node() : _name("Node") {}

Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node() {
  if (_tree) _tree->node_exited(this);  // destroyed without exiting (tree teardown)
  kill_self();
  while (!_children.empty()) {
    std::unique_ptr<Node> c = std::move(_children.back());
    _children.pop_back();
    c->_parent = nullptr;
    c.reset();
  }
}

void Node::adopt(std::unique_ptr<Node> child) {
  assert(child && !child->_parent && child.get() != this);
  if (!child || child->_parent) return;
  Node* c = child.get();
  c->_parent = this;
  _children.push_back(std::move(child));
  if (_tree) {
    // enter_tree or a tree_entered listener may free or remove the child, so the ready pass runs
    // only if it still exists and is in a tree.
    WeakRef<Node> alive(c);
    c->propagate_enter(_tree);
    if (alive && c->_tree) c->propagate_ready();
  }
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  if (!child || child->_parent != this) return nullptr;
  if (child->_tree) child->propagate_exit();
  if (child->_parent != this) return nullptr;  // moved away during exit_tree
  // The position is looked up after the exit callbacks, which may have shifted the siblings.
  for (size_t i = 0; i < _children.size(); ++i) {
    if (_children[i].get() == child) {
      std::unique_ptr<Node> out = std::move(_children[i]);
      _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(i));
      out->_parent = nullptr;
      return out;
    }
  }
  return nullptr;
}

std::unique_ptr<Node> Node::detach() {
  return _parent ? _parent->remove_child(this) : nullptr;
}

void Node::move_child(Node* child, int index) {
  if (!child || child->_parent != this) return;
  int n = child_count();
  if (index < 0) index += n;
  index = std::clamp(index, 0, n - 1);
  int from = child->index();
  if (from == index) return;
  // rotate shifts the nodes in between by one place: with A B C D, moving A to 2 gives B C A D,
  // and moving D to 1 gives A D B C.
  auto first = _children.begin();
  if (from < index)
    std::rotate(first + from, first + from + 1, first + index + 1);
  else
    std::rotate(first + index, first + from, first + from + 1);
  if (_tree) _tree->_list_dirty = true;
}

// Refuses the node itself and its descendants, since a node would then end up owning itself.
// _ready_done survives the move, so ready() does not run a second time.
void Node::reparent(Node* new_parent) {
  if (!new_parent || new_parent == _parent || new_parent == this || is_ancestor_of(new_parent))
    return;
  std::unique_ptr<Node> self = detach();
  if (self) new_parent->adopt(std::move(self));
}

Node* Node::get_child(int index) const {
  int n = child_count();
  if (index < 0) index += n;
  return (index >= 0 && index < n) ? _children[static_cast<size_t>(index)].get() : nullptr;
}

int Node::index() const {
  if (!_parent) return -1;
  const auto& sib = _parent->_children;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return static_cast<int>(i);
  return -1;
}

bool Node::is_ancestor_of(const Node* n) const {
  for (const Node* p = n ? n->_parent : nullptr; p; p = p->_parent)
    if (p == this) return true;
  return false;
}

// _tree is set before the callbacks, so a child added inside enter_tree enters through adopt at
// once; the test in the loop then keeps it from entering twice.
void Node::propagate_enter(SceneTree* tree) {
  _tree = tree;
  tree->node_entered(this);
  enter_tree();
  tree_entered.emit();
  for (size_t i = 0; i < _children.size(); ++i) {
    Node* c = _children[i].get();
    if (c->_tree != tree) c->propagate_enter(tree);
  }
}

void Node::propagate_ready() {
  for (size_t i = 0; i < _children.size(); ++i) {
    Node* c = _children[i].get();
    if (c->_tree) c->propagate_ready();
  }
  if (!_ready_done && _tree) {
    // Set before the call, so a nested ready pass started from ready() cannot run it again.
    _ready_done = true;
    ready();
    ready_signal.emit();
  }
}

void Node::propagate_exit() {
  if (_exiting) return;
  _exiting = true;
  for (size_t i = _children.size(); i-- > 0;) {
    // An exit callback can remove several siblings, so the index may now lie past the end.
    if (i >= _children.size()) continue;
    Node* c = _children[i].get();
    if (c->_tree) c->propagate_exit();
  }
  if (!_tree) {
    _exiting = false;
    return;
  }
  exit_tree();
  tree_exiting.emit();
  // _tree stays set through exit_tree and tree_exiting, and is null by the time tree_exited is
  // emitted.
  if (SceneTree* t = _tree) {
    t->node_exited(this);
    _tree = nullptr;
  }
  _exiting = false;
  tree_exited.emit();
}

void Node::kill_self() {
  if (_killed) return;
  _killed = true;
  if (_anchor) _anchor->node = nullptr;
  // The list is moved out first because destroying a coroutine frame runs destructors, which may
  // reach this node again. With owner null, task_chain_finished leaves the node alone.
  std::vector<std::shared_ptr<detail::TaskChain>> tasks = std::move(_tasks);
  _tasks.clear();
  for (auto& chain : tasks) {
    chain->owner = nullptr;
    if (chain->running > 0)
      chain->cancelled = true;  // destroyed by itself at its next suspension
    else
      chain->destroy_root();
  }
}

void Node::kill_subtree() {
  kill_self();
  for (size_t i = 0; i < _children.size(); ++i) _children[i]->kill_subtree();
}

void Node::queue_free() {
  if (_queued_free || _freeing) return;
  // A node outside any tree is queued on the current one; flush_frees then frees it only if it has
  // a parent.
  SceneTree* t = _tree ? _tree : SceneTree::current();
  if (!t) {
    print_error("Node::queue_free: no scene tree to free \"" + _name + "\"");
    return;
  }
  _queued_free = true;
  t->queue_free(this);
}

void Node::free_now() {
  if (_freeing) return;
  if (_exiting) {  // asked from its own exit: whoever is detaching it still holds it
    queue_free();
    return;
  }
  if (!_parent) {
    print_error("Node::free_now: \"" + _name + "\" has no parent that owns it");
    return;
  }
  _freeing = true;
  std::unique_ptr<Node> self = detach();
  if (!self) return;
  // The whole branch is killed before the first destructor runs, so anchors into it already read
  // null during the teardown.
  self->kill_subtree();
  self.reset();
}

Node* Node::find(std::string_view name) const {
  for (const auto& c : _children) {
    if (c->_name == name) return c.get();
    if (Node* n = c->find(name)) return n;
  }
  return nullptr;
}

// From /root/Main/Player, "../Enemy" climbs to Main and picks its first child named Enemy. Empty
// parts are skipped, so "a//b" equals "a/b". A leading slash leaves cur null until a part matches
// the root's name, so "/" alone gives null, while an empty path gives this node.
Node* Node::get_node(std::string_view path) const {
  const Node* cur = this;
  if (!path.empty() && path.front() == '/') {
    if (!_tree) return nullptr;
    cur = nullptr;  // above the root
    path.remove_prefix(1);
  }
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (!cur) {
      Node* r = _tree->root();
      if (r->_name != part) return nullptr;
      cur = r;
      continue;
    }
    if (part == "..") {
      cur = cur->_parent;
      if (!cur) return nullptr;
      continue;
    }
    const Node* next = nullptr;
    for (const auto& c : cur->_children) {
      if (c->_name == part) {
        next = c.get();
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Node*>(cur);
}

std::string Node::path() const {
  std::string out = _name;
  for (const Node* p = _parent; p; p = p->_parent) out = p->_name + "/" + out;
  return _tree ? "/" + out : out;
}

ProcessMode Node::effective_process_mode() const {
  for (const Node* n = this; n; n = n->_parent)
    if (n->process_mode != ProcessMode::Inherit) return n->process_mode;
  return ProcessMode::Pausable;
}

bool Node::can_process() const {
  if (!_tree) return false;
  switch (effective_process_mode()) {
    case ProcessMode::Pausable:
      return !_tree->paused();
    case ProcessMode::WhenPaused:
      return _tree->paused();
    case ProcessMode::Always:
      return true;
    default:
      return false;
  }
}

void Node::set_meta(std::string_view key, Json v) {
  if (!_meta.is_object()) _meta = Json::object();
  _meta[std::string(key)] = std::move(v);
}

const Json* Node::meta(std::string_view key) const {
  if (!_meta.is_object()) return nullptr;
  auto it = _meta.find(key);
  return it == _meta.end() ? nullptr : &*it;
}

void Node::remove_meta(std::string_view key) {
  if (_meta.is_object()) _meta.erase(std::string(key));
}

void Node::add_to_group(std::string_view g) {
  if (!in_group(g)) _groups.emplace_back(g);
}

void Node::remove_from_group(std::string_view g) {
  std::erase_if(_groups, [g](const std::string& s) { return s == g; });
}

bool Node::in_group(std::string_view g) const {
  return std::find(_groups.begin(), _groups.end(), g) != _groups.end();
}

void Node::start(Task task) {
  Task::Handle h = task.release();
  if (!h) return;
  auto chain = std::make_shared<detail::TaskChain>();
  chain->root = h;
  h.promise().chain = chain;
  if (_killed) {
    chain->destroy_root();
    return;
  }
  chain->owner = this;
  _tasks.push_back(chain);
  // Counted as running before the first resume, so a kill_self during it marks the chain cancelled
  // instead of destroying a frame that is still executing.
  ++chain->running;
  h.resume();  // this node may be gone when it returns
}

Tween& Node::create_tween() {
  SceneTree* t = _tree ? _tree : SceneTree::current();
  assert(t && "create_tween needs a scene tree");
  return t->add_tween(this);
}

void Node::call_deferred(std::function<void()> fn) {
  SceneTree* t = _tree ? _tree : SceneTree::current();
  if (!t) {
    print_error("Node::call_deferred: no scene tree");
    return;
  }
  // The anchor lets flush_deferred drop the call once this node has been killed.
  t->queue_deferred(node_anchor(this), std::move(fn));
}

}  // namespace engine
