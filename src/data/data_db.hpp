#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/io/json.hpp"
#include "src/core/emotes.hpp"
#include "src/data/catalog.hpp"
#include "src/level/level_data.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

/// One of the six named heroes.
struct HeroRecord {
  std::string id;        ///< Hero id ("Dizo", ...), also the "hero" of its skins.
  std::string species;   ///< Species name ("cat", "bunny", ...).
  std::string label;     ///< Display name of the species.
  int base_skin = -1;    ///< The hero's base skin id (-1 for the fallback record).
  int first = -1;        ///< First skin id of the hero's range (inclusive).
  int last = -1;         ///< Last skin id of the hero's range (inclusive).
  std::string color;     ///< Colour, six hex digits.
  std::string portrait;  ///< Packaged portrait picture.
  std::string bio;       ///< Short description.
  /// The record as a dictionary with the keys of the hero table.
  engine::Json to_json() const;
};

/// Difficulty rating of a classic level.
struct DifficultyInfo {
  double score = 0.0;  ///< Weighted count of dangers.
  int stars = 1;       ///< 1 to 4.
  std::string label;   ///< "Mudah", "Sedang", "Sulit", "Sangat Sulit" ("?" for an empty level).
};

/// A level record handed out by DataDB: shared, and read-only for every holder.
using LevelRef = std::shared_ptr<const LevelData>;

/// The game's read-only content: classic worlds, heroes, rarities, the skin catalogue, outfit
/// items, emotes and the thirty classic levels behind a cache of eight. Reads its two packaged
/// files when created; every failure is a line in load_errors, never a stop.
class DataDB : public engine::Node {
 public:
  /// Name of the service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "DataDB";
  /// Number of classic levels the index should hold.
  static constexpr int EXPECTED_LEVELS = 30;
  /// Most classic levels kept in the cache.
  static constexpr size_t CACHE_SIZE = 8;
  /// Packaged path of the level index.
  static constexpr std::string_view LEVEL_INDEX_PATH = "data/level_index.json";
  /// Packaged path of the skin catalogue.
  static constexpr std::string_view SKINS_PATH = "data/skins.json";

  /// Classic world titles, world 0 to 4.
  static constexpr std::array<std::string_view, 5> WORLDS = {
      "MOONLIT RUINS", "CLOCKWORK MADNESS", "HAUNTED CATACOMBS", "LAVA CHAOS", "THE TROLL KINGDOM"};
  /// Classic world taglines, world 0 to 4.
  static constexpr std::array<std::string_view, 5> WORLD_DESC = {
      "Bulan indah. Lantainya belum tentu.", "Dengarkan ritmenya, hindari gergajinya.",
      "Tidak semua yang terlihat itu nyata.", "Tetap tenang. Semuanya sedang terbakar.",
      "Satu kerajaan. Seribu alasan untuk meong."};
  /// Classic world colours, six hex digits.
  static constexpr std::array<std::string_view, 5> WORLD_COLORS = {"72d65f", "ffc845", "a98bff",
                                                                   "ff8b5c", "ff86b6"};
  /// Rarity keys, lowest first.
  static constexpr std::array<std::string_view, 7> RARITY_ORDER = {
      "klasik", "common", "rare", "special", "epic", "legend", "mythic"};
  /// Rarity labels, in RARITY_ORDER.
  static constexpr std::array<std::string_view, 7> RARITY_LABEL = {
      "KLASIK", "BIASA", "LANGKA", "SPESIAL", "EPIK", "LEGENDA", "MITOS"};
  /// Rarity colours, in RARITY_ORDER.
  static constexpr std::array<std::string_view, 7> RARITY_COLOR = {
      "a89a86", "8fb87a", "5aa9e6", "3cc4b0", "a979e8", "f2b33d", "ff6fae"};
  /// Outfit slots of the costume group.
  static constexpr std::array<std::string_view, 4> COSTUME_SLOTS = {"hat", "body", "glasses",
                                                                    "head"};
  /// Outfit slots of the accessory group.
  static constexpr std::array<std::string_view, 2> ACCESSORY_SLOTS = {"wings", "backpack"};
  /// Outfit slots of the effect group.
  static constexpr std::array<std::string_view, 2> EFFECT_SLOTS = {"trail", "jump_fx"};
  /// The six named heroes, in order.
  static const std::array<HeroRecord, 6> HEROES;
  /// The portrait shown for a hero without one, or when its picture is missing: the first hero's.
  static constexpr std::string_view DEFAULT_PORTRAIT = "assets/startup/mascot_24.png";

