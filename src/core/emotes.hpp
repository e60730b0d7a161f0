#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tumblo {

/// One row of the emote or soundboard table.
struct EmoteEntry {
  std::string id;        ///< Unique across both tables; a soundboard id also names its clip.
  std::string label;     ///< Text shown to the player.
  int64_t coins = 0;     ///< Coin price (0: not sold for coins).
  int64_t diamonds = 0;  ///< Diamond price (0: not sold for diamonds).
  bool operator==(const EmoteEntry&) const = default;
};

/// The emote and soundboard catalogue: two constant tables and their lookups.
class Emotes {
 public:
  /// Emotes, in display order.
  static inline const std::array<EmoteEntry, 12> EMOTES = {{
      {"hi", "Halo!", 0, 0},
      {"laugh", "Ngakak", 0, 0},
      {"love", "Sayang", 0, 0},
      {"angry", "Kesel!", 0, 0},
      {"cool", "Keren", 300, 0},
      {"cry", "Nangis", 300, 0},
      {"shock", "Kaget", 300, 0},
      {"sleep", "Ngantuk", 400, 0},
      {"gg", "GG!", 0, 25},
      {"fire", "Panas!", 0, 25},
      {"crown", "Raja", 0, 40},
      {"poop", "Iseng", 0, 30},
  }};
  /// Soundboard clips, in display order; each id names "assets/soundboard/<id>.wav".
  static inline const std::array<EmoteEntry, 8> SOUNDS = {{
      {"honk", "Klakson Bebek", 0, 0},
      {"boing", "Boing", 0, 0},
      {"wkwk", "Wkwkwk", 250, 0},
      {"ruvu", "Meong!", 250, 0},
      {"badumtss", "Ba Dum Tss", 0, 20},
      {"prrt", "Prrrt", 0, 25},
      {"airhorn", "Terompet", 0, 30},
      {"sirene", "Sirene", 0, 30},
  }};

  /// The row of EMOTES with `id`, else of SOUNDS, else the free fallback row {id, id, 0, 0}.
  static EmoteEntry info(std::string_view id);
  /// True when `id` is one of SOUNDS.
  static bool is_sound_id(std::string_view id);
  /// True when `id` is in either table (only those can be sold).
  static bool is_known(std::string_view id);
};

}  // namespace tumblo
