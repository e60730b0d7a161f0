/*
 * Keeps a player's progress through a fixed run of levels and serves the world list and level
 * data. Progress is a map from level key to best result, and the highest playable level is derived
 * from the map's size alone, so the cleared levels must form an unbroken run from the first.
 * Loading, finishing a level and merging a cloud snapshot each keep that run intact. The latter
 * two build a changed copy of the map and pass it to one write routine, which replaces the state
 * in memory only once the file on disk is in place.
 */
#include "src/campaign/campaign.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"

namespace tumblo {

using engine::Json;

namespace {

// Whole part of a number read back from a file (truncated toward zero).
int whole(const Json& v) {
  // Clamping before the narrowing cast keeps a huge number from wrapping into a valid one:
  // 4294967297 would otherwise become 1 and pass as a star count.
  return static_cast<int>(std::clamp<int64_t>(engine::to_int(v, -1), INT32_MIN, INT32_MAX));
}

std::string absolute(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

}  // namespace

CampaignWorld CampaignWorld::from_json(const Json& row) {
  CampaignWorld w;
  w.world_id = static_cast<int>(engine::int_of(row, "world_id", 0));
  w.slug = engine::str_of(row, "slug");
  w.name = engine::str_of(row, "name");
  w.tagline = engine::str_of(row, "tagline");
  const Json colors = engine::obj_of(row, "colors");
  w.accent = engine::str_of(colors, "accent");
  w.base = engine::str_of(colors, "base");
  w.light = engine::str_of(colors, "light");
  w.primary_mechanic = engine::str_of(row, "primary_mechanic");
  w.primary_hazard = engine::str_of(row, "primary_hazard");
  return w;
}

Campaign::Campaign(const engine::Args& args, std::string root)
    : engine::Node(std::string(NODE_NAME)),
      _root(root.empty() ? engine::data_path(ROOT) : std::move(root)) {
  // Later paths are built by plain concatenation, so the root must end in a slash.
  if (!_root.empty() && _root.back() != '/') _root += '/';
  for (const Json& row : engine::arr_of(read_json(_root + "world_catalog_30.json"), "worlds"))
    if (row.is_object()) _worlds.push_back(CampaignWorld::from_json(row));
  _save_path = save_path_from_args(args);
  reload_progress();
}

std::string Campaign::save_path_from_args(const engine::Args& args) {
  std::string path = engine::user_path(SAVE_FILE);
  for (const std::string& a : args.all())
    if (a.starts_with(SAVE_ARG)) path = a.substr(SAVE_ARG.size());
  return path;
}

Campaign* Campaign::get(const engine::SceneTree& tree) {
  return tree.root() ? tree.root()->get_node_as<Campaign>(NODE_NAME) : nullptr;
}

std::string Campaign::key(int number) {
  // Out-of-range numbers are clamped, not refused, so callers must check the range first or they
  // get the key of level 1 or 300. Example: 11 gives 1 + 10 / 10 = 2 and 1 + 10 % 10 = 1, so
  // "W02-L01".
  const int n = std::clamp(number, 1, TOTAL);
  char buf[16];
  std::snprintf(buf, sizeof buf, "W%02d-L%02d", 1 + (n - 1) / PER_WORLD, 1 + (n - 1) % PER_WORLD);
  return buf;
}

Json Campaign::read_json(const std::string& path) {
  std::optional<Json> v = engine::read_json(path);
  return v && v->is_object() ? std::move(*v) : Json::object();
}

const LevelEnricher& Campaign::_enricher() const {
  // Built on the first level request and kept for the object's life, so later edits to the
  // overrides file are not picked up. A file that does not exist counts as no overrides and logs
  // nothing.
  if (!_enricher_cache) {
    const std::string path = _root + "layout_overrides.json";
    std::optional<Json> v = engine::read_json(path);
    if (engine::exists(path) && !(v && v->is_object()))
      engine::print_line("Campaign: layout_overrides.json bukan objek JSON, diabaikan.");
    _enricher_cache.emplace(LayoutOverrides::from_json(v ? *v : Json::object()));
  }
  return *_enricher_cache;
}

Json Campaign::level(int number) const {
  if (number < 1 || number > TOTAL) return Json::object();
  char rel[48];
  std::snprintf(rel, sizeof rel, "levels/world_%02d/level_%02d.json", 1 + (number - 1) / PER_WORLD,
                1 + (number - 1) % PER_WORLD);
  Json file = read_json(_root + rel);
  if (file.empty()) return file;
  return _enricher().enrich(file);
}

std::optional<std::map<std::string, CampaignRecord>> Campaign::parse_records(
    std::string_view text) {
  std::optional<Json> v = engine::parse_json(text);
  if (!v || !v->is_object()) return std::nullopt;
  auto version = v->find("version");
  if (version == v->end() || !version->is_number() || version->get<double>() != SAVE_VERSION)
    return std::nullopt;
  auto recs = v->find("records");
  if (recs == v->end() || !recs->is_object() || recs->size() > static_cast<size_t>(TOTAL))
    return std::nullopt;
  std::map<std::string, CampaignRecord> out;
  const int count = static_cast<int>(recs->size());
  // With `count` entries, the keys of levels 1 to `count` must all be present, which rules out
  // both gaps and foreign keys. Three records for levels 1, 2 and 4 fail at key(3), and the whole
  // text is rejected.
  for (int i = 1; i <= count; ++i) {
    auto it = recs->find(key(i));
    if (it == recs->end() || !it->is_object()) return std::nullopt;
    auto s = it->find("stars"), b = it->find("best"), c = it->find("coins");
    if (s == it->end() || b == it->end() || c == it->end()) return std::nullopt;
    if (!s->is_number() || !b->is_number() || !c->is_number()) return std::nullopt;
    const int stars = whole(*s);
    const double best = b->get<double>();
    const int coins = whole(*c);
    // Written as !(best > 0) so that NaN is refused as well.
    if (stars < 1 || stars > 3 || !(best > 0) || !std::isfinite(best) || coins < 0)
      return std::nullopt;
    out[key(i)] = CampaignRecord{stars, best, coins};
  }
  return out;
}

std::string Campaign::records_text(const std::map<std::string, CampaignRecord>& records) {
  // Starts as an object so that an empty map is written as {}, which parse_records accepts.
  Json recs = Json::object();
  for (const auto& [k, r] : records)
    recs[k] = Json{{"stars", r.stars}, {"best", r.best}, {"coins", r.coins}};
  return engine::dump_json(Json{{"version", SAVE_VERSION}, {"records", std::move(recs)}});
}

void Campaign::reload_progress() {
  _records.clear();
  _recovered = false;
  _main_text.clear();
  // The main file is tried first; the backup is used only when the main one cannot be read or
  // fails validation. If both fail, the records stay empty and level 1 is the only one unlocked.
  const std::string paths[2] = {_save_path, _save_path + ".bak"};
  for (int i = 0; i < 2; ++i) {
    std::optional<std::string> text = engine::read_file(paths[i], engine::MAX_GAME_FILE_BYTES);
    if (!text) continue;
    if (auto recs = parse_records(*text)) {
      _records = std::move(*recs);
      _recovered = i == 1;
      if (i == 0) _main_text = std::move(*text);
      break;
    }
  }
  // The next level after the cleared run is playable: 12 records unlock level 13, and 300 records
  // stay at 300.
  _unlocked = std::min(TOTAL, record_count() + 1);
}

// Writes the new text to a temporary file, refreshes the backup, then renames the temporary file
// over the main one. A failure at any step returns false with the records in memory unchanged.
bool Campaign::_write_records(const std::map<std::string, CampaignRecord>& next) {
  const std::string folder = engine::parent_path(_save_path);
  if (!folder.empty()) engine::make_dirs(folder);
  std::string text = records_text(next);
  if (!engine::write_file(_save_path + ".tmp", text)) return false;
  const std::string main = absolute(_save_path);
  const std::string tmp = main + ".tmp", bak = main + ".bak", bak_tmp = main + ".bak.tmp";
  // On the first save there is no older text to keep, so the backup is made from the new one.
  if (!engine::exists(bak) && !engine::exists(main)) {
    if (!engine::copy_file(tmp, bak_tmp) || !engine::rename_file(bak_tmp, bak)) return false;
  } else if (!_recovered && engine::exists(main)) {
    // The text this service last read or wrote is known valid; anything else is checked.
    std::optional<std::string> current = engine::read_file(main, engine::MAX_GAME_FILE_BYTES);
    // Only valid text may replace the backup. After a recovery this branch is skipped altogether,
    // because the backup is then the copy the records were loaded from.
    if (current && ((!_main_text.empty() && *current == _main_text) || parse_records(*current))) {
      if (!engine::copy_file(main, bak_tmp) || !engine::rename_file(bak_tmp, bak)) return false;
    }
  }
  if (!engine::rename_file(tmp, main)) return false;
  _records = next;
  _main_text = std::move(text);
  _recovered = false;
  _unlocked = std::min(TOTAL, record_count() + 1);
  return true;
}

Json Campaign::finish(int number, int stars, double seconds, int coins) {
  // Refusing levels above the unlocked one is what keeps the cleared run free of gaps.
  if (number < 1 || number > _unlocked || !(seconds > 0)) return Json::object();
  const std::string k = key(number);
  auto old = _records.find(k);
  const bool had = old != _records.end();
  // Pays only coins beyond the earlier best, plus 20 for a first clear. A first clear with 12
  // coins earns 32, a replay with 15 earns 3, and one with 9 earns 0.
  const int earned = std::max(0, coins - (had ? old->second.coins : 0)) + (had ? 0 : 20);
  std::map<std::string, CampaignRecord> next = _records;
  CampaignRecord r;
  r.stars = std::clamp(had ? std::max(stars, old->second.stars) : stars, 1, 3);
  r.best = had ? std::min(seconds, old->second.best) : seconds;
  r.coins = std::max(coins, had ? old->second.coins : 0);
  next[k] = r;
  if (!_write_records(next)) return Json::object();
  return Json{{"coins", earned}, {"best_time", r.best}};
}

Json Campaign::cloud_records() const {
  Json out = Json::object();
  for (const auto& [k, r] : _records) out[k] = Json{{"stars", r.stars}, {"best", r.best}};
  return out;
}

// Each field keeps the better of the two sides, and local levels past the end of the snapshot
// stay. Since both sides are runs from level 1, the result is one too: 5 local and 8 cloud levels
// give 8.
bool Campaign::merge_cloud_records(const Json& snapshot) {
  if (!snapshot.is_object() || snapshot.size() > static_cast<size_t>(TOTAL)) return false;
  std::map<std::string, CampaignRecord> next = _records;
  const int count = static_cast<int>(snapshot.size());
  for (int i = 1; i <= count; ++i) {
    const std::string k = key(i);
    auto it = snapshot.find(k);
    if (it == snapshot.end() || !it->is_object() || it->size() != 2) return false;
    auto s = it->find("stars"), b = it->find("best");
    if (s == it->end() || b == it->end() || !s->is_number() || !b->is_number()) return false;
    const double sv = s->get<double>(), bv = b->get<double>();
    if (!(sv == 1.0 || sv == 2.0 || sv == 3.0)) return false;
    if (!std::isfinite(bv) || !(bv > 0) || bv > CLOUD_BEST_MAX) return false;
    auto local = _records.find(k);
    CampaignRecord r;
    if (local == _records.end()) {
      // Snapshots carry no coins, so the record starts at 0. A later finish of this level with 12
      // coins pays 12, without the first-clear bonus.
      r = CampaignRecord{static_cast<int>(sv), bv, 0};
    } else {
      r.stars = std::max(static_cast<int>(sv), local->second.stars);
      r.best = std::min(bv, local->second.best);
      r.coins = local->second.coins;
    }
    next[k] = r;
  }
  if (next == _records) return true;
  return _write_records(next);
}

int Campaign::active_world() const {
  // Unlocked level 10 gives 1 + 9 / 10 = 1, and level 11 gives world 2.
  return std::clamp(1 + (_unlocked - 1) / PER_WORLD, 1, WORLDS);
}

bool Campaign::world_unlocked(int world) const {
  return (world - 1) * PER_WORLD < _unlocked;
}

int Campaign::world_done(int world) const {
  // Needed because key() clamps: world 31 would otherwise count level 300 ten times.
  if (world < 1 || world > WORLDS) return 0;
  int done = 0;
  for (int l = 1; l <= PER_WORLD; ++l) done += _records.count(key((world - 1) * PER_WORLD + l));
  return done;
}

int Campaign::world_stars(int world) const {
  if (world < 1 || world > WORLDS) return 0;
  int sum = 0;
  for (int l = 1; l <= PER_WORLD; ++l) {
    auto it = _records.find(key((world - 1) * PER_WORLD + l));
    if (it != _records.end()) sum += it->second.stars;
  }
  return sum;
}

int Campaign::total_stars() const {
  int sum = 0;
  for (const auto& [k, r] : _records) sum += r.stars;
  return sum;
}

}  // namespace tumblo
