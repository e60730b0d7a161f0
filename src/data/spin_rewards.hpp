#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/json.hpp"
#include "engine/math/rng.hpp"

namespace tumblo {

class ProgressStore;

/// The free daily spin: eight weighted segments, their prizes (coins, an outfit item not yet
/// owned, a shop skin not yet owned chosen by rarity), the fallbacks, the odds text, and the spin
/// itself, committed on a copy of the record that is kept only when the save succeeds.
class SpinRewards {
 public:
  /// Segment weights, in wheel order (they sum to 10000).
  static constexpr std::array<int, 8> WEIGHTS = {2600, 1900, 700, 100, 2600, 150, 1900, 50};
  /// Coins of each segment (0 for the costume and skin segments).
  static constexpr std::array<int, 8> COINS = {25, 50, 100, 300, 15, 0, 75, 0};
  /// Segment of the outfit-item prize.
  static constexpr int COSTUME_SEGMENT = 5;
  /// Segment of the skin prize.
  static constexpr int SKIN_SEGMENT = 7;
  /// Coins paid when every outfit item is owned.
  static constexpr int COSTUME_FALLBACK = 60;
  /// Coins paid when no skin is left to win.
  static constexpr int SKIN_FALLBACK = 250;
  /// Skin weight of each rarity (a rarity not listed weighs 1).
  static constexpr std::array<std::pair<std::string_view, int>, 7> RARITY_WEIGHTS = {
      {{"klasik", 100},
       {"common", 100},
       {"rare", 50},
       {"special", 25},
       {"epic", 10},
       {"legend", 4},
       {"mythic", 1}}};

  /// A spinner whose generator is seeded from the system's entropy.
  SpinRewards();
  /// A spinner with a seeded generator (tests, replays).
  explicit SpinRewards(uint64_t seed);

  /// 10000.
  static int total_weight();
  /// The segment 0-7 of a ticket 0-9999, -1 outside that range.
  static int index_for_ticket(int64_t ticket);
  /// "costume" for 5, "skin" for 7, "coins" for every other index.
  static std::string category(int index);
  /// The odds text shown by the spin screen.
  static std::string disclosure();
  /// Weight of a rarity key.
  static int rarity_weight(std::string_view rarity);
  /// The skins that can be won: [{"id", "name", "rarity", "weight"}] in catalogue order.
  static engine::Json skin_pool(const engine::Json& record, const engine::Json& catalogue);

  /// A segment drawn with WEIGHTS.
  int draw_index();
  /// The prize part of a SpinResult for segment `index`, chosen against `record`.
  engine::Json choose_reward(const engine::Json& record, const engine::Json& catalogue, int index);
  /// The spin at Unix time `now` (seconds): draw, change a copy, save, keep it only when saved.
  engine::Json spin(ProgressStore& store, const engine::Json& catalogue, double now);

  /// The generator; never reseeded by the game.
  engine::Rng rng;

 private:
  bool _committing = false;
};

}  // namespace tumblo
