/*
 * Checks the route of an input event through InputDispatcher: hooks first, then the GUI, then the
 * unhandled handlers, until one of them handles it. Handlers are lambdas that record what they saw
 * and return whether they handled it, so a log's length shows how far an event got. Further cases
 * inject, queue or remove from inside a delivery, and follow touches that are delivered a second
 * time as mouse events. Where an Input is attached, its polled state is checked alongside the
 * delivery.
 */
#include "engine/input/input_dispatcher.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.hpp"

namespace engine {
namespace {

InputEvent press_at(Vec2 p) {
  MouseButtonEvent m;
  m.button = MouseButton::Left;
  m.pressed = true;
  m.position = p;
  // The mask gives the buttons held after the event, so a press includes its own button.
  m.button_mask = mouse_button_bit(MouseButton::Left);
  return m;
}

InputEvent space(bool pressed) {
  KeyEvent k;
  k.scancode = Scancode::Space;
  k.pressed = pressed;
  return k;
}

struct Recorder {
  std::vector<std::string> log;
  // The returned handler keeps a pointer to this Recorder, which must outlive deliveries to it.
  // The name is copied, so a temporary string is fine.
  InputHandler stage(std::string name, bool handle = false) {
    return [this, name, handle](const InputEvent& e) {
      log.push_back(name + ":" + describe(e));
      return handle;
    };
  }
};

TEST(InputDispatcherOrder, HookThenGuiThenUnhandledNewestFirst) {
  Input input;
  InputDispatcher d(&input);
  Recorder r;
  d.add_hook(r.stage("hook1"));
  d.add_hook(r.stage("hook2"));
  d.set_gui_handler(r.stage("gui"));
  d.add_unhandled(r.stage("old"));
  d.add_unhandled(r.stage("new"));
  d.dispatch(space(true));
  // Stops the test here when the count is wrong, because the lines below index up to entry 4.
  ASSERT_EQ(r.log.size(), 5u);
  EXPECT_EQ(r.log[0].substr(0, 6), "hook1:");
  EXPECT_EQ(r.log[1].substr(0, 6), "hook2:");
  EXPECT_EQ(r.log[2].substr(0, 4), "gui:");
  EXPECT_EQ(r.log[3].substr(0, 4), "new:");
  EXPECT_EQ(r.log[4].substr(0, 4), "old:");
}

TEST(InputDispatcherOrder, HandledStopsDeliveryAtEveryStage) {
  struct Case {
    int handler;  // 0 hook, 1 gui, 2 unhandled (newest)
    size_t seen;  // stages that saw the event
  };
  // With the newest unhandled handler accepting, the hook, the GUI and "early" see the event,
  // which makes three; "late" was added first and would come last.
  const Case cases[] = {{0, 1}, {1, 2}, {2, 3}};
  for (const Case& c : cases) {
    Input input;
    InputDispatcher d(&input);
    Recorder r;
    d.add_hook(r.stage("hook", c.handler == 0));
    d.set_gui_handler(r.stage("gui", c.handler == 1));
    d.add_unhandled(r.stage("late"));
    d.add_unhandled(r.stage("early", c.handler == 2));
    d.dispatch(space(true));
    EXPECT_EQ(r.log.size(), c.seen) << c.handler;
    // The polled state sees every event, handled or not.
    EXPECT_TRUE(input.is_action_pressed("jump"));
  }
}

TEST(InputDispatcherOrder, SetInputAsHandledFromInsideAStage) {
  InputDispatcher d;
  int gui_calls = 0;
  int unhandled_calls = 0;
  d.add_hook([&](const InputEvent&) {
    EXPECT_FALSE(d.is_input_handled());
    d.set_input_as_handled();
    EXPECT_TRUE(d.is_input_handled());
    // The hook returns false, yet neither later stage is called: marking the event has the same
    // effect as returning true.
    return false;
  });
  d.set_gui_handler([&](const InputEvent&) { return ++gui_calls, false; });
  d.add_unhandled([&](const InputEvent&) { return ++unhandled_calls, false; });
  d.dispatch(space(true));
  EXPECT_EQ(gui_calls, 0);
  EXPECT_EQ(unhandled_calls, 0);
  // The current event is set only during a delivery and is null again once dispatch() returns.
  EXPECT_EQ(d.current_event(), nullptr);
}

class FakeGui : public GuiInputTarget {
 public:
  bool gui_input_event(const InputEvent& e) override {
    seen.push_back(e);
    // Stands for a control that accepts only what lies over it: the press at x 50 stops here,
    // while the one at 150 passes on to the unhandled handler.
    return e.position().x < 100;  // a control covers the left part of the screen
  }
  std::vector<InputEvent> seen;
};

TEST(InputDispatcherGui, GuiTargetAcceptsOrPasses) {
  InputDispatcher d;
  FakeGui gui;
  d.set_gui(&gui);
  int unhandled = 0;
  d.add_unhandled([&](const InputEvent&) { return ++unhandled, true; });
  d.dispatch(press_at({50, 10}));
  d.dispatch(press_at({150, 10}));
  EXPECT_EQ(gui.seen.size(), 2u);
  EXPECT_EQ(unhandled, 1);
}

TEST(InputDispatcherInject, HookInjectsSyntheticEventsDeliveredAfterTheCurrentOne) {
  InputDispatcher d;
  std::vector<std::string> gui_log;
  bool delivering_own = false;
  // A hook in the manner of a gesture router: swallows real presses and sends a synthetic
  // press far away, which it must not see as its own intake.
  d.add_hook([&](const InputEvent& e) {
    // An injected event passes through the hooks as well. Without this check the hook would
    // swallow its own press and inject another one each time.
    if (e.synthetic) {
      delivering_own = true;
      return false;
    }
    if (e.as<MouseButtonEvent>() != nullptr) {
      // Injecting during a delivery only queues the event; it goes out after this hook has
      // returned and the real press is done with.
      d.inject(press_at({-100000, -100000}));
      EXPECT_EQ(gui_log.size(), 0u);  // not delivered re-entrantly
      return true;
    }
    return false;
  });
  d.set_gui_handler([&](const InputEvent& e) {
    gui_log.push_back(describe(e));
    return false;
  });
  d.dispatch(press_at({10, 10}));
  EXPECT_TRUE(delivering_own);
  // One entry only: the real press was swallowed by the hook, and the synthetic one reached the
  // GUI before dispatch() returned.
  ASSERT_EQ(gui_log.size(), 1u);
  EXPECT_NE(gui_log[0].find("-100000"), std::string::npos);
  EXPECT_NE(gui_log[0].find("synthetic"), std::string::npos);

  // Outside delivery an injected event goes out at once.
  d.inject(space(true));
  EXPECT_EQ(gui_log.size(), 2u);
}

TEST(InputDispatcherHandlers, RemovalDuringDeliveryAndQueueFlush) {
  InputDispatcher d;
  int a = 0;
  int b = 0;
  // Declared before the handler that captures it by reference, since the id is known only after
  // add_unhandled() returns.
  InputHandlerId id_b = 0;
  d.add_unhandled([&](const InputEvent&) { return ++a, false; });
  id_b = d.add_unhandled([&](const InputEvent&) {
    ++b;
    // Removes the handler that is running. The newer b runs before a, so a must still get this
    // same event; the second event then reaches only a, giving 2 and 1.
    d.remove(id_b);
    return false;
  });
  d.queue(space(true));
  d.queue(space(false));
  // Queued events are not delivered, not even in part, until flush() is called.
  EXPECT_EQ(d.queued(), 2u);
  EXPECT_EQ(b, 0);
  d.flush();
  EXPECT_EQ(d.queued(), 0u);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  d.remove(12345);  // unknown ids are ignored
}

TEST(InputDispatcherTouch, TouchDragIsAlsoDeliveredAsMouse) {
  Input input;
  InputDispatcher d(&input);
  std::vector<InputEvent> seen;
  d.add_unhandled([&](const InputEvent& e) {
    seen.push_back(e);
    return false;
  });
  d.dispatch(TouchEvent{0, true, false, false, {100, 200}});
  d.dispatch(DragEvent{0, {130, 190}, {30, -10}});
  d.dispatch(DragEvent{0, {160, 180}, {30, -10}});
  d.dispatch(TouchEvent{1, true, false, false, {500, 500}});  // second finger: touch only
  d.dispatch(TouchEvent{0, false, false, false, {160, 180}});

  // Each of the four events of finger 0 is followed by its mouse copy, which makes eight, and the
  // press of finger 1 adds a single one. Mouse copies of finger 0 therefore sit at 1, 3, 5 and 8.
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen[0].type(), InputEventType::Touch);
  const auto* down = seen[1].as<MouseButtonEvent>();
  ASSERT_NE(down, nullptr);
  EXPECT_TRUE(seen[1].emulated);
  EXPECT_TRUE(down->pressed);
  EXPECT_EQ(down->button, MouseButton::Left);
  EXPECT_EQ(down->position, Vec2(100, 200));
  const auto* move = seen[5].as<MouseMotionEvent>();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->position, Vec2(160, 180));
  EXPECT_EQ(move->relative, Vec2(30, -10));
  EXPECT_EQ(move->button_mask, mouse_button_bit(MouseButton::Left));
  EXPECT_EQ(seen[6].type(), InputEventType::Touch);  // finger 1, not emulated
  const auto* up = seen[8].as<MouseButtonEvent>();
  ASSERT_NE(up, nullptr);
  EXPECT_FALSE(up->pressed);
  // On release the mask no longer includes the button, the counterpart of the press.
  EXPECT_EQ(up->button_mask, 0u);
  EXPECT_EQ(input.touches().size(), 1u);  // finger 1 still down
  EXPECT_FALSE(input.is_mouse_button_pressed(MouseButton::Left));

  d.set_emulate_mouse_from_touch(false);
  seen.clear();
  // With emulation off, a fresh press of finger 0 arrives as one touch event with no mouse copy.
  d.dispatch(TouchEvent{0, true, false, false, {1, 1}});
  EXPECT_EQ(seen.size(), 1u);
}

TEST(InputDispatcherTouch, CanceledTouchReleasesTheEmulatedButton) {
  Input input;
  InputDispatcher d(&input);
  d.dispatch(TouchEvent{0, true, false, false, {10, 10}});
  EXPECT_TRUE(input.is_mouse_button_pressed(MouseButton::Left));
  TouchEvent cancel{0, false, true, false, {10, 10}};
  d.dispatch(cancel);
  // A cancelled touch must release the button like a normal lift does, otherwise the polled state
  // would keep the left button held with no finger on the screen.
  EXPECT_FALSE(input.is_mouse_button_pressed(MouseButton::Left));
  EXPECT_TRUE(input.touches().empty());
}

}  // namespace
}  // namespace engine
