#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// An RGBA colour with real channels, normally in [0, 1] (not premultiplied).
struct Color {
  double r = 0.0;  ///< Red.
  double g = 0.0;  ///< Green.
  double b = 0.0;  ///< Blue.
  double a = 1.0;  ///< Alpha (1 is opaque).

  constexpr Color() = default;
  /// A colour from channels.
  constexpr Color(double r_, double g_, double b_, double a_ = 1.0) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;

  /// Parses "rrggbb" or "rrggbbaa", with or without a leading "#"; nullopt when malformed.
  static std::optional<Color> parse_hex(std::string_view hex);
  /// Parses like parse_hex, answering `fallback` when malformed.
  static Color hex(std::string_view hex, Color fallback = Color(1, 1, 1, 1));
  /// A colour from 8-bit channels.
  static constexpr Color from_rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return Color(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
  }
  /// Six lower-case hex digits of r, g, b (alpha left out), without "#".
  std::string to_hex() const;
  /// Eight lower-case hex digits of r, g, b, a.
  std::string to_hex_rgba() const;
  /// Packs into 0xAABBGGRR bytes (memory order R, G, B, A), channels clamped to [0, 1].
  uint32_t to_rgba8() const;

  /// Moves r, g and b the fraction `f` of the way to 1; alpha unchanged.
  constexpr Color lightened(double f) const { return Color(r + (1 - r) * f, g + (1 - g) * f, b + (1 - b) * f, a); }
  /// Multiplies r, g and b by 1 − f; alpha unchanged.
  constexpr Color darkened(double f) const { return Color(r * (1 - f), g * (1 - f), b * (1 - f), a); }
  /// Linear interpolation of all four channels toward `o` by `w`.
  constexpr Color lerp(const Color& o, double w) const {
    return Color(r + (o.r - r) * w, g + (o.g - g) * w, b + (o.b - b) * w, a + (o.a - a) * w);
  }
  /// Same colour with alpha `na`.
  constexpr Color with_alpha(double na) const { return Color(r, g, b, na); }
  /// Channel-wise product (used by modulate).
  constexpr Color operator*(const Color& o) const { return Color(r * o.r, g * o.g, b * o.b, a * o.a); }
  /// Rec. 709 luminance of r, g, b.
  constexpr double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
  /// From hue, saturation, value (all in [0, 1]) and alpha.
  static Color from_hsv(double h, double s, double v, double alpha = 1.0);
};

}  // namespace engine
