#pragma once

#include <string>
#include <string_view>

#include "engine/canvas/canvas_layer.hpp"
#include "engine/core/signal.hpp"

namespace engine {
class Button;
class Label;
class PanelContainer;
class ProgressBar;
}  // namespace engine

namespace tumblo {

/// The lobby performance test's panel, a canvas layer above every screen: heading, status text,
/// progress bar and one button, near the top left of the centre. Settings builds it, fills it
/// every frame through show_state and frees it.
class DeviceBenchmarkOverlay : public engine::CanvasLayer {
 public:
  /// Node name under Settings.
  static constexpr std::string_view NODE_NAME = "DeviceBenchmarkOverlay";
  /// Canvas layer (above the frame counter's 95).
  static constexpr int LAYER = 100;
  /// Panel width, px.
  static constexpr int PANEL_WIDTH = 250;
  /// Distance of the panel's right edge left of the screen's centre line, px.
  static constexpr int RIGHT_EDGE_LEFT_OF_CENTRE = 205;
  /// Panel top, px from the top of the screen.
  static constexpr int PANEL_TOP = 92;
  /// Panel fill colour.
  static constexpr std::string_view FILL = "194b92";
  /// Panel border colour.
  static constexpr std::string_view BORDER = "9ecbff";
  /// Border width, px.
  static constexpr int BORDER_WIDTH = 3;
  /// Corner radius, px.
  static constexpr int CORNER_RADIUS = 18;
  /// Inner margin at the sides, px.
  static constexpr int MARGIN_X = 18;
  /// Inner margin above and below, px.
  static constexpr int MARGIN_Y = 14;
  /// Spacing of the column, px.
  static constexpr int SPACING = 10;
  /// Heading text (white, centred).
  static constexpr std::string_view HEADING = "UJI PERFORMA";
  /// Heading text size, px.
  static constexpr int HEADING_SIZE = 20;
  /// Status text size, px (white, centred, word-wrapped).
  static constexpr int STATUS_SIZE = 15;
  /// Progress bar height, px (range 0-100).
  static constexpr int BAR_HEIGHT = 24;
  /// Button height, px.
  static constexpr int BUTTON_HEIGHT = 48;
  /// Button text size, px.
  static constexpr int BUTTON_TEXT_SIZE = 15;

  /// The layer with its panel, named NODE_NAME.
  DeviceBenchmarkOverlay();

  /// Left edge of the panel on a screen `screen_width` px wide.
  static int panel_left(int screen_width) {
    return screen_width / 2 - RIGHT_EDGE_LEFT_OF_CENTRE - PANEL_WIDTH;
  }
  /// Shows `value` (0-100) on the bar, `status` in the label and `button` on the button.
  void show_state(double value, std::string status, std::string button);
  /// Presses the button (as a touch or click on it does).
  void press() { pressed.emit(); }

  /// The panel (placed by anchors at the top centre of the screen).
  engine::PanelContainer* panel() const { return _panel; }
  /// The heading label.
  engine::Label* heading_label() const { return _heading; }
  /// The status label.
  engine::Label* status_label() const { return _status; }
  /// The progress bar.
  engine::ProgressBar* progress_bar() const { return _bar; }
  /// The button.
  engine::Button* button() const { return _button; }

  /// Status label text.
  std::string status_text;
  /// Progress bar value, 0-100.
  double progress = 0.0;
  /// Button text.
  std::string button_text;
  /// Emitted when the button is pressed.
  engine::Signal<> pressed;

 private:
  engine::PanelContainer* _panel = nullptr;
  engine::Label* _heading = nullptr;
  engine::Label* _status = nullptr;
  engine::ProgressBar* _bar = nullptr;
  engine::Button* _button = nullptr;
};

}  // namespace tumblo
