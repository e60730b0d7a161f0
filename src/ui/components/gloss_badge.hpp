#pragma once

#include <string>

#include "engine/math/color.hpp"
#include "engine/ui/control.hpp"

namespace tumblo {

class UiIcon;

/// A glossy round badge drawn in code: shadow, darker rim, a face shaded top to bottom, a white
/// gloss and a vector icon in the middle. Lets the pointer through.
class GlossBadge : public engine::Control {
 public:
  /// A green star badge.
  GlossBadge();
  /// Face colour (set_color redraws).
  engine::Color color = engine::Color::hex("6cc24a");
  /// Icon kind (set_kind changes the icon).
  std::string kind = "star";
  /// Icon tint, read when the badge enters the tree.
  engine::Color icon_color{1, 1, 1, 1};
  /// Sets the colour and redraws.
  void set_color(const engine::Color& c);
  /// Sets the icon kind.
  void set_kind(std::string k);
  /// Radius of the rim disc for the current size (px).
  double rim_radius() const;
  /// The icon (null before entering the tree).
  UiIcon* icon() const { return _icon; }

  void enter_tree() override;
  void draw() override;

 protected:
  void size_changed() override;

 private:
  void _place_icon();
  UiIcon* _icon = nullptr;
};

}  // namespace tumblo
