/*
 * Plays kick, dash and banana in a small match and checks who is hit, what is counted and when an
 * ability is ready again. MatchFixture builds the match, start() ends the countdown, park() and
 * put() place the runners, and use() then acts at once or over the following ticks. A successful
 * use() starts a cooldown, so the tests build a new fixture rather than share one.
 */
#include "src/arena/match/ability_system.hpp"

#include <gtest/gtest.h>

#include "tests/src/arena/match/arena_match_fixture.hpp"

namespace tumblo::arena {
namespace {

using engine::Vec2;
using test::MatchFixture;
using test::TICK;

// Parks every runner at the right end of the floor, 52 px apart, out of each other's way.
void park(MatchFixture& f) {
  double x = 1140;
  for (auto* r : f.m->runners) {
    r->position = Vec2(x, 7 * 128 - 4);
    r->velocity = Vec2();
    x += 52;
  }
}

// Puts runner `id` at (x, floor) px with no speed.
void put(MatchFixture& f, const char* id, double x) {
  auto* r = f.runner(id);
  r->position = Vec2(x, 7 * 128 - 4);
  r->velocity = Vec2();
}

// Facing right, the kick reaches from just under 20 px behind to at least 95 px ahead, and 97
// misses. A miss starts the cooldown as well but adds nothing to kicks.
TEST(AbilitySystem, KickReachTable) {
  struct Case {
    double dx;  // other runner's x minus the kicker's, kicker facing right
    bool hit;
  };
  const Case cases[] = {{40, true}, {-19, true}, {-20, false}, {-60, false}, {95, true}, {97, false}};
  for (const auto& k : cases) {
    MatchFixture f("fx_survival");
    f.start();
    park(f);
    put(f, "you", 600);
    put(f, "bot0", 600 + k.dx);
    f.m->player->facing = 1;
    ASSERT_TRUE(f.m->player->abilities.use("kick")) << k.dx;
    EXPECT_EQ(f.runner("bot0")->stun > 0, k.hit) << k.dx;
    EXPECT_EQ(f.m->player->kicks, k.hit ? 1 : 0) << k.dx;
    EXPECT_EQ(f.m->events.back().what, k.hit ? "kick" : "whoosh") << k.dx;
    EXPECT_FALSE(f.m->player->abilities.ready("kick"));
  }
}

// kicks counts uses that hit, not runners hit: those at 40 and 60 px are both stunned, and the
// count is 1.
TEST(AbilitySystem, KickHittingTwoCountsOnce) {
  MatchFixture f("fx_survival");
  f.start();
  put(f, "you", 600);
  put(f, "bot0", 640);
  put(f, "bot1", 660);
  f.m->player->facing = 1;
  ASSERT_TRUE(f.m->player->abilities.use("kick"));
  EXPECT_GT(f.runner("bot0")->stun, 0);
  EXPECT_GT(f.runner("bot1")->stun, 0);
  EXPECT_EQ(f.m->player->kicks, 1);
}

// A refused use must not cost the cooldown, so ready() stays true. The countdown row prepares
// nothing, because a match that was not started is still counting down.
TEST(AbilitySystem, UseFailsWhenTheRunnerCannotAct) {
  struct Case {
    const char* what;
    void (*prepare)(MatchFixture&);
  };
  const Case cases[] = {
      {"countdown", [](MatchFixture&) {}},
      {"stunned",
       [](MatchFixture& f) {
         f.start();
         f.m->player->stun = 1;
       }},
      {"after the end",
       [](MatchFixture& f) {
         f.start();
         f.m->finish_match();
       }},
  };
  for (const auto& k : cases) {
    MatchFixture f("fx_survival");
    k.prepare(f);
    for (const char* a : {"kick", "dash", "banana"}) {
      EXPECT_FALSE(f.m->player->abilities.use(a)) << k.what << " " << a;
      EXPECT_TRUE(f.m->player->abilities.ready(a)) << k.what << " " << a;
    }
  }
}

TEST(AbilitySystem, DashBumpsEachRunnerOnce) {
  MatchFixture f("fx_survival");
  f.start();
  park(f);
  put(f, "you", 300);
  put(f, "bot0", 360);
  put(f, "bot1", 420);
  put(f, "bot2", 480);
  f.m->player->facing = 1;
  ASSERT_TRUE(f.m->player->abilities.use("dash"));
  int bumps = 0;
  for (int i = 0; i < 20; ++i) {
    f.ticks(1);
    for (const auto& e : f.m->events) bumps += e.what == "push";
    // Emptied after each tick, so an event is counted once. The bots' speed is then zeroed, so
    // that a bump does not carry them along ahead of the dash.
    f.m->events.clear();
    for (const char* id : {"bot0", "bot1", "bot2"}) f.runner(id)->velocity = Vec2();
  }
  EXPECT_EQ(bumps, 3);
  EXPECT_DOUBLE_EQ(f.m->player->abilities.dash_left, 0);
}

TEST(AbilitySystem, PeelSlipsOthersAndItsOwnerOnlyAfterArming) {
  MatchFixture f("fx_survival");
  f.start();
  park(f);
  put(f, "you", 600);
  f.ticks(3);
  f.m->player->facing = 1;
  ASSERT_TRUE(f.m->player->abilities.use("banana"));
  auto* peel = dynamic_cast<BananaPeel*>(f.m->obstacles.back().get());
  ASSERT_NE(peel, nullptr);
  // The peel is freed once it is used up, so the check after that goes through the weak reference
  // and not the raw pointer.
  engine::WeakRef<BananaPeel> alive(peel);
  // The peel is dropped 56 px behind the runner, who faces right.
  EXPECT_DOUBLE_EQ(peel->position.x, 600 - 56);
  // The owner steps on it before the arm time: nothing.
  f.m->player->position.x = peel->position.x;
  f.ticks(3);
  EXPECT_FALSE(peel->gone());
  EXPECT_DOUBLE_EQ(f.m->player->stun, 0);
  // Another runner slips at the next pass.
  f.m->player->position.x = 300;
  put(f, "bot4", peel->position.x + 10);
  f.ticks(3);
  EXPECT_FALSE(alive.valid());  // used up and freed
  EXPECT_GT(f.runner("bot4")->stun, 0);
}

TEST(AbilitySystem, RefillClearsEveryCooldown) {
  MatchFixture f("fx_survival");
  f.start();
  auto& a = f.m->player->abilities;
  ASSERT_TRUE(a.use("kick"));
  ASSERT_TRUE(a.use("banana"));
  // ratio() is near 1 just after a use and 0 when the ability is ready.
  EXPECT_GT(a.ratio("kick"), 0.9);
  a.refill();
  for (const char* k : {"kick", "dash", "banana"}) {
    EXPECT_TRUE(a.ready(k));
    EXPECT_DOUBLE_EQ(a.ratio(k), 0);
  }
}

}  // namespace
}  // namespace tumblo::arena
