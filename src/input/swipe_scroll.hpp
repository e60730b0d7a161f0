#pragma once

#include <string>

#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/ui/containers.hpp"
#include "src/input/gesture_router.hpp"
#include "src/input/scroll_motion.hpp"

namespace tumblo {

/// The kinetic scroller every screen uses in place of a plain scroll area: a clipping control
/// with one content child moved along one axis. GestureRouter gives it drags; it turns drags,
/// releases and wheel steps into rubber-banded dragging, flings, a spring that settles and
/// optional snapping to the content's children, with a thin fading indicator.
class SwipeScroll : public engine::Container, public GestureScroller {
 public:
  /// Scroll direction (the values GestureRouter compares).
  enum class Axis { VERTICAL = 0, HORIZONTAL = 1 };

  /// A vertical scroller named `name`.
  explicit SwipeScroll(std::string name = "Scroll");
  ~SwipeScroll() override;

  /// Scroll direction (changing it lays the content out again at the next sort).
  Axis axis = Axis::VERTICAL;
  /// Every motion settles with a child at a snap point.
  bool snap_to_children = false;
  /// Snap points centre the child (false: its leading edge at the view's start).
  bool snap_center = true;
  /// How many items one release may move past the current one when snapping.
  int max_fling_items = 1;
  /// The content may be pulled past its ends.
  bool overscroll = true;
  /// Draw the indicator (never while snapping).
  bool show_indicator = true;
  /// False: no gestures, can_scroll false.
  bool enabled = true;
  /// Space before the first and after the last part of the content, px.
  double edge_padding = 0.0;

  /// Emitted with the offset on every change of position.
  engine::Signal<double> scrolled;
  /// Emitted with the index when the current snap index changes.
  engine::Signal<int> snapped;
  /// Emitted when a drag starts.
  engine::Signal<> drag_started;
  /// Emitted when a drag ends.
  engine::Signal<> drag_ended;

  /// The content control (first non-top-level child control), or null.
  engine::Control* content() const;
  /// Position along the axis, px.
  double offset() const { return _m.offset(); }
  /// True while GestureRouter drags it.
  bool dragging() const { return _m.dragging(); }
  /// The current snap index.
  int snap_index() const;
  /// Jumps to `position` (moves the content; no new layout).
  void set_scroll(double position, bool emit = true);
  /// Goes to a snap point (a spring unless motion is reduced); waits one frame while there are
  /// no snap points yet.
  void scroll_to_index(int index, bool animate = true);
  /// Brings a control of the content into view with a 12 px margin.
  void ensure_visible(engine::Control* control, bool animate = false);
  /// The offset as a whole number on a vertical scroller (0 on a horizontal one).
  int scroll_vertical() const;
  /// Jumps there on a vertical scroller; nothing on a horizontal one.
  void set_scroll_vertical(int v);
  /// The motion model (for inspection).
  const ScrollMotion& motion() const { return _m; }
  /// The indicator rectangle in local px, or none when it is not drawn.
  std::optional<engine::Rect2> indicator_rect() const;

  // GestureScroller
  engine::Node* scroller_node() override { return this; }
  int gesture_axis() const override { return static_cast<int>(axis); }
  bool gesture_enabled() const override { return enabled; }
  bool gesture_visible() const override { return is_visible_in_tree(); }
  engine::Rect2 gesture_rect() const override;
  bool can_scroll() const override;
  void begin_drag() override;
  void drag_by(engine::Vec2 delta) override;
  void end_drag(engine::Vec2 velocity) override;
  void stop_motion() override;
  void wheel(double amount) override;

  engine::Vec2 get_minimum_size() const override { return {}; }
  void enter_tree() override;
  void exit_tree() override;
  void process(double dt) override;
  void draw() override;

 protected:
  void sort_children() override;

 private:
  void _sync() const;
  void _place();
  double _scale() const;
  engine::Task _retry_index(int index, bool animate);

  mutable ScrollMotion _m;
  double _last_indicator = -1;
};

}  // namespace tumblo
