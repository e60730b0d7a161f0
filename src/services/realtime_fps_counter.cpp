/*
 * Builds a small panel with one label and updates it on request. The constructor makes the nodes
 * once and leaves the layer hidden; show_reading then compares each new reading with the stored
 * text and color and touches the label only where they differ.
 */
#include "src/services/realtime_fps_counter.hpp"

#include <memory>

#include "engine/render/style_box.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"

namespace tumblo {

RealtimeFPSCounter::RealtimeFPSCounter() : engine::CanvasLayer(std::string(NODE_NAME)) {
  layer = LAYER;
  visible = false;

  _panel = make_child<engine::PanelContainer>("Panel");
  _panel->mouse_filter = engine::MouseFilter::Ignore;
  _panel->set_anchor(engine::Side::Left, 0.5);
  _panel->set_anchor(engine::Side::Right, 0.5);
  // Both side anchors sit at half the screen width, so these offsets count from the centre: a
  // width of 200 gives -100 and +100.
  _panel->set_offset(engine::Side::Left, -PANEL_WIDTH / 2.0);
  _panel->set_offset(engine::Side::Right, PANEL_WIDTH / 2.0);
  _panel->set_offset(engine::Side::Top, PANEL_TOP);
  _panel->set_offset(engine::Side::Bottom, PANEL_BOTTOM);
  auto box = std::make_shared<engine::StyleBoxFlat>();
  box->bg_color = fill();
  box->border_color = engine::Color::hex(BORDER);
  box->set_border_width_all(BORDER_WIDTH);
  box->set_corner_radius_all(CORNER_RADIUS);
  box->shadow_size = 0;
  box->set_content_margins(MARGIN_X, MARGIN_Y, MARGIN_X, MARGIN_Y);
  _panel->add_theme_stylebox_override("panel", box);

  _label = _panel->make_child<engine::Label>("", "Label");
  _label->mouse_filter = engine::MouseFilter::Ignore;
  _label->set_horizontal_alignment(engine::HAlign::Center);
  _label->set_vertical_alignment(engine::VAlign::Center);
  _label->add_theme_font_size_override("font_size", TEXT_SIZE);
  _label->add_theme_color_override("font_color", engine::Color::hex(color));
}

void RealtimeFPSCounter::show_reading(std::string reading, std::string_view hex) {
  if (hex != color) {
    color = std::string(hex);
    _label->add_theme_color_override("font_color", engine::Color::hex(color));
  }
  if (reading != text) {
    // The label must read the string before std::move hands it over to text.
    _label->set_text(reading);
    text = std::move(reading);
  }
}

}  // namespace tumblo
