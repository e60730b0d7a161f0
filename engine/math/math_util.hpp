#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

/// π.
inline constexpr double PI = 3.14159265358979323846;
/// 2π.
inline constexpr double TAU = 2.0 * PI;

/// a + (b − a) × t.
constexpr double lerp(double a, double b, double t) { return a + (b - a) * t; }
/// Where v lies between a and b (0 at a, 1 at b); 0 when a == b.
constexpr double inverse_lerp(double a, double b, double v) { return a == b ? 0.0 : (v - a) / (b - a); }
/// v moved toward `to` by at most `delta`.
constexpr double move_toward(double v, double to, double delta) {
  return std::abs(to - v) <= delta ? to : v + (to > v ? delta : -delta);
}
/// Degrees to radians.
constexpr double deg_to_rad(double d) { return d * PI / 180.0; }
/// Radians to degrees.
constexpr double rad_to_deg(double r) { return r * 180.0 / PI; }
/// Hermite smoothstep of x between edges e0 and e1.
constexpr double smoothstep(double e0, double e1, double x) {
  if (e0 == e1) return x < e0 ? 0.0 : 1.0;
  double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}
/// Positive modulo for reals: the result has the sign of `b`.
inline double fposmod(double a, double b) { double m = std::fmod(a, b); return (m != 0 && ((m < 0) != (b < 0))) ? m + b : m; }
/// Positive modulo for integers.
constexpr long long posmod(long long a, long long b) { long long m = a % b; return (m != 0 && ((m < 0) != (b < 0))) ? m + b : m; }
/// −1, 0 or 1.
constexpr double sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

}  // namespace engine
