#include "src/server/db_json.hpp"

#include <charconv>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tumblo::server {
namespace {

using engine::Json;

// Entry `i` of an ordered object (whose operator[] takes keys only).
inline auto& entry(engine::Json::object_t& obj, size_t i) {
  return *(obj.begin() + static_cast<std::ptrdiff_t>(i));
}

// Objects up to this size are checked for repeated keys pair by pair, larger ones through a map.
constexpr size_t SMALL_OBJECT = 16;

// Builds the value tree from parser events; keys are appended without the linear search of the
// ordered object, repeated keys are merged once the object is complete.
class Builder {
 public:
  explicit Builder(Json& root) : _root(root) {}

  bool null() { return value(nullptr); }
  bool boolean(bool v) { return value(v); }
  bool number_integer(Json::number_integer_t v) { return value(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return value(v); }
  bool string(Json::string_t& v) { return value(std::move(v)); }
  bool binary(Json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool key(Json::string_t& k) {
    auto& obj = _stack.back()->get_ref<Json::object_t&>();
    obj.emplace_back(std::move(k), Json());
    _slot = &obj.back().second;
    return true;
  }
  bool end_object() {
    merge_repeated(_stack.back()->get_ref<Json::object_t&>());
    _stack.pop_back();
    return true;
  }
  bool end_array() {
    _stack.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  template <class V>
  Json* place(V&& v) {
    if (_stack.empty()) {
      _root = Json(std::forward<V>(v));
      return &_root;
    }
    Json* top = _stack.back();
    if (top->is_array()) {
      auto& arr = top->get_ref<Json::array_t&>();
      arr.emplace_back(std::forward<V>(v));
      return &arr.back();
    }
    *_slot = Json(std::forward<V>(v));
    return _slot;
  }
  template <class V>
  bool value(V&& v) {
    place(std::forward<V>(v));
    return true;
  }
  bool open(Json::value_t kind) {
    if (_stack.size() >= DB_JSON_MAX_DEPTH) return false;
    _stack.push_back(place(Json(kind)));
    return true;
  }
  static void merge_repeated(Json::object_t& obj) {
    bool repeated = false;
    if (obj.size() <= SMALL_OBJECT) {
      for (size_t i = 1; i < obj.size() && !repeated; ++i)
        for (size_t j = 0; j < i && !repeated; ++j) repeated = entry(obj, i).first == entry(obj, j).first;
    } else {
      std::unordered_map<std::string_view, size_t> seen;
      seen.reserve(obj.size());
      for (size_t i = 0; i < obj.size() && !repeated; ++i)
        repeated = !seen.emplace(entry(obj, i).first, i).second;
    }
    if (!repeated) return;
    Json::object_t merged;
    std::unordered_map<std::string, size_t> at;
    for (auto& [k, v] : obj) {
      auto [it, fresh] = at.emplace(k, merged.size());
      if (fresh)
        merged.emplace_back(k, std::move(v));
      else
        entry(merged, it->second).second = std::move(v);
    }
    obj = std::move(merged);
  }

  Json& _root;
  std::vector<Json*> _stack;
  Json* _slot = nullptr;
};

bool plain_ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  return true;
}

void write_string(const std::string& s, std::string& out) {
  if (plain_ascii(s)) {
    out.push_back('"');
    out.append(s);
    out.push_back('"');
    return;
  }
  out.append(Json(s).dump(-1, ' ', false, Json::error_handler_t::replace));
}

template <class N>
void write_number(N n, std::string& out) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), n);
  out.append(buf, r.ptr);
}

void write(const Json& v, std::string& out) {
  switch (v.type()) {
    case Json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [k, e] : v.get_ref<const Json::object_t&>()) {
        if (!first) out.push_back(',');
        first = false;
        write_string(k, out);
        out.push_back(':');
        write(e, out);
      }
      out.push_back('}');
      return;
    }
    case Json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& e : v.get_ref<const Json::array_t&>()) {
        if (!first) out.push_back(',');
        first = false;
        write(e, out);
      }
      out.push_back(']');
      return;
    }
    case Json::value_t::string:
      write_string(v.get_ref<const std::string&>(), out);
      return;
    case Json::value_t::boolean:
      out.append(v.get<bool>() ? "true" : "false");
      return;
    case Json::value_t::number_integer:
      write_number(v.get<Json::number_integer_t>(), out);
      return;
    case Json::value_t::number_unsigned:
      write_number(v.get<Json::number_unsigned_t>(), out);
      return;
    case Json::value_t::null:
      out.append("null");
      return;
    default:
      // Reals (and the kinds a database never holds) keep the library's exact form.
      out.append(v.dump(-1, ' ', false, Json::error_handler_t::replace));
      return;
  }
}

}  // namespace

std::optional<Json> parse_db_json(std::string_view text) {
  Json root;
  Builder b(root);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &b);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) return std::nullopt;
  return root;
}

std::string dump_db_json(const Json& v) {
  std::string out;
  write(v, out);
  return out;
}

}  // namespace tumblo::server
