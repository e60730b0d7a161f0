/*
 * Answers questions about an input event without the caller knowing which payload it holds, and
 * makes moved copies and log text from it. Most of the functions visit the variant in
 * InputEvent::data with a set of lambdas, one per payload that matters, often with a generic
 * lambda for the rest. A payload type added to the variant falls into that generic case unless it
 * gets a lambda of its own.
 */
#include "engine/input/input_event.hpp"

#include <cstdio>

namespace engine {

namespace {

// Merges several lambdas into one visitor by inheriting their call operators. Overload resolution
// prefers a lambda that names the payload type over a generic one, so the generic lambda works as
// the default case wherever it stands in the list.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
// Lets Overload{...} take its template arguments from the lambdas passed to it, whose types cannot
// be written out.
template <class... F>
Overload(F...) -> Overload<F...>;

const char* pressed_word(bool pressed) {
  return pressed ? "pressed" : "released";
}

}  // namespace

bool InputEvent::is_pressed() const {
  return std::visit(Overload{
                        [](const KeyEvent& e) { return e.pressed; },
                        [](const MouseButtonEvent& e) { return e.pressed; },
                        [](const TouchEvent& e) { return e.pressed; },
                        [](const JoyButtonEvent& e) { return e.pressed; },
                        [](const ActionEvent& e) { return e.pressed; },
                        [](const auto&) { return false; },
                    },
                    data);
}

// Not the opposite of is_pressed(): motion, drag, text and axis events answer false to both. A
// default-constructed InputEvent holds a KeyEvent with pressed false, so it counts as released.
bool InputEvent::is_released() const {
  return std::visit(Overload{
                        [](const KeyEvent& e) { return !e.pressed; },
                        [](const MouseButtonEvent& e) { return !e.pressed; },
                        [](const TouchEvent& e) { return !e.pressed; },
                        [](const JoyButtonEvent& e) { return !e.pressed; },
                        [](const ActionEvent& e) { return !e.pressed; },
                        [](const auto&) { return false; },
                    },
                    data);
}

bool InputEvent::is_echo() const {
  const auto* k = as<KeyEvent>();
  return k != nullptr && k->echo;
}

bool InputEvent::is_pointer() const {
  // type() is the variant index cast to the enum, so these cases hold only while InputEventType
  // and InputEvent::Data keep the same order; MouseButton, for example, is 2 in both.
  switch (type()) {
    case InputEventType::MouseButton:
    case InputEventType::MouseMotion:
    case InputEventType::Touch:
    case InputEventType::Drag:
      return true;
    default:
      return false;
  }
}

// The zero returned for other kinds looks the same as a real position at the origin;
// has_position() tells them apart.
Vec2 InputEvent::position() const {
  return std::visit(Overload{
                        [](const MouseButtonEvent& e) { return e.position; },
                        [](const MouseMotionEvent& e) { return e.position; },
                        [](const TouchEvent& e) { return e.position; },
                        [](const DragEvent& e) { return e.position; },
                        [](const auto&) { return Vec2{}; },
                    },
                    data);
}

// Works on a full copy, so the emulated and synthetic flags carry over and this event is
// unchanged. With scale (2, 2) and offset (5, 0), position (10, 20) becomes (25, 40).
InputEvent InputEvent::transformed(Vec2 scale, Vec2 offset) const {
  InputEvent out = *this;
  std::visit(Overload{
                 [&](MouseButtonEvent& e) { e.position = e.position * scale + offset; },
                 [&](MouseMotionEvent& e) {
                   e.position = e.position * scale + offset;
                   // A movement is a difference of two positions, so the offset cancels out and
                   // only the scale applies.
                   e.relative = e.relative * scale;
                 },
                 [&](TouchEvent& e) { e.position = e.position * scale + offset; },
                 [&](DragEvent& e) {
                   e.position = e.position * scale + offset;
                   e.relative = e.relative * scale;
                 },
                 [](auto&) {},
             },
             out.data);
  return out;
}

// Keys are printed as numbers: Space pressed gives "key sc=44 kc=32 pressed". There is no generic
// lambda here, so a new payload type does not compile until it gets a format of its own.
std::string describe(const InputEvent& e) {
  char buf[160];
  std::visit(Overload{
                 [&](const KeyEvent& k) {
                   std::snprintf(buf, sizeof buf, "key sc=%d kc=%d %s%s",
                                 static_cast<int>(k.scancode), static_cast<int>(k.keycode),
                                 pressed_word(k.pressed), k.echo ? " echo" : "");
                 },
                 [&](const TextInputEvent& t) {
                   // snprintf cuts long text to fit buf, terminator included, so the result holds
                   // at most 159 characters of this line.
                   std::snprintf(buf, sizeof buf, "text \"%s\"", t.text.c_str());
                 },
                 [&](const MouseButtonEvent& m) {
                   std::snprintf(buf, sizeof buf, "mouse button %d %s at (%g, %g)",
                                 static_cast<int>(m.button), pressed_word(m.pressed), m.position.x,
                                 m.position.y);
                 },
                 [&](const MouseMotionEvent& m) {
                   std::snprintf(buf, sizeof buf, "mouse motion to (%g, %g) by (%g, %g)",
                                 m.position.x, m.position.y, m.relative.x, m.relative.y);
                 },
                 [&](const TouchEvent& t) {
                   std::snprintf(buf, sizeof buf, "touch %d %s%s at (%g, %g)", t.index,
                                 pressed_word(t.pressed), t.canceled ? " canceled" : "",
                                 t.position.x, t.position.y);
                 },
                 [&](const DragEvent& d) {
                   std::snprintf(buf, sizeof buf, "drag %d to (%g, %g) by (%g, %g)", d.index,
                                 d.position.x, d.position.y, d.relative.x, d.relative.y);
                 },
                 [&](const JoyButtonEvent& j) {
                   std::snprintf(buf, sizeof buf, "pad %d button %d %s", j.device,
                                 static_cast<int>(j.button), pressed_word(j.pressed));
                 },
                 [&](const JoyMotionEvent& j) {
                   std::snprintf(buf, sizeof buf, "pad %d axis %d = %g", j.device,
                                 static_cast<int>(j.axis), j.value);
                 },
                 [&](const ActionEvent& a) {
                   std::snprintf(buf, sizeof buf, "action %s %s %g", a.action.c_str(),
                                 pressed_word(a.pressed), a.strength);
                 },
             },
             e.data);
  // The tags are added to the string rather than to buf, so they survive even when the text before
  // them was cut.
  std::string out = buf;
  if (e.emulated) out += " (emulated)";
  if (e.synthetic) out += " (synthetic)";
  return out;
}

}  // namespace engine
