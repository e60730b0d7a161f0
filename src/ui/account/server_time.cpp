/*
 * Converts values from service records into plain integers: ISO times into Unix seconds, and JSON
 * numbers into whole amounts. Times are parsed by fixed positions, range-checked, then turned into
 * a day count plus seconds. Every rejected input ends as 0, so callers cannot tell it from a real
 * 0.
 */
#include "src/ui/account/server_time.hpp"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace tumblo {
namespace {

// Checks the length before reading and writes `out` only on success, so a failed call leaves the
// caller's default in place.
bool digits(std::string_view s, size_t at, size_t n, int& out) {
  if (at + n > s.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969 with
  // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

int64_t iso_to_unix(std::string_view s) {
  int y, mo, d, h = 0, mi = 0, se = 0;
  // The size test must precede s[4] and s[7], since the first digits() call only guarantees four
  // characters.
  if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
      !digits(s, 8, 2, d))
    return 0;
  size_t at = 10;
  if (at < s.size() && (s[at] == 'T' || s[at] == ' ')) {
    if (!digits(s, at + 1, 2, h) || s.size() < at + 6 || s[at + 3] != ':' ||
        !digits(s, at + 4, 2, mi))
      return 0;
    at += 6;
    if (at < s.size() && s[at] == ':') {
      if (!digits(s, at + 1, 2, se)) return 0;
      at += 3;
    }
    if (at < s.size() && s[at] == '.') {
      ++at;
      while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
    }
  }
  int offset = 0;
  if (at < s.size()) {
    const char c = s[at];
    if (c == 'Z' && at + 1 == s.size()) {
      at = s.size();
    } else if (c == '+' || c == '-') {
      int oh, om = 0;
      if (!digits(s, at + 1, 2, oh)) return 0;
      size_t next = at + 3;
      if (next < s.size() && s[next] == ':') ++next;
      if (next < s.size() && !digits(s, next, 2, om)) return 0;
      if (next < s.size()) next += 2;
      if (next != s.size() || oh > 23 || om > 59) return 0;
      // Subtracted at the end, as local time runs ahead of UTC for "+": 07:00 at "+07:00" gives
      // 25200 - 25200 = 0 seconds into the day.
      offset = (oh * 3600 + om * 60) * (c == '-' ? -1 : 1);
      at = s.size();
    } else {
      return 0;
    }
  }
  // Second 60 is let through for leap seconds and counts as the first second of the next minute.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return 0;
  return days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
         h * 3600 + mi * 60 + se - offset;
}

int64_t whole_amount(const engine::Json& v) {
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? 0
                                                                           : static_cast<int64_t>(u);
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Below 9e15 a double still holds every whole number exactly. 3.0 gives 3, while 3.5 gives 0.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
      return static_cast<int64_t>(d);
  }
  return 0;
}

int64_t whole_of(const engine::Json& obj, std::string_view key) {
  if (!obj.is_object()) return 0;
  auto it = obj.find(std::string(key));
  return it == obj.end() ? 0 : whole_amount(*it);
}

}  // namespace tumblo
