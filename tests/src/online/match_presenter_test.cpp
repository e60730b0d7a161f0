// The match presenter's tables: the event table with its bursts (also under reduced motion),
// toasts, race standings and ties, timer and goal lines, head choice, spectator controls and the
// result panel's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/io/paths.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/popup.hpp"

#include "src/arena/sim/arena_sim.hpp"
#include "src/online/match_presenter.hpp"
#include "src/online/online_runner_view.hpp"
#include "tests/src/online/arena_screen_rig.hpp"

namespace tumblo::testing {
namespace {

using engine::Color;
using engine::Vec2;

// Four runners on `map`; runner "p2" wears the starfall effect; one snapshot with `ev`.
OnlineArenaScreen* with_events(ArenaScreenRig& rig, const std::string& map, const Json& ev,
                               Json extra = Json::object()) {
  // match_of lists the player first, so roster entry 2 is "p2". The event cases rely on this:
  // eliminating p1 gives one burst, eliminating p2 gives the two of its own effect.
  Json m = match_of(map);
  m["roster"][2]["outfit"] = {{"elimination_effect", "starfall"}};
  OnlineArenaScreen* s = rig.open(m);
  Json snap = snap_of(1, standing(4));
  snap["ev"] = ev;
  // Extra fields are merged last, so a key in extra replaces the same key of the built snapshot,
  // "ev" included.
  for (auto& [k, v] : extra.items()) snap[k] = v;
  rig.feed(snap);
  rig.frames(1);
  return s;
}

// Each case opens its own screen, feeds one snapshot with a single event and compares the newest
// toast, the newest flash and the complete burst list. An event without a toast or burst must
// leave those lists empty, which also covers an event name the presenter does not know.
TEST(MatchPresenter, TheEventTable) {
  struct Burst {
    const char* color;
    // The reduced count is the full count divided by three and rounded down: 26 gives 8, 40 gives
    // 13 and 6 gives 2. A new row needs both numbers.
    int count, reduced;
    // The key names the still sprite shown with the dots. An empty key means dots alone, as for a
    // kick.
    const char* key;
  };
  struct Case {
    const char* map;
    Json ev;
    const char* toast;  // "" none
    const char* toast_color;
    const char* flash;  // "" none
    std::vector<Burst> bursts;
  };
  // Goal and crown events say nothing about a position, so their cases also send the ball with a
  // score, or the crown, as ordinary snapshot fields.
  const Json ball = {{"ball", Json::array({900, 500})}, {"score", Json::array({1, 0})}};
  const Json crown = {{"crown", Json::array({800, 400, 1})}};
  const Case cases[] = {
      {"block_panic", {{"e", "spectator_gust"}, {"id", "p1"}, {"item", "gust"}},
       "Semburan penonton!", "8feeff", "", {}},
      {"block_panic", {{"e", "spectator_item"}, {"id", "p1"}, {"item", "banana"}},
       "Pisang dari penonton!", "8feeff", "", {{"ffd23f", 22, 7, "impact"}}},
      {"block_panic", {{"e", "spectator_item"}, {"id", "p1"}, {"item", "mystery"}},
       "Item dari penonton!", "8feeff", "", {{"ffd23f", 22, 7, "impact"}}},
      {"block_panic", {{"e", "elim"}, {"id", "p1"}}, "Pemain 1 tersingkir!", "ffb3c0", "",
       {{"ff5a7a", 26, 8, "impact"}}},
      {"block_panic", {{"e", "elim"}, {"id", "p2"}}, "Pemain 2 tersingkir!", "ffb3c0", "",
       {{"b9a5ff", 34, 11, "impact"}, {"ffd36c", 16, 5, ""}}},
      {"block_panic", {{"e", "elim"}, {"id", "me"}}, "KAMU tersingkir!", "ffb3c0", "TERSINGKIR",
       {{"ff5a7a", 26, 8, "impact"}}},
      {"block_panic", {{"e", "elim"}, {"id", "stranger"}}, "? tersingkir!", "ffb3c0", "", {}},
      {"sky_dash", {{"e", "finish"}, {"id", "p3"}, {"place", 2}}, "Pemain 3 finis #2!", "8ef0a0",
       "", {}},
      {"sky_dash", {{"e", "finish"}, {"id", "me"}, {"place", 1}}, "KAMU finis #1!", "8ef0a0",
       "FINIS #1!", {}},
      {"ball_meadow", {{"e", "goal"}, {"team", 0}}, "GOL untuk BIRU!", "5aa9e6", "GOL!",
       {{"ffd23f", 40, 13, "impact"}}},
      {"ball_meadow", {{"e", "goal"}, {"team", 1}}, "GOL untuk ORANYE!", "ff9a3c", "GOL!",
       {{"ffd23f", 40, 13, "impact"}}},
      {"crown_castle", {{"e", "crown"}, {"id", "p1"}}, "Pemain 1 merebut mahkota!", "ffd23f", "",
       {{"ffd23f", 22, 7, "impact"}}},
      {"block_panic", {{"e", "kick"}, {"id", "p1"}}, "", "", "", {{"ffffff", 6, 2, ""}}},
      {"block_panic", {{"e", "plat_gone"}}, "", "", "", {}},
      {"block_panic", {{"e", "something_new"}}, "", "", "", {}},
  };
  // The whole table runs twice, with full and with reduced motion. Toasts and flashes must be the
  // same in both runs; only the burst counts differ.
  for (bool reduced : {false, true})
    for (const Case& c : cases) {
      ArenaScreenRig rig(true);
      // The setting stores whether motion is on, so it is the inverse of reduced. It is written
      // before the screen opens and the event arrives.
      rig.world->settings->set_value("motion", !reduced);
      const std::string map = c.map;
      OnlineArenaScreen* s = with_events(rig, map, Json::array({c.ev}),
                                         map == "ball_meadow"    ? ball
                                         : map == "crown_castle" ? crown
                                                                 : Json::object());
      // An unplayable map would make the later checks fail for an unrelated reason, so the case
      // stops here.
      ASSERT_TRUE(s->playable()) << map;
      MatchPresenter& d = rig.drawing();
      const std::string what = c.ev.dump() + (reduced ? " reduced" : "");
      // The first character decides: an empty string starts with the terminating zero and reads as
      // false, so these cases expect no toast at all.
      if (*c.toast) {
        // back() needs at least one entry, so an empty feed has to end the test before the next
        // line reads it.
        ASSERT_FALSE(d.feed().empty()) << what;
        EXPECT_EQ(d.feed().back().text, c.toast) << what;
        EXPECT_EQ(d.feed().back().color, Color::hex(c.toast_color)) << what;
      } else {
        EXPECT_TRUE(d.feed().empty()) << what;
      }
      // The start of the match has already flashed "MULAI!". An event without a flash of its own
      // must leave that as the newest entry, so the flash list is not expected to be empty.
      EXPECT_EQ(d.flashes().back(), *c.flash ? c.flash : "MULAI!") << what;
      // The sizes must agree before the loop indexes both lists with the same i.
      ASSERT_EQ(d.bursts().size(), c.bursts.size()) << what;
      for (size_t i = 0; i < c.bursts.size(); ++i) {
        // Bursts are compared in order. For p2 the b9a5ff burst with the impact sprite comes first
        // and the ffd36c burst without a sprite second.
        EXPECT_EQ(d.bursts()[i].color, Color::hex(c.bursts[i].color)) << what;
        EXPECT_EQ(d.bursts()[i].count, reduced ? c.bursts[i].reduced : c.bursts[i].count) << what;
        EXPECT_EQ(d.bursts()[i].key, c.bursts[i].key) << what;
      }
    }
}

// Two events in one snapshot must give two bursts in the order of the events. The runners' feet
// are at y 700, so both bursts start at 660; p3 stands at x 650 and its kick starts 40 px further
// on, at 690.
TEST(MatchPresenter, BurstsStartAtTheRunnerOrTheBallAndKicksAhead) {
  ArenaScreenRig rig;
  with_events(rig, "block_panic",
              Json::array({Json{{"e", "elim"}, {"id", "p1"}}, Json{{"e", "kick"}, {"id", "p3"}}}));
  const auto& b = rig.drawing().bursts();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].at, Vec2(350, 660)) << "40 px above the feet";
  EXPECT_EQ(b[1].at, Vec2(650 + 40, 660)) << "ahead in the facing";
  // Each dot: 180 to 520 px/s, 0.5 to 0.9 s, radius 5 to 11; the impact sprite is still.
  int sprites = 0;
  for (const auto& p : rig.drawing().particles()) {
    // The sprite has a fixed life and does not follow the ranges for the dots, so it is checked on
    // its own and skipped below.
    if (p.sprite) {
      ++sprites;
      EXPECT_DOUBLE_EQ(p.life, 0.45);
      continue;
    }
    // The speed is recomputed from the two components of the velocity, so a value on the limit may
    // be off by a rounding error; the small margin allows for that.
    EXPECT_GE(p.v.length(), 180 - 1e-9);
    EXPECT_LE(p.v.length(), 520 + 1e-9);
    EXPECT_GE(p.life, 0.5);
    EXPECT_LE(p.life, 0.9);
    EXPECT_GE(p.radius, 5);
    EXPECT_LE(p.radius, 11);
  }
  // Only the elimination burst has a sprite key. The kick's key is empty, so two bursts give one
  // sprite.
  EXPECT_EQ(sprites, 1) << "the packaged map names impact";
  // Sixty frames are one second, longer than the longest dot life of 0.9 s and the sprite's 0.45
  // s.
  rig.frames(60);
  EXPECT_TRUE(rig.drawing().particles().empty()) << "every particle ends within its life";
}

