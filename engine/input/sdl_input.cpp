/*
 * Converts SDL2 events to engine input events, carrying between calls what a single SDL event does
 * not tell: held mouse buttons, the last pointer position, finger indices and open controllers.
 * translate() switches on the event type and appends zero or more events to the caller's vector,
 * with positions already in viewport pixels. The window size and viewport transform must therefore
 * be set before the events they apply to are translated. Controllers are opened and closed by the
 * device events that pass through translate(), so those must be fed in too.
 */
#include "engine/input/sdl_input.hpp"

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace engine {

namespace {

// Each KMOD mask used here covers the left and right key together, so the test is for any bit, not
// for equality.
KeyModifiers mods_of(uint16_t m) {
  KeyModifiers out;
  out.shift = (m & KMOD_SHIFT) != 0;
  out.ctrl = (m & KMOD_CTRL) != 0;
  out.alt = (m & KMOD_ALT) != 0;
  out.meta = (m & KMOD_GUI) != 0;
  return out;
}

// The numbers differ, so a cast would not do: SDL has middle as 2 and right as 3, the reverse of
// MouseButton, and its X1 is 4, which is WheelUp here. Unknown buttons give None, and translate()
// drops them.
MouseButton mouse_button_of(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
      return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::Middle;
    case SDL_BUTTON_X1:
      return MouseButton::X1;
    case SDL_BUTTON_X2:
      return MouseButton::X2;
    default:
      return MouseButton::None;
  }
}

// The int16_t range is lopsided: -32768 / 32767.0 falls just below -1, and the clamp brings it
// back to -1.
double axis_value(int16_t raw) {
  return std::clamp(raw / 32767.0, -1.0, 1.0);
}

}  // namespace

// The handles belong to SDL, so this has to run before SDL's game-controller subsystem is shut
// down.
SdlInputTranslator::~SdlInputTranslator() {
  close_controllers();
}

void SdlInputTranslator::close_controllers() {
  for (auto& [id, gc] : _controllers) {
    if (gc != nullptr) SDL_GameControllerClose(gc);
  }
  _controllers.clear();
}

void SdlInputTranslator::set_viewport_transform(Vec2 scale, Vec2 offset) {
  _scale = scale;
  _offset = offset;
}

// With a 1280x720 window, (0.5, 0.5) is window point (640, 360); a scale of 0.5 and no offset make
// it (320, 180).
Vec2 SdlInputTranslator::touch_point(double nx, double ny) const {
  return to_viewport({nx * _window_size.x, ny * _window_size.y});
}

// Returns the index already given to this finger. For an unknown finger it returns -1, or takes
// the lowest unused index when allocate is set: with 0, 1 and 2 down, lifting 1 makes the next
// finger 1 again.
int SdlInputTranslator::finger_index(int64_t finger_id, bool allocate) {
  auto it = _fingers.find(finger_id);
  if (it != _fingers.end()) return it->second;
  if (!allocate) return -1;
  int idx = 0;
  for (;; ++idx) {
    bool used = std::any_of(_fingers.begin(), _fingers.end(),
                            [&](const auto& kv) { return kv.second == idx; });
    if (!used) break;
  }
  _fingers[finger_id] = idx;
  return idx;
}

