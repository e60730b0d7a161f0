#pragma once

#include <string>
#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo {

/// `name` cut to protocol::NAME_MAX_LEN characters (whole UTF-8 code points).
std::string bounded_name(std::string_view name);
/// The first protocol::MATCH_SIZE entries of the array `list` (an empty array for anything
/// else), each object's text `name` cut by bounded_name.
engine::Json bounded_rows(const engine::Json& list);
/// `match` (a MatchInfo) with its `roster` cut by bounded_rows; `match` itself when it is not an
/// object.
engine::Json bounded_match(engine::Json match);
/// `result` (a MatchResult or receipt) with its `results` and `names` cut by bounded_rows.
engine::Json bounded_result(engine::Json result);

}  // namespace tumblo
