#pragma once

#include <string>
#include <string_view>

#include "engine/canvas/canvas_layer.hpp"
#include "engine/math/color.hpp"

namespace engine {
class Label;
class PanelContainer;
}  // namespace engine

namespace tumblo {

/// The on-screen frame counter, a canvas layer above every screen: a small panel centred at the
/// top with two lines of text. Touches and clicks pass through it. Hidden until Settings shows
/// it; Settings fills it through show_reading.
class RealtimeFPSCounter : public engine::CanvasLayer {
 public:
  /// Node name under Settings.
  static constexpr std::string_view NODE_NAME = "RealtimeFPSCounter";
  /// Canvas layer (below the benchmark overlay's 100).
  static constexpr int LAYER = 95;
  /// Panel width, px (centred horizontally).
  static constexpr int PANEL_WIDTH = 200;
  /// Panel top, px from the top of the screen.
  static constexpr int PANEL_TOP = 78;
  /// Panel bottom, px from the top of the screen.
  static constexpr int PANEL_BOTTOM = 136;
  /// Panel border colour.
  static constexpr std::string_view BORDER = "526d95";
  /// Border width, px.
  static constexpr int BORDER_WIDTH = 2;
  /// Corner radius, px.
  static constexpr int CORNER_RADIUS = 12;
  /// Inner margin at the sides, px.
  static constexpr int MARGIN_X = 8;
  /// Inner margin above and below, px.
  static constexpr int MARGIN_Y = 5;
  /// Label text size, px (centred).
  static constexpr int TEXT_SIZE = 16;
  /// Colour of a rate at 90 % of the target or more.
  static constexpr std::string_view GOOD = "84e69c";
  /// Colour of a rate at 75 % of the target or more.
  static constexpr std::string_view FAIR = "ffd166";
  /// Colour of a lower rate.
  static constexpr std::string_view POOR = "ff8181";

  /// A hidden counter with its panel, named NODE_NAME.
  RealtimeFPSCounter();

  /// Panel fill colour.
  static engine::Color fill() { return engine::Color(0.06, 0.1, 0.19, 0.86); }

  /// Writes `reading` (two lines) in the colour `hex` (six hexadecimal digits).
  void show_reading(std::string reading, std::string_view hex);

  /// The panel (placed by anchors at the top centre of the screen).
  engine::PanelContainer* panel() const { return _panel; }
  /// The label.
  engine::Label* label() const { return _label; }

  /// The two lines: "<n> FPS" and "<PRESET> | Target <n>".
  std::string text;
  /// Text colour as six hexadecimal digits.
  std::string color = std::string(GOOD);
  /// Seconds since the text was last written.
  double since_update = 0.5;

 private:
  engine::PanelContainer* _panel = nullptr;
  engine::Label* _label = nullptr;
};

}  // namespace tumblo
