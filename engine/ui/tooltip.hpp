#pragma once

#include <string>

#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"

namespace engine {

class GuiViewport;

/// The tooltip of a GUI viewport: shows the "tooltip" text (a string meta) of the control under
/// the pointer, or of its nearest ancestor that has one, after the pointer rested on it for
/// HOVER_DELAY or a press held it for LONG_PRESS; hides when the pointer leaves or the press ends
/// after a hover. Add it as the viewport's last child so it draws above everything; it never
/// takes the pointer. Theme items of type "TooltipPanel" (style "panel") and "TooltipLabel".
class Tooltip : public PanelContainer {
 public:
  /// Seconds the pointer rests before the tip shows.
  static constexpr double HOVER_DELAY = 0.6;
  /// Seconds a press is held before the tip shows.
  static constexpr double LONG_PRESS = 0.5;
  /// Gap between the control and the tip, px.
  static constexpr double GAP = 8;
  /// The meta key holding a control's tip.
  static constexpr std::string_view META = "tooltip";

  /// A hidden tooltip named "Tooltip".
  Tooltip();
  /// The tip text of `c` or its nearest ancestor with one ("" when none).
  static std::string text_for(const Control* c, const Control** owner = nullptr);
  /// The text shown ("" while hidden).
  const std::string& shown_text() const { return _shown; }
  /// The control whose tip shows, or null.
  const Control* owner() const { return _owner; }

  void process(double dt) override;
  std::vector<std::string_view> theme_types() const override {
    return {"TooltipPanel", "PanelContainer"};
  }

 private:
  void _show(const Control* owner, const std::string& text);
  void _hide();
  Label* _label = nullptr;
  const Control* _candidate = nullptr;
  bool _candidate_held = false;
  double _rest = 0.0;
  const Control* _owner = nullptr;
  std::string _shown;
};

}  // namespace engine
