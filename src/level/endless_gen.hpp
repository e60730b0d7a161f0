#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "src/level/level_data.hpp"

namespace tumblo {

/// Endless and daily stages, and the lengthening of classic levels with generated track and sky
/// routes. Every result is a pure function of its arguments (PCG32 seeded by string_hash).
class EndlessGen {
 public:
  /// Stage names, by stage mod 10.
  static constexpr std::array<std::string_view, 10> NAMES = {
      "LARI TERUS",  "JANGAN LENGAH", "SEDIKIT LAGI", "MAKIN GILA",  "TANPA AMPUN",
      "KACAU BALAU", "LANTAI BOHONG", "UJI NYALI",    "HAMPIR GILA", "LEGENDA BARU"};
  /// Classic level indices (0-based) that get sky routes.
  static constexpr std::array<int, 8> SKY_LEVELS = {13, 15, 19, 21, 23, 24, 25, 27};
  /// Stage from which difficulty figures stop rising.
  static constexpr int MAX_DIFF = 40;

  /// A new stage (from 0) for a run seed; equal arguments give equal records. Co-op runs use the
  /// same layout.
  static LevelData generate(int64_t stage, int64_t seed, bool coop = false);
  /// The classic level `index` (0-29) lengthened by generated segments, "extended" set; boss and
  /// already extended levels come back unchanged. `level` is consumed (pass a copy).
  static LevelData extend(LevelData level, int index);
  /// Up to two sky routes of ledges, coins, a token and a saw for the levels of SKY_LEVELS;
  /// the record unchanged for other indices or when "sky_v123" is already set.
  static LevelData add_sky_routes(const LevelData& level, int index);
  /// True when `index` is one of SKY_LEVELS.
  static bool is_sky_level(int index);
};

}  // namespace tumblo
