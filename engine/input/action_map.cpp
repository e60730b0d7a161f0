/*
 * Keeps an ordered list of named actions, each with a dead zone and bindings, and turns a single
 * input event into a pressed state and strength for one action. Bindings are plain values built by
 * the factory functions and attached to actions that already exist. Lookups go by name through a
 * linear search, and an unknown name gives a neutral result instead of an error. Matching changes
 * nothing in the map, so the caller has to remember what is held.
 */
#include "engine/input/action_map.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

InputBinding InputBinding::physical_key(Scancode sc) {
  InputBinding b;
  b.kind = Kind::PhysicalKey;
  b.scancode = sc;
  return b;
}

InputBinding InputBinding::key(Keycode kc) {
  InputBinding b;
  b.kind = Kind::Key;
  b.keycode = kc;
  return b;
}

InputBinding InputBinding::mouse_button(MouseButton m) {
  InputBinding b;
  b.kind = Kind::MouseButton;
  b.mouse = m;
  return b;
}

InputBinding InputBinding::joy_button_of(JoyButton jb) {
  InputBinding b;
  b.kind = Kind::JoyButton;
  b.joy_button = jb;
  return b;
}

InputBinding InputBinding::joy_axis(JoyAxis a, int sign) {
  InputBinding b;
  b.kind = Kind::JoyAxis;
  b.axis = a;
  // A sign of 0 counts as positive, so the stored value is 1 or -1 and match() can multiply by it
  // without changing the magnitude.
  b.axis_sign = sign < 0 ? -1 : 1;
  return b;
}

// Each action is added before its bindings, because add_binding() drops a binding for an unknown
// name. Escape is bound to both "pause" and the cancel action, so one key event matches both.
ActionMap ActionMap::with_defaults() {
  using B = InputBinding;
  ActionMap m;
  m.add_action("left");
  m.add_binding("left", B::physical_key(Scancode::Left));
  m.add_binding("left", B::physical_key(Scancode::A));
  m.add_binding("left", B::joy_button_of(JoyButton::DpadLeft));
  m.add_binding("left", B::joy_axis(JoyAxis::LeftX, -1));
  m.add_action("right");
  m.add_binding("right", B::physical_key(Scancode::Right));
  m.add_binding("right", B::physical_key(Scancode::D));
  m.add_binding("right", B::joy_button_of(JoyButton::DpadRight));
  m.add_binding("right", B::joy_axis(JoyAxis::LeftX, 1));
  m.add_action("jump");
  m.add_binding("jump", B::physical_key(Scancode::Space));
  m.add_binding("jump", B::physical_key(Scancode::Up));
  m.add_binding("jump", B::physical_key(Scancode::W));
  m.add_binding("jump", B::joy_button_of(JoyButton::A));
  m.add_binding("jump", B::joy_button_of(JoyButton::DpadUp));
  m.add_action("pause");
  m.add_binding("pause", B::physical_key(Scancode::Escape));
  m.add_binding("pause", B::physical_key(Scancode::P));
  m.add_binding("pause", B::joy_button_of(JoyButton::Start));
  m.add_action(CANCEL_ACTION);
  m.add_binding(CANCEL_ACTION, B::physical_key(Scancode::Escape));
  m.add_binding(CANCEL_ACTION, B::joy_button_of(JoyButton::B));
  return m;
}

