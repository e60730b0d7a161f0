#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo {

/// The server wallet dialog's texts and rules, apart from its widgets.
namespace economy {

/// Captions of the category filter, in order (index = category).
inline constexpr std::string_view CATEGORIES[] = {"Semua", "Skin", "Kostum", "Aksesori", "Efek",
                                                  "Emote"};

/// True when an item of `slot` is in `category` (0 every item, 1 skin, 2 costume, 3 accessory,
/// 4 effect, 5 emote).
bool in_category(std::string_view slot, int category);
/// The slot kind of an item id (the text before ":"), or the id itself.
std::string slot_of_id(std::string_view id);
/// The piece of an item id (the text after ":"), or "".
std::string piece_of_id(std::string_view id);

/// "Saldo QEV belum dimuat" for an empty wallet, else coins and diamonds grouped by dots.
std::string balance_line(const engine::Json& wallet);
/// True when the snapshot's `inventory` holds `id`.
bool owned(const engine::Json& snapshot, std::string_view id);
/// True when the item passes the filters.
bool listed(const engine::Json& snapshot, std::string_view id, const engine::Json& item, int category,
            std::string_view rarity, bool owned_only);
/// The list row "%s · %s": the name and "Dimiliki", else the acquisition value itself.
std::string row_text(const engine::Json& snapshot, std::string_view id, const engine::Json& item);
/// "Koin" for the currency "coin", else "Diamond".
std::string_view currency_label(const engine::Json& item);
/// True when the item can be bought: `available`, by default acquisition "shop".
bool available(const engine::Json& item);
/// "Saldo %s QEV kurang." when the wallet cannot pay the item, else "".
std::string shortage_text(const engine::Json& wallet, const engine::Json& item);
/// The confirmation text "%s  ·  %d %s".
std::string purchase_text(const engine::Json& item);

/// What the item panel shows for the selected id.
struct ItemPanel {
  std::string description;  ///< the description text
  bool buy = false;         ///< "Beli"
  bool equip = false;       ///< "Pakai"
  bool unequip = false;     ///< "Lepas"
  bool try_on = false;      ///< "Coba"
  bool retry = false;       ///< "Pulihkan Transaksi"
  int skin = 24;            ///< the preview's skin
  engine::Json outfit = engine::Json::object();  ///< the preview's outfit (slot → piece)

  /// The panel for `selected` in `catalog` over `snapshot` (empty when not loaded).
  static ItemPanel of(const engine::Json& snapshot, const engine::Json& catalog,
                      const std::string& selected, bool busy, bool pending);
};

/// Status line of an answered action's outcome.
std::string outcome_text(std::string_view outcome);
/// One history row "#%s  %s  %s  ·  Koin %+d  /  Diamond %+d" with a line break.
std::string history_row(const engine::Json& row, const engine::Json& catalog);

}  // namespace economy
}  // namespace tumblo
