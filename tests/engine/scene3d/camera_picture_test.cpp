// Where a camera puts a world point in its picture agrees with the projection matrix it draws
// with, for both projections, both kept dimensions and a shifted frustum.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math_util.hpp"
#include "engine/scene3d/render_scene.hpp"

using namespace engine;

namespace {

// The point through the projection matrix and the viewport transform (y down).
Vec2 through_matrix(const CameraParams& cam, const Vec3& world, Vec2 picture) {
  double m[16];
  cam.projection_matrix(picture.x / picture.y, m);
  const Vec3 c = cam.transform.affine_inverse().xform(world);
  const double x = m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12];
  const double y = m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13];
  const double w = m[3] * c.x + m[7] * c.y + m[11] * c.z + m[15];
  return Vec2((x / w + 1) * 0.5 * picture.x, (1 - y / w) * 0.5 * picture.y);
}

}  // namespace

TEST(CameraPicturePoint, AgreesWithTheProjectionMatrix) {
  struct Case {
    Projection projection;
    KeepAspect keep;
    Vec2 offset;
    Vec2 picture;
  };
  const Case cases[] = {
      {Projection::Perspective, KeepAspect::Height, {}, {800, 600}},
      {Projection::Perspective, KeepAspect::Width, {}, {300, 600}},
      {Projection::Perspective, KeepAspect::Height, {0.1, -0.25}, {400, 700}},
      {Projection::Orthographic, KeepAspect::Height, {}, {640, 360}},
      {Projection::Orthographic, KeepAspect::Width, {1.5, 0.5}, {360, 640}},
  };
  CameraParams cam;
  cam.transform = Transform3D(Basis::from_euler({-0.2, 0.3, 0}), Vec3(0.5, 2.0, 9.0));
  cam.fov = 32;
  cam.size = 6;
  const Vec3 points[] = {{0, 1.5, 0}, {1.2, 0.2, -0.5}, {-2, 3, 1.5}, {0.3, -0.4, 2}};
  for (const Case& k : cases) {
    cam.projection = k.projection;
    cam.keep = k.keep;
    cam.offset = k.offset;
    for (const Vec3& p : points) {
      const std::optional<Vec2> got = cam.picture_point(p, k.picture);
      ASSERT_TRUE(got.has_value());
      const Vec2 want = through_matrix(cam, p, k.picture);
      EXPECT_NEAR(got->x, want.x, 1e-6) << int(k.projection) << " " << int(k.keep);
      EXPECT_NEAR(got->y, want.y, 1e-6) << int(k.projection) << " " << int(k.keep);
    }
  }
}

TEST(CameraPicturePoint, CentreEdgesAndBehindTheEye) {
  CameraParams cam;  // at the origin looking down −z
  cam.fov = 90;
  const Vec2 picture(400, 200);
  // Straight ahead lands in the middle; 45° up (the field's top edge) at y 0; +x right.
  EXPECT_NEAR(cam.picture_point({0, 0, -5}, picture)->distance_to({200, 100}), 0, 1e-9);
  EXPECT_NEAR(cam.picture_point({0, 5, -5}, picture)->y, 0, 1e-9);
  EXPECT_NEAR(cam.picture_point({10, 0, -5}, picture)->x, 400, 1e-9);
  EXPECT_FALSE(cam.picture_point({0, 0, 5}, picture).has_value());
  EXPECT_FALSE(cam.picture_point({1, 1, 0}, picture).has_value());
  // An orthographic camera sees behind its position too.
  cam.projection = Projection::Orthographic;
  cam.size = 2;
  EXPECT_NEAR(cam.picture_point({0, 1, 3}, picture)->distance_to({200, 0}), 0, 1e-9);
}