// The returned pointer leads into _actions, so adding or erasing an action can invalidate it.
const ActionMap::Action* ActionMap::find(std::string_view name) const {
  for (const auto& a : _actions) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

ActionMap::Action* ActionMap::find(std::string_view name) {
  for (auto& a : _actions) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

void ActionMap::add_action(std::string_view name, double deadzone) {
  // An existing name keeps its bindings and its place in the order, and names stay unique.
  if (Action* a = find(name)) {
    a->deadzone = deadzone;
    return;
  }
  _actions.push_back(Action{std::string(name), deadzone, {}});
}

void ActionMap::erase_action(std::string_view name) {
  std::erase_if(_actions, [&](const Action& a) { return a.name == name; });
}

bool ActionMap::has_action(std::string_view name) const {
  return find(name) != nullptr;
}

std::vector<std::string> ActionMap::action_names() const {
  std::vector<std::string> out;
  out.reserve(_actions.size());
  for (const auto& a : _actions) out.push_back(a.name);
  return out;
}

void ActionMap::add_binding(std::string_view name, InputBinding b) {
  Action* a = find(name);
  if (a == nullptr) return;
  // Equality compares all fields, device included, so the same button limited to another pad is a
  // separate binding.
  if (std::find(a->bindings.begin(), a->bindings.end(), b) != a->bindings.end()) return;
  a->bindings.push_back(b);
}

void ActionMap::clear_bindings(std::string_view name) {
  if (Action* a = find(name)) a->bindings.clear();
}

const std::vector<InputBinding>& ActionMap::bindings(std::string_view name) const {
  // Static, so the reference returned for an unknown name outlives the call.
  static const std::vector<InputBinding> kNone;
  const Action* a = find(name);
  return a != nullptr ? a->bindings : kNone;
}

double ActionMap::deadzone(std::string_view name) const {
  const Action* a = find(name);
  return a != nullptr ? a->deadzone : 0.0;
}

void ActionMap::set_deadzone(std::string_view name, double dz) {
  if (Action* a = find(name)) a->deadzone = std::clamp(dz, 0.0, 1.0);
}

// Bindings are tried in order and the first match wins; its index goes into the result. A release
// is a match too, with strength 0, which differs from nullopt for an unrelated event.
std::optional<ActionMatch> ActionMap::match(const InputEvent& e, std::string_view name) const {
  // An action event is compared by name alone, so it works even for an action that was never added
  // to the map. Pressed with strength 0 counts as not pressed.
  if (const auto* ae = e.as<ActionEvent>()) {
    if (ae->action != name) return std::nullopt;
    double s = ae->pressed ? std::clamp(ae->strength, 0.0, 1.0) : 0.0;
    return ActionMatch{ae->pressed && s > 0.0, s, -1};
  }
  const Action* a = find(name);
  if (a == nullptr) return std::nullopt;
  for (int i = 0; i < static_cast<int>(a->bindings.size()); ++i) {
    const InputBinding& b = a->bindings[i];
    switch (b.kind) {
      case InputBinding::Kind::PhysicalKey:
      case InputBinding::Kind::Key: {
        const auto* k = e.as<KeyEvent>();
        if (k == nullptr) break;
        bool hit = b.kind == InputBinding::Kind::PhysicalKey ? k->scancode == b.scancode
                                                             : k->keycode == b.keycode;
        if (hit) return ActionMatch{k->pressed, k->pressed ? 1.0 : 0.0, i};
        break;
      }
      case InputBinding::Kind::MouseButton: {
        const auto* m = e.as<MouseButtonEvent>();
        if (m != nullptr && m->button == b.mouse) {
          return ActionMatch{m->pressed, m->pressed ? 1.0 : 0.0, i};
        }
        break;
      }
      case InputBinding::Kind::JoyButton: {
        const auto* j = e.as<JoyButtonEvent>();
        if (j != nullptr && j->button == b.joy_button && (b.device < 0 || b.device == j->device)) {
          return ActionMatch{j->pressed, j->pressed ? 1.0 : 0.0, i};
        }
        break;
      }
      case InputBinding::Kind::JoyAxis: {
        const auto* j = e.as<JoyMotionEvent>();
        if (j == nullptr || j->axis != b.axis || (b.device >= 0 && b.device != j->device)) break;
        // The sign flips the negative half to positive, and the clamp turns travel on the other
        // half into 0. That still returns a match, so a stick swung from left to right releases
        // "left".
        double v = std::clamp(j->value * b.axis_sign, 0.0, 1.0);
        double dz = a->deadzone;
        // Travel beyond the dead zone is stretched to start at 0 and still end at 1. With a dead
        // zone of 0.2, a value of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and 0.2 itself gives 0.
        double s = v > dz ? (dz < 1.0 ? (v - dz) / (1.0 - dz) : 1.0) : 0.0;
        return ActionMatch{s > 0.0, s, i};
      }
    }
  }
  return std::nullopt;
}

}  // namespace engine
