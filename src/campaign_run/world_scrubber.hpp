#pragma once

#include <vector>

#include "engine/core/signal.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/control.hpp"

namespace tumblo {

/// The campaign overview's scrubber: thirty world segments under the carousel. A press or a drag
/// with the left button picks the world under the pointer; it takes the pointer itself, so the
/// gesture arbiter never turns a drag on it into a carousel scroll.
class WorldScrubber : public engine::Control {
 public:
  /// Height of the bar (px).
  static constexpr double HEIGHT = 58.0;
  /// Number of segments.
  static constexpr int COUNT = 30;

  /// A scrubber focused on the first world.
  WorldScrubber();

  /// Segment colours, world 1 first (accent, locked grey or reward gold).
  std::vector<engine::Color> colors;
  /// The focused index.
  int focus() const { return _focus; }
  /// Sets the focus and redraws (no signal).
  void set_focus(int index);
  /// The index under local x for the current width.
  int index_at(double x) const;

  /// Emitted with the new index when a press or a drag moves the focus.
  engine::Signal<int> jump;

  void gui_input(const engine::InputEvent& e) override;
  void draw() override;

 private:
  void _pick(double x);
  int _focus = 0;
};

}  // namespace tumblo
