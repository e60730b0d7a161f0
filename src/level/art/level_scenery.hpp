#pragma once

#include "engine/canvas/node2d.hpp"
#include "src/level/level_data.hpp"

namespace tumblo {

/// The dressing of a classic level's ground blocks (gateways, trees, cogs, shards, flags, roots,
/// signposts and lamps), drawn once in the level's coordinates.
class LevelScenery : public engine::Node2D {
 public:
  /// Platforms this tall or taller are ground blocks (px).
  static constexpr double GROUND_HEIGHT = 100;
  /// Opacity of a faded scenery.
  static constexpr double FADED = 0.32;

  /// The scenery of `level`.
  explicit LevelScenery(LevelData level, std::string name = "LevelScenery");

  LevelData level;  ///< The level dressed.

  /// True when `level` asks for the faded scenery behind the level.
  static bool faded(const LevelData& level);

  void enter_tree() override;
  void draw() override;
};

}  // namespace tumblo
