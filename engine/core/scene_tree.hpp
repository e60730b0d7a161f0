#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/future.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/weak_ref.hpp"

namespace engine {

class Timer;
class Tween;

/// Which time a tree wait counts.
enum class WaitMode {
  Pausable,  ///< Game time (scaled by time_scale); stands still while the tree is paused.
  Always,    ///< Game time (scaled by time_scale); also counts while paused.
  Real,      ///< Real frame time (unscaled); counts while paused.
};

/// The main loop's tree of nodes. One iteration(dt) runs, in order: the input hook, the fixed
/// steps (physics_process, then physics timers), process(dt), timers and tweens, deferred calls,
/// deferred frees, the draw hook.
class SceneTree {
 public:
  /// A tree reading the system clock.
  SceneTree();
  /// A tree reading `clock` (not owned; must outlive the tree).
  explicit SceneTree(Clock& clock);
  /// Every node exits the tree, then tasks, tweens and nodes are destroyed.
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  /// The tree that is iterating now, else the newest live tree, else null.
  static SceneTree* current();

  /// The root node (always inside the tree; named "root").
  Node* root() const { return _root.get(); }

  // --- stepping ---
  /// Runs one frame of `dt` real seconds.
  void iteration(double dt);
  /// Test stepping: runs frames of at most `frame` seconds adding up to `seconds`, advancing the
  /// fake clock (see use_fake_clock) by each frame's length first.
  void advance(double seconds, double frame = 1.0 / 60.0);
  /// Switches the tree to an owned fake clock and returns it.
  FakeClock& use_fake_clock();
  /// The clock the tree reads.
  const Clock& clock() const { return *_clock; }
  /// Number of frames run so far.
  uint64_t frame_count() const { return _frames; }
  /// Number of fixed steps run so far.
  uint64_t physics_step_count() const { return _physics_steps; }
  /// Game seconds run so far (scaled, without paused frames).
  double game_time() const { return _game_time; }
  /// True while inside iteration().
  bool iterating() const { return _iterating; }

  // --- settings ---
  /// Pauses or resumes Pausable nodes, tweens and waits.
  void set_paused(bool on) { _paused = on; }
  /// True while paused.
  bool paused() const { return _paused; }
  /// Fixed steps per game second (default 60).
  void set_physics_ticks_per_second(int ticks);
  /// Fixed steps per game second.
  int physics_ticks_per_second() const { return _ticks; }
  /// Length of one fixed step in seconds.
  double physics_step() const { return 1.0 / _ticks; }
  /// Upper bound of fixed steps in one frame (later time is dropped; default 8).
  void set_max_physics_steps_per_frame(int n) { _max_steps = n < 1 ? 1 : n; }
  /// Game-clock speed factor: frame time is multiplied by it (default 1).
  void set_time_scale(double s) { _time_scale = s < 0 ? 0 : s; }
  /// Game-clock speed factor.
  double time_scale() const { return _time_scale; }
  /// Fraction of a fixed step accumulated but not yet run, in [0, 1).
  double physics_fraction() const { return _accumulator * _ticks; }

  // --- hooks for the platform layers ---
  /// Called first in every frame, with the real frame time (input dispatch).
  void set_input_hook(std::function<void(double)> fn) { _input_hook = std::move(fn); }
  /// Called after each fixed step's physics_process, with the step length (physics space flush).
  void set_physics_hook(std::function<void(double)> fn) { _physics_hook = std::move(fn); }
  /// Called last in every frame (drawing).
  void set_draw_hook(std::function<void()> fn) { _draw_hook = std::move(fn); }

  // --- awaitables ---
  /// Resolves after `seconds` of time of the given kind.
  Future<void> wait(double seconds, WaitMode mode = WaitMode::Pausable);
  /// Resolves after `seconds` of real time, paused or not.
  Future<void> wait_real(double seconds) { return wait(seconds, WaitMode::Real); }
  /// Resolves at the start of the next frame's process phase.
  Future<void> next_frame() { return process_frame.next(); }
  /// Resolves at the start of the next fixed step.
  Future<void> next_physics_frame() { return physics_frame.next(); }

  // --- deferred work ---
  /// Runs `fn` after this frame's timers and tweens (or in the next frame when added later).
  void call_deferred(std::function<void()> fn);
  /// A tween bound to no node (Pausable by default).
  Tween& create_tween();
  /// Number of live tweens.
  size_t tween_count() const { return _tweens.size(); }
  /// Starts a task owned by the root.
  void start(Task task) { _root->start(std::move(task)); }
  /// Asks the main loop to stop with `code`.
  void quit(int code = 0) {
    _quit = true;
    _exit_code = code;
  }
  /// True once quit was called.
  bool quit_requested() const { return _quit; }
  /// The code given to quit.
  int exit_code() const { return _exit_code; }

  // --- groups ---
  /// Nodes of group `g` in tree order.
  std::vector<Node*> get_nodes_in_group(std::string_view g) const;
  /// The first node of group `g` in tree order, or null.
  Node* first_node_in_group(std::string_view g) const;
  /// Calls `fn` on every node of group `g` (a node freed by an earlier call is skipped).
  void call_group(std::string_view g, const std::function<void(Node*)>& fn);

  // --- signals ---
  /// Emitted at the start of each frame's process phase.
  Signal<> process_frame;
  /// Emitted at the start of each fixed step.
  Signal<> physics_frame;
  /// Emitted when a node entered the tree.
  Signal<Node*> node_added;
  /// Emitted when a node is about to leave the tree.
  Signal<Node*> node_removed;

 private:
  friend class Node;
  friend class Timer;
  friend void defer_call(const Node* receiver, std::function<void()> fn);

  struct Deferred {
    std::shared_ptr<const NodeAnchor> receiver;  // null: not bound
    std::function<void()> fn;
  };
  struct Wait {
    double left;
    WaitMode mode;
    Completion<void> done;
  };

  void init();
  void rebuild_process_list();
  void physics_step(double step);
  void process_nodes(double dt);
  void step_timers(bool physics, double dt);
  void step_waits(double game_dt, double real_dt);
  void step_tweens(double dt);
  void flush_deferred();
  void flush_frees();
  void queue_deferred(std::shared_ptr<const NodeAnchor> receiver, std::function<void()> fn);
  void queue_free(Node* n);
  void node_entered(Node* n);
  void node_exited(Node* n);
  void register_timer(Timer* t);
  Tween& add_tween(Node* bound);

  std::unique_ptr<Node> _root;
  std::unique_ptr<Clock> _owned_clock;
  Clock* _clock = nullptr;
  std::vector<Node*> _process_list;
  bool _list_dirty = true;
  std::vector<Deferred> _deferred;
  std::vector<WeakRef<Node>> _frees;
  std::vector<Wait> _waits;
  std::vector<WeakRef<Timer>> _timers;
  std::vector<std::shared_ptr<Tween>> _tweens;
  std::function<void(double)> _input_hook;
  std::function<void(double)> _physics_hook;
  std::function<void()> _draw_hook;
  double _accumulator = 0.0;
  double _time_scale = 1.0;
  double _game_time = 0.0;
  uint64_t _frames = 0;
  uint64_t _physics_steps = 0;
  int _ticks = 60;
  int _max_steps = 8;
  int _exit_code = 0;
  bool _paused = false;
  bool _iterating = false;
  bool _quit = false;
};

}  // namespace engine