void SdlInputTranslator::translate(const SDL_Event& ev, std::vector<InputEvent>& out) {
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyEvent k;
      // The casts work because Scancode and Keycode use SDL's own values.
      k.scancode = static_cast<Scancode>(ev.key.keysym.scancode);
      k.keycode = static_cast<Keycode>(ev.key.keysym.sym);
      k.pressed = ev.type == SDL_KEYDOWN;
      k.echo = k.pressed && ev.key.repeat != 0;
      k.mods = mods_of(ev.key.keysym.mod);
      out.emplace_back(k);
      break;
    }
    case SDL_TEXTINPUT:
      out.emplace_back(TextInputEvent{ev.text.text});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) break;
      MouseButton b = mouse_button_of(ev.button.button);
      if (b == MouseButton::None) break;
      MouseButtonEvent m;
      m.button = b;
      m.pressed = ev.type == SDL_MOUSEBUTTONDOWN;
      m.double_click = m.pressed && ev.button.clicks >= 2;
      m.position = to_viewport({double(ev.button.x), double(ev.button.y)});
      // The mask changes before it is copied, so the event shows the state after it: left down
      // gives 1, then right down 3, then left up 2.
      if (m.pressed) {
        _mouse_mask |= mouse_button_bit(b);
      } else {
        _mouse_mask &= ~mouse_button_bit(b);
      }
      m.button_mask = _mouse_mask;
      // SDL mouse events carry no modifiers, so this reads the keyboard state at the time of
      // translation.
      m.mods = mods_of(static_cast<uint16_t>(SDL_GetModState()));
      // Kept for wheel events, which take their position from here.
      _mouse_position = m.position;
      out.emplace_back(m);
      break;
    }
    case SDL_MOUSEMOTION: {
      if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
      MouseMotionEvent m;
      m.position = to_viewport({double(ev.motion.x), double(ev.motion.y)});
      m.relative = Vec2{double(ev.motion.xrel), double(ev.motion.yrel)} * _scale;
      m.button_mask = _mouse_mask;
      m.mods = mods_of(static_cast<uint16_t>(SDL_GetModState()));
      _mouse_position = m.position;
      out.emplace_back(m);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
      double dx = ev.wheel.preciseX;
      double dy = ev.wheel.preciseY;
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        dx = -dx;
        dy = -dy;
      }
      // Adds one press and release pair for the whole amount: dy = 3 gives a single pair with
      // factor 3. The wheel bit is set only in the press and never stored in _mouse_mask, so with
      // left held the WheelUp masks are 9, then 1.
      auto notch = [&](MouseButton b, double amount) {
        MouseButtonEvent m;
        m.button = b;
        m.position = _mouse_position;
        m.factor = std::abs(amount);
        m.pressed = true;
        m.button_mask = _mouse_mask | mouse_button_bit(b);
        out.emplace_back(m);
        m.pressed = false;
        m.button_mask = _mouse_mask;
        out.emplace_back(m);
      };
      // SDL: positive y scrolls away from the user (up), positive x to the right.
      if (dy > 0) notch(MouseButton::WheelUp, dy);
      // The axes are tested separately, so a diagonal scroll yields two pairs and a zero amount
      // yields none.
      if (dy < 0) notch(MouseButton::WheelDown, dy);
      if (dx > 0) notch(MouseButton::WheelRight, dx);
      if (dx < 0) notch(MouseButton::WheelLeft, dx);
      break;
    }
    case SDL_FINGERDOWN: {
      int idx = finger_index(ev.tfinger.fingerId, true);
      TouchEvent t;
      t.index = idx;
      t.pressed = true;
      t.position = touch_point(ev.tfinger.x, ev.tfinger.y);
      _finger_positions[idx] = t.position;
      out.emplace_back(t);
      break;
    }
    case SDL_FINGERMOTION: {
      int idx = finger_index(ev.tfinger.fingerId, false);
      // A finger whose press was not seen here has no index or start position, so its motion is
      // dropped.
      if (idx < 0) break;
      DragEvent d;
      d.index = idx;
      d.position = touch_point(ev.tfinger.x, ev.tfinger.y);
      // Taken before the stored position is replaced below, otherwise the movement would be zero.
      d.relative = d.position - _finger_positions[idx];
      d.pressure = ev.tfinger.pressure;
      _finger_positions[idx] = d.position;
      out.emplace_back(d);
      break;
    }
    case SDL_FINGERUP: {
      int idx = finger_index(ev.tfinger.fingerId, false);
      if (idx < 0) break;
      TouchEvent t;
      t.index = idx;
      t.pressed = false;
      t.position = touch_point(ev.tfinger.x, ev.tfinger.y);
      // Frees the index for the next finger that goes down.
      _fingers.erase(ev.tfinger.fingerId);
      _finger_positions.erase(idx);
      out.emplace_back(t);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* gc = SDL_GameControllerOpen(ev.cdevice.which);
      if (gc != nullptr) {
        // When a device is added, which is a device index; later events name the instance id, so
        // the map is keyed by that.
        int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
        auto it = _controllers.find(id);
        if (it != _controllers.end()) {
          SDL_GameControllerClose(gc);  // already open: drop the extra reference
        } else {
          _controllers[id] = gc;
        }
      }
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = _controllers.find(ev.cdevice.which);
      if (it != _controllers.end()) {
        SDL_GameControllerClose(it->second);
        _controllers.erase(it);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // Buttons 0 to 14 match JoyButton one to one; MISC1 is the first that has no counterpart
      // there.
      if (ev.cbutton.button >= SDL_CONTROLLER_BUTTON_MISC1) break;
      JoyButtonEvent j;
      j.device = ev.cbutton.which;
      j.button = static_cast<JoyButton>(ev.cbutton.button);
      j.pressed = ev.type == SDL_CONTROLLERBUTTONDOWN;
      j.pressure = j.pressed ? 1.0 : 0.0;
      out.emplace_back(j);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // The axes below this limit are numbered as in JoyAxis, which makes the cast below valid.
      if (ev.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) break;
      JoyMotionEvent j;
      j.device = ev.caxis.which;
      j.axis = static_cast<JoyAxis>(ev.caxis.axis);
      j.value = axis_value(ev.caxis.value);
      out.emplace_back(j);
      break;
    }
    default:
      break;
  }
}

}  // namespace engine
