#include "src/ui/screen_base.hpp"

#include "engine/canvas/canvas_viewport.hpp"

namespace tumblo {

ScreenBase::ScreenBase(std::string name) : engine::Control(std::move(name)) {
  set_anchors_preset(engine::LayoutPreset::FullRect);
  mouse_filter = engine::MouseFilter::Ignore;
}

SafeInsets ScreenBase::safe_margins() const {
  return UIKit::safe_insets(viewport());
}

void ScreenBase::apply_safe_area(engine::MarginContainer* margin, int base) const {
  if (!margin) return;
  const SafeInsets in = safe_margins();
  const int v = static_cast<int>(base * 0.66);
  margin->set_margins(base + static_cast<int>(in.left), v + static_cast<int>(in.top),
                      base + static_cast<int>(in.right), v + static_cast<int>(in.bottom));
}

}  // namespace tumblo
