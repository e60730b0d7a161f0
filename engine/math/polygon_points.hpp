#pragma once

#include <vector>

#include "engine/math/vec2.hpp"

namespace engine {

/// The outline of an ellipse centred at `c` with radii `rx`, `ry` (px) through `n` points
/// (at least 3), clockwise on screen from the rightmost point.
std::vector<Vec2> ellipse_points(Vec2 c, double rx, double ry, int n = 24);

/// The outline of a star of `tips` points centred at `c`: tips at radius `outer`, notches at
/// radius `inner` (px), the first tip straight up; 2 × tips points (at least 3 tips).
std::vector<Vec2> star_points(Vec2 c, double outer, double inner, int tips = 5);

}  // namespace engine
