/*
 * Compares and combines boxes by their lowest and highest corners; a combined box is stored again
 * as corner and size.
 */
#include "engine/math/aabb.hpp"

namespace engine {

bool AABB::intersects(const AABB& o) const {
  Vec3 a1 = end(), b1 = o.end();
  return position.x <= b1.x && o.position.x <= a1.x && position.y <= b1.y && o.position.y <= a1.y &&
         position.z <= b1.z && o.position.z <= a1.z;
}

AABB AABB::merged(const AABB& o) const {
  Vec3 lo = position.min(o.position), hi = end().max(o.end());
  return AABB(lo, hi - lo);
}

AABB AABB::expanded(Vec3 p) const {
  Vec3 lo = position.min(p), hi = end().max(p);
  return AABB(lo, hi - lo);
}

// A rotated box is no longer axis-aligned, so all eight corners are moved; the first seeds both
// bounds.
AABB AABB::transformed(const Transform3D& t) const {
  Vec3 lo = t.xform(corner(0)), hi = lo;
  for (int i = 1; i < 8; ++i) {
    Vec3 p = t.xform(corner(i));
    lo = lo.min(p);
    hi = hi.max(p);
  }
  return AABB(lo, hi - lo);
}

}  // namespace engine
