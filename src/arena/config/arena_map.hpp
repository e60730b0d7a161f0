#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"

namespace tumblo::arena {

/// Pixels per map tile.
inline constexpr double TILE = 128.0;

/// Spawn line of a map in tiles: runners spread from `x0` to `x1` on row `y`.
struct ArenaSpawn {
  double x0 = 0;  ///< Left end (tiles).
  double x1 = 0;  ///< Right end (tiles).
  double y = 0;   ///< Row (tiles).
};

/// Fixed camera rectangle of a map in tiles.
struct ArenaCameraRect {
  double x0 = 0;  ///< Left (tiles).
  double y0 = 0;  ///< Top (tiles).
  double x1 = 0;  ///< Right (tiles).
  double y1 = 0;  ///< Bottom (tiles).
};

/// A solid platform of a map (tiles); a crumbling one becomes falling tiles.
struct ArenaPlatform {
  double x = 0;          ///< Left column (tiles).
  double y = 0;          ///< Top row (tiles).
  int w = 1;             ///< Width in columns.
  int rows = 1;          ///< Height in tile rows.
  std::string mat;       ///< Tile material.
  bool crumble = false;  ///< Made of falling tiles set off by the crumble rule.
};

/// A decorative picture of a map.
struct ArenaProp {
  std::string img;  ///< Picture name under the props folder.
  double x = 0;     ///< Centre x (tiles).
  double y = 0;     ///< Centre y (tiles).
  double s = 1.0;   ///< Scale.
};

/// One local arena map as read from "data/arena/arenas.json" and validated.
struct LocalArenaDef {
  std::string id;                         ///< Arena id.
  std::string name;                       ///< Display name.
  std::string tagline;                    ///< One-line description.
  std::vector<std::string> chips;         ///< Hazard keys shown as labels.
  std::string mode;                       ///< "survival" or "race".
  double time = 0;                        ///< Match length (s).
  double kill_y = 0;                      ///< Fall line (tile row).
  int qualify = 3;                        ///< Race: finishers that end the match.
  ArenaSpawn spawn;                       ///< Spawn line.
  std::optional<ArenaCameraRect> camera;  ///< Fixed camera; none follows the player.
  int backdrop_world = 1;                 ///< Campaign world painted behind (1-30).
  std::vector<ArenaPlatform> platforms;   ///< Platforms in file order.
  std::vector<engine::Json> falling;      ///< Falling tile groups (records).
  std::vector<engine::Json> obstacles;    ///< Obstacle records that passed validation.
  std::vector<ArenaProp> props;           ///< Decorative pictures.
  engine::Json rules = engine::Json::object();  ///< Rule records that passed validation.

  /// True for the empty record (no arena).
  bool empty() const { return id.empty(); }
  /// True for a race map.
  bool is_race() const { return mode == "race"; }
};

/// Obstacle types the factory makes, in table order.
extern const std::vector<std::string_view> OBSTACLE_TYPES;
/// Rule keys a map may hold under `rules`.
extern const std::vector<std::string_view> RULE_KEYS;

/// The first fault of an obstacle record (the key at fault), or "" when it is usable. An
/// unknown type is not a fault here (the factory skips it).
std::string obstacle_fault(const engine::Json& rec);
/// The first fault of a rule record (`rule` is its key under `rules`), or "" when usable.
std::string rule_fault(std::string_view rule, const engine::Json& rec);
/// The first fault of a falling group, or "" when usable.
std::string falling_fault(const engine::Json& rec);

/// Reads one map record. A record lacking a required key gives nothing; faulty obstacle, rule,
/// falling and platform records are skipped. Each problem prints a console line naming the map
/// (its id, else its index), the record index and the key.
std::optional<LocalArenaDef> parse_arena_map(const engine::Json& rec, size_t index);
/// The maps under "arenas" of an arenas document, in order (no key: none).
std::vector<LocalArenaDef> parse_arena_maps(const engine::Json& doc);
/// Reads an arenas file; none when it is missing or not a JSON object.
std::vector<LocalArenaDef> load_arena_maps(const std::string& path);

}  // namespace tumblo::arena
