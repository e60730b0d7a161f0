#pragma once

#include "engine/math/basis.hpp"
#include "engine/math/vec3.hpp"

namespace engine {

/// An affine 3D transform: basis (rotation, scale) then translation by `origin`.
struct Transform3D {
  Basis basis;  ///< Rotation and scale.
  Vec3 origin;  ///< Translation (units).

  constexpr Transform3D() = default;
  /// A transform from a basis and an origin.
  constexpr Transform3D(const Basis& b, Vec3 o) : basis(b), origin(o) {}
  /// A pure translation.
  static constexpr Transform3D translation(Vec3 o) { return Transform3D(Basis(), o); }
  /// A transform at `eye` whose −z axis looks at `target`, with `up` as near to +y as possible.
  static Transform3D looking_at(Vec3 eye, Vec3 target, Vec3 up = {0, 1, 0});

  constexpr bool operator==(const Transform3D&) const = default;
  /// Composition: apply `o` first, then this.
  Transform3D operator*(const Transform3D& o) const;
  /// Transforms a point.
  constexpr Vec3 xform(Vec3 p) const { return basis.xform(p) + origin; }
  /// Transforms a direction (no translation).
  constexpr Vec3 xform_vector(Vec3 v) const { return basis.xform(v); }
  /// Inverse of a general affine transform.
  Transform3D affine_inverse() const;
  /// Inverse of a transform whose basis is a pure rotation (faster).
  Transform3D inverse() const;
  /// This transform followed by a translation in the parent frame.
  Transform3D translated(Vec3 o) const { return Transform3D(basis, origin + o); }
  /// This transform with a translation in its own frame first.
  Transform3D translated_local(Vec3 o) const { return Transform3D(basis, origin + basis.xform(o)); }
  /// This transform followed by a rotation about a unit axis through the parent's origin.
  Transform3D rotated(Vec3 axis, double angle) const;
  /// This transform followed by a scale about the parent's origin.
  Transform3D scaled(Vec3 s) const;
  /// Interpolation toward `o` by `t`: origins and scales linearly, rotations by slerp.
  Transform3D interpolate_with(const Transform3D& o, double t) const;
  /// True when basis and origin differ from `o`'s by at most `eps` per entry.
  bool is_equal_approx(const Transform3D& o, double eps = 1e-6) const {
    return basis.is_equal_approx(o.basis, eps) && origin.is_equal_approx(o.origin, eps);
  }
};

}  // namespace engine
