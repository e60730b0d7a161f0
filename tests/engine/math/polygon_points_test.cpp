/*
 * Checks the corner points of ellipses and stars by their distance from the centre, their starting
 * direction and their number.
 */
#include "engine/math/polygon_points.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(PolygonPoints, EllipseLiesOnItsRadii) {
  const Vec2 c(10, -20);
  const auto pts = ellipse_points(c, 30, 10, 16);
  ASSERT_EQ(pts.size(), 16u);
  EXPECT_NEAR(pts[0].x, 40, 1e-9);
  EXPECT_NEAR(pts[0].y, -20, 1e-9);
  // Point 4 of 16 is a quarter turn on. Since y grows downwards, it lies at -20 + 10 = -10.
  EXPECT_NEAR(pts[4].y, -10, 1e-9) << "a quarter turn down on screen";
  for (const Vec2& p : pts) {
    const Vec2 d = p - c;
    EXPECT_NEAR((d.x / 30) * (d.x / 30) + (d.y / 10) * (d.y / 10), 1, 1e-9);
  }
  EXPECT_EQ(ellipse_points(c, 5, 5, 1).size(), 3u) << "at least a triangle";
}

TEST(PolygonPoints, StarAlternatesTipsAndNotches) {
  const Vec2 c(0, 0);
  const auto pts = star_points(c, 9, 4);
  ASSERT_EQ(pts.size(), 10u);
  EXPECT_NEAR(pts[0].x, 0, 1e-9);
  EXPECT_NEAR(pts[0].y, -9, 1e-9) << "first tip straight up";
  for (size_t i = 0; i < pts.size(); ++i) EXPECT_NEAR(pts[i].length(), i % 2 == 0 ? 9 : 4, 1e-9) << i;
  // A single tip is raised to three, giving three tips and three notches.
  EXPECT_EQ(star_points(c, 2, 1, 1).size(), 6u);
}

}  // namespace
}  // namespace engine
