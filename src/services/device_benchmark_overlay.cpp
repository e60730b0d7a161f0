/*
 * Builds a panel holding a heading, a status line, a progress bar and a button, then keeps it up
 * to date. The constructor creates the widgets once and stores pointers to the ones that change.
 * After that, show_state carries new values into them, and a click on the button is passed to
 * press().
 */
#include "src/services/device_benchmark_overlay.hpp"

#include <memory>

#include "engine/render/style_box.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/range.hpp"

namespace tumblo {

using engine::Color;

namespace {

const Color WHITE(1, 1, 1, 1);

// Makes a new box on each call, so changing one widget's style does not affect another's. Without
// the last two arguments the border is transparent and has no width.
std::shared_ptr<engine::StyleBoxFlat> flat(const Color& fill, double radius,
                                           const Color& border = Color(0, 0, 0, 0),
                                           double border_width = 0) {
  auto sb = std::make_shared<engine::StyleBoxFlat>();
  sb->bg_color = fill;
  sb->set_corner_radius_all(radius);
  sb->border_color = border;
  sb->set_border_width_all(border_width);
  sb->shadow_size = 0;
  return sb;
}

engine::Label* white_label(engine::Node* parent, const char* name, std::string_view text,
                           int size) {
  auto* label = parent->make_child<engine::Label>(std::string(text), name);
  label->set_horizontal_alignment(engine::HAlign::Center);
  label->add_theme_font_size_override("font_size", size);
  label->add_theme_color_override("font_color", WHITE);
  return label;
}

}  // namespace

DeviceBenchmarkOverlay::DeviceBenchmarkOverlay() : engine::CanvasLayer(std::string(NODE_NAME)) {
  layer = LAYER;

  _panel = make_child<engine::PanelContainer>("Panel");
  // Both side anchors sit at the centre and both offsets are negative, so the panel stays left of
  // the middle at any window width. With a gap of 100 and a width of 300, for example, its edges
  // would lie at -400 and -100.
  _panel->set_anchor(engine::Side::Left, 0.5);
  _panel->set_anchor(engine::Side::Right, 0.5);
  _panel->set_offset(engine::Side::Left, -(RIGHT_EDGE_LEFT_OF_CENTRE + PANEL_WIDTH));
  _panel->set_offset(engine::Side::Right, -RIGHT_EDGE_LEFT_OF_CENTRE);
  // Top and bottom get the same offset, which leaves the height to the panel's contents.
  _panel->set_offset(engine::Side::Top, PANEL_TOP);
  _panel->set_offset(engine::Side::Bottom, PANEL_TOP);
  auto box = flat(Color::hex(FILL), CORNER_RADIUS, Color::hex(BORDER), BORDER_WIDTH);
  box->set_content_margins(MARGIN_X, MARGIN_Y, MARGIN_X, MARGIN_Y);
  _panel->add_theme_stylebox_override("panel", box);

  auto* column = _panel->make_child<engine::VBoxContainer>("Column");
  column->add_theme_constant_override("separation", SPACING);
  _heading = white_label(column, "Heading", HEADING, HEADING_SIZE);
  _status = white_label(column, "Status", "", STATUS_SIZE);
  // A long status wraps onto more lines instead of widening the panel.
  _status->set_autowrap_mode(engine::AutowrapMode::Word);

  _bar = column->make_child<engine::ProgressBar>("Progress");
  _bar->set_range(0.0, 100.0);
  _bar->set_step(0.0);
  _bar->set_custom_minimum_size(engine::Vec2(0, BAR_HEIGHT));
  _bar->add_theme_stylebox_override("background", flat(Color(0.04, 0.14, 0.32, 0.9), 8));
  _bar->add_theme_stylebox_override("fill", flat(Color::hex(BORDER), 8));

  _button = column->make_child<engine::Button>("", "Button");
  _button->set_custom_minimum_size(engine::Vec2(0, BUTTON_HEIGHT));
  _button->add_theme_font_size_override("font_size", BUTTON_TEXT_SIZE);
  for (const char* state : {"font_color", "font_hover_color", "font_pressed_color"}) {
    _button->add_theme_color_override(state, WHITE);
  }
  _button->add_theme_stylebox_override("normal", flat(Color::hex("2f6fd0"), 12));
  _button->add_theme_stylebox_override("hover", flat(Color::hex("3b80e6"), 12));
  _button->add_theme_stylebox_override("pressed", flat(Color::hex("255bb0"), 12));
  _button->pressed.connect(this, [this] { press(); });
}

// The bar is set on every call, but a text only when it differs from the one last shown, so
// frequent calls do not reset unchanged labels. Each widget gets its text before the string is
// moved into the stored copy, because the argument must not be read after the move.
void DeviceBenchmarkOverlay::show_state(double value, std::string status, std::string button) {
  progress = value;
  _bar->set_value(value);
  if (status != status_text) {
    _status->set_text(status);
    status_text = std::move(status);
  }
  if (button != button_text) {
    _button->set_text(button);
    button_text = std::move(button);
  }
}

}  // namespace tumblo
