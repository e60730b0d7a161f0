/*
 * Gives a stage node an environment with a fully transparent background plus three directional
 * lights read from one table, and answers whether a skin id appears in the seasonal skin table.
 */
#include "src/stage/hero_scene.hpp"

#include <numbers>

#include "engine/scene3d/visual_nodes_3d.hpp"
#include "src/core/seasonal_visuals.hpp"

namespace tumblo {

namespace {

// Angles are kept in degrees here and multiplied by DEG when the light is made, so -35 reaches the
// node as about -0.61 rad.
struct LightRow {
  const char* name;
  engine::Vec3 degrees;
  const char* colour;
  double energy;
};
constexpr LightRow LIGHTS[] = {{"KeyLight", {-35, -35, 0}, "fff0d8", 1.05},
                               {"FillLight", {-15, 145, 0}, "a8e8ff", 0.45},
                               {"RimLight", {-12, 172, 0}, "ffd9ef", 0.8}};
constexpr double DEG = std::numbers::pi / 180;

}  // namespace

void add_hero_lights(engine::Node3D& stage, engine::ToneMap tone_map) {
  auto* env = stage.make_child<engine::WorldEnvironment>("Environment");
  env->environment.background = engine::Color(0, 0, 0, 0);
  env->environment.ambient_color = engine::Color::hex("f3e6ef");
  env->environment.ambient_energy = 0.55;
  env->environment.tone_map = tone_map;
  for (const LightRow& l : LIGHTS) {
    auto* d = stage.make_child<engine::DirectionalLight3D>(l.name);
    d->rotation = l.degrees * DEG;
    d->color = engine::Color::hex(l.colour);
    d->energy = l.energy;
  }
}

bool is_seasonal_skin(int id) {
  for (const auto& s : SeasonalVisuals::SKINS)
    if (s.id == id) return true;
  return false;
}

}  // namespace tumblo
