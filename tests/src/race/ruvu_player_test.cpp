#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/physics2d/physics_space.hpp"
#include "src/stage/cat_view.hpp"
#include "src/race/ruvu_player.hpp"

namespace tumblo {
namespace {

constexpr double STEP = 1.0 / 60.0;

// A level of one ground slab (top at y = 560 from x = −2000 to `edge`) and a runner on it.
struct Course {
  engine::SceneTree tree;
  engine::PhysicsWorld2D* world;
  RuvuPlayer* p;
  std::vector<std::string> deaths;
  int landings = 0, jumps = 0, steps_heard = 0;
  std::vector<double> voices;
  explicit Course(double edge = 4000, engine::Vec2 start = {0, 560}) {
    tree.use_fake_clock();
    world = tree.root()->make_child<engine::PhysicsWorld2D>("world");
    slab(engine::Rect2(-2000, 560, edge + 2000, 200));
    p = world->make_child<RuvuPlayer>();
    p->position = start;
    p->voice = [this](double pitch) { voices.push_back(pitch); };
    p->step_sound = [this] { ++steps_heard; };
    p->died.connect([this](std::string r) { deaths.push_back(r); });
    p->landed.connect([this] { ++landings; });
    p->jumped.connect([this] { ++jumps; });
    step();
  }
  void slab(engine::Rect2 r) {
    auto* b = world->make_child<engine::StaticBody2D>();
    b->position = r.center();
    b->add_shape(engine::Shape2D::rectangle(r.size));
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      uint64_t before = tree.physics_step_count();
      tree.advance(STEP);
      ASSERT_EQ(tree.physics_step_count(), before + 1);
    }
  }
  double y() const { return p->global_position().y; }
  double x() const { return p->global_position().x; }
};

TEST(RuvuPlayerJump, HeldJumpHeightPeakAndLanding) {
  Course r;
  r.step(5);
  ASSERT_TRUE(r.p->is_on_floor());
  double ground = r.y();
  r.p->jump_held = true;
  r.p->request_jump();
  double top = ground;
  int peak_step = 0, land_step = 0;
  for (int i = 1; i <= 80 && land_step == 0; ++i) {
    r.step();
    if (r.y() < top) top = r.y(), peak_step = i;
    if (i > 2 && r.p->is_on_floor()) land_step = i;
  }
  r.step();  // the step that reads the landing
  EXPECT_EQ(r.jumps, 1);
  EXPECT_NEAR(ground - top, 130, 6);
  EXPECT_NEAR(peak_step * STEP, 0.39, 0.03);
  EXPECT_NEAR(land_step, 47, 1);
  EXPECT_EQ(r.landings, 1);
  EXPECT_FALSE(r.p->tumbling());  // the landing ends the tumble of the last steps
  EXPECT_GT(r.p->recover_time(), 0.3);
}

TEST(RuvuPlayerJump, BufferAndCoyoteWindows) {
  // Falling from a height onto the ground, jump pressed `lead` steps before the landing step.
  struct Case {
    int lead;
    bool taken_on_landing;
  };
  // The buffer shrinks before it is read, so a press 8 steps ahead (9 shrinks) is lost.
  for (Case k : {Case{1, true}, Case{5, true}, Case{7, true}, Case{8, false}, Case{12, false}}) {
    Course r;
    r.step(3);
    r.p->reset_at({0, 360});
    int land = 0;
    {
      Course probe;  // the same fall without a press: which step touches down
      probe.step(3);
      probe.p->reset_at({0, 360});
      for (int i = 1; i <= 120 && !land; ++i) {
        probe.step();
        if (probe.p->is_on_floor()) land = i;
      }
    }
    ASSERT_GT(land, 12);
    for (int i = 1; i < land + 1; ++i) {
      if (i == land + 1 - k.lead) r.p->request_jump();
      r.step();
    }
    r.step();  // the first step that reads the floor
    EXPECT_EQ(r.jumps, k.taken_on_landing ? 1 : 0) << "lead " << k.lead;
  }

  // Running off an edge: a press within the coyote time still jumps; a later one waits.
  struct Edge {
    int late_steps;
    bool jumps_in_air;
  };
  for (Edge k : {Edge{2, true}, Edge{6, true}, Edge{9, false}}) {
    Course r(100);
    r.step(2);
    r.p->axis = 1;
    int left_floor = 0;
    for (int i = 0; i < 200 && !left_floor; ++i) {
      r.step();
      if (!r.p->is_on_floor()) left_floor = i;
    }
    ASSERT_GT(left_floor, 0);
    r.step(k.late_steps - 1);
    r.p->request_jump();
    r.step();
    EXPECT_EQ(r.jumps, k.jumps_in_air ? 1 : 0) << k.late_steps;
  }
}

TEST(RuvuPlayerJump, CutFallCapAndLaunches) {
  struct Case {
    double vy;
    bool held;
    double gravity_scale;
    int steps;
    double expect;
  };
  const Case cases[] = {
      {-830, false, 1.0, 6, -240},  // a spring without jump held: cut in 0.1 s
      {-830, true, 1.0, 1, -830 + 1700 * STEP},
      {-300, false, 1.0, 1, -240},  // the brake stops at the cut
      {-200, false, 1.0, 1, -200 + 1700 * STEP},
      {900, false, 1.0, 30, 1050},  // fall cap
      {900, false, 0.5, 60, 1050},
  };
  for (const Case& k : cases) {
    Course r(4000, {0, -4000});
    r.p->reset_at({0, -4000});
    r.step();
    r.p->jump_held = k.held;
    r.p->gravity_scale = k.gravity_scale;
    r.p->velocity.y = k.vy;
    double fastest = 0;
    for (int i = 0; i < k.steps; ++i) {
      r.p->jump_held = k.held;
      r.p->gravity_scale = k.gravity_scale;
      r.step();
      fastest = std::max(fastest, r.p->velocity.y);
    }
    EXPECT_NEAR(r.p->velocity.y, k.expect, 1e-6) << k.vy << " held " << k.held;
    EXPECT_LE(fastest, RuvuPlayer::FALL_CAP);
  }
}

TEST(RuvuPlayerDrive, SurfacesSensitivityAndReverse) {
  struct Case {
    const char* what;
    double start_vx, axis, grip, drift, sens;
    bool reverse, airborne;
    int steps;
    double expect_vx;
    double facing;
  };
  const Case cases[] = {
      {"top speed", 0, 1, 1, 0, 1, false, false, 30, 320, 1},
      {"drive rate", 0, 1, 1, 0, 1, false, false, 3, 3 * 2400 * STEP, 1},
      {"stop rate", 320, 0, 1, 0, 1, false, false, 2, 320 - 2 * 3000 * STEP, 1},
      {"ice slows at 390", 320, 0, 0.13, 0, 1, false, false, 30, 320 - 390 * 0.5, 1},
      {"ice stops at 0", 320, 0, 0.13, 0, 1, false, false, 60, 0, 1},
      {"drift, no input", 0, 0, 1, 90, 1, false, false, 60, 90, 1},
      {"drift in the air", 0, 0, 1, 90, 1, false, true, 20, 90, 1},
      {"sensitivity 0.6 acts as 0.7", 0, 1, 1, 0, 0.6, false, false, 3, 3 * 2400 * 0.7 * STEP, 1},
      {"sensitivity 1.6 acts as 1.3", 0, 1, 1, 0, 1.6, false, false, 3, 3 * 2400 * 1.3 * STEP, 1},
      {"sensitivity keeps top speed", 0, 1, 1, 0, 1.6, false, false, 60, 320, 1},
      {"reverse", 0, 1, 1, 0, 1, true, false, 30, -320, -1},
      {"air drive", 0, -1, 1, 0, 1, false, true, 3, -3 * 2400 * STEP, -1},
  };
  for (const Case& k : cases) {
    Course r(100000, k.airborne ? engine::Vec2(0, -20000) : engine::Vec2(0, 560));
    r.step(2);
    r.p->velocity.x = k.start_vx;
    for (int i = 0; i < k.steps; ++i) {
      r.p->axis = k.axis;
      r.p->surface_grip = k.grip;
      r.p->surface_drift = k.drift;
      r.p->sensitivity = k.sens;
      r.p->reverse_controls = k.reverse;
      if (k.airborne) r.p->velocity.y = 0;
      r.step();
    }
    EXPECT_NEAR(r.p->velocity.x, k.expect_vx, 1e-6) << k.what;
    EXPECT_EQ(r.p->facing(), k.facing) << k.what;
    if (!k.airborne) {
      EXPECT_TRUE(r.p->is_on_floor()) << k.what;
    } else {
      EXPECT_FALSE(r.p->is_on_floor()) << k.what;
    }
  }
}

TEST(RuvuPlayerLife, DeathsCelebrationAngerAndVoice) {
  Course r;
  r.step(2);
  r.p->die("Kena duri!");
  r.p->die("again");
  EXPECT_EQ(r.p->death_count, 1);
  EXPECT_TRUE(r.p->frozen);
  EXPECT_FALSE(r.p->visual_sprite() == nullptr);
  r.step(21);  // 0.35 s
  EXPECT_TRUE(r.deaths.empty());
  EXPECT_GT(r.p->visual_sprite()->modulate.a, 0.29);
  r.step(2);
  ASSERT_EQ(r.deaths.size(), 1u);
  EXPECT_EQ(r.deaths[0], "Kena duri!");
  r.step(60);
  EXPECT_EQ(r.deaths.size(), 1u);
  EXPECT_EQ(r.p->visual_sprite()->modulate.a, 0.0);
  EXPECT_EQ(r.voices, std::vector<double>{0.78});

  for (int death = 2; death <= 4; ++death) {
    r.p->reset_at({0, 560});
    EXPECT_EQ(r.p->anger_time(), death - 1 >= 3 ? RuvuPlayer::ANGER_TIME : 0.0) << death;
    EXPECT_FALSE(r.p->frozen);
    EXPECT_EQ(r.p->visual_sprite()->modulate.a, 1.0);
    r.step(2);
    r.p->die();
    r.step(30);
  }
  EXPECT_EQ(r.p->death_count, 4);
  EXPECT_EQ(r.deaths.size(), 4u);
  r.p->reset_at({0, 560});
  EXPECT_EQ(r.p->anger_time(), RuvuPlayer::ANGER_TIME);
  r.step(3);
  EXPECT_EQ(r.p->pose_state(), "angry");

  r.p->celebrate();
  r.p->die();
  EXPECT_EQ(r.p->death_count, 4);
  EXPECT_EQ(r.p->pose_state(), "win");
  r.p->reset_at({0, 560});
  r.step(60);  // the celebration's voice cool-down runs out
  r.voices.clear();
  r.p->surprise();
  r.p->surprise();  // inside the voice cool-down
  EXPECT_EQ(r.voices, std::vector<double>{1.25});
  EXPECT_EQ(r.p->pose_state(), "surprise");
  r.p->request_jump();
  r.p->frozen = true;
  r.step();
  EXPECT_EQ(r.jumps, 0);  // frozen: no motion, the buffer waits
}

TEST(RuvuPlayerLife, DepthLimitAndLandings) {
  Course pit(100, {300, 400});
  pit.p->reset_at({300, 400});
  pit.step(120);
  ASSERT_EQ(pit.deaths.size(), 1u);
  EXPECT_EQ(pit.deaths[0], RuvuPlayer::FALL_REASON);

  Course r;
  r.step(3);
  int before = r.landings;
  r.p->velocity.y = -60;  // a hop shorter than 0.05 s in the air
  r.step(3);
  EXPECT_EQ(r.landings, before);
  r.p->reset_at({0, 500});
  r.step(20);
  EXPECT_EQ(r.landings, before + 1);
  EXPECT_GT(r.p->squash(), 0.0);
}

TEST(RuvuPlayerSound, FootstepsAtSpeed) {
  Course r;
  r.step(5);
  EXPECT_EQ(r.steps_heard, 0);  // standing still
  r.p->axis = 1;
  int first = 0;
  for (int i = 1; i <= 120; ++i) {
    r.step();
    if (r.steps_heard == 1 && !first) first = i;
  }
  // 150 px/s is passed in the 4th step; the first step sounds 0.05 s later, then every 0.27 s.
  EXPECT_NEAR(first, 7, 1);
  EXPECT_NEAR(r.steps_heard, 1 + (120 - first) / 16.2, 1);
}

TEST(RuvuPlayerDisplay, SpriteLayoutProfileAndShadow) {
  Course r;
  CatView* view = r.p->visual_view();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->cat, nullptr);  // the 3D hero of the runner's skin
  EXPECT_EQ(engine::Vec2(view->width(), view->height()), engine::Vec2(192, 240));
  EXPECT_TRUE(view->transparent_bg);
  EXPECT_EQ(view->msaa, engine::Msaa::Off);
  EXPECT_EQ(view->update_mode, engine::UpdateMode::Disabled);
  EXPECT_NEAR(r.p->visual_sprite()->scale.x, 0.46, 1e-12);
  EXPECT_EQ(r.p->visual_sprite()->material, RuvuPlayer::_outline_material());
  EXPECT_EQ(RuvuPlayer::_outline_material(), RuvuPlayer::_outline_material());
  EXPECT_EQ(r.p->visual_sprite()->texture(), view->texture());
  r.p->apply_render_profile(112, 30, false, true, false);
  EXPECT_EQ(engine::Vec2(view->width(), view->height()), engine::Vec2(112, 140));
  EXPECT_NEAR(r.p->visual_sprite()->scale.x, 0.46 * 192 / 112, 1e-12);
  EXPECT_NEAR(r.p->visual_sprite()->scale.x * 112, 88.32, 1e-9);
  EXPECT_EQ(r.p->visual_sprite()->material, nullptr);
  EXPECT_FALSE(r.p->cosmetic_fx()->visible());
  double before = r.p->cosmetic_fx()->clock;
  r.step(4);  // cadence 30 at 60 frames: a pose every second frame; effects off, none animated
  EXPECT_EQ(r.p->cosmetic_fx()->clock, before);
  EXPECT_TRUE(view->render_due());  // posed, a render asked for
  r.p->apply_render_profile(112, 30, true, true, true);
  EXPECT_EQ(r.p->visual_sprite()->material, RuvuPlayer::_outline_material());
  r.step(4);
  EXPECT_GT(r.p->cosmetic_fx()->clock, before);
  EXPECT_FALSE(r.p->cosmetic_fx()->running);

  // Shadow: 0 on the floor, the ground gap in the air, −1 over a pit.
  EXPECT_EQ(r.p->ground_gap(), 0.0);
  r.p->reset_at({0, 460});
  r.step(2);  // the first step still reads the floor of the last slide: no gravity yet
  EXPECT_NEAR(r.p->ground_gap(), 100 - 1700 * STEP * STEP, 0.01);
  r.p->reset_at({0, 100});
  r.step();
  EXPECT_EQ(r.p->ground_gap(), -1.0);
}

}  // namespace
}  // namespace tumblo
