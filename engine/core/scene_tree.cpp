/*
 * Drives the frame: iteration turns elapsed time into fixed steps and one process pass, then
 * advances timers, waits and tweens, runs deferred calls and frees queued nodes. Both node passes
 * walk _process_list, a flat pre-order copy of the tree that is rebuilt at the start of a pass
 * when _list_dirty is set. Callbacks may add work at any point, so the loops fix their count or
 * take their batch beforehand. t_trees and t_iterating let code that has no tree at hand find one
 * through current().
 */
#include "engine/core/scene_tree.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/tween.hpp"

namespace engine {
namespace {
// Trees of this thread, oldest first, and the one inside iteration().
thread_local std::vector<SceneTree*> t_trees;
thread_local SceneTree* t_iterating = nullptr;

// Time comparisons allow for the rounding of many small frame steps.
constexpr double TIME_EPSILON = 1e-9;
// Rounds of deferred calls queued by deferred calls that one frame runs before leaving the rest.
constexpr int MAX_DEFERRED_ROUNDS = 1000;
}  // namespace

void defer_call(const Node* receiver, std::function<void()> fn) {
  SceneTree* t = (receiver && receiver->tree()) ? receiver->tree() : SceneTree::current();
  // With no tree at all the call runs at once, inside the caller.
  if (!t) {
    fn();  // no frame to defer to
    return;
  }
  t->queue_deferred(receiver ? node_anchor(receiver) : nullptr, std::move(fn));
}

SceneTree::SceneTree() : _owned_clock(std::make_unique<SystemClock>()), _clock(_owned_clock.get()) {
  init();
}

SceneTree::SceneTree(Clock& clock) : _clock(&clock) {
  init();
}

void SceneTree::init() {
  t_trees.push_back(this);
  _root = std::make_unique<Node>("root");
  _root->propagate_enter(this);
  _root->propagate_ready();
}

SceneTree::~SceneTree() {
  // Exit callbacks run first, while the nodes still exist. Tasks and anchors die next, then the
  // queues, whose closures may refer to nodes, and only then the nodes themselves. The tree leaves
  // t_trees after that, so current() can still find it during the teardown.
  _root->propagate_exit();
  _root->kill_subtree();
  _tweens.clear();
  _waits.clear();
  _deferred.clear();
  _frees.clear();
  _timers.clear();
  _root.reset();
  std::erase(t_trees, this);
  if (t_iterating == this) t_iterating = nullptr;
}

SceneTree* SceneTree::current() {
  if (t_iterating) return t_iterating;
  return t_trees.empty() ? nullptr : t_trees.back();
}

FakeClock& SceneTree::use_fake_clock() {
  if (auto* f = dynamic_cast<FakeClock*>(_owned_clock.get())) return *f;
  auto fake = std::make_unique<FakeClock>();
  FakeClock& ref = *fake;
  _owned_clock = std::move(fake);
  _clock = &ref;
  return ref;
}

void SceneTree::set_physics_ticks_per_second(int ticks) {
  _ticks = ticks < 1 ? 1 : ticks;
}

void SceneTree::advance(double seconds, double frame) {
  auto* fake = dynamic_cast<FakeClock*>(_clock);
  if (seconds <= 0 || frame <= 0) {
    iteration(0.0);
    return;
  }
  // The count is rounded up and the time split evenly: 0.04 s at 1/60 gives ceil(2.4) = 3 frames
  // of about 0.0133 s. TIME_EPSILON keeps a quotient that rounds to just above 6 from adding a
  // seventh frame.
  int frames = std::max(1, static_cast<int>(std::ceil(seconds / frame - TIME_EPSILON)));
  double dt = seconds / frames;
  for (int i = 0; i < frames; ++i) {
    if (fake) fake->advance(dt);
    iteration(dt);
  }
}

void SceneTree::iteration(double dt) {
  assert(!_iterating && "SceneTree::iteration is not re-entrant");
  if (dt < 0) dt = 0;
  // Remembered so that a tree stepped inside another tree's frame hands current() back to the
  // outer one.
  SceneTree* outer = t_iterating;
  t_iterating = this;
  _iterating = true;
  double game_dt = dt * _time_scale;

  if (_input_hook) _input_hook(dt);

  double step = physics_step();
  _accumulator += game_dt;
  int steps = 0;
  while (_accumulator + TIME_EPSILON >= step && steps < _max_steps) {
    physics_step(step);
    _accumulator -= step;
    ++steps;
  }
  // At 60 ticks and a limit of 8, a frame of 0.26 s owes 15.6 steps: 8 run, fmod drops 7 whole
  // ones, and about 0.6 of a step remains.
  if (_accumulator >= step) _accumulator = std::fmod(_accumulator, step);  // too far behind: drop
  // The tolerance in the loop can run a step slightly early and leave a tiny negative rest.
  if (_accumulator < 0) _accumulator = 0;

  process_frame.emit();
  process_nodes(game_dt);
  step_timers(false, game_dt);
  step_waits(game_dt, dt);
  step_tweens(game_dt);
  flush_deferred();
  flush_frees();
  if (!_paused) _game_time += game_dt;
  ++_frames;
  if (_draw_hook) _draw_hook();

  _iterating = false;
  t_iterating = outer;
}

void SceneTree::rebuild_process_list() {
  for (Node* n : _process_list)
    if (n) n->_process_slot = SIZE_MAX;
  _process_list.clear();
  std::vector<Node*> stack{_root.get()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->_process_slot = _process_list.size();
    _process_list.push_back(n);
    // Pushed in reverse so that the first child is popped first: a root with A (holding A1) and B
    // gives root, A, A1, B.
    for (size_t i = n->_children.size(); i-- > 0;) stack.push_back(n->_children[i].get());
  }
  _list_dirty = false;
}

void SceneTree::physics_step(double step) {
  physics_frame.emit();
  if (_list_dirty) rebuild_process_list();
  // Nodes that leave during the pass become null entries, and nodes that enter wait for the next
  // rebuild, so the list keeps its size and positions under this loop.
  size_t count = _process_list.size();
  for (size_t i = 0; i < count; ++i) {
    Node* n = _process_list[i];
    if (n && n->_physics_processing && n->can_process()) n->physics_process(step);
  }
  step_timers(true, step);
  if (_physics_hook) _physics_hook(step);
  ++_physics_steps;
}

void SceneTree::process_nodes(double dt) {
  if (_list_dirty) rebuild_process_list();
  size_t count = _process_list.size();
  for (size_t i = 0; i < count; ++i) {
    Node* n = _process_list[i];
    if (n && n->_processing && n->can_process()) n->process(dt);
  }
}

void SceneTree::register_timer(Timer* t) {
  t->_registered = true;
  _timers.emplace_back(t);
}

void SceneTree::step_timers(bool physics, double dt) {
  Timer::Callback kind = physics ? Timer::Callback::Physics : Timer::Callback::Process;
  // Timers registered by a tick land beyond count and are first stepped in a later pass. Entries
  // are read by index because the vector may reallocate.
  size_t count = _timers.size();
  for (size_t i = 0; i < count; ++i) {
    Timer* t = _timers[i].get();
    if (t && t->_active && t->tree() == this && t->callback == kind && t->can_process())
      t->tick(dt);
  }
  std::erase_if(_timers, [this](const WeakRef<Timer>& w) {
    Timer* t = w.get();
    if (t && t->_active && t->tree() == this) return false;
    if (t) t->_registered = false;
    return true;
  });
}

Future<void> SceneTree::wait(double seconds, WaitMode mode) {
  Wait w{seconds, mode, Completion<void>()};
  Future<void> f = w.done.future();
  _waits.push_back(std::move(w));
  return f;
}

void SceneTree::step_waits(double game_dt, double real_dt) {
  // Due waits leave the list before any is resolved, because resolving can run code that appends
  // to _waits. Such new waits first count down in the next frame.
  std::vector<Completion<void>> due;
  for (auto& w : _waits) {
    if (w.mode == WaitMode::Real)
      w.left -= real_dt;
    else if (w.mode == WaitMode::Always || !_paused)
      w.left -= game_dt;
    if (w.left <= TIME_EPSILON) due.push_back(w.done);
  }
  std::erase_if(_waits, [](const Wait& w) { return w.left <= TIME_EPSILON || w.done.abandoned(); });
  for (auto& c : due) c.resolve();  // may queue new waits
}

Tween& SceneTree::create_tween() {
  return add_tween(nullptr);
}

Tween& SceneTree::add_tween(Node* bound) {
  _tweens.push_back(std::make_shared<Tween>(this, bound));
  return *_tweens.back();
}

void SceneTree::step_tweens(double dt) {
  size_t count = _tweens.size();
  for (size_t i = 0; i < count; ++i) {
    Tween* tw = _tweens[i].get();
    if (tw->_bound && !tw->_node) tw->_dead = true;  // its node was freed
    if (tw->can_run()) tw->step(dt);
  }
  std::erase_if(_tweens, [](const std::shared_ptr<Tween>& t) {
    return t->_dead || (t->_bound && !t->_node);
  });
}

void SceneTree::call_deferred(std::function<void()> fn) {
  queue_deferred(nullptr, std::move(fn));
}

void SceneTree::queue_deferred(std::shared_ptr<const NodeAnchor> receiver,
                               std::function<void()> fn) {
  _deferred.push_back({std::move(receiver), std::move(fn)});
}

void SceneTree::flush_deferred() {
  for (int round = 0; round < MAX_DEFERRED_ROUNDS && !_deferred.empty(); ++round) {
    // Taking the batch lets its calls queue new ones, which run in the next round of the same
    // frame, up to the limit. Each receiver is checked just before its call, since an earlier call
    // may have killed it.
    std::vector<Deferred> batch = std::move(_deferred);
    _deferred.clear();
    for (auto& d : batch) {
      if (d.receiver && !d.receiver->node) continue;
      d.fn();
    }
  }
}

void SceneTree::queue_free(Node* n) {
  _frees.emplace_back(n);
}

void SceneTree::flush_frees() {
  // Exit callbacks may queue further nodes, so this repeats until the queue is empty. A node
  // already freed along with its parent reads null and is skipped.
  while (!_frees.empty()) {
    std::vector<WeakRef<Node>> batch = std::move(_frees);
    _frees.clear();
    for (auto& w : batch) {
      Node* n = w.get();
      if (!n || n == _root.get()) continue;
      if (n->_parent)
        n->free_now();
      else
        n->_queued_free = false;  // owned outside any tree: the owner decides
    }
  }
}

void SceneTree::node_entered(Node* n) {
  _list_dirty = true;
  node_added.emit(n);
}

void SceneTree::node_exited(Node* n) {
  // The slot is emptied, not erased, so a running pass keeps its positions. Comparing the entry
  // with n guards against clearing another node's slot.
  if (n->_process_slot < _process_list.size() && _process_list[n->_process_slot] == n)
    _process_list[n->_process_slot] = nullptr;
  n->_process_slot = SIZE_MAX;
  _list_dirty = true;
  node_removed.emit(n);
}

std::vector<Node*> SceneTree::get_nodes_in_group(std::string_view g) const {
  std::vector<Node*> out;
  std::vector<Node*> stack{_root.get()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n->in_group(g)) out.push_back(n);
    for (size_t i = n->_children.size(); i-- > 0;) stack.push_back(n->_children[i].get());
  }
  return out;
}

Node* SceneTree::first_node_in_group(std::string_view g) const {
  std::vector<Node*> stack{_root.get()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n->in_group(g)) return n;
    for (size_t i = n->_children.size(); i-- > 0;) stack.push_back(n->_children[i].get());
  }
  return nullptr;
}

void SceneTree::call_group(std::string_view g, const std::function<void(Node*)>& fn) {
  // Weak references are taken before the first call, so fn may free nodes; nodes that join the
  // group during the calls are not visited.
  std::vector<WeakRef<Node>> nodes;
  for (Node* n : get_nodes_in_group(g)) nodes.emplace_back(n);
  for (auto& w : nodes)
    if (Node* n = w.get()) fn(n);
}

}  // namespace engine
