/*
 * Loads the level index and the skin catalogue in the constructor and answers lookups from them.
 * Classic level files are read on demand by get_level, extended, and kept in _level_cache, with
 * _cache_order recording how recently they were used. Packaged JSON is read through
 * _read_packaged, which turns a failure into a line of _load_errors and an empty optional, so
 * callers fall back to empty values. Skin lookups go through _skin_by_id, which stores positions
 * in _skins, so that array must keep its order once the constructor is done.
 */
#include "src/data/data_db.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "src/core/seasonal_visuals.hpp"
#include "src/level/endless_gen.hpp"

namespace tumblo {

using engine::Json;

// The ranges are inclusive and must not overlap, because hero_for_skin returns the first match.
// Ids 54 to 58 fall between Boba and Rumi and belong to no hero. The first row doubles as the
// fallback of hero_by_id.
const std::array<HeroRecord, 6> DataDB::HEROES = {{
    {"Dizo", "cat", "Kucing", 24, 24, 29, "f3a34f", "assets/startup/mascot_24.png",
     "Si bocah ngebut yang sok keren."},
    {"Momo", "bunny", "Kelinci", 30, 30, 35, "f29bb8", "assets/startup/mascot_30.png",
     "Lompatan riang, telinga panjang."},
    {"Pao", "panda", "Panda", 36, 36, 41, "7cc6e8", "assets/startup/mascot_36.png",
     "Bulat, santai, tahan banting."},
    {"Kiko", "fox", "Rubah", 42, 42, 47, "f08a3c", "assets/startup/mascot_42.png",
     "Ekor lebat, senyum jahil."},
    {"Boba", "bear", "Beruang", 48, 48, 53, "b48cf0", "assets/startup/mascot_48.png",
     "Kuat, hangat, selalu siap petualangan."},
    {"Rumi", "raccoon", "Rakun", 59, 59, 59, "8a929f", "assets/startup/mascot_59.png",
     "Rakun kecil yang jahil dan suka mengumpulkan hadiah."},
}};

Json HeroRecord::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["species"] = species;
  j["label"] = label;
  // The three range keys appear together or not at all, so a reader has to test for them before
  // use.
  if (base_skin >= 0) {
    j["base_skin"] = base_skin;
    j["first"] = first;
    j["last"] = last;
  }
  j["color"] = color;
  j["portrait"] = portrait;
  if (!bio.empty()) j["bio"] = bio;
  return j;
}

namespace {

// A static object lets skin() return a reference that outlives the call even for an unknown id.
const Json& empty_object() {
  static const Json empty = Json::object();
  return empty;
}

std::string ascii_lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, so a plain char has to pass
  // through unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

DataDB::DataDB(std::string data_root)
    : engine::Node(std::string(NODE_NAME)),
      _root(data_root.empty() ? engine::data_dir() : std::move(data_root)) {
  // On failure the member keeps its initial empty array, so level_count() is 0 and the index
  // lookups come back empty.
  if (auto index = _read_packaged(LEVEL_INDEX_PATH, true)) _level_index = std::move(*index);
  if (auto skins = _read_packaged(SKINS_PATH, true)) {
    // Entries that are no object with a numeric id cannot be looked up or shown; they are left
    // out so that no screen meets them.
    for (Json& entry : *skins) {
      if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number()) continue;
      _skins.push_back(std::move(entry));
    }
  }
  // Built after the filtering, so the positions are those in _skins and not those in the file.
  // With a repeated id the last entry wins: id 7 at positions 3 and 9 resolves to 9, while skins()
  // still lists both.
  for (size_t i = 0; i < _skins.size(); ++i) _skin_by_id[engine::int_of(_skins[i], "id")] = i;
  // A wrong count is reported but the index stays in use. A missing index file therefore leaves
  // two lines, one for the file and one for the count of 0.
  if (_level_index.size() != EXPECTED_LEVELS) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "level_index.json berisi %d level (diharapkan 30)",
                  static_cast<int>(_level_index.size()));
    _load_errors.emplace_back(buf);
  }
}

