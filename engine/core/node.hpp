#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/io/json.hpp"

namespace engine {

class SceneTree;
class Tween;

/// When a node runs its process and physics_process, against the tree's paused flag.
enum class ProcessMode {
  Inherit,     ///< As the parent (the root counts as Pausable).
  Pausable,    ///< Only while the tree is not paused.
  WhenPaused,  ///< Only while the tree is paused.
  Always,      ///< Paused or not.
  Disabled,    ///< Never.
};

/// An element of the scene tree. A parent owns its children; raw pointers never own.
/// Callbacks run in tree order: enter_tree parent first, ready children first (once), exit_tree
/// children first; process and physics_process pre-order (parent, then children in order).
class Node {
 public:
  /// A node named "Node".
  Node();
  /// A node with the given name.
  explicit Node(std::string name);
  /// Destroys the children and the node's tasks (free through free_now or queue_free).
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  /// Engine base classes a node derives from, for casts that need no RTTI walk.
  enum Kind : uint8_t {
    KIND_CANVAS_ITEM = 1,
    KIND_CONTROL = 2,
    KIND_CANVAS_VIEWPORT = 4,
    KIND_CANVAS_LAYER = 8,
    KIND_GUI_VIEWPORT = 16,
  };
  /// True when the node derives from every class in `kinds`.
  bool is_kind(uint8_t kinds) const { return (_kinds & kinds) == kinds; }

  // --- hierarchy ---
  /// Constructs a T with `a`, adds it as the last child and returns it.
  template <class T, class... A>
  T* make_child(A&&... a) {
    return add_child(std::make_unique<T>(std::forward<A>(a)...));
  }
  /// Adds `child` as the last child (it enters the tree when this node is inside one).
  template <class T>
  T* add_child(std::unique_ptr<T> child) {
    T* raw = child.get();
    adopt(std::unique_ptr<Node>(std::move(child)));
    return raw;
  }
  /// Detaches `child` (it exits the tree first) and hands it back without freeing it; null when
  /// `child` is not a child of this node.
  std::unique_ptr<Node> remove_child(Node* child);
  /// Moves `child` to position `index` among its siblings (negative counts from the end).
  void move_child(Node* child, int index);
  /// Moves this node under `new_parent`, keeping it alive (exits and re-enters the tree).
  void reparent(Node* new_parent);
  /// The child at `index` (negative counts from the end), or null when out of range.
  Node* get_child(int index) const;
  /// Number of children.
  int child_count() const { return static_cast<int>(_children.size()); }
  /// The children in order.
  const std::vector<std::unique_ptr<Node>>& children() const { return _children; }
  /// Position of this node among its siblings (-1 without a parent).
  int index() const;
  /// The parent, or null.
  Node* parent() const { return _parent; }
  /// True when `n` is below this node.
  bool is_ancestor_of(const Node* n) const;

  // --- freeing ---
  /// Frees this node after this frame's deferred calls.
  void queue_free();
  /// True once queue_free was called.
  bool is_queued_for_deletion() const { return _queued_free; }
  /// Frees this node at once: it exits the tree, its tasks and bound tweens die, then it is
  /// destroyed. Safe while the tree iterates; never call it on a node whose own member function
  /// is still running below you (use queue_free there).
  void free_now();

  // --- names ---
  /// The node's name.
  const std::string& name() const { return _name; }
  /// Renames the node.
  void set_name(std::string name) { _name = std::move(name); }
  /// The first node named `name` below this one, in pre-order; null when none.
  Node* find(std::string_view name) const;
  /// find(name) cast to T; null when absent or of another type.
  template <class T>
  T* find_as(std::string_view name) const {
    return dynamic_cast<T*>(find(name));
  }
  /// The node at a relative path of child names separated by "/" ("." self, ".." parent).
  Node* get_node(std::string_view path) const;
  /// get_node(path) cast to T; null when absent or of another type.
  template <class T>
  T* get_node_as(std::string_view path) const {
    return dynamic_cast<T*>(get_node(path));
  }
  /// Slash-separated names from the root ("/root/Main/Player"); just the name outside a tree.
  std::string path() const;

  // --- tree ---
  /// The tree this node is in, or null.
  SceneTree* tree() const { return _tree; }
  /// True while inside a tree.
  bool inside_tree() const { return _tree != nullptr; }
  /// True once ready() has run.
  bool is_ready() const { return _ready_done; }

