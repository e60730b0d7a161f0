#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

/// A 3D vector of reals (model and world units; y up).
struct Vec3 {
  double x = 0.0;  ///< Side component (+x to the right of a model facing +z's viewer).
  double y = 0.0;  ///< Vertical component (up is positive).
  double z = 0.0;  ///< Depth component (+z toward the default camera).

  constexpr Vec3() = default;
  /// A vector from three components.
  constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator*(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  constexpr Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator/(Vec3 o) const { return {x / o.x, y / o.y, z / o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vec3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  /// Component by index 0, 1, 2 (x, y, z).
  constexpr double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  /// Writable component by index 0, 1, 2 (x, y, z).
  constexpr double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  /// Euclidean length.
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  /// Squared length.
  constexpr double length_squared() const { return x * x + y * y + z * z; }
  /// Unit vector in the same direction, or zero for the zero vector.
  Vec3 normalized() const {
    double l = length();
    return l > 0 ? Vec3{x / l, y / l, z / l} : Vec3{};
  }
  /// True when the length is 1 within 1e-6.
  bool is_normalized() const { return std::abs(length_squared() - 1.0) < 2e-6; }
  /// Dot product.
  constexpr double dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
  /// Cross product (right-handed).
  constexpr Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  /// Distance to another point.
  double distance_to(Vec3 o) const { return (o - *this).length(); }
  /// Linear interpolation toward `o` by `t`.
  constexpr Vec3 lerp(Vec3 o, double t) const {
    return {x + (o.x - x) * t, y + (o.y - y) * t, z + (o.z - z) * t};
  }
  /// Component-wise absolute value.
  Vec3 abs() const { return {std::abs(x), std::abs(y), std::abs(z)}; }
  /// Component-wise minimum.
  Vec3 min(Vec3 o) const { return {std::min(x, o.x), std::min(y, o.y), std::min(z, o.z)}; }
  /// Component-wise maximum.
  Vec3 max(Vec3 o) const { return {std::max(x, o.x), std::max(y, o.y), std::max(z, o.z)}; }
  /// Largest component.
  double max_component() const { return std::max(x, std::max(y, z)); }
  /// True when every component differs from `o`'s by at most `eps`.
  bool is_equal_approx(Vec3 o, double eps = 1e-6) const {
    return std::abs(x - o.x) <= eps && std::abs(y - o.y) <= eps && std::abs(z - o.z) <= eps;
  }
};

/// Scalar times vector.
constexpr Vec3 operator*(double s, Vec3 v) { return {v.x * s, v.y * s, v.z * s}; }

}  // namespace engine
