#include "engine/io/json.hpp"

#include "engine/io/files.hpp"

namespace engine {

bool json_depth_within(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > max_depth) return false;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

std::optional<Json> parse_json(std::string_view text) {
  if (!json_depth_within(text)) return std::nullopt;
  Json v = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

std::string dump_json(const Json& v, int indent) {
  return v.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> read_json(const std::string& path, size_t max_bytes) {
  auto text = read_file(path, max_bytes);
  if (!text) return std::nullopt;
  return parse_json(*text);
}

bool write_json(const std::string& path, const Json& v, int indent) {
  return write_file_atomic(path, dump_json(v, indent));
}

}  // namespace engine
