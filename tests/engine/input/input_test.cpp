/*
 * Feeds hand-built events to an Input and checks the action state that comes out: held, just
 * pressed, just released and strength. Two small builders wrap key and stick events, and parse()
 * applies them. end_frame(), begin_physics_tick() and begin_process() then move the point in time
 * from which the "just" answers are judged. Event queries such as event_is_action_pressed() are
 * tested beside the state, because they judge an event by the bindings without it having been
 * parsed.
 */
#include "engine/input/input.hpp"

#include <gtest/gtest.h>

#include "engine/input/input_dispatcher.hpp"

namespace engine {
namespace {

// The keycode is left at its default, so bindings reached through this helper are matched by
// physical key.
InputEvent key(Scancode sc, bool pressed, bool echo = false) {
  KeyEvent k;
  k.scancode = sc;
  k.pressed = pressed;
  k.echo = echo;
  return k;
}

InputEvent axis_event(JoyAxis a, double v, int device = 0) {
  JoyMotionEvent j;
  j.device = device;
  j.axis = a;
  j.value = v;
  return j;
}

TEST(InputActions, KeyRepeatIsNotJustPressed) {
  Input in;
  in.parse(key(Scancode::Space, true));
  EXPECT_TRUE(in.is_action_pressed("jump"));
  EXPECT_TRUE(in.is_action_just_pressed("jump"));
  in.end_frame();
  // The press edge ends with the frame, while the held state lasts until the release below.
  EXPECT_FALSE(in.is_action_just_pressed("jump"));

  InputEvent repeat = key(Scancode::Space, true, true);
  EXPECT_TRUE(repeat.is_echo());
  in.parse(repeat);
  // A repeat must not raise a new edge, or holding the key would trigger the action again and
  // again.
  EXPECT_FALSE(in.is_action_just_pressed("jump"));
  EXPECT_TRUE(in.is_action_pressed("jump"));
  // Event queries drop echoes unless the caller asks for them, as the next check does.
  EXPECT_FALSE(in.event_is_action_pressed(repeat, "jump"));
  EXPECT_TRUE(in.event_is_action_pressed(repeat, "jump", /*allow_echo=*/true));

  in.parse(key(Scancode::Space, false));
  EXPECT_FALSE(in.is_action_pressed("jump"));
  EXPECT_TRUE(in.is_action_just_released("jump"));
  in.end_frame();
  EXPECT_FALSE(in.is_action_just_released("jump"));
}

TEST(InputActions, JustPressedCountsForTheFirstFixedTickAfterThePress) {
  Input in;
  in.parse(key(Scancode::W, true));
  in.begin_physics_tick();
  EXPECT_TRUE(in.is_action_just_pressed("jump"));
  in.begin_physics_tick();  // second fixed step of the same frame
  EXPECT_FALSE(in.is_action_just_pressed("jump"));
  in.begin_process();
  EXPECT_TRUE(in.is_action_just_pressed("jump"));  // still this frame for process()
  in.end_frame();
  // A frame without fixed steps, then a step in the next frame: the press is already old.
  in.begin_physics_tick();
  EXPECT_FALSE(in.is_action_just_pressed("jump"));

  // A tap pressed and released between two frames still counts as a press.
  in.parse(key(Scancode::W, false));
  // Ends the frame with W up, so the tap below starts from a released action and its press edge
  // can come from Up alone.
  in.end_frame();
  in.parse(key(Scancode::Up, true));
  in.parse(key(Scancode::Up, false));
  in.begin_physics_tick();
  EXPECT_TRUE(in.is_action_just_pressed("jump"));
  // Both halves of the tap were parsed before the tick, so the action is already up while its
  // press edge is still waiting to be seen.
  EXPECT_FALSE(in.is_action_pressed("jump"));
}

TEST(InputActions, StrengthFromAnAxisUsesTheDeadZone) {
  struct Case {
    double value;
    double left;
    double right;
  };
  // Default dead zone 0.2: strength = (|v| - 0.2) / 0.8 on the bound half.
  const Case cases[] = {
      {0.0, 0.0, 0.0}, {0.1, 0.0, 0.0},  {0.2, 0.0, 0.0},  {0.6, 0.0, 0.5},
      {1.0, 0.0, 1.0}, {-0.6, 0.5, 0.0}, {-1.0, 1.0, 0.0}, {-0.28, 0.1, 0.0},
  };
  // For example -0.28 lies 0.08 past the dead zone, and 0.08 / 0.8 = 0.1 on the left half. A value
  // of exactly 0.2 still gives 0.
  for (const Case& c : cases) {
    // A fresh Input for every row keeps the stick value of the row before from counting.
    Input in;
    in.parse(axis_event(JoyAxis::LeftX, c.value));
    EXPECT_NEAR(in.action_strength("left"), c.left, 1e-9) << c.value;
    EXPECT_NEAR(in.action_strength("right"), c.right, 1e-9) << c.value;
    // axis() is the second action minus the first: a stick at -0.6 gives 0 - 0.5 = -0.5.
    EXPECT_NEAR(in.axis("left", "right"), c.right - c.left, 1e-9) << c.value;
    EXPECT_EQ(in.is_action_pressed("right"), c.right > 0) << c.value;
  }
}

TEST(InputActions, StrongestSourceWinsAndStickReturnReleases) {
  Input in;
  in.parse(axis_event(JoyAxis::LeftX, 0.6));
  in.parse(key(Scancode::D, true));
  // The key counts as 1.0 and the stick as 0.5; the larger one is taken, they are not added.
  EXPECT_DOUBLE_EQ(in.action_strength("right"), 1.0);
  in.parse(key(Scancode::D, false));
  // The stick still rests at 0.6, so letting go of the key falls back to its 0.5 instead of
  // releasing the action.
  EXPECT_NEAR(in.action_strength("right"), 0.5, 1e-9);
  // Crossing to the other side releases "right" and presses "left".
  in.parse(axis_event(JoyAxis::LeftX, -1.0));
  EXPECT_FALSE(in.is_action_pressed("right"));
  EXPECT_TRUE(in.is_action_pressed("left"));
  // Two pads hold the same action independently.
  in.parse(axis_event(JoyAxis::LeftX, -1.0, 1));
  in.parse(axis_event(JoyAxis::LeftX, 0.0, 0));
  // Pad 0 is centred but pad 1 still holds -1.0. State kept per axis without the device would
  // release the action here.
  EXPECT_TRUE(in.is_action_pressed("left"));
  in.parse(axis_event(JoyAxis::LeftX, 0.0, 1));
  EXPECT_FALSE(in.is_action_pressed("left"));
}

TEST(InputActions, DefaultBindings) {
  struct Case {
    InputEvent event;
    const char* action;
  };
  auto pad = [](JoyButton b) {
    JoyButtonEvent j;
    j.button = b;
    j.pressed = true;
    return InputEvent(j);
  };
  const Case cases[] = {
      {key(Scancode::Left, true), "left"},    {key(Scancode::A, true), "left"},
      {pad(JoyButton::DpadLeft), "left"},     {key(Scancode::Right, true), "right"},
      {key(Scancode::D, true), "right"},      {pad(JoyButton::DpadRight), "right"},
      {key(Scancode::Space, true), "jump"},   {key(Scancode::Up, true), "jump"},
      {key(Scancode::W, true), "jump"},       {pad(JoyButton::A), "jump"},
      {key(Scancode::Escape, true), "pause"}, {key(Scancode::P, true), "pause"},
      {pad(JoyButton::Start), "pause"},       {key(Scancode::Escape, true), "ui_cancel"},
      {pad(JoyButton::B), "ui_cancel"},
  };
  // One Input can serve all rows because nothing is parsed: the query reads the bindings and
  // leaves no state behind. Escape appears twice, since one key may belong to several actions.
  Input in;
  for (const Case& c : cases) {
    EXPECT_TRUE(in.event_is_action_pressed(c.event, c.action)) << describe(c.event);
  }
  EXPECT_FALSE(in.event_is_action(key(Scancode::Q, true), "jump"));
  EXPECT_FALSE(in.event_is_action(pad(JoyButton::B), "jump"));
}

TEST(InputActions, CodePressesAndActionEvents) {
  Input in;
  // A press made by code needs no device event and carries its own strength, which is reported
  // back unchanged.
  in.action_press("jump", 0.7);
  EXPECT_TRUE(in.is_action_pressed("jump"));
  EXPECT_DOUBLE_EQ(in.action_strength("jump"), 0.7);
  in.action_release("jump");
  EXPECT_FALSE(in.is_action_pressed("jump"));

  // An ActionEvent names its action, so it matches by that name and not through a key or button
  // binding.
  InputEvent ev(ActionEvent{"ui_cancel", true, 1.0});
  EXPECT_TRUE(in.event_is_action_pressed(ev, "ui_cancel"));
  EXPECT_FALSE(in.event_is_action(ev, "pause"));
  in.parse(ev);
  EXPECT_TRUE(in.is_action_pressed("ui_cancel"));
}

TEST(InputState, PhysicalKeysMouseTouchesAndReleaseAll) {
  Input in;
  in.parse(key(Scancode::J, true));
  EXPECT_TRUE(in.is_physical_key_pressed(Scancode::J));
  EXPECT_FALSE(in.is_physical_key_pressed(Scancode::K));
  MouseButtonEvent mb;
  mb.button = MouseButton::Left;
  mb.pressed = true;
  mb.button_mask = mouse_button_bit(MouseButton::Left);
  mb.position = {5, 6};
  in.parse(mb);
  EXPECT_TRUE(in.is_mouse_button_pressed(MouseButton::Left));
  EXPECT_EQ(in.mouse_position(), Vec2(5, 6));
  in.parse(TouchEvent{2, true, false, false, {10, 20}});
  // Counts the fingers that are down: index 2 does not make the container three long.
  EXPECT_EQ(in.touches().size(), 1u);
  in.parse(key(Scancode::Right, true));

  in.release_all();
  EXPECT_FALSE(in.is_physical_key_pressed(Scancode::J));
  EXPECT_FALSE(in.is_mouse_button_pressed(MouseButton::Left));
  EXPECT_TRUE(in.touches().empty());
  EXPECT_FALSE(in.is_action_pressed("right"));
  // release_all() lets go of actions with a release edge, so code that waits for the release still
  // sees it.
  EXPECT_TRUE(in.is_action_just_released("right"));
}

TEST(InputVibration, RecordsRequestsOnly) {
  Input in;
  in.vibrate(12);
  in.vibrate(65, 0.5);
  in.vibrate(0);
  // The request of 0 ms is not recorded, which leaves two of the three.
  ASSERT_EQ(in.vibrations().size(), 2u);
  EXPECT_EQ(in.vibrations()[0].duration_ms, 12);
  EXPECT_EQ(in.vibrations()[1].amplitude, 0.5);
  in.clear_vibrations();
  EXPECT_TRUE(in.vibrations().empty());
}

}  // namespace
}  // namespace engine
