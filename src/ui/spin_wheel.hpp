#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/signal.hpp"
#include "engine/render/font.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/control.hpp"

namespace tumblo {

/// The eight-segment prize wheel of the free daily spin, drawn in code. The screen turns it by
/// setting wheel_rotation; the wheel ticks on every segment boundary it passes and answers the
/// angle at which a segment rests under the pointer.
class SpinWheel : public engine::Control {
 public:
  /// Segment colours, in segment order.
  static constexpr std::array<std::string_view, 8> SEG_COLORS = {
      "ffd56b", "8fd3f4", "ffb3c7", "b48cf0", "a8e07a", "ff9f5a", "7fd8c9", "ff6fae"};
  /// Segments on the wheel.
  static constexpr int SEGMENTS = 8;

  /// A wheel named "Wheel".
  SpinWheel();
  /// The turn, radians, growing clockwise on screen.
  double wheel_rotation() const { return _rotation; }
  /// Turns the wheel; emits tick once when the segment under the pointer changes.
  void set_wheel_rotation(double r);
  /// The winning segment to stress (−1 for none).
  int highlight() const { return _highlight; }
  /// Sets the highlighted segment.
  void set_highlight(int i);
  /// min(width, height) × 0.5 − 18.
  double radius() const;
  /// The angle at which segment `index` (moved by `jitter` segment widths) rests under the
  /// pointer, `extra_turns` whole turns ahead of the current turn's start.
  double target_rotation(int index, int extra_turns = 5, double jitter = 0.0) const;
  /// "KOSTUM", "SKIN!" or "+%d" with the segment's coins.
  static std::string segment_label(int i);
  /// The animation clock, s.
  double clock() const { return _t; }
  /// Emitted when a segment boundary passes the pointer.
  engine::Signal<> tick;

  void process(double dt) override;
  void draw() override;

 protected:
  void size_changed() override;

 private:
  void _icon(std::string_view kind, engine::Vec2 at, double side);
  double _rotation = 0.0;
  int _highlight = -1;
  double _t = 0.0;
  std::shared_ptr<engine::Font> _font;
  std::shared_ptr<engine::Texture> _coin;
  bool _loaded = false;
};

}  // namespace tumblo