DataDB* DataDB::get(const engine::SceneTree& tree) {
  return tree.root() ? tree.root()->get_node_as<DataDB>(NODE_NAME) : nullptr;
}

std::optional<Json> DataDB::_read_packaged(std::string_view rel, bool want_array) {
  const std::string path = engine::join_path(_root, rel);
  if (!engine::is_file(path)) {
    _load_errors.push_back("File hilang: " + std::string(rel));
    return std::nullopt;
  }
  std::optional<Json> parsed;
  if (auto text = engine::read_file(path, engine::MAX_GAME_FILE_BYTES))
    parsed = engine::parse_json(*text);
  // An unreadable file, bad syntax and the wrong top-level type end here with the same message,
  // since parsed stays empty when no text was read.
  if (!parsed || (want_array ? !parsed->is_array() : !parsed->is_object())) {
    _load_errors.push_back("JSON rusak: " + std::string(rel));
    return std::nullopt;
  }
  return parsed;
}

Json DataDB::level_info(int index) const {
  if (index < 0 || index >= level_count()) return Json::object();
  const Json& e = _level_index[static_cast<size_t>(index)];
  return e.is_object() ? e : Json::object();
}

LevelRef DataDB::get_level(int level, int64_t seed) {
  // Endless stages bypass the cache, so asking twice builds two records. The seed matters on this
  // path alone; level 1012 becomes generate(12, seed).
  if (level >= 1000)
    return std::make_shared<const LevelData>(EndlessGen::generate(level - 1000, seed));
  auto hit = _level_cache.find(level);
  if (hit != _level_cache.end()) {
    // Moves the level to the back as the most recently used. Each cached level must stand in
    // _cache_order exactly once, otherwise the eviction below would drop the wrong record.
    _cache_order.remove(level);
    _cache_order.push_back(level);
    return hit->second;
  }
  // Shared by the failure paths below. Failures are not cached, so asking again for a broken level
  // tries the file again and adds another error line.
  static const LevelRef empty = std::make_shared<const LevelData>(Json::object());
  if (level < 0) return empty;
  char rel[40];
  // File names count from 1 with at least two digits: level 0 reads 01.json and level 29 reads
  // 30.json.
  std::snprintf(rel, sizeof rel, "data/levels/%02d.json", level + 1);
  // Counted before the attempt, so a missing file raises the number too.
  ++_level_reads;
  std::optional<Json> file = _read_packaged(rel, false);
  if (!file) return empty;
  if (file->empty()) {
    // An empty object holds no level: as broken as no JSON for the screens that ask.
    _load_errors.push_back("JSON rusak: " + std::string(rel));
    return empty;
  }
  LevelRef extended =
      std::make_shared<const LevelData>(EndlessGen::extend(std::move(*file), level));
  _level_cache[level] = extended;
  _cache_order.push_back(level);
  // The new level is already at the back, so the front is the oldest. After levels 0 to 7, asking
  // for 0 again and then for 8 drops level 1. A holder of the dropped LevelRef keeps its record
  // alive.
  while (_cache_order.size() > CACHE_SIZE) {
    _level_cache.erase(_cache_order.front());
    _cache_order.pop_front();
  }
  return extended;
}

std::vector<int> DataDB::levels_in_world(int world) const {
  std::vector<int> out;
  // The default of -1 keeps an entry without a world out of world 0, whereas world_of reports 0
  // for the same entry.
  for (int i = 0; i < level_count(); ++i)
    if (engine::int_of(_level_index[static_cast<size_t>(i)], "world", -1) == world)
      out.push_back(i);
  return out;
}

int DataDB::world_of(int index) const {
  return static_cast<int>(engine::int_of(level_info(index), "world", 0));
}

