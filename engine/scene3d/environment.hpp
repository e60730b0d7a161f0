#pragma once

#include "engine/math/color.hpp"

namespace engine {

/// How lit colours are mapped to the displayable range.
enum class ToneMap { Linear, Filmic };

/// The look of a 3D world: background, ambient light, tone mapping and fog. A value type: a stage
/// that changes its environment works on its own copy.
struct Environment {
  Color background{0, 0, 0, 0};   ///< Clear colour (sRGB) with alpha; alpha 0 leaves the picture transparent.
  Color ambient_color{0, 0, 0};   ///< Ambient light colour (sRGB).
  double ambient_energy = 1.0;    ///< Multiplier of the ambient colour.
  ToneMap tone_map = ToneMap::Linear;  ///< Tone mapping operator.
  double exposure = 1.0;          ///< Multiplier before tone mapping.
  double white = 1.0;             ///< Filmic white point (linear value mapped to 1).
  bool fog_enabled = false;       ///< Blends distant fragments toward the fog colour.
  Color fog_color{0.5, 0.6, 0.7}; ///< Fog colour (sRGB).
  double fog_density = 0.01;      ///< Exponential fog density (per unit of distance).
};

}  // namespace engine
