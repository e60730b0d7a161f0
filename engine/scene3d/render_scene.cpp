#include "engine/scene3d/render_scene.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/math_util.hpp"

namespace engine {

void CameraParams::projection_matrix(double aspect, double m[16]) const {
  std::fill(m, m + 16, 0.0);
  aspect = std::max(aspect, 1e-6);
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
  m[11] = -1;
  m[14] = -2 * f * n / (f - n);
}

}  // namespace engine
