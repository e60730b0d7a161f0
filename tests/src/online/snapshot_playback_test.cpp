/*
 * Hand-built JSON snapshots are fed to a SnapshotPlayback for a match of three runners, and its
 * answers are checked at chosen times. Intake comes first: it takes or refuses a snapshot whole,
 * and what it took feeds the prediction of the own runner, the delayed view of the others and the
 * stun and elimination flags. The third constructor argument picks the own runner's row, and times
 * are passed in as plain seconds, so nothing waits on a real clock. An InputPacer, driven by frame
 * lengths alone, is checked last.
 */
#include "src/online/snapshot_playback.hpp"

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/arena/protocol/arena_protocol.hpp"
#include "src/arena/sim/arena_def.hpp"

namespace tumblo {
namespace {

using engine::Json;

// A snapshot of match "M" with `n` runners standing at x = 100 * i (+ dx for runner 0).
Json snap(int tick, size_t n = 3, double dx = 0, int flags = 1) {
  // Each row has seven numbers: x is at index 0 and the flags are at index 4, the same for every
  // runner. One platform and one hazard are included so that the tests have a valid entry to
  // damage.
  Json p = Json::array();
  for (size_t i = 0; i < n; ++i)
    p.push_back(
        Json::array({100.0 * static_cast<double>(i) + (i == 0 ? dx : 0), 50.0, 0, 0, flags, 1, 0}));
  return {{"t", "snap"},
          {"mid", "M"},
          {"tick", tick},
          {"p", p},
          {"pl", Json::array({Json::array({0, 0, 1})})},
          {"hz", Json::array({Json{{"k", "saw"}, {"x", 3}}})},
          {"peels", Json::array()}};
}

TEST(SnapshotPlayback, IntakeKeepsOnlyNewerWellFormedSnapshotsOfThisMatch) {
  struct Case {
    const char* what;
    std::function<void(Json&)> mutate;
    bool taken;
  };
  // The first case changes nothing and shows that the base snapshot is accepted, so a refusal
  // further down comes from its own mutation.
  const Case cases[] = {
      {"newer tick", [](Json&) {}, true},
      {"same tick", [](Json& s) { s["tick"] = 1; }, false},
      {"older tick", [](Json& s) { s["tick"] = 0; }, false},
      {"other match", [](Json& s) { s["mid"] = "N"; }, false},
      {"mid not a text", [](Json& s) { s["mid"] = 5; }, false},
      {"too few rows", [](Json& s) { s["p"].erase(s["p"].begin()); }, false},
      {"too many rows", [](Json& s) { s["p"].push_back(s["p"][0]); }, false},
      {"row not an array", [](Json& s) { s["p"][1] = 7; }, false},
      {"row of text", [](Json& s) { s["p"][1][0] = "x"; }, false},
      {"short row",
       [](Json& s) {
         s["p"][2] = Json::array({1, 2});
       },
       false},
      {"tick missing", [](Json& s) { s.erase("tick"); }, false},
      {"tick a text", [](Json& s) { s["tick"] = "9"; }, false},
      {"platforms not rows", [](Json& s) { s["pl"] = Json::array({"a"}); }, false},
      {"hazard without a kind", [](Json& s) { s["hz"][0].erase("k"); }, false},
      {"hazard kind a number", [](Json& s) { s["hz"][0]["k"] = 3; }, false},
      {"hazards an object", [](Json& s) { s["hz"] = Json::object(); }, false},
      {"peel of one number", [](Json& s) { s["peels"] = Json::array({Json::array({1})}); }, false},
      {"ball a number", [](Json& s) { s["ball"] = 1; }, false},
      {"score of text",
       [](Json& s) {
         s["score"] = Json::array({"a", "b"});
       },
       false},
      {"crown short",
       [](Json& s) {
         s["crown"] = Json::array({1, 2});
       },
       false},
      {"events not objects", [](Json& s) { s["ev"] = Json::array({1}); }, false},
      {"optional keys absent",
       [](Json& s) {
         // With these three lists gone, "p", "tick" and "mid" still remain, and that is enough for
         // intake.
         for (const char* k : {"pl", "hz", "peels"}) s.erase(k);
       },
       true},
      {"team ball fields",
       [](Json& s) {
         s["ball"] = Json::array({1, 2});
         s["score"] = Json::array({0, 1});
         s["ev"] = Json::array({Json{{"e", "goal"}, {"team", 1}}});
       },
       true},
      {"crown fields",
       [](Json& s) {
         // Three numbers are accepted, a negative last one included, while the two numbers of the
         // case "crown short" are refused.
         s["crown"] = Json::array({1, 2, -1});
       },
       true},
  };
  for (const auto& c : cases) {
    // A fresh playback that already holds tick 1 gives the "same tick" and "older tick" cases
    // something to be compared with.
    SnapshotPlayback play("M", 3, 0);
    ASSERT_TRUE(play.intake(snap(1), 0.0));
    Json s = snap(2);
    c.mutate(s);
    EXPECT_EQ(play.intake(s, 0.1), c.taken) << c.what;
    // A refusal must leave no trace: the history stays at one entry and the latest snapshot is
    // still tick 1.
    EXPECT_EQ(play.snaps().size(), c.taken ? 2u : 1u) << c.what;
    EXPECT_EQ(play.latest()["tick"], c.taken ? s["tick"] : Json(1)) << c.what;
  }
}

TEST(SnapshotPlayback, MutatedSnapshotsNeverCrash) {
  // The fixed seed repeats the same mutations on each run, so a failure can be reproduced.
  std::mt19937 rng(1234);
  const Json junk[] = {nullptr,
                       1,
                       -1e300,
                       "x",
                       Json::array(),
                       Json::object(),
                       true,
                       Json::array({1}),
                       Json::array({Json::object()})};
  SnapshotPlayback play("M", 3, 1);
  for (int i = 0; i < 3000; ++i) {
    // The tick rises with each pass; with a constant one, later snapshots would be refused as old
    // whatever their other fields held.
    Json s = snap(i + 1);
    const char* keys[] = {"p", "pl", "hz", "peels", "ball", "score", "crown", "ev", "tick", "mid"};
    const char* key = keys[rng() % 10];
    const Json& value = junk[rng() % 9];
    // About half the time a single element of a filled list is replaced, otherwise the whole
    // value. Testing contains() first keeps s[key] from inserting a null, and the empty() check
    // prevents a modulo by zero. Keys that are absent or empty in the base, such as "ball" or
    // "peels", are always replaced whole.
    if (rng() % 2 && s.contains(key) && s[key].is_array() && !s[key].empty())
      s[key][rng() % s[key].size()] = value;
    else
      s[key] = value;
    // The result is ignored because either answer is fine here; prediction and interpolation must
    // cope with whatever was kept.
    play.intake(s, i * 0.033);
    play.predict(0.016, 1);
    for (size_t r = 0; r < 3; ++r) play.interp(r, i * 0.033);
  }
  EXPECT_LE(play.snaps().size(), SnapshotPlayback::CAPACITY);
}

TEST(SnapshotPlayback, TheOwnRunnerJumpsOnlyBeyondTheCorrectionDistance) {
  struct Case {
    double away;
    bool jumps;
  };
  // The two distances bracket the threshold: from 500, a server position of 659 is only corrected
  // toward, while 661 is taken over at once.
  for (const Case c : {Case{159, false}, Case{161, true}}) {
    SnapshotPlayback play("M", 3, 0);
    play.intake(snap(1), 0);
    EXPECT_EQ(play.pred().x, 0.0f);      // the first snapshot sets the prediction... at x 0
    play.intake(snap(2, 3, 500), 0.03);  // then the runner is far away: a snap
    ASSERT_EQ(play.pred().x, 500.0f);
    play.intake(snap(3, 3, 500 + c.away), 0.06);
    EXPECT_EQ(play.pred().x == static_cast<float>(500 + c.away), c.jumps) << c.away;
    // Without a jump, the prediction is pulled toward the server, never past it.
    play.predict(0.05, 0);
    // For 159 the prediction must have moved into the range above 500 and up to 659. For 161 it
    // already stands at 661 and must not overshoot.
    EXPECT_GT(play.pred().x, 500.0f) << c.away;
    EXPECT_LE(play.pred().x, static_cast<float>(500 + c.away)) << c.away;
  }
}

TEST(SnapshotPlayback, OthersAreShownEightyMillisecondsBehindThenHold) {
  SnapshotPlayback play("M", 3, 0);
  Json a = snap(1), b = snap(2);
  b["p"][1][0] = 200.0;  // runner 1 moves from 100 to 200
  play.intake(a, 1.0);
  EXPECT_EQ(play.interp(1, 1.0).x, 100.0f);  // one snapshot: as it is
  play.intake(b, 1.1);
  // 1.13 - 0.08 = 1.05, midway between the arrivals at 1.0 and 1.1, so x is midway between 100 and
  // 200.
  EXPECT_NEAR(play.interp(1, 1.13).x, 150.0, 1e-3);  // halfway, 80 ms back
  EXPECT_EQ(play.interp(1, 1.1 + 0.08).x, 200.0f);   // newest, once 80 ms passed
  EXPECT_EQ(play.interp(1, 5.0).x, 200.0f);          // holding, nothing extrapolated
  // The time shown would be 0.92, before both arrivals. The same query gave 100 above, when the
  // first snapshot was also the newest.
  EXPECT_EQ(play.interp(1, 1.0).x, 200.0f);          // no snapshot old enough: the newest
}

TEST(SnapshotPlayback, ListsLongerThanAMatchMakesAreCutAtIntake) {
  // Each limit is different, so a list cut by another list's limit would show up in the sizes
  // below.
  SnapshotLimits limits;
  limits.events = 4;
  limits.hazards = 3;
  limits.peels = 2;
  limits.platforms = 5;
  SnapshotPlayback play("M", 3, 0, limits);
  Json s = snap(1);
  s["ev"] = Json::array();
  s["hz"] = Json::array();
  s["peels"] = Json::array();
  s["pl"] = Json::array();
  for (int i = 0; i < 20000; ++i) {
    s["ev"].push_back({{"k", "elim"}, {"id", "P" + std::to_string(i)}});
    s["hz"].push_back({{"k", "rect"}, {"x", i}});
    s["peels"].push_back(Json::array({i, 10}));
    s["pl"].push_back(Json::array({i, 100, 0}));
  }
  ASSERT_TRUE(play.intake(std::move(s), 1.0));
  const Json& kept = play.latest();
  EXPECT_EQ(kept["ev"].size(), 4u);
  EXPECT_EQ(kept["hz"].size(), 3u);
  EXPECT_EQ(kept["peels"].size(), 2u);
  EXPECT_EQ(kept["pl"].size(), 5u);
  EXPECT_EQ(kept["ev"][3]["id"], "P3");  // the first ones, in order
}

TEST(SnapshotPlayback, LimitsFollowTheMap) {
  sim::ArenaDef arena;
  arena.platforms.resize(12);
  arena.hazards.resize(3);
  const SnapshotLimits l = SnapshotLimits::for_arena(arena);
  EXPECT_EQ(l.platforms, 12u);
  EXPECT_EQ(l.hazards, 1u + 3u * static_cast<size_t>(sim::MAX_GHOSTS));
  EXPECT_EQ(l.peels, 2 * protocol::MATCH_SIZE);
}

TEST(SnapshotPlayback, StunAndEliminationFromTheOwnRow) {
  SnapshotPlayback play("M", 3, 0);
  EXPECT_FALSE(play.eliminated());
  // Flags 1 | 16 = 17 carry the stun bit, 16. stun_started() reports the change from the snapshot
  // before, not the state, so repeating 17 gives false.
  play.intake(snap(1, 3, 0, 1 | 16), 0);
  EXPECT_TRUE(play.stun_started());
  play.intake(snap(2, 3, 0, 1 | 16), 0.03);
  EXPECT_FALSE(play.stun_started());  // still stunned: no new shake
  // Flags 0 also clear bit 1, and the own runner then counts as eliminated.
  play.intake(snap(3, 3, 0, 0), 0.06);
  EXPECT_TRUE(play.eliminated());
}

TEST(InputPacer, AtMostOneFramePerStepAndPerRenderedFrame) {
  struct Case {
    int fps;
    int min_sent, max_sent;
  };
  // 10 s: 20 fps sends every frame (200); 60 fps every other frame (300); 144 fps every fifth.
  for (const Case c : {Case{20, 200, 200}, Case{60, 299, 300}, Case{144, 285, 289}}) {
    InputPacer pacer;
    int sent = 0;
    const int frames = c.fps * 10;
    for (int i = 0; i < frames; ++i) sent += pacer.frame(1.0 / c.fps, false);
    EXPECT_GE(sent, c.min_sent) << c.fps;
    EXPECT_LE(sent, c.max_sent) << c.fps;
    EXPECT_LE(sent, 300) << c.fps;
  }
  // Had the eliminated frame kept the gathered time, the third call would already pass 1/30 s and
  // send. Instead it starts from zero at 0.03, and the last call reaches 0.04.
  InputPacer pacer;
  EXPECT_FALSE(pacer.frame(0.03, false));
  EXPECT_FALSE(pacer.frame(0.03, true));  // eliminated: the gathered time goes too
  EXPECT_FALSE(pacer.frame(0.03, false));
  EXPECT_TRUE(pacer.frame(0.01, false));
}

}  // namespace
}  // namespace tumblo
