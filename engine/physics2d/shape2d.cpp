/*
 * Turns shapes into world-space cores, meaning a point, segment or convex polygon plus a radius,
 * and measures and sweeps those cores. core_contact finds the gap between separate cores and hands
 * overlapping ones to penetration for the shortest push. cast_core calls core_contact repeatedly,
 * advancing along the motion until the margin is reached. Working on cores lets circles, capsules
 * and polygons share the same routines.
 */
#include "engine/physics2d/shape2d.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Rounds of conservative advancement before a sweep settles where it is.
constexpr int CAST_ITERATIONS = 32;
// A sweep stops once the gap is within this of the margin (px).
constexpr double CAST_TOLERANCE = 1e-4;

Vec2 closest_on_segment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  double len2 = ab.length_squared();
  // A point core passes a zero-length edge, which would otherwise divide by zero.
  if (len2 <= 0) return a;
  // Clamping keeps the result on the segment: from (0, 0) to (10, 0), the point (5, 3) gives t 0.5
  // and (15, 3) gives the end (10, 0).
  double t = std::clamp((p - a).dot(ab) / len2, 0.0, 1.0);
  return a + ab * t;
}

int edge_count(const ShapeCore& c) {
  // A segment has one edge, not two, and a point counts as one edge of zero length so that the
  // distance loops still run for circles.
  return c.n <= 2 ? 1 : c.n;
}
Vec2 edge_a(const ShapeCore& c, int i) {
  return c.v[i];
}
Vec2 edge_b(const ShapeCore& c, int i) {
  return c.n == 1 ? c.v[0] : c.v[(i + 1) % c.n];
}

// Inside means on the same side of every edge, so either winding order works. A zero cross product
// takes no side, so points on the boundary count as inside.
bool point_in_polygon(Vec2 p, const ShapeCore& c) {
  if (c.n < 3) return false;
  double side = 0;
  for (int i = 0; i < c.n; ++i) {
    double cr = (c.v[(i + 1) % c.n] - c.v[i]).cross(p - c.v[i]);
    if (cr == 0) continue;
    if (side == 0)
      side = cr;
    else if ((cr > 0) != (side > 0))
      return false;
  }
  return true;
}

bool segments_cross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  double d1 = (b - a).cross(c - a), d2 = (b - a).cross(d - a);
  double d3 = (d - c).cross(a - c), d4 = (d - c).cross(b - c);
  // Only proper crossings count; segments that just touch are left to the near-zero distance check
  // in core_contact.
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool cores_overlap(const ShapeCore& a, const ShapeCore& b) {
  // One vertex of each is enough: a core wholly inside the other has its first vertex there, and
  // otherwise the edges cross.
  if (point_in_polygon(a.v[0], b) || point_in_polygon(b.v[0], a)) return true;
  if (a.n < 2 || b.n < 2) return false;
  for (int i = 0; i < edge_count(a); ++i)
    for (int j = 0; j < edge_count(b); ++j)
      if (segments_cross(edge_a(a, i), edge_b(a, i), edge_a(b, j), edge_b(b, j))) return true;
  return false;
}

void project(const ShapeCore& c, Vec2 axis, double& lo, double& hi) {
  lo = hi = c.v[0].dot(axis);
  for (int i = 1; i < c.n; ++i) {
    double p = c.v[i].dot(axis);
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
}

// Smallest push of overlapping cores along the edge normals of both (the convex separating axes).
CoreContact penetration(const ShapeCore& a, const ShapeCore& b) {
  CoreContact best;
  best.distance = -std::numeric_limits<double>::infinity();
  bool any = false;
  for (const ShapeCore* c : {&a, &b}) {
    if (c->n < 2) continue;
    for (int i = 0; i < edge_count(*c); ++i) {
      Vec2 e = edge_b(*c, i) - edge_a(*c, i);
      Vec2 axis = Vec2(-e.y, e.x).normalized();
      if (axis == Vec2()) continue;
      double alo, ahi, blo, bhi;
      project(a, axis, alo, ahi);
      project(b, axis, blo, bhi);
      // Push a to the side of b it is nearer to.
      double up = bhi - alo, down = ahi - blo;
      // With a spanning 0 to 10 and b 8 to 20, up is 20 and down is 2, so a is pushed 2 px against
      // the axis, plus both radii.
      double depth = std::min(up, down) + a.radius + b.radius;
      Vec2 n = up < down ? axis : -axis;
      if (!any || -depth > best.distance) {
        best.distance = -depth;
        best.normal = n;
        any = true;
      }
    }
  }
  // Two point cores have no edges to supply an axis, so the default normal stands and the depth is
  // the sum of the radii.
  if (!any) best.distance = -(a.radius + b.radius);
  best.point = a.v[0] - best.normal * (a.radius);
  return best;
}

}  // namespace

Shape2D Shape2D::rectangle(Vec2 size) {
  Shape2D s;
  s.kind = ShapeKind::Rectangle;
  s.size = size;
  return s;
}

Shape2D Shape2D::circle(double radius) {
  Shape2D s;
  s.kind = ShapeKind::Circle;
  s.radius = radius;
  return s;
}

Shape2D Shape2D::capsule(double radius, double height) {
  Shape2D s;
  s.kind = ShapeKind::Capsule;
  s.radius = radius;
  s.height = height;
  return s;
}

