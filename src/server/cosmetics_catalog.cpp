/*
 * Fills the item table from the game's catalogue at construction and takes skin ids from a JSON
 * file on request; lookups then use only these sets.
 */
#include "src/server/cosmetics_catalog.hpp"

#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "src/data/catalog.hpp"

namespace tumblo::server {
namespace {

// The outfit item table of the game's catalogue (item ids per slot, "none" first).
std::map<std::string, std::set<std::string>, std::less<>> outfit_items() {
  std::map<std::string, std::set<std::string>, std::less<>> items;
  for (const auto& slot : Catalog::SLOTS)
    for (const CatalogItem& row : Catalog::items_for_slot(slot.id))
      items[std::string(slot.id)].insert(row.id);
  return items;
}

}  // namespace

CosmeticsCatalog::CosmeticsCatalog() : _items(outfit_items()) {}

bool CosmeticsCatalog::load_skins(const std::string& path) {
  auto text = engine::read_file(path);
  if (!text) return false;
  // Text that fails to parse becomes a null value here, which the array test below refuses.
  auto j = engine::parse_json(*text).value_or(engine::Json());
  if (j.is_discarded() || !j.is_array()) return false;
  // Entries without a numeric id are passed over, and ids join those already held.
  for (const auto& e : j)
    if (e.is_object() && e.contains("id") && e["id"].is_number())
      _skins.insert(engine::to_int(e["id"]));
  return true;
}

bool CosmeticsCatalog::knows_item(std::string_view slot, std::string_view item) const {
  auto it = _items.find(slot);
  // An unknown slot is refused before the "none" rule, so "none" passes for listed slots only.
  if (it == _items.end()) return false;
  return item == "none" || it->second.count(std::string(item)) > 0;
}

}  // namespace tumblo::server
