#pragma once

#include "engine/math/basis.hpp"
#include "engine/math/vec3.hpp"

namespace engine {

/// A rotation as a unit quaternion (x, y, z imaginary, w real).
struct Quaternion {
  double x = 0.0;  ///< Imaginary i part.
  double y = 0.0;  ///< Imaginary j part.
  double z = 0.0;  ///< Imaginary k part.
  double w = 1.0;  ///< Real part.

  constexpr Quaternion() = default;
  /// A quaternion from its four parts.
  constexpr Quaternion(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
  /// Rotation of `angle` radians about the unit `axis`.
  static Quaternion from_axis_angle(Vec3 axis, double angle);
  /// The rotation of an orthonormal basis (scale is removed first).
  static Quaternion from_basis(const Basis& b);
  /// Rotation from Euler angles in the order of Basis::from_euler.
  static Quaternion from_euler(Vec3 e) { return from_basis(Basis::from_euler(e)); }

  constexpr bool operator==(const Quaternion&) const = default;
  /// Hamilton product: apply `o` first, then this.
  Quaternion operator*(const Quaternion& o) const;
  /// Dot product of the four parts.
  constexpr double dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
  /// Length of the four parts.
  double length() const;
  /// Unit quaternion in the same direction (identity for zero).
  Quaternion normalized() const;
  /// Conjugate (the inverse of a unit quaternion).
  constexpr Quaternion inverse() const { return {-x, -y, -z, w}; }
  /// Rotates a vector.
  Vec3 xform(Vec3 v) const;
  /// Spherical interpolation toward `to` by `t` along the shorter arc.
  Quaternion slerp(const Quaternion& to, double t) const;
  /// Euler angles in the order of Basis::from_euler.
  Vec3 get_euler() const { return Basis::from_quaternion(*this).get_euler(); }
  /// True when both describe the same rotation within `eps` (q and −q are equal).
  bool is_equal_approx(const Quaternion& o, double eps = 1e-6) const;
};

}  // namespace engine
