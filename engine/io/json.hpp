#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/io/files.hpp"

namespace engine {

/// The record type of the game: keeps key order and the whole/real distinction.
using Json = nlohmann::ordered_json;

/// True when `v` is a number (whole or real, never a bool).
inline bool is_number(const Json& v) {
  return v.is_number();
}

/// A number as a whole value (reals truncate toward zero); `def` for non-numbers and non-finite
/// reals.
inline int64_t to_int(const Json& v, int64_t def = 0) {
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_unsigned()) return static_cast<int64_t>(v.get<uint64_t>());
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return def;
    return static_cast<int64_t>(d);
  }
  return def;
}
/// A number as a real; `def` for non-numbers.
inline double to_num(const Json& v, double def = 0.0) {
  return v.is_number() ? v.get<double>() : def;
}

/// obj[key] as a whole number (truncated), `def` when missing, not an object or not a number.
inline int64_t int_of(const Json& obj, std::string_view key, int64_t def = 0) {
  if (!obj.is_object()) return def;
  auto it = obj.find(key);
  return it == obj.end() ? def : to_int(*it, def);
}
/// obj[key] as a real, `def` when missing or not a number.
inline double num_of(const Json& obj, std::string_view key, double def = 0.0) {
  if (!obj.is_object()) return def;
  auto it = obj.find(key);
  return it == obj.end() ? def : to_num(*it, def);
}
/// obj[key] as text, `def` when missing or not a string.
inline std::string str_of(const Json& obj, std::string_view key, std::string_view def = "") {
  if (!obj.is_object()) return std::string(def);
  auto it = obj.find(key);
  return (it == obj.end() || !it->is_string()) ? std::string(def) : it->get<std::string>();
}
/// obj[key] as a bool, `def` when missing or not a bool.
inline bool bool_of(const Json& obj, std::string_view key, bool def = false) {
  if (!obj.is_object()) return def;
  auto it = obj.find(key);
  return (it == obj.end() || !it->is_boolean()) ? def : it->get<bool>();
}
/// obj[key] when it is an object, else an empty object.
inline Json obj_of(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return Json::object();
  auto it = obj.find(key);
  return (it == obj.end() || !it->is_object()) ? Json::object() : *it;
}
/// obj[key] when it is an array, else an empty array.
inline Json arr_of(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return Json::array();
  auto it = obj.find(key);
  return (it == obj.end() || !it->is_array()) ? Json::array() : *it;
}

/// Deepest nesting of arrays and objects that parse_json accepts.
inline constexpr int MAX_JSON_DEPTH = 256;

/// Parses JSON text; nothing when it is not one complete JSON value or nests arrays and objects
/// deeper than MAX_JSON_DEPTH (copying and writing a value recurse over its depth). Never throws.
std::optional<Json> parse_json(std::string_view text);
/// JSON text of `v`: compact when `indent` < 0, else pretty with `indent` spaces. Invalid UTF-8 in
/// strings is replaced by U+FFFD instead of throwing.
std::string dump_json(const Json& v, int indent = -1);
/// Reads and parses the file at `path`; nothing when it is missing, unreadable, larger than
/// `max_bytes` or no JSON.
std::optional<Json> read_json(const std::string& path, size_t max_bytes = MAX_GAME_FILE_BYTES);
/// Writes `v` crash-safely (write_file_atomic) to `path`; false when the write failed.
bool write_json(const std::string& path, const Json& v, int indent = -1);

}  // namespace engine
