/*
 * Checks when hazards appear, where their shapes stand and what they do to runners and platforms.
 * The simulation rebuilds a list of hazard objects as it steps; of_kind picks one kind out of that
 * list, and run_to or test::step_until moves the match to the moment of interest. Maps are base
 * maps with hazards or platforms added, and runners are moved through ArenaSimProbe. Two
 * match-wide times shape many of the numbers: the cap, which drives the shrinking zone and shorter
 * drop periods, and the grace time, during which knocks do nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/arena/sim/arena_sim.hpp"
#include "tests/src/arena/sim/sim_test_util.hpp"

namespace tumblo::sim {
namespace {

using engine::Json;
using test::base_map;
using test::make_sim;
using P = ArenaSimProbe;

constexpr double DT = ArenaSim::DT;

// Objects of kind `k` in the current step.
std::vector<HazardObject> of_kind(const ArenaSim& s, HazardKind k) {
  // Returns copies, so a result stays usable after the match has stepped on.
  std::vector<HazardObject> out;
  for (const HazardObject& o : s.hazard_objects())
    if (o.k == k) out.push_back(o);
  return out;
}

// Steps until match time reaches `t`.
void run_to(ArenaSim& s, double t) {
  while (s.t() < t - 1e-9 && !s.over()) s.step();
}

TEST(ArenaSimShrink, ClosesFrom70PercentToTheCentreAtTheCap) {
  Json m = base_map("survival");
  // With a cap of 10 s the zone starts to close at 7 s and takes the remaining 3 s.
  m["cap_s"] = 10;
  ArenaSim s = make_sim(m, 1);
  run_to(s, 6.9);
  EXPECT_TRUE(of_kind(s, HazardKind::Shrink).empty());
  run_to(s, 8.5);
  auto sh = of_kind(s, HazardKind::Shrink);
  ASSERT_EQ(sh.size(), 1u);
  // Computed from s.t() and not from 8.5, because the match stops on a whole step. At exactly 8.5
  // s, k is 0.5 and the zone runs from 330 to 1270.
  const double k = (s.t() - 7) / 3;
  EXPECT_NEAR(sh[0].x0, -60 + k * 780, 1e-9);
  EXPECT_NEAR(sh[0].x1, 1660 - k * 780, 1e-9);
  run_to(s, 10);
  sh = of_kind(s, HazardKind::Shrink);
  ASSERT_EQ(sh.size(), 1u);
  // At k = 1 the edges are -60 + 780 = 720 and 1660 - 780 = 880, which leaves 160 px around 800.
  EXPECT_NEAR(sh[0].x1 - sh[0].x0, 160, 1e-6);
  EXPECT_NEAR((sh[0].x0 + sh[0].x1) / 2, 800, 1e-9);
}

TEST(ArenaSimShrink, NeverShrinksWithARiseOrOutsideSurvival) {
  Json m = base_map("survival");
  m["cap_s"] = 10;
  // The rise line stays far below the floor at 700, so it touches nobody; its presence alone turns
  // the shrinking off.
  m["hazards"].push_back({{"type", "rise"}, {"keys", {{0, 2000}, {10, 1900}}}});
  ArenaSim s = make_sim(m, 1);
  run_to(s, 9.9);
  EXPECT_TRUE(of_kind(s, HazardKind::Shrink).empty());
  EXPECT_EQ(of_kind(s, HazardKind::KillY).size(), 1u);
  Json c = base_map("crown_hold");
  c["cap_s"] = 10;
  ArenaSim s2 = make_sim(c, 1);
  run_to(s2, 9.9);
  EXPECT_TRUE(of_kind(s2, HazardKind::Shrink).empty());
}

TEST(ArenaSimShrink, EliminatesRunnersOutsideWithoutGrace) {
  Json m = base_map("survival");
  m["cap_s"] = 2;
  // The grace time outlasts the match, so an elimination shows that the zone does not wait for it.
  m["grace_s"] = 100;
  ArenaSim s = make_sim(m, 2);
  // With a cap of 2 s closing starts at 1.4 s. The left edge passes 100 at k = 160 / 780, about
  // 1.52 s, while the other runner stays within the final 720 to 880.
  P::runner(s, 0).x = 100;  // outside once the zone has closed past it
  P::runner(s, 1).x = 800;
  run_to(s, 2);
  EXPECT_FALSE(s.players()[0].alive);
  EXPECT_TRUE(s.players()[1].alive);
}

TEST(ArenaSimSweep, SpawnsAlternatingBandsOnSchedule) {
  Json m = base_map("survival");
  // A cap of 100 s keeps the shrinking zone, which would start at 70 s, out of the 40 s watched
  // here.
  m["cap_s"] = 100;
  m["hazards"].push_back({{"type", "sweep"},
                          {"start", 10},
                          {"end", 30},
                          {"period", 8},
                          {"warn", 1},
                          {"speed", 400},
                          {"w", 80},
                          {"y0", 600},
                          {"y1", 700},
                          {"knock", 500}});
  ArenaSim s = make_sim(m, 1);
  struct Spawn {
    double t;
    int dir;
  };
  std::vector<Spawn> spawns;
  size_t bands = 0;
  // Runs to 40 s to show that no fourth band follows: after 10, 18 and 26 s the next would be due
  // at 34 s, past the end of 30.
  while (s.t() < 40) {
    s.step();
    size_t now = P::band_count(s, 0);
    auto warn = of_kind(s, HazardKind::WarnBand);
    // A spawn is a growing band count; the newest band is last in the list, so back() gives its
    // direction.
    if (now > bands && !warn.empty()) spawns.push_back({s.t(), warn.back().dir});
    bands = now;
  }
  ASSERT_EQ(spawns.size(), 3u);
  EXPECT_NEAR(spawns[0].t, 10, 1.5 * DT);
  EXPECT_EQ(spawns[0].dir, -1);  // from the right edge
  EXPECT_NEAR(spawns[1].t, 18, 1.5 * DT);
  EXPECT_EQ(spawns[1].dir, 1);
  EXPECT_NEAR(spawns[2].t, 26, 1.5 * DT);
  EXPECT_EQ(spawns[2].dir, -1);
}

TEST(ArenaSimSweep, BandsMoveFromTheirBornStepAndPushAlong) {
  Json m = base_map("survival");
  m["hazards"].push_back({{"type", "sweep"},
                          {"start", 4},
                          {"period", 100},
                          {"warn", 1},
                          {"speed", 300},
                          {"w", 80},
                          {"y0", 600},
                          {"y1", 700},
                          {"knock", 500}});
  ArenaSim s = make_sim(m, 1);
  // Puts the runner 200 px inside the right edge, in the path of a band that covers 300 px per
  // second.
  P::runner(s, 0).x = 1400;
  run_to(s, 4.99);
  EXPECT_EQ(of_kind(s, HazardKind::WarnBand).size(), 1u);
  ASSERT_TRUE(test::step_until(
      s, [&] { return !of_kind(s, HazardKind::Rect).empty(); }, 5));
  auto r = of_kind(s, HazardKind::Rect);
  // The band starts at the right edge, 1600, and is moved in the same step that turns its warning
  // into a solid shape.
  EXPECT_NEAR(r[0].x, 1600 - 300 * DT, 1e-9);  // already moved in its first step
  EXPECT_EQ(r[0].dir, -1);
  // The height is y1 - y0 = 700 - 600.
  EXPECT_EQ(r[0].h, 100);
  ASSERT_TRUE(test::step_until(
      s, [&] { return s.players()[0].stun > 0; }, 120));
  EXPECT_LT(s.players()[0].vx, 0);  // a band moving left pushes left
}

TEST(ArenaSimDrop, PeriodShrinksTowardTheCapAndMarksATarget) {
  Json m = base_map("survival");
  m["cap_s"] = 40;
  m["hazards"].push_back({{"type", "drop"},
                          {"start", 0},
                          {"period", 4},
                          {"period_end", 2},
                          {"warn", 1},
                          {"radius", 50},
                          {"knock", 0}});
  ArenaSim s = make_sim(m, 1);
  P::runner(s, 0).x = 800;  // inside the shrinking bounds to the end
  std::vector<double> spawn_t;
  bool warned = false;
  while (!s.over()) {
    s.step();
    bool w = !of_kind(s, HazardKind::WarnCircle).empty();
    // A warning lasts 1 s and the shortest period is 2 s, so two warnings do not overlap and every
    // change from none to some marks one new drop.
    if (w && !warned) spawn_t.push_back(s.t());
    warned = w;
  }
  ASSERT_GE(spawn_t.size(), 8u);
  // The period goes from 4 s at the start to 2 s at the cap, so the first gap is near 4 and the
  // last near 2. The last gap gets more tolerance because it starts shortly before the cap.
  EXPECT_NEAR(spawn_t[1] - spawn_t[0], 4, 0.1);
  EXPECT_NEAR(spawn_t.back() - spawn_t[spawn_t.size() - 2], 2, 0.2);
}

TEST(ArenaSimDrop, WarnsThenHitsForAQuarterSecond) {
  Json m = base_map("survival");
  m["grace_s"] = 0;
  m["hazards"].push_back({{"type", "drop"},
                          {"start", 1},
                          {"period", 100},
                          {"warn", 1},
                          {"radius", 50},
                          {"knock", 300}});
  ArenaSim s = make_sim(m, 1);
  // The warning covers 1 to 2 s and the hit 2 to 2.25 s, so the stops at 1.5, 2.1 and 2.3 s fall
  // into the warning, the hit and the time after it.
  run_to(s, 1.5);
  auto w = of_kind(s, HazardKind::WarnCircle);
  ASSERT_EQ(w.size(), 1u);
  // The mark lies at the feet of the only runner, standing at its spawn.
  EXPECT_EQ(w[0].x, 200);
  EXPECT_EQ(w[0].y, 700);
  run_to(s, 2.1);
  auto c = of_kind(s, HazardKind::Circle);
  ASSERT_EQ(c.size(), 1u);
  // The circle's centre sits 20 px above the marked floor point.
  EXPECT_EQ(c[0].y, 680);
  EXPECT_EQ(c[0].art, HazardArt::Drop);
  run_to(s, 2.3);
  EXPECT_TRUE(s.hazard_objects().empty());
}

TEST(ArenaSimGeyser, StaysQuietForTheFirstSixSeconds) {
  Json m = base_map("survival");
  m["hazards"].push_back({{"type", "geyser"},
                          {"x", 100},
                          {"y", 700},
                          {"w", 80},
                          {"h", 200},
                          {"phase", 4},
                          {"period", 5},
                          {"warn", 0.5},
                          {"active", 1},
                          {"knock", 400}});
  ArenaSim s = make_sim(m, 1);
  bool any = false;
  while (s.t() < 6 - 1e-9) {
    s.step();
    any = any || !s.hazard_objects().empty();
  }
  EXPECT_FALSE(any);  // the cycle at 4..5.5 is silent
  run_to(s, 9.2);
  ASSERT_EQ(of_kind(s, HazardKind::WarnRect).size(), 1u);
  run_to(s, 9.8);
  auto r = of_kind(s, HazardKind::Rect);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].up);
  // The hazard's y is the base of the column, while a rectangle's y is its top: 700 - 200 = 500.
  EXPECT_EQ(r[0].y, 500);
  EXPECT_EQ(r[0].h, 200);
}

TEST(ArenaSimChaser, KeepsTheLargerGhostCount) {
  struct Case {
    int count, late;
    // The late count takes over between 44 and 46 s. It can add ghosts but not remove them: {4, 2}
    // stays at 4.
    size_t before, after;
  } cases[] = {{2, 4, 2, 4}, {4, 2, 4, 4}};
  for (const Case& c : cases) {
    Json m = base_map("survival");
    // Keeps the match running past 46 s and the shrinking zone away until 70 s.
    m["cap_s"] = 100;
    m["hazards"].push_back({{"type", "chaser"},
                            {"start", 1},
                            {"count", c.count},
                            {"count_late", c.late},
                            {"speed", 100},
                            {"knock", 300}});
    ArenaSim s = make_sim(m, 2);
    run_to(s, 44);
    EXPECT_EQ(P::ghost_count(s, 0), c.before);
    run_to(s, 46);
    EXPECT_EQ(P::ghost_count(s, 0), c.after);
  }
}

TEST(ArenaSimChaser, RestsThenHuntsAndRestsAfterAHit) {
  Json m = base_map("survival");
  m["hazards"].push_back(
      {{"type", "chaser"}, {"start", 0}, {"count", 1}, {"speed", 600}, {"knock", 300}});
  ArenaSim s = make_sim(m, 1);
  s.step();
  // A resting ghost is shown as a warning circle, a hunting one as a solid circle; the test tells
  // the two states apart by that kind.
  ASSERT_EQ(of_kind(s, HazardKind::WarnCircle).size(), 1u);  // resting 1.6 s
  run_to(s, 1.7);
  ASSERT_EQ(of_kind(s, HazardKind::Circle).size(), 1u);
  ASSERT_TRUE(test::step_until(
      s, [&] { return s.players()[0].stun > 0; }, 200));
  // The rest after a hit is checked in the objects of the following step.
  s.step();
  EXPECT_EQ(of_kind(s, HazardKind::WarnCircle).size(), 1u);  // rests 2 s after the hit
}

TEST(ArenaSimPlatforms, BreakAfterCountedLandings) {
  struct Case {
    const char* kind;
    // No delay is written in the map below, so these are the defaults of the two kinds.
    double delay;
  } cases[] = {{"collapse", 1.6}, {"crumble", 2.4}};
  for (const Case& c : cases) {
    Json m = base_map("survival");
    m["platforms"].push_back({{"x", 100}, {"y", 500}, {"w", 200}, {"kind", c.kind}});
    ArenaSim s = make_sim(m, 1);
    // Starts 20 px above the new platform, so the runner falls onto it at once and not onto the
    // floor at 700.
    P::runner(s, 0).y = 480;
    ASSERT_TRUE(test::step_until(
        s, [&] { return s.players()[0].ground; }, 30));
    EXPECT_EQ(s.players()[0].y, 500);
    EXPECT_EQ(s.platforms()[1].touch, -1);  // landed inside the grace time: not counted
    P::runner(s, 0).x = 800;                // off it before the grace time ends
    P::runner(s, 0).ground = false;
    run_to(s, 10);
    EXPECT_EQ(s.platforms()[1].touch, -1);
    P::runner(s, 0).x = 200;
    P::runner(s, 0).y = 480;
    P::runner(s, 0).vy = 0;
    // Clearing ground makes the runner fall and land again; a fresh landing after the grace time
    // is what starts the countdown.
    P::runner(s, 0).ground = false;
    ASSERT_TRUE(test::step_until(
        s, [&] { return s.players()[0].ground; }, 30));
    const double touch = s.platforms()[1].touch;
    // touch holds the match time of the landing that counted, and -1 until there is one.
    EXPECT_EQ(touch, s.t()) << c.kind;
    ASSERT_TRUE(test::step_until(
        s, [&] { return s.platforms()[1].gone; }, 200));
    EXPECT_GE(s.t() - touch, c.delay) << c.kind;
    // The platform goes in the first step at or after the delay, so the measured time lies from
    // the delay up to less than one step more.
    EXPECT_LT(s.t() - touch, c.delay + DT) << c.kind;
    // A platform broken by a landing raises no event, in contrast to one taken away by remove_at.
    EXPECT_TRUE(s.events().empty());
    // The third entry of a platform in the snapshot is 3 once it is gone, which is how its end
    // shows there without an event.
    EXPECT_EQ(s.snapshot()["pl"][1][2], 3);
  }
}

TEST(ArenaSimPlatforms, RemoveAtRaisesOnePlatGone) {
  Json m = base_map("survival");
  m["platforms"].push_back(
      {{"x", 100}, {"y", 500}, {"w", 200}, {"kind", "solid"}, {"remove_at", 2}});
  ArenaSim s = make_sim(m, 1);
  int events = 0;
  while (s.t() < 5) {
    s.step();
    // Events are gathered step by step, because each step brings its own list; the comparison adds
    // 0 or 1.
    for (const ArenaEvent& e : s.events()) events += e.e == EventKind::PlatGone;
    if (s.t() < 2 - 1e-9) {
      EXPECT_FALSE(s.platforms()[1].gone);
    }
  }
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(s.platforms()[1].gone);
}

TEST(ArenaSimPlatforms, LiftStartsAtY1AndReachesY0HalfAPeriodLater) {
  Json m = base_map("survival");
  m["platforms"].push_back({{"x", 100},
                            {"y", 500},
                            {"w", 200},
                            {"kind", "solid"},
                            {"lift", {{"y0", 300}, {"y1", 500}, {"period", 2}}}});
  ArenaSim s = make_sim(m, 1);
  run_to(s, 1);
  // With a period of 2 s the lift is at y0, its highest point, after 1 s and back at y1 after 2 s.
  EXPECT_NEAR(s.platforms()[1].def.y, 300, 1e-6);
  run_to(s, 2);
  EXPECT_NEAR(s.platforms()[1].def.y, 500, 1e-6);
}

TEST(ArenaSimHits, NoKnocksDuringGraceButKillLinesAct) {
  Json m = base_map("race");
  // With x0 equal to x1 the patrol stands still at the first runner's spawn, so the contact lasts
  // and only the end of the grace time decides when it knocks.
  m["hazards"].push_back(
      {{"type", "patrol"}, {"x0", 200}, {"x1", 200}, {"y", 700}, {"period", 1}, {"knock", 500}});
  m["hazards"].push_back({{"type", "chase_x"}, {"keys", {{0, 100}, {10, 100}}}});
  ArenaSim s = make_sim(m, 2);
  // Left of the wave line at 100, while the other runner at 200 stays clear of it.
  P::runner(s, 1).x = 50;
  s.step();
  EXPECT_FALSE(s.players()[1].alive);  // the wave eliminates in any mode, grace or not
  // These two stops lie on either side of the 3 s grace time.
  run_to(s, 2.95);
  EXPECT_EQ(s.players()[0].stun, 0);
  run_to(s, 3.1);
  EXPECT_GT(s.players()[0].stun, 0);
}

// Two rise lines under a runner in one step: it falls once and the generator is drawn once.
TEST(ArenaSimHits, AFallMakesLaterObjectsHarmless) {
  Json m = base_map("crown_hold");
  // The runner stands at 700, below both lines at 600 and 650, so either one would make it fall.
  m["hazards"].push_back({{"type", "rise"}, {"keys", {{0, 600}}}});
  m["hazards"].push_back({{"type", "rise"}, {"keys", {{0, 650}}}});
  // This line lies far to the right of the whole map and would eliminate the runner if it were
  // still checked after the fall.
  m["hazards"].push_back({{"type", "chase_x"}, {"keys", {{0, 5000}}}});
  ArenaSim s = make_sim(m, 1);
  engine::Rng expect = s.rng();
  s.step();
  // One discarded draw stands for the one fall; a second fall would leave the match's generator a
  // draw ahead.
  expect.randi();
  EXPECT_EQ(s.rng().state(), expect.state());
  EXPECT_TRUE(s.players()[0].respawning());
  EXPECT_TRUE(s.players()[0].alive);  // the wave after the rise lines no longer reaches it
}

TEST(ArenaSimHits, KeyframesInterpolate) {
  Json m = base_map("race");
  // Before the first key its value holds, after the last key the last one does. Between 2 and 4 s
  // the line goes from -100 to 100, so it is at 0 at 3 s. The runner at 200 stays ahead of it, so
  // the match runs on.
  m["hazards"].push_back({{"type", "chase_x"}, {"keys", {{2, -100}, {4, 100}, {6, 100}}}});
  ArenaSim s = make_sim(m, 1);
  s.step();
  EXPECT_EQ(of_kind(s, HazardKind::KillX)[0].x, -100);
  run_to(s, 3);
  EXPECT_NEAR(of_kind(s, HazardKind::KillX)[0].x, 0, 1e-6);
  run_to(s, 8);
  EXPECT_EQ(of_kind(s, HazardKind::KillX)[0].x, 100);
}

TEST(ArenaSimHits, WindPushesPastFullSpeed) {
  Json m = base_map("survival");
  m["hazards"].push_back(
      {{"type", "wind"}, {"start", 0}, {"period", 4}, {"duration", 2}, {"accel", 600}});
  ArenaSim s = make_sim(m, 1);
  // Runs with the wind: running alone ends at SPEED, so anything above it is the wind's push.
  s.set_input(0, ArenaInput{1});
  run_to(s, 1.5);
  EXPECT_GT(s.players()[0].vx, ArenaSim::SPEED);
  EXPECT_EQ(of_kind(s, HazardKind::Wind)[0].dir, 1);
  // Each 4 s period has 2 s of wind and 2 s of calm, and the direction turns with the period:
  // right from 0 to 2 s, left from 4 to 6 s.
  run_to(s, 3);
  EXPECT_TRUE(of_kind(s, HazardKind::Wind).empty());
  run_to(s, 4.5);
  EXPECT_EQ(of_kind(s, HazardKind::Wind)[0].dir, -1);
}

TEST(ArenaSimHits, LaneCarsAndSwingsAreBuiltWhereTheyShouldBe) {
  Json m = base_map("survival");
  m["hazards"].push_back({{"type", "lane"},
                          {"x0", 0},
                          {"x1", 600},
                          {"y", 700},
                          {"speed", 300},
                          {"period", 4},
                          {"knock", 300}});
  m["hazards"].push_back({{"type", "swing"},
                          {"pivot", {800, 200}},
                          {"len", 200},
                          {"period", 4},
                          {"amp", 90},
                          {"knock", 300}});
  ArenaSim s = make_sim(m, 1);
  run_to(s, 1);
  auto rects = of_kind(s, HazardKind::Rect);
  ASSERT_EQ(rects.size(), 1u);
  // After 1 s at 300 px per second the car is at 300, and its rectangle starts 60 px to the left
  // of that.
  EXPECT_NEAR(rects[0].x, 300 - 60, 1e-6);
  EXPECT_EQ(rects[0].y, 644);
  EXPECT_EQ(rects[0].art, HazardArt::Car);
  auto circles = of_kind(s, HazardKind::Circle);
  ASSERT_EQ(circles.size(), 1u);
  // With length 200 around (800, 200), 90 degrees puts the weight level with the pivot, at 800 +
  // 200 = 1000.
  EXPECT_NEAR(circles[0].x, 1000, 1e-6);  // a quarter period: 90 degrees out
  EXPECT_NEAR(circles[0].y, 200, 1e-6);
  EXPECT_EQ(circles[0].r, 52);
  // The car needs 600 / 300 = 2 s for the lane and the next one starts at 4 s, so the lane is
  // empty in between.
  run_to(s, 2.5);
  EXPECT_TRUE(of_kind(s, HazardKind::Rect).empty());  // the car left at x1
}

}  // namespace
}  // namespace tumblo::sim
