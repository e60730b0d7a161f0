/*
 * Maps camera space to the picture in two ways that must agree: projection_matrix() for drawing
 * and picture_point() for placing one world point. Both take the half extents from fov or size
 * along `keep` and derive the other from the aspect, then apply the offset. A change to one needs
 * the same change in the other.
 */
#include "engine/scene3d/render_scene.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/math_util.hpp"

namespace engine {

void CameraParams::projection_matrix(double aspect, double m[16]) const {
  std::fill(m, m + 16, 0.0);
  aspect = std::max(aspect, 1e-6);
  // Keeps near positive and far beyond it, so that f − n is never 0 below.
  double n = std::max(near, 1e-6), f = std::max(far, n * 1.0001);
  if (projection == Projection::Orthographic) {
    double hw, hh;
    if (keep == KeepAspect::Width) {
      hw = size * 0.5;
      hh = hw / aspect;
    } else {
      hh = size * 0.5;
      hw = hh * aspect;
    }
    double l = -hw + offset.x, r = hw + offset.x, b = -hh + offset.y, t = hh + offset.y;
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -2 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1;
    return;
  }
  double half = std::tan(deg_to_rad(std::clamp(fov, 1.0, 179.0)) * 0.5);
  double hw, hh;  // half extents at distance 1
  if (keep == KeepAspect::Width) {
    hw = half;
    hh = half / aspect;
  } else {
    hh = half;
    hw = half * aspect;
  }
  // The offset is given at distance 1 from the eye.
  double l = -hw + offset.x, r = hw + offset.x, b = -hh + offset.y, t = hh + offset.y;
  m[0] = 2 / (r - l);
  m[5] = 2 / (t - b);
  m[8] = (r + l) / (r - l);
  m[9] = (t + b) / (t - b);
  m[10] = -(f + n) / (f - n);
  // Puts −z, the distance ahead, into w for the perspective divide; depth then runs from −1 at
  // near to 1 at far.
  m[11] = -1;
  m[14] = -2 * f * n / (f - n);
}

std::optional<Vec2> CameraParams::picture_point(const Vec3& world, Vec2 picture) const {
  const double aspect = std::max(picture.x, 1e-6) / std::max(picture.y, 1e-6);
  const Vec3 c = transform.affine_inverse().xform(world);
  double half, x = c.x, y = c.y;
  if (projection == Projection::Orthographic) {
    half = size * 0.5;
  } else {
    const double depth = -c.z;
    // Only perspective divides by depth, so only it rejects points.
    if (depth <= 1e-9) return std::nullopt;
    half = std::tan(deg_to_rad(std::clamp(fov, 1.0, 179.0)) * 0.5);
    x /= depth;
    y /= depth;
  }
  const double hw = keep == KeepAspect::Width ? half : half * aspect;
  const double hh = keep == KeepAspect::Width ? half / aspect : half;
  const double nx = (x - offset.x) / hw, ny = (y - offset.y) / hh;
  // Centre (0, 0) in a 200 by 100 picture gives (100, 50); ny = 1 gives y = 0, the top edge.
  // Points outside the frustum's sides get coordinates outside the picture.
  return Vec2((nx + 1) * 0.5 * picture.x, (1 - ny) * 0.5 * picture.y);
}

}  // namespace engine
