/*
 * Watches pointer events through a dispatcher hook and decides whether a press turns into a
 * scroll. _press records the start, _resolve collects the scrollers that could take it, and _move
 * waits until the drag is long and straight enough before _claim hands it to one of them. From
 * then on motion and release are reported as handled and go to _owner, while the controls receive
 * substitute events at FAR. Scrollers are kept beside a weak reference to their node, so entries
 * can go stale and are tested before use.
 */
#include "src/input/gesture_router.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_dispatcher.hpp"
#include "engine/math/math_util.hpp"

namespace tumblo {

GestureRouter::GestureRouter() : engine::Node(std::string(NODE_NAME)) {
  process_mode = engine::ProcessMode::Always;
}

GestureRouter* GestureRouter::get(const engine::SceneTree& tree) {
  for (const auto& c : tree.root()->children())
    if (c->name() == NODE_NAME)
      if (auto* g = dynamic_cast<GestureRouter*>(c.get())) return g;
  return nullptr;
}

void GestureRouter::register_scroller(GestureScroller* s) {
  // The node is required because its weak reference is how a Ref later tells whether the scroller
  // still exists.
  if (!s || !s->scroller_node()) return;
  for (const Ref& r : _scrollers)
    if (r.get() == s) return;
  std::erase_if(_scrollers, [](const Ref& r) { return !r.get(); });
  _scrollers.push_back(Ref{s, engine::WeakRef<engine::Node>(s->scroller_node())});
}

void GestureRouter::unregister_scroller(GestureScroller* s) {
  // Compares the stored pointer directly and clears out entries whose node has gone in the same
  // pass.
  std::erase_if(_scrollers, [s](const Ref& r) { return r.s == s || !r.get(); });
  std::erase_if(_areas, [s](const Area& a) { return a.scroller.s == s || !a.area.valid(); });
  // Ends a drag in progress, so _owner does not go on naming a scroller that has left.
  if (_owner.s == s) reset();
}

void GestureRouter::add_area(engine::Node* area, GestureScroller* s) {
  if (!area || !s) return;
  // An area leads to one scroller: adding it again replaces the earlier link.
  std::erase_if(_areas, [area](const Area& a) { return a.area.get() == area || !a.area.valid(); });
  _areas.push_back(Area{engine::WeakRef<engine::Node>(area),
                        Ref{s, engine::WeakRef<engine::Node>(s->scroller_node())}});
}

void GestureRouter::attach(engine::InputDispatcher& dispatcher) {
  _dispatcher = &dispatcher;
  // The hook holds the router weakly because it can outlive it in the dispatcher; it then reports
  // events as not handled.
  dispatcher.add_hook([w = engine::weak(this)](const engine::InputEvent& e) {
    GestureRouter* self = w.get();
    return self ? self->input(e) : false;
  });
}

void GestureRouter::exit_tree() {
  // Runs before the lists are cleared so that a scroller being dragged still gets its end_drag.
  reset();
  _scrollers.clear();
  _areas.clear();
}

void GestureRouter::set_display(double dpi, double window_height, double visible_height) {
  _dpi = dpi;
  set_window(window_height, visible_height);
}

void GestureRouter::set_window(double window_height, double visible_height) {
  // 160 dpi counts as density 1, also when the dpi is unknown. At 320 dpi with 800 visible units
  // in a window 1600 high, the density of 2 times the ratio of 0.5 gives a _ppu of 1.
  const double density = (_dpi > 0 ? _dpi : 160.0) / 160.0;
  const double ratio = window_height > 0 ? visible_height / window_height : 1.0;
  _ppu = density * ratio;
}

double GestureRouter::slop() const {
  return std::clamp(SLOP_DP * _ppu, SLOP_MIN_PX, SLOP_MAX_PX);
}

GestureScroller* GestureRouter::owner() const {
  return _owner.get();
}

double GestureRouter::_now() const {
  // Falls back to the current tree when the router is in none. With no tree at all the time stays
  // 0.
  engine::SceneTree* t = tree() ? tree() : engine::SceneTree::current();
  return t ? static_cast<double>(t->clock().ticks_usec()) / 1e6 : 0.0;
}

bool GestureRouter::_usable(GestureScroller* s) const {
  if (!s) return false;
  engine::Node* n = s->scroller_node();
  // A hidden or disabled scroller stays registered and is passed over here, so it can take part
  // again without registering anew.
  return n && n->inside_tree() && s->gesture_visible() && s->gesture_enabled();
}

GestureScroller* GestureRouter::_registered(const engine::Node* n) const {
  for (const Ref& r : _scrollers)
    if (r.node.get() == n) return r.s;
  return nullptr;
}

engine::PointerClaims GestureRouter::_claims_of(engine::Node* n) const {
  // A callback that is set replaces the control's own answer. A node that is no control claims
  // nothing.
  if (pointer_claims) return pointer_claims(n);
  const engine::Control* c = engine::as_control(n);
  return c ? c->pointer_claims() : engine::PointerClaims{};
}

std::vector<GestureRouter::Ref> GestureRouter::_candidates_from(engine::Node* control,
                                                                engine::Vec2 point,
                                                                engine::PointerClaims* kept) const {
  std::vector<Ref> out;
  auto add = [&out](const Ref& r) {
    for (const Ref& o : out)
      if (o.s == r.s) return;
    out.push_back(r);
  };
  // With no control under the pointer the scrollers are tested by rectangle, in the order they
  // registered, and kept is left as the caller set it.
  if (!control) {
    for (const Ref& r : _scrollers)
      if (_usable(r.get()) && r.s->gesture_rect().has_point(point)) add(r);
    return out;
  }
  bool scroller_seen = false;
  engine::PointerClaims claims;
  // Climbs from the pressed control to the root, so inner scrollers come before outer ones and get
  // the first chance in _move and _wheel.
  for (engine::Node* n = control; n; n = n->parent()) {
    if (GestureScroller* s = _registered(n)) {
      // Set even when the scroller is unusable, which ends the collecting of claims for the nodes
      // above it.
      scroller_seen = true;
      if (_usable(s)) add(Ref{s, engine::WeakRef<engine::Node>(n)});
    } else if (!scroller_seen) {
      // What the controls between the press and the innermost scroller keep for themselves.
      const engine::PointerClaims own = _claims_of(n);
      claims.drag_horizontal |= own.drag_horizontal;
      claims.drag_vertical |= own.drag_vertical;
      claims.wheel |= own.wheel;
      // An excluded control, or one that keeps both drag directions, stops the search altogether,
      // leaving no scroller for drag or wheel.
      if (n->in_group(EXCLUDE_GROUP) || (claims.drag_horizontal && claims.drag_vertical))
        return {};
    }
    // Lets a node lead to a scroller that is not among its ancestors. It comes after the node's
    // own scroller, which therefore has priority.
    for (const Area& a : _areas)
      if (a.area.get() == n && _usable(a.scroller.get())) add(a.scroller);
  }
  if (kept) *kept = claims;
  return out;
}

bool GestureRouter::input(const engine::InputEvent& e) {
  // Events injected by _deliver_far come back through this hook and must not be taken for the
  // user's own movement.
  if (_delivering) return false;
  if (const auto* b = e.as<engine::MouseButtonEvent>()) {
    switch (b->button) {
      case engine::MouseButton::WheelUp:
      case engine::MouseButton::WheelDown:
      case engine::MouseButton::WheelLeft:
      case engine::MouseButton::WheelRight:
        return b->pressed ? _wheel(*b) : false;
      case engine::MouseButton::Left:
        if (b->pressed) {
          // The press is passed on to the controls, since it may still turn out to be a tap.
          _press(b->position);
          return false;
        }
        return _release(b->position);
      default:
        return false;
    }
  }
  if (const auto* m = e.as<engine::MouseMotionEvent>()) {
    if (_down) return _move(m->position);
  }
  return false;
}

void GestureRouter::_press(engine::Vec2 p) {
  // Stops scrollers under the finger, including those that will not win the drag.
  for (const Ref& r : _scrollers)
    if (GestureScroller* s = r.get(); _usable(s) && s->gesture_rect().has_point(p))
      s->stop_motion();
  _down = true;
  _start = _last = p;
  _samples = {Sample{_now(), p}};
  _owner = {};
  _axis = -1;
  _candidates.clear();
  _kept = {};
  _resolved = false;
  // The controls handle the press first, so the control under the pointer is known afterwards.
  const uint64_t id = ++_press_id;
  // The id ties the deferred call to its press, so a call left over from an earlier press cannot
  // resolve a newer one too soon.
  call_deferred([this, id] {
    if (id == _press_id) _resolve();
  });
}

void GestureRouter::_resolve() {
  // Runs once per press, from the deferred call or from the first _move, whichever comes first. A
  // press already released is ignored.
  if (!_down || _resolved) return;
  _resolved = true;
  engine::Node* control = control_at ? control_at(_start) : nullptr;
  _candidates = _candidates_from(control, _start, &_kept);
}

bool GestureRouter::_move(engine::Vec2 p) {
  const double now = _now();
  _samples.push_back(Sample{now, p});
  // Keeps at least two samples here, even old ones; _release_velocity trims more strictly.
  while (_samples.size() > 2 && _samples.front().t < now - VELOCITY_WINDOW)
    _samples.erase(_samples.begin());
  const engine::Vec2 delta = p - _last;
  _last = p;
  // Tests the stored pointer, so motion stays handled for the rest of the drag even if the
  // scroller's node has gone.
  if (_owner.s) {
    if (GestureScroller* o = _owner.get()) o->drag_by(delta);
    return true;
  }
  if (!_resolved) _resolve();
  if (_candidates.empty()) return false;
  const engine::Vec2 total = p - _start;
  const double sl = slop();
  // Measured from the start of the press, not from the last event, so slow movement adds up until
  // it passes the slop.
  if (total.length() < sl) return false;
  // Axis 1 is sideways and 0 is up and down. A diagonal that favours neither by LOCK_RATIO leaves
  // the choice open for a later motion.
  int axis = -1;
  if (std::abs(total.x) > LOCK_RATIO * std::abs(total.y))
    axis = 1;
  else if (std::abs(total.y) > LOCK_RATIO * std::abs(total.x))
    axis = 0;
  if (axis < 0) return false;
  // A drag along an axis the control under the press keeps (a text field's sideways one) stays
  // with it.
  if (_kept.drag(axis == 1)) {
    // Emptying the list makes the decision final for this press.
    _candidates.clear();
    return false;
  }
  for (const Ref& c : _candidates) {
    GestureScroller* s = c.get();
    if (!s || s->gesture_axis() != axis || !s->can_scroll()) continue;
    // A copy, because reset() clears _candidates and _claim still uses its argument after setting
    // the owner.
    Ref claimed = c;
    _claim(claimed, axis);
    // Takes the slop off the first step so the content does not jump. A pull of 30 down with a
    // slop of 12 scrolls by 18. The owner is fetched again in case begin_drag ended the gesture.
    if (GestureScroller* o = _owner.get()) o->drag_by(total - total.normalized() * sl);
    return true;
  }
  _candidates.clear();  // no scroller takes this press, whatever the finger does later
  return false;
}

void GestureRouter::_claim(const Ref& r, int axis) {
  // Set before begin_drag, so owner() is already right for code called from there.
  _owner = r;
  _axis = axis;
  r.s->begin_drag();
  _deliver_far(false);
}

engine::Vec2 GestureRouter::_release_velocity(engine::Vec2 p) {
  const double now = _now();
  _samples.push_back(Sample{now, p});
  // May leave just the release sample, unlike _move. A finger that rested longer than the window
  // before lifting thus gives no velocity.
  while (_samples.size() > 1 && _samples.front().t < now - VELOCITY_WINDOW)
    _samples.erase(_samples.begin());
  if (_samples.size() < 2) return {};
  const double span = _samples.back().t - _samples.front().t;
  // Avoids dividing by a tiny or zero span, which would produce a huge fling. Otherwise 50 units
  // in 0.05 s give 1000 units per second.
  if (span <= SHORTEST_SPAN) return {};
  return (_samples.back().p - _samples.front().p) * (1.0 / span);
}

bool GestureRouter::_release(engine::Vec2 p) {
  // After reset() the real release still arrives, and it goes to the controls as usual.
  if (!_down) return false;
  _down = false;
  bool handled = false;
  if (_owner.s) {
    const engine::Vec2 v = _release_velocity(p);
    GestureScroller* o = _owner.get();
    // Cleared before end_drag, so a reset() called from there cannot end the same drag twice.
    _owner = {};
    _axis = -1;
    if (o) o->end_drag(v);
    handled = true;
    // The real release is reported as handled, so the controls that saw the press are sent one at
    // FAR.
    _deliver_far(true);
  }
  _candidates.clear();
  _samples.clear();
  return handled;
}

bool GestureRouter::_wheel(const engine::MouseButtonEvent& b) {
  engine::Node* control = control_at ? control_at(b.position) : nullptr;
  engine::PointerClaims kept;
  std::vector<Ref> cands = _candidates_from(control, b.position, &kept);
  if (kept.wheel) return false;
  const bool negative =
      b.button == engine::MouseButton::WheelUp || b.button == engine::MouseButton::WheelLeft;
  const bool vertical =
      b.button == engine::MouseButton::WheelUp || b.button == engine::MouseButton::WheelDown;
  // Up and left are negative. A factor below 1 counts as a full step, and a factor of 3 gives
  // three.
  const double amount = WHEEL_STEP * std::max(1.0, b.factor) * (negative ? -1.0 : 1.0);
  for (const Ref& c : cands) {
    GestureScroller* s = c.get();
    if (!s || !s->can_scroll()) continue;
    // A sideways scroller takes either wheel direction, an upright one just the vertical wheel. A
    // sideways turn over an upright list therefore passes on to the next candidate.
    if (s->gesture_axis() == 1 || vertical) {
      s->wheel(amount);
      return true;
    }
  }
  return false;
}

void GestureRouter::_deliver_far(bool with_release) {
  // Deferred so the injected events do not run inside the dispatch of the event being handled.
  call_deferred([this, with_release] {
    if (!_dispatcher) return;
    _delivering = true;
    engine::MouseMotionEvent m;
    m.position = FAR;
    // The motion carries the left button, so the controls see a pointer dragged away and still
    // held; the release follows it.
    m.button_mask = engine::mouse_button_bit(engine::MouseButton::Left);
    _dispatcher->inject(engine::InputEvent(m));
    if (with_release) {
      engine::MouseButtonEvent r;
      r.button = engine::MouseButton::Left;
      r.pressed = false;
      r.position = FAR;
      _dispatcher->inject(engine::InputEvent(r));
    }
    _delivering = false;
  });
}

void GestureRouter::reset() {
  // Ends the drag with zero velocity, so no fling follows. No events are sent to FAR on this path.
  if (GestureScroller* o = _owner.get()) o->end_drag({});
  _owner = {};
  _axis = -1;
  _down = false;
  _candidates.clear();
  _samples.clear();
}

}  // namespace tumblo
