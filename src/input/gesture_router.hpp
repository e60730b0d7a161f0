#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/input/input_event.hpp"
#include "engine/math/rect2.hpp"
#include "engine/math/vec2.hpp"
#include "engine/ui/control.hpp"

namespace engine {
class Clock;
class InputDispatcher;
class SceneTree;
}  // namespace engine

namespace tumblo {

/// What GestureRouter drives. SwipeScroll implements it; any control offering it may register.
class GestureScroller {
 public:
  virtual ~GestureScroller() = default;
  /// The scroller as a node (the tree walk and the liveness check).
  virtual engine::Node* scroller_node() = 0;
  /// 0 vertical, 1 horizontal.
  virtual int gesture_axis() const = 0;
  /// False keeps the scroller out of every gesture.
  virtual bool gesture_enabled() const { return true; }
  /// True while the scroller is visible in the tree.
  virtual bool gesture_visible() const { return true; }
  /// The scroller's rectangle on the screen (viewport px).
  virtual engine::Rect2 gesture_rect() const = 0;
  /// True when it has something to scroll.
  virtual bool can_scroll() const = 0;
  /// The router gave it the gesture.
  virtual void begin_drag() = 0;
  /// Moves by the pointer's movement (px).
  virtual void drag_by(engine::Vec2 delta) = 0;
  /// The gesture ended with this release velocity (px per second).
  virtual void end_drag(engine::Vec2 velocity) = 0;
  /// Stops a running fling or settle.
  virtual void stop_motion() = 0;
  /// One wheel step (px, signed).
  virtual void wheel(double amount) = 0;
};

/// The global service that decides which scroller owns a drag: it sees pointer events before the
/// controls, waits for the finger to pass the slop with one axis dominant, hands the drag to the
/// innermost scroller along that axis and cancels the tap underneath. Also routes the wheel and
/// stops a moving scroller when the finger comes down on it. Keeps working while paused.
class GestureRouter : public engine::Node {
 public:
  /// Name of the service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "GestureRouter";
  /// Slop distance in density-independent units.
  static constexpr double SLOP_DP = 9.0;
  /// Least slop, px.
  static constexpr double SLOP_MIN_PX = 7.0;
  /// Largest slop, px.
  static constexpr double SLOP_MAX_PX = 26.0;
  /// One axis dominates when its movement exceeds this times the other's.
  static constexpr double LOCK_RATIO = 1.15;
  /// Where synthetic pointer events are delivered to cancel taps.
  static constexpr engine::Vec2 FAR{-100000.0, -100000.0};
  /// Release velocity is measured over this much of the recent motion, seconds.
  static constexpr double VELOCITY_WINDOW = 0.1;
  /// A sample span this short or shorter gives zero velocity, seconds.
  static constexpr double SHORTEST_SPAN = 0.004;
  /// One wheel notch, px.
  static constexpr double WHEEL_STEP = 90.0;
  /// Group whose controls never start a gesture.
  static constexpr std::string_view EXCLUDE_GROUP = "gesture_exclude";

  /// An idle router named NODE_NAME.
  GestureRouter();
  /// The service in `tree`, or null.
  static GestureRouter* get(const engine::SceneTree& tree);

  /// Adds the scroller unless already registered.
  void register_scroller(GestureScroller* s);
  /// Removes it and its extra areas; resets the gesture when it owns it.
  void unregister_scroller(GestureScroller* s);
  /// A drag or wheel step that starts over `area` (or inside it) may drive `s`.
  void add_area(engine::Node* area, GestureScroller* s);
  /// Registered scrollers, in registration order.
  size_t scroller_count() const { return _scrollers.size(); }

  /// Hooks this router in front of the dispatcher's GUI stage.
  void attach(engine::InputDispatcher& dispatcher);
  /// The control under a point (viewport px), or null; the GUI supplies it.
  std::function<engine::Node*(engine::Vec2)> control_at;
  /// What a node keeps of the pointer for itself (a slider its knob's drag and the wheel, a text
  /// field a sideways drag); the UI control's own pointer_claims() when unset.
  std::function<engine::PointerClaims(engine::Node*)> pointer_claims;
  /// Screen density and the viewport's visible height against the window's (for the slop).
  void set_display(double dpi, double window_height, double visible_height);
  /// After a window resize: new heights, the screen density kept from set_display.
  void set_window(double window_height, double visible_height);
  /// Pixels per density-independent unit.
  double pixels_per_unit() const { return _ppu; }
  /// The slop in viewport px.
  double slop() const;

  /// Offers one event; true when the router handled it (no control sees it then).
  bool input(const engine::InputEvent& e);
  /// Ends any gesture (app paused, focus lost): the owner gets a zero-velocity end_drag.
  void reset();

  /// The scroller that owns the current gesture, or null.
  GestureScroller* owner() const;
  /// The claimed axis: 1 horizontal, 0 vertical, -1 none.
  int claimed_axis() const { return _axis; }
  /// True while the left button is down.
  bool pointer_down() const { return _down; }

  /// Removes every scroller it still holds when it exits.
  void exit_tree() override;

 private:
  struct Ref {
    GestureScroller* s = nullptr;
    engine::WeakRef<engine::Node> node;
    GestureScroller* get() const { return node.valid() ? s : nullptr; }
  };
  struct Area {
    engine::WeakRef<engine::Node> area;
    Ref scroller;
  };
  struct Sample {
    double t;
    engine::Vec2 p;
  };

  double _now() const;
  bool _usable(GestureScroller* s) const;
  GestureScroller* _registered(const engine::Node* n) const;
  std::vector<Ref> _candidates_from(engine::Node* control, engine::Vec2 point,
                                    engine::PointerClaims* kept = nullptr) const;
  engine::PointerClaims _claims_of(engine::Node* n) const;
  void _press(engine::Vec2 p);
  void _resolve();
  bool _move(engine::Vec2 p);
  bool _release(engine::Vec2 p);
  bool _wheel(const engine::MouseButtonEvent& b);
  void _claim(const Ref& r, int axis);
  engine::Vec2 _release_velocity(engine::Vec2 p);
  void _deliver_far(bool with_release);

  std::vector<Ref> _scrollers;
  std::vector<Area> _areas;
  engine::InputDispatcher* _dispatcher = nullptr;
  double _dpi = 0.0;
  double _ppu = 1.0;
  bool _down = false;
  engine::Vec2 _start, _last;
  std::vector<Sample> _samples;
  std::vector<Ref> _candidates;
  engine::PointerClaims _kept;  // what the controls under the press keep for themselves
  bool _resolved = false;
  Ref _owner;
  int _axis = -1;
  bool _delivering = false;
  uint64_t _press_id = 0;
};

}  // namespace tumblo
