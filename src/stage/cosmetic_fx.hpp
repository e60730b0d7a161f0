#pragma once

#include <array>
#include <string_view>

#include "engine/canvas/node2d.hpp"
#include "engine/io/json.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"

namespace tumblo {

/// The 2D "trail" and "jump_fx" particles of a runner, drawn over its hero picture and computed
/// afresh from the last `animate` call at each redraw.
class CosmeticFX : public engine::Node2D {
 public:
  /// Particle shapes.
  enum class Shape { Star, Sparkle, Heart };
  /// One particle of a redraw.
  struct Particle {
    Shape shape = Shape::Star;  ///< Shape.
    engine::Vec2 at;            ///< Centre in the runner's pixels (y down, feet at the origin).
    double radius = 0;          ///< Radius (px).
    engine::Color color;        ///< Colour with the row's alpha.
  };
  /// Trail particles per redraw.
  static constexpr int TRAIL_COUNT = 6;
  /// Jump particles per redraw.
  static constexpr int JUMP_COUNT = 7;
  /// Length of one jump-fan cycle (s).
  static constexpr double JUMP_CYCLE = 1.4;
  /// Every particle of a redraw (at most 13).
  using Particles = std::array<Particle, TRAIL_COUNT + JUMP_COUNT>;

  /// A node named "CosmeticFX".
  CosmeticFX() : engine::Node2D("CosmeticFX") {}

  engine::Json outfit = engine::Json::object();  ///< Copy of the runner's outfit.
  double clock = 0;                              ///< Runner's running time (s).
  bool running = false;                          ///< Runner poses "run".
  bool jumping = false;                          ///< Runner poses "jump".
  double facing = 1.0;                           ///< +1 right, −1 left.

  /// Stores the runner's state and asks for a redraw.
  void animate(double t, bool run, bool jump, double direction = 1.0);
  /// The particles the state describes into `out`, trail first; answers how many.
  int particles(Particles& out) const;
  /// Corner points of a star of `count` points (10 for a star, 8 for a sparkle) into `out`.
  static int star_points(engine::Vec2 at, double radius, int count,
                         std::array<engine::Vec2, 10>& out);
  void draw() override;
};

}  // namespace tumblo
