#pragma once

#include <string>

#include "engine/math/vec2.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"

namespace tumblo {

class UiIcon;

/// A button that draws its own icon and label over its skin, in the font, size and colours of
/// its theme look; the label sinks with the pressed skin.
class PremiumButton : public engine::Button {
 public:
  /// A button named "PremiumButton".
  PremiumButton();
  /// The label (set_label updates label and size later).
  std::string label_text = "Tombol";
  /// An icon kind before the label; empty for none.
  std::string icon_kind;
  /// The least size the button takes (px).
  engine::Vec2 min_size{0, 64};
  /// Sets label_text and updates label and size.
  void set_label(std::string text);
  /// Sets icon_kind and rebuilds the content.
  void set_icon_kind(std::string kind);
  /// The label control (null before entering the tree).
  engine::Label* label() const { return _label; }
  /// The icon control (null without an icon).
  UiIcon* icon() const { return _icon; }
  /// The content row.
  engine::HBoxContainer* row() const { return _row; }

  void enter_tree() override;
  void draw() override;
  engine::Vec2 get_minimum_size() const override;
  void theme_changed() override;

 private:
  void _build();
  void _restyle();
  void _apply_state();
  engine::HBoxContainer* _row = nullptr;
  engine::Label* _label = nullptr;
  UiIcon* _icon = nullptr;
  int _last_mode = -1;
  bool _built = false;
};

}  // namespace tumblo
