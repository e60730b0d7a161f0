#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace tumblo {

/// One child of a scroller's content along the scroll axis (px, relative to the content).
struct ScrollItem {
  double pos = 0.0;     ///< Leading edge along the axis.
  double length = 0.0;  ///< Length along the axis.
  bool visible = true;  ///< Hidden children give no snap point.
};

/// The motion of a kinetic scroller along one axis: dragging with rubber-band resistance past
/// the ends, an exponentially decaying fling, a critically damped spring towards a target,
/// snapping to children with a limit per fling, and the indicator's fade. SwipeScroll owns one
/// and feeds it its geometry; it knows nothing of controls, so it can be stepped on its own.
class ScrollMotion {
 public:
  /// Fling decay rate, per second.
  static constexpr double DECAY = 3.6;
  /// Spring stiffness, per second squared.
  static constexpr double SPRING = 190.0;
  /// Spring damping (critical: 2 × √190), per second.
  static constexpr double DAMP = 27.568097504180443;
  /// Share of the finger's movement applied past an end.
  static constexpr double RUBBER = 0.42;
  /// Release speeds are clamped to this, px per second.
  static constexpr double MAX_SPEED = 6500.0;
  /// How far past either end the content may be pulled, share of the view length.
  static constexpr double OVERSCROLL_LIMIT = 0.25;
  /// Extra decay rate while a fling is past an end, per second.
  static constexpr double EDGE_FRICTION = 18.0;
  /// Below this a fling past an end turns into a spring back, px per second.
  static constexpr double EDGE_CATCH_SPEED = 160.0;
  /// At or below this a fling stops; the spring lands only below it, px per second.
  static constexpr double REST_SPEED = 12.0;
  /// The spring lands when the next position is this close to the target, px.
  static constexpr double LANDING = 0.5;
  /// Longest step of one frame, seconds.
  static constexpr double STEP_CAP = 1.0 / 30.0;
  /// A release aimed this far from the current item's point moves one item (snapping), share
  /// of the view length.
  static constexpr double SHORT_FLING_SHARE = 0.12;
  /// Room left around a control brought into view, px.
  static constexpr double VISIBILITY_MARGIN = 12.0;
  /// Indicator opacity lost per second while nothing moves.
  static constexpr double INDICATOR_FADE = 1.6;

  // Settings.
  /// Every motion settles with a child at a snap point.
  bool snap_to_children = false;
  /// Snap points centre the child (false: its leading edge at the view's start).
  bool snap_center = true;
  /// How many items one release may move past the current one when snapping.
  int max_fling_items = 1;
  /// The content may be pulled past its ends and springs back.
  bool overscroll = true;
  /// False: no gestures and can_scroll is false.
  bool enabled = true;
  /// Space before the first and after the last part of the content, px.
  double edge_padding = 0.0;

  /// Called with the offset on every change of position (set_scroll with emit).
  std::function<void(double)> on_scrolled;
  /// Called with the new index when the current snap index changes.
  std::function<void(int)> on_snapped;
  /// Reduced motion of the settings (animations become jumps); false when unset.
  std::function<bool()> reduced_motion;

  /// Sets the view length, the content's minimum length and its children (px).
  void set_geometry(double view_length, double content_min_length, std::vector<ScrollItem> items);
  /// The view length, px.
  double view_length() const { return _view; }
  /// Content's minimum length plus twice the edge padding, px.
  double content_length() const { return _content + 2.0 * edge_padding; }
  /// max(0, content length − view length), px.
  double max_offset() const;
  /// The snap points, one per visible child, px.
  std::vector<double> snap_points() const;
  /// Index of the point closest to `pos` (the first on ties, 0 without points).
  int nearest_index(double pos) const;

  /// Position along the axis, px (outside 0 … max offset while pulled past an end).
  double offset() const { return _offset; }
  /// Velocity, px per second.
  double velocity() const { return _velocity; }
  /// True while the router drags it.
  bool dragging() const { return _dragging; }
  /// The spring's target, if one is set.
  std::optional<double> target() const { return _target; }
  /// The current snap index (always within the points, 0 without points).
  int snap_index() const;
  /// Indicator opacity, 0 … 1.
  double indicator_opacity() const { return _indicator; }
  /// True when it has something to scroll (or snaps).
  bool can_scroll() const;
  /// True while dragged, flinging or settling.
  bool moving() const;

  /// Jumps to `pos`; calls on_scrolled when `emit`.
  void set_scroll(double pos, bool emit = true);
  /// The router gave it the gesture.
  void begin_drag();
  /// The finger moved by `delta` px along the axis (content follows the finger).
  void drag_by(double delta);
  /// The finger left at `velocity` px per second along the axis.
  void end_drag(double velocity);
  /// One wheel step of `amount` px.
  void wheel(double amount);
  /// Stops a fling; drops the target unless a drag runs.
  void stop_motion();
  /// Goes to a snap point; false when there are no points yet (nothing changed).
  bool scroll_to_index(int index, bool animate = true);
  /// Brings the span [a, a + l) of the content into view with the margin.
  void ensure_visible(double a, double l, bool animate = false);
  /// After a new layout: content that shrank springs back when nothing moves.
  void after_layout();
  /// One frame of `dt` seconds (capped); true when the position changed.
  bool step(double dt);

 private:
  bool _reduced() const { return reduced_motion && reduced_motion(); }
  double _snap_target(double projected);
  void _set_index(int i);

  double _view = 0.0;
  double _content = 0.0;
  std::vector<ScrollItem> _items;
  double _offset = 0.0;
  double _velocity = 0.0;
  bool _dragging = false;
  std::optional<double> _target;
  double _indicator = 0.0;
  int _index = 0;
};

}  // namespace tumblo