// The feed holds at most four toasts, newest at the back. A toast leaves either because a newer
// one pushes it out at the front or because its time is over; the test covers both ways.
TEST(MatchPresenter, AFifthToastRemovesTheOldestAndToastsFadeAway) {
  ArenaScreenRig rig;
  rig.open(match_of("block_panic"));
  MatchPresenter& d = rig.drawing();
  // Four toasts fill the feed exactly, so nothing may be dropped yet.
  for (int i = 1; i <= 4; ++i) d._toast("t" + std::to_string(i));
  ASSERT_EQ(d.feed().size(), 4u);
  d._toast("t5", Color::hex("ffb3c0"));
  ASSERT_EQ(d.feed().size(), 4u);
  EXPECT_EQ(d.feed().front().text, "t2");
  EXPECT_EQ(d.feed().back().text, "t5");
  EXPECT_EQ(d.feed().front().color, Color(1, 1, 1, 1)) << "white by default";
  // Seven more toasts without a frame between them show that the limit holds on each call and does
  // not wait for an update. After t12 the feed keeps t9 to t12.
  for (int i = 6; i <= 12; ++i) d._toast("t" + std::to_string(i));
  EXPECT_EQ(d.feed().size(), 4u);
  EXPECT_EQ(d.feed().front().text, "t9");
  // The three parts add up to 3.1 s, or 186 frames at 60 per second. The two extra frames cover
  // the cast, which cuts off any fraction, and the frame in which the toast is removed.
  rig.frames(static_cast<int>((0.15 + 2.6 + 0.35) * 60) + 2);
  EXPECT_TRUE(d.feed().empty());
}

