#pragma once

#include <memory>
#include <vector>

#include "engine/io/image.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/texture.hpp"

namespace engine {

/// A colour ramp: colours at offsets in [0, 1], linearly interpolated.
class Gradient {
 public:
  /// One stop.
  struct Stop {
    double offset;  ///< Position on the ramp (0…1).
    Color color;    ///< Colour there.
  };
  /// White to black... by default a two-stop ramp from `a` to `b`.
  Gradient(Color a = Color(0, 0, 0, 1), Color b = Color(1, 1, 1, 1));
  /// A ramp from explicit stops (sorted by offset here).
  explicit Gradient(std::vector<Stop> stops);
  /// Adds a stop.
  void add_point(double offset, const Color& c);
  /// Colour at `t` (clamped to the ends).
  Color sample(double t) const;
  /// The stops, sorted.
  const std::vector<Stop>& stops() const { return _stops; }

 private:
  std::vector<Stop> _stops;
};

/// How a gradient texture maps the ramp.
enum class GradientFill {
  Linear,  ///< Along the line from `from` to `to`.
  Radial,  ///< By distance from `from`, reaching 1 at the distance to `to`.
};

/// A picture of `width` × `height` px filled with a gradient; `from` and `to` are fractions of the
/// size.
Image gradient_image(const Gradient& g, int width, int height,
                     GradientFill fill = GradientFill::Linear, Vec2 from = Vec2(0, 0),
                     Vec2 to = Vec2(1, 0));
/// The same as a texture.
std::shared_ptr<Texture> gradient_texture(const Gradient& g, int width, int height,
                                          GradientFill fill = GradientFill::Linear,
                                          Vec2 from = Vec2(0, 0), Vec2 to = Vec2(1, 0));

}  // namespace engine
