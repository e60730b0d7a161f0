// The player's pads and keys: finger sequences, pause and the polled axis.
#include <gtest/gtest.h>

#include "tests/src/arena/match/arena_match_fixture.hpp"

namespace tumblo::arena {
namespace {

using engine::Rect2;
using engine::Vec2;
using test::MatchFixture;

// Each point lies at the centre of its pad from pads(), so LEFT (50, 650) sits in the square from
// (0, 600) to (100, 700). NOWHERE lies outside all four pads. Moving a pad means moving its point
// too.
const Vec2 LEFT(50, 650), RIGHT(150, 650), JUMP(1200, 650), KICK(1100, 650), NOWHERE(640, 300);

void pads(MatchFixture& f) {
  f.hud->pads = {{Rect2(0, 600, 100, 100), "left"},   {Rect2(100, 600, 100, 100), "right"},
                 {Rect2(1150, 600, 100, 100), "jump"}, {Rect2(1050, 600, 100, 100), "kick"}};
}

TEST(ArenaInput, FingerSequences) {
  struct Step {
    char what;  // d down, m move, u up
    int finger;
    Vec2 at;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    double axis;
    bool jump_held;
  };
  const Case cases[] = {
      {"right held while another taps jump", {{'d', 0, RIGHT}, {'d', 1, JUMP}}, 1, true},
      {"slide from left onto right", {{'d', 0, LEFT}, {'m', 0, RIGHT}}, 1, false},
      {"slide off both pads", {{'d', 0, LEFT}, {'m', 0, NOWHERE}}, 0, false},
      {"slide onto a move pad from outside", {{'d', 0, NOWHERE}, {'m', 0, LEFT}}, -1, false},
      {"a jump finger keeps its pad while moving", {{'d', 0, JUMP}, {'m', 0, RIGHT}}, 0, true},
      {"two fingers on left and right cancel", {{'d', 0, LEFT}, {'d', 1, RIGHT}}, 0, false},
      {"lifted", {{'d', 0, RIGHT}, {'u', 0, RIGHT}}, 0, false},
  };
  // A new match for each case keeps fingers from an earlier case out of the next one.
  for (const auto& k : cases) {
    MatchFixture f("fx_survival");
    pads(f);
    // The countdown must be over first, because touches made before play leave no trace.
    f.start();
    for (const auto& s : k.steps) {
      if (s.what == 'd') f.m->touch_down(s.finger, s.at);
      if (s.what == 'm') f.m->touch_drag(s.finger, s.at);
      if (s.what == 'u') f.m->touch_up(s.finger);
    }
    // Called directly, so the axis and jump_held come from the stored touches without a tick
    // moving the runner. A slide from LEFT to RIGHT gives 1, not 0: the finger gives up its old
    // pad when it takes the new one.
    f.m->read_player_input();
    EXPECT_DOUBLE_EQ(f.m->player->input_axis, k.axis) << k.name;
    EXPECT_EQ(f.m->player->jump_held, k.jump_held) << k.name;
  }
}

TEST(ArenaInput, JumpPadBuffersAJumpAndKickPadKicks) {
  MatchFixture f("fx_survival");
  pads(f);
  f.start();
  f.m->touch_down(0, JUMP);
  // Checked before any tick runs, since a step on the floor would use the buffered jump up.
  EXPECT_GT(f.m->player->jump_buffer(), 0);
  f.m->touch_down(1, KICK);
  // An ability that is no longer ready shows that the kick was spent.
  EXPECT_FALSE(f.m->player->abilities.ready("kick"));
}

TEST(ArenaInput, PadsAreIgnoredOutsidePlayAndForgottenByThePause) {
  MatchFixture f("fx_survival");
  pads(f);
  f.m->touch_down(0, RIGHT);  // countdown
  EXPECT_TRUE(f.m->touches.empty());
  f.start();
  f.m->touch_down(0, RIGHT);
  // Finger 0 is still down here and no touch_up follows. Pausing drops it, so the runner does not
  // go on walking right after the pause; the player has to press again.
  f.m->set_paused(true);
  f.m->touch_down(1, LEFT);  // during the pause dialog
  EXPECT_TRUE(f.m->touches.empty());
  f.m->set_paused(false);
  f.m->read_player_input();
  EXPECT_DOUBLE_EQ(f.m->player->input_axis, 0);
}

TEST(ArenaInput, LosingFocusForgetsPadsAndPausesPlay) {
  MatchFixture f("fx_survival");
  pads(f);
  f.m->on_app_paused();  // countdown: nothing to pause
  EXPECT_FALSE(f.m->paused);
  f.start();
  f.m->touch_down(0, RIGHT);
  // The same call now meets a running match, so it both clears the held pad and pauses, and the
  // HUD is told as well.
  f.m->on_app_paused();
  EXPECT_TRUE(f.m->touches.empty());
  EXPECT_TRUE(f.m->paused);
  EXPECT_TRUE(f.hud->paused);
}

TEST(ArenaInput, KeysByPhysicalPosition) {
  using engine::Scancode;
  struct Case {
    Scancode key;
    const char* effect;
  };
  const Case cases[] = {{Scancode::Space, "jump"}, {Scancode::W, "jump"},   {Scancode::Up, "jump"},
                        {Scancode::J, "kick"},     {Scancode::X, "kick"},   {Scancode::K, "dash"},
                        {Scancode::C, "dash"},     {Scancode::L, "banana"}, {Scancode::V, "banana"},
                        {Scancode::P, "pause"},    {Scancode::Escape, "pause"}};
  for (const auto& k : cases) {
    // A fresh match for each key matters: a pause or a spent ability would otherwise carry over
    // and decide the next check.
    MatchFixture f("fx_survival");
    f.start();
    f.m->key_pressed(k.key);
    const std::string e = k.effect;
    if (e == "jump") {
      EXPECT_GT(f.m->player->jump_buffer(), 0) << e;
    } else if (e == "pause") {
      EXPECT_TRUE(f.m->paused) << e;
    } else {
      // Here the effect string doubles as the ability name, so a new ability key needs only a
      // table row.
      EXPECT_FALSE(f.m->player->abilities.ready(e)) << e;
    }
  }
}

TEST(ArenaInput, DeviceEventsReachThePads) {
  MatchFixture f("fx_survival");
  pads(f);
  f.start();
  engine::InputEvent down;
  down.data = engine::TouchEvent{0, true, false, false, RIGHT};
  EXPECT_TRUE(f.m->screen_input(down));
  engine::InputEvent drag;
  // Finger 0 now drags from the right pad to the left one, so the axis ends at -1 and not at 1 or
  // 0.
  drag.data = engine::DragEvent{0, LEFT, {}, 1.0};
  f.m->screen_input(drag);
  f.m->read_player_input();
  EXPECT_DOUBLE_EQ(f.m->player->input_axis, -1);
  engine::InputEvent up;
  up.data = engine::TouchEvent{0, false, false, false, LEFT};
  f.m->screen_input(up);
  EXPECT_TRUE(f.m->touches.empty());
}

TEST(ArenaInput, PolledActionsSteerThePlayer) {
  MatchFixture f("fx_survival");
  engine::Input input;
  f.m->input = &input;
  f.start();
  input.action_press("left");
  input.action_press("jump");
  // One tick is enough for the match to poll the named actions; no pads are set up, so the axis
  // comes from them alone.
  f.ticks(1);
  EXPECT_DOUBLE_EQ(f.m->player->input_axis, -1);
  EXPECT_TRUE(f.m->player->jump_held);
}

}  // namespace
}  // namespace tumblo::arena
