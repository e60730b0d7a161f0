#pragma once

#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

namespace tumblo {

/// The lobby performance test's panel, a canvas layer above every screen: heading, status text,
/// progress bar and one button. Settings builds it, fills it every frame and frees it; the
/// drawing reads the fields below.
class DeviceBenchmarkOverlay : public engine::Node {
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

  /// An empty overlay named NODE_NAME.
  DeviceBenchmarkOverlay() : engine::Node(std::string(NODE_NAME)) {}

  /// Left edge of the panel on a screen `screen_width` px wide.
  static int panel_left(int screen_width) {
    return screen_width / 2 - RIGHT_EDGE_LEFT_OF_CENTRE - PANEL_WIDTH;
  }
  /// Presses the button (touch or click on it).
  void press() { pressed.emit(); }

  /// Status label text.
  std::string status_text;
  /// Progress bar value, 0-100.
  double progress = 0.0;
  /// Button text.
  std::string button_text;
  /// Emitted when the button is pressed.
  engine::Signal<> pressed;
};

}  // namespace tumblo