Shape2D Shape2D::polygon(std::vector<Vec2> points) {
  Shape2D s;
  s.kind = ShapeKind::ConvexPolygon;
  if (points.size() > MAX_CORE_VERTICES) points.resize(MAX_CORE_VERTICES);
  s.points = std::move(points);
  return s;
}

ShapeCore ShapeCore::of(const Shape2D& shape, const Transform2D& xf) {
  ShapeCore c;
  // Radii follow the length of the transformed x axis alone, since a core has one radius for all
  // directions.
  double scale = std::abs(xf.x.length());
  switch (shape.kind) {
    case ShapeKind::Rectangle: {
      Vec2 h = shape.size * 0.5;
      c.n = 4;
      c.v[0] = xf.xform({-h.x, -h.y});
      c.v[1] = xf.xform({h.x, -h.y});
      c.v[2] = xf.xform({h.x, h.y});
      c.v[3] = xf.xform({-h.x, h.y});
      break;
    }
    case ShapeKind::Circle:
      c.n = 1;
      c.v[0] = xf.origin;
      c.radius = shape.radius * scale;
      break;
    case ShapeKind::Capsule: {
      // Radius 5 and height 20 give half 5: a segment 10 px long plus two caps of 5. A height of
      // no more than twice the radius collapses to a circle.
      double half = std::max(0.0, shape.height * 0.5 - shape.radius);
      c.radius = shape.radius * scale;
      if (half <= 0) {
        c.n = 1;
        c.v[0] = xf.origin;
      } else {
        c.n = 2;
        c.v[0] = xf.xform({0, -half});
        c.v[1] = xf.xform({0, half});
      }
      break;
    }
    case ShapeKind::ConvexPolygon:
      c.n = std::min<int>(static_cast<int>(shape.points.size()), MAX_CORE_VERTICES);
      for (int i = 0; i < c.n; ++i) c.v[i] = xf.xform(shape.points[i]);
      // Keeps at least one vertex in every core, as the distance code reads v[0] without checking.
      if (c.n == 0) {
        c.n = 1;
        c.v[0] = xf.origin;
      }
      break;
  }
  return c;
}

ShapeCore ShapeCore::translated(Vec2 d) const {
  ShapeCore c = *this;
  for (int i = 0; i < c.n; ++i) c.v[i] += d;
  return c;
}

Rect2 ShapeCore::bounds() const {
  double x0 = v[0].x, y0 = v[0].y, x1 = x0, y1 = y0;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, v[i].x);
    y0 = std::min(y0, v[i].y);
    x1 = std::max(x1, v[i].x);
    y1 = std::max(y1, v[i].y);
  }
  return Rect2(x0 - radius, y0 - radius, x1 - x0 + 2 * radius, y1 - y0 + 2 * radius);
}

// Between separate convex cores the nearest pair always includes a vertex of one of them, so
// testing each side's vertices against the other's edges is enough.
CoreContact core_contact(const ShapeCore& a, const ShapeCore& b) {
  if (cores_overlap(a, b)) return penetration(a, b);
  double best = std::numeric_limits<double>::infinity();
  Vec2 pa, pb;
  for (int i = 0; i < a.n; ++i)
    for (int j = 0; j < edge_count(b); ++j) {
      Vec2 q = closest_on_segment(a.v[i], edge_a(b, j), edge_b(b, j));
      double d = (a.v[i] - q).length_squared();
      if (d < best) best = d, pa = a.v[i], pb = q;
    }
  for (int j = 0; j < b.n; ++j)
    for (int i = 0; i < edge_count(a); ++i) {
      Vec2 q = closest_on_segment(b.v[j], edge_a(a, i), edge_b(a, i));
      double d = (q - b.v[j]).length_squared();
      if (d < best) best = d, pa = q, pb = b.v[j];
    }
  double d = std::sqrt(best);
  // Cores that touch leave no usable direction to divide by, so the normal comes from the edge
  // axes instead.
  if (d <= 1e-12) return penetration(a, b);
  CoreContact c;
  c.normal = (pa - pb) / d;
  // Cores 12 px apart with radii 5 and 4 leave a gap of 3; a negative result means only the
  // rounded parts overlap.
  c.distance = d - a.radius - b.radius;
  c.point = pb + c.normal * b.radius;
  return c;
}

CoreCast cast_core(const ShapeCore& a, Vec2 motion, const ShapeCore& b, double margin) {
  CoreCast out;
  double t = 0;
  for (int i = 0; i < CAST_ITERATIONS; ++i) {
    CoreContact c = core_contact(t == 0 ? a : a.translated(motion * t), b);
    // The gap between convex shapes is convex along a straight motion: once it stops closing
    // in, it never closes again.
    double closing = -motion.dot(c.normal);
    if (c.distance <= margin + CAST_TOLERANCE) {
      // Already within the margin but sliding or leaving: not a hit, so a resting shape can move
      // along its surface.
      if (closing <= 1e-12) return out;
      out.hit = true;
      out.t = t;
      out.contact = c;
      return out;
    }
    if (closing <= 1e-12) return out;
    // A gap of 10 with margin 1 and closing 20 advances t by 0.45. Since the gap is convex along
    // the motion, this step cannot pass the margin.
    t += (c.distance - margin) / closing;
    if (t >= 1) return out;
  }
  // Rounds ran out while still closing in; t has not overshot, so it is reported as a cautious
  // hit.
  out.hit = true;
  out.t = t;
  out.contact = core_contact(a.translated(motion * t), b);
  return out;
}

}  // namespace engine
