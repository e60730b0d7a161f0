#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/action_map.hpp"
#include "engine/input/input_event.hpp"
#include "engine/math/vec2.hpp"

namespace engine {

/// One vibration request, kept for tests and for platforms that can vibrate.
struct VibrationRequest {
  int duration_ms = 0;      ///< How long, ms.
  double amplitude = -1.0;  ///< 0..1, or -1 for the device default.
};

/// The polled input state: actions, physical keys, mouse buttons, touches and game pads,
/// updated from every event the dispatcher delivers (handled or not).
class Input {
 public:
  /// State over the default action map.
  Input();
  /// State over the given action map.
  explicit Input(ActionMap map);

  /// The action map (bindings can be changed at any time).
  ActionMap& action_map() { return _map; }
  /// The action map, read-only.
  const ActionMap& action_map() const { return _map; }

  /// Updates the state from one event (echo key events change nothing).
  void parse(const InputEvent& e);

  /// True while any binding of the action is held (or it was pressed by code).
  bool is_action_pressed(std::string_view action) const;
  /// True during the frame (or fixed tick, inside one) in which the action went down; repeats
  /// never count.
  bool is_action_just_pressed(std::string_view action) const;
  /// True during the frame (or fixed tick) in which the action was let go.
  bool is_action_just_released(std::string_view action) const;
  /// The action's strength 0..1 (the strongest of its held bindings).
  double action_strength(std::string_view action) const;
  /// strength(positive) - strength(negative), -1..1.
  double axis(std::string_view negative, std::string_view positive) const;
  /// Presses an action from code (strength 0..1).
  void action_press(std::string_view action, double strength = 1.0);
  /// Releases an action pressed from code.
  void action_release(std::string_view action);

  /// True when the event is bound to the action (press or release; echoes included).
  bool event_is_action(const InputEvent& e, std::string_view action) const;
  /// True when the event presses the action; an echo counts only with `allow_echo`.
  bool event_is_action_pressed(const InputEvent& e, std::string_view action,
                               bool allow_echo = false) const;
  /// True when the event releases the action.
  bool event_is_action_released(const InputEvent& e, std::string_view action) const;
  /// The strength the event gives the action (0 when unrelated).
  double event_action_strength(const InputEvent& e, std::string_view action) const;

  /// True while the key at this position is held.
  bool is_physical_key_pressed(Scancode sc) const;
  /// True while the layout key is held.
  bool is_key_pressed(Keycode kc) const;
  /// True while the mouse button is held (real or emulated from touch).
  bool is_mouse_button_pressed(MouseButton b) const;
  /// Last pointer position, viewport px.
  Vec2 mouse_position() const { return _mouse_position; }
  /// Fingers on the screen: index to position, viewport px.
  const std::map<int, Vec2>& touches() const { return _touches; }
  /// True while the game-pad button is held on the device.
  bool is_joy_button_pressed(int device, JoyButton b) const;
  /// Last value of the game-pad axis on the device.
  double joy_axis(int device, JoyAxis a) const;

  /// Ends a frame (main loop, after the tree's iteration): "just" flags of this frame expire.
  void end_frame();
  /// Starts a fixed tick: "just" queries now answer for the first tick after the change.
  void begin_physics_tick();
  /// Starts the frame's process phase: "just" queries answer for the frame again.
  void begin_process() { _in_tick = false; }
  /// Number of frames ended so far.
  uint64_t frame() const { return _frame; }

  /// Lets go of everything held (focus loss): keys, buttons, touches, pads and actions.
  void release_all();

  /// Asks the device to vibrate; a no-op on desktop except that the request is recorded.
  void vibrate(int duration_ms, double amplitude = -1.0);
  /// The requests so far, oldest first.
  const std::vector<VibrationRequest>& vibrations() const { return _vibrations; }
  /// Forgets the recorded requests.
  void clear_vibrations() { _vibrations.clear(); }

 private:
  struct ActionState {
    std::map<std::pair<int, int>, double> sources;  // (binding, device) -> strength
    bool pressed = false;
    double strength = 0.0;
    uint64_t pressed_frame = UINT64_MAX;
    uint64_t pressed_tick = UINT64_MAX;
    uint64_t released_frame = UINT64_MAX;
    uint64_t released_tick = UINT64_MAX;
  };
  static int device_of(const InputEvent& e);
  void set_source(std::string_view action, std::pair<int, int> source, double strength);
  bool just(uint64_t frame_mark, uint64_t tick_mark) const;

  ActionMap _map;
  std::map<std::string, ActionState, std::less<>> _actions;
  std::set<Scancode> _scancodes;
  std::set<Keycode> _keycodes;
  unsigned _mouse_mask = 0;
  Vec2 _mouse_position;
  std::map<int, Vec2> _touches;
  std::map<std::pair<int, int>, bool> _joy_buttons;
  std::map<std::pair<int, int>, double> _joy_axes;
  uint64_t _frame = 0;
  uint64_t _ticks_started = 0;
  bool _in_tick = false;
  std::vector<VibrationRequest> _vibrations;
};

}  // namespace engine
