/*
 * Turns an arenas JSON document into LocalArenaDef values, checking records against key tables on
 * the way. Control runs from load_arena_maps through parse_arena_maps to parse_arena_map, which
 * asks obstacle_fault, rule_fault and falling_fault about nested records. Faults travel as
 * strings: a key name means reject, an empty string means keep. A fault in a map's own required
 * keys or its time drops the whole map, while a fault in a nested record drops just that record.
 */
#include "src/arena/config/arena_map.hpp"

#include <cmath>
#include <map>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"

namespace tumblo::arena {
namespace {

using engine::Json;

// One table row. The views point at string literals, so they stay valid for the whole run; a row
// built from temporary strings would dangle.
struct KindKeys {
  std::string_view type;
  std::vector<std::string_view> required;  // keys without a default
  std::vector<std::string_view> positive;  // keys that must be above 0
};

// Keys each obstacle kind needs; the rest have defaults.
const std::vector<KindKeys> OBSTACLE_KEYS = {
    {"swing_hammer", {"length", "period", "amp"}, {"period"}},
    {"rotating_bar", {"length", "speed"}, {}},
    {"moving_platform", {"x", "y", "to_x", "to_y", "speed"}, {}},
    {"conveyor", {"w", "speed"}, {}},
    {"steam_vent", {"period", "active", "power"}, {"period"}},
    {"spike_trap", {"period", "up"}, {"period"}},
    {"laser", {"len", "on", "off", "warning"}, {}},
    {"cannon", {"dir", "interval", "flight"}, {"interval", "flight"}},
    {"roller", {"interval", "to_x", "speed"}, {"interval"}},
    {"bounce_jelly", {"power"}, {}},
    {"slime", {"w"}, {}},
    {"water", {"x0", "x1", "y"}, {}},
    {"checkpoint", {}, {}},
    {"finish", {}, {}},
    {"switch", {"door", "open_time"}, {}},
    {"door", {}, {}},
    {"breakable_box", {}, {}},
    {"powerup", {}, {}},
    {"coins", {"n", "dx"}, {}},
};

// Same layout as the obstacle table, but `type` here is the key under `rules`. A new rule needs a
// row here and an entry in RULE_KEYS, which is written out by hand.
const std::vector<KindKeys> RULE_TABLE = {
    {"walls",
     {"interval", "patterns", "speed_start", "speed_end", "x_min", "x_max", "floor_y"},
     {"interval", "speed_start", "speed_end"}},
    {"crumble", {"start", "interval"}, {"interval"}},
    {"decay", {"start", "interval", "interval_end"}, {"interval"}},
    {"geysers", {"interval", "x0", "x1", "warning", "active", "height"}, {"interval"}},
    {"lava", {"start_y", "cap_y", "speed"}, {}},
};

const std::vector<std::string_view> MAP_REQUIRED = {"id",   "name",   "tagline", "mode",
                                                    "time", "kill_y", "spawn"};

// Linear search that returns a pointer into the table itself, so the result stays valid as long as
// the table does. Null means the type has no row, which callers treat as "nothing to check".
const KindKeys* find_kind(const std::vector<KindKeys>& table, std::string_view type) {
  for (const auto& k : table)
    if (k.type == type) return &k;
  return nullptr;
}

// A record that is not an object has no keys, so a stray number in a list is reported as lacking
// its first required key instead of being indexed.
bool has_key(const Json& rec, std::string_view key) {
  return rec.is_object() && rec.find(key) != rec.end();
}

// The first missing or non-positive key of `rec` against `kind`, else "".
std::string keys_fault(const KindKeys& kind, const Json& rec) {
  // Presence comes before range, and table order decides which key is named: a cannon lacking both
  // `dir` and `flight` reports `dir`.
  for (auto key : kind.required)
    if (!has_key(rec, key)) return std::string(key);
  for (auto key : kind.positive) {
    const double v = engine::num_of(rec, key, 0.0);
    // Written as !(v > 0) so that NaN fails too; the isfinite test then rejects infinity, which
    // would pass the comparison.
    if (!(v > 0.0) || !std::isfinite(v)) return std::string(key);
  }
  return "";
}

// `index` is the record's position in the source list, counting skipped ones, so the printed
// number leads straight to the entry in the JSON.
void report(const std::string& map, std::string_view what, size_t index, std::string_view key) {
  engine::print_line("ArenaData: peta " + map + ", " + std::string(what) + " #" +
                     std::to_string(index) + " dilewati (kunci \"" + std::string(key) + "\")");
}

// Keeps the strings and silently drops other elements, so ["a", 3, "b"] gives two entries and a
// value that is not an array gives none.
std::vector<std::string> strings(const Json& arr) {
  std::vector<std::string> out;
  if (!arr.is_array()) return out;
  for (const auto& s : arr)
    if (s.is_string()) out.push_back(s.get<std::string>());
  return out;
}

}  // namespace

// Built from OBSTACLE_KEYS during static initialisation. That table must stay above this line in
// the same source file, since initialisation follows definition order.
const std::vector<std::string_view> OBSTACLE_TYPES = [] {
  std::vector<std::string_view> out;
  for (const auto& k : OBSTACLE_KEYS) out.push_back(k.type);
  return out;
}();

const std::vector<std::string_view> RULE_KEYS = {"walls", "crumble", "decay", "geysers", "lava"};

std::string obstacle_fault(const Json& rec) {
  if (!rec.is_object()) return "type";
  if (!has_key(rec, "type")) return "type";
  const auto* kind = find_kind(OBSTACLE_KEYS, engine::str_of(rec, "type"));
  // An unknown type passes without any key check, so such a record still ends up in the map's
  // obstacle list.
  if (!kind) return "";
  if (auto f = keys_fault(*kind, rec); !f.empty()) return f;
  const std::string_view type = kind->type;
  if (type == "laser") {
    // Either phase may be 0 as long as the whole cycle is positive: on 0 with off 2 passes, while
    // 0 and 0 fails and is reported under `on`.
    const double cycle = engine::num_of(rec, "on") + engine::num_of(rec, "off");
    if (!(cycle > 0.0)) return "on";
  }
  // A roller needs a distance to travel. A missing `x` counts as 0, so `to_x` 0 without an `x` is
  // a fault as well.
  if (type == "roller" && engine::num_of(rec, "to_x") == engine::num_of(rec, "x", 0.0))
    return "to_x";
  return "";
}

std::string rule_fault(std::string_view rule, const Json& rec) {
  if (!rec.is_object()) return std::string(rule);
  const auto* kind = find_kind(RULE_TABLE, rule);
  if (!kind) return "";
  if (auto f = keys_fault(*kind, rec); !f.empty()) return f;
  // Indexing the const record relies on keys_fault having already found `patterns`. A list holding
  // no strings, such as [1, 2], counts as empty.
  if (rule == "walls" && strings(rec["patterns"]).empty()) return "patterns";
  return "";
}

std::string falling_fault(const Json& rec) {
  // Tests presence only; the values keep whatever kind they have, because the record is stored as
  // raw JSON.
  for (std::string_view key : {"n", "x", "y"})
    if (!has_key(rec, key)) return std::string(key);
  return "";
}

std::optional<LocalArenaDef> parse_arena_map(const Json& rec, size_t index) {
  // The label names the map in later messages: its id, or "#4" for the fifth record when the id is
  // empty.
  const std::string label =
      engine::str_of(rec, "id").empty() ? "#" + std::to_string(index) : engine::str_of(rec, "id");
  if (!rec.is_object()) {
    engine::print_line("ArenaData: peta #" + std::to_string(index) + " bukan objek");
    return std::nullopt;
  }
  // Missing keys must stop the parse here, because the reads below would otherwise go on without
  // the map's basic data.
  for (auto key : MAP_REQUIRED)
    if (!has_key(rec, key)) {
      engine::print_line("ArenaData: peta " + label + " ditinggalkan (kunci \"" +
                         std::string(key) + "\" tidak ada)");
      return std::nullopt;
    }
  LocalArenaDef a;
  a.id = engine::str_of(rec, "id");
  a.name = engine::str_of(rec, "name");
  a.tagline = engine::str_of(rec, "tagline");
  a.chips = strings(engine::arr_of(rec, "chips"));
  a.mode = engine::str_of(rec, "mode");
  a.time = engine::num_of(rec, "time");
  // Presence was checked above, so this catches a time that is zero, negative or NaN.
  if (!(a.time > 0.0)) {
    engine::print_line("ArenaData: peta " + label + " ditinggalkan (kunci \"time\")");
    return std::nullopt;
  }
  a.kill_y = engine::num_of(rec, "kill_y");
  a.qualify = static_cast<int>(engine::int_of(rec, "qualify", 3));
  const Json spawn = engine::obj_of(rec, "spawn");
  a.spawn = {engine::num_of(spawn, "x0"), engine::num_of(spawn, "x1"), engine::num_of(spawn, "y")};
  // A camera of another kind is treated like an absent one: the optional stays empty and the map
  // is kept.
  if (has_key(rec, "camera") && rec["camera"].is_object()) {
    const Json& c = rec["camera"];
    a.camera = ArenaCameraRect{engine::num_of(c, "x0"), engine::num_of(c, "y0"),
                               engine::num_of(c, "x1"), engine::num_of(c, "y1")};
  }
  a.backdrop_world = static_cast<int>(engine::int_of(rec, "backdrop_world", 1));

  const Json platforms = engine::arr_of(rec, "platforms");
  for (size_t i = 0; i < platforms.size(); ++i) {
    const Json& p = platforms[i];
    const bool crumble = engine::bool_of(p, "crumble", false);
    // Holds the first fault found; each later check runs only while it is empty, so the message
    // names one key.
    std::string missing;
    for (std::string_view key : {"x", "y", "w"})
      if (missing.empty() && !has_key(p, key)) missing = key;
    // Crumbling platforms must name their material. The "grass" default further down therefore
    // applies to solid platforms only.
    if (missing.empty() && crumble && !has_key(p, "mat")) missing = "mat";
    if (missing.empty() && engine::int_of(p, "w", 0) < 1) missing = "w";
    if (!missing.empty()) {
      report(label, "platform", i, missing);
      continue;
    }
    // Rows are raised to at least 1, so 0 or -2 gives a single row, whereas a width below 1 has
    // already rejected the platform.
    a.platforms.push_back({engine::num_of(p, "x"), engine::num_of(p, "y"),
                           static_cast<int>(engine::int_of(p, "w")),
                           static_cast<int>(std::max<int64_t>(1, engine::int_of(p, "rows", 1))),
                           engine::str_of(p, "mat", "grass"), crumble});
  }
  const Json falling = engine::arr_of(rec, "falling");
  for (size_t i = 0; i < falling.size(); ++i) {
    if (auto f = falling_fault(falling[i]); !f.empty()) {
      report(label, "falling", i, f);
      continue;
    }
    a.falling.push_back(falling[i]);
  }
  const Json obstacles = engine::arr_of(rec, "obstacles");
  for (size_t i = 0; i < obstacles.size(); ++i) {
    if (auto f = obstacle_fault(obstacles[i]); !f.empty()) {
      report(label, "obstacle", i, f);
      continue;
    }
    a.obstacles.push_back(obstacles[i]);
  }
  const Json props = engine::arr_of(rec, "props");
  // Unlike the other lists, a prop without `img` is dropped with no console line.
  for (const auto& p : props)
    if (p.is_object() && p.contains("img"))
      a.props.push_back({engine::str_of(p, "img"), engine::num_of(p, "x"), engine::num_of(p, "y"),
                         engine::num_of(p, "s", 1.0)});
  const Json rules = engine::obj_of(rec, "rules");
  size_t ri = 0;
  // Rules are an object, so `ri` counts iteration steps just for the message. A rejected rule is
  // left out of a.rules, and a key without a table row is copied unchanged.
  for (auto it = rules.begin(); it != rules.end(); ++it, ++ri) {
    if (auto f = rule_fault(it.key(), *it); !f.empty()) {
      report(label, "rule " + it.key(), ri, f);
      continue;
    }
    a.rules[it.key()] = *it;
  }
  return a;
}

std::vector<LocalArenaDef> parse_arena_maps(const Json& doc) {
  std::vector<LocalArenaDef> out;
  const Json list = engine::arr_of(doc, "arenas");
  // Passes the position in the source array, which can differ from the position in `out` once a
  // map has been dropped.
  for (size_t i = 0; i < list.size(); ++i)
    if (auto a = parse_arena_map(list[i], i)) out.push_back(std::move(*a));
  return out;
}

// An unreadable file, bad JSON and a document without maps all yield an empty list, so callers
// cannot tell these cases apart.
std::vector<LocalArenaDef> load_arena_maps(const std::string& path) {
  auto text = engine::read_file(path);
  if (!text) return {};
  auto doc = engine::parse_json(*text);
  if (!doc || !doc->is_object()) return {};
  return parse_arena_maps(*doc);
}

}  // namespace tumblo::arena
