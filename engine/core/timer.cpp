/*
 * Counts a node's time down and emits timeout when it runs out; start() arms it, and registration
 * with the tree happens there or on entering one.
 */
#include "engine/core/timer.hpp"

#include "engine/core/scene_tree.hpp"

namespace engine {
namespace {
constexpr double TIME_EPSILON = 1e-9;
}

Timer::Timer(double wait, bool once) : Node("Timer"), wait_time(wait), one_shot(once) {}

Timer::~Timer() = default;

void Timer::start(double seconds) {
  if (seconds > 0) wait_time = seconds;
  _left = wait_time;
  _active = true;
  if (tree() && !_registered) tree()->register_timer(this);
}

void Timer::stop() {
  _active = false;
  _left = 0.0;
}

void Timer::ready() {
  if (autostart && !_active) start();
}

void Timer::enter_tree() {
  if (_active && !_registered) tree()->register_timer(this);
}

void Timer::exit_tree() {}

void Timer::tick(double dt) {
  if (!_active || _paused) return;
  _left -= dt;
  WeakRef<Timer> self(this);
  // With wait_time 1, _left 0.2 and dt 2.5, this emits three times and leaves 0.7.
  while (_active && _left <= TIME_EPSILON) {
    if (one_shot || wait_time <= 0) {
      _active = one_shot ? false : _active;
      // State is settled before emitting, so a callback may call start() again and keep its new
      // countdown.
      _left = one_shot ? 0.0 : wait_time;
      timeout.emit();
      return;  // at most one timeout per tick for zero-length repeating timers
    }
    _left += wait_time;
    timeout.emit();
    // A callback may free the timer, so no member is read before this check.
    if (!self) return;
  }
}

}  // namespace engine
