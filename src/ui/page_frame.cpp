/*
 * Adds the backdrop before the margin, so page content comes later in child order and lies over
 * it; callers fill the returned column, while the backdrop and margin stay reachable only through
 * the screen's children.
 */
#include "src/ui/page_frame.hpp"

#include "engine/ui/containers.hpp"
#include "src/ui/screen_base.hpp"
#include "src/ui/page_backdrop.hpp"

namespace tumblo {

engine::VBoxContainer* add_page_frame(ScreenBase& screen, int separation) {
  auto* back = screen.make_child<PageBackdrop>();
  back->set_anchors_preset(engine::LayoutPreset::FullRect);
  auto* margin = screen.make_child<engine::MarginContainer>("Margin");
  margin->set_anchors_preset(engine::LayoutPreset::FullRect);
  screen.apply_safe_area(margin, 24);
  auto* layout = margin->make_child<engine::VBoxContainer>("Layout");
  layout->add_theme_constant_override("separation", separation);
  return layout;
}

}  // namespace tumblo
