/*
 * Assembles the monster from primitive shapes inside its own viewport, then animates it by moving
 * three pivots. setup creates the lights, body, wings and camera and stores the pivots; pose
 * afterwards changes only the rig's height and turn and the wings' roll, so the shapes themselves
 * stay fixed to their parents.
 */
#include "src/stage/monster_view.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace tumblo {

namespace {
constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180;
constexpr double BOB = 0.06, TURN = 0.3, FLAP = 0.55;
constexpr double FAST_BEAT = 16, SLOW_BEAT = 5;
}  // namespace

void MonsterView::setup(int biome) {
  // Out-of-range worlds take the nearest colour: -1 becomes 0 and 9 becomes 4.
  world = std::clamp(biome, 0, int(BODY_COLORS.size()) - 1);
  set_size(SIZE, SIZE);
  transparent_bg = true;
  msaa = engine::Msaa::X2;

  auto* env = make_child<engine::WorldEnvironment>("Environment");
  env->environment.background = engine::Color(0, 0, 0, 0);
  env->environment.ambient_color = engine::Color::hex("c9dce4");
  env->environment.ambient_energy = 0.5;
  auto* sun = make_child<engine::DirectionalLight3D>("Light");
  sun->rotation = engine::Vec3(-30, -30, 0) * DEG;
  sun->energy = 1.1;

  kit = make_child<AnimalModel>();
  rig = kit->make_child<engine::Node3D>("Rig");
  const std::string body(BODY_COLORS[size_t(world)]);
  kit->sphere(rig, {0, 0, 0}, {1.4, 1.1, 0.95}, body)->set_name("Body");
  kit->sphere(rig, {0, -0.22, 0.39}, {0.85, 0.5, 0.24}, "e4cda2")->set_name("Belly");
  // Each pass makes one side; s mirrors the x offsets and the tilts of horns and brows.
  for (int s : {-1, 1}) {
    kit->cone(rig, {s * 0.45, 0.6, 0}, 0.2, 0.5, "f5d5a0", 0.015)->rotation.z = s * -0.35;
    kit->sphere(rig, {s * 0.28, 0.14, 0.46}, {0.4, 0.42, 0.18}, "fff0cb");
    kit->sphere(rig, {s * 0.25, 0.11, 0.56}, {0.13, 0.21, 0.06}, "283244");
    kit->box(rig, {s * 0.29, 0.34, 0.52}, {0.39, 0.09, 0.08}, "35454e")->rotation.z = s * 0.22;
    kit->cone(rig, {s * 0.2, -0.3, 0.52}, 0.08, 0.2, "fff2ca", 0.01)->rotation.z = PI;
    kit->sphere(rig, {s * 0.48, -0.51, 0.03}, {0.42, 0.26, 0.55}, body);
  }
  for (int i = 0; i < 2; ++i) {
    const int s = i == 0 ? -1 : 1;
    auto* pivot = rig->make_child<engine::Node3D>(i == 0 ? "WingL" : "WingR");
    // The wing's pieces are placed relative to this shoulder pivot, so rolling the pivot swings
    // them all together.
    pivot->position = {s * 0.55, 0.05, -0.1};
    kit->sphere(pivot, {s * 0.34, 0.08, 0}, {0.78, 0.32, 0.15}, "536577");
    // Three cones step outward and slightly down: x offsets 0.15, 0.35 and 0.55, y offsets -0.1,
    // -0.14 and -0.18, mirrored by s.
    for (int k = 0; k < 3; ++k)
      kit->cone(pivot, {s * (0.15 + 0.2 * k), -0.1 - 0.04 * k, 0}, 0.16, 0.32, "536577", 0.01)
          ->rotation.z = PI;
    wings[size_t(i)] = pivot;
  }

  camera = make_child<engine::Camera3D>("Camera");
  camera->set_orthogonal(2.65, 0.05, 100);
  camera->set_transform(engine::Transform3D::looking_at({0, 0.3, 5}, {0, 0, 0}));
  camera->make_current();
}

void MonsterView::pose(double t, bool active, double facing) {
  // Calls before setup do nothing, as there is no rig to move.
  if (!rig) return;
  rig->position.y = std::sin(5 * t) * BOB;
  // The easing is per call, not per second: from 0 with facing 1 the turn goes 0.03, then 0.057,
  // closing in on 0.3. Posing more often therefore turns it faster.
  rig->rotation.y += (facing * TURN - rig->rotation.y) * 0.1;
  // t multiplies the whole beat, so a change of active also changes the wings' place in the swing
  // at once.
  const double w = active ? FAST_BEAT : SLOW_BEAT;
  for (size_t i = 0; i < wings.size(); ++i)
    wings[i]->rotation.z = std::sin(w * t) * FLAP * (i == 0 ? 1.0 : -1.0);
}

}  // namespace tumblo
