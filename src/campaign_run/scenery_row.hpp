#pragma once

#include <string>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/math/color.hpp"

namespace tumblo {

class CampaignRace;
class WorldTheme;

/// The decorative row behind a campaign level's tiles: in the finale world a line of pennants,
/// one in the accent of each earlier world, spread along the level.
class SceneryRow : public engine::Node2D {
 public:
  /// Pennants further than this from the camera are skipped (px).
  static constexpr double VIEW_REACH = 620.0;

  /// A row (set the fields before it enters the world).
  SceneryRow();

  CampaignRace* game = nullptr;         ///< The run screen.
  const WorldTheme* profile = nullptr;  ///< The world's theme.
  engine::Color stone;                  ///< Pole and ring colour.
  std::string style;                    ///< The theme's landmark (not drawn).
  engine::Color accent;                 ///< Base halfway to light (not drawn).

  /// x of the pennants drawn for a camera at `camera_x` (finale world only).
  std::vector<double> pennants(double camera_x) const;

  void process(double dt) override;
  void draw() override;
};

}  // namespace tumblo
