#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/io/json.hpp"

namespace engine {
class GridContainer;
}

namespace tumblo {

class GameState;
class DataDB;
class SwipeScroll;
struct EmoteEntry;

/// The card data shared by the collection and the shop: skins, outfit items and emotes as
/// ItemCardData records, the slot icons, the classic portraits and the grid's columns.
class WardrobeCards {
 public:
  /// Card icon per outfit slot.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> SLOT_ICON = {{
      {"hat", "crown"},
      {"body", "shirt"},
      {"glasses", "smile"},
      {"head", "star"},
      {"wings", "heart"},
      {"backpack", "chest"},
      {"trail", "star"},
      {"jump_fx", "jump"},
  }};
  /// Width one card column takes, px.
  static constexpr double COLUMN_WIDTH = 178;

  /// The icon of a slot, "star" for an unknown one.
  static std::string_view slot_icon(std::string_view slot);
  /// Grid columns for a scroller width: max(1, ⌊(width − 16) / 178⌋), as many whole cards as fit.
  static int columns(double scroll_width);
  /// The card grid "Grid" made in `scroll`, its columns following the scroller's width.
  static engine::GridContainer* card_grid(SwipeScroll* scroll);
  /// "assets/portraits/cat_%02d.png" for ids up to 16, else the mascot picture.
  static std::string classic_portrait(int64_t id);
  /// True for the effect slots (trail, jump_fx).
  static bool effect_slot(std::string_view slot);
  /// The card of a catalogue skin entry with `portrait`.
  static engine::Json skin(const GameState& gs, const DataDB& db, const engine::Json& entry,
                           const std::string& portrait);
  /// The card of an outfit item of a slot.
  static engine::Json item(const GameState& gs, std::string_view slot, std::string_view id,
                           std::string_view name, int64_t price);
  /// The card of an emote or soundboard row; `affordable` is set only when asked.
  static engine::Json emote(const GameState& gs, const EmoteEntry& e, std::string_view color,
                            bool with_affordable);
};

}  // namespace tumblo