// Finished runners come before those still running, and within each group the larger x comes
// first. Equal runners keep their row order, so the standings do not flicker between snapshots.
TEST(MatchPresenter, RaceStandingsAndTies) {
  struct Case {
    const char* what;
    // Flags 1 is a runner still on the way and 3 a finished one; the finished bit is the one worth
    // 2.
    std::vector<std::vector<double>> rows;  // x, flags
    // The order holds row indexes, best first. In the third case rows 0 and 2 have finished at x
    // 300 and 700, so 2 leads, then 0, and row 1 comes last in spite of its x of 900.
    std::vector<int> order;
  };
  const Case cases[] = {
      {"by x", {{100, 1}, {900, 1}, {500, 1}}, {1, 2, 0}},
      {"finished above a runner further right", {{100, 3}, {900, 1}}, {0, 1}},
      {"among the finished the one further right first", {{300, 3}, {900, 1}, {700, 3}}, {2, 0, 1}},
      {"ties keep roster order", {{500, 1}, {500, 1}, {500, 3}, {500, 3}}, {2, 3, 0, 1}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    Json rows = Json::array();
    // A row is positional: x is at index 0 and the flags at index 4. The other values are the same
    // in every row, so they cannot decide the order.
    for (const auto& r : c.rows) rows.push_back(Json::array({r[0], 700, 0, 0, r[1], 1, 0}));
    EXPECT_EQ(MatchPresenter::race_order(rows), c.order) << c.what;
  }
}

TEST(MatchPresenter, TimerGoalLinesAndHeads) {
  struct Timer {
    double left;
    // Seconds are rounded down and padded to two digits, so 9.99 reads 0:09 and 61 reads 1:01. A
    // time below zero stays at 0:00.
    const char* text;
  } timers[] = {{90, "1:30"}, {9.99, "0:09"}, {0.4, "0:00"}, {-12, "0:00"}, {61, "1:01"}};
  for (const Timer& t : timers) EXPECT_EQ(MatchPresenter::timer_text(t.left), t.text) << t.left;

  // One definition serves all goal cases. Each case sets the mode, the score limit and the hold
  // time, so no value is left over from the case before.
  sim::ArenaDef a;
  struct Goal {
    sim::ArenaMode mode;
    int limit;
    double win;
    const char* line;
  } goals[] = {{sim::ArenaMode::Survival, 0, 0, "Bertahan sampai akhir"},
               {sim::ArenaMode::Race, 0, 0, "Capai finis \u2022 3 lolos"},
               {sim::ArenaMode::TeamBall, 5, 0, "4 vs 4 \u2022 5 gol menang"},
               {sim::ArenaMode::TeamBall, 3, 0, "4 vs 4 \u2022 3 gol menang"},
               {sim::ArenaMode::CrownHold, 0, 30, "Pegang mahkota 30 dtk"},
               {sim::ArenaMode::CrownHold, 0, 0, "Pegang mahkota 25 dtk"}};
  for (const Goal& g : goals) {
    a.mode = g.mode;
    a.score_limit = g.limit;
    a.crown.win_s = g.win;
    EXPECT_EQ(MatchPresenter::goal_line(a), g.line);
  }

  // Heads come in groups of six skins starting at 24, and the base is the first skin of the group.
  // Skin 47 is 23 above 24, which is three full groups, so its base is 24 + 18 = 42. Values below
  // 24 give 24 and values beyond the last group give 48. A missing skin, a string or a null entry
  // also gives 24.
  struct Head {
    Json entry;
    int base;
  } heads[] = {{{{"skin", 24}}, 24}, {{{"skin", 29}}, 24}, {{{"skin", 30}}, 30},
               {{{"skin", 47}}, 42}, {{{"skin", 48}}, 48}, {{{"skin", 99}}, 48},
               {{{"skin", 3}}, 24},  {{{"name", "x"}}, 24}, {{{"skin", "33"}}, 24},
               {Json(), 24}};
  for (const Head& h : heads) EXPECT_EQ(MatchPresenter::head_base(h.entry), h.base) << h.entry;
}

// The button steps through the rows in order, skips runners that are out and wraps round at the
// end. The camera's first choice follows a different rule, so the test starts at row 5 and not at
// row 2.
TEST(MatchPresenter, NextRunnerCyclesThroughTheAliveOnes) {
  ArenaScreenRig rig;
  OnlineArenaScreen* s = rig.open(match_of("block_panic", 6));
  auto rows = standing(6);
  // Flags 0 means out of the round. The player's own row 0 is cleared too, which is what brings up
  // the spectator controls.
  for (auto& r : rows) r[4] = 0;
  rows[2][4] = 1;
  rows[5][4] = 1;
  rig.feed(snap_of(1, rows));
  rig.frames(2);
  ASSERT_TRUE(rig.drawing().spectator_visible());
  EXPECT_EQ(rig.drawing().next_button()->get_node_as<engine::Label>("Row/Caption")->text(),
            "Pemain Berikutnya");
  EXPECT_EQ(s->spectate(), 5) << "the camera starts on the alive runner furthest right";
  // The signal is emitted directly, so the test needs no pointer position or layout.
  rig.drawing().next_button()->pressed.emit();
  EXPECT_EQ(s->spectate(), 2) << "5 moves on to 2";
  rig.drawing().next_button()->pressed.emit();
  EXPECT_EQ(s->spectate(), 5);
  // With row 2 out as well, the search from 5 goes all the way round and ends at 5 again.
  rows[2][4] = 0;
  rig.feed(snap_of(2, rows));
  rig.frames(1);
  rig.drawing().next_button()->pressed.emit();
  EXPECT_EQ(s->spectate(), 5) << "one alive: the choice stays";
}

// Asking for an item disables the button until the server answers. A refusal gives the button back
// and shows a toast; a success locks the button and the list for good. Both answers start from the
// same state, so the loop runs the same setup twice.
TEST(MatchPresenter, TheSpectatorItemRefusedAndUsed) {
  for (bool used : {false, true}) {
    ArenaScreenRig rig;
    Json m = match_of("block_panic");
    // The item controls are only built for a match with this flag, so it has to be set before the
    // screen opens.
    m["chaos"] = true;
    OnlineArenaScreen* s = rig.open(m);
    auto rows = standing(4);
    // Only the player is out. The other three still run, so there is someone to watch and to use
    // the item on.
    rows[0][4] = 0;
    rig.feed(snap_of(1, rows));
    rig.frames(2);
    MatchPresenter& d = rig.drawing();
    ASSERT_NE(d.item_button(), nullptr);
    ASSERT_NE(d.item_list(), nullptr);
    ASSERT_EQ(d.item_list()->item_count(), 6);
    // The position in the list is what select() and selected() work with, so the order of the
    // names is checked and not just their presence.
    const char* names[] = {"Semburan Angin", "Bola", "Pisang", "Percikan", "Pukulan", "Confetti"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.item_list()->item_text(i), names[i]);
    EXPECT_EQ(d.item_list()->selected(), 0);
    d.item_list()->select(2);
    // Row 3 is the alive runner furthest right, so the camera has a target before the item is
    // sent.
    ASSERT_EQ(s->spectate(), 3);
    d.item_button()->pressed.emit();
    EXPECT_TRUE(d.item_button()->disabled()) << "disabled while asked";
    if (used) {
      rig.feed({{"t", "ok"}, {"req", "spectator_chaos"}});
      // The signal is also emitted directly after the fed reply. The item must count as used
      // afterwards, and a repeated completion must not undo that.
      rig.net->action_completed.emit("spectator_chaos");
      EXPECT_TRUE(d.item_used());
      EXPECT_TRUE(d.item_button()->disabled());
      EXPECT_TRUE(d.item_list()->disabled());
      EXPECT_EQ(d.item_button()->get_node_as<engine::Label>("Row/Caption")->text(),
                "Item Dipakai");
      // An error that arrives after the success must change nothing: the button stays disabled and
      // no toast appears.
      rig.net->error.emit("spectator_chaos", "not_allowed");
      EXPECT_TRUE(d.item_button()->disabled()) << "a used item is never offered again";
      EXPECT_TRUE(d.feed().empty());
    } else {
      rig.feed({{"t", "error"}, {"req", "spectator_chaos"}, {"code", "not_allowed"}});
      EXPECT_FALSE(d.item_button()->disabled()) << "back after a refusal";
      ASSERT_FALSE(d.feed().empty());
      EXPECT_EQ(d.feed().back().text, "Item penonton belum tersedia.");
      EXPECT_EQ(d.feed().back().color, Color::hex("ffb3c0"));
      // The error code is the same as before and only the request name differs, so the presenter
      // has to look at the name. The feed still holds the one toast from the refusal.
      rig.net->error.emit("party_ready", "not_allowed");
      EXPECT_EQ(d.feed().size(), 1u) << "other requests' errors are not the item's";
    }
  }
}

// No snapshot is fed here, so the controls already exist or are missing once the screen is open.
// Code that uses the item controls has to allow for null.
TEST(MatchPresenter, NoItemControlsWithoutChaos) {
  ArenaScreenRig rig;
  rig.open(match_of("block_panic"));
  EXPECT_EQ(rig.drawing().item_button(), nullptr);
  EXPECT_EQ(rig.drawing().item_list(), nullptr);
  EXPECT_NE(rig.drawing().next_button(), nullptr);
}

// Only "me" and "p1" have names here; any other id in the rows is shown as "?". The keys of extra
// are merged last and may replace the defaults. The duration of 63.4 is shown as 63.
Json result_of(const Json& rows, Json extra = Json::object()) {
  Json r = {{"t", "match_result"}, {"mid", "m1"}, {"results", rows}, {"duration", 63.4},
            {"names", Json::array({Json{{"id", "me"}, {"name", "Aku"}},
                                   Json{{"id", "p1"}, {"name", "Bimo"}, {"bot", true}}})}};
  for (auto& [k, v] : extra.items()) r[k] = v;
  return r;
}

TEST(MatchPresenter, TheResultPanelLines) {
  // The player comes second here, so the rank line has to come from the player's own row and not
  // from the first one.
  const Json two = Json::array({Json{{"id", "p1"}, {"place", 1}}, Json{{"id", "me"}, {"place", 2}}});
  // Two rows share place 1 and the next has place 3. The panel has to print the places as sent:
  // numbering the rows itself would turn them into 1, 2 and 3.
  const Json shared = Json::array({Json{{"id", "me"}, {"place", 1}}, Json{{"id", "p1"}, {"place", 1}},
                                   Json{{"id", "ghost"}, {"place", 3}}});
  struct Case {
    const char* what;
    Json rows, extra;
    // The lines are compared whole and in order: title, own rank, one line per row, the rating
    // line if the match was ranked, and the duration. With no rows the rank line is empty but
    // still present, so the positions of the first lines stay fixed.
    std::vector<std::string> lines;
    // The steps carry the places from the result, so a shared first place gives two steps of
    // height 1.
    std::vector<int> podium;
  };
  const Case cases[] = {
      {"two rows, not ranked", two, Json::object(),
       {"HASIL  \u2022  BALOK PANIK", "Kamu peringkat #2", "#1  Bimo  (AI)", "#2  KAMU",
        "Durasi 63 dtk \u2022 Hasil dihitung server"},
       {1, 2}},
      {"shared first place, rated", shared,
       {{"ranked", true}, {"rated", true}, {"deltas", {{"me", 0}}}},
       {"HASIL  \u2022  BALOK PANIK", "Kamu peringkat #1", "#1  KAMU", "#1  Bimo  (AI)", "#3  ?",
        "+0 rating", "Durasi 63 dtk \u2022 Hasil dihitung server"},
       {1, 1, 3}},
      {"ranked, a loss", two, {{"ranked", true}, {"rated", true}, {"deltas", {{"me", -14}}}},
       {"HASIL  \u2022  BALOK PANIK", "Kamu peringkat #2", "#1  Bimo  (AI)", "#2  KAMU",
        "-14 rating", "Durasi 63 dtk \u2022 Hasil dihitung server"},
       {1, 2}},
      {"ranked, not rated", two, {{"ranked", true}, {"rated", false}},
       {"HASIL  \u2022  BALOK PANIK", "Kamu peringkat #2", "#1  Bimo  (AI)", "#2  KAMU",
        "Rating tidak berubah", "Durasi 63 dtk \u2022 Hasil dihitung server"},
       {1, 2}},
      {"empty", Json::array(), Json::object(),
       {"HASIL  \u2022  BALOK PANIK", "", "Durasi 63 dtk \u2022 Hasil dihitung server"},
       {}},
  };
  for (const Case& c : cases) {
    ArenaScreenRig rig;
    rig.open(match_of("block_panic"));
    rig.feed(snap_of(1, standing(4)));
    rig.frames(1);
    // No frame runs after this message, so the panel must be complete as soon as the result is
    // handled.
    rig.feed(result_of(c.rows, c.extra));
    EXPECT_EQ(rig.drawing().result_lines(), c.lines) << c.what;
    EXPECT_EQ(rig.drawing().podium_steps(), c.podium) << c.what;
    EXPECT_FALSE(rig.drawing().spectator_visible());
    ASSERT_NE(rig.drawing().back_button(), nullptr);
    EXPECT_EQ(rig.drawing().again_button(), nullptr) << "not the party's leader";
  }
}

// In team ball the final score is added to the rank line and does not get a line of its own. That
// keeps the rank at index 1, as on the other maps.
TEST(MatchPresenter, TheTeamBallRankLineCarriesTheScore) {
  ArenaScreenRig rig;
  rig.open(match_of("ball_meadow"));
  rig.feed(snap_of(1, standing(4)));
  rig.frames(1);
  rig.feed(result_of(Json::array({Json{{"id", "me"}, {"place", 1}}}),
                     {{"score", Json::array({3, 1})}}));
  ASSERT_GE(rig.drawing().result_lines().size(), 2u);
  EXPECT_EQ(rig.drawing().result_lines()[1], "Kamu peringkat #1   \u2022   BIRU 3 - 1 ORANYE");
}

// Walks through the packaged catalogue and checks on disk each file that a map refers to, so a
// renamed or forgotten picture fails here and not on the screen.
TEST(MatchPresenter, EveryPictureAMapNamesIsPackaged) {
  const sim::ArenaCatalog cat = sim::ArenaCatalog::packaged();
  // With an empty catalogue the loop would check nothing and the test would still pass.
  ASSERT_FALSE(cat.index().empty());
  for (const auto& row : cat.index()) {
    const sim::ArenaDef a = cat.load_arena(row.id);
    ASSERT_FALSE(a.empty()) << row.id;
    // Art is optional for a map, and so are the two picture keys of a platform. Only names that
    // are present have to lead to a file.
    if (a.record.contains("art")) {
      for (auto& [key, rel] : a.record["art"].items()) {
        const std::string path = engine::asset_path("assets/" + rel.get<std::string>());
        EXPECT_TRUE(std::filesystem::exists(path)) << row.id << " " << key;
      }
    }
    for (const Json& p : a.record["platforms"]) {
      for (const char* k : {"asset_path", "asset_warn_path"}) {
        if (!p.contains(k)) continue;
        const std::string path = engine::asset_path("assets/" + p[k].get<std::string>());
        EXPECT_TRUE(std::filesystem::exists(path)) << row.id << " " << k;
      }
    }
  }
  // The banana picture is named by no map, so the loop above would not reach it.
  EXPECT_TRUE(std::filesystem::exists(engine::asset_path("assets/ui/controls/banana.png")));
}

}  // namespace
}  // namespace tumblo::testing

