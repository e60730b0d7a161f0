/*
 * Reads typed values out of a level's JSON record and turns numbers, points and rectangles back
 * into JSON. The point and rectangle readers check the shape first and fall back to the caller's
 * default, and the list readers use them to drop malformed entries, so a damaged record yields
 * less data instead of an error. The difficulty score builds on the same readers, and its result
 * feeds the star thresholds. Nothing here keeps state.
 */
#include "src/level/level_data.hpp"

#include <cmath>
#include <cstdio>

namespace tumblo {

using engine::Json;
using engine::Rect2;
using engine::Vec2;

bool is_point(const Json& v) {
  return v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number();
}

Vec2 to_point(const Json& v, Vec2 def) {
  if (!is_point(v)) return def;
  return {v[0].get<double>(), v[1].get<double>()};
}

Rect2 to_rect(const Json& v, Rect2 def) {
  if (!v.is_array() || v.size() < 4) return def;
  for (size_t i = 0; i < 4; ++i)
    if (!v[i].is_number()) return def;
  return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>()};
}

Json json_number(double v) {
  // The 9.0e15 limit lies just under 2^53, so a whole value that passes is held exactly by the
  // double and fits int64_t. 560.0 is written as 560, while 560.5, infinities and NaN stay
  // doubles.
  if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9.0e15)
    return Json(static_cast<int64_t>(v));
  return Json(v);
}

Json json_point(double x, double y) {
  return Json::array({json_number(x), json_number(y)});
}

Json json_rect(double x, double y, double w, double h) {
  return Json::array({json_number(x), json_number(y), json_number(w), json_number(h)});
}

Vec2 level_point(const LevelData& level, std::string_view key, Vec2 def) {
  if (!level.is_object()) return def;
  auto it = level.find(key);
  return it == level.end() ? def : to_point(*it, def);
}

bool level_has_point(const LevelData& level, std::string_view key) {
  if (!level.is_object()) return false;
  auto it = level.find(key);
  return it != level.end() && is_point(*it);
}

// Skipping a malformed entry shifts the later ones down, so a position here equals the position in
// the JSON list only if the entries before it are well formed. level_count counts malformed
// entries too.
std::vector<Vec2> level_points(const LevelData& level, std::string_view key) {
  std::vector<Vec2> out;
  if (!level.is_object()) return out;
  auto it = level.find(key);
  if (it == level.end() || !it->is_array()) return out;
  out.reserve(it->size());
  for (const Json& p : *it)
    if (is_point(p)) out.push_back(to_point(p));
  return out;
}

std::vector<Rect2> level_platforms(const LevelData& level) {
  std::vector<Rect2> out;
  if (!level.is_object()) return out;
  auto it = level.find("platforms");
  if (it == level.end() || !it->is_array()) return out;
  out.reserve(it->size());
  // Marks a failed read: to_rect hands it back for a malformed entry, which the loop then leaves
  // out.
  Rect2 bad(0, 0, -1, -1);
  for (const Json& r : *it) {
    Rect2 rect = to_rect(r, bad);
    if (rect != bad) out.push_back(rect);
  }
  return out;
}

std::vector<Rect2> level_grounds(const LevelData& level) {
  std::vector<Rect2> out;
  for (const Rect2& r : level_platforms(level))
    if (r.size.y > GROUND_MIN_HEIGHT) out.push_back(r);
  return out;
}

double level_width(const LevelData& level, double def) {
  return engine::num_of(level, "width", def);
}

int level_world(const LevelData& level) {
  return static_cast<int>(engine::int_of(level, "world", 0));
}

double level_fall_y(const LevelData& level) {
  return engine::num_of(level, "fall_y", DEFAULT_FALL_Y);
}

bool level_is_boss(const LevelData& level) {
  return engine::bool_of(level, "boss", false);
}

bool level_is_extended(const LevelData& level) {
  return engine::bool_of(level, "extended", false);
}

// "coin_meta" is an object keyed by the coin index in decimal, so coin 3 is looked up as "3". Each
// field passes its own initial value as the default, so a partial entry changes just the fields it
// names.
CoinMeta level_coin_meta(const LevelData& level, int index) {
  CoinMeta meta;
  Json all = engine::obj_of(level, "coin_meta");
  auto it = all.find(std::to_string(index));
  if (it == all.end() || !it->is_object()) return meta;
  meta.flee = engine::bool_of(*it, "flee", meta.flee);
  meta.notice = engine::num_of(*it, "notice", meta.notice);
  meta.distance = engine::num_of(*it, "distance", meta.distance);
  meta.speed = engine::num_of(*it, "speed", meta.speed);
  return meta;
}

int level_count(const LevelData& level, std::string_view key) {
  if (!level.is_object()) return 0;
  auto it = level.find(key);
  return (it == level.end() || !it->is_array()) ? 0 : static_cast<int>(it->size());
}

double level_difficulty_score(const LevelData& level) {
  // With 3 traps, 1 encounter, width 3640 and world 1 this gives 4.8 + 2.2 + 2.0 + 1.4 = 10.4,
  // which is three stars. A width under 3200 subtracts, so the score can be negative, and that
  // still maps to one star.
  double score = 1.6 * level_count(level, "traps") + 2.2 * level_count(level, "encounters") +
                 (level_width(level) - 3200.0) / 220.0 + 1.4 * level_world(level);
  if (engine::str_of(engine::obj_of(level, "objective"), "mode") == "pad") score += 1.0;
  if (level_is_boss(level)) score += 4.0;
  return score;
}

int level_difficulty_stars(double score) {
  return score < 4.0 ? 1 : score < 9.0 ? 2 : score < 14.0 ? 3 : 4;
}

std::string pickup_key(int level_index, int position) {
  char buf[48];
  // The level number is shifted to start at 1 but the position is not: level index 0, position 4
  // gives "1:4".
  std::snprintf(buf, sizeof buf, "%d:%d", level_index + 1, position);
  return buf;
}

}  // namespace tumblo
