#pragma once

#include <cmath>

#include "engine/canvas/canvas_layer.hpp"
#include "engine/math/vec2.hpp"

namespace tumblo {

/// What the level art reads of the run screen: its camera, its pause and the view size.
struct ArtView {
  const engine::Camera2D* camera = nullptr;  ///< The gameplay camera (null: none).
  const bool* paused = nullptr;              ///< The run's pause switch (null: never paused).
  engine::Vec2 size{1280, 720};              ///< The viewport size (px).
  /// True while the run is paused.
  bool is_paused() const { return paused && *paused; }
};

/// v − m⌊v / m⌋: the wrap into [0, m) of the art formulas.
inline double art_wrap(double v, double m) {
  return v - m * std::floor(v / m);
}

}  // namespace tumblo
