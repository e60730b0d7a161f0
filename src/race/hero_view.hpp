#pragma once

#include <string_view>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/io/json.hpp"

namespace tumblo {

/// The off-screen picture of the runner's hero: a transparent viewport of width × 1.25 width px
/// that renders once per request. The flat stand-in below draws it until the 3D hero view exists.
class HeroView : public engine::CanvasViewport {
 public:
  using engine::CanvasViewport::CanvasViewport;
  /// Builds the hero for `skin_id` wearing `outfit` at `resolution` px wide and renders once.
  virtual void setup(int skin_id, const engine::Json& outfit, int resolution) = 0;
  /// Poses the hero for the next render: clock (s), pose state, squash, facing ±1, step (s).
  virtual void pose(double t, std::string_view state, double squash, double facing,
                    double delta) = 0;
  /// Resizes the view to `width` × round(1.25 width) px.
  virtual void resize(int width) = 0;
  /// Switches the view's multisampling on or off (the flat stand-in has none).
  virtual void set_multisampling(bool on) { (void)on; }
};

}  // namespace tumblo
