#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/io/json.hpp"
#include "engine/math/vec3.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"
#include "src/stage/hero_actor.hpp"
#include "src/stage/village_props.hpp"

namespace tumblo {

/// The hero stage scene: environment, key light, camera placements, the set and the hero with its
/// blob shadow, following the graphics settings. Made by `create`.
class HeroStage : public engine::Node3D {
 public:
  /// Name of the stage scene.
  static constexpr std::string_view SCENE = "scenes/stage/hero_stage";
  /// One camera placement.
  struct CameraPreset {
    std::string_view name;  ///< Preset name.
    engine::Vec3 at;        ///< Camera position (m).
    engine::Vec3 look;      ///< Point looked at (m).
    double fov;             ///< Vertical field of view (degrees).
  };
  /// The camera placements.
  static constexpr std::array<CameraPreset, 5> CAMERA_PRESETS = {{
      {"lobby", {0, 2.7, 12.0}, {0, 1.45, 0}, 30},
      {"showroom", {0, 2.0, 8.6}, {0, 1.3, 0}, 30},
      {"prerace", {0, 1.9, 8.0}, {0, 1.25, 0}, 30},
      {"lobby_v3", {0, 2.45, 7.5}, {0, 1.58, 0}, 30},
      {"party", {0, 2.5, 7.8}, {0, 1.72, 0}, 31},
  }};
  /// Light energies and hero shadow scale of one environment grade.
  struct LightingProfile {
    double key, fill, rim, ambient, shadow;  ///< Energies and the shadow's scale factor.
  };
  /// Lighting by environment grade 0-4.
  static constexpr std::array<LightingProfile, 5> LIGHTING_PROFILES = {{{1.0, 0.4, 0.7, 0.5, 1.0},
                                                                        {0.99, 0.42, 0.74, 0.5, 1.02},
                                                                        {0.98, 0.44, 0.78, 0.49, 1.04},
                                                                        {0.97, 0.46, 0.82, 0.49, 1.06},
                                                                        {0.96, 0.48, 0.86, 0.48, 1.08}}};
  /// Radius of the hero's blob shadow (m).
  static constexpr double HERO_SHADOW_RADIUS = 1.7;
  /// Height of the hero's blob shadow (m).
  static constexpr double HERO_SHADOW_Y = 0.255;

  /// The stage scene: HeroStage with "Environment", "Sun", "Camera", "Props" and "Hero".
  static std::unique_ptr<HeroStage> create(engine::Rng* rng = nullptr);
  /// A bare stage named "HeroStage" (use `create`).
  HeroStage() : engine::Node3D("HeroStage") {}

  std::string camera_preset = "lobby";        ///< Camera placement.
  engine::WorldEnvironment* env_node = nullptr;  ///< The stage's environment.
  engine::DirectionalLight3D* sun = nullptr;     ///< Key light.
  engine::DirectionalLight3D* fill = nullptr;    ///< Fill light (added at setup).
  engine::DirectionalLight3D* rim = nullptr;     ///< Rim light (added at setup).
  engine::Camera3D* camera = nullptr;            ///< The perspective camera.
  VillageProps* props = nullptr;                 ///< The set.
  HeroActor* hero = nullptr;                     ///< The hero.
  engine::MeshInstance3D* hero_shadow = nullptr; ///< The hero's blob shadow.

  /// Places the camera from CAMERA_PRESETS ("lobby" for unknown names).
  void set_camera(std::string_view preset);
  /// The placement of a preset name ("lobby" for unknown names).
  static const CameraPreset& preset_for(std::string_view preset);
  /// Applies the graphics settings to lights, set, shadows and fog.
  void apply_settings();
  /// Shows another skin and outfit.
  void show_hero(int skin, const engine::Json& outfit);
  /// Shows or hides the hero (and its shadow).
  void set_hero_visible(bool v);
  /// True once the stage has set itself up.
  bool is_set_up() const { return _set_up; }
  /// The hero shadow's scale before the lighting factor.
  engine::Vec3 shadow_base_scale() const { return _shadow_base; }

  void ready() override;

 private:
  bool _set_up = false;
  bool _hero_visible = true;
  engine::Vec3 _shadow_base{1, 1, 1};
};

}  // namespace tumblo
