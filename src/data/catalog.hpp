#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"

namespace tumblo {

/// One outfit item of a slot: id, display name and coin price.
struct CatalogItem {
  std::string id;     ///< Item id ("none" first in every slot).
  std::string name;   ///< Display name.
  int64_t price = 0;  ///< Coin price.
};

/// The outfit table: slots with their labels and the items of each slot. Ownership is always of
/// the pair slot and item (the same item id may appear in two slots).
class Catalog {
 public:
  /// One slot with its label.
  struct Slot {
    std::string_view id;     ///< Slot id ("hat", "body", ...).
    std::string_view label;  ///< Display label ("TOPI", ...).
  };
  /// The slots, in table order.
  static constexpr std::array<Slot, 8> SLOTS = {{{"hat", "TOPI"},
                                                 {"body", "PAKAIAN"},
                                                 {"glasses", "KACAMATA"},
                                                 {"head", "KEPALA"},
                                                 {"wings", "SAYAP"},
                                                 {"backpack", "TAS"},
                                                 {"trail", "JEJAK"},
                                                 {"jump_fx", "EFEK LOMPAT"}}};

  /// The rows of `slot` ("none" first at price 0); empty for a slot not in the table.
  static const std::vector<CatalogItem>& items_for_slot(std::string_view slot);
  /// The label of `slot`, else the slot name in capitals.
  static std::string slot_label(std::string_view slot);
  /// The display name of an item, else the item id itself.
  static std::string item_name(std::string_view slot, std::string_view item);
  /// The coin price of an item, -1 when it is not listed for the slot.
  static int64_t item_price(std::string_view slot, std::string_view item);
  /// Number of items that can be owned (every row but "none"): 35.
  static int ownable_count();
};

/// How a skin can be obtained: the acquisition kinds and their labels.
class SkinAcquisition {
 public:
  /// One kind with its label.
  struct Kind {
    std::string_view kind;   ///< Acquisition kind.
    std::string_view label;  ///< Text shown to the player.
  };
  /// The kinds and labels.
  static constexpr std::array<Kind, 6> LABELS = {{{"shop", "Shop"},
                                                  {"event", "Eksklusif Event"},
                                                  {"gacha", "Eksklusif Gacha"},
                                                  {"mission", "Hadiah Misi"},
                                                  {"membership", "Eksklusif Membership"},
                                                  {"unavailable", "Belum tersedia"}}};

  /// "unavailable" for an empty entry; else "acquisition" (default "shop") when it is a listed
  /// kind other than "unavailable", otherwise "unavailable".
  static std::string kind(const engine::Json& entry);
  /// True when the kind is "shop".
  static bool can_buy(const engine::Json& entry);
  /// True when the kind is "shop" (the only kind the free spin may award).
  static bool daily_spin_allowed(const engine::Json& entry);
  /// The label of the entry's kind.
  static std::string label(const engine::Json& entry);
};

}  // namespace tumblo
