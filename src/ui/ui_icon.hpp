#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/math/color.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/control.hpp"

namespace tumblo {

/// The game's vector icon: one IconKind drawn with canvas primitives in one tint on a 32-unit
/// grid scaled to the largest centred square of the control. Never takes the pointer.
class UiIcon : public engine::Control {
 public:
  /// Default tint.
  static constexpr std::string_view DEFAULT_COLOR = "f5d38a";
  /// An icon of `kind` in `color`.
  explicit UiIcon(std::string kind = "star",
                  engine::Color color = engine::Color::hex(DEFAULT_COLOR));
  /// The currency picture of "coin", "diamond" or "token"; null for any other kind.
  static std::shared_ptr<engine::Texture> texture_for(std::string_view kind);
  /// The icon name (takes effect at the next redraw; callers ask for it).
  std::string kind;
  /// The tint (takes effect at the next redraw).
  engine::Color color;
  /// Changes the kind and redraws.
  void set_kind(std::string k);
  /// Changes the tint and redraws.
  void set_color(const engine::Color& c);
  /// Paints the icon.
  void draw() override;
  std::vector<std::string_view> theme_types() const override { return {"UiIcon"}; }

 protected:
  void size_changed() override { queue_redraw(); }
};

}  // namespace tumblo
