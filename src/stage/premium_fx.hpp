#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/scene3d/visual_nodes_3d.hpp"

namespace tumblo {

/// Orbit effect of a premium skin at the hero's feet: thin coloured rings and a swarm of orbs or
/// crystals circling at varying heights. How much is built follows the grade and the skin's tier.
class PremiumFX : public engine::Node3D {
 public:
  /// Colours, turning speed and tier of one premium skin.
  struct Theme {
    int skin;                   ///< Skin id.
    std::string_view primary;   ///< Primary colour (hex).
    std::string_view secondary; ///< Secondary colour (hex).
    double speed;               ///< Turning speed (rad/s).
    std::string_view tier;      ///< "special", "epic", "legend" or "mythic".
  };
  /// Every premium skin's theme.
  static const std::array<Theme, 20> THEMES;
  /// Particles built at quality 0-6.
  static constexpr std::array<int, 7> PARTICLE_BUDGET = {0, 4, 7, 10, 14, 18, 24};

  /// The theme of `skin`, or none.
  static std::optional<Theme> theme_for(int skin);
  /// Highest quality the tier allows.
  static int tier_cap(std::string_view tier);
  /// True when the skin's particles are cubes.
  static bool crystalline(int skin);

  /// A node named "PremiumFX".
  PremiumFX() : engine::Node3D("PremiumFX") {}
  /// A named node.
  explicit PremiumFX(std::string name) : engine::Node3D(std::move(name)) {}

  /// Rebuilds the effect for `id` at `grade` (0-6, capped by the tier); false with nothing built
  /// when the skin has no theme.
  bool configure(int id, int grade = 2, bool motion = true);
  /// Stops the motion and frees every ring and particle.
  void clear_effects();
  /// Places rings and particles at the current phase.
  void place();

  int skin_id = -1;      ///< Configured skin (-1 before configure).
  int quality = 0;       ///< Quality after the tier cap.
  bool animated = true;  ///< Motion allowed.
  double phase = 0;      ///< Orbit phase (radians).
  double speed = 1.0;    ///< Turning speed (rad/s).
  std::vector<engine::MeshInstance3D*> rings;      ///< Rings, innermost first.
  std::vector<engine::MeshInstance3D*> particles;  ///< Orbiting particles.

  /// True when the effect moves each frame.
  bool moving() const { return animated && quality > 0 && !particles.empty(); }
  /// Advances the phase by the frame time (at most 0.1 s) and places everything.
  void step(double dt);
  void process(double dt) override;
};

}  // namespace tumblo
