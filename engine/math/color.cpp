/*
 * Converts colours between real channels, hex text, packed 32-bit values and HSV. Text and packed
 * output both go through to8, so they clamp and round channels alike.
 */
#include "engine/math/color.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// Rounds to nearest instead of cutting off: 0.5 gives 127.5 and so 128.
uint8_t to8(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }
}  // namespace

std::optional<Color> Color::parse_hex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  // Alpha keeps 255 when only six digits are given.
  int v[4] = {255, 255, 255, 255};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    int hi = hex_digit(hex[2 * i]), lo = hex_digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v[i] = hi * 16 + lo;
  }
  return Color(v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0);
}

Color Color::hex(std::string_view h, Color fallback) { return parse_hex(h).value_or(fallback); }

std::string Color::to_hex() const {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x", to8(r), to8(g), to8(b));
  return buf;
}

std::string Color::to_hex_rgba() const {
  char buf[10];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", to8(r), to8(g), to8(b), to8(a));
  return buf;
}

uint32_t Color::to_rgba8() const {
  return static_cast<uint32_t>(to8(r)) | (static_cast<uint32_t>(to8(g)) << 8) |
         (static_cast<uint32_t>(to8(b)) << 16) | (static_cast<uint32_t>(to8(a)) << 24);
}

Color Color::from_hsv(double h, double s, double v, double alpha) {
  // Wraps the hue into one turn, so −0.25 becomes 0.75.
  h = h - std::floor(h);
  double hh = h * 6.0;
  // A tiny negative hue can round up to exactly 1 above, making hh 6; the remainder sends it back
  // to sector 0.
  int i = static_cast<int>(hh) % 6;
  double f = hh - std::floor(hh);
  // p is the lowest channel, q falls and t rises across a sector. Hue 0.25 with s = v = 1 gives
  // sector 1, f = 0.5, q = 0.5 and the colour (0.5, 1, 0).
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return Color(v, t, p, alpha);
    case 1: return Color(q, v, p, alpha);
    case 2: return Color(p, v, t, alpha);
    case 3: return Color(p, q, v, alpha);
    case 4: return Color(t, p, v, alpha);
    default: return Color(v, p, q, alpha);
  }
}

}  // namespace engine
