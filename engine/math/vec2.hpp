#pragma once

#include <cmath>

namespace engine {

/// A 2D vector of reals (px in screen and world space).
struct Vec2 {
  double x = 0.0;  ///< Horizontal component.
  double y = 0.0;  ///< Vertical component (down is positive on screen).

  constexpr Vec2() = default;
  /// A vector from two components.
  constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  constexpr Vec2 operator/(double s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vec2& operator*=(double s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vec2&) const = default;

  /// Euclidean length.
  double length() const { return std::sqrt(x * x + y * y); }
  /// Squared length.
  constexpr double length_squared() const { return x * x + y * y; }
  /// Unit vector in the same direction, or zero for the zero vector.
  Vec2 normalized() const { double l = length(); return l > 0 ? Vec2{x / l, y / l} : Vec2{}; }
  /// Dot product.
  constexpr double dot(Vec2 o) const { return x * o.x + y * o.y; }
  /// 2D cross product (z of the 3D cross).
  constexpr double cross(Vec2 o) const { return x * o.y - y * o.x; }
  /// Distance to another point.
  double distance_to(Vec2 o) const { return (o - *this).length(); }
  /// Angle from +x in radians.
  double angle() const { return std::atan2(y, x); }
  /// This vector rotated by `rad` radians.
  Vec2 rotated(double rad) const { double c = std::cos(rad), s = std::sin(rad); return {x * c - y * s, x * s + y * c}; }
  /// Linear interpolation toward `o` by `t`.
  constexpr Vec2 lerp(Vec2 o, double t) const { return {x + (o.x - x) * t, y + (o.y - y) * t}; }
  /// Unit vector at angle `rad`.
  static Vec2 from_angle(double rad) { return {std::cos(rad), std::sin(rad)}; }
};

/// Scalar times vector.
constexpr Vec2 operator*(double s, Vec2 v) { return {v.x * s, v.y * s}; }

}  // namespace engine
