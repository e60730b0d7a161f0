/*
 * Turns elapsed time into eased values and plays a tween's steps group by group. Adding a step
 * either extends the last group or opens a new one; step() feeds each step the time since its
 * group began and carries leftover time into the next group or loop. Finishing, being killed and
 * having no steps all end in the same _dead flag, which TweenRef reads to hide a tween that is
 * over.
 */
#include "engine/core/tween.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/math/math_util.hpp"

namespace engine {
namespace {

// Frame times are sums of rounded steps: a group this close to its end counts as ended.
constexpr double TIME_EPSILON = 1e-9;

// Four parabolic arcs that join at 1. As n equals d squared, t = 1/d gives 1 from the first arc,
// and at 2/d the second gives 0.25 + 0.75.
double bounce_out(double t) {
  constexpr double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

// The "in" form of each transition: 0 at 0, 1 at 1.
double ease_in(Trans trans, double t) {
  switch (trans) {
    case Trans::Linear:
      return t;
    case Trans::Sine:
      return 1.0 - std::cos(t * PI / 2.0);
    case Trans::Quad:
      return t * t;
    case Trans::Cubic:
      return t * t * t;
    case Trans::Quart:
      return t * t * t * t;
    case Trans::Quint:
      return t * t * t * t * t;
    case Trans::Expo:
      // The power alone gives about 0.001 at t = 0, so the start is pinned to exactly 0.
      return t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0));
    case Trans::Circ:
      return 1.0 - std::sqrt(std::max(0.0, 1.0 - t * t));
    case Trans::Back: {
      constexpr double s = 1.70158;
      return t * t * ((s + 1.0) * t - s);
    }
    case Trans::Elastic: {
      if (t <= 0.0) return 0.0;
      if (t >= 1.0) return 1.0;
      constexpr double p = 0.3;
      double u = t - 1.0;
      return -std::pow(2.0, 10.0 * u) * std::sin((u - p / 4.0) * TAU / p);
    }
    case Trans::Bounce:
      return 1.0 - bounce_out(1.0 - t);
  }
  return t;
}

double ease_out(Trans trans, double t) {
  // Mirrors the "in" form through the centre: Quad at 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
  return 1.0 - ease_in(trans, 1.0 - t);
}

}  // namespace

double ease_value(Trans trans, Ease ease, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (ease) {
    case Ease::In:
      return ease_in(trans, t);
    case Ease::Out:
      return ease_out(trans, t);
    case Ease::InOut:
      // Each half covers half the range: Quad gives 0.125 at 0.25 and 0.875 at 0.75.
      return t < 0.5 ? ease_in(trans, 2.0 * t) / 2.0 : 1.0 - ease_in(trans, 2.0 - 2.0 * t) / 2.0;
    case Ease::OutIn:
      return t < 0.5 ? ease_out(trans, 2.0 * t) / 2.0 : 0.5 + ease_in(trans, 2.0 * t - 1.0) / 2.0;
  }
  return t;
}

Tween* TweenRef::get() const {
  auto t = _w.lock();
  // _bound tells a tween whose node was freed from one that never had a node. The lock ends on
  // return, so the pointer is good only while another owner holds the tween.
  return (t && t->is_valid() && !(t->_bound && !t->_node)) ? t.get() : nullptr;
}

void TweenRef::kill() {
  if (Tween* t = get()) t->kill();
}

bool TweenRef::is_running() const {
  Tween* t = get();
  return t && t->is_running();
}

Tween::Tween(SceneTree* tree, Node* node) : _tree(tree), _node(node), _bound(node != nullptr) {}

IntervalStep& Tween::tween_interval(double seconds) {
  return add_step(std::make_unique<IntervalStep>(seconds));
}

CallbackStep& Tween::tween_callback(std::function<void()> fn) {
  return add_step(std::make_unique<CallbackStep>(std::move(fn)));
}

void Tween::add(std::unique_ptr<TweenStep> s) {
  // The first step opens a group even after parallel(). _parallel_next serves one step, while
  // _parallel_all stays in force.
  if (_groups.empty() || !(_parallel_next || _parallel_all)) _groups.emplace_back();
  _groups.back().push_back(std::move(s));
  _parallel_next = false;
}

Tween& Tween::parallel() {
  _parallel_next = true;
  return *this;
}

Tween& Tween::chain() {
  _parallel_next = false;
  return *this;
}

Tween& Tween::set_parallel(bool on) {
  _parallel_all = on;
  return *this;
}

Tween& Tween::set_loops(int loops) {
  _loops = std::max(0, loops);
  return *this;
}

Tween& Tween::set_trans(Trans t) {
  _trans = t;
  return *this;
}

Tween& Tween::set_ease(Ease e) {
  _ease = e;
  return *this;
}

Tween& Tween::set_pause_mode(PauseMode m) {
  _pause_mode = m;
  return *this;
}

Tween& Tween::set_speed_scale(double s) {
  _speed = std::max(0.0, s);
  return *this;
}

void Tween::kill() {
  // Only marks the tween, so a setter or callback can kill it in the middle of step().
  _dead = true;
}

bool Tween::can_run() const {
  if (_dead || _paused) return false;
  Node* n = _node.get();
  if (_bound && !n) return false;
  bool paused = _tree && _tree->paused();
  switch (_pause_mode) {
    case PauseMode::Bound:
      return n ? n->can_process() : !paused;
    case PauseMode::Stop:
      return !paused && (!n || n->inside_tree());
    case PauseMode::Process:
      return !n || n->inside_tree();
  }
  return false;
}

double Tween::group_length(size_t g) const {
  double len = 0.0;
  // The slowest step, delay included, sets the group's length.
  for (const auto& s : _groups[g]) len = std::max(len, s->total());
  return len;
}

bool Tween::step(double dt) {
  if (_dead) return false;
  if (_paused) return true;
  dt *= _speed;
  _elapsed += dt;
  if (_groups.empty()) {
    _dead = true;
    finished.emit();
    return false;
  }
  double left = dt;
  bool loop_had_time = false;
  for (;;) {
    double len = group_length(_group);
    // With groups of 0.3 s and 0.5 s, a first step of 0.4 s ends the first group and enters the
    // second at 0.1 s.
    double t = _group_time + left;
    if (t < len - TIME_EPSILON) {
      _group_time = t;
      for (auto& s : _groups[_group]) {
        s->apply(t);
        if (_dead) return false;
      }
      return true;
    }
    for (auto& s : _groups[_group]) {
      // Applying the full length lands each property exactly on its end value, however far the
      // frame overshot.
      s->apply(s->total());
      if (_dead) return false;
    }
    if (len > 0) loop_had_time = true;
    left = std::max(0.0, t - len);
    _group_time = 0.0;
    if (++_group < _groups.size()) continue;

    _group = 0;
    ++_loops_done;
    loop_finished.emit(_loops_done);
    if (_dead) return false;
    if (_loops != 0 && _loops_done >= _loops) {
      _dead = true;
      finished.emit();
      return false;
    }
    // Clearing the started flags lets callbacks fire again and makes property steps read their
    // start anew, so a relative step without from() continues from the current value.
    for (auto& g : _groups)
      for (auto& s : g) s->restart();
    // A sequence that takes no time would loop forever within one frame: one loop per frame.
    if (!loop_had_time) return true;
    loop_had_time = false;
  }
}

}  // namespace engine
