#pragma once

#include <algorithm>

#include "engine/math/vec2.hpp"

namespace engine {

/// An axis-aligned rectangle: top-left position and size (px).
struct Rect2 {
  Vec2 position;  ///< Top-left corner.
  Vec2 size;      ///< Width and height (non-negative for a proper rectangle).

  constexpr Rect2() = default;
  /// A rectangle from position and size.
  constexpr Rect2(Vec2 p, Vec2 s) : position(p), size(s) {}
  /// A rectangle from x, y, width, height.
  constexpr Rect2(double x, double y, double w, double h) : position(x, y), size(w, h) {}
  constexpr bool operator==(const Rect2&) const = default;

  /// Bottom-right corner.
  constexpr Vec2 end() const { return position + size; }
  /// Centre point.
  constexpr Vec2 center() const { return position + size * 0.5; }
  /// Area (w × h).
  constexpr double area() const { return size.x * size.y; }
  /// True when `p` lies inside (left/top edges included, right/bottom excluded).
  constexpr bool has_point(Vec2 p) const {
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
  }
  /// True when the two rectangles overlap with positive area.
  constexpr bool intersects(const Rect2& o) const {
    return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
           position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
  }
  /// The overlap of two rectangles (zero size when they do not overlap).
  Rect2 intersection(const Rect2& o) const {
    double x0 = std::max(position.x, o.position.x), y0 = std::max(position.y, o.position.y);
    double x1 = std::min(end().x, o.end().x), y1 = std::min(end().y, o.end().y);
    if (x1 <= x0 || y1 <= y0) return Rect2(x0, y0, 0, 0);
    return Rect2(x0, y0, x1 - x0, y1 - y0);
  }
  /// The smallest rectangle holding both.
  Rect2 merge(const Rect2& o) const {
    double x0 = std::min(position.x, o.position.x), y0 = std::min(position.y, o.position.y);
    double x1 = std::max(end().x, o.end().x), y1 = std::max(end().y, o.end().y);
    return Rect2(x0, y0, x1 - x0, y1 - y0);
  }
  /// Grown by `m` on every side (negative shrinks).
  constexpr Rect2 grow(double m) const { return Rect2(position.x - m, position.y - m, size.x + 2 * m, size.y + 2 * m); }
};

}  // namespace engine
