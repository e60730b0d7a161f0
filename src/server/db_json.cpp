/*
 * Reads and writes the database's JSON text. Reading is a recursive descent over one moving
 * pointer: each method starts at the first byte of its construct and, on success, leaves the
 * pointer just past it, while a false travels up through the callers until parse_db_json returns
 * an empty result. Writing walks the tree and appends to one string, forming plain strings and
 * whole numbers itself and leaving reals and other strings to the library. Two further helpers
 * grow ordered objects without copying their values.
 */
#include "src/server/db_json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// Repeated keys of a finished object: merged so that each keeps its first place and its last
// value, as the library's parser leaves them.
void merge_repeated(Json::object_t& obj) {
  bool repeated = false;
  if (obj.size() <= SMALL_OBJECT) {
    for (size_t i = 1; i < obj.size() && !repeated; ++i)
      for (size_t j = 0; j < i && !repeated; ++j)
        repeated = entry(obj, i).first == entry(obj, j).first;
  } else {
    // The views point at the object's own keys, which stay unchanged while this map lives.
    std::unordered_map<std::string_view, size_t> seen;
    seen.reserve(obj.size());
    for (size_t i = 0; i < obj.size() && !repeated; ++i)
      repeated = !seen.emplace(entry(obj, i).first, i).second;
  }
  if (!repeated) return;
  Json::object_t merged;
  merged.reserve(obj.size());
  std::unordered_map<std::string, size_t> at;
  for (auto& [k, v] : obj) {
    // For the keys a, b, a with values 1, 2, 3, the third insertion finds a at index 0 and
    // overwrites its value, leaving a:3, b:2.
    auto [it, fresh] = at.emplace(k, merged.size());
    if (fresh)
      merged.emplace_back(k, std::move(v));
    else
      entry(merged, it->second).second = std::move(v);
  }
  obj = std::move(merged);
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects a code point up to 0x10ffff that is no surrogate; escape makes sure of both. 0x20ac
// takes the three-byte branch and becomes e2 82 ac.
void append_utf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

// Length of the well-formed UTF-8 sequence at `p` (RFC 3629), 0 when it is not one.
size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
  auto in = [&](size_t i, unsigned char lo, unsigned char hi) {
    // The bound is tested before the byte is read, so a sequence cut off by the end of the text
    // counts as malformed.
    return p + i < end && p[i] >= lo && p[i] <= hi;
  };
  const unsigned char c = p[0];
  // Lead bytes c0 and c1 could only spell ASCII in two bytes, so the range starts at c2.
  if (c >= 0xc2 && c <= 0xdf) return in(1, 0x80, 0xbf) ? 2 : 0;
  // A second byte below a0 would be a longer spelling of a code point under 0x800.
  if (c == 0xe0) return in(1, 0xa0, 0xbf) && in(2, 0x80, 0xbf) ? 3 : 0;
  if ((c >= 0xe1 && c <= 0xec) || c == 0xee || c == 0xef)
    return in(1, 0x80, 0xbf) && in(2, 0x80, 0xbf) ? 3 : 0;
  // The second byte stops at 9f because a0 and above would encode the surrogates d800 to dfff.
  if (c == 0xed) return in(1, 0x80, 0x9f) && in(2, 0x80, 0xbf) ? 3 : 0;
  if (c == 0xf0) return in(1, 0x90, 0xbf) && in(2, 0x80, 0xbf) && in(3, 0x80, 0xbf) ? 4 : 0;
  if (c >= 0xf1 && c <= 0xf3)
    return in(1, 0x80, 0xbf) && in(2, 0x80, 0xbf) && in(3, 0x80, 0xbf) ? 4 : 0;
  // Capping the second byte at 8f keeps the result at or below 0x10ffff.
  if (c == 0xf4) return in(1, 0x80, 0x8f) && in(2, 0x80, 0xbf) && in(3, 0x80, 0xbf) ? 4 : 0;
  return 0;
}

// A strict JSON reader (the grammar and value kinds of the library's parser) that builds the
// ordered objects by appending, in one pass over the text.
class Reader {
 public:
  explicit Reader(std::string_view text) : _p(text.data()), _end(text.data() + text.size()) {}

  bool document(Json& out) {
    if (_end - _p >= 3 && std::string_view(_p, 3) == "\xef\xbb\xbf") _p += 3;  // byte order mark
    skip_blanks();
    if (!value(out, 0)) return false;
    skip_blanks();
    // Anything but blanks after the root value makes the whole text invalid.
    return _p == _end;
  }

