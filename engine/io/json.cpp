#include "engine/io/json.hpp"

#include "engine/io/files.hpp"

namespace engine {

std::optional<Json> parse_json(std::string_view text) {
  Json v = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

std::string dump_json(const Json& v, int indent) {
  return v.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> read_json(const std::string& path) {
  auto text = read_file(path);
  if (!text) return std::nullopt;
  return parse_json(*text);
}

bool write_json(const std::string& path, const Json& v, int indent) {
  return write_file_atomic(path, dump_json(v, indent));
}

}  // namespace engine
