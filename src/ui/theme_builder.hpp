#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/io/image.hpp"
#include "engine/math/color.hpp"
#include "engine/render/font.hpp"
#include "engine/render/style_box.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/theme.hpp"

namespace tumblo {

/// Builds the game's one UI theme in code: two fonts, the cream, wood and leaf palette, drawn
/// rounded boxes, nine-slice skins from packaged images and the named looks every screen uses.
/// Stateless: every call returns new objects the caller owns.
class ThemeBuilder {
 public:
  /// Base button fill, plain panel, fallback skin, tooltip text.
  static constexpr std::string_view CREAM = "fff7e8";
  /// Chip button and tab fill.
  static constexpr std::string_view CREAM_2 = "f6e8cc";
  /// Chip and tab border, slider track, text-field border.
  static constexpr std::string_view CREAM_3 = "ead5ad";
  /// Wood button fill; border of base buttons and plain panels.
  static constexpr std::string_view WOOD = "c58c52";
  /// Wood button border.
  static constexpr std::string_view WOOD_DARK = "8b5a2e";
  /// Title outline, wood button text outline.
  static constexpr std::string_view WOOD_DEEP = "5e3a1c";
  /// Primary button, selected tab, slider fill, toggle track on, focused text field.
  static constexpr std::string_view LEAF = "6cc24a";
  /// Primary button border, selected tab border.
  static constexpr std::string_view LEAF_DARK = "3f8f2f";
  /// Accent button, progress-bar fill.
  static constexpr std::string_view GOLD = "ffc93c";
  /// Accent button border.
  static constexpr std::string_view GOLD_DARK = "d9921a";
  /// Default accent of cards.
  static constexpr std::string_view SKY = "8fd3f4";
  /// Body text, tooltip panel.
  static constexpr std::string_view INK = "4a3426";
  /// Captions, tab text.
  static constexpr std::string_view INK_SOFT = "7a6450";
  /// Texture margins of every button skin (left, top, right, bottom; px).
  static constexpr std::array<double, 4> BTN_M = {20, 20, 20, 27};
  /// Packaged body font.
  static constexpr std::string_view BODY_FONT = "assets/fonts/nunito.ttf";
  /// Packaged display font.
  static constexpr std::string_view DISPLAY_FONT = "assets/fonts/lilitaone.ttf";
  /// Packaged font of the symbols the game's fonts lack ("★", "♦", arrows), their fallback.
  static constexpr std::string_view SYMBOL_FONT = "assets/fonts/symbols.ttf";
  /// Embolden strength of the body font.
  static constexpr double BODY_EMBOLDEN = 0.55;

  /// A palette or fixed colour from six hex digits.
  static engine::Color c(std::string_view hex) { return engine::Color::hex(hex); }

  /// A new theme with every look of the game.
  static std::shared_ptr<engine::Theme> build();
  /// A flat rounded box: fill, radius (6 segments, anti-aliased), optional border of `bw` px
  /// (`bottom` ≥ 0 replaces the bottom width), optional warm shadow of size `shadow` offset
  /// 0.6 × shadow downward; content margins 16, 10, 16, 10.
  static std::shared_ptr<engine::StyleBoxFlat> box(const engine::Color& bg, double radius = 18,
                                                   const engine::Color& border = {0, 0, 0, 0},
                                                   double bw = 0, double bottom = -1,
                                                   double shadow = 0);
  /// A nine-slice skin of "assets/ui/<name>.png", or the cream fallback box when not packaged.
  static std::shared_ptr<engine::StyleBox> tex(std::string_view name,
                                               const std::array<double, 4>& margins,
                                               const std::array<double, 4>& content,
                                               bool tile = false);
  /// The button skin of a variant ("cream", "primary", …), normal or pressed.
  static std::shared_ptr<engine::StyleBox> btn_tex(std::string_view variant, bool pressed = false);
  /// The catalogue card skin.
  static std::shared_ptr<engine::StyleBox> card_tex();
  /// The framed cream panel (tiled).
  static std::shared_ptr<engine::StyleBox> panel_tex();
  /// The wooden panel (tiled).
  static std::shared_ptr<engine::StyleBox> wood_panel_tex();
  /// The plank (tiled).
  static std::shared_ptr<engine::StyleBox> plank_tex();
  /// The soft panel.
  static std::shared_ptr<engine::StyleBox> soft_tex();
  /// True when `sb` is the generic fallback (its image was not packaged).
  static bool is_fallback(const std::shared_ptr<engine::StyleBox>& sb);
  /// The 64 × 36 toggle-switch picture, on or off.
  static engine::Image toggle_image(bool on);
  /// The packaged font at `path` (under the data folder) with SYMBOL_FONT as its fallback; null
  /// when it cannot be read.
  static std::shared_ptr<engine::Font> load_font(std::string_view path);
  /// The body font (Nunito emboldened), or null when missing.
  static std::shared_ptr<engine::Font> body_font();
  /// The display font (Lilita One), or null when missing.
  static std::shared_ptr<engine::Font> display_font();
  /// A packaged picture under the asset root ("assets/…"), shared per path; null when missing.
  static std::shared_ptr<engine::Texture> load_texture(std::string_view rel);
  /// True once load_texture was asked for `rel` (found or not).
  static bool texture_loaded(std::string_view rel);
};

}  // namespace tumblo
