#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/math/vec2.hpp"

namespace engine {

/// Physical key position (USB HID usage ids, the same on every keyboard layout).
enum class Scancode : int32_t {
  Unknown = 0,
  A = 4,
  B = 5,
  C = 6,
  D = 7,
  E = 8,
  F = 9,
  G = 10,
  H = 11,
  I = 12,
  J = 13,
  K = 14,
  L = 15,
  M = 16,
  N = 17,
  O = 18,
  P = 19,
  Q = 20,
  R = 21,
  S = 22,
  T = 23,
  U = 24,
  V = 25,
  W = 26,
  X = 27,
  Y = 28,
  Z = 29,
  Num1 = 30,
  Num2 = 31,
  Num3 = 32,
  Num4 = 33,
  Num5 = 34,
  Num6 = 35,
  Num7 = 36,
  Num8 = 37,
  Num9 = 38,
  Num0 = 39,
  Return = 40,
  Escape = 41,
  Backspace = 42,
  Tab = 43,
  Space = 44,
  Minus = 45,
  Equals = 46,
  LeftBracket = 47,
  RightBracket = 48,
  Backslash = 49,
  Semicolon = 51,
  Apostrophe = 52,
  Grave = 53,
  Comma = 54,
  Period = 55,
  Slash = 56,
  CapsLock = 57,
  F1 = 58,
  F2 = 59,
  F3 = 60,
  F4 = 61,
  F5 = 62,
  F6 = 63,
  F7 = 64,
  F8 = 65,
  F9 = 66,
  F10 = 67,
  F11 = 68,
  F12 = 69,
  PrintScreen = 70,
  ScrollLock = 71,
  Pause = 72,
  Insert = 73,
  Home = 74,
  PageUp = 75,
  Delete = 76,
  End = 77,
  PageDown = 78,
  Right = 79,
  Left = 80,
  Down = 81,
  Up = 82,
  KpEnter = 88,
  LeftCtrl = 224,
  LeftShift = 225,
  LeftAlt = 226,
  LeftMeta = 227,
  RightCtrl = 228,
  RightShift = 229,
  RightAlt = 230,
  RightMeta = 231,
  AcBack = 270,  ///< The system back key (Android's back button).
};

/// Layout key (SDL keycode values: printable keys are their lower-case code point; others are
/// the scancode with bit 30 set).
enum class Keycode : int32_t {
  Unknown = 0,
  Backspace = '\b',
  Tab = '\t',
  Return = '\r',
  Escape = 0x1b,
  Space = ' ',
  Num0 = '0',
  Num1 = '1',
  Num2 = '2',
  Num3 = '3',
  Num4 = '4',
  Num5 = '5',
  Num6 = '6',
  Num7 = '7',
  Num8 = '8',
  Num9 = '9',
  A = 'a',
  B = 'b',
  C = 'c',
  D = 'd',
  E = 'e',
  F = 'f',
  G = 'g',
  H = 'h',
  I = 'i',
  J = 'j',
  K = 'k',
  L = 'l',
  M = 'm',
  N = 'n',
  O = 'o',
  P = 'p',
  Q = 'q',
  R = 'r',
  S = 's',
  T = 't',
  U = 'u',
  V = 'v',
  W = 'w',
  X = 'x',
  Y = 'y',
  Z = 'z',
  Delete = 0x7f,
  Right = (1 << 30) | 79,
  Left = (1 << 30) | 80,
  Down = (1 << 30) | 81,
  Up = (1 << 30) | 82,
  Home = (1 << 30) | 74,
  End = (1 << 30) | 77,
  PageUp = (1 << 30) | 75,
  PageDown = (1 << 30) | 78,
  Insert = (1 << 30) | 73,
  KpEnter = (1 << 30) | 88,
  F1 = (1 << 30) | 58,
  F12 = (1 << 30) | 69,
  LeftCtrl = (1 << 30) | 224,
  LeftShift = (1 << 30) | 225,
  LeftAlt = (1 << 30) | 226,
  LeftMeta = (1 << 30) | 227,
  RightCtrl = (1 << 30) | 228,
  RightShift = (1 << 30) | 229,
  RightAlt = (1 << 30) | 230,
  RightMeta = (1 << 30) | 231,
  AcBack = (1 << 30) | 270,  ///< The system back key.
};

/// Held modifier keys at the time of an event.
struct KeyModifiers {
  bool shift = false;  ///< Either shift key.
  bool ctrl = false;   ///< Either control key.
  bool alt = false;    ///< Either alt key.
  bool meta = false;   ///< Either meta (super, command) key.
  constexpr bool operator==(const KeyModifiers&) const = default;
};

/// Mouse buttons; wheel notches arrive as presses of the four wheel buttons.
enum class MouseButton : int {
  None = 0,
  Left = 1,
  Right = 2,
  Middle = 3,
  WheelUp = 4,
  WheelDown = 5,
  WheelLeft = 6,
  WheelRight = 7,
  X1 = 8,
  X2 = 9,
};

/// Bit of `MouseButton` b in a button mask.
constexpr unsigned mouse_button_bit(MouseButton b) {
  return 1u << (static_cast<int>(b) - 1);
}

/// Game-pad buttons (SDL game-controller layout: A is the bottom face button).
enum class JoyButton : int {
  Invalid = -1,
  A = 0,
  B = 1,
  X = 2,
  Y = 3,
  Back = 4,
  Guide = 5,
  Start = 6,
  LeftStick = 7,
  RightStick = 8,
  LeftShoulder = 9,
  RightShoulder = 10,
  DpadUp = 11,
  DpadDown = 12,
  DpadLeft = 13,
  DpadRight = 14,
};

/// Game-pad axes; sticks run -1..1 (down and right positive), triggers 0..1.
enum class JoyAxis : int {
  Invalid = -1,
  LeftX = 0,
  LeftY = 1,
  RightX = 2,
  RightY = 3,
  TriggerLeft = 4,
  TriggerRight = 5,
};

/// A keyboard key pressed or released.
struct KeyEvent {
  Scancode scancode = Scancode::Unknown;  ///< Physical key position.
  Keycode keycode = Keycode::Unknown;     ///< Key in the current layout.
  bool pressed = false;                   ///< True on press (and repeats), false on release.
  bool echo = false;                      ///< True for an auto-repeat of a held key.
  KeyModifiers mods;                      ///< Modifiers held with it.
};

/// Text typed by the user (UTF-8), for text fields; separate from key events.
struct TextInputEvent {
  std::string text;  ///< The UTF-8 text entered.
};

/// A mouse button pressed or released, or one wheel notch.
struct MouseButtonEvent {
  MouseButton button = MouseButton::None;  ///< Which button.
  bool pressed = false;                    ///< Press or release.
  bool double_click = false;               ///< Second press of a double click.
  Vec2 position;                           ///< Pointer position, viewport px.
  unsigned button_mask = 0;                ///< Buttons held after this event (mouse_button_bit).
  double factor = 1.0;                     ///< Wheel notches this event stands for (>= 1 usually).
  KeyModifiers mods;                       ///< Modifiers held with it.
};

/// The mouse moved.
struct MouseMotionEvent {
  Vec2 position;             ///< New pointer position, viewport px.
  Vec2 relative;             ///< Movement since the previous motion, viewport px.
  unsigned button_mask = 0;  ///< Buttons held (mouse_button_bit).
  KeyModifiers mods;         ///< Modifiers held with it.
};

/// A finger touched or left the screen.
struct TouchEvent {
  int index = 0;            ///< Finger index: 0 for the first finger down, then the lowest free.
  bool pressed = false;     ///< Down or up.
  bool canceled = false;    ///< The system took the touch away (treat as up, do not act on it).
  bool double_tap = false;  ///< Second quick tap at about the same place.
  Vec2 position;            ///< Viewport px.
};

/// A finger moved on the screen.
struct DragEvent {
  int index = 0;          ///< Finger index as in TouchEvent.
  Vec2 position;          ///< Viewport px.
  Vec2 relative;          ///< Movement since the previous event of this finger, viewport px.
  double pressure = 1.0;  ///< 0..1 where the device reports it.
};

/// A game-pad button pressed or released.
struct JoyButtonEvent {
  int device = 0;                         ///< Game-pad instance id.
  JoyButton button = JoyButton::Invalid;  ///< Which button.
  bool pressed = false;                   ///< Press or release.
  double pressure = 1.0;                  ///< 1 pressed, 0 released.
};

/// A game-pad axis moved.
struct JoyMotionEvent {
  int device = 0;                   ///< Game-pad instance id.
  JoyAxis axis = JoyAxis::Invalid;  ///< Which axis.
  double value = 0.0;               ///< Sticks -1..1, triggers 0..1.
};

/// A named action pressed or released directly (injected by code rather than by a device).
struct ActionEvent {
  std::string action;     ///< Action name ("jump", "ui_cancel", ...).
  bool pressed = false;   ///< Press or release.
  double strength = 1.0;  ///< 0..1.
};

/// The kinds of input event, in the order of `InputEvent::Data`'s alternatives.
enum class InputEventType {
  Key,
  TextInput,
  MouseButton,
  MouseMotion,
  Touch,
  Drag,
  JoyButton,
  JoyMotion,
  Action,
};

/// One input event: a value type holding one of the event structs, plus where it came from.
class InputEvent {
 public:
  /// The event payloads.
  using Data = std::variant<KeyEvent, TextInputEvent, MouseButtonEvent, MouseMotionEvent,
                            TouchEvent, DragEvent, JoyButtonEvent, JoyMotionEvent, ActionEvent>;

