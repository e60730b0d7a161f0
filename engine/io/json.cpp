#include "engine/io/json.hpp"

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/io/files.hpp"

namespace engine {

namespace {

// Builds the same tree as the library's own parser, with the depth limit checked on the way.
// The library grows each object one member at a time, and its ordered map's members (a const key
// beside the value) cannot be moved, so every growth deep-copies the members parsed so far; here
// the members wait in a plain vector and each object is made once at its full size.
class TreeBuilder {
 public:
  explicit TreeBuilder(int max_depth) : _max_depth(max_depth) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return put(Json(v)); }
  bool string(Json::string_t& v) { return put(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return open(true); }
  bool key(Json::string_t& k) {
    _stack[_depth - 1].key = std::move(k);
    return true;
  }
  bool end_object() {
    Frame& f = _stack[--_depth];
    Json obj(Json::value_t::object);
    auto& map = obj.get_ref<Json::object_t&>();
    map.reserve(f.members.size());
    const bool repeats = has_repeated_key(f.members);
    for (auto& [k, v] : f.members) {
      // A repeated key keeps its first place and takes the last value, as the library does.
      auto it = repeats ? map.find(k) : map.end();
      if (it != map.end())
        it->second = std::move(v);
      else
        map.Json::object_t::Container::emplace_back(std::move(k), std::move(v));
    }
    f.members.clear();
    return put(std::move(obj));
  }
  bool start_array(std::size_t) { return open(false); }
  bool end_array() {
    Json arr = std::move(_stack[--_depth].array);
    return put(std::move(arr));
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  Json take() { return std::move(_root); }

 private:
  using Members = std::vector<std::pair<std::string, Json>>;

  struct Frame {
    bool object = false;
    Members members;
    std::string key;
    Json array;
  };

  static bool has_repeated_key(const Members& m) {
    if (m.size() <= 16) {
      for (size_t i = 1; i < m.size(); ++i)
        for (size_t j = 0; j < i; ++j)
          if (m[i].first == m[j].first) return true;
      return false;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(m.size());
    for (const auto& e : m)
      if (!seen.insert(e.first).second) return true;
    return false;
  }

  // Frames above the current depth stay allocated, so their member vectors are reused.
  bool open(bool object) {
    if (_depth >= _max_depth) return false;
    if (static_cast<size_t>(_depth) == _stack.size()) _stack.emplace_back();
    Frame& f = _stack[_depth++];
    f.object = object;
    if (!object) f.array = Json::array();
    return true;
  }
  bool put(Json v) {
    if (_depth == 0) {
      _root = std::move(v);
      return true;
    }
    Frame& f = _stack[_depth - 1];
    if (f.object)
      f.members.emplace_back(std::move(f.key), std::move(v));
    else
      f.array.get_ref<Json::array_t&>().push_back(std::move(v));
    return true;
  }

  int _max_depth;
  int _depth = 0;
  std::vector<Frame> _stack;
  Json _root;
};

}  // namespace

std::optional<Json> parse_json(std::string_view text) {
  TreeBuilder builder(MAX_JSON_DEPTH);
  const char* begin = text.data();
  if (!Json::sax_parse(begin, begin + text.size(), &builder, Json::input_format_t::json,
                       /*strict=*/true, /*ignore_comments=*/false))
    return std::nullopt;
  return builder.take();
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