  // --- callbacks for subclasses ---
  /// Called after entering the tree (parent before children).
  virtual void enter_tree() {}
  /// Called once, after the first enter_tree, when all children are ready.
  virtual void ready() {}
  /// Called before leaving the tree (children before parent).
  virtual void exit_tree() {}
  /// Called every frame with the frame's game time in seconds.
  virtual void process(double dt) { (void)dt; }
  /// Called every fixed step with the step length in seconds.
  virtual void physics_process(double dt) { (void)dt; }

  // --- processing ---
  /// Turns the per-frame process call on or off (on by default).
  void set_processing(bool on) { _processing = on; }
  /// True when the per-frame process call is on.
  bool is_processing() const { return _processing; }
  /// Turns the fixed-step physics_process call on or off (on by default).
  void set_physics_processing(bool on) { _physics_processing = on; }
  /// True when the physics_process call is on.
  bool is_physics_processing() const { return _physics_processing; }
  /// How this node reacts to pause.
  ProcessMode process_mode = ProcessMode::Inherit;
  /// The mode after resolving Inherit through the parents.
  ProcessMode effective_process_mode() const;
  /// True when this node may run now, given the tree's paused flag and the process modes.
  bool can_process() const;

  // --- metadata ---
  /// Stores a value under `key`.
  void set_meta(std::string_view key, Json v);
  /// The value under `key`, or null when absent.
  const Json* meta(std::string_view key) const;
  /// True when `key` has a value.
  bool has_meta(std::string_view key) const { return meta(key) != nullptr; }
  /// Removes `key`.
  void remove_meta(std::string_view key);

  // --- groups ---
  /// Adds this node to group `g` (no effect when already in it).
  void add_to_group(std::string_view g);
  /// Removes this node from group `g`.
  void remove_from_group(std::string_view g);
  /// True when this node is in group `g`.
  bool in_group(std::string_view g) const;
  /// The groups of this node, in the order they were joined.
  const std::vector<std::string>& groups() const { return _groups; }

  // --- time ---
  /// Runs `task` until its first suspension; the coroutine lives and dies with this node.
  void start(Task task);
  /// Number of started tasks that have not ended.
  int running_tasks() const { return static_cast<int>(_tasks.size()); }
  /// A new tween bound to this node (it dies with the node); the tree steps it.
  Tween& create_tween();
  /// Runs `fn` with the deferred calls of this frame, unless this node is freed before.
  void call_deferred(std::function<void()> fn);

  // --- signals ---
  /// Emitted after this node entered the tree (after enter_tree).
  Signal<> tree_entered;
  /// Emitted when this node is about to leave the tree (after exit_tree).
  Signal<> tree_exiting;
  /// Emitted after this node left the tree.
  Signal<> tree_exited;
  /// Emitted after ready() ran.
  Signal<> ready_signal;

 protected:
  /// Marks the node as deriving from `kinds` (called by the engine base classes' constructors).
  void add_kind(uint8_t kinds) { _kinds |= kinds; }

 private:
  friend class SceneTree;
  friend std::shared_ptr<const NodeAnchor> node_anchor(const Node* node);
  friend void detail::task_chain_finished(detail::TaskChain& chain);

  void adopt(std::unique_ptr<Node> child);
  void propagate_enter(SceneTree* tree);
  void propagate_ready();
  void propagate_exit();
  void kill_subtree();  // anchors dead, tasks destroyed, before destruction
  void kill_self();
  std::unique_ptr<Node> detach();

  std::string _name;
  uint8_t _kinds = 0;
  Node* _parent = nullptr;
  SceneTree* _tree = nullptr;
  std::vector<std::unique_ptr<Node>> _children;
  std::vector<std::string> _groups;
  Json _meta;
  mutable std::shared_ptr<NodeAnchor> _anchor;
  std::vector<std::shared_ptr<detail::TaskChain>> _tasks;
  size_t _process_slot = SIZE_MAX;  // index in the tree's processing list
  bool _processing = true;
  bool _physics_processing = true;
  bool _ready_done = false;
  bool _queued_free = false;
  bool _freeing = false;
  bool _exiting = false;
  bool _killed = false;
};

}  // namespace engine
