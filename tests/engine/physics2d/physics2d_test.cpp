/*
 * Places character bodies, floors and walls in small worlds, moves them tick by tick and checks
 * positions, contact flags and query results. Lengths are pixels and y grows downward, so a
 * negative y velocity rises. The usual tick adds gravity, moves the character and then flushes the
 * space, in that order, because deferred shape changes take effect at the flush. Tests that move a
 * floor between those steps, or check state between them, spell the steps out by hand. Each test
 * builds its own world, and table tests build a fresh one per case where bodies move, so nothing
 * carries over.
 */
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/math/math_util.hpp"
#include "engine/physics2d/character_body2d.hpp"
#include "engine/physics2d/physics_space.hpp"

namespace engine {
namespace {

constexpr double DT = 1.0 / 60.0;
// In px/s²: one tick adds 2600 / 60, about 43.3 px/s, to the fall speed.
constexpr double GRAVITY = 2600;

// A world on a test tree with helpers to place boxes and a runner-sized capsule.
struct World {
  SceneTree tree;
  // Child of the tree's root, so it must not be used after the tree is gone or the node is freed.
  PhysicsWorld2D* world;
  World() {
    tree.use_fake_clock();
    world = tree.root()->make_child<PhysicsWorld2D>("world");
  }
  template <class T = StaticBody2D>
  T* box(Rect2 r, uint32_t layer = 1) {
    // The body sits at the centre of the rectangle, not at its corner: Rect2(-100, 0, 200, 20)
    // puts it at (0, 10) with its top surface at y = 0.
    T* b = world->make_child<T>();
    b->position = r.center();
    b->collision_layer = layer;
    b->add_shape(Shape2D::rectangle(r.size));
    // The position was assigned directly, so interpolation has to restart here; otherwise the jump
    // from the old position could be shown as motion.
    b->reset_interpolation();
    return b;
  }
  // The body stays at its default position, so the points are given directly in the world's
  // coordinates.
  StaticBody2D* poly(std::vector<Vec2> pts) {
    auto* b = world->make_child<StaticBody2D>();
    b->add_shape(Shape2D::polygon(std::move(pts)));
    return b;
  }
  // Feet at `feet`; a capsule 60 wide, 92 high, centred 46 px above the feet.
  CharacterBody2D* runner(Vec2 feet, double snap = 8, double floor_deg = 45) {
    auto* c = world->make_child<CharacterBody2D>("runner");
    c->position = feet;
    c->add_shape(Shape2D::capsule(30, 92), {0, -46});
    c->floor_snap_length = snap;
    c->floor_max_angle = deg_to_rad(floor_deg);
    c->reset_interpolation();
    return c;
  }
  // Pass false for gravity when the test sets the vertical speed itself and needs it unchanged.
  // This moves one character only; a second one in the same world needs its own move.
  void tick(CharacterBody2D* c, bool gravity = true) {
    if (gravity) c->velocity.y += GRAVITY * DT;
    c->move_and_slide(DT);
    world->space().flush(DT);
  }
};

// The capsule is shifted up by half its height, so the body's origin is its lowest point and needs
// no correction.
double feet_y(CharacterBody2D* c) {
  return c->global_position().y;
}

// At 1500 px/s a tick covers 25 px, more than any ledge here is thick, so testing only the end
// position of each move would miss the ledge. The sweep has to stop the body on the way.
TEST(CharacterBodySweep, FastFallsNeverPassAThinLedge) {
  struct Case {
    double speed;
    double ledge_h;
  };
  const Case cases[] = {{300, 16}, {1050, 16}, {1500, 16}, {1500, 4}, {1050, 1}};
  for (const Case& k : cases) {
    World w;
    w.box(Rect2(-200, 0, 400, k.ledge_h));
    auto* c = w.runner({0, -300});
    c->velocity = {0, k.speed};
    // The slowest case moves 5 px a tick and needs all 60 ticks to cover the 300 px down to the
    // ledge.
    for (int i = 0; i < 60; ++i) {
      // Landing clears the fall speed, so it is set again to drive the body into the ledge on each
      // tick.
      c->velocity.y = k.speed;
      w.tick(c, false);
      // The ledge's top is y = 0 and y grows downward, so a positive value means the feet have
      // sunk into it.
      ASSERT_LE(feet_y(c), 0.0) << k.speed << " " << k.ledge_h;
    }
    EXPECT_TRUE(c->is_on_floor()) << k.speed;
    EXPECT_NEAR(feet_y(c), 0.0, 0.2);
    EXPECT_EQ(c->velocity.y, 0.0);
  }
}

// The wall is 16 px thick and the fastest run covers 25 px a tick, so the sideways move must be
// swept as well.
TEST(CharacterBodySweep, FastRunsStopAtAThinWall) {
  struct Case {
    double speed;
  };
  for (Case k : {Case{600}, Case{1050}, Case{1500}}) {
    World w;
    w.box(Rect2(-1000, 0, 3000, 40));
    w.box(Rect2(200, -300, 16, 300));
    // Starts 0.05 px above the floor, so the shapes do not overlap before the first move.
    auto* c = w.runner({0, -0.05});
    for (int i = 0; i < 60; ++i) {
      c->velocity.x = k.speed;
      w.tick(c);
      // The wall's near face is at x = 200 and the capsule's radius is 30, so the origin may go no
      // further than 170, plus a small tolerance.
      ASSERT_LE(c->global_position().x, 200 - 30 + 0.01) << k.speed;
    }
    EXPECT_TRUE(c->is_on_wall());
    EXPECT_TRUE(c->is_on_floor());
    // The normal points from the wall back to the runner, which comes from the left.
    EXPECT_NEAR(c->wall_normal().x, -1.0, 1e-6);
    EXPECT_EQ(c->velocity.x, 0.0);
  }
}

TEST(CharacterBodySnap, DropsAndSlopesByLength) {
  // A step of `drop` px down at x = 100, or a slope of `slope_deg` going down from x = 100.
  struct Case {
    double drop;
    double slope_deg;
    double snap;
    double floor_deg;
    bool box;
    bool stays_on_floor;
  };
  const Case cases[] = {
      {10, 0, 14, 50, false, true},  // the capsule rolls round the step's edge
      {10, 0, 8, 45, false, true},
      {10, 0, 14, 50, true, true},  // a flat-bottomed body needs a snap longer than the step
      {10, 0, 8, 45, true, false},
      {6, 0, 8, 45, true, true},
      {0, 30, 8, 45, false, true},  // down a 30° slope at run speed
      {0, 48, 8, 50, false, true},
      {0, 48, 8, 45, false, false},  // steeper than the floor angle: a fall
      {0, 0, 0, 45, false, true},    // no snap, level ground: gravity keeps the floor
  };
  for (const Case& k : cases) {
    World w;
    // The upper floor ends at x = 100, where the step or slope begins.
    w.box(Rect2(-400, 0, 500, 40));
    if (k.drop > 0) {
      w.box(Rect2(100, k.drop, 600, 40));
    } else {
      // A slope of 30° over a run of 400 px falls about 231 px. With 0° the fall is zero and the
      // polygon carries on the level floor.
      double run = 400, fall = run * std::tan(deg_to_rad(k.slope_deg));
      w.poly({{100, 0}, {100 + run, fall}, {100 + run, fall + 40}, {100, 40}});
    }
    auto* c = w.runner({0, -0.05}, k.snap, k.floor_deg);
    if (k.box) {
      // The capsule must go before the box is made, or two bodies would stand in the same place.
      // The box is shifted up by half its 60 px height, so its origin is at its feet too.
      c->free_now();
      c = w.world->make_child<CharacterBody2D>("box");
      c->position = {0, -0.05};
      c->add_shape(Shape2D::rectangle({40, 60}), {0, -30});
      c->floor_snap_length = k.snap;
      c->floor_max_angle = deg_to_rad(k.floor_deg);
    }
    // One tick settles the body on the floor first, because snapping works only from a floor held
    // before the move.
    w.tick(c);
    ASSERT_TRUE(c->is_on_floor());
    // Stays true only if no checked tick loses the floor, so a case that expects a fall needs just
    // one tick in the air.
    bool always = true;
    for (int i = 0; i < 40; ++i) {
      c->velocity.x = 300;
      w.tick(c);
      // At 5 px a tick on level ground the body ends near x = 200. Checks begin at 130, where the
      // 30 px capsule has wholly cleared the edge at 100, and stop at 450, before the slope ends
      // at 500.
      if (c->global_position().x > 100 + 30 && c->global_position().x < 450)
        always = always && c->is_on_floor();
    }
    EXPECT_EQ(always, k.stays_on_floor) << k.drop << " " << k.slope_deg << " " << k.snap;
  }
}

TEST(CharacterBodySnap, NeverInAJumpAndNotWithoutAFloorBefore) {
  World w;
  w.box(Rect2(-400, 0, 800, 40));
  auto* c = w.runner({0, -0.05}, 14);
  w.tick(c);
  ASSERT_TRUE(c->is_on_floor());
  c->velocity.y = -60;  // a small hop still rises: no snap back
  // Rises 1 px in this tick, far less than the snap length of 14, so only the upward speed can
  // keep the snap from pulling it back. Gravity is left out because it would eat most of that
  // speed.
  w.tick(c, false);
  EXPECT_FALSE(c->is_on_floor());
  EXPECT_LT(feet_y(c), -0.5);

  // The floor is 10 px below and within the 14 px snap, so what rules the snap out is that this
  // body has not stood on a floor yet.
  auto* air = w.runner({200, -10}, 14);
  air->move_and_slide(DT);  // not on a floor before: a slow fall is no snap
  EXPECT_FALSE(air->is_on_floor());
}

TEST(CharacterBodySlide, HeadBumpAndWallSlide) {
  World w;
  w.box(Rect2(-400, -200, 800, 20));  // ceiling 180 px above the feet line... bottom at -180
  w.box(Rect2(100, -600, 40, 1000));  // wall
  auto* c = w.runner({0, -40});
  c->velocity = {0, -900};
  // The head starts at -40 - 92 = -132, which is 48 px under the ceiling. At 15 px a tick the
  // fourth move is the one that reaches it.
  for (int i = 0; i < 4; ++i) w.tick(c, false);
  EXPECT_TRUE(c->is_on_ceiling());
  EXPECT_EQ(c->velocity.y, 0.0);
  EXPECT_NEAR(feet_y(c) - 92, -180, 0.2);

  // The capsule's right side is at 90 and the wall at 100, so the first move of 10 px only closes
  // the gap.
  auto* s = w.runner({60, -200.0 - 200});
  s->velocity = {600, 200};
  s->move_and_slide(DT);
  // The first move may have changed the velocity, so it is set again to press into the wall during
  // the move that is checked.
  s->velocity = {600, 200};
  double before = s->global_position().y;
  s->move_and_slide(DT);
  EXPECT_TRUE(s->is_on_wall());
  EXPECT_FALSE(s->is_on_floor());
  EXPECT_NEAR(s->velocity.x, 0.0, 1e-9);
  EXPECT_NEAR(s->velocity.y, 200.0, 1e-9);
  // The wall takes the sideways part alone: 200 px/s still gives 200 / 60, about 3.33 px, down in
  // this tick.
  EXPECT_GT(s->global_position().y, before + 3.0);
}

TEST(CharacterBodyRide, CarriedByMovingFloors) {
  // A floor moved by `v` px/s each tick, before or after the rider moves.
  struct Case {
    Vec2 v;
    // Both orders are tested because the rider sees the floor's new position in one and its old
    // position in the other.
    bool floor_first;
  };
  const Case cases[] = {
      {{200, 0}, true},    {{200, 0}, false},   // a block sliding sideways
      {{0, -300}, true},   {{0, -300}, false},  // a lift rising at 300 px/s
      {{0, 300}, true},    {{0, 300}, false},   // a sinking tile
      {{150, -400}, true},
  };
  for (const Case& k : cases) {
    World w;
    auto* lift = w.box<AnimatableBody2D>(Rect2(-100, 0, 200, 20));
    auto* c = w.runner({0, -0.05});
    w.tick(c);
    ASSERT_TRUE(c->is_on_floor());
    // At 200 px/s the block travels 300 px in 90 ticks, three times its half width, so a rider
    // that was not carried along would lose it.
    for (int i = 0; i < 90; ++i) {
      if (k.floor_first) lift->position += k.v * DT;
      // Half of the 20 px height above the centre. It is read before the move, so when the floor
      // goes second this is still the surface the rider moved against.
      double top = lift->position.y - 10;
      c->velocity.y += GRAVITY * DT;
      c->move_and_slide(DT);
      if (!k.floor_first) lift->position += k.v * DT;
      w.world->space().flush(DT);
      ASSERT_TRUE(c->is_on_floor()) << k.v.x << "," << k.v.y << " step " << i;
      ASSERT_EQ(c->floor_body(), lift);
      // Never inside the lift as it stood for the move, never left behind by a tick of motion.
      ASSERT_LE(feet_y(c), top + 0.01);
      // A rider may trail by one tick of floor motion, which is 5 px at 300 px/s, plus half a
      // pixel of slack.
      ASSERT_GE(feet_y(c), top - std::abs(k.v.y) * DT - 0.5);
    }
    EXPECT_NEAR(c->global_position().x - lift->position.x, 0.0, std::abs(k.v.x) * DT + 0.1);
    // No line sets this velocity: it comes from the changes of position between flushes.
    EXPECT_NEAR(lift->velocity().x, k.v.x, 1e-6);
    EXPECT_NEAR(lift->velocity().y, k.v.y, 1e-6);
    EXPECT_EQ(c->velocity.x, 0.0);  // the floor's motion is never the rider's own
  }
}

TEST(CharacterBodyRide, FallsOnceTheFloorIsSwitchedOff) {
  World w;
  auto* tile = w.box<AnimatableBody2D>(Rect2(-100, 0, 200, 20));
  auto* c = w.runner({0, -0.05});
  w.tick(c);
  ASSERT_TRUE(c->is_on_floor());
  tile->set_shape_disabled(0, true);
  EXPECT_FALSE(tile->shape_disabled(0));  // deferred to the tick's end
  c->velocity.y += GRAVITY * DT;
  // The shape is still solid during this move, so the rider keeps its floor until the flush below.
  c->move_and_slide(DT);
  EXPECT_TRUE(c->is_on_floor());
  w.world->space().flush(DT);
  EXPECT_TRUE(tile->shape_disabled(0));
  w.tick(c);
  EXPECT_FALSE(c->is_on_floor());
  for (int i = 0; i < 10; ++i) w.tick(c);
  // The tile's underside is at y = 20. Eleven ticks of free fall cover about 0.72 × 66 = 48 px, so
  // the rider must have passed right through.
  EXPECT_GT(feet_y(c), 20.0);
  // Switched on and off again inside one tick: the last call wins.
  tile->set_shape_disabled(0, false);
  tile->set_shape_disabled(0, true);
  w.world->space().flush(DT);
  EXPECT_TRUE(tile->shape_disabled(0));
}

TEST(CharacterBodyRide, SurfaceVelocityCarriesAndIsNotKept) {
  World w;
  auto* belt = w.box(Rect2(-300, 0, 600, 20));
  belt->surface_velocity = {120, 0};
  w.box(Rect2(-1000, 0, 600, 20));
  auto* c = w.runner({0, -0.05});
  w.tick(c);
  double x0 = c->global_position().x;
  for (int i = 0; i < 60; ++i) w.tick(c);
  // The belt carries 120 / 60 = 2 px a tick, so the tolerance allows for one tick without
  // carrying.
  EXPECT_NEAR(c->global_position().x - x0, 120.0, 2.1);
  EXPECT_EQ(c->velocity.x, 0.0);
  // The carried distance counts as motion of the body although its own velocity stays zero.
  EXPECT_NEAR(c->last_motion().x, 2.0, 1e-6);
}

TEST(CharacterBodyRide, StandingOnASlopeDoesNotSlide) {
  World w;
  // The top edge rises 400 × tan 30° × 2, about 462 px, over a run of 800 px. That makes 30°,
  // below the runner's default floor angle of 45°.
  w.poly({{-400, 0}, {400, -400 * std::tan(deg_to_rad(30)) * 2}, {400, 100}, {-400, 100}});
  auto* c = w.runner({0, -150});
  for (int i = 0; i < 60; ++i) w.tick(c);
  ASSERT_TRUE(c->is_on_floor());
  // Taken after a second of settling, so the next 60 ticks measure only sliding under gravity.
  Vec2 p = c->global_position();
  for (int i = 0; i < 60; ++i) w.tick(c);
  EXPECT_NEAR(c->global_position().x, p.x, 0.01);
  EXPECT_NEAR(c->global_position().y, p.y, 0.01);
}

// Layers and masks are bit sets: the small box is on layer 2, so a ray with mask 1 passes through
// it and hits the floor below.
TEST(PhysicsSpaceQuery, RaysHonourMasksAndExclusions) {
  World w;
  auto* floor = w.box(Rect2(-100, 0, 200, 20), 1);
  auto* runner_box = w.box(Rect2(-10, -100, 20, 20), 2);
  auto* ball = w.world->make_child<StaticBody2D>();
  ball->position = {300, 0};
  ball->add_shape(Shape2D::circle(25));
  PhysicsSpace& s = w.world->space();
  struct Case {
    Vec2 from, to;
    uint32_t mask;
    bool exclude_floor;
    PhysicsBody2D* body;
    Vec2 at;
    Vec2 normal;
  };
  const Case cases[] = {
      {{0, -200}, {0, 200}, 0xffffffffu, false, runner_box, {0, -100}, {0, -1}},
      {{0, -200}, {0, 200}, 1u, false, floor, {0, 0}, {0, -1}},
      {{0, -200}, {0, 200}, 1u, true, nullptr, {}, {}},
      {{0, -200}, {0, -150}, 1u, false, nullptr, {}, {}},  // too short
      {{-300, 10}, {300, 10}, 1u, false, floor, {-100, 10}, {-1, 0}},
      {{300, -100}, {300, 100}, 1u, false, ball, {300, -25}, {0, -1}},
      {{0, 10}, {0, 100}, 1u, false, floor, {0, 10}, {}},  // starts inside
  };
  for (const Case& k : cases) {
    std::array<PhysicsBody2D*, 1> ex{floor};
    RayHit h = s.intersect_ray(
        k.from, k.to, k.mask,
        k.exclude_floor ? std::span<PhysicsBody2D* const>(ex) : std::span<PhysicsBody2D* const>());
    EXPECT_EQ(h.body, k.body) << k.from.x << "," << k.from.y << " mask " << k.mask;
    EXPECT_EQ(h.hit, k.body != nullptr);
    if (!h.hit) continue;
    EXPECT_NEAR(h.position.x, k.at.x, 1e-3);
    EXPECT_NEAR(h.position.y, k.at.y, 1e-3);
    // A zero normal in the table means it is not checked, as for the ray that starts inside the
    // floor and hits at its own start point.
    if (k.normal != Vec2()) {
      EXPECT_NEAR(h.normal.x, k.normal.x, 1e-6);
      EXPECT_NEAR(h.normal.y, k.normal.y, 1e-6);
    }
  }
}

// The boxes leave a gap from x = 100 to 200. A circle at 150 with radius 60 reaches 90 to 210 and
// touches both; with radius 40 it stays in the gap.
TEST(PhysicsSpaceQuery, ShapeOverlapAndMotionCast) {
  World w;
  auto* a = w.box(Rect2(0, 0, 100, 100));
  auto* b = w.box(Rect2(200, 0, 100, 100), 4);
  PhysicsSpace& s = w.world->space();
  std::array<ShapeHit, 4> out{};
  struct Case {
    Vec2 at;
    double r;
    uint32_t mask;
    int count;
  };
  const Case cases[] = {{{50, 50}, 10, 0xffffffffu, 1},
                        {{150, 50}, 60, 0xffffffffu, 2},
                        {{150, 50}, 60, 1u, 1},
                        {{150, 50}, 40, 0xffffffffu, 0},
                        {{100, 50}, 0.5, 0xffffffffu, 1}};
  for (const Case& k : cases)
    EXPECT_EQ(s.intersect_shape(Shape2D::circle(k.r), Transform2D::translation(k.at), out, k.mask),
              k.count)
        << k.at.x << " r " << k.r;
  // Both boxes overlap, but the output has room for one hit, so the count stops at the size of the
  // span.
  EXPECT_EQ(s.intersect_shape(Shape2D::circle(60), Transform2D::translation({150, 50}),
                              std::span<ShapeHit>(out.data(), 1)),
            1);
  MotionHit m =
      s.cast_motion(Shape2D::rectangle({20, 20}), Transform2D::translation({150, 50}), {200, 0});
  EXPECT_TRUE(m.hit);
  EXPECT_EQ(m.body, b);
  // The leading face starts at 160 and the box at 200, so 40 of the 200 px are free and the safe
  // fraction is 0.2.
  EXPECT_NEAR(m.safe * 200, 40.0, 1e-3);
  EXPECT_GE(m.unsafe, m.safe);
  std::array<PhysicsBody2D*, 1> ex{b};
  EXPECT_FALSE(s.cast_motion(Shape2D::rectangle({20, 20}), Transform2D::translation({150, 50}),
                             {200, 0}, 0xffffffffu, ex)
                   .hit);
  MotionHit back =
      s.cast_motion(Shape2D::capsule(10, 40), Transform2D::translation({150, 50}), {-200, 0});
  EXPECT_EQ(back.body, a);
  // The capsule's left side is at 140 and the face of the first box at 100, again 40 px of free
  // travel.
  EXPECT_NEAR(back.safe * 200, 40.0, 1e-3);
}

TEST(PhysicsSpaceTick, TreeHookFlushesAndInterpolationResets) {
  World w;
  auto* lift = w.box<AnimatableBody2D>(Rect2(-50, 0, 100, 10));
  struct Mover : Node {
    using Node::Node;
    // Has to be set before the tree advances, because each physics step writes through it.
    AnimatableBody2D* body = nullptr;
    void physics_process(double dt) override { body->position.y -= 60 * dt; }
  };
  auto* m = w.tree.root()->make_child<Mover>("mover");
  m->body = lift;
  w.tree.advance(0.5);
  // The test does not call flush itself; the tree's steps must have done it, once each.
  EXPECT_EQ(w.world->space().ticks(), w.tree.physics_step_count());
  EXPECT_NEAR(lift->velocity().y, -60.0, 1e-6);
  Vec2 mid = lift->interpolated_position(0.5);
  // Each step lifts the body 1 px, so halfway between the last two poses lies 0.5 px lower, which
  // is a larger y.
  EXPECT_NEAR(mid.y, lift->position.y + 0.5, 1e-9);
  lift->position = {500, 500};
  lift->reset_interpolation();
  EXPECT_EQ(lift->interpolated_position(0.3), Vec2(500, 500));
  EXPECT_EQ(lift->visual_offset(0.7), Vec2());
  // The mover goes first because it points to a body that is freed with the world.
  m->free_now();
  w.world->free_now();
  w.tree.advance(0.1);  // the hook is gone with its world
}

TEST(PhysicsSpaceBodies, BodiesLeaveTheirSpaceWhenFreed) {
  World w;
  auto* floor = w.box(Rect2(-100, 0, 200, 20));
  auto* c = w.runner({0, -0.05});
  w.tick(c);
  ASSERT_EQ(c->floor_body(), floor);
  floor->free_now();
  // The character forgets the floor as soon as it is freed, without waiting for another move, so
  // no pointer to the dead body is left.
  EXPECT_EQ(c->floor_body(), nullptr);
  EXPECT_FALSE(c->is_on_floor());
  EXPECT_EQ(w.world->space().bodies().size(), 1u);
  w.tick(c);
  EXPECT_FALSE(c->is_on_floor());

  // A space destroyed before its bodies (a world freed out of the tree) leaves them spaceless.
  auto detached = std::make_unique<PhysicsWorld2D>("detached");
  auto* b = detached->make_child<StaticBody2D>();
  PhysicsSpace own;
  // Setting a space adds the body to its list, and setting null takes it out again.
  b->set_space(&own);
  EXPECT_EQ(own.bodies().size(), 1u);
  b->set_space(nullptr);
  EXPECT_TRUE(own.bodies().empty());
}

}  // namespace
}  // namespace engine
