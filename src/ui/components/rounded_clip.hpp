#pragma once

#include <memory>

#include "engine/render/canvas_shader.hpp"
#include "engine/ui/containers.hpp"

namespace tumblo {

/// A frame that shows its children only inside a rounded rectangle of `radius` (the frame
/// itself is not drawn). Passes the pointer on.
class RoundedClip : public engine::PanelContainer {
 public:
  /// A clip of radius 18.
  RoundedClip();
  /// Corner radius, px.
  int radius = 18;
  /// Sets the radius and re-applies the style.
  void set_radius(int r);

  void enter_tree() override;
  void process(double dt) override;
  void draw() override {}

 private:
  void _apply();
  std::shared_ptr<engine::CanvasMaterial> _mask;
};

}  // namespace tumblo
