// The program's input wiring reaching the run screen: touches on the pads through the
// dispatcher's unhandled stage, the keyboard through the polled state, the cancel action going
// back, and "--trace-deaths" read from the user arguments.

#include <gtest/gtest.h>

#include "engine/core/args.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_dispatcher.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/app/app_host.hpp"
#include "src/app/app_screens.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;

// A run shell whose events pass through a real dispatcher. The base constructor has already shown
// a race by the time the input is attached, so the constructor shows a second one, and the tests
// work on that.
struct WiredShell : RaceShell {
  // Declared before the dispatcher, which is built with its address and so is also destroyed
  // first.
  engine::Input input;
  engine::InputDispatcher dispatcher{&input};
  WiredShell() : RaceShell() {
    dispatcher.set_gui(gui);
    host->attach_input(dispatcher, input);
    show("race", Json{{"level", 0}});  // a new screen takes the polled state
  }
  void touch(int index, Vec2 at, bool pressed) {
    engine::TouchEvent t;
    t.index = index;
    t.position = at;
    t.pressed = pressed;
    dispatcher.dispatch(engine::InputEvent(t));
  }
  void drag(int index, Vec2 at) {
    engine::DragEvent d;
    d.index = index;
    d.position = at;
    dispatcher.dispatch(engine::InputEvent(d));
  }
  // Sends one edge only: the key counts as held until a second call releases it.
  void key(engine::Scancode code, bool pressed) {
    engine::KeyEvent k;
    k.scancode = code;
    k.pressed = pressed;
    dispatcher.dispatch(engine::InputEvent(k));
  }
};

TEST(RaceInput, TouchesReachThePads) {
  WiredShell shell;
  ASSERT_NE(shell.race, nullptr);
  EXPECT_EQ(shell.race->input, &shell.input);
  shell.start();
  RaceGame* g = shell.race;
  const auto& pads = g->hud->pads();
  ASSERT_EQ(pads.size(), 3u);
  // The touch map goes from finger index to the name of the held pad. The pads are ordered left,
  // right, jump.
  shell.touch(0, pads[1].centre, true);
  EXPECT_EQ(g->touch.at(0), "right");
  shell.steps(10);
  EXPECT_GT(g->player->velocity.x, 0);
  // Sliding onto the left pad switches the held pad; lifting the finger frees it.
  shell.drag(0, pads[0].centre);
  EXPECT_EQ(g->touch.at(0), "left");
  shell.touch(0, pads[0].centre, false);
  EXPECT_TRUE(g->touch.empty());
  // A touch on the jump pad leaves the ground.
  shell.touch(1, pads[2].centre, true);
  shell.steps(6);
  EXPECT_LT(g->player->velocity.y, 0);
  shell.touch(1, pads[2].centre, false);
}

TEST(RaceInput, KeysDriveTheRunnerAndCancelPauses) {
  WiredShell shell;
  shell.start();
  RaceGame* g = shell.race;
  shell.key(engine::Scancode::Right, true);
  shell.steps(10);
  EXPECT_GT(g->player->velocity.x, 0);
  shell.key(engine::Scancode::Right, false);
  // Press and release both arrive before the step, so the pause can't depend on the key still
  // being down when the step runs.
  shell.key(engine::Scancode::Escape, true);
  shell.key(engine::Scancode::Escape, false);
  shell.steps(1);
  EXPECT_TRUE(g->paused);
  EXPECT_EQ(g->hud->panel(), "pause");
}

TEST(RaceInput, PauseButtonTakesTheClick) {
  WiredShell shell;
  shell.start();
  auto* button = dynamic_cast<engine::Control*>(shell.race->hud->root()->find("PauseButton"));
  ASSERT_NE(button, nullptr);
  // The button's rectangle is read right after this, so pending layout has to be settled or the
  // click could aim at an old position.
  shell.race->hud->root()->flush_layout();
  Vec2 at = button->global_rect().center();
  // Asks which control is on top at that point, so something covering the button shows up by name
  // before the click is tried.
  engine::Node* hit = shell.gui->control_at(at);
  EXPECT_EQ(hit, button) << (hit ? hit->name() : std::string("none")) << " at " << at.x << ","
                         << at.y;
  for (bool down : {true, false}) {
    engine::MouseButtonEvent m;
    m.button = engine::MouseButton::Left;
    m.pressed = down;
    m.position = at;
    // The mask tells which buttons are down after the event: the left bit on the press, none on
    // the release.
    m.button_mask = down ? 1u : 0u;
    shell.dispatcher.dispatch(engine::InputEvent(m));
  }
  EXPECT_TRUE(shell.race->paused);
  // The button used up the click, so it must not have held a pad as well.
  EXPECT_TRUE(shell.race->touch.empty());
}

TEST(RaceInput, TraceDeathsFromTheArguments) {
  struct Case {
    std::vector<std::string> args;
    bool trace;
  } cases[] = {{{}, false}, {{"--trace-deaths"}, true}};
  for (const Case& k : cases) {
    RaceShell shell;
    Router& r = shell.router();
    // The shell already holds a race screen, so the screens are registered with this case's
    // arguments and a new race is then shown; the flag is checked on that one.
    register_app_screens(r, engine::Args(k.args));
    shell.show("race", Json{{"level", 0}});
    ASSERT_NE(shell.race, nullptr);
    EXPECT_EQ(shell.race->trace_deaths, k.trace);
  }
}

}  // namespace
}  // namespace tumblo::test
