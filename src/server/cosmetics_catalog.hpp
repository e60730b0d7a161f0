#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace tumblo::server {

/// The cosmetics a client may announce: skin ids of the packaged skin catalogue and the outfit
/// items per slot.
class CosmeticsCatalog {
 public:
  /// An empty catalogue (no skins, the packaged outfit table).
  CosmeticsCatalog();
  /// Reads the skin ids of a skin catalogue file (a JSON array of entries with a whole `id`);
  /// false when the file is missing or not such an array (the catalogue keeps no skins then).
  bool load_skins(const std::string& path);
  /// Adds one skin id.
  void add_skin(int64_t id) { _skins.insert(id); }
  /// Replaces the items of `slot`.
  void set_items(const std::string& slot, std::set<std::string> items) {
    _items[slot] = std::move(items);
  }
  /// True when the skin catalogue holds `id`.
  bool knows_skin(int64_t id) const { return _skins.count(id) > 0; }
  /// True when `item` is listed for `slot` ("none" counts as listed for every known slot).
  bool knows_item(std::string_view slot, std::string_view item) const;
  /// Number of known skins.
  size_t skin_count() const { return _skins.size(); }

 private:
  std::set<int64_t> _skins;
  std::map<std::string, std::set<std::string>, std::less<>> _items;
};

}  // namespace tumblo::server