 private:
  void skip_blanks() {
    while (_p < _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r')) ++_p;
  }

  // Here depth is the number of containers already open around the value; only objects and arrays
  // raise it.
  bool value(Json& out, size_t depth) {
    if (_p >= _end) return false;
    switch (*_p) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        return literal("true", Json(true), out);
      case 'f':
        return literal("false", Json(false), out);
      case 'n':
        return literal("null", Json(nullptr), out);
      default:
        return number(out);
    }
  }

  bool literal(std::string_view word, Json v, Json& out) {
    // The length is compared first, so the view never reaches past the text. A word with letters
    // stuck to it, such as truex, passes here and is refused by the caller, which finds x where a
    // comma, bracket or the end must be.
    if (static_cast<size_t>(_end - _p) < word.size() || std::string_view(_p, word.size()) != word)
      return false;
    _p += word.size();
    out = std::move(v);
    return true;
  }

  bool object(Json& out, size_t depth) {
    // The limit bounds the recursion, and with it the stack that nested input can use. The
    // outermost container has depth 1, and one exactly at the limit is still accepted.
    if (depth > DB_JSON_MAX_DEPTH) return false;
    ++_p;
    out = Json::object();
    auto& obj = out.get_ref<Json::object_t&>();
    skip_blanks();
    // The empty object is settled before the loop, because the loop demands a key on each round.
    // That is also what refuses a trailing comma, as in {"a":1,}.
    if (_p < _end && *_p == '}') {
      ++_p;
      return true;
    }
    // The pairs gathered here have keys that are not const, so both halves can be moved when the
    // vector grows and again into the object.
    std::vector<std::pair<std::string, Json>> items;
    for (;;) {
      skip_blanks();
      if (_p >= _end || *_p != '"') return false;
      std::string key;
      if (!string(key)) return false;
      skip_blanks();
      if (_p >= _end || *_p != ':') return false;
      ++_p;
      skip_blanks();
      items.emplace_back(std::move(key), Json());
      // The value is read straight into its place. Nested objects gather in vectors of their own,
      // so this reference holds during the call.
      if (!value(items.back().second, depth)) return false;
      skip_blanks();
      if (_p >= _end) return false;
      if (*_p == ',') {
        ++_p;
        continue;
      }
      if (*_p != '}') return false;
      ++_p;
      break;
    }
    // Built once at its final size: growing the ordered object would copy every value.
    obj.reserve(items.size());
    for (auto& [k, v] : items) obj.emplace_back(std::move(k), std::move(v));
    // Appending does not look for an equal key, so repeats are still present and are settled only
    // now.
    merge_repeated(obj);
    return true;
  }

  bool array(Json& out, size_t depth) {
    if (depth > DB_JSON_MAX_DEPTH) return false;
    ++_p;
    out = Json::array();
    auto& arr = out.get_ref<Json::array_t&>();
    skip_blanks();
    if (_p < _end && *_p == ']') {
      ++_p;
      return true;
    }
    for (;;) {
      skip_blanks();
      // A null element is added first and then filled in place. After a trailing comma the value
      // call meets the closing bracket and fails, so [1,] is refused.
      arr.emplace_back();
      if (!value(arr.back(), depth)) return false;
      skip_blanks();
      if (_p >= _end) return false;
      if (*_p == ',') {
        ++_p;
        continue;
      }
      if (*_p != ']') return false;
      ++_p;
      return true;
    }
  }

