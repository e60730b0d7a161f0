#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"

namespace engine {

class SceneTree;

/// The shape of a tween's curve.
enum class Trans { Linear, Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Back, Elastic, Bounce };
/// Which end of the curve the shape applies to.
enum class Ease { In, Out, InOut, OutIn };

/// Eased progress in [0, 1] (Back and Elastic overshoot) for linear progress `t` in [0, 1].
double ease_value(Trans trans, Ease ease, double t);

/// Interpolation used by tweens: a + (b − a) × t.
inline double tween_lerp(double a, double b, double t) {
  return a + (b - a) * t;
}
/// Interpolation used by tweens, per component.
inline Vec2 tween_lerp(Vec2 a, Vec2 b, double t) {
  return a.lerp(b, t);
}
/// Interpolation used by tweens, per channel.
inline Color tween_lerp(const Color& a, const Color& b, double t) {
  return a.lerp(b, t);
}
/// Relative offset used by as_relative().
inline Color tween_add(const Color& a, const Color& b) {
  return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
}
/// Relative offset used by as_relative().
template <class T>
T tween_add(const T& a, const T& b) {
  return a + b;
}

/// One step of a tween (a property, an interval or a callback).
class TweenStep {
 public:
  virtual ~TweenStep() = default;
  /// Seconds before the step starts, counted from the start of its group.
  TweenStep& set_delay(double seconds) {
    _delay = seconds;
    return *this;
  }
  /// Delay in seconds.
  double delay() const { return _delay; }
  /// Length in seconds (0 for callbacks).
  double duration() const { return _duration; }
  /// Delay plus duration, in seconds.
  double total() const { return _delay + _duration; }

 protected:
  friend class Tween;
  /// Called with the time in seconds since its group started (never past total()).
  virtual void apply(double local_time) = 0;
  /// Called when the group starts again (a new loop).
  virtual void restart() { _started = false; }
  double _delay = 0.0;
  double _duration = 0.0;
  Trans _trans = Trans::Linear;
  Ease _ease = Ease::InOut;
  bool _started = false;
};

/// A step that moves a value from a start to an end through a setter.
template <class T>
class PropertyStep final : public TweenStep {
 public:
  /// From `get` (read when the step starts) to `to` in `duration` seconds, written with `set`.
  PropertyStep(std::function<T()> get, std::function<void(const T&)> set, T to, double duration)
      : _get(std::move(get)), _set(std::move(set)), _to(to) {
    _duration = duration;
  }
  /// Transition of this step.
  PropertyStep& set_trans(Trans t) {
    _trans = t;
    return *this;
  }
  /// Ease of this step.
  PropertyStep& set_ease(Ease e) {
    _ease = e;
    return *this;
  }
  /// Seconds before the step starts.
  PropertyStep& set_delay(double seconds) {
    _delay = seconds;
    return *this;
  }
  /// Starts from `v` instead of the value read when the step starts.
  PropertyStep& from(T v) {
    _from = v;
    _has_from = true;
    return *this;
  }
  /// Starts from the value now (read at this call) instead of when the step starts.
  PropertyStep& from_current() {
    if (_get) return from(_get());
    return *this;
  }
  /// Treats the end value as an offset from the start value.
  PropertyStep& as_relative() {
    _relative = true;
    return *this;
  }

 private:
  void apply(double local) override {
    if (local < _delay) return;
    if (!_started) {
      _started = true;
      _start = _has_from ? _from : (_get ? _get() : _to);
      _end = _relative ? tween_add(_start, _to) : _to;
    }
    double t = _duration > 0 ? (local - _delay) / _duration : 1.0;
    if (t > 1.0) t = 1.0;
    _set(t >= 1.0 ? _end : tween_lerp(_start, _end, ease_value(_trans, _ease, t)));
  }
  std::function<T()> _get;
  std::function<void(const T&)> _set;
  T _to{};
  T _from{};
  T _start{};
  T _end{};
  bool _has_from = false;
  bool _relative = false;
};

/// A step that only takes time.
class IntervalStep final : public TweenStep {
 public:
  /// Waits `seconds`.
  explicit IntervalStep(double seconds) { _duration = seconds; }

 private:
  void apply(double) override {}
};

/// A step that calls a function once when reached.
class CallbackStep final : public TweenStep {
 public:
  /// Calls `fn`.
  explicit CallbackStep(std::function<void()> fn) : _fn(std::move(fn)) {}

 private:
  void apply(double local) override {
    if (_started || local < _delay) return;
    _started = true;
    if (_fn) _fn();
  }
  std::function<void()> _fn;
};

class Tween;

/// A handle to a tween that may outlive it: answers whether the tween still runs.
class TweenRef {
 public:
  /// An empty handle.
  TweenRef() = default;
  /// The tween while the tree still holds it (not finished, killed or freed), else null.
  Tween* get() const;
  /// True while get() is not null.
  explicit operator bool() const { return get() != nullptr; }
  /// The tween (must be valid).
  Tween* operator->() const { return get(); }
  /// Kills the tween when it still exists.
  void kill();
  /// True while the tween exists and is not held.
  bool is_running() const;

