/*
 * Hands SDL events built in memory to SdlInputTranslator and checks the InputEvents it appends to
 * the output vector. The translator keeps state between calls: the index given to each finger, the
 * window size, the viewport transform and the last mouse position. The size has to be set before
 * touches are translated, because SDL reports them as fractions of the window. Some tests pass the
 * result on to Input or InputDispatcher, which covers the path from an SDL event to action state
 * and emulated mouse events.
 */
#include "engine/input/sdl_input.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/input/input.hpp"
#include "engine/input/input_dispatcher.hpp"

namespace engine {
namespace {

// x and y run from 0 to 1 across the window: in a window of 800 by 600, 0.25 and 0.5 mean pixel
// 200, 300. The dx and dy fields stay zero.
SDL_Event finger(uint32_t type, int64_t id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1.0f;
  return e;
}

// A non-zero repeat marks a key-down that the keyboard sends again while the key is held.
SDL_Event key_event(uint32_t type, SDL_Scancode sc, SDL_Keycode kc, int repeat) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = kc;
  e.key.repeat = static_cast<uint8_t>(repeat);
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

TEST(SdlInputTranslatorTouch, SyntheticDragBecomesIndexedTouchEvents) {
  SdlInputTranslator tr;
  tr.set_window_size({800, 600});
  std::vector<InputEvent> out;
  // Finger 77 takes index 0 and 91 takes index 1. When 77 lifts, index 0 is free again and goes to
  // finger 12.
  tr.translate(finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f), out);
  tr.translate(finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f), out);
  tr.translate(finger(SDL_FINGERDOWN, 91, 0.75f, 0.25f), out);
  tr.translate(finger(SDL_FINGERUP, 77, 0.5f, 0.5f), out);
  tr.translate(finger(SDL_FINGERDOWN, 12, 0.1f, 0.1f), out);   // reuses the freed index 0
  tr.translate(finger(SDL_FINGERMOTION, 5, 0.1f, 0.1f), out);  // unknown finger: dropped
  ASSERT_EQ(out.size(), 5u);

  const auto* down = out[0].as<TouchEvent>();
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->index, 0);
  EXPECT_TRUE(down->pressed);
  EXPECT_EQ(down->position, Vec2(200, 300));
  const auto* drag = out[1].as<DragEvent>();
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->index, 0);
  EXPECT_EQ(drag->position, Vec2(400, 300));
  // The SDL event carries no movement here, so this is worked out from the finger's last position:
  // 400 - 200 = 200.
  EXPECT_EQ(drag->relative, Vec2(200, 0));
  EXPECT_EQ(out[2].as<TouchEvent>()->index, 1);
  EXPECT_FALSE(out[3].as<TouchEvent>()->pressed);
  // The release still carries the index that it gives up.
  EXPECT_EQ(out[3].as<TouchEvent>()->index, 0);
  EXPECT_EQ(out[4].as<TouchEvent>()->index, 0);
  // Fingers 91 and 12 are still down.
  EXPECT_EQ(tr.fingers_down(), 2u);
}

TEST(SdlInputTranslatorTouch, DragThroughTheDispatcherDrivesStateAndEmulatedMouse) {
  SdlInputTranslator tr;
  tr.set_window_size({1000, 500});
  tr.set_viewport_transform({0.5, 0.5}, {10, 0});  // window px -> viewport px
  Input input;
  InputDispatcher d(&input);
  std::vector<InputEvent> mouse;
  // The hook sees emulated events too. Returning false lets each event travel on to the Input,
  // which the state checks below depend on.
  d.add_hook([&](const InputEvent& e) {
    if (e.emulated) mouse.push_back(e);
    return false;
  });
  std::vector<InputEvent> out;
  tr.translate(finger(SDL_FINGERDOWN, 1, 0.0f, 0.0f), out);
  tr.translate(finger(SDL_FINGERMOTION, 1, 0.25f, 0.25f), out);
  tr.translate(finger(SDL_FINGERMOTION, 1, 0.5f, 0.25f), out);
  for (const auto& e : out) d.dispatch(e);
  ASSERT_EQ(input.touches().size(), 1u);
  // The scale is applied before the offset: x is 0.5 * 1000 * 0.5 + 10 = 260 and y is 0.25 * 500 *
  // 0.5 = 62.5.
  EXPECT_EQ(input.touches().at(0), Vec2(260, 62.5));
  // One mouse event for each finger event: a press and two motions.
  ASSERT_EQ(mouse.size(), 3u);
  // Movement is scaled but not shifted: 250 window pixels * 0.5 = 125, without the offset of 10.
  EXPECT_EQ(mouse[2].as<MouseMotionEvent>()->relative, Vec2(125, 0));
  EXPECT_TRUE(input.is_mouse_button_pressed(MouseButton::Left));
  out.clear();
  tr.translate(finger(SDL_FINGERUP, 1, 0.5f, 0.25f), out);
  for (const auto& e : out) d.dispatch(e);
  EXPECT_TRUE(input.touches().empty());
  // Lifting the finger must also let go of the emulated button, or it would stay held.
  EXPECT_FALSE(input.is_mouse_button_pressed(MouseButton::Left));
}

