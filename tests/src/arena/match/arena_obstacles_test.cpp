/*
 * Checks obstacles, timed map rules and runner movement by setting up a state and advancing it by
 * known amounts of time. Obstacles that need no match are made from a short record and stepped
 * alone. Those that touch runners, log events or read the match time are given a running match
 * from the fixture. Tests call step, affect or match_tick directly when one effect must be seen by
 * itself, and tick the whole tree when the parts have to work together.
 */
#include "src/arena/match/arena_obstacles.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "src/arena/match/arena_rules.hpp"
#include "tests/src/arena/match/arena_match_fixture.hpp"

namespace tumblo::arena {
namespace {

using engine::Json;
using engine::Vec2;
using test::MatchFixture;
using test::TICK;

using test::made;
using test::run_to;

TEST(ArenaObstacles, PhaseWindowsOverTime) {
  struct Case {
    double t;
    bool spikes_up, spikes_warn, laser_on, laser_warn, vent_active;
  };
  // spikes: period 2, up 0.5; laser: on 1, off 1.5, warning 0.5; vent: period 2.5, active 1.
  const Case cases[] = {
      {0.0, true, false, true, false, true},      {0.45, true, false, true, false, true},
      {0.6, false, false, true, false, true},     {1.2, false, false, false, false, false},
      {1.6, false, true, false, false, false},    {2.1, true, false, false, true, false},
      {2.3, true, false, false, true, false},      {2.6, false, false, true, false, true},
  };
  // New obstacles are stepped once from 0, so k.t is the time reached. At 2.1 the spikes are 0.1
  // into their second period and up, while the laser, with a cycle of 2.5, is in the last 0.5 of
  // its off time and warns.
  for (const auto& k : cases) {
    auto spikes = made<SpikeTrap>({{"type", "spike_trap"}, {"period", 2}, {"up", 0.5}});
    auto laser = made<Laser>({{"type", "laser"}, {"len", 3}, {"on", 1}, {"off", 1.5}, {"warning", 0.5}});
    auto vent = made<SteamVent>({{"type", "steam_vent"}, {"period", 2.5}, {"active", 1}, {"power", 900}});
    spikes->step(k.t);
    laser->step(k.t);
    vent->step(k.t);
    EXPECT_EQ(spikes->up, k.spikes_up) << k.t;
    EXPECT_EQ(spikes->warn, k.spikes_warn) << k.t;
    EXPECT_EQ(laser->on, k.laser_on) << k.t;
    EXPECT_EQ(laser->warn, k.laser_warn) << k.t;
    EXPECT_EQ(vent->active, k.vent_active) << k.t;
    // The danger area covers the warning as well as the beam, and is empty for the rest of the
    // cycle.
    EXPECT_EQ(laser->danger_rect().size.x > 0, k.laser_on || k.laser_warn) << k.t;
  }
}

TEST(ArenaObstacles, SwingHammerWithAQuarterPhaseStartsAtFullSwing) {
  auto h = made<SwingHammer>(
      {{"type", "swing_hammer"}, {"x", 5}, {"y", 2}, {"length", 2}, {"period", 2}, {"amp", 40}, {"phase", 0.25}});
  // The phase is a fraction of the period: a quarter turn of the sine gives 1, so the angle is the
  // full 40 degrees before any step.
  EXPECT_NEAR(h->angle_at(h->t), 40 * M_PI / 180, 1e-9);
  const Vec2 pivot(5 * 128, 2 * 128);
  const double a = 40 * M_PI / 180;
  // A positive angle swings to the left, hence the minus. With a length of 256 the tip lies near x
  // 640 - 165 = 475 and y 256 + 196 = 452.
  EXPECT_NEAR(h->tip.x, pivot.x - 256 * std::sin(a), 1e-6);
  EXPECT_NEAR(h->tip.y, pivot.y + 256 * std::cos(a), 1e-6);
}

TEST(ArenaObstacles, MovingPlatformEasesAndStaysPutWithoutAPeriod) {
  struct Case {
    const char* what;
    double to_x, speed;
    double at;
    double x;  // expected body x (tiles)
  };
  // The last two rows have no usable period: a distance of 0 makes it 0, and a speed of 0 would
  // divide by zero.
  const Case cases[] = {
      {"start", 5, 128, 0, 2},
      {"half period reaches the far end", 5, 128, 3, 5},  // period 2 × 384 / 128 = 6 s
      {"a full period comes back", 5, 128, 6, 2},
      {"ends that coincide", 2, 128, 1.7, 2},
      {"no speed", 5, 0, 1.7, 2},
  };
  for (const auto& k : cases) {
    auto p = made<MovingPlatform>({{"type", "moving_platform"}, {"x", 2}, {"y", 4}, {"to_x", k.to_x},
                                   {"to_y", 4}, {"speed", k.speed}});
    p->step(k.at);
    // Checked first, so a NaN or infinite position is reported as such and ends the test.
    ASSERT_TRUE(std::isfinite(p->body->position.x)) << k.what;
    EXPECT_NEAR(p->body->position.x, k.x * 128, 1e-6) << k.what;
    EXPECT_NEAR(p->body->position.y, 4 * 128, 1e-6) << k.what;
  }
}

TEST(ArenaObstacles, RotatingBarTurnsByTheSignOfItsSpeed) {
  for (double speed : {1.0, -1.0}) {
    auto b = made<RotatingBar>({{"type", "rotating_bar"}, {"x", 5}, {"y", 5}, {"length", 2}, {"speed", speed}});
    b->step(0.5);
    // Positive speed turns clockwise on screen (y down): the right end goes down.
    EXPECT_EQ(b->a1.y > 5 * 128, speed > 0);
  }
}

TEST(ArenaObstacles, RollerReleasesItsFirstBallAfterHalfAnInterval) {
  auto r = made<Roller>({{"type", "roller"}, {"x", 10}, {"y", 7}, {"interval", 2}, {"to_x", 2}, {"speed", 300}});
  // The target column 2 is left of column 10, so the direction comes from the two ends and not
  // from the sign of the speed.
  EXPECT_DOUBLE_EQ(r->direction(), -1);
  double time = 0;
  // Half of the interval of 2 is 1 s; the 5 s cap ends the loop if no ball ever comes.
  while (r->rolls.empty() && time < 5) {
    r->step(TICK);
    time += TICK;
  }
  EXPECT_NEAR(time, 1.0, TICK * 1.5);
  // The ball rides 50 above the line of row 7, at y 896 - 50 = 846.
  EXPECT_DOUBLE_EQ(r->rolls[0].y, 7 * 128 - 50);
}

TEST(ArenaObstacles, FallingTileStates) {
  MatchFixture f("fx_survival");
  f.start();
  auto* tile = f.m->falling[3];  // a "step" tile, dwell 0.5
  struct Case {
    double elapsed_after;
    FallingTile::State state;
  };
  tile->trigger = "rule";  // driven by hand below
  EXPECT_EQ(tile->state, FallingTile::State::IDLE);
  tile->set_trigger();
  EXPECT_EQ(tile->state, FallingTile::State::SHAKE);
  // A shaking tile still carries runners; its shape is switched off only when it falls. The danger
  // area is there from the shaking on, ahead of the drop.
  EXPECT_FALSE(tile->body->shape_disabled(0));
  EXPECT_GT(tile->danger_rect().size.x, 0);
  tile->set_trigger();  // ignored outside IDLE
  // The dwell of 0.5 s is about 30 ticks, and the extra one carries the tile over the change. The
  // fall below gets the same margin after 1.2 s.
  f.ticks(static_cast<int>(0.5 / TICK) + 1);
  EXPECT_EQ(tile->state, FallingTile::State::FALL);
  EXPECT_TRUE(tile->body->shape_disabled(0));
  f.ticks(static_cast<int>(1.2 / TICK) + 1);
  EXPECT_EQ(tile->state, FallingTile::State::GONE);  // respawn −1: for good
  f.ticks(300);
  EXPECT_EQ(tile->state, FallingTile::State::GONE);
}

TEST(ArenaObstacles, GoneTilesReturnOnlyBeforeTheirLimit) {
  struct Case {
    double fall_at;  // elapsed when it is set off
    bool back;
  };
  // Set off at 10, the tile has its whole 8 s run over by 18, well before the limit of 60. Set off
  // at 58, the 4 s respawn alone leads to 62, past the limit, so it stays gone.
  const Case cases[] = {{10, true}, {58, false}};
  for (const auto& k : cases) {
    MatchFixture f("fx_survival");
    f.start();
    auto t = made<FallingTile>({{"x", 40}, {"y", 3}, {"trigger", "rule"}, {"respawn", 4}, {"respawn_until", 60}},
                               f.m);
    // The match takes the tile over; the pointer it returns is used from here on.
    auto* tile = static_cast<FallingTile*>(f.m->add_obstacle(std::move(t)));
    f.m->elapsed = k.fall_at;
    tile->set_trigger();
    // The match is not ticked here, so its clock is moved on by hand beside the tile, which
    // compares it with respawn_until.
    for (int i = 0; i < static_cast<int>(8 / TICK); ++i) tile->step(TICK), f.m->elapsed += TICK;
    EXPECT_EQ(tile->state == FallingTile::State::IDLE, k.back) << k.fall_at;
  }
}

TEST(ArenaObstacles, StepTileWaitsForTheGraceTime) {
  MatchFixture f("fx_survival");
  f.start();
  auto* tile = f.m->falling[3];
  // With no dwell, the 1.5 s of match time is what holds the tile back.
  tile->dwell = 0;
  auto* r = f.runner("bot0");
  r->position = tile->position + Vec2(30, 0);
  f.ticks(3);
  ASSERT_TRUE(r->is_on_floor());
  EXPECT_EQ(tile->state, FallingTile::State::IDLE);  // elapsed < 1.5
  // The runner is put back before each tick because its bot may walk it off the tile. Two ticks
  // past 1.5 s give the tile time to react.
  while (f.m->elapsed < 1.5 + 2 * TICK) {
    r->position = tile->position + Vec2(30, 0);
    f.ticks(1);
  }
  EXPECT_NE(tile->state, FallingTile::State::IDLE);
}

TEST(ArenaObstacles, ShieldsStopKnocksButNotSpikes) {
  MatchFixture f("fx_survival");
  f.start();
  auto* r = f.runner("bot0");
  r->shield = 3;
  r->velocity = Vec2(10, 0);
  // The shield takes the whole hit: neither the speed nor the stun may change.
  r->hit(Vec2(900, -500), 0.5);
  EXPECT_EQ(r->velocity, Vec2(10, 0));
  EXPECT_DOUBLE_EQ(r->stun, 0);
  auto* spikes = dynamic_cast<SpikeTrap*>(f.m->obstacles[5].get());
  r->position = spikes->position;
  spikes->step(TICK);
  // Affecting a runner while the spikes are down would prove nothing, so the test stops here if
  // they are not up.
  ASSERT_TRUE(spikes->up);
  spikes->affect(*r);
  EXPECT_FALSE(r->alive);
}

TEST(ArenaObstacles, FirstRunnerInRosterOrderTakesThePowerup) {
  MatchFixture f("fx_survival");
  f.start();
  auto* box = dynamic_cast<Powerup*>(f.m->obstacles[6].get());
  // Both runners stand at the same spot, so distance cannot decide and only their order in the
  // roster does.
  for (const char* id : {"bot1", "bot2"}) {
    f.runner(id)->position = box->position + Vec2(0, 46);
    f.runner(id)->velocity = Vec2();
  }
  f.m->match_tick(TICK);
  EXPECT_GT(f.runner("bot1")->shield, 0);
  EXPECT_DOUBLE_EQ(f.runner("bot2")->shield, 0);
  // The box starts its full 8 s as it is taken, which is what leaves bot2 without a shield in the
  // same tick.
  EXPECT_DOUBLE_EQ(box->cooldown, 8.0);
}

TEST(ArenaObstacles, WaterLineCountsAcrossTheMap) {
  MatchFixture f("fx_survival");
  f.start();
  auto w = made<Water>({{"type", "water"}, {"x0", 0}, {"x1", 3}, {"y", 6}}, f.m);
  auto* r = f.runner("bot4");
  // The water spans columns 0 to 3 and the runner is at column 40, so only its height counts: y
  // 779 is 11 below the line at 768.
  r->position = Vec2(40 * 128, 6 * 128 + 11);
  w->affect(*r);
  EXPECT_FALSE(r->alive);
}

TEST(ArenaObstacles, CannonBallReachesItsTargetAfterItsFlight) {
  MatchFixture f("fx_survival");
  f.start();
  // The interval of 50 s is far longer than the 3 s loop, so the shot fired by hand is the one
  // timed.
  auto c = made<Cannon>({{"type", "cannon"}, {"x", 1}, {"y", 6}, {"dir", 1}, {"interval", 50}, {"flight", 1.2}}, f.m);
  c->fire(Vec2(8 * 128, 7 * 128));
  double time = 0;
  while (!c->balls.empty() && time < 3) {
    c->step(TICK);
    time += TICK;
  }
  EXPECT_TRUE(c->balls.empty());
  // The tolerance of 0.08 s is close to five ticks, as the ball can only land on a whole step.
  EXPECT_NEAR(time, 1.2, 0.08);
  EXPECT_TRUE(std::any_of(f.m->events.begin(), f.m->events.end(), [](const auto& e) { return e.what == "boom"; }));
}

TEST(ArenaRules, CrumbleDecayWallsAndGeysers) {
  MatchFixture f("fx_survival");
  f.start();
  // Crumble with one idle "rule" tile left: only that one shakes.
  f.m->data.rules["crumble"] = {{"start", 0}, {"interval", 5}};
  // Two of the three "rule" tiles are set off by hand, which leaves falling[2] as the single
  // choice and takes chance out of the result.
  f.m->falling[0]->set_trigger();
  f.m->falling[1]->set_trigger();
  f.ticks(1);
  EXPECT_NE(f.m->falling[2]->state, FallingTile::State::IDLE);
  // The rule is removed once checked, so it cannot set off tiles during the decay check.
  f.m->data.rules.erase("crumble");
  // Decay with count 3 and two idle tiles left sets off both.
  f.m->data.rules["decay"] = {{"start", 0}, {"interval", 5}, {"interval_end", 5}, {"count", 3}};
  f.ticks(1);
  // Asking for three when two are left must take both and stop, not fail or wait.
  for (auto* t : f.m->falling) EXPECT_NE(t->state, FallingTile::State::IDLE);
  f.m->data.rules.erase("decay");
}

TEST(ArenaRules, WallsAlternateAndGeysersStandOnRowNineWithoutLava) {
  MatchFixture f("fx_race");  // no lava
  f.start();
  f.m->data.rules["walls"] = {{"interval", 0.5}, {"patterns", {"_XXX"}}, {"speed_start", 100}, {"speed_end", 100},
                              {"x_min", 0}, {"x_max", 30}, {"floor_y", 8}};
  std::vector<PushWall*> walls;
  // Six walls at 0.5 s apart need about 3 s; the cap is 10 s.
  for (int i = 0; i < 600 && walls.size() < 6; ++i) {
    f.ticks(1);
    // The list is rebuilt after each tick, so it holds no pointer to a wall that has left the
    // match.
    walls.clear();
    for (auto& ref : f.m->obstacles)
      if (auto* w = dynamic_cast<PushWall*>(ref.get())) walls.push_back(w);
  }
  ASSERT_GE(walls.size(), 6u);
  EXPECT_DOUBLE_EQ(walls[0]->dir, 1);
  EXPECT_DOUBLE_EQ(walls[1]->dir, -1);
  // Even walls run to the right and odd ones to the left, so the sixth, index 5, goes left.
  EXPECT_DOUBLE_EQ(walls[5]->dir, -1);
  // "_XXX" leaves the floor row open: a runner on the floor is not pushed.
  auto* w = walls[0];
  auto* r = f.runner("bot3");
  // The first character of a pattern is the floor row. At y 1023 the runner is just above the
  // floor line of 1024 and within the gap.
  r->position = Vec2(w->position.x, 8 * 128 - 1);
  r->velocity = Vec2();
  w->affect(*r);
  EXPECT_DOUBLE_EQ(r->velocity.x, 0);
  r->position.y -= 128;  // one row up: pushed ahead
  w->affect(*r);
  // 120 is more than the wall's own speed of 100, so a pushed runner moves ahead of it.
  EXPECT_DOUBLE_EQ(r->velocity.x, 120);
  f.m->data.rules.erase("walls");
  f.m->data.rules["geysers"] = {{"interval", 9}, {"x0", 2}, {"x1", 4}, {"warning", 1}, {"active", 1}, {"height", 2}};
  f.ticks(1);
  Geyser* g = nullptr;
  for (auto& ref : f.m->obstacles)
    if (auto* x = dynamic_cast<Geyser*>(ref.get())) g = x;
  ASSERT_NE(g, nullptr);
  // With no lava to rise from, row 9 takes its place, at y 1152.
  EXPECT_DOUBLE_EQ(g->position.y, 9 * 128);
  // A geyser frees itself, so the weak reference must be taken while it lives; g itself may not be
  // read after the wait.
  engine::WeakRef<Geyser> alive(g);
  // Warning and eruption take 1 s each, which leaves 0.4 s of the wait for the rest.
  f.ticks(static_cast<int>(2.4 / TICK));
  EXPECT_FALSE(alive.valid());  // freed itself after warning, eruption and rest
}

TEST(ArenaRunnerMotion, JumpBufferCoyoteStunLaunchAndSlime) {
  MatchFixture f("fx_survival");
  f.start();
  auto* r = f.runner("bot5");
  f.ticks(5);
  ASSERT_TRUE(r->is_on_floor());
  // A stunned runner cannot jump and ignores its input.
  r->stun = 0.5;
  r->input_axis = 1;
  r->velocity.x = 300;
  r->press_jump();
  f.ticks(1);
  EXPECT_TRUE(r->is_on_floor());
  // Under stun the speed falls by 900 a second, or 15 in a tick, from 300 to 285. Had the held
  // axis counted, the result would differ.
  EXPECT_NEAR(r->velocity.x, 300 - 900 * TICK, 1e-6);
  r->stun = 0;
  r->input_axis = 0;
  f.ticks(30);
  // A buffered jump is taken on the floor.
  r->press_jump();
  r->jump_held = true;
  f.ticks(1);
  // Up is negative, so a speed below 0 means the jump was taken.
  EXPECT_LT(r->velocity.y, 0);
  f.ticks(60);
  // A launch keeps its speed with the jump released until falling.
  r->jump_held = false;
  r->launch(-1400);
  const double g = ArenaData::phys("gravity");
  f.ticks(1);
  // Only gravity has acted: the released jump button did not cut the rise short, as it may for a
  // normal jump.
  EXPECT_NEAR(r->velocity.y, -1400 + g * TICK, 1e-6);
  EXPECT_TRUE(r->launched());
  // Two seconds are enough to come down again; the floor check guards the slime part, which needs
  // a runner that can jump.
  f.ticks(120);
  // Slime: a jump at 0.85 of the speed.
  ASSERT_TRUE(r->is_on_floor());
  // The slowdown itself is 0.45, but the jump is weakened only to 0.85.
  r->speed_mult = 0.45;
  r->press_jump();
  r->jump_held = true;
  // The runner is stepped alone so that nothing else in the match changes speed_mult first.
  r->fixed_step(TICK);
  EXPECT_NEAR(r->velocity.y, ArenaData::phys("jump_velocity") * 0.85 + 0, 1e-6);
  // The step puts the factor back to 1, so slime has to set it again for each tick a runner spends
  // in it.
  EXPECT_DOUBLE_EQ(r->speed_mult, 1.0);
}

}  // namespace
}  // namespace tumblo::arena