 private:
  friend class Tween;
  explicit TweenRef(std::weak_ptr<Tween> w) : _w(std::move(w)) {}
  std::weak_ptr<Tween> _w;
};

/// Animates values over time: steps run one after another by default; steps added after
/// parallel() (or all of them with set_parallel) run together with the previous one. Bound to a
/// node it dies with that node and, by default, runs exactly when the node may process.
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  /// How the tween reacts to the tree's pause.
  enum class PauseMode {
    Bound,    ///< As its node's process mode (Pausable when unbound).
    Stop,     ///< Stops while the tree is paused.
    Process,  ///< Runs paused or not.
  };

  /// A tween bound to `node` (may be null) and stepped by `tree`.
  Tween(SceneTree* tree, Node* node);
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  /// Tweens `*field` to `to` in `duration` seconds, starting from its value when the step starts.
  template <class T>
  PropertyStep<T>& tween_property(T* field, T to, double duration) {
    return add_step(std::make_unique<PropertyStep<T>>(
        [field] { return *field; }, [field](const T& v) { *field = v; }, to, duration));
  }
  /// Tweens through a getter and a setter to `to` in `duration` seconds.
  template <class T, class Get, class Set>
  PropertyStep<T>& tween_property(Get get, Set set, T to, double duration) {
    return add_step(std::make_unique<PropertyStep<T>>(std::function<T()>(std::move(get)),
                                                      std::function<void(const T&)>(std::move(set)),
                                                      to, duration));
  }
  /// Calls `set` with values from `from` to `to` over `duration` seconds.
  template <class T, class Set>
  PropertyStep<T>& tween_method(Set set, T from, T to, double duration) {
    auto& s = add_step(std::make_unique<PropertyStep<T>>(
        nullptr, std::function<void(const T&)>(std::move(set)), to, duration));
    s.from(from);
    return s;
  }
  /// Waits `seconds`.
  IntervalStep& tween_interval(double seconds);
  /// Calls `fn` when reached.
  CallbackStep& tween_callback(std::function<void()> fn);

  /// The next step runs together with the previous one.
  Tween& parallel();
  /// The next step runs after the previous group (undoes parallel()).
  Tween& chain();
  /// With true, every following step runs together with the previous one.
  Tween& set_parallel(bool on = true);
  /// Plays the whole sequence `loops` times; 0 repeats forever.
  Tween& set_loops(int loops = 0);
  /// Default transition of the steps added after this call.
  Tween& set_trans(Trans t);
  /// Default ease of the steps added after this call.
  Tween& set_ease(Ease e);
  /// Pause behaviour.
  Tween& set_pause_mode(PauseMode m);
  /// Multiplies the time the tween receives.
  Tween& set_speed_scale(double s);

  /// A handle to keep past the tween's end (a Tween& must not be kept).
  TweenRef ref() { return TweenRef(weak_from_this()); }
  /// Stops the tween for good; finished is not emitted.
  void kill();
  /// Holds the tween where it is.
  void pause() { _paused = true; }
  /// Resumes a held tween.
  void play() { _paused = false; }
  /// True until it finished or was killed (also while held).
  bool is_valid() const { return !_dead; }
  /// True while valid and not held.
  bool is_running() const { return !_dead && !_paused; }
  /// Loops completed so far.
  int loops_done() const { return _loops_done; }
  /// Seconds of tween time run so far.
  double elapsed() const { return _elapsed; }
  /// The bound node, or null.
  Node* bound_node() const { return _node.get(); }
  /// True when this tween may run now (its node's process mode, the pause mode, the tree).
  bool can_run() const;

  /// Advances by `dt` seconds (the tree calls this); false once the tween is over.
  bool step(double dt);

  /// Emitted once when the last loop ends.
  Signal<> finished;
  /// Emitted at the end of each loop with the number of loops done.
  Signal<int> loop_finished;

 private:
  friend class SceneTree;
  friend class TweenRef;
  template <class S>
  S& add_step(std::unique_ptr<S> s) {
    S& ref = *s;
    ref._trans = _trans;
    ref._ease = _ease;
    add(std::move(s));
    return ref;
  }
  void add(std::unique_ptr<TweenStep> s);
  double group_length(size_t g) const;

  SceneTree* _tree;
  WeakRef<Node> _node;
  bool _bound;
  std::vector<std::vector<std::unique_ptr<TweenStep>>> _groups;
  size_t _group = 0;
  double _group_time = 0.0;
  double _elapsed = 0.0;
  int _loops = 1;
  int _loops_done = 0;
  double _speed = 1.0;
  Trans _trans = Trans::Linear;
  Ease _ease = Ease::InOut;
  PauseMode _pause_mode = PauseMode::Bound;
  bool _parallel_next = false;
  bool _parallel_all = false;
  bool _paused = false;
  bool _dead = false;
};

}  // namespace engine