namespace tumblo::testing {
namespace {

// The id becomes part of a file path, so it has to match a listed map exactly, upper and lower
// case included. Any other id gives an empty path, which means there is no card.
TEST(MatchPresenter, OnlyListedMapIdsNameACard) {
  ArenaScreenRig rig;
  OnlineArenaScreen* s = rig.open(match_of("block_panic"));
  struct Case {
    const char* id;
    const char* path;
  } cases[] = {{"block_panic", "assets/arena/cards/block_panic.jpg"},
               {"sky_dash", "assets/arena/cards/sky_dash.jpg"},
               {"../../etc/passwd", ""},
               {"BLOCK_PANIC", ""},
               {"no_such_map", ""},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(s->card_path(c.id), c.path) << c.id;
}

}  // namespace
}  // namespace tumblo::testing

namespace tumblo::testing {
namespace {

TEST(MatchPresenter, TheLeaderGetsPlayAgainWithTheMatchId) {
  ArenaScreenRig rig;
  // The party message comes before the match, so the screen already knows the leader when the
  // result builds its buttons.
  rig.feed({{"t", "party"}, {"leader", "me"}, {"members", Json::array()}});
  rig.open(match_of("block_panic"));
  rig.feed(snap_of(1, standing(4)));
  rig.frames(1);
  rig.feed({{"t", "match_result"},
            {"mid", "m1"},
            {"results", Json::array({Json{{"id", "me"}, {"place", 1}}})}});
  ASSERT_NE(rig.drawing().again_button(), nullptr);
  rig.drawing().again_button()->pressed.emit();
  ASSERT_EQ(rig.router->calls.size(), 1u);
  EXPECT_EQ(rig.router->calls[0].name, "arena_party");
  // The id of the finished match travels with the route, so the party screen can ask for a rematch
  // of that match. The back button below must not carry it.
  EXPECT_EQ(rig.router->calls[0].params, (Json{{"rematch_mid", "m1"}}));
  rig.drawing().back_button()->pressed.emit();
  ASSERT_EQ(rig.router->calls.size(), 2u);
  EXPECT_EQ(rig.router->calls[1].params, Json::object());
}

}  // namespace
}  // namespace tumblo::testing

namespace tumblo::testing {
namespace {

using engine::Rect2;
using engine::Vec2;

// Allows half a pixel on each side, so a rounded edge does not count as lying outside.
bool inside(const Rect2& r, const Rect2& area) {
  return r.position.x >= area.position.x - 0.5 && r.position.y >= area.position.y - 0.5 &&
         r.end().x <= area.end().x + 0.5 && r.end().y <= area.end().y + 0.5;
}

// Two rectangles collide only if they overlap by more than half a pixel in both directions. An
// overlap of 0.4 by 50 still counts as apart, and so do edges that touch.
bool apart(const Rect2& a, const Rect2& b) {
  const Rect2 o = a.intersection(b);
  return o.size.x <= 0.5 || o.size.y <= 0.5;
}

// Checks fixed places where the design fits, and for every view that no two parts overlap. A
// change to one part's size can therefore fail on a pair that seems unrelated.
TEST(MatchPresenter, TheHudKeepsItsPlacesWhereTheyFitAndNarrowsClearOfTheDial) {
  struct Case {
    const char* what;
    Vec2 size;
    const char* map;
    bool shrink;
  };
  const Case cases[] = {{"race, landscape", {1280, 720}, "sky_dash", false},
                        {"closing zone, landscape", {1280, 720}, "block_panic", true},
                        {"race, portrait", {720, 1280}, "sky_dash", false},
                        {"closing zone, portrait", {720, 1280}, "block_panic", true},
                        {"team ball, portrait", {720, 1280}, "ball_meadow", false},
                        // Upright at the largest interface scale: the standings reach over the
                        // feed's column, so the feed starts under them.
                        {"race, narrow portrait", {600, 1067}, "sky_dash", false},
                        {"crown, narrow portrait", {600, 1067}, "crown_castle", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArenaScreenRig rig(false, c.size);
    rig.open(match_of(c.map, 8));
    Json s = snap_of(1, standing(8));
    // The shrinking zone is what brings up the warning; without it that part has no size and is
    // skipped below.
    if (c.shrink) s["hz"] = Json::array({Json{{"k", "shrink"}, {"x0", 100}, {"x1", 1500}}});
    rig.feed(s);
    // The layout needs a toast for the feed to take up its place, and one toast gives the 40 px
    // height expected below.
    rig.drawing()._toast("Pemain 3 tersingkir!");
    rig.frames(2);
    const MatchPresenter::HudLayout at = rig.drawing().hud_layout();
    // In portrait the ribbon gives way to the dial. At a width of 720 it gets 360 - 60 - 16 = 284
    // px and ends at 300, which is 12 px before the dial at 312.
    const bool wide = c.size.x > c.size.y;
    // As designed where it fits: a 330 ribbon, the standings at the right edge, the warning 124
    // below the top line and the feed 100 below it.
    EXPECT_EQ(at.ribbon, Rect2(16, 12, wide ? 330 : c.size.x / 2 - 60 - 16, 84));
    EXPECT_EQ(at.dial, Rect2(c.size.x / 2 - 48, 12, 96, 96));
    if (std::string(c.map) != "ball_meadow") {
      EXPECT_NEAR(at.standings.end().x, c.size.x - 20, 1e-9);
    }
    if (c.shrink && wide) {
      // This comes to 108, exactly the lower edge of the dial (12 + 96), so the warning touches
      // the dial without covering it.
      EXPECT_EQ(at.warning.position.y, 12 + 124 - 28);
    }
    if (wide) {
      // The ribbon ends at 12 + 84 = 96, so the feed starts 4 px below it. In portrait the feed
      // may have to move down, so only its size is fixed there.
      EXPECT_EQ(at.feed.position, Vec2(16, 100));
    }
    EXPECT_EQ(at.feed.size, Vec2(364, 40));
    // Nothing runs into another part or out of the view.
    const Rect2 view(Vec2(), c.size);
    const Rect2 parts[] = {at.ribbon, at.dial, at.standings, at.score, at.warning, at.feed};
    for (size_t i = 0; i < std::size(parts); ++i) {
      // A part that this map does not show has no width and cannot be inside or apart in a useful
      // way.
      if (parts[i].size.x <= 0) continue;
      EXPECT_TRUE(inside(parts[i], view)) << "part " << i;
      for (size_t j = i + 1; j < std::size(parts); ++j)
        EXPECT_TRUE(apart(parts[i], parts[j])) << "parts " << i << " and " << j;
    }
  }
}

// Covers the three arrangements of the result: side by side, stacked, and side by side but scaled
// down. Eight long names fill the list, so the buttons and name tags are tested at their tightest.
TEST(MatchPresenter, TheResultStandsBesideOrUnderThePodiumAndKeepsItsButtons) {
  // 800 × 600: a landscape view too narrow for the two side by side and too short to stack them
  // (a 1024 × 768 window at the largest interface scale): the result as laid out 900 wide,
  // scaled down to the view.
  for (const Vec2 size : {Vec2(1280, 720), Vec2(960, 720), Vec2(720, 1280), Vec2(800, 600)}) {
    SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
    ArenaScreenRig rig(false, size);
    // Only the leader gets the play again button, and the test needs both buttons in the panel.
    rig.feed({{"t", "party"}, {"leader", "me"}, {"members", Json::array()}});
    rig.open(match_of("block_panic", 8));
    rig.feed(snap_of(1, standing(8)));
    rig.frames(1);
    Json results = Json::array(), names = Json::array();
    for (int i = 0; i < 8; ++i) {
      const std::string id = i == 0 ? "me" : "p" + std::to_string(i);
      // The places run against the row order: "me" comes first in the message with place 8 and p7
      // last with place 1. The podium therefore has to go by place and not by position.
      results.push_back({{"id", id}, {"place", 8 - i}});
      names.push_back({{"id", id}, {"name", "Muhammad Rizky " + std::to_string(i)}});
    }
    rig.feed({{"t", "match_result"}, {"mid", "m1"}, {"results", results}, {"names", names}});
    rig.frames(2);
    MatchPresenter& m = rig.drawing();
    const Rect2 panel = m.standings_panel();
    if (size.x > size.y && size.x < 900) {
      // At 800 × 600 the factor is 800 / 900 = 0.889 and the height before scaling is 675. The
      // panel then starts at x 496 and y 106.7 and is 280 wide and 457.8 high.
      const double k = size.x / 900;
      const Rect2 want(0.62 * 900 * k, 120 * k, 0.35 * 900 * k, (size.y / k - 160) * k);
      EXPECT_NEAR(panel.position.x, want.position.x, 1e-6);
      EXPECT_NEAR(panel.position.y, want.position.y, 1e-6);
      EXPECT_NEAR(panel.size.x, want.size.x, 1e-6);
      EXPECT_NEAR(panel.size.y, want.size.y, 1e-6);
    } else if (size.x > size.y) {
      EXPECT_EQ(panel, Rect2(0.62 * size.x, 120, 0.35 * size.x, size.y - 160)) << "as designed";
    } else {
      // The limit is loose on purpose of the check: at 720 × 1280 the panel has to start below y
      // 540, but its exact top is not fixed.
      EXPECT_GT(panel.position.y, size.y / 2 - 100) << "under the podium";
      EXPECT_NEAR(panel.size.x, 0.92 * size.x, 1e-9);
    }
    ASSERT_NE(m.back_button(), nullptr);
    ASSERT_NE(m.again_button(), nullptr);
    for (const engine::Button* b : {m.back_button(), m.again_button()})
      EXPECT_TRUE(inside(b->global_rect(), panel)) << b->name();
    // The podium's name tags stay in the view, clear of the panel and of each other.
    std::vector<Rect2> tags;
    for (int i = 0; i < 3; ++i) {
      auto* v = rig.screen->find_as<OnlineRunnerView>("Podium" + std::to_string(i));
      ASSERT_NE(v, nullptr);
      // The tag is given in the runner's own coordinates. Converting both corners, and not just
      // the position, also takes the scale of the view into account.
      const Rect2 t = v->tag_rect();
      const Vec2 a = v->to_global(t.position), b = v->to_global(t.end());
      tags.emplace_back(a, b - a);
    }
    for (size_t i = 0; i < tags.size(); ++i) {
      EXPECT_TRUE(inside(tags[i], Rect2(Vec2(), size))) << "tag " << i;
      EXPECT_TRUE(apart(tags[i], panel)) << "tag " << i;
      // Neighbouring tags may overlap by up to 4 px in height, which is less strict than apart().
      for (size_t j = i + 1; j < tags.size(); ++j)
        EXPECT_LE(tags[i].intersection(tags[j]).size.y, 4.0) << "tags " << i << " and " << j;
    }
  }
}

}  // namespace
}  // namespace tumblo::testing
