/*
 * Builds, composes, inverts and blends affine transforms that map p to basis × p + origin.
 * Rotating and scaling multiply by an origin-free transform on the left, so they move the origin
 * as well as the basis.
 */
#include "engine/math/transform3d.hpp"

#include "engine/math/quaternion.hpp"

namespace engine {

Transform3D Transform3D::looking_at(Vec3 eye, Vec3 target, Vec3 up) {
  return Transform3D(Basis::looking_at(target - eye, up), eye);
}

Transform3D Transform3D::operator*(const Transform3D& o) const {
  return Transform3D(basis * o.basis, xform(o.origin));
}

Transform3D Transform3D::affine_inverse() const {
  Basis inv = basis.inverse();
  // Solving p' = B × p + o for p gives B⁻¹ × p' − B⁻¹ × o, hence the new origin.
  return Transform3D(inv, inv.xform(-origin));
}

Transform3D Transform3D::inverse() const {
  Basis inv = basis.transposed();
  return Transform3D(inv, inv.xform(-origin));
}

Transform3D Transform3D::rotated(Vec3 axis, double angle) const {
  return Transform3D(Basis::from_axis_angle(axis, angle), Vec3()) * *this;
}

Transform3D Transform3D::scaled(Vec3 s) const {
  return Transform3D(Basis::from_scale(s), Vec3()) * *this;
}

Transform3D Transform3D::interpolate_with(const Transform3D& o, double t) const {
  // Scales are read separately because from_basis strips them; they are blended and put back after
  // the slerp.
  Vec3 s0 = basis.get_scale(), s1 = o.basis.get_scale();
  Quaternion q0 = Quaternion::from_basis(basis), q1 = Quaternion::from_basis(o.basis);
  Basis b = Basis::from_quaternion(q0.slerp(q1, t)).scaled_local(s0.lerp(s1, t));
  return Transform3D(b, origin.lerp(o.origin, t));
}

}  // namespace engine
