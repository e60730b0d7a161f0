/*
 * Builds quaternions from an axis and angle or from a basis, then composes, applies and blends
 * them. The rotation formulas assume unit length: from_basis and slerp normalise their results,
 * while from_axis_angle and operator* return raw values and rely on unit inputs.
 */
#include "engine/math/quaternion.hpp"

#include <cmath>

namespace engine {

Quaternion Quaternion::from_axis_angle(Vec3 axis, double angle) {
  double s = std::sin(angle * 0.5);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5)};
}

Quaternion Quaternion::from_basis(const Basis& in) {
  Basis b = in.orthonormalized();
  const Vec3* m = b.rows;
  double trace = m[0].x + m[1].y + m[2].z;
  Quaternion q;
  // In each branch s is four times the component taken as 0.25 × s; choosing by the trace or the
  // largest diagonal entry keeps that divisor well away from zero. A half turn about x has the
  // diagonal 1, −1, −1, so the trace is −1 and the second branch gives s = 4 and x = 1.
  if (trace > 0) {
    double s = std::sqrt(trace + 1.0) * 2.0;
    q = {(m[2].y - m[1].z) / s, (m[0].z - m[2].x) / s, (m[1].x - m[0].y) / s, 0.25 * s};
  } else if (m[0].x > m[1].y && m[0].x > m[2].z) {
    double s = std::sqrt(1.0 + m[0].x - m[1].y - m[2].z) * 2.0;
    q = {0.25 * s, (m[0].y + m[1].x) / s, (m[0].z + m[2].x) / s, (m[2].y - m[1].z) / s};
  } else if (m[1].y > m[2].z) {
    double s = std::sqrt(1.0 + m[1].y - m[0].x - m[2].z) * 2.0;
    q = {(m[0].y + m[1].x) / s, 0.25 * s, (m[1].z + m[2].y) / s, (m[0].z - m[2].x) / s};
  } else {
    double s = std::sqrt(1.0 + m[2].z - m[0].x - m[1].y) * 2.0;
    q = {(m[0].z + m[2].x) / s, (m[1].z + m[2].y) / s, 0.25 * s, (m[1].x - m[0].y) / s};
  }
  return q.normalized();
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

double Quaternion::length() const { return std::sqrt(dot(*this)); }

Quaternion Quaternion::normalized() const {
  double l = length();
  return l > 0 ? Quaternion{x / l, y / l, z / l, w / l} : Quaternion{};
}

Vec3 Quaternion::xform(Vec3 v) const {
  Vec3 u(x, y, z);
  // Expands q × v × q⁻¹ into two cross products, which is valid for a unit quaternion.
  Vec3 t = u.cross(v) * 2.0;
  return v + t * w + u.cross(t);
}

Quaternion Quaternion::slerp(const Quaternion& to, double t) const {
  Quaternion b = to;
  double c = dot(to);
  // q and −q are the same rotation, so flipping one end when the dot product is negative selects
  // the shorter arc.
  if (c < 0) {
    c = -c;
    b = {-to.x, -to.y, -to.z, -to.w};
  }
  double k0, k1;
  if (c > 0.9995) {
    k0 = 1.0 - t;  // nearly equal: a normalised lerp avoids dividing by a tiny sine
    k1 = t;
  } else {
    double om = std::acos(c), so = std::sin(om);
    k0 = std::sin((1.0 - t) * om) / so;
    k1 = std::sin(t * om) / so;
  }
  return Quaternion{x * k0 + b.x * k1, y * k0 + b.y * k1, z * k0 + b.z * k1, w * k0 + b.w * k1}
      .normalized();
}

bool Quaternion::is_equal_approx(const Quaternion& o, double eps) const {
  return std::abs(std::abs(dot(o)) - 1.0) <= eps;
}

}  // namespace engine
