/*
 * Builds outlines by stepping an angle evenly around a centre; the first point is not repeated at
 * the end.
 */
#include "engine/math/polygon_points.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/math_util.hpp"

namespace engine {

std::vector<Vec2> ellipse_points(Vec2 c, double rx, double ry, int n) {
  n = std::max(3, n);
  std::vector<Vec2> pts(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = TAU * i / n;
    pts[static_cast<size_t>(i)] = c + Vec2(std::cos(a) * rx, std::sin(a) * ry);
  }
  return pts;
}

std::vector<Vec2> star_points(Vec2 c, double outer, double inner, int tips) {
  tips = std::max(3, tips);
  const int n = 2 * tips;
  std::vector<Vec2> pts(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Each step is half a tip: with 5 tips, i = 0 gives −90° (up, since y points down) and i = 1
    // gives −54°, a notch.
    const double a = -PI / 2 + PI * i / tips;
    pts[static_cast<size_t>(i)] = c + Vec2(std::cos(a), std::sin(a)) * (i % 2 == 0 ? outer : inner);
  }
  return pts;
}

}  // namespace engine
