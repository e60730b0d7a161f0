#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo::server {

/// Deepest nesting of arrays and objects that the database reader accepts.
inline constexpr size_t DB_JSON_MAX_DEPTH = 256;

/// Parses database text in time linear in its size: objects are built by appending their keys,
/// a repeated key keeps its first place and its last value (as `Json::parse` does). Nothing when
/// the text is not one JSON value or nests deeper than DB_JSON_MAX_DEPTH.
std::optional<engine::Json> parse_db_json(std::string_view text);

/// Makes room in `obj` for at least `n` entries, moving the values across (a plain reserve or
/// growth of the ordered object copies every value, since its keys are const).
void reserve_entries(engine::Json::object_t& obj, size_t n);

/// Appends `key` with `value` to `obj`, growing it by doubling with moved values.
engine::Json& append_entry(engine::Json::object_t& obj, std::string key, engine::Json value);

/// Compact JSON text of `v`, byte for byte what `v.dump(-1, ' ', false, replace)` gives (invalid
/// UTF-8 replaced by U+FFFD), written quicker for plain ASCII strings and whole numbers.
std::string dump_db_json(const engine::Json& v);
/// The same text written into `out` (replacing its content, keeping its room for the next use).
void dump_db_json_into(const engine::Json& v, std::string& out);

/// Appends the compact JSON text of `v` to `out`.
void append_db_json(const engine::Json& v, std::string& out);
/// Appends `key` as a JSON string followed by ":" to `out` (an object member's start).
void append_db_key(const std::string& key, std::string& out);

}  // namespace tumblo::server
