#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/math/color.hpp"
#include "engine/render/font.hpp"
#include "engine/render/style_box.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"

namespace tumblo {

/// Design tokens and a few factories of the campaign, arena and collection screens: colours, a
/// touch size, radii, a margin, a panel style, a circular icon button, a chip and the title font.
class DS {
 public:
  /// Progress fills and cleared marks.
  static constexpr std::string_view PLAY = "5cbf4a";
  /// Campaign arrows, selection borders, highlights.
  static constexpr std::string_view CAMPAIGN = "ff9a3c";
  /// Collection arrows.
  static constexpr std::string_view COLLECTION = "5aa9e6";
  /// Completed progress.
  static constexpr std::string_view REWARD = "ffd23f";
  /// Hazard chips.
  static constexpr std::string_view ERROR = "ef6f6c";
  /// Dark text, dark chip fills.
  static constexpr std::string_view INK = "43301f";
  /// Secondary text.
  static constexpr std::string_view INK_SOFT = "7a6450";
  /// Card fills.
  static constexpr std::string_view CARD = "fffaf1";
  /// Locked marks.
  static constexpr std::string_view LOCK = "6b5b7a";
  /// Star counts.
  static constexpr std::string_view STAR = "ffc93c";
  /// Default side of round_button, px.
  static constexpr int TOUCH_MIN = 84;
  /// Default radius of panels and cards, px.
  static constexpr int RADIUS_M = 22;
  /// Large preview frames, px.
  static constexpr int RADIUS_L = 32;
  /// Left and right content margin of panel, px.
  static constexpr int PAD = 22;

  /// A token colour.
  static engine::Color c(std::string_view hex) { return engine::Color::hex(hex); }
  /// A flat rounded style (8 segments per corner), optional border and warm shadow; content
  /// margins PAD left and right, 14 top and bottom.
  static std::shared_ptr<engine::StyleBoxFlat> panel(const engine::Color& bg,
                                                     double radius = RADIUS_M,
                                                     const engine::Color& border = {0, 0, 0, 0},
                                                     double bw = 0, double shadow = 6);
  /// A circular icon button of `side` px with normal, pressed and disabled looks.
  static std::unique_ptr<engine::Button> round_button(std::string_view kind,
                                                      const engine::Color& bg,
                                                      std::function<void()> cb,
                                                      double side = TOUCH_MIN,
                                                      const engine::Color& fg = {1, 1, 1, 1});
  /// A small pill with an icon and a text in the title font, ignoring the pointer.
  static std::unique_ptr<engine::PanelContainer> chip(std::string_view kind, std::string_view text,
                                                      const engine::Color& bg,
                                                      const engine::Color& fg = {1, 1, 1, 1},
                                                      int font_size = 17);
  /// The display font (Lilita One).
  static std::shared_ptr<engine::Font> title_font();
};

}  // namespace tumblo
