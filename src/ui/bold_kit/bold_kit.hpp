#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/color.hpp"
#include "engine/render/font.hpp"
#include "engine/render/style_box.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/simple_controls.hpp"

namespace tumblo {

/// The bolder widget kit: buttons and tiles skinned with coloured vector surfaces by colour and
/// state, outlined vector icons, heavy captions, flat boxes and a live wallet pill. Stateless
/// apart from its two fonts, made on first use.
class V3 {
 public:
  /// Dark dialog panels when the lobby palette is not "royal".
  static constexpr std::string_view OCEAN_DEEP = "16346f";
  /// The party screen's top bar.
  static constexpr std::string_view ROYAL_BAR = "3a2470";
  /// Dark dialog panels under the "royal" palette.
  static constexpr std::string_view ROYAL_DEEP = "2a1a55";
  /// Dark text on gold.
  static constexpr std::string_view GOLD_INK = "5a3608";
  /// Light headings on dark backgrounds.
  static constexpr std::string_view CREAM = "ffeec2";
  /// Outlines of icons and captions, borders.
  static constexpr std::string_view INK = "1d1442";
  /// Design width of the surfaces, px.
  static constexpr double DESIGN_WIDTH = 320;
  /// Nine-slice margin at the design width, px.
  static constexpr double SLICE = 24;
  /// The colour names of the surfaces (SurfaceColor).
  static constexpr std::array<std::string_view, 8> SURFACE_COLORS = {
      "blue", "purple", "teal", "green", "pink", "orange", "red", "gold"};
  /// Surface states.
  static constexpr std::array<std::string_view, 3> STATES = {"normal", "pressed", "disabled"};
  /// The icon names of the SVG set.
  static constexpr std::array<std::string_view, 11> ICONS = {
      "map", "trophy", "shirt", "shop", "gift", "spin", "users", "add", "code", "play", "game"};

  /// A nine-slice surface of "assets/ui/v3/surfaces/<kind>_<color>_<state>.svg" (kind "button"
  /// when the asked kind has none); texture margins 24 × (picture width / 320).
  static std::shared_ptr<engine::StyleBox> surface(std::string_view color,
                                                   std::string_view state = "normal",
                                                   std::string_view kind = "button",
                                                   std::array<double, 4> pad = {14, 10, 14, 14});
  /// Gives a button's states their surfaces of `color`; no focus look.
  static void skin_button(engine::Control* button, std::string_view color,
                          std::string_view kind = "button");
  /// A picture of the SVG icon, side × side, tinted, ignoring the pointer (empty when missing).
  static std::unique_ptr<engine::TextureRect> icon(std::string_view name, double side = 44,
                                                   const engine::Color& tint = {1, 1, 1, 1});
  /// The icon over eight dark copies shifted `thick` px in the eight directions; the top copy
  /// is named "IconMain".
  static std::unique_ptr<engine::Control> icon_outlined(std::string_view name, double side = 44,
                                                        const engine::Color& tint = {1, 1, 1, 1},
                                                        double thick = 3);
  /// A heavy (or bold) caption with a soft drop shadow, or an outline when one is given.
  static std::unique_ptr<engine::Label> text(std::string_view s, int size = 20,
                                             const engine::Color& color = {1, 1, 1, 1},
                                             bool heavy_font = true,
                                             const engine::Color& outline = {0, 0, 0, 0});
  /// A flat anti-aliased rounded box without shadow.
  static std::shared_ptr<engine::StyleBoxFlat> flat(const engine::Color& bg, double radius = 18,
                                                    const engine::Color& border = {0, 0, 0, 0},
                                                    double bw = 0,
                                                    std::array<double, 4> pad = {14, 8, 14, 8});
  /// A large menu tile: outlined icon over an upper-case outlined caption.
  static std::unique_ptr<engine::Button> tile(std::string_view icon_name, std::string_view label,
                                              std::string_view color, std::function<void()> cb,
                                              engine::Vec2 min_size = {150, 104}, int font = 19);
  /// A skinned button with an icon and a caption side by side.
  static std::unique_ptr<engine::Button> wide(std::string_view icon_name, std::string_view label,
                                              std::string_view color, std::function<void()> cb,
                                              engine::Vec2 min_size = {120, 56}, int font = 18,
                                              const engine::Color& ink = {1, 1, 1, 1});
  /// A square skinned icon button.
  static std::unique_ptr<engine::Button> square(std::string_view icon_kind, std::string_view color,
                                                std::function<void()> cb, double side = 56,
                                                bool uikit_icon = true);
  /// A pill with the currency picture and the live balance of GameState.
  static std::unique_ptr<engine::PanelContainer> wallet_pill(std::string_view currency,
                                                             const engine::Color& bg = {
                                                                 0.08, 0.2, 0.45, 0.55});
  /// Nunito with embolden 1.15.
  static std::shared_ptr<engine::Font> heavy();
  /// Nunito with embolden 0.7.
  static std::shared_ptr<engine::Font> bold();
  /// The rasterised picture of a packaged SVG, shared per path (null when missing).
  static std::shared_ptr<engine::Texture> svg_texture(std::string_view rel, double scale = 1.0);
};

}  // namespace tumblo
