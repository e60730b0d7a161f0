/*
 * Checks rotations, transforms and boxes against hand-worked results and against each other: Euler
 * angles against composed axis turns, quaternions against bases, and inverses by going there and
 * back. The shared conventions are that -z is forward, +y is up, and the right-hand factor of a
 * product applies first. Comparisons allow a small tolerance, since most results pass through
 * sines and cosines.
 */
#include "engine/math/transform3d.hpp"

#include <gtest/gtest.h>

#include "engine/math/aabb.hpp"
#include "engine/math/basis.hpp"
#include "engine/math/math_util.hpp"
#include "engine/math/quaternion.hpp"

using engine::AABB;
using engine::Basis;
using engine::PI;
using engine::Quaternion;
using engine::Transform3D;
using engine::Vec3;

namespace {

void expect_vec(Vec3 a, Vec3 b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(BasisEuler, AppliesRollThenPitchThenYaw) {
  Vec3 e(0.3, -0.7, 1.1);
  // The rightmost factor acts first, so the z turn comes before the x turn and the y turn is last.
  // Reordering the factors gives another rotation.
  Basis composed = Basis::from_axis_angle({0, 1, 0}, e.y) * Basis::from_axis_angle({1, 0, 0}, e.x) *
                   Basis::from_axis_angle({0, 0, 1}, e.z);
  EXPECT_TRUE(Basis::from_euler(e).is_equal_approx(composed));
  // Yaw outermost: a pitched-down light's −z still turns with the yaw.
  Vec3 fwd = Basis::from_euler({engine::deg_to_rad(-90), engine::deg_to_rad(45), 0}).xform({0, 0, -1});
  // The -90 degree pitch takes -z straight down, onto the yaw axis, so the 45 degree yaw leaves it
  // there.
  expect_vec(fwd, {0, -1, 0});
  expect_vec(Basis::from_euler({0, PI / 2, 0}).xform({0, 0, -1}), {-1, 0, 0});
}

TEST(BasisEuler, RoundTripsIncludingGimbalLock) {
  // At a pitch of plus or minus 90 degrees, yaw and roll turn about the same line and many angle
  // pairs give one rotation. That is why the rebuilt bases are compared here, not the angles.
  struct Case {
    Vec3 euler;
  } cases[] = {{{0, 0, 0}}, {{0.3, -0.7, 1.1}}, {{-1.2, 2.5, -0.4}}, {{PI / 2, 0.4, 0}}, {{-PI / 2, -1.0, 0}}};
  for (const Case& c : cases) {
    Basis b = Basis::from_euler(c.euler);
    EXPECT_TRUE(Basis::from_euler(b.get_euler()).is_equal_approx(b, 1e-9)) << c.euler.x;
  }
  expect_vec(Basis::from_euler({0.3, -0.7, 1.1}).get_euler(), {0.3, -0.7, 1.1});
  // Scale does not leak into the angles.
  expect_vec(Basis::from_euler({0.2, 0.5, -0.3}).scaled_local({2, 3, 0.5}).get_euler(), {0.2, 0.5, -0.3});
}

TEST(BasisOps, InverseScaleDeterminantAndLookAt) {
  Basis b = Basis::from_euler({0.4, 1.0, -0.2}).scaled_local({2, 0.5, 3});
  EXPECT_TRUE((b * b.inverse()).is_equal_approx(Basis()));
  expect_vec(b.get_scale(), {2, 0.5, 3});
  // A rotation has determinant 1, so only the scale remains: 2 * 0.5 * 3 = 3.
  EXPECT_NEAR(b.determinant(), 3.0, 1e-9);
  EXPECT_NEAR(Basis::from_scale({-1, 1, 1}).determinant(), -1.0, 1e-12);
  Basis look = Basis::looking_at({1, 0, -1});
  // The direction need not have unit length; -z ends up along its normalized form.
  expect_vec(look.xform({0, 0, -1}), Vec3(1, 0, -1).normalized());
  expect_vec(look.xform({0, 1, 0}), {0, 1, 0});
  // Straight down still gives an orthonormal frame.
  Basis down = Basis::looking_at({0, -1, 0});
  expect_vec(down.xform({0, 0, -1}), {0, -1, 0});
  // A determinant of 1 rules out a mirrored or collapsed frame.
  EXPECT_NEAR(down.determinant(), 1.0, 1e-9);
}

TEST(QuaternionOps, MatchesBasisAndSlerpsTheShortWay) {
  Vec3 e(0.5, -1.3, 0.8);
  Quaternion q = Quaternion::from_euler(e);
  Basis b = Basis::from_euler(e);
  expect_vec(q.xform({1, 2, 3}), b.xform({1, 2, 3}));
  EXPECT_TRUE(Basis::from_quaternion(q).is_equal_approx(b));
  Quaternion a = Quaternion::from_axis_angle({0, 1, 0}, 0.0);
  Quaternion c = Quaternion::from_axis_angle({0, 1, 0}, PI / 2);
  EXPECT_TRUE(a.slerp(c, 0.5).is_equal_approx(Quaternion::from_axis_angle({0, 1, 0}, PI / 4)));
  // Negating all four parts describes the same rotation, but from the far side of the sphere.
  // Slerp has to notice this and still pass through 45 degrees instead of going the long way
  // round.
  Quaternion neg{-c.x, -c.y, -c.z, -c.w};
  EXPECT_TRUE(a.slerp(neg, 0.5).is_equal_approx(Quaternion::from_axis_angle({0, 1, 0}, PI / 4)));
  expect_vec((q * q.inverse()).xform({1, 2, 3}), {1, 2, 3});
}

TEST(Transform3DOps, ComposesInvertsAndInterpolates) {
  Transform3D parent(Basis::from_euler({0, PI / 2, 0}), {1, 0, 0});
  Transform3D child = Transform3D::translation({0, 0, -2});
  // The child's offset (0, 0, -2) is turned by the parent's 90 degree yaw into (-2, 0, 0), then
  // moved by (1, 0, 0).
  expect_vec((parent * child).origin, {-1, 0, 0});
  Transform3D t(Basis::from_euler({0.3, 0.2, 0.1}).scaled_local({2, 2, 1}), {3, -1, 4});
  expect_vec(t.affine_inverse().xform(t.xform({0.5, 0.25, -7})), {0.5, 0.25, -7});
  // The same as t but without scale: inverse is tried on a rotation and translation only, while
  // affine_inverse above also has to undo the scale.
  Transform3D r(Basis::from_euler({0.3, 0.2, 0.1}), {3, -1, 4});
  EXPECT_TRUE((r * r.inverse()).is_equal_approx(Transform3D()));
  Transform3D look = Transform3D::looking_at({0, 1.65, 6}, {0, 1.3, 0});
  // xform_vector leaves the origin out, so this compares pure directions, from the first point
  // towards the second.
  expect_vec(look.xform_vector({0, 0, -1}), (Vec3(0, 1.3, 0) - Vec3(0, 1.65, 6)).normalized());
  Transform3D a = Transform3D::translation({0, 0, 0});
  Transform3D b(Basis::from_euler({0, PI / 2, 0}).scaled_local({3, 3, 3}), {2, 0, 0});
  // Position, scale and rotation are blended separately: scale 1 to 3 gives 2, and 90 degrees
  // gives 45. Averaging the matrices instead would shrink the x and z scales to about 1.58.
  Transform3D mid = a.interpolate_with(b, 0.5);
  expect_vec(mid.origin, {1, 0, 0});
  expect_vec(mid.basis.get_scale(), {2, 2, 2});
  EXPECT_NEAR(mid.basis.get_euler().y, PI / 4, 1e-9);
}

TEST(AABBOps, MergesTransformsAndTestsPoints) {
  // The second argument is a size, not a corner: this box runs from (-1, 0, -1) to (1, 2, 1). Its
  // faces count as inside.
  AABB box({-1, 0, -1}, {2, 2, 2});
  EXPECT_TRUE(box.has_point({1, 2, 1}));
  EXPECT_FALSE(box.has_point({1.01, 0, 0}));
  EXPECT_TRUE(box.intersects(AABB({1, 1, 1}, {1, 1, 1})));
  EXPECT_FALSE(box.intersects(AABB({1.5, 0, 0}, {1, 1, 1})));
  // The other box ends at (4, 4, 4), so the union measures 5, 4 and 5 from the corner (-1, 0, -1).
  EXPECT_EQ(box.merged(AABB({3, 3, 3}, {1, 1, 1})), AABB({-1, 0, -1}, {5, 4, 5}));
  // Only the bottom moves, from 0 to -2; the top stays at 2, which makes the height 4.
  EXPECT_EQ(box.expanded({0, -2, 0}), AABB({-1, -2, -1}, {2, 4, 2}));
  // The yaw sends +x to -z and +z to +x, so the length of 2 now runs from z = -2 to 0. The result
  // is given by its lowest corner again, with positive sizes.
  AABB turned = AABB({0, 0, 0}, {2, 1, 1}).transformed(Transform3D(Basis::from_euler({0, PI / 2, 0}), {0, 0, 0}));
  EXPECT_TRUE(turned.is_equal_approx(AABB({0, 0, -2}, {1, 1, 2})));
  expect_vec(box.center(), {0, 1, 0});
}
