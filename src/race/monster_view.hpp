#pragma once

#include "engine/canvas/canvas_viewport.hpp"

namespace tumblo {

/// The off-screen picture of a pursuer's winged monster: a transparent viewport that renders once
/// per request. The flat stand-in draws it until the 3D monster view exists.
class MonsterView : public engine::CanvasViewport {
 public:
  using engine::CanvasViewport::CanvasViewport;
  /// Builds the monster in the body colour of world `world` (0-4) and renders once.
  virtual void setup(int world) = 0;
  /// Poses the monster for the next render: clock (s), awake, facing ±1.
  virtual void pose(double t, bool awake, double facing) = 0;
  /// Switches the view's multisampling on or off (the flat stand-in has none).
  virtual void set_multisampling(bool on) { (void)on; }
};

}  // namespace tumblo
