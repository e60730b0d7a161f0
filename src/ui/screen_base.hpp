#pragma once

#include <string>

#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"
#include "src/shell/screen_contract.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

/// The base of the UI screens Router creates: a control filling the screen area that gets its
/// parameters before it enters the tree and answers the back press (false by default).
class ScreenBase : public engine::Control, public ScreenContract {
 public:
  /// A screen named `name`, filling its parent.
  explicit ScreenBase(std::string name = "Screen");
  /// The safe-area insets of the screen's viewport (units; zeros on desktop).
  SafeInsets safe_margins() const;
  /// Sets the margins of `margin`: left and right base + inset, top and bottom the whole part of
  /// base × 0.66 + inset (insets cut to whole pixels).
  void apply_safe_area(engine::MarginContainer* margin, int base = 24) const;
};

}  // namespace tumblo
