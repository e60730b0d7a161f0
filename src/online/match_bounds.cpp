/*
 * Trims match JSON to the protocol's limits: bounded_match and bounded_result pick the lists
 * inside an object, bounded_rows caps the number of entries, and bounded_name caps each text name.
 * Input of another shape comes back unchanged, except that a list which is not an array becomes an
 * empty one.
 */
#include "src/online/match_bounds.hpp"

#include "engine/math/string_hash.hpp"
#include "src/arena/protocol/arena_protocol.hpp"

namespace tumblo {

using engine::Json;

std::string bounded_name(std::string_view name) {
  // Only a name that may be too long pays for the decode.
  if (name.size() <= protocol::NAME_MAX_LEN) return std::string(name);
  // More bytes than the limit need not mean too many characters, as "é" takes two bytes.
  std::u32string cps = engine::utf8_to_u32(name);
  if (cps.size() <= protocol::NAME_MAX_LEN) return std::string(name);
  cps.resize(protocol::NAME_MAX_LEN);
  return engine::u32_to_utf8(cps);
}

Json bounded_rows(const Json& list) {
  Json out = Json::array();
  if (!list.is_array()) return out;
  for (const Json& row : list) {
    if (out.size() >= protocol::MATCH_SIZE) break;
    Json r = row;
    if (r.is_object()) {
      auto it = r.find("name");
      if (it != r.end() && it->is_string()) *it = bounded_name(it->get<std::string>());
    }
    out.push_back(std::move(r));
  }
  return out;
}

Json bounded_match(Json match) {
  if (!match.is_object()) return match;
  auto it = match.find("roster");
  if (it != match.end()) *it = bounded_rows(*it);
  return match;
}

Json bounded_result(Json result) {
  if (!result.is_object()) return result;
  for (const char* key : {"results", "names"}) {
    auto it = result.find(key);
    if (it != result.end()) *it = bounded_rows(*it);
  }
  return result;
}

}  // namespace tumblo
