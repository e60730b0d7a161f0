#pragma once

#include "engine/math/transform3d.hpp"
#include "engine/math/vec3.hpp"

namespace engine {

/// An axis-aligned box: lowest corner and size (units).
struct AABB {
  Vec3 position;  ///< Lowest corner.
  Vec3 size;      ///< Extent along x, y, z (non-negative for a proper box).

  constexpr AABB() = default;
  /// A box from its lowest corner and its size.
  constexpr AABB(Vec3 p, Vec3 s) : position(p), size(s) {}
  constexpr bool operator==(const AABB&) const = default;

  /// Highest corner.
  constexpr Vec3 end() const { return position + size; }
  /// Centre point.
  constexpr Vec3 center() const { return position + size * 0.5; }
  /// Volume.
  constexpr double volume() const { return size.x * size.y * size.z; }
  /// True when `p` lies inside or on the surface.
  constexpr bool has_point(Vec3 p) const {
    return p.x >= position.x && p.y >= position.y && p.z >= position.z && p.x <= position.x + size.x &&
           p.y <= position.y + size.y && p.z <= position.z + size.z;
  }
  /// True when the boxes overlap (touching counts).
  bool intersects(const AABB& o) const;
  /// Smallest box holding both.
  AABB merged(const AABB& o) const;
  /// Smallest box holding this one and `p`.
  AABB expanded(Vec3 p) const;
  /// Grown by `by` on every side.
  AABB grown(double by) const { return AABB(position - Vec3(by, by, by), size + Vec3(by, by, by) * 2.0); }
  /// Bounding box of this box's eight corners under `t`.
  AABB transformed(const Transform3D& t) const;
  /// Corner `i` (0-7; bit 0 x, bit 1 y, bit 2 z chooses the high side).
  constexpr Vec3 corner(int i) const {
    return {position.x + ((i & 1) ? size.x : 0.0), position.y + ((i & 2) ? size.y : 0.0),
            position.z + ((i & 4) ? size.z : 0.0)};
  }
  /// True when every component of corner and size differs by at most `eps`.
  bool is_equal_approx(const AABB& o, double eps = 1e-6) const {
    return position.is_equal_approx(o.position, eps) && size.is_equal_approx(o.size, eps);
  }
};

}  // namespace engine
