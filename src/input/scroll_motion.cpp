/*
 * Moves one offset along an axis, with state shared by pointer input and the frame loop. Drag
 * calls write the offset directly, while a release or wheel step leaves a velocity or a spring
 * target behind. step() turns these into movement, a target taking precedence over a free fling.
 * Limits and snap points come from the last set_geometry() call, so geometry must be current
 * before a drag, wheel or snap call.
 */
#include "src/input/scroll_motion.hpp"

#include <algorithm>
#include <cmath>

namespace tumblo {

void ScrollMotion::set_geometry(double view_length, double content_min_length,
                                std::vector<ScrollItem> items) {
  _view = std::max(0.0, view_length);
  _content = std::max(0.0, content_min_length);
  _items = std::move(items);
}

double ScrollMotion::max_offset() const {
  return std::max(0.0, content_length() - _view);
}

std::vector<double> ScrollMotion::snap_points() const {
  std::vector<double> pts;
  const double mx = max_offset();
  for (const ScrollItem& it : _items) {
    // Skipped children take no slot, so a snap index counts visible children and is not an index
    // into _items.
    if (!it.visible) continue;
    double p = it.pos + edge_padding;
    if (snap_center) {
      p += it.length / 2.0 - _view / 2.0;
      p = std::clamp(p, -edge_padding, mx + edge_padding);
    } else {
      p = std::clamp(p, 0.0, mx);
    }
    pts.push_back(p);
  }
  return pts;
}

int ScrollMotion::nearest_index(double pos) const {
  const std::vector<double> pts = snap_points();
  int best = 0;
  for (int i = 1; i < static_cast<int>(pts.size()); ++i)
    if (std::abs(pts[i] - pos) < std::abs(pts[best] - pos)) best = i;
  return best;
}

int ScrollMotion::snap_index() const {
  // The children may have changed since the index was set: never answer a stale index.
  const int n = static_cast<int>(snap_points().size());
  return n == 0 ? 0 : std::clamp(_index, 0, n - 1);
}

void ScrollMotion::_set_index(int i) {
  if (i == _index) return;
  _index = i;
  if (on_snapped) on_snapped(i);
}

bool ScrollMotion::can_scroll() const {
  return enabled && (max_offset() > 1.0 || snap_to_children);
}

bool ScrollMotion::moving() const {
  return _dragging || _target.has_value() || std::abs(_velocity) >= 1.0;
}

void ScrollMotion::set_scroll(double pos, bool emit) {
  _offset = pos;
  if (emit && on_scrolled) on_scrolled(pos);
}

void ScrollMotion::begin_drag() {
  _dragging = true;
  _target.reset();
  _velocity = 0.0;
  _indicator = 1.0;
}

void ScrollMotion::drag_by(double delta) {
  double d = -delta;
  const double mx = max_offset();
  // Resistance depends on the offset before this move, so the move that crosses an end counts in
  // full. At offset -10 a delta of 20 becomes -8.4 and leads to -18.4.
  if (_offset < 0.0 || _offset > mx) d *= overscroll ? RUBBER : 0.0;
  double next = _offset + d;
  if (overscroll)
    next = std::clamp(next, -OVERSCROLL_LIMIT * _view, mx + OVERSCROLL_LIMIT * _view);
  else
    next = std::clamp(next, 0.0, mx);
  set_scroll(next);
}

void ScrollMotion::end_drag(double velocity) {
  _dragging = false;
  _velocity = std::clamp(-velocity, -MAX_SPEED, MAX_SPEED);
  if (snap_to_children) {
    // Velocity / DECAY is the distance a free fling would still cover: 1800 / 3.6 is 500 px. The
    // point is picked from that projected end, and the spring then starts from rest.
    _target = _snap_target(_offset + _velocity / DECAY);
    _velocity = 0.0;
    _indicator = 1.0;
  }
}

double ScrollMotion::_snap_target(double projected) {
  const std::vector<double> pts = snap_points();
  if (pts.empty()) return std::clamp(projected, 0.0, max_offset());
  const int n = static_cast<int>(pts.size());
  const int cur = snap_index();
  int want = std::clamp(nearest_index(projected), cur - max_fling_items, cur + max_fling_items);
  // With a view of 400 the threshold is 48 px, so a release projected 60 px past the current point
  // moves one item even when the current one is still nearest.
  if (want == cur && std::abs(projected - pts[cur]) > SHORT_FLING_SHARE * _view)
    want = projected > pts[cur] ? cur + 1 : cur - 1;
  want = std::clamp(want, 0, n - 1);
  // Brings a stale index into range first; if it then equals the wanted one, _set_index() stays
  // silent.
  _index = std::clamp(_index, 0, n - 1);
  _set_index(want);
  return pts[want];
}

void ScrollMotion::wheel(double amount) {
  // Only the fling stops: quick notches add up on the target.
  _velocity = 0.0;
  if (snap_to_children) {
    const std::vector<double> pts = snap_points();
    if (pts.empty()) return;
    const int i = nearest_index(_offset) + (amount > 0 ? 1 : -1);
    scroll_to_index(std::clamp(i, 0, static_cast<int>(pts.size()) - 1), !_reduced());
    return;
  }
  const double base = _target ? *_target : _offset;
  _target = std::clamp(base + amount, 0.0, max_offset());
}

void ScrollMotion::stop_motion() {
  _velocity = 0.0;
  if (!_dragging) _target.reset();
}

bool ScrollMotion::scroll_to_index(int index, bool animate) {
  const std::vector<double> pts = snap_points();
  if (pts.empty()) return false;
  const int i = std::clamp(index, 0, static_cast<int>(pts.size()) - 1);
  _index = std::clamp(_index, 0, static_cast<int>(pts.size()) - 1);
  _set_index(i);
  _velocity = 0.0;
  if (animate && !_reduced()) {
    _target = pts[i];
  } else {
    _target.reset();
    set_scroll(pts[i]);
  }
  return true;
}

void ScrollMotion::ensure_visible(double a, double l, bool animate) {
  double dest = _offset;
  // The start edge is tested first. At offset 0 with a view of 400, a span from 380 to 430 gives
  // 430 - 400 + 12 = 42.
  if (a < _offset)
    dest = a - VISIBILITY_MARGIN;
  else if (a + l > _offset + _view)
    dest = a + l - _view + VISIBILITY_MARGIN;
  dest = std::clamp(dest, 0.0, max_offset());
  if (dest == _offset) return;
  if (animate && !_reduced())
    _target = dest;
  else
    set_scroll(dest);
}

void ScrollMotion::after_layout() {
  if (moving()) return;
  const double mx = max_offset();
  if (_offset < 0.0 || _offset > mx) _target = std::clamp(_offset, 0.0, mx);
}

bool ScrollMotion::step(double frame_dt) {
  if (_dragging) return false;
  // The spring would diverge on a long frame: at 0.2 s DAMP * dt is about 5.5, which reverses the
  // velocity and enlarges it. The cap keeps that product near 0.92.
  const double dt = std::min(frame_dt, STEP_CAP);
  const double mx = max_offset();
  bool moved = false;
  if (_target) {
    const double x = _offset - *_target;
    _velocity += (-SPRING * x - DAMP * _velocity) * dt;
    double next = _offset + _velocity * dt;
    if (std::abs(next - *_target) < LANDING && std::abs(_velocity) < REST_SPEED) {
      next = *_target;
      _velocity = 0.0;
      _target.reset();
    }
    // Compared before set_scroll() overwrites _offset; afterwards the two would be equal.
    moved = next != _offset;
    set_scroll(next);
  } else if (std::abs(_velocity) > 1.0) {
    double next = _offset + _velocity * dt;
    _velocity *= std::exp(-DECAY * dt);
    if (next < 0.0 || next > mx) {
      _velocity *= std::exp(-EDGE_FRICTION * dt);
      // With overscroll the fling coasts past the end until friction brings it under the catch
      // speed, then the spring takes over. Without it the content stops at the end at once.
      if (std::abs(_velocity) < EDGE_CATCH_SPEED || !overscroll) {
        _target = std::clamp(next, 0.0, mx);
        if (!overscroll) {
          _velocity = 0.0;
          next = *_target;
        }
      }
    }
    if (std::abs(_velocity) <= REST_SPEED) {
      _velocity = 0.0;
      if (snap_to_children) _target = _snap_target(next);
    }
    moved = next != _offset;
    set_scroll(next);
  } else if (_offset < -LANDING || _offset > mx + LANDING) {
    // Covers content left past an end with neither target nor speed, as after a slow release; it
    // starts moving on the next step.
    _target = std::clamp(_offset, 0.0, mx);
  }
  if (moved)
    _indicator = 1.0;
  else if (_indicator > 0.0)
    _indicator = std::max(0.0, _indicator - INDICATOR_FADE * dt);
  return moved;
}

}  // namespace tumblo
