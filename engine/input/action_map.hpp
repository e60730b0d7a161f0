#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_event.hpp"

namespace engine {

/// One input that triggers an action: a key, a mouse button, a game-pad button or an axis half.
struct InputBinding {
  /// What the binding listens to.
  enum class Kind { PhysicalKey, Key, MouseButton, JoyButton, JoyAxis };

  Kind kind = Kind::PhysicalKey;              ///< Kind of input.
  Scancode scancode = Scancode::Unknown;      ///< PhysicalKey: key position.
  Keycode keycode = Keycode::Unknown;         ///< Key: layout key.
  MouseButton mouse = MouseButton::None;      ///< MouseButton: the button.
  JoyButton joy_button = JoyButton::Invalid;  ///< JoyButton: the button.
  JoyAxis axis = JoyAxis::Invalid;            ///< JoyAxis: the axis.
  int axis_sign = 1;                          ///< JoyAxis: +1 for the positive half, -1 negative.
  int device = -1;                            ///< Game-pad instance id, or -1 for any.

  /// A key by position (scancode), the same on every layout.
  static InputBinding physical_key(Scancode sc);
  /// A key by the character it has in the current layout.
  static InputBinding key(Keycode kc);
  /// A mouse button.
  static InputBinding mouse_button(MouseButton b);
  /// A game-pad button (any pad).
  static InputBinding joy_button_of(JoyButton b);
  /// One half of a game-pad axis (sign +1 or -1, any pad).
  static InputBinding joy_axis(JoyAxis a, int sign);

  bool operator==(const InputBinding&) const = default;
};

/// What an event means for one action.
struct ActionMatch {
  bool pressed = false;   ///< The binding is active after the event.
  double strength = 0.0;  ///< 0..1 (axes above the dead zone rescaled to 0..1).
  int binding = -1;       ///< Index of the matching binding (-1 for an ActionEvent).
};

/// Named actions with their bindings and dead zones.
class ActionMap {
 public:
  /// Name of the cancel action (back out of dialogs and screens).
  static constexpr std::string_view CANCEL_ACTION = "ui_cancel";
  /// Default dead zone of a new action (fraction of an axis' travel).
  static constexpr double DEFAULT_DEADZONE = 0.2;

  /// An empty map.
  ActionMap() = default;
  /// The game's defaults: "left", "right", "jump", "pause" and "ui_cancel" on keys and pads.
  static ActionMap with_defaults();

  /// Adds an action with no bindings (kept when it exists already; the dead zone is updated).
  void add_action(std::string_view name, double deadzone = DEFAULT_DEADZONE);
  /// Removes an action and its bindings.
  void erase_action(std::string_view name);
  /// True when the action exists.
  bool has_action(std::string_view name) const;
  /// The actions in the order they were added.
  std::vector<std::string> action_names() const;
  /// Number of actions.
  size_t action_count() const { return _actions.size(); }
  /// Name of the action at `index` (in the order added; index < action_count()).
  const std::string& action_name(size_t index) const { return _actions[index].name; }
  /// Adds a binding to an existing action (ignored for an unknown action or a duplicate).
  void add_binding(std::string_view name, InputBinding b);
  /// Removes every binding of the action.
  void clear_bindings(std::string_view name);
  /// The bindings of the action (empty for an unknown action).
  const std::vector<InputBinding>& bindings(std::string_view name) const;
  /// The action's dead zone (0 for an unknown action).
  double deadzone(std::string_view name) const;
  /// Sets the action's dead zone (0..1).
  void set_deadzone(std::string_view name, double dz);

  /// What the event means for the action, or nothing when no binding of the action matches it.
  std::optional<ActionMatch> match(const InputEvent& e, std::string_view name) const;

 private:
  struct Action {
    std::string name;
    double deadzone = DEFAULT_DEADZONE;
    std::vector<InputBinding> bindings;
  };
  const Action* find(std::string_view name) const;
  Action* find(std::string_view name);

  std::vector<Action> _actions;
};

}  // namespace engine