DifficultyInfo DataDB::difficulty(int index) {
  // Goes through the cache, so rating a level may read its file and push another level out.
  LevelRef level = get_level(index);
  DifficultyInfo info;
  if (!level->is_object() || level->empty()) {
    // The other fields keep their defaults, so an empty level still reports one star with score 0.
    info.label = "?";
    return info;
  }
  info.score = level_difficulty_score(*level);
  info.stars = level_difficulty_stars(info.score);
  static constexpr std::array<const char*, 4> LABELS = {"Mudah", "Sedang", "Sulit", "Sangat Sulit"};
  // Relies on level_difficulty_stars staying within 1 to 4, the four positions of LABELS.
  info.label = LABELS[static_cast<size_t>(info.stars - 1)];
  return info;
}

std::string DataDB::objective_text(const LevelData& level) {
  Json objective = engine::obj_of(level, "objective");
  if (objective.empty()) return "Capai garis finis.";
  // The namespace is spelled out because the member level_count() would otherwise hide the free
  // function.
  const int points = tumblo::level_count(objective, "points");
  const std::string label = ascii_lower(engine::str_of(objective, "label"));
  char buf[256];
  if (engine::str_of(objective, "mode") == "pad")
    std::snprintf(buf, sizeof buf, "Tahan %d pelat %s sampai penuh, lalu capai gerbang finis.",
                  points, label.c_str());
  else
    std::snprintf(buf, sizeof buf, "Sentuh %d %s untuk membuka gerbang finis.", points,
                  label.c_str());
  return buf;
}

// The reference points into _skins or to the static empty object, so it must not be kept beyond
// the life of this DataDB.
const Json& DataDB::skin(int64_t id) const {
  auto it = _skin_by_id.find(id);
  return it == _skin_by_id.end() ? empty_object() : _skins[it->second];
}

std::string DataDB::skin_rarity(int64_t id) const {
  return engine::str_of(skin(id), "rarity", "klasik");
}

std::string DataDB::skin_currency(int64_t id) const {
  return engine::str_of(skin(id), "currency", "coin");
}

bool DataDB::skin_can_purchase(int64_t id) const {
  return SkinAcquisition::can_buy(skin(id));
}

std::string DataDB::skin_acquisition_label(int64_t id) const {
  return SkinAcquisition::label(skin(id));
}

std::optional<HeroRecord> DataDB::hero_for_skin(int64_t id) {
  // Checked before the cast to int, where a large id could wrap into a hero's range: 4294967320
  // would turn into 24 and pass as Dizo.
  if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
    return std::nullopt;
  const int base = SeasonalVisuals::base_skin(static_cast<int>(id));
  for (const HeroRecord& h : HEROES)
    if (base >= h.first && base <= h.last) return h;
  return std::nullopt;
}

const HeroRecord& DataDB::hero_by_id(std::string_view hero_id) {
  for (const HeroRecord& h : HEROES)
    if (h.id == hero_id) return h;
  return HEROES[0];
}

Json DataDB::skins_for_hero(std::string_view hero_id) const {
  Json out = Json::array();
  // The type test guards the string conversion. An entry whose "hero" is not a string appears
  // neither here nor in classic_skins, which looks at the presence of the key.
  for (const Json& e : _skins)
    if (e.contains("hero") && e["hero"].is_string() && e["hero"].get<std::string>() == hero_id)
      out.push_back(e);
  return out;
}

Json DataDB::classic_skins() const {
  Json out = Json::array();
  for (const Json& e : _skins)
    if (!e.contains("hero")) out.push_back(e);
  return out;
}

std::string_view DataDB::rarity_label(std::string_view rarity) {
  for (size_t i = 0; i < RARITY_ORDER.size(); ++i)
    if (RARITY_ORDER[i] == rarity) return RARITY_LABEL[i];
  return RARITY_LABEL[0];
}

}  // namespace tumblo