  /// Reads the level index and the skin catalogue below `data_root` (the packaged data root,
  /// engine::data_dir() by default).
  explicit DataDB(std::string data_root = {});

  /// The service in `tree` (the root's child "DataDB"), or null when it does not exist.
  static DataDB* get(const engine::SceneTree& tree);

  // Classic levels.
  /// Number of level index entries.
  int level_count() const { return static_cast<int>(_level_index.size()); }
  /// The index entry {"world", "name"} of a 0-based level, {} outside the index.
  engine::Json level_info(int index) const;
  /// The index entries as read.
  const engine::Json& level_index() const { return _level_index; }
  /// A classic level (0-29, extended and cached; the same object while cached) or, from 1000 up,
  /// a new endless stage generate(level − 1000, seed). An empty record when a file is missing or
  /// holds no non-empty object. Holders may keep it; nobody can write into it.
  LevelRef get_level(int level, int64_t seed = 0);
  /// The level indices whose entry has `world`, in index order.
  std::vector<int> levels_in_world(int world) const;
  /// The entry's world, 0 when missing.
  int world_of(int index) const;
  /// Difficulty of a level from its dangers, length, world, objective and boss.
  DifficultyInfo difficulty(int index);
  /// The briefing sentence of a level's objective.
  static std::string objective_text(const LevelData& level);
  /// Number of level files read from disk so far (the cache keeps this low).
  int level_reads() const { return _level_reads; }

  // Skins.
  /// The catalogue entries, in file order (duplicates kept).
  const engine::Json& skins() const { return _skins; }
  /// The entry of a skin id, {} when the catalogue does not know it.
  const engine::Json& skin(int64_t id) const;
  /// The rarity key of a skin, "klasik" by default.
  std::string skin_rarity(int64_t id) const;
  /// The currency of a skin, "coin" by default.
  std::string skin_currency(int64_t id) const;
  /// True when the skin is sold in the shop.
  bool skin_can_purchase(int64_t id) const;
  /// The label of how the skin is obtained.
  std::string skin_acquisition_label(int64_t id) const;
  /// The hero whose skin range holds the skin (seasonal skins mapped to their base first).
  static std::optional<HeroRecord> hero_for_skin(int64_t id);
  /// The hero of an id, the first hero ("Dizo") when not found.
  static const HeroRecord& hero_by_id(std::string_view hero_id);
  /// The entries whose "hero" is `hero_id`, in catalogue order.
  engine::Json skins_for_hero(std::string_view hero_id) const;
  /// The entries without a "hero" key, in catalogue order.
  engine::Json classic_skins() const;
  /// The label of a rarity key, "KLASIK" for an unknown key.
  static std::string_view rarity_label(std::string_view rarity);

  // Outfit items and emotes.
  /// The label of a slot, else its name in capitals.
  static std::string slot_label(std::string_view slot) { return Catalog::slot_label(slot); }
  /// The rows of a slot, empty for an unknown slot.
  static const std::vector<CatalogItem>& items_for_slot(std::string_view slot) {
    return Catalog::items_for_slot(slot);
  }
  /// The display name of an item, else the item id.
  static std::string item_name(std::string_view slot, std::string_view item) {
    return Catalog::item_name(slot, item);
  }
  /// The coin price of an item, -1 when not listed for the slot.
  static int64_t item_price(std::string_view slot, std::string_view item) {
    return Catalog::item_price(slot, item);
  }
  /// The emote table.
  static const std::array<EmoteEntry, 12>& emotes() { return Emotes::EMOTES; }
  /// The soundboard table.
  static const std::array<EmoteEntry, 8>& emote_sounds() { return Emotes::SOUNDS; }
  /// The row of an emote or clip id (a free fallback row for unknown ids).
  static EmoteEntry emote_info(std::string_view id) { return Emotes::info(id); }
  /// True when the id is a soundboard clip.
  static bool is_sound_id(std::string_view id) { return Emotes::is_sound_id(id); }

  /// Problems met while reading packaged data, in the order they arose.
  const std::vector<std::string>& load_errors() const { return _load_errors; }

 private:
  std::optional<engine::Json> _read_packaged(std::string_view rel, bool want_array);

  std::string _root;
  engine::Json _level_index = engine::Json::array();
  engine::Json _skins = engine::Json::array();
  std::map<int64_t, size_t> _skin_by_id;  // id → position in _skins
  std::map<int, LevelRef> _level_cache;
  std::list<int> _cache_order;  // least recently used first
  std::vector<std::string> _load_errors;
  int _level_reads = 0;
};

}  // namespace tumblo
