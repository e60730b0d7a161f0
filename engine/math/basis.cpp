/*
 * Builds rotation matrices from axis and angle, Euler angles, quaternions or a view direction, and
 * takes matrices apart again. Vectors are columns, so in a product the right-hand factor acts
 * first. get_euler reverses the order of from_euler and first runs orthonormalized, so that axis
 * lengths do not disturb the angles.
 */
#include "engine/math/basis.hpp"

#include <cmath>

#include "engine/math/quaternion.hpp"

namespace engine {

// Rodrigues' formula written out; the axis is not normalized here, so one of another length gives
// a matrix that is no rotation.
Basis Basis::from_axis_angle(Vec3 axis, double angle) {
  double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  double x = axis.x, y = axis.y, z = axis.z;
  return Basis({t * x * x + c, t * x * y - s * z, t * x * z + s * y},
               {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
               {t * x * z - s * y, t * y * z + s * x, t * z * z + c});
}

Basis Basis::from_euler(Vec3 e) {
  double cx = std::cos(e.x), sx = std::sin(e.x);
  double cy = std::cos(e.y), sy = std::sin(e.y);
  double cz = std::cos(e.z), sz = std::sin(e.z);
  // Ry · Rx · Rz written out.
  return Basis({cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
               {cx * sz, cx * cz, -sx},
               {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx});
}

Basis Basis::from_quaternion(const Quaternion& q) {
  double x = q.x, y = q.y, z = q.z, w = q.w;
  return Basis({1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
               {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
               {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)});
}

Basis Basis::looking_at(Vec3 forward, Vec3 up) {
  Vec3 zc = (-forward).normalized();
  if (zc.length_squared() == 0) return Basis();
  Vec3 xc = up.cross(zc);
  // The cross product shrinks to zero as `up` and the view line align; the bound is on squared
  // length, so it means 1e-6 in length.
  if (xc.length_squared() < 1e-12) {
    // Looking straight along `up`: any side axis will do.
    xc = Vec3(0, 0, 1).cross(zc);
    // Reached when the view runs along z as well, as with `up` = (0, 0, 1).
    if (xc.length_squared() < 1e-12) xc = Vec3(1, 0, 0);
  }
  xc = xc.normalized();
  Vec3 yc = zc.cross(xc);
  return from_columns(xc, yc, zc);
}

Basis Basis::operator*(const Basis& o) const {
  Basis r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.rows[i][j] = rows[i].x * o.rows[0][j] + rows[i].y * o.rows[1][j] + rows[i].z * o.rows[2][j];
    }
  }
  return r;
}

Basis Basis::transposed() const { return from_columns(rows[0], rows[1], rows[2]); }

double Basis::determinant() const { return rows[0].dot(rows[1].cross(rows[2])); }

Basis Basis::inverse() const {
  double det = determinant();
  if (std::abs(det) < 1e-300) return Basis();
  // Columns of the inverse-transpose are the cross products of rows; transpose back.
  Vec3 c0 = rows[1].cross(rows[2]), c1 = rows[2].cross(rows[0]), c2 = rows[0].cross(rows[1]);
  return Basis(c0 / det, c1 / det, c2 / det).transposed();
}

Vec3 Basis::get_scale() const { return {column(0).length(), column(1).length(), column(2).length()}; }

Basis Basis::orthonormalized() const {
  Vec3 x = column(0).normalized();
  Vec3 y = (column(1) - x * x.dot(column(1))).normalized();
  // z is built from its own column, not from x × y, so a mirrored frame stays mirrored.
  Vec3 z = (column(2) - x * x.dot(column(2)) - y * y.dot(column(2))).normalized();
  return from_columns(x, y, z);
}

Vec3 Basis::get_euler() const {
  Basis m = orthonormalized();
  double m12 = m.rows[1].z;
  // m12 is −sin(pitch). Away from ±90° cos(pitch) is positive and cancels in both atan2 calls; at
  // ±90° their arguments vanish.
  if (m12 < 1.0 - 1e-9 && m12 > -1.0 + 1e-9) {
    return {std::asin(-m12), std::atan2(m.rows[0].z, m.rows[2].z), std::atan2(m.rows[1].x, m.rows[1].y)};
  }
  // Pitch at ±90°: yaw and roll turn about the same axis; put it all in yaw.
  double x = m12 < 0 ? 1.5707963267948966 : -1.5707963267948966;
  // At +90° only yaw minus roll can be recovered, at −90° only their sum: yaw 50° with roll 20° at
  // +90° comes back as yaw 30°, roll 0.
  return {x, std::atan2(-m.rows[2].x, m.rows[0].x), 0.0};
}

bool Basis::is_equal_approx(const Basis& o, double eps) const {
  return rows[0].is_equal_approx(o.rows[0], eps) && rows[1].is_equal_approx(o.rows[1], eps) &&
         rows[2].is_equal_approx(o.rows[2], eps);
}

}  // namespace engine
