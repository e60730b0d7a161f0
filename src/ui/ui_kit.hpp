#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/args.hpp"
#include "engine/core/tween.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"

namespace engine {
class CanvasViewport;
class SceneTree;
}  // namespace engine

namespace tumblo {

class CurrencyDisplay;
class GlossBadge;
class PremiumButton;
class UiIcon;

/// Safe-area margins of a screen, in the viewport's own units (0 where nothing needs avoiding).
struct SafeInsets {
  double left = 0.0;    ///< Units.
  double right = 0.0;   ///< Units.
  double top = 0.0;     ///< Units.
  double bottom = 0.0;  ///< Units.
  bool operator==(const SafeInsets&) const = default;
};

/// The everyday widget factory of the classic look: themed labels and buttons, icons and
/// badges, currency rows and pills, rarity badges, star rows, the number format, safe-area
/// insets and the press feedback every button shares. Stateless: every call makes new controls.
class UIKit {
 public:
  /// The packaged coin picture.
  static constexpr std::string_view COIN_TEX = "assets/currency/coin.png";
  /// The packaged diamond picture.
  static constexpr std::string_view DIAMOND_TEX = "assets/currency/diamond.png";
  /// The packaged token picture.
  static constexpr std::string_view TOKEN_TEX = "assets/currency/token.png";
  /// User argument that fakes a notch ("--fake-notch=40").
  static constexpr std::string_view FAKE_NOTCH_ARG = "--fake-notch=";

  /// The diamond picture for "diamond", the token picture for "token", else the coin.
  static std::shared_ptr<engine::Texture> currency_texture(std::string_view currency);
  /// A UiIcon of `kind` tinted `color`, side × side at least, ignoring the pointer.
  static std::unique_ptr<UiIcon> icon(std::string_view kind,
                                      const engine::Color& color = {1, 1, 1, 1}, double side = 32);
  /// A GlossBadge of `bg` holding icon `kind` tinted `fg`, side × side.
  static std::unique_ptr<GlossBadge> icon_badge(std::string_view kind, const engine::Color& bg,
                                                double side = 56,
                                                const engine::Color& fg = {1, 1, 1, 1});
  /// A label that ignores the pointer; look, size and colour only when given.
  static std::unique_ptr<engine::Label> label(std::string_view text,
                                              std::string_view variation = {}, int font_size = 0,
                                              const engine::Color& color = {0, 0, 0, 0});
  /// A PremiumButton with the look, caption, icon and least size (height at least 56); `cb`
  /// runs on press.
  static std::unique_ptr<PremiumButton> button(std::string_view text,
                                               std::string_view variation = {},
                                               std::function<void()> cb = {},
                                               std::string_view icon_kind = {},
                                               engine::Vec2 min_size = {0, 0});
  /// Press feedback, installed once per button: squash on down, click and buzz on press,
  /// bounce on release.
  static void juice(engine::BaseButton* button, bool sound = true);
  /// Stops the control's running UI animation and starts a new one bound to it.
  static engine::Tween& _retween(engine::Control* control);
  /// A CurrencyDisplay pill of a currency.
  static std::unique_ptr<CurrencyDisplay> currency_pill(std::string_view currency);
  /// The integer with "." between thousands ("1.234.567", "-4.500").
  static std::string fmt(int64_t n);
  /// The currency picture and the amount as a centred row ignoring the pointer.
  static std::unique_ptr<engine::HBoxContainer> price_row(std::string_view currency, int64_t amount,
                                                          int font_size = 20);
  /// A small rounded badge in the rarity's colour with its label.
  static std::unique_ptr<engine::PanelContainer> rarity_badge(std::string_view rarity);
  /// A row of `total` stars, the first `count` gold.
  static std::unique_ptr<engine::HBoxContainer> stars_row(int count, int total = 3,
                                                          double side = 26,
                                                          const engine::Color& empty = {0.35, 0.25,
                                                                                        0.15, 0.3});
  /// The safe-area insets of a viewport (zeros without one).
  static SafeInsets safe_insets(const engine::CanvasViewport* viewport);
  /// The insets "--fake-notch=n" asks for (left n, right n/2, bottom n/4), if given.
  static std::optional<SafeInsets> fake_notch(const engine::Args& args);
  /// A phone's insets from its safe area (px) converted into viewport units.
  static SafeInsets insets_from_display(engine::Vec2 visible, engine::Vec2 window,
                                        engine::Vec2 safe_pos, engine::Vec2 safe_end);
  /// An empty control that expands horizontally (or vertically), ignoring the pointer.
  static std::unique_ptr<engine::Control> spacer(bool expand_h = true);
  /// Detaches every child at once and frees each at the end of the frame.
  static void clear(engine::Node* node);
  /// Entrance animation: each control fades in and grows from 0.92, delayed by its index × step.
  static void stagger_in(const std::vector<engine::Node*>& controls, double step = 0.04);

  /// True when the settings ask for reduced motion (false without the service).
  static bool reduced_motion(const engine::Node* anywhere);
};

}  // namespace tumblo