  InputEvent() = default;
  /// An event with the given payload.
  template <class T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, InputEvent> && std::is_constructible_v<Data, T>)
      InputEvent(T payload)
      : data(std::move(payload)) {}  // NOLINT(google-explicit-constructor)

  Data data{KeyEvent{}};   ///< The payload.
  bool emulated = false;   ///< A mouse event made from a touch (touch-as-mouse emulation).
  bool synthetic = false;  ///< Injected by code (InputDispatcher::inject), not by a device.

  /// The payload's kind.
  InputEventType type() const { return static_cast<InputEventType>(data.index()); }
  /// The payload as T, or null when the event is of another kind.
  template <class T>
  const T* as() const {
    return std::get_if<T>(&data);
  }
  /// The payload as T for changing, or null.
  template <class T>
  T* as_mut() {
    return std::get_if<T>(&data);
  }

  /// True for key, button and touch presses and action presses (echoes included).
  bool is_pressed() const;
  /// True for key, button and touch releases.
  bool is_released() const;
  /// True for a key auto-repeat.
  bool is_echo() const;
  /// True for mouse button, mouse motion, touch and drag events.
  bool is_pointer() const;
  /// True for mouse and touch events that carry a position.
  bool has_position() const { return is_pointer(); }
  /// The pointer position (viewport px) of a positioned event; zero otherwise.
  Vec2 position() const;
  /// A copy moved into another space: position p becomes p * scale + offset (motion scaled).
  InputEvent transformed(Vec2 scale, Vec2 offset) const;
};

/// A short readable description for logs and test messages ("key Space pressed", ...).
std::string describe(const InputEvent& e);

}  // namespace engine
