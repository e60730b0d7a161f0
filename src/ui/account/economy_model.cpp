/*
 * Computes what a wallet and cosmetics dialog shows and allows, from a wallet, a snapshot, a
 * catalog and history rows in JSON. Item ids have the form "slot:piece" and tie these together:
 * the inventory lists them, the equipped object maps a slot to one, and the catalog is keyed by
 * them. The functions keep no state, so the caller passes the current data on each call. The item
 * panel combines the ownership, availability and id helpers into one result.
 */
#include "src/ui/account/economy_model.hpp"

#include <algorithm>
#include <cstdio>

#include "src/data/catalog.hpp"
#include "src/data/data_db.hpp"
#include "src/ui/account/server_time.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo::economy {
namespace {

// Outcome keys with their status lines; a key not listed here falls back to the general rejection
// text in outcome_text.
constexpr std::pair<std::string_view, std::string_view> OUTCOMES[] = {
    {"purchased", "Pembelian berhasil."},
    {"equipped", "Kosmetik dipakai."},
    {"unequipped", "Kosmetik dilepas."},
    {"insufficient_balance", "Saldo QEV kurang."},
    {"exclusive_item", "Item memiliki jalur perolehan eksklusif."},
    {"already_owned", "Item sudah dimiliki."},
    {"item_unavailable", "Item sedang tidak dijual."},
    {"not_owned", "Item belum dimiliki."},
    {"operation_conflict", "ID transaksi sudah digunakan untuk aksi berbeda."},
};

template <size_t N>
bool one_of(std::string_view s, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

std::string text_of(const engine::Json& obj, std::string_view key) {
  return obj.is_object() ? engine::str_of(obj, key) : std::string();
}

std::string equipped_in(const engine::Json& snapshot, const std::string& slot) {
  return text_of(engine::obj_of(snapshot, "equipped"), slot);
}

}  // namespace

// An index outside 0 to 5 matches nothing, so a filtered list would come out empty.
bool in_category(std::string_view slot, int category) {
  switch (category) {
    case 0: return true;
    case 1: return slot == "skin";
    case 2: return one_of(slot, DataDB::COSTUME_SLOTS);
    case 3: return one_of(slot, DataDB::ACCESSORY_SLOTS) || slot == "profile_frame";
    case 4:
      return one_of(slot, DataDB::EFFECT_SLOTS) || slot == "victory_animation" ||
             slot == "elimination_effect";
    case 5: return slot == "emote";
    default: return false;
  }
}

std::string slot_of_id(std::string_view id) { return std::string(id.substr(0, id.find(':'))); }

// Splits at the first colon: "skin:24" gives "24", and an id without a colon gives "".
std::string piece_of_id(std::string_view id) {
  const auto at = id.find(':');
  return at == std::string_view::npos ? std::string() : std::string(id.substr(at + 1));
}

std::string balance_line(const engine::Json& wallet) {
  if (!wallet.is_object() || wallet.empty()) return "Saldo QEV belum dimuat";
  return "Koin QEV " + UIKit::fmt(whole_of(wallet, "coins")) + "   ·   Diamond QEV " +
         UIKit::fmt(whole_of(wallet, "diamonds"));
}

bool owned(const engine::Json& snapshot, std::string_view id) {
  const engine::Json inv = engine::arr_of(snapshot, "inventory");
  // Entries that are not strings are skipped, as reading them as text would throw.
  return std::any_of(inv.begin(), inv.end(),
                     [&](const engine::Json& v) { return v.is_string() && v.get<std::string>() == id; });
}

bool listed(const engine::Json& snapshot, std::string_view id, const engine::Json& item, int category,
            std::string_view rarity, bool owned_only) {
  if (!in_category(text_of(item, "slot"), category)) return false;
  if (owned_only && !owned(snapshot, id)) return false;
  return rarity.empty() || text_of(item, "rarity") == rarity;
}

std::string row_text(const engine::Json& snapshot, std::string_view id, const engine::Json& item) {
  return text_of(item, "name") + " · " +
         (owned(snapshot, id) ? std::string("Dimiliki") : text_of(item, "acquisition"));
}

// A missing or unknown currency also counts as Diamond; shortage_text picks the wallet key by the
// same test, so label and balance agree.
std::string_view currency_label(const engine::Json& item) {
  return text_of(item, "currency") == "coin" ? "Koin" : "Diamond";
}

bool available(const engine::Json& item) {
  const engine::Json v = item.is_object() ? item.value("available", engine::Json()) : engine::Json();
  // An explicit boolean wins over the acquisition: a shop item with `available` false cannot be
  // bought.
  if (v.is_boolean()) return v.get<bool>();
  return text_of(item, "acquisition") == "shop";
}

std::string shortage_text(const engine::Json& wallet, const engine::Json& item) {
  const bool coins = text_of(item, "currency") == "coin";
  const int64_t have = whole_of(wallet, coins ? "coins" : "diamonds");
  // An exact balance is enough: 300 coins pay a price of 300.
  if (have >= whole_of(item, "price")) return "";
  return "Saldo " + std::string(currency_label(item)) + " QEV kurang.";
}

std::string purchase_text(const engine::Json& item) {
  return text_of(item, "name") + "  ·  " + std::to_string(whole_of(item, "price")) + " " +
         std::string(currency_label(item));
}

ItemPanel ItemPanel::of(const engine::Json& snapshot, const engine::Json& catalog,
                        const std::string& selected, bool busy, bool pending) {
  ItemPanel p;
  const bool loaded = snapshot.is_object() && !snapshot.empty();
  // Buying, equipping and unequipping wait until a snapshot is loaded and no action is running or
  // unresolved; an unresolved one offers the retry instead.
  const bool ready = !busy && !pending && loaded;
  p.retry = !busy && pending;
  // The hero as equipped: the skin and every slot but the skin and the emote.
  const engine::Json equipped = engine::obj_of(snapshot, "equipped");
  std::string skin_id = text_of(equipped, "skin");
  if (skin_id.empty()) skin_id = "skin:24";
  auto skin_number = [](const std::string& id, int fallback) {
    const std::string piece = piece_of_id(id);
    // At most nine digits are accepted, so the largest value, 999999999, fits an int and std::stoi
    // cannot overflow. "skin:abc" yields the fallback.
    if (piece.empty() || piece.size() > 9 || !std::all_of(piece.begin(), piece.end(), ::isdigit))
      return fallback;
    return std::stoi(piece);
  };
  p.skin = skin_number(skin_id, 24);
  // Outfit values are pieces without their slot: "profile_frame:2" is stored as "2" under
  // profile_frame.
  for (const auto& [slot, v] : equipped.items())
    if (slot != "skin" && slot != "emote" && v.is_string()) p.outfit[slot] = piece_of_id(v.get<std::string>());
  // Without a valid selection the panel keeps the equipped look and the retry flag, with the other
  // buttons off. The contains test must come first, because indexing a const object with a missing
  // key is not allowed.
  if (!catalog.is_object() || !catalog.contains(selected) || !catalog[selected].is_object()) {
    p.description = "Pilih kosmetik untuk melihat detail.";
    return p;
  }
  const engine::Json& item = catalog[selected];
  const std::string slot = text_of(item, "slot");
  const bool is_owned = owned(snapshot, selected);
  const bool current = equipped_in(snapshot, slot) == selected;
  const std::string acquisition = text_of(item, "acquisition");
  const std::string tag = current    ? "Sedang dipakai"
                          : is_owned ? "Dimiliki"
                                     : SkinAcquisition::label(engine::Json{{"acquisition", acquisition}});
  const std::string price =
      std::to_string(whole_of(item, "price")) + " " + std::string(currency_label(item));
  const std::string rarity = text_of(item, "rarity");
  // The price appears just for shop items not yet owned; others show their rarity, or an empty
  // second line without one.
  const std::string second = acquisition == "shop" && !is_owned
                                 ? price
                                 : (rarity.empty() ? std::string()
                                                   : std::string(DataDB::rarity_label(rarity)));
  p.description = text_of(item, "name") + " · " + tag + "\n" + second;
  p.buy = ready && !is_owned && available(item);
  p.equip = ready && is_owned && !current;
  // A skin cannot be taken off, only replaced by equipping another.
  p.unequip = ready && current && slot != "skin";
  // Trying on changes just the preview, so it needs neither ownership nor a ready state.
  p.try_on = true;
  // Laid over the equipped look, so the selected piece replaces the one in its slot and the rest
  // stays. An emote leaves the preview unchanged.
  if (slot == "skin")
    p.skin = skin_number(selected, p.skin);
  else if (slot != "emote")
    p.outfit[slot] = piece_of_id(selected);
  return p;
}

std::string outcome_text(std::string_view outcome) {
  for (const auto& [k, t] : OUTCOMES)
    if (k == outcome) return std::string(t);
  return "Transaksi ditolak.";
}

std::string history_row(const engine::Json& row, const engine::Json& catalog) {
  const engine::Json id_value = row.is_object() ? row.value("item_id", engine::Json()) : engine::Json();
  std::string item;
  if (id_value.is_string()) {
    // The raw id stays as the item's text when the catalog has no name for it.
    item = id_value.get<std::string>();
    if (catalog.is_object() && catalog.contains(item) && catalog[item].is_object() &&
        !text_of(catalog[item], "name").empty())
      item = text_of(catalog[item], "name");
  }
  const engine::Json id = row.is_object() ? row.value("id", engine::Json()) : engine::Json();
  const std::string id_text = id.is_string() ? id.get<std::string>()
                              : id.is_number_integer() ? std::to_string(id.get<int64_t>())
                                                       : std::string();
  // Room for the fixed text and two 64-bit numbers of up to 20 characters each. The plus flag
  // signs gains too: -500 and 0 give "Koin -500  /  Diamond +0".
  char buf[96];
  std::snprintf(buf, sizeof buf, "  ·  Koin %+lld  /  Diamond %+lld\n",
                static_cast<long long>(whole_of(row, "coins_delta")),
                static_cast<long long>(whole_of(row, "diamonds_delta")));
  return "#" + id_text + "  " + text_of(row, "action") + "  " + item + buf;
}

}  // namespace tumblo::economy
