#pragma once

#include "engine/math/vec3.hpp"

namespace engine {

struct Quaternion;

/// A 3 × 3 matrix: rotation and scale of a 3D frame. Columns are the frame's x, y and z axes;
/// xform(v) = M · v.
struct Basis {
  /// Rows of the matrix (rows[r][c]).
  Vec3 rows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  constexpr Basis() = default;
  /// A basis from three rows.
  constexpr Basis(Vec3 r0, Vec3 r1, Vec3 r2) : rows{r0, r1, r2} {}
  /// A basis from its three axis columns.
  static constexpr Basis from_columns(Vec3 cx, Vec3 cy, Vec3 cz) {
    return Basis({cx.x, cy.x, cz.x}, {cx.y, cy.y, cz.y}, {cx.z, cy.z, cz.z});
  }
  /// Rotation of `angle` radians about the unit `axis` (right-handed).
  static Basis from_axis_angle(Vec3 axis, double angle);
  /// Rotation from Euler angles (radians) applied z first, then x, then y (yaw outermost):
  /// M = Ry(e.y) · Rx(e.x) · Rz(e.z).
  static Basis from_euler(Vec3 e);
  /// A pure scale.
  static constexpr Basis from_scale(Vec3 s) { return Basis({s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}); }
  /// The rotation of a unit quaternion.
  static Basis from_quaternion(const Quaternion& q);
  /// A rotation whose −z axis points along `forward` with `up` as near to +y as possible.
  static Basis looking_at(Vec3 forward, Vec3 up = {0, 1, 0});

  constexpr bool operator==(const Basis&) const = default;
  /// Matrix product (apply `o` first, then this).
  Basis operator*(const Basis& o) const;
  /// Transforms a vector.
  constexpr Vec3 xform(Vec3 v) const { return {rows[0].dot(v), rows[1].dot(v), rows[2].dot(v)}; }
  /// Transforms a vector by the transpose (the inverse of a pure rotation).
  constexpr Vec3 xform_inv(Vec3 v) const {
    return {rows[0].x * v.x + rows[1].x * v.y + rows[2].x * v.z,
            rows[0].y * v.x + rows[1].y * v.y + rows[2].y * v.z,
            rows[0].z * v.x + rows[1].z * v.y + rows[2].z * v.z};
  }
  /// Axis column `i` (0 x, 1 y, 2 z).
  constexpr Vec3 column(int i) const { return {rows[0][i], rows[1][i], rows[2][i]}; }
  /// Sets axis column `i`.
  constexpr void set_column(int i, Vec3 v) { rows[0][i] = v.x; rows[1][i] = v.y; rows[2][i] = v.z; }
  /// Transpose.
  Basis transposed() const;
  /// Determinant (negative for a mirrored frame).
  double determinant() const;
  /// Inverse; identity when the matrix is singular.
  Basis inverse() const;
  /// Lengths of the three axis columns.
  Vec3 get_scale() const;
  /// The rotation part with axes made unit length and orthogonal (Gram–Schmidt on x, y, z).
  Basis orthonormalized() const;
  /// Euler angles (radians) of the rotation part in the order of from_euler.
  Vec3 get_euler() const;
  /// This basis followed by a scale in the parent frame.
  Basis scaled(Vec3 s) const { return from_scale(s) * *this; }
  /// This basis with a scale applied in its own frame first.
  Basis scaled_local(Vec3 s) const { return *this * from_scale(s); }
  /// This basis followed by a rotation about a unit axis in the parent frame.
  Basis rotated(Vec3 axis, double angle) const { return from_axis_angle(axis, angle) * *this; }
  /// True when every entry differs from `o`'s by at most `eps`.
  bool is_equal_approx(const Basis& o, double eps = 1e-6) const;
};

}  // namespace engine
