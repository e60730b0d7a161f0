#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/math/rect2.hpp"
#include "engine/math/vec2.hpp"

namespace tumblo {

/// The level record a run plays: platforms, pickups, traps, encounters and texts (world px, y
/// down).
using LevelData = engine::Json;

/// y of the ground top of classic and generated levels (px).
inline constexpr double GROUND_Y = 560.0;
/// Default fall line: a runner whose feet pass below it loses a life (px).
inline constexpr double DEFAULT_FALL_Y = 800.0;
/// A platform taller than this counts as ground (px).
inline constexpr double GROUND_MIN_HEIGHT = 100.0;
/// Width a reader assumes when "width" is absent (px).
inline constexpr double DEFAULT_WIDTH = 3000.0;

/// Per-coin behaviour of "coin_meta" (every field optional).
struct CoinMeta {
  bool flee = false;       ///< The coin runs away from an approaching runner.
  double notice = 115.0;   ///< Horizontal distance at which the coin notices the runner (px).
  double distance = 60.0;  ///< How far right of its start the coin runs (px).
  double speed = 82.0;     ///< Run speed (px/s).
};

/// A point [x, y] as a vector; `def` when it is not a two-number array.
engine::Vec2 to_point(const engine::Json& v, engine::Vec2 def = {});
/// A rectangle [x, y, w, h]; `def` when it is not a four-number array.
engine::Rect2 to_rect(const engine::Json& v, engine::Rect2 def = {});
/// True when v is an array of at least two numbers.
bool is_point(const engine::Json& v);
/// A number as JSON: whole when the value is whole and finite, else real.
engine::Json json_number(double v);
/// A point as a JSON [x, y] array (whole values written whole).
engine::Json json_point(double x, double y);
/// A rectangle as a JSON [x, y, w, h] array (whole values written whole).
engine::Json json_rect(double x, double y, double w, double h);

/// The point under `key` of a level; `def` when absent or malformed.
engine::Vec2 level_point(const LevelData& level, std::string_view key, engine::Vec2 def = {});
/// True when the level has a well-formed point under `key`.
bool level_has_point(const LevelData& level, std::string_view key);
/// Every well-formed point of the array under `key` ("coins", "stars", "tokens"), in order.
std::vector<engine::Vec2> level_points(const LevelData& level, std::string_view key);
/// Every well-formed rectangle of "platforms", in order.
std::vector<engine::Rect2> level_platforms(const LevelData& level);
/// The platforms that count as ground (taller than 100 px), in list order.
std::vector<engine::Rect2> level_grounds(const LevelData& level);
/// "width" of the level (px), `def` when absent.
double level_width(const LevelData& level, double def = DEFAULT_WIDTH);
/// "world" of the level (0-4 expected), 0 when absent.
int level_world(const LevelData& level);
/// "fall_y" of the level (px), 800 when absent.
double level_fall_y(const LevelData& level);
/// True when the level has the troll king ("boss").
bool level_is_boss(const LevelData& level);
/// True once the classic extension has been applied ("extended").
bool level_is_extended(const LevelData& level);
/// The behaviour of coin `index` from "coin_meta"; defaults when it has none.
CoinMeta level_coin_meta(const LevelData& level, int index);
/// Number of elements of the array under `key`, 0 when it is not an array.
int level_count(const LevelData& level, std::string_view key);

/// The difficulty score of a level as the game plays it: 1.6 a trap, 2.2 an encounter, a point
/// per 220 px of "width" beyond 3200, 1.4 a world, plus 1 for a "pad" objective and 4 for a boss.
double level_difficulty_score(const LevelData& level);
/// The difficulty's hearts (1-4) of a score: 1 below 4, 2 below 9, 3 below 14, else 4.
int level_difficulty_stars(double score);

/// The PickupKey "%d:%d" of a 0-based classic level index and a pickup's position in its list.
std::string pickup_key(int level_index, int position);

}  // namespace tumblo