  // Takes exactly four hex digits of either case. The pointer moves only on success, though cp may
  // already hold part of a value on failure.
  bool hex4(uint32_t& cp) {
    if (_end - _p < 4) return false;
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      int h = hex_value(_p[i]);
      if (h < 0) return false;
      cp = (cp << 4) | static_cast<uint32_t>(h);
    }
    _p += 4;
    return true;
  }

  bool escape(std::string& out) {
    // The pointer enters on the backslash; this step skips it, and the next line consumes the
    // letter after it.
    if (++_p >= _end) return false;
    const char c = *_p++;
    switch (c) {
      case '"':
        out.push_back('"');
        return true;
      case '\\':
        out.push_back('\\');
        return true;
      case '/':
        out.push_back('/');
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    uint32_t cp = 0;
    if (!hex4(cp)) return false;
    if (cp >= 0xd800 && cp <= 0xdbff) {
      uint32_t low = 0;
      // The first half of a surrogate pair means nothing alone, so a second escape must follow at
      // once.
      if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u') return false;
      _p += 2;
      if (!hex4(low) || low < 0xdc00 || low > 0xdfff) return false;
      // Each half carries ten bits: d83d and de00 give 0x10000 + 0xf400 + 0x200 = 0x1f600.
      cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
    } else if (cp >= 0xdc00 && cp <= 0xdfff) {
      // A second half with no first half before it is refused.
      return false;
    }
    append_utf8(cp, out);
    return true;
  }

  bool string(std::string& out) {
    ++_p;
    // Bytes that need no change are copied in one append per stretch; run marks where the current
    // stretch began and restarts after each escape.
    const char* run = _p;
    while (_p < _end) {
      const auto c = static_cast<unsigned char>(*_p);
      if (c == '"') {
        out.append(run, _p);
        ++_p;
        return true;
      }
      if (c == '\\') {
        out.append(run, _p);
        if (!escape(out)) return false;
        run = _p;
        continue;
      }
      // Control bytes must be written as escapes, so a raw line break inside a string ends the
      // parse.
      if (c < 0x20) return false;
      if (c < 0x80) {
        ++_p;
        continue;
      }
      const size_t n = utf8_sequence(reinterpret_cast<const unsigned char*>(_p),
                                     reinterpret_cast<const unsigned char*>(_end));
      if (n == 0) return false;
      _p += n;
    }
    // The text ended before the closing quote.
    return false;
  }

  bool number(Json& out) {
    const char* start = _p;
    const bool negative = _p < _end && *_p == '-';
    if (negative) ++_p;
    if (_p >= _end) return false;
    // A leading zero stands alone: for 012 this reads 0, and the caller then refuses the 1.
    if (*_p == '0') {
      ++_p;
    } else if (*_p >= '1' && *_p <= '9') {
      while (_p < _end && is_digit(*_p)) ++_p;
    } else {
      return false;
    }
    bool real = false;
    if (_p < _end && *_p == '.') {
      real = true;
      // At least one digit must follow the point, so 1. is refused.
      if (++_p >= _end || !is_digit(*_p)) return false;
      while (_p < _end && is_digit(*_p)) ++_p;
    }
    if (_p < _end && (*_p == 'e' || *_p == 'E')) {
      real = true;
      ++_p;
      if (_p < _end && (*_p == '+' || *_p == '-')) ++_p;
      if (_p >= _end || !is_digit(*_p)) return false;
      while (_p < _end && is_digit(*_p)) ++_p;
    }
    if (!real) {
      // Whole numbers as the library keeps them: negative ones signed, others unsigned; too
      // large for either, a real.
      if (negative) {
        int64_t v = 0;
        auto r = std::from_chars(start, _p, v);
        // Overflow fails this test and falls through to the real below: -9223372036854775809 no
        // longer fits and is kept as a double.
        if (r.ec == std::errc() && r.ptr == _p) {
          out = v;
          return true;
        }
      } else {
        uint64_t v = 0;
        auto r = std::from_chars(start, _p, v);
        // 18446744073709551615 is the last value kept whole; one more becomes a double.
        if (r.ec == std::errc() && r.ptr == _p) {
          out = v;
          return true;
        }
      }
    }
    double d = 0;
    auto r = std::from_chars(start, _p, d);
    // from_chars reports too large and too small alike and leaves d untouched, so strtod decides:
    // 1e400 becomes infinite and is refused below, while 1e-400 becomes 0 and is kept. The
    // temporary string supplies the terminator strtod needs, which a view lacks.
    if (r.ec == std::errc::result_out_of_range)
      d = std::strtod(std::string(start, _p).c_str(), nullptr);
    else if (r.ec != std::errc() || r.ptr != _p)
      return false;
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
  }

  const char* _p;
  const char* _end;
};

// Bytes that a string may hold as they are: printable ASCII other than the quote and backslash.
constexpr std::array<bool, 256> PLAIN = [] {
  std::array<bool, 256> t{};
  // Bytes from 0x7f up stay false, so text outside ASCII takes the library's route in
  // write_string.
  for (int c = 0x20; c <= 0x7e; ++c) t[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return t;
}();

void write_string(const std::string& s, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end && PLAIN[*p]) ++p;
  // One scan settles the common case, and an empty string also ends here as two quotes.
  if (p == end) {
    out.push_back('"');
    out.append(s);
    out.push_back('"');
    return;
  }
  // The library escapes what needs it, leaves valid UTF-8 as it is and puts the replacement
  // character for malformed bytes, where its default would throw.
  out.append(Json(s).dump(-1, ' ', false, Json::error_handler_t::replace));
}