TEST(SdlInputTranslatorKeys, RepeatBecomesEcho) {
  SdlInputTranslator tr;
  Input input;
  std::vector<InputEvent> out;
  tr.translate(key_event(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE, 0), out);
  tr.translate(key_event(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE, 1), out);
  tr.translate(key_event(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE, 0), out);
  ASSERT_EQ(out.size(), 3u);
  const auto* k = out[0].as<KeyEvent>();
  EXPECT_EQ(k->scancode, Scancode::Space);
  EXPECT_EQ(k->keycode, Keycode::Space);
  EXPECT_FALSE(k->echo);
  EXPECT_TRUE(out[1].is_echo());
  EXPECT_FALSE(out[2].is_echo());
  // Nothing is parsed into the Input, so these three answers depend on the event alone.
  EXPECT_TRUE(input.event_is_action_pressed(out[0], "jump"));
  EXPECT_FALSE(input.event_is_action_pressed(out[1], "jump"));
  EXPECT_TRUE(input.event_is_action_released(out[2], "jump"));
}

TEST(SdlInputTranslatorKeys, EnumValuesMatchSdl) {
  // The engine's enums share SDL's numeric values. Samples of each are compared, so a renumbered
  // entry fails here instead of turning up as a wrong key.
  EXPECT_EQ(static_cast<int>(Scancode::A), SDL_SCANCODE_A);
  EXPECT_EQ(static_cast<int>(Scancode::Escape), SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(static_cast<int>(Scancode::Up), SDL_SCANCODE_UP);
  EXPECT_EQ(static_cast<int>(Scancode::LeftShift), SDL_SCANCODE_LSHIFT);
  EXPECT_EQ(static_cast<int>(Scancode::AcBack), SDL_SCANCODE_AC_BACK);
  EXPECT_EQ(static_cast<int>(Keycode::Left), SDLK_LEFT);
  EXPECT_EQ(static_cast<int>(Keycode::AcBack), SDLK_AC_BACK);
  EXPECT_EQ(static_cast<int>(Keycode::Return), SDLK_RETURN);
  EXPECT_EQ(static_cast<int>(Keycode::F12), SDLK_F12);
  EXPECT_EQ(static_cast<int>(JoyButton::DpadRight), SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(static_cast<int>(JoyButton::Start), SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(static_cast<int>(JoyAxis::TriggerRight), SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
}

TEST(SdlInputTranslatorMouse, ButtonsWheelAndTouchMouseFilter) {
  SdlInputTranslator tr;
  std::vector<InputEvent> out;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 30;
  e.button.y = 40;
  e.button.clicks = 1;
  tr.translate(e, out);
  e.button.which = SDL_TOUCH_MOUSEID;  // SDL's own touch emulation: ignored
  // Letting this one through would count a touch twice, as the dispatcher makes its own mouse
  // events from touches.
  tr.translate(e, out);
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = -2;
  w.wheel.preciseY = -2.0f;
  tr.translate(w, out);
  // One button press, then a press and a release for the wheel; the touch mouse event adds
  // nothing.
  ASSERT_EQ(out.size(), 3u);
  const auto* b = out[0].as<MouseButtonEvent>();
  EXPECT_EQ(b->position, Vec2(30, 40));
  EXPECT_EQ(b->button_mask, mouse_button_bit(MouseButton::Left));
  const auto* wd = out[1].as<MouseButtonEvent>();
  EXPECT_EQ(wd->button, MouseButton::WheelDown);
  EXPECT_TRUE(wd->pressed);
  // The direction is told by the button and the distance by a positive factor, so -2 becomes
  // WheelDown with 2.0.
  EXPECT_DOUBLE_EQ(wd->factor, 2.0);
  // The wheel event was given no position, so that of the last button event is used.
  EXPECT_EQ(wd->position, Vec2(30, 40));
  EXPECT_FALSE(out[2].as<MouseButtonEvent>()->pressed);
}

TEST(SdlInputTranslatorPad, AxesScaleToUnitRange) {
  SdlInputTranslator tr;
  Input input;
  std::vector<InputEvent> out;
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = 3;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  e.caxis.value = 32767;
  tr.translate(e, out);
  e.caxis.value = -32768;
  tr.translate(e, out);
  ASSERT_EQ(out.size(), 2u);
  // The raw range is uneven, from -32768 to 32767, yet both ends must give exactly 1 in size.
  // Dividing by 32767 alone would put the lower end slightly past -1.
  EXPECT_DOUBLE_EQ(out[0].as<JoyMotionEvent>()->value, 1.0);
  EXPECT_DOUBLE_EQ(out[1].as<JoyMotionEvent>()->value, -1.0);
  EXPECT_EQ(out[1].as<JoyMotionEvent>()->device, 3);
  input.parse(out[1]);
  EXPECT_DOUBLE_EQ(input.action_strength("left"), 1.0);
}

}  // namespace
}  // namespace engine
