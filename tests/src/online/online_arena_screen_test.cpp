// The online match screen against a NetClient fed the server's messages: snapshot intake, the
// send rate, prediction, interpolation, camera, back, result, cancellation, pads and keys, the
// unknown map and mutated messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/math/rng.hpp"
#include "src/online/game_pad.hpp"
#include "src/online/online_runner_view.hpp"
#include "tests/src/online/arena_screen_rig.hpp"

namespace tumblo::testing {
namespace {

// Each rejected case is held against one baseline, tick 10 with the first runner at x 200. No
// frame runs between the cases, so one that slipped through would leave its tick or its position
// in the latest snapshot and fail the check right after it.
TEST(OnlineArenaScreen, SnapshotIntakeTakesOnlyNewerWellFormedSnapshotsOfThisMatch) {
  ArenaScreenRig rig;
  OnlineArenaScreen* s = rig.open(match_of("block_panic"));
  ASSERT_TRUE(s->playable());
  EXPECT_EQ(s->local_idx(), 0);
  ASSERT_EQ(s->views().size(), 4u);
  EXPECT_EQ(rig.drawing().flashes(), std::vector<std::string>{"SIAP?"});
  rig.frames(1);
  // One view per roster entry exists as soon as the screen opens, but it stays hidden until a
  // snapshot has given it a position.
  for (OnlineRunnerView* v : s->views()) EXPECT_FALSE(v->visible());

  Json first = snap_of(10, standing(4));
  first["ev"] = Json::array({Json{{"e", "kick"}, {"id", "p1"}}});
  rig.feed(first);
  EXPECT_EQ(s->latest()["tick"], 10);
  EXPECT_EQ(rig.drawing().flashes().back(), "MULAI!");
  EXPECT_EQ(rig.drawing().events().size(), 1u);

  struct Case {
    const char* what;
    Json snap;
  } cases[] = {
      {"same tick, with an event",
       [] {
         // With an equal tick the tick check below cannot tell the two snapshots apart, so the
         // position check and the event count carry this case. A repeated snapshot must not show
         // its events again.
         Json j = snap_of(10, standing(4, 50));
         j["ev"] = Json::array({Json{{"e", "elim"}, {"id", "p2"}}});
         return j;
       }()},
      {"older tick", snap_of(9, standing(4, 50))},
      {"fewer rows", snap_of(11, standing(3))},
      {"more rows", snap_of(11, standing(5))},
      {"other match", snap_of(11, standing(4), "m2")},
      {"text in a row",
       [] {
         Json j = snap_of(11, standing(4));
         // One bad value in one row drops the whole snapshot. The other three rows are well formed
         // and still are not taken.
         j["p"][1][0] = "x";
         return j;
       }()},
      {"short row",
       [] {
         Json j = snap_of(11, standing(4));
         j["p"][2] = Json::array({1, 2});
         return j;
       }()},
      {"hazard without kind",
       [] {
         Json j = snap_of(11, standing(4));
         // A hazard names its kind under "k", as the rect in the mutation test does. This one has
         // a position only.
         j["hz"] = Json::array({Json{{"x", 1}}});
         return j;
       }()},
      {"ball not numbers",
       [] {
         Json j = snap_of(11, standing(4));
         j["ball"] = Json::array({"a", 2});
         return j;
       }()},
      {"events not objects",
       [] {
         Json j = snap_of(11, standing(4));
         j["ev"] = Json::array({1});
         return j;
       }()},
      {"tick missing",
       [] {
         Json j = snap_of(11, standing(4));
         j.erase("tick");
         return j;
       }()},
  };
  // The cases share one screen, so they also show that a dropped snapshot leaves nothing behind
  // that changes how the next one is judged.
  for (const Case& c : cases) {
    rig.feed(c.snap);
    EXPECT_EQ(s->latest()["tick"], 10) << c.what;
    EXPECT_EQ(s->latest()["p"][0][0], 200.0) << c.what;
  }
  EXPECT_EQ(rig.drawing().events().size(), 1u) << "dropped snapshots show no events";
  // Several of the dropped snapshots carried tick 11 too. This one is still taken, so a refused
  // snapshot must not move the newest tick forward.
  rig.feed(snap_of(11, standing(4, 10)));
  EXPECT_EQ(s->latest()["tick"], 11);
  rig.frames(1);
  for (OnlineRunnerView* v : s->views()) EXPECT_TRUE(v->visible());
  // Ticks 10 and 11 are the two kept snapshots. None of the refused ones reached the playback
  // buffer.
  EXPECT_EQ(s->playback().snaps().size(), 2u);
}

// Drives the screen for ten seconds at three frame rates. No snapshot is fed, so the pacing is
// checked from the moment the screen opens and does not wait for the first one.
TEST(OnlineArenaScreen, InputFramesLeaveAtMostOncePerStep) {
  struct Case {
    double fps;
    // Totals over ten seconds. At 20 fps there are 200 frames and at most one input each, so the
    // total is exactly 200. At 60 and 144 fps the cap of 30 a second allows 300, and the lower
    // bound keeps the pacer from falling far behind it.
    int min_total, max_total;
  } cases[] = {{20, 200, 200}, {60, 200, 300}, {144, 280, 300}};
  for (const Case& c : cases) {
    ArenaScreenRig rig;
    OnlineArenaScreen* s = rig.open(match_of("block_panic"));
    // Rounds rather than truncates, so a product that lands just under a whole number does not
    // lose a frame. At 144 fps this gives 1440.
    const int frames = static_cast<int>(std::lround(10 * c.fps));
    std::deque<double> sent_at;
    int worst = 0, last = 0;
    for (int i = 0; i < frames; ++i) {
      rig.frames(1, 1.0 / c.fps);
      if (s->inputs_sent() > last) {
        EXPECT_EQ(s->inputs_sent(), last + 1) << "one per rendered frame at most";
        last = s->inputs_sent();
        // Keeps the send times of the last second as a sliding window. The loop below drops times
        // a full second old, with 1e-9 to absorb rounding in the summed clock. The time just
        // pushed never meets that condition, so the deque is never empty when its front is read.
        sent_at.push_back(s->clock());
        while (sent_at.front() <= s->clock() - 1.0 + 1e-9) sent_at.pop_front();
        // The fullest window seen. The total alone would miss a burst, since 300 inputs in ten
        // seconds could still hold 40 in one of them.
        worst = std::max(worst, static_cast<int>(sent_at.size()));
      }
    }
    EXPECT_GE(s->inputs_sent(), c.min_total) << c.fps;
    EXPECT_LE(s->inputs_sent(), c.max_total) << c.fps;
    EXPECT_LE(worst, 30) << c.fps << " fps: never over 30 in a second";
  }
}

// Covers two kinds of movement: the own runner, which is predicted and corrected, and another
// runner, which is played back from the buffered snapshots.
TEST(OnlineArenaScreen, OwnRunnerSnapsBeyondTheCorrectionDistanceAndOthersHold) {
  struct Case {
    double jump;
    // The two jumps sit one unit on either side of 160, so the test pins the distance where
    // correction turns from a pull into a snap.
    bool snaps;
  } cases[] = {{161, true}, {159, false}};
  for (const Case& c : cases) {
    ArenaScreenRig rig;
    OnlineArenaScreen* s = rig.open(match_of("block_panic"));
    auto rows = standing(4);
    rows[0][0] = 600;
    rig.feed(snap_of(1, rows));
    rig.frames(1);
    // The jump is measured from the prediction itself and not from 600. The frame may have moved
    // it by up to a unit, which is enough to push 159 or 161 across the limit.
    const double x0 = s->playback().pred().x;
    EXPECT_NEAR(x0, 600, 1.0);
    rows[0][0] = x0 + c.jump;
    rig.feed(snap_of(2, rows));
    if (c.snaps) {
      // No frame has run since the snapshot came in, so the snap happens during intake.
      EXPECT_DOUBLE_EQ(s->playback().pred().x, x0 + c.jump) << c.jump;
    } else {
      // Below the limit intake leaves the prediction where it was, and the correction starts with
      // the next frame. After that frame it must have covered more than 5 of the 159 units but
      // fewer than 154.
      EXPECT_NEAR(s->playback().pred().x, x0, 1e-6) << c.jump;
      rig.frames(1);
      const double x1 = s->playback().pred().x;
      EXPECT_GT(x1, x0 + 5) << "pulled toward the server";
      EXPECT_LT(x1, x0 + c.jump - 5) << "smoothly, not at once";
    }
    rig.frames(1);
    EXPECT_EQ(s->views()[0]->position.x, s->playback().pred().x) << "own view at the prediction";
  }
  // A runner whose snapshots stop holds at its newest position once 80 ms have passed.
  ArenaScreenRig rig;
  OnlineArenaScreen* s = rig.open(match_of("block_panic"));
  // Six snapshots two frames apart, which at 60 frames a second is 30 a second. The runner goes
  // from 510 to 560 in steps of 10.
  for (int t = 1; t <= 6; ++t) {
    auto rows = standing(4);
    rows[2][0] = 500 + 10 * t;
    rig.feed(snap_of(t, rows));
    rig.frames(2);
  }
  // Four frames have now passed since the last snapshot, about 67 ms, so the view still trails it.
  // The six frames that follow bring this to ten, about 167 ms, and the view must have arrived.
  rig.frames(2);
  EXPECT_LT(s->views()[2]->position.x, 560) << "shown behind the newest";
  rig.frames(6);
  EXPECT_DOUBLE_EQ(s->views()[2]->position.x, 560);
  // Half a second more without news. The view must not run on past 560 at its old speed.
  rig.frames(30);
  EXPECT_DOUBLE_EQ(s->views()[2]->position.x, 560);
}

TEST(OnlineArenaScreen, CameraCentresANarrowArenaAndFollowsAWideOne) {
  ArenaScreenRig rig;
  OnlineArenaScreen* s = rig.open(match_of("block_panic"));
  rig.feed(snap_of(1, standing(4)));
  rig.frames(1);
  // The zoom fits the arena's 900 units of height plus the top padding into the 720 px view.
  const double zoom = 720.0 / (900 + OnlineArenaScreen::TOP_PAD);
  EXPECT_NEAR(s->zoom(), zoom, 1e-9);
  // Without padding the 1600 units would scale to exactly 1280 px. The padding lowers the zoom, so
  // the arena becomes narrower than the view and this offset turns negative, leaving equal margins
  // on both sides.
  const double centred = (1600 * zoom - 1280) / 2;
  EXPECT_NEAR(s->camera().x, centred, 1e-6);
  EXPECT_NEAR(s->camera().y, -OnlineArenaScreen::TOP_PAD * zoom, 1e-6);
  auto rows = standing(4);
  // Puts the own runner near the right end of the 1600 unit arena. A camera that followed it would
  // move during the 30 frames.
  rows[0][0] = 1500;
  rig.feed(snap_of(2, rows));
  rig.frames(30);
  EXPECT_NEAR(s->camera().x, centred, 1e-6) << "never moves sideways";

  ArenaScreenRig wide;
  OnlineArenaScreen* w = wide.open(match_of("sky_dash"));
  rows = standing(4);
  rows[0][0] = 6000;
  wide.feed(snap_of(1, rows));
  wide.frames(1);
  const double z = w->zoom();
  // The camera is measured in zoomed pixels, and 640 is half the view's width, so this value puts
  // the runner in the middle of the screen.
  EXPECT_NEAR(w->camera().x, 6000 * z - 640, 1.0) << "jumps to the target on the first frame";
  // A move of 100 units stays under the distance at which the prediction snaps, so neither runner
  // nor camera reaches the new place within one frame.
  rows[0][0] = 6100;
  wide.feed(snap_of(2, rows));
  wide.frames(1);
  EXPECT_LT(w->camera().x, 6100 * z - 640 - 1) << "then eases";
  // The background slides over its overflow as the camera crosses the arena.
  const engine::Rect2 bg = w->background_rect();
  // The picture is 12 percent taller than the view, 806.4 px against 720. The two position checks
  // keep its left and right edges outside the view, so no gap shows at either side.
  EXPECT_NEAR(bg.size.y, 1.12 * 720, 1e-6);
  EXPECT_LT(bg.position.x, 0);
  EXPECT_GT(bg.position.x, -(bg.size.x - 1280));
}

TEST(OnlineArenaScreen, BackIsConsumedUntilTheResultAndCancellationOnlyBeforeIt) {
  ArenaScreenRig rig;
  OnlineArenaScreen* s = rig.open(match_of("block_panic"));
  rig.feed(snap_of(1, standing(4)));
  rig.frames(3);
  EXPECT_TRUE(s->handle_back());
  // Both messages name another match, so neither may end this one or leave the screen.
  rig.feed({{"t", "match_cancelled"}, {"mid", "other"}});
  rig.feed({{"t", "match_result"}, {"mid", "other"}, {"results", Json::array()}});
  EXPECT_FALSE(s->result_shown());
  EXPECT_TRUE(rig.router->calls.empty());
  rig.feed({{"t", "match_result"},
            {"mid", "m1"},
            {"results",
             Json::array({Json{{"id", "me"}, {"place", 1}}, Json{{"id", "p1"}, {"place", 2}}})},
            {"names", Json::array({Json{{"id", "me"}, {"name", "Aku"}},
                                   Json{{"id", "p1"}, {"name", "Bimo"}}})}});
  ASSERT_TRUE(s->result_shown());
  EXPECT_FALSE(s->handle_back());
  const std::vector<std::string> lines = rig.drawing().result_lines();
  ASSERT_GE(lines.size(), 4u);
  // The first line is left unchecked. The own row shows "KAMU" in place of the name "Aku" from the
  // message, while the other player keeps the name sent.
  EXPECT_EQ(lines[1], "Kamu peringkat #1");
  EXPECT_EQ(lines[2], "#1  KAMU");
  EXPECT_EQ(lines[3], "#2  Bimo");
  // An empty result list would wipe the table if the second message were taken.
  rig.feed({{"t", "match_result"}, {"mid", "m1"}, {"results", Json::array()}});
  EXPECT_EQ(rig.drawing().result_lines(), lines) << "a second result is ignored";
  rig.feed({{"t", "match_cancelled"}, {"mid", "m1"}});
  EXPECT_TRUE(rig.router->calls.empty()) << "the screen stays after the result";
  // The count is read before half a second of frames, in which a running pacer would send again.
  const int sent = s->inputs_sent();
  rig.frames(30);
  EXPECT_EQ(s->inputs_sent(), sent) << "no input after the result";
  EXPECT_FALSE(s->reconnect_button()->visible());
  rig.drawing().back_button()->pressed.emit();
  ASSERT_EQ(rig.router->calls.size(), 1u);
  EXPECT_EQ(rig.router->calls[0].name, "arena_party");
  // The party screen replaces this one and is not pushed on top, so going back from there cannot
  // return to a finished match.
  EXPECT_FALSE(rig.router->calls[0].push);

  // A fresh screen with no snapshot yet. Cancellation sends it straight back to the party, unlike
  // above, where the result was already showing.
  ArenaScreenRig before;
  before.open(match_of("block_panic"));
  before.frames(2);
  before.feed({{"t", "match_cancelled"}, {"mid", "m1"}});
  ASSERT_EQ(before.router->calls.size(), 1u);
  EXPECT_EQ(before.router->calls[0].name, "arena_party");
}

TEST(OnlineArenaScreen, PadsAndKeysMakeTheInput) {
  ArenaScreenRig rig;
  OnlineArenaScreen* s = rig.open(match_of("block_panic"));
  rig.frames(1);
  EXPECT_EQ(s->input()["ax"], 0);
  struct Case {
    const char* what;
    std::vector<const char*> pads;
    std::vector<engine::Scancode> keys;
    int ax;
  } cases[] = {
      {"left pad", {"left"}, {}, -1},
      {"right pad", {"right"}, {}, 1},
      {"both pads", {"left", "right"}, {}, 0},
      {"D key", {}, {engine::Scancode::D}, 1},
      {"Left arrow", {}, {engine::Scancode::Left}, -1},
      {"left pad and right arrow", {"left"}, {engine::Scancode::Right}, 0},
  };
  // Every case lets go of what it pressed, so the next starts from rest. Directions add up across
  // pads and keys: left pad -1 and right arrow +1 give 0.
  for (const Case& c : cases) {
    for (const char* p : c.pads) s->pad(p)->down.emit();
    for (auto k : c.keys) rig.key(k, true);
    // The input is read after a frame, which takes in the pads and keys held at that moment.
    rig.frames(1);
    EXPECT_EQ(s->input()["ax"], c.ax) << c.what;
    for (const char* p : c.pads) s->pad(p)->up.emit();
    for (auto k : c.keys) rig.key(k, false);
  }
  // A held ability key starts its cooldown once, and again as soon as it ran out.
  rig.key(engine::Scancode::J, true);
  rig.frames(1);
  EXPECT_TRUE(s->input()["kick"].get<bool>());
  EXPECT_NEAR(s->local_cooldown("kick"), 2.5, 1e-9);
  rig.frames(60);
  EXPECT_NEAR(s->local_cooldown("kick"), 1.5, 1e-6) << "not restarted while running";
  EXPECT_NEAR(s->pad("kick")->cooldown_left(), s->local_cooldown("kick"), 1e-9);
  // The remaining 1.5 seconds are 90 frames, and one more lets the held key start the cooldown
  // again. The new one can have lost only a frame or so of its 2.5 seconds, hence the bound of
  // 2.4.
  rig.frames(91);
  EXPECT_GT(s->local_cooldown("kick"), 2.4) << "restarted once it ran out";
  rig.key(engine::Scancode::J, false);
  rig.key(engine::Scancode::Space, true);
  rig.frames(1);
  EXPECT_TRUE(s->input()["jump"].get<bool>());

  ArenaScreenRig ball;
  OnlineArenaScreen* b = ball.open(match_of("ball_meadow"));
  // This map offers no shield or banana, so those pads are not made and pad() gives null. Code
  // that goes through the pads by name has to allow for that.
  EXPECT_EQ(b->pad("shield"), nullptr);
  EXPECT_EQ(b->pad("banana"), nullptr);
  ASSERT_NE(b->pad("kick"), nullptr);
  ball.key(engine::Scancode::I, true);
  ball.frames(1);
  EXPECT_TRUE(b->input()["shield"].get<bool>()) << "the field is still sent";
  EXPECT_EQ(b->local_cooldown("shield"), 0.0) << "no pad, no cooldown";
  // Roster order decides the sides here: the first two runners are on team 0 and the third on team
  // 1.
  EXPECT_EQ(b->views()[0]->team, 0);
  EXPECT_EQ(b->views()[1]->team, 0);
  EXPECT_EQ(b->views()[2]->team, 1);
}

// The pads keep their places and sizes where both corners' pads fit the width (684 + 16 px) and
// shrink together where they do not, so no two of them meet in a narrow view.
TEST(OnlineArenaScreen, PadsShrinkOnlyWhereTheCornersWouldMeet) {
  struct Case {
    double width, want;
  };
  // At 700, the 684 px of pads plus the 16 px gap, the scale is still 1. At 600 it is 600/700,
  // about 0.857, and a width of zero gives zero.
  for (const Case c : {Case{1280, 1}, Case{700, 1}, Case{600, 600.0 / 700}, Case{0, 0}})
    EXPECT_NEAR(OnlineArenaScreen::pad_scale(c.width), c.want, 1e-9) << c.width;
  for (const engine::Vec2 size : {engine::Vec2(1280, 720), engine::Vec2(600, 1067)}) {
    ArenaScreenRig rig(false, size);
    OnlineArenaScreen* s = rig.open(match_of("block_panic"));
    rig.frames(2);
    std::vector<engine::Control*> pads;
    for (const auto& d : OnlineArenaScreen::PADS)
      if (GamePad* p = s->pad(d.name)) pads.push_back(p);
    // Without this count the overlap check could pass simply because pads were missing.
    ASSERT_EQ(pads.size(), 7u);
    for (size_t i = 0; i < pads.size(); ++i) {
      const engine::Rect2 a = pads[i]->global_rect();
      EXPECT_GE(a.position.x, -0.5) << pads[i]->name();
      EXPECT_LE(a.end().x, size.x + 0.5) << pads[i]->name();
      // Starts after i, so each of the 21 pairs is compared once and no pad is compared with
      // itself.
      for (size_t j = i + 1; j < pads.size(); ++j)
        EXPECT_FALSE(a.intersects(pads[j]->global_rect()))
            << pads[i]->name() << " and " << pads[j]->name() << " at " << size.x;
    }
  }
}

TEST(OnlineArenaScreen, AnEliminatedPlayerLosesThePadsAndSendsNothing) {
  ArenaScreenRig rig;
  OnlineArenaScreen* s = rig.open(match_of("block_panic"));
  rig.feed(snap_of(1, standing(4)));
  rig.frames(4);
  EXPECT_TRUE(s->pad("jump")->is_visible_in_tree());
  auto rows = standing(4);
  // Field 4 holds the flags, and bit 1 is set while a runner is still in play. Zero takes the own
  // runner out.
  rows[0][4] = 0;  // out
  rows[3][0] = 900;
  rig.feed(snap_of(2, rows));
  // Read after the snapshot that eliminates the player but before the next frame, so not even one
  // more input may follow.
  const int sent = s->inputs_sent();
  rig.frames(30);
  EXPECT_TRUE(s->eliminated());
  EXPECT_EQ(s->inputs_sent(), sent);
  EXPECT_FALSE(s->pad("jump")->is_visible_in_tree());
  EXPECT_TRUE(rig.drawing().spectator_visible());
  // Runner 3 was moved to x 900 above so that it is clearly in front of the other two.
  EXPECT_EQ(s->spectate(), 3) << "the alive runner furthest right";
  rig.feed({{"t", "error"}, {"req", "x"}, {"code", "y"}});
  rig.net->disconnect_net();
  rig.frames(1);
  EXPECT_FALSE(rig.drawing().spectator_visible()) << "only while online";
  EXPECT_TRUE(s->reconnect_button()->visible());
}

// A refused map sends the player back to the party with a message, and the screen stays inert for
// as long as it still exists.
TEST(OnlineArenaScreen, AMapTheGameLacksIsRefusedAndNothingIsSent) {
  struct Case {
    // Ids have to match exactly, letter case included, and a path is just one more unknown id.
    const char* map;
  } cases[] = {{"no_such_map"}, {"../../etc/passwd"}, {"BLOCK_PANIC"}, {""}};
  for (const Case& c : cases) {
    ArenaScreenRig rig;
    OnlineArenaScreen* s = rig.open(match_of(c.map));
    EXPECT_FALSE(s->playable()) << c.map;
    EXPECT_EQ(rig.drawing().toasts(),
              std::vector<std::string>{"Arena ini belum ada di versi game kamu."});
    // Exactly one navigation, made during opening. A repeat would send the router to the party
    // screen twice.
    ASSERT_EQ(rig.router->calls.size(), 1u) << c.map;
    EXPECT_EQ(rig.router->calls[0].name, "arena_party");
    rig.frames(30);
    // A valid snapshot must not wake the refused screen either, so the input count is read after
    // it.
    rig.feed(snap_of(1, standing(4)));
    EXPECT_EQ(s->inputs_sent(), 0) << c.map;
    EXPECT_EQ(s->background_path(c.map), "") << "a server id never names a file";
  }
  ArenaScreenRig rig;
  OnlineArenaScreen* s = rig.open(Json());
  EXPECT_TRUE(s->playable()) << "no parameter, no last match: the default map";
  EXPECT_EQ(s->arena().id, "block_panic");
  EXPECT_EQ(s->background_path("block_panic"), "assets/arena/v129/block_panic.jpg");
}

TEST(OnlineArenaScreen, TheReconnectButtonFollowsTheConnectionState) {
  ArenaScreenRig rig;
  OnlineArenaScreen* s = rig.open(match_of("block_panic"));
  EXPECT_FALSE(s->reconnect_button()->visible()) << "online";
  EXPECT_EQ(s->reconnect_button()->text(), "Sambungkan kembali");
  rig.net->disconnect_net();
  // Checked without running a frame: the button follows the change of state itself and does not
  // wait for the screen's next update.
  EXPECT_TRUE(s->reconnect_button()->visible());
  EXPECT_FALSE(s->reconnect_button()->disabled());
  rig.net->connect_to("127.0.0.1", 1);  // nothing answers there
  EXPECT_EQ(rig.net->state(), "connecting");
  EXPECT_TRUE(s->reconnect_button()->visible());
  // During an attempt the button stays in sight but cannot be pressed, so it cannot start a second
  // one on top.
  EXPECT_TRUE(s->reconnect_button()->disabled());
  // Pictures are looked up once, misses included.
  EXPECT_EQ(s->picture("assets/arena/v129/none.jpg"), nullptr);
  EXPECT_EQ(s->picture("assets/arena/v129/none.jpg"), nullptr);
  // Ends the attempt still pending before the rig is torn down.
  rig.net->disconnect_net();
}

TEST(OnlineArenaScreen, TheLastMatchStandsInForAMissingParameter) {
  ArenaScreenRig rig;
  // Fed before the screen exists, so only the client can have kept the match. Opening without a
  // parameter then takes it in place of the default map.
  rig.feed(match_of("sky_dash"));
  OnlineArenaScreen* s = rig.open(Json());
  EXPECT_EQ(s->mid(), "m1");
  EXPECT_EQ(s->arena().id, "sky_dash");
}

// Feeds 3000 messages, each with one value swapped for junk, and passes if the screen survives
// them all.
TEST(OnlineArenaScreen, MutatedMessagesNeverCrashTheScreen) {
  ArenaScreenRig rig;
  OnlineArenaScreen* s = rig.open(match_of("crown_castle", 8, 2));
  // This snapshot also fills the optional hazard, crown, event and "pl" fields, so mutations reach
  // the code that reads them.
  Json base_snap = snap_of(1, standing(8));
  base_snap["hz"] = Json::array({Json{{"k", "rect"}, {"x", 10}, {"y", 20}, {"w", 30}, {"h", 40}}});
  base_snap["crown"] = Json::array({100, 200, -1});
  base_snap["ev"] = Json::array({Json{{"e", "elim"}, {"id", "p1"}}});
  base_snap["pl"] = Json::array({Json::array({1, 2, 0})});
  // The result names match "zz", and no junk value equals the real id, so no round can finish the
  // match and stop the screen from reading later snapshots.
  const Json bases[] = {
      base_snap,
      {{"t", "party"}, {"id", "x"}, {"members", Json::array({Json{{"id", "me"}}})}},
      {{"t", "social"}, {"friends", Json::array({Json{{"id", "a"}}})}},
      match_of("block_panic"),
      {{"t", "match_result"}, {"mid", "zz"}, {"results", Json::array({Json{{"id", "me"}}})}},
  };
  // Every JSON type is here: null, number, string, array, object and boolean. The number -1e308 is
  // a valid double but far outside the range of float and int.
  const Json junk[] = {Json(),        Json(1),        Json("x"),
                       Json::array(), Json::object(), Json::array({"a"}),
                       Json(-1e308),  Json(true)};
  // The fixed seed gives the same messages on each run, so a failure can be repeated.
  engine::Rng rng(2026);
  int tick = 2;
  for (int round = 0; round < 3000; ++round) {
    // Works on a copy, so damage does not build up in the base messages.
    Json m = bases[rng.randi_range(0, 4)];
    // Only newer ticks are taken. Without the rising number later snapshots would be dropped for
    // their age, before their other fields mattered.
    if (m["t"] == "snap") m["tick"] = tick++;
    // Lists pointers to the values in the message, outer ones first. They stay valid because the
    // message is not changed during the walk and a growing vector moves only the pointers. The
    // limit of 64 is tested before each container, so the last one opened may push past it.
    std::vector<Json*> slots{&m};
    for (size_t k = 0; k < slots.size() && slots.size() < 64; ++k) {
      Json& v = *slots[k];
      if (v.is_object())
        for (auto& [key, child] : v.items()) slots.push_back(&child);
      else if (v.is_array())
        for (auto& child : v) slots.push_back(&child);
    }
    const int last = static_cast<int>(slots.size()) - 1;
    // Slot 0 is the message itself and is chosen only when it has no children. Otherwise one value
    // inside changes, which may be a single number or a whole array.
    Json& target = *slots[static_cast<size_t>(last > 0 ? rng.randi_range(1, last) : 0)];
    target = junk[rng.randi_range(0, 7)];
    rig.feed(m);
    // Frames run after every tenth message, 300 in all, so drawing and playback also work on
    // whatever the intake let through.
    if (round % 10 == 0) rig.frames(1);
  }
  SUCCEED() << s->latest().dump().size();
}

}  // namespace
}  // namespace tumblo::testing
