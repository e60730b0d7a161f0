/*
 * Answers lookups on a fixed table of outfit items and decides how a skin entry may be obtained.
 * Item queries go through one table, where an unknown slot reads as an empty list and an unknown
 * item falls back to its own id as name and -1 as price. Skin queries all rest on one
 * classification of the JSON entry, so a change there alters buying, the daily spin and the label
 * together.
 */
#include "src/data/catalog.hpp"

#include <cctype>
#include <map>

namespace tumblo {

namespace {

using ItemTable = std::map<std::string, std::vector<CatalogItem>, std::less<>>;

// Built on first use and never changed, so references and pointers to its rows stay valid. The
// transparent comparator lets a string_view be looked up without building a string.
const ItemTable& items() {
  static const ItemTable table = {
      {"hat",
       {{"none", "Tanpa topi", 0},
        {"cap", "Little Cap", 40},
        {"crown", "Tiny Crown", 80},
        {"wizard", "Moon Hat", 80},
        {"pirate", "Captain Hat", 80},
        {"dino", "Dino Hood", 90},
        {"helmet", "Space Helmet", 90},
        {"samurai", "Kabuto", 90}}},
      {"body",
       {{"none", "Kostum bawaan", 0},
        {"hoodie", "Cozy Hoodie", 60},
        {"cape", "Star Cape", 60},
        {"royal", "Royal Robe", 90},
        {"armor", "Tiny Armor", 90},
        {"space", "Space Suit", 90},
        {"ninja", "Ninja Wrap", 80}}},
      {"glasses",
       {{"none", "Tanpa kacamata", 0},
        {"round", "Round Frames", 40},
        {"sunglasses", "Cool Shades", 50},
        {"heart", "Love Lens", 60},
        {"eyepatch", "Eye Patch", 40}}},
      {"head",
       {{"none", "Tanpa aksesori", 0},
        {"ribbon", "Lucky Ribbon", 40},
        {"flower", "Moon Flower", 40},
        {"headband", "Rage Band", 50},
        {"headphones", "Gamer Headset", 70}}},
      {"wings",
       {{"none", "Tanpa sayap", 0},
        {"angel", "Angel Wings", 95},
        {"bat", "Demon Bat Wings", 100},
        {"fairy", "Fairy Butterfly", 110},
        {"phoenix", "Ridazov Avaru Dedar", 150}}},
      {"backpack",
       {{"none", "Tanpa tas", 0},
        {"adventure", "Adventure Pack", 60},
        {"rocket", "Pocket Rocket", 90},
        {"gamer", "Gamer Pack", 70}}},
      {"trail",
       {{"none", "Tanpa jejak", 0},
        {"stars", "Star Steps", 60},
        {"sparkles", "Lime Sparkles", 60},
        {"hearts", "Heart Steps", 70},
        {"rainbow", "Rainbow Steps", 90}}},
      {"jump_fx",
       {{"none", "Tanpa partikel", 0},
        {"stars", "Star Pop", 60},
        {"hearts", "Heart Pop", 70},
        {"sparkles", "Sparkle Pop", 60}}},
  };
  return table;
}

// Item ids are unique only within a slot: "stars" is "Star Steps" under "trail" but "Star Pop"
// under "jump_fx", so the slot must always be given.
const CatalogItem* find_item(std::string_view slot, std::string_view item) {
  for (const CatalogItem& row : Catalog::items_for_slot(slot))
    if (row.id == item) return &row;
  return nullptr;
}

}  // namespace

const std::vector<CatalogItem>& Catalog::items_for_slot(std::string_view slot) {
  static const std::vector<CatalogItem> none;
  auto it = items().find(slot);
  return it == items().end() ? none : it->second;
}

std::string Catalog::slot_label(std::string_view slot) {
  for (const Slot& s : SLOTS)
    if (s.id == slot) return std::string(s.label);
  std::string upper(slot);
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string Catalog::item_name(std::string_view slot, std::string_view item) {
  const CatalogItem* row = find_item(slot, item);
  return row ? row->name : std::string(item);
}

// -1 means not found and differs from 0, the price of "none"; test for it before using the result
// as an amount.
int64_t Catalog::item_price(std::string_view slot, std::string_view item) {
  const CatalogItem* row = find_item(slot, item);
  return row ? row->price : -1;
}

int Catalog::ownable_count() {
  int n = 0;
  // The comparison adds 1 for each row except "none", so the eight "hat" rows count as 7. The walk
  // follows SLOTS, so a table slot absent there adds nothing.
  for (const Slot& s : SLOTS)
    for (const CatalogItem& row : items_for_slot(s.id)) n += row.id != "none";
  return n;
}

std::string SkinAcquisition::kind(const engine::Json& entry) {
  // Must come before the key lookup: an empty object has no "acquisition" either and would
  // otherwise count as "shop" and become buyable.
  if (!entry.is_object() || entry.empty()) return "unavailable";
  auto it = entry.find("acquisition");
  if (it == entry.end()) return "shop";
  if (!it->is_string()) return "unavailable";
  const std::string k = it->get<std::string>();
  // Only kinds listed in LABELS pass, so a misspelt or new kind without a row there ends as
  // "unavailable" and can't be bought.
  for (const Kind& row : LABELS)
    if (row.kind == k) return k;
  return "unavailable";
}

bool SkinAcquisition::can_buy(const engine::Json& entry) {
  return kind(entry) == "shop";
}

bool SkinAcquisition::daily_spin_allowed(const engine::Json& entry) {
  return kind(entry) == "shop";
}

std::string SkinAcquisition::label(const engine::Json& entry) {
  std::string k = kind(entry);
  // The kind may have no row in LABELS, since "shop" and "unavailable" are also returned without
  // consulting it; the fixed text covers that case.
  for (const Kind& row : LABELS)
    if (row.kind == k) return std::string(row.label);
  return "Belum tersedia";
}

}  // namespace tumblo