template <class N>
void write_number(N n, std::string& out) {
  // The longest 64-bit numbers take 20 characters, sign included, so the conversion always fits
  // and its error code needs no check.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), n);
  out.append(buf, r.ptr);
}

// Asks for the memory behind `v` ahead of its turn: the values of a large table live in
// separate blocks, and writing them waits on memory more than it computes.
inline void prefetch(const Json& v) {
  // These are hints only and cannot change the output. get_ptr gives null for another kind, so
  // numbers, booleans and null fetch nothing.
  if (const auto* s = v.get_ptr<const std::string*>()) {
    __builtin_prefetch(s);
  } else if (const auto* o = v.get_ptr<const Json::object_t*>()) {
    __builtin_prefetch(o);
    if (!o->empty()) __builtin_prefetch(&*o->begin());
  } else if (const auto* a = v.get_ptr<const Json::array_t*>()) {
    __builtin_prefetch(a);
    if (!a->empty()) __builtin_prefetch(a->data());
  }
}

// How many entries ahead of the one being written are fetched.
constexpr size_t PREFETCH_AHEAD = 12;

void write(const Json& v, std::string& out) {
  switch (v.type()) {
    case Json::value_t::object: {
      out.push_back('{');
      const auto& obj = v.get_ref<const Json::object_t&>();
      for (size_t i = 0; i < obj.size(); ++i) {
        // The bound keeps the look-ahead inside the object: with 13 entries only the first round
        // fetches, and with 12 or fewer none does.
        if (i + PREFETCH_AHEAD < obj.size())
          prefetch((obj.begin() + static_cast<std::ptrdiff_t>(i + PREFETCH_AHEAD))->second);
        const auto& [k, e] = *(obj.begin() + static_cast<std::ptrdiff_t>(i));
        if (i) out.push_back(',');
        write_string(k, out);
        out.push_back(':');
        write(e, out);
      }
      out.push_back('}');
      return;
    }
    case Json::value_t::array: {
      out.push_back('[');
      const auto& arr = v.get_ref<const Json::array_t&>();
      for (size_t i = 0; i < arr.size(); ++i) {
        if (i + PREFETCH_AHEAD < arr.size()) prefetch(arr[i + PREFETCH_AHEAD]);
        if (i) out.push_back(',');
        write(arr[i], out);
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
    // Signed and unsigned numbers are written by their own kind, so an unsigned value above the
    // signed range keeps all its digits.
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

void reserve_entries(Json::object_t& obj, size_t n) {
  if (obj.capacity() >= n) return;
  Json::object_t fresh;
  fresh.reserve(n);
  // The vector's own growth would copy whole entries because their keys are const. Moving by hand
  // copies just the keys, but references to entries taken earlier no longer point into the object.
  for (auto& [k, v] : obj) fresh.emplace_back(k, std::move(v));
  obj.swap(fresh);
}

Json& append_entry(Json::object_t& obj, std::string key, Json value) {
  // Room grows 16, 32, 64 and so on, so a long run of appends seldom moves the entries. When it
  // does, references returned by earlier calls become invalid.
  if (obj.size() == obj.capacity()) reserve_entries(obj, std::max<size_t>(16, obj.size() * 2));
  // The key is not looked up, so the caller must know it is new; a repeat would leave two entries.
  obj.emplace_back(std::move(key), std::move(value));
  return obj.back().second;
}

std::optional<Json> parse_db_json(std::string_view text) {
  Json root;
  Reader reader(text);
  // A failed read may leave a partly built tree in root, which is dropped here.
  if (!reader.document(root)) return std::nullopt;
  return root;
}

void dump_db_json_into(const Json& v, std::string& out) {
  // Clearing first makes this call replace the content, whereas append_db_json adds after what is
  // already there.
  out.clear();
  write(v, out);
}

void append_db_json(const Json& v, std::string& out) {
  write(v, out);
}

void append_db_key(const std::string& key, std::string& out) {
  // Keys pass through the same writer as the members of a whole object, so text put together piece
  // by piece matches text written in one go.
  write_string(key, out);
  out.push_back(':');
}

std::string dump_db_json(const Json& v) {
  std::string out;
  write(v, out);
  return out;
}

}  // namespace tumblo::server
