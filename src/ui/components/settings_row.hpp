#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/ui/containers.hpp"

namespace tumblo {

/// One titled row of the settings screen: the title and an optional description beside a
/// control, or above it at full width when stacked.
class SettingsRow : public engine::PanelContainer {
 public:
  /// An empty row.
  SettingsRow();
  /// Builds the row around `control` and answers itself.
  SettingsRow* setup(std::string_view title, std::string_view desc,
                     std::unique_ptr<engine::Control> control, bool stacked = false);
  /// Whether the texts sit above the control now.
  bool stacked() const { return _stacked; }
  /// The least width (units) the row needs with the control beside the texts.
  double side_by_side_width() const;
  /// Puts the texts above the control (true) or beside it (false); a row built stacked stays so.
  void set_stacked(bool on);
  /// Stacks the row when `room` (units) is narrower than it needs side by side and, stacked and
  /// still too wide, narrows the control (fewer grid columns, then buttons at their text's
  /// width); with room again it goes back to its built arrangement. Answers whether anything
  /// changed.
  bool fit_width(double room);

 private:
  void _arrange(bool stacked);
  void _collect(engine::Node* n);
  double _need() const;

  struct Grid {
    engine::GridContainer* grid;
    int columns;
  };
  struct Sized {
    engine::Control* control;
    engine::Vec2 minimum;
  };
  std::vector<Grid> _grids;     // grids in the control, with their built columns
  std::vector<Sized> _buttons;  // buttons in the control with a set least size

  engine::Control* _texts = nullptr;
  engine::Control* _control = nullptr;
  unsigned _control_flags = 0;  // the control's own horizontal flags, kept beside the texts
  bool _stacked = false;
  bool _built_stacked = false;
};

}  // namespace tumblo
