/*
 * Turns a stream of input events into state that can be polled at any moment. parse() records the
 * raw device state, then asks the action map what the event means for each action and passes the
 * answers to set_source(), where presses from code also arrive. An action stays pressed while at
 * least one source holds it, and each change is stamped with the current frame and tick counters.
 * The "just" queries compare those stamps with the counters, so they depend on end_frame() and
 * begin_physics_tick() being called as the loop advances. The event_* queries bypass this state
 * and look only at the event given.
 */
#include "engine/input/input.hpp"

#include <algorithm>

namespace engine {

namespace {
// Source key of an action pressed from code rather than by a binding.
constexpr std::pair<int, int> CODE_SOURCE{-1, -1};
}  // namespace

Input::Input() : Input(ActionMap::with_defaults()) {}

Input::Input(ActionMap map) : _map(std::move(map)) {}

// Events that are not from a pad share -2, which keeps them apart from the -1 in CODE_SOURCE.
int Input::device_of(const InputEvent& e) {
  if (const auto* j = e.as<JoyButtonEvent>()) return j->device;
  if (const auto* j = e.as<JoyMotionEvent>()) return j->device;
  return -2;
}

// Strength above 0 adds or updates the source, and 0 removes it. Only a change between no sources
// and some sources is stamped, so a second key pressed for the same action is not a new press.
void Input::set_source(std::string_view action, std::pair<int, int> source, double strength) {
  auto it = _actions.find(action);
  if (it == _actions.end()) {
    // Releasing an action that was never pressed creates no entry.
    if (strength <= 0.0) return;
    it = _actions.emplace(std::string(action), ActionState{}).first;
  }
  ActionState& st = it->second;
  if (strength > 0.0) {
    st.sources[source] = strength;
  } else {
    st.sources.erase(source);
  }
  bool was = st.pressed;
  st.strength = 0.0;
  // The strongest source wins: with 0.5 from a stick and 1.0 from a key the action reads 1.0, and
  // falls back to 0.5, still pressed, when the key is let go.
  for (const auto& [_, s] : st.sources) st.strength = std::max(st.strength, s);
  st.pressed = !st.sources.empty();
  if (st.pressed && !was) {
    st.pressed_frame = _frame;
    st.pressed_tick = _ticks_started;
  } else if (!st.pressed && was) {
    st.released_frame = _frame;
    st.released_tick = _ticks_started;
  }
}

void Input::parse(const InputEvent& e) {
  // Repeats must stop here, so that a held key cannot press an action again after release_all().
  if (e.is_echo()) return;
  if (const auto* k = e.as<KeyEvent>()) {
    if (k->pressed) {
      _scancodes.insert(k->scancode);
      _keycodes.insert(k->keycode);
    } else {
      _scancodes.erase(k->scancode);
      _keycodes.erase(k->keycode);
    }
  } else if (const auto* m = e.as<MouseButtonEvent>()) {
    _mouse_position = m->position;
    _mouse_mask = m->button_mask;
  } else if (const auto* m = e.as<MouseMotionEvent>()) {
    _mouse_position = m->position;
    _mouse_mask = m->button_mask;
  } else if (const auto* t = e.as<TouchEvent>()) {
    if (t->pressed) {
      _touches[t->index] = t->position;
    } else {
      _touches.erase(t->index);
    }
  } else if (const auto* d = e.as<DragEvent>()) {
    auto it = _touches.find(d->index);
    // A drag moves only a finger already known to be down; it never adds one.
    if (it != _touches.end()) it->second = d->position;
  } else if (const auto* j = e.as<JoyButtonEvent>()) {
    _joy_buttons[{j->device, static_cast<int>(j->button)}] = j->pressed;
  } else if (const auto* j = e.as<JoyMotionEvent>()) {
    // The raw value is stored; the dead zone applies only to actions.
    _joy_axes[{j->device, static_cast<int>(j->axis)}] = j->value;
  }

  if (const auto* a = e.as<ActionEvent>()) {
    set_source(a->action, CODE_SOURCE, a->pressed ? std::clamp(a->strength, 0.0, 1.0) : 0.0);
    return;
  }
  int device = device_of(e);
  for (size_t i = 0; i < _map.action_count(); ++i) {
    const std::string& name = _map.action_name(i);
    // The source is the binding index plus the device, so two pads on one binding are held
    // separately. Matches with strength 0 are passed on as well, since they are what removes a
    // source.
    if (auto m = _map.match(e, name)) set_source(name, {m->binding, device}, m->strength);
  }
}

// Outside a tick a change counts for the frame it happened in. Inside one it counts for the first
// tick started after it: a press stamped with 3 is seen in tick 4, but not in tick 5. The initial
// mark UINT64_MAX wraps to 0, which cannot match, as at least one tick has started by then.
bool Input::just(uint64_t frame_mark, uint64_t tick_mark) const {
  return _in_tick ? tick_mark + 1 == _ticks_started : frame_mark == _frame;
}

bool Input::is_action_pressed(std::string_view action) const {
  auto it = _actions.find(action);
  return it != _actions.end() && it->second.pressed;
}

bool Input::is_action_just_pressed(std::string_view action) const {
  auto it = _actions.find(action);
  return it != _actions.end() && just(it->second.pressed_frame, it->second.pressed_tick);
}

bool Input::is_action_just_released(std::string_view action) const {
  auto it = _actions.find(action);
  return it != _actions.end() && just(it->second.released_frame, it->second.released_tick);
}

double Input::action_strength(std::string_view action) const {
  auto it = _actions.find(action);
  return it != _actions.end() ? it->second.strength : 0.0;
}

// Equal strengths cancel out, so holding both directions fully gives 0.
double Input::axis(std::string_view negative, std::string_view positive) const {
  return action_strength(positive) - action_strength(negative);
}

void Input::action_press(std::string_view action, double strength) {
  set_source(action, CODE_SOURCE, std::clamp(strength, 0.0, 1.0));
}

void Input::action_release(std::string_view action) {
  set_source(action, CODE_SOURCE, 0.0);
}

bool Input::event_is_action(const InputEvent& e, std::string_view action) const {
  return _map.match(e, action).has_value();
}

bool Input::event_is_action_pressed(const InputEvent& e, std::string_view action,
                                    bool allow_echo) const {
  if (e.is_echo() && !allow_echo) return false;
  auto m = _map.match(e, action);
  return m && m->pressed;
}

// An axis event inside the dead zone or on the opposite half also counts as a release, whether or
// not the action was held.
bool Input::event_is_action_released(const InputEvent& e, std::string_view action) const {
  auto m = _map.match(e, action);
  return m && !m->pressed;
}

double Input::event_action_strength(const InputEvent& e, std::string_view action) const {
  auto m = _map.match(e, action);
  return m ? m->strength : 0.0;
}

bool Input::is_physical_key_pressed(Scancode sc) const {
  return _scancodes.contains(sc);
}

bool Input::is_key_pressed(Keycode kc) const {
  return _keycodes.contains(kc);
}

bool Input::is_mouse_button_pressed(MouseButton b) const {
  return b != MouseButton::None && (_mouse_mask & mouse_button_bit(b)) != 0;
}

bool Input::is_joy_button_pressed(int device, JoyButton b) const {
  auto it = _joy_buttons.find({device, static_cast<int>(b)});
  return it != _joy_buttons.end() && it->second;
}

double Input::joy_axis(int device, JoyAxis a) const {
  auto it = _joy_axes.find({device, static_cast<int>(a)});
  return it != _joy_axes.end() ? it->second : 0.0;
}

void Input::end_frame() {
  ++_frame;
  _in_tick = false;
}

void Input::begin_physics_tick() {
  ++_ticks_started;
  _in_tick = true;
}

void Input::release_all() {
  _scancodes.clear();
  _keycodes.clear();
  _mouse_mask = 0;
  _touches.clear();
  _joy_buttons.clear();
  _joy_axes.clear();
  // Entries are kept rather than erased, because the release stamps in them let
  // is_action_just_released() report the forced release. Actions that were not pressed keep their
  // old stamps.
  for (auto& [name, st] : _actions) {
    if (st.pressed) {
      st.released_frame = _frame;
      st.released_tick = _ticks_started;
    }
    st.sources.clear();
    st.pressed = false;
    st.strength = 0.0;
  }
}

void Input::vibrate(int duration_ms, double amplitude) {
  if (duration_ms <= 0) return;
  _vibrations.push_back({duration_ms, amplitude});
}

}  // namespace engine
