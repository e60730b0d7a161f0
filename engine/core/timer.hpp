#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

namespace engine {

/// A node that emits `timeout` after `wait_time` seconds of game time, once or repeatedly.
/// It counts while it may process (so its process mode decides about pause; Always keeps it
/// running while paused) and is stepped with the tree's timers, per frame or per fixed step.
class Timer : public Node {
 public:
  /// Which clock steps the timer.
  enum class Callback {
    Process,  ///< Per frame, with the frame's game time.
    Physics,  ///< Per fixed step.
  };

  /// A stopped timer of `wait_time` seconds; `one_shot` stops it after the first timeout.
  explicit Timer(double wait_time = 1.0, bool one_shot = false);
  /// Destroys the timer (the tree drops it from its list).
  ~Timer() override;

  using Node::start;
  /// Starts (or restarts) counting `seconds`, or wait_time when `seconds` ≤ 0.
  void start(double seconds = -1.0);
  /// Stops counting; time_left becomes 0.
  void stop();
  /// True while not counting.
  bool is_stopped() const { return !_active; }
  /// Seconds left before the next timeout (0 when stopped).
  double time_left() const { return _active ? _left : 0.0; }
  /// Holds or releases the countdown without losing the time left.
  void set_paused(bool on) { _paused = on; }
  /// True while held by set_paused.
  bool is_paused() const { return _paused; }

  /// Seconds between timeouts.
  double wait_time = 1.0;
  /// Stops after the first timeout when true.
  bool one_shot = false;
  /// Starts by itself when ready.
  bool autostart = false;
  /// Per frame or per fixed step.
  Callback callback = Callback::Process;

  /// Emitted on every timeout.
  Signal<> timeout;

  /// Starts the timer when autostart is set.
  void ready() override;
  /// Resumes counting a started timer that (re-)entered a tree.
  void enter_tree() override;
  /// Counting stops while outside the tree.
  void exit_tree() override;

  /// Counts down `dt` seconds, emitting timeout as often as it falls due (the tree calls this).
  void tick(double dt);

 private:
  friend class SceneTree;
  double _left = 0.0;
  bool _active = false;
  bool _paused = false;
  bool _registered = false;
};

}  // namespace engine
