#pragma once

#include "engine/io/json.hpp"

namespace tumblo {

/// Plans the troll traps and encounters of a re-laid campaign level from its stage, world and
/// seed. A pure function of the level and the intensity.
class TrapDirector {
 public:
  /// Pixels per level unit.
  static constexpr double U = 36.0;
  /// Pixel y of height 0.
  static constexpr double G = 560.0;
  /// Shortest gap (px) that can hold a gap trap.
  static constexpr double GAP_TRAP_MIN = 2.2 * U;

  /// Trap count at intensity 1.0 for stage `stage` (1-10, clamped).
  static int base_count(int stage);
  /// The planned number of traps for a stage, world and intensity.
  static int planned_count(int stage, int world, double intensity);
  /// Replaces the level's "troll_traps" and "encounters" with a fresh plan.
  static void plan(engine::Json& level, double intensity = 1.0);
};

}  // namespace tumblo
