#pragma once

#include <array>
#include <vector>

#include "engine/math/rect2.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/transform2d.hpp"

namespace engine {

/// The kinds of collision shape.
enum class ShapeKind { Rectangle, Circle, Capsule, ConvexPolygon };

/// A collision shape in its body's space, centred on the origin (polygons: points as given).
struct Shape2D {
  ShapeKind kind = ShapeKind::Rectangle;  ///< Which shape this is.
  Vec2 size{10, 10};                      ///< Rectangle width and height (px).
  double radius = 5;                      ///< Circle and capsule radius (px).
  double height = 20;                     ///< Capsule height along its y axis, caps included (px).
  std::vector<Vec2> points;               ///< Convex polygon points in order (px; at most 16).

  /// A rectangle of the given size centred on the origin.
  static Shape2D rectangle(Vec2 size);
  /// A circle of the given radius.
  static Shape2D circle(double radius);
  /// An upright capsule of the given radius and total height.
  static Shape2D capsule(double radius, double height);
  /// A convex polygon (points in order; extra points past 16 are ignored).
  static Shape2D polygon(std::vector<Vec2> points);
};

/// Most vertices of one shape core.
inline constexpr int MAX_CORE_VERTICES = 16;

/// A shape in world space as a convex core (point, segment or polygon) grown by a radius.
struct ShapeCore {
  std::array<Vec2, MAX_CORE_VERTICES> v{};  ///< Core vertices (world px).
  int n = 0;                                ///< Vertex count: 1 point, 2 segment, 3+ polygon.
  double radius = 0;                        ///< Rounding added round the core (px).

  /// The core of `shape` placed by `xf`.
  static ShapeCore of(const Shape2D& shape, const Transform2D& xf);
  /// The core moved by `d`.
  ShapeCore translated(Vec2 d) const;
  /// World bounds, rounding included.
  Rect2 bounds() const;
};

/// How two cores lie to each other.
struct CoreContact {
  double distance = 0;  ///< Gap between the shapes (px; negative: penetration depth).
  Vec2 normal{0, -1};   ///< Unit direction from b toward a.
  Vec2 point;           ///< Nearest point on b (world px).
};

/// Gap, normal and nearest point of two cores.
CoreContact core_contact(const ShapeCore& a, const ShapeCore& b);

/// Result of sweeping one core against another.
struct CoreCast {
  bool hit = false;     ///< True when a comes within the margin of b along the motion.
  double t = 1;         ///< Fraction of the motion that keeps the margin (0..1).
  CoreContact contact;  ///< The contact at that fraction.
};

/// Sweeps `a` along `motion` against `b`, stopping `margin` px short of touching. A start closer
/// than the margin counts only when the motion closes in.
CoreCast cast_core(const ShapeCore& a, Vec2 motion, const ShapeCore& b, double margin);

}  // namespace engine
