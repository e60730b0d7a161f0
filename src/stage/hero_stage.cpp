/*
 * Builds the stage's nodes in create, finishes them once in ready and then adjusts them whenever
 * the settings report a change. ready adds the blob shadow and the two lights that create leaves
 * out, then runs set_camera and apply_settings. The latter takes light energies and shadow scale
 * from one lighting profile row, and shows the shadow only when both the shadow setting and the
 * remembered hero visibility allow it.
 */
#include "src/stage/hero_stage.hpp"

#include <algorithm>
#include <numbers>

#include "engine/core/scene_tree.hpp"
#include "src/core/graphics_options.hpp"
#include "src/services/settings.hpp"

namespace tumblo {

namespace {

constexpr double DEG = std::numbers::pi / 180;
// The scene's own look: a soft sky, filmic tone mapping that keeps lit cream fur below white,
// light fog that tints the far hills.
constexpr const char* SKY = "a9dcf6";
constexpr const char* FOG = "cfe9f7";
constexpr double FOG_DENSITY = 0.006;
constexpr double EXPOSURE = 1.0, WHITE = 1.6;
constexpr double NEAR = 0.1, FAR = 150;
constexpr const char* AMBIENT = "f3e6ef";

}  // namespace

std::unique_ptr<HeroStage> HeroStage::create(engine::Rng* rng) {
  auto stage = std::make_unique<HeroStage>();
  stage->env_node = stage->make_child<engine::WorldEnvironment>("Environment");
  engine::Environment& env = stage->env_node->environment;
  env.background = engine::Color::hex(SKY);
  env.ambient_color = engine::Color::hex(AMBIENT);
  env.ambient_energy = 0.5;
  env.tone_map = engine::ToneMap::Filmic;
  env.exposure = EXPOSURE;
  env.white = WHITE;
  env.fog_color = engine::Color::hex(FOG);
  env.fog_density = FOG_DENSITY;
  stage->sun = stage->make_child<engine::DirectionalLight3D>("Sun");
  stage->camera = stage->make_child<engine::Camera3D>("Camera");
  stage->camera->set_perspective(30, NEAR, FAR);
  stage->props = stage->make_child<VillageProps>();
  stage->hero = stage->add_child(std::make_unique<HeroActor>(rng));
  stage->hero->set_name("Hero");
  return stage;
}

const HeroStage::CameraPreset& HeroStage::preset_for(std::string_view preset) {
  for (const CameraPreset& p : CAMERA_PRESETS)
    if (p.name == preset) return p;
  // Unknown names fall back to the first row, so "lobby" has to stay first in the table.
  return CAMERA_PRESETS[0];
}

void HeroStage::set_camera(std::string_view preset) {
  // The name is stored even when there is no camera yet, because ready passes it back in to place
  // the camera.
  camera_preset = std::string(preset);
  if (!camera) return;
  const CameraPreset& p = preset_for(preset);
  camera->set_perspective(p.fov, NEAR, FAR);
  camera->set_transform(engine::Transform3D::looking_at(p.at, p.look));
  camera->make_current();
}

void HeroStage::ready() {
  // Setup happens once: a second call would add another shadow and more lights. A bare stage
  // without hero or props is left untouched.
  if (_set_up || !hero || !props) return;
  auto shadow = VillageProps::blob_shadow(HERO_SHADOW_RADIUS);
  shadow->set_name("HeroShadow");
  hero_shadow = add_child(std::move(shadow));
  hero_shadow->position.y = HERO_SHADOW_Y;
  if (props->variant() == "podium_v3") {
    hero->position.y = VillageProps::PODIUM_V3_TOP;
    hero_shadow->position.y = 0.57;
    hero_shadow->scale = {0.78, 1, 0.78};
  }
  sun->rotation = engine::Vec3(-40, -35, 0) * DEG;
  sun->color = engine::Color::hex("fff0d8");
  sun->energy = 1.0;
  sun->shadow_enabled = false;
  fill = make_child<engine::DirectionalLight3D>("FillLight");
  fill->rotation = engine::Vec3(-15, 145, 0) * DEG;
  fill->color = engine::Color::hex("a8e8ff");
  fill->energy = 0.4;
  rim = make_child<engine::DirectionalLight3D>("RimLight");
  rim->rotation = engine::Vec3(-12, 172, 0) * DEG;
  rim->color = engine::Color::hex("ffd9ef");
  rim->energy = 0.7;
  // Taken after the podium adjustment, so the lighting factor multiplies a fixed base instead of
  // its own last result. On podium_v3 at grade 4 the width is 0.78 * 1.08, about 0.84, however
  // often the settings change.
  _shadow_base = hero_shadow->scale;
  // WorldEnvironment keeps its own value copy: nothing reaches another stage.
  env_node->environment.ambient_color = engine::Color::hex(AMBIENT);
  env_node->environment.ambient_energy = 0.5;
  set_camera(camera_preset);
  // Must be set before apply_settings, which returns at once while it is false.
  _set_up = true;
  _hero_visible = hero->visible;
  apply_settings();
  if (tree())
    if (Settings* s = Settings::get(*tree()))
      s->changed.connect(this, [this](const std::string&) { apply_settings(); });
}

void HeroStage::apply_settings() {
  if (!_set_up) return;
  // Outside a tree, or without a Settings node, the stage uses shadows on, tier 2, high detail and
  // grade 0.
  const Settings* s = tree() ? Settings::get(*tree()) : nullptr;
  const bool shadows = s ? s->shadows_on() : true;
  const int tier = s ? s->quality_tier() : 2;
  sun->shadow_enabled = false;
  props->set_shadows(shadows);
  hero_shadow->visible = shadows && _hero_visible;
  // Tier 0 forces detail 0 whatever the detail setting says; other tiers give 2 with high detail
  // and 1 without.
  props->set_detail(tier == 0 ? 0 : (s ? s->detail_high() : true) ? 2 : 1);
  props->set_visual_grade(s ? s->environment_grade() : 0);
  env_node->environment.fog_enabled = tier == 2 && props->variant() == "village";
  // The clamp keeps the index inside the five lighting profiles.
  const int grade =
      std::clamp(s ? GraphicsOptions::environment_grade(s->effective_preset()) : 0, 0, 4);
  const LightingProfile& p = LIGHTING_PROFILES[size_t(grade)];
  sun->energy = p.key;
  fill->energy = p.fill;
  rim->energy = p.rim;
  env_node->environment.ambient_energy = p.ambient;
  hero_shadow->scale = {_shadow_base.x * p.shadow, _shadow_base.y, _shadow_base.z * p.shadow};
  sun->shadow_enabled = fill->shadow_enabled = rim->shadow_enabled = false;
}

void HeroStage::show_hero(int skin, const engine::Json& outfit) {
  if (hero) hero->set_skin(skin, outfit);
}

void HeroStage::set_hero_visible(bool v) {
  // Remembered apart from the node so that a later apply_settings does not bring back the shadow
  // of a hidden hero.
  _hero_visible = v;
  if (hero) hero->visible = v;
  if (hero_shadow) {
    const Settings* s = tree() ? Settings::get(*tree()) : nullptr;
    hero_shadow->visible = v && (s ? s->shadows_on() : true);
  }
}

}  // namespace tumblo
