#pragma once

#include <cmath>

#include "engine/math/rect2.hpp"
#include "engine/math/vec2.hpp"

namespace engine {

/// A 2D affine transform: columns x and y (the basis) and the origin; p' = x·p.x + y·p.y + origin.
struct Transform2D {
  Vec2 x{1, 0};  ///< Image of the unit x axis.
  Vec2 y{0, 1};  ///< Image of the unit y axis.
  Vec2 origin;   ///< Translation (px).

  constexpr Transform2D() = default;
  /// A transform from its basis columns and origin.
  constexpr Transform2D(Vec2 x_, Vec2 y_, Vec2 o) : x(x_), y(y_), origin(o) {}
  constexpr bool operator==(const Transform2D&) const = default;

  /// Pure translation.
  static constexpr Transform2D translation(Vec2 t) { return Transform2D({1, 0}, {0, 1}, t); }
  /// Position, rotation (radians), scale and skew (radians, shears the y axis), applied scale →
  /// skew → rotate → translate.
  static Transform2D from_parts(Vec2 pos, double rot, Vec2 scale = {1, 1}, double skew = 0) {
    double c = std::cos(rot), s = std::sin(rot);
    double cs = std::cos(rot + skew), ss = std::sin(rot + skew);
    // Skew tilts the y axis by `skew`; the y length is kept by dividing out cos(skew).
    double k = std::cos(skew);
    if (std::abs(k) < 1e-9) k = 1e-9;
    return Transform2D({c * scale.x, s * scale.x}, {-ss * scale.y / k, cs * scale.y / k}, pos);
  }

  /// Maps a point.
  constexpr Vec2 xform(Vec2 p) const {
    return {x.x * p.x + y.x * p.y + origin.x, x.y * p.x + y.y * p.y + origin.y};
  }
  /// Maps a direction (no translation).
  constexpr Vec2 basis_xform(Vec2 v) const {
    return {x.x * v.x + y.x * v.y, x.y * v.x + y.y * v.y};
  }
  /// Composition: (a * b).xform(p) == a.xform(b.xform(p)).
  constexpr Transform2D operator*(const Transform2D& b) const {
    return Transform2D(basis_xform(b.x), basis_xform(b.y), xform(b.origin));
  }
  /// Determinant of the basis.
  constexpr double determinant() const { return x.x * y.y - y.x * x.y; }
  /// The inverse transform (identity for a singular one).
  Transform2D affine_inverse() const {
    double d = determinant();
    if (std::abs(d) < 1e-12) return Transform2D();
    double id = 1.0 / d;
    Vec2 nx{y.y * id, -x.y * id}, ny{-y.x * id, x.x * id};
    Transform2D inv(nx, ny, {});
    inv.origin = -inv.basis_xform(origin);
    return inv;
  }
  /// Lengths of the basis columns.
  Vec2 get_scale() const { return {x.length(), y.length() * (determinant() < 0 ? -1 : 1)}; }
  /// Rotation of the x column (radians).
  double get_rotation() const { return std::atan2(x.y, x.x); }
  /// True for a pure translation.
  constexpr bool is_translation() const { return x.x == 1 && x.y == 0 && y.x == 0 && y.y == 1; }
  /// Axis-aligned bounds of a mapped rectangle.
  Rect2 xform_rect(const Rect2& r) const {
    Vec2 a = xform(r.position), b = xform({r.end().x, r.position.y});
    Vec2 c = xform({r.position.x, r.end().y}), d = xform(r.end());
    double x0 = std::min(std::min(a.x, b.x), std::min(c.x, d.x));
    double y0 = std::min(std::min(a.y, b.y), std::min(c.y, d.y));
    double x1 = std::max(std::max(a.x, b.x), std::max(c.x, d.x));
    double y1 = std::max(std::max(a.y, b.y), std::max(c.y, d.y));
    return Rect2(x0, y0, x1 - x0, y1 - y0);
  }
};

}  // namespace engine
