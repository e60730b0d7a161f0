#pragma once

#include <string>
#include <string_view>

#include "engine/core/signal.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/control.hpp"

namespace tumblo {

/// A round touch button of the online match screen, drawn in code: a domed disc in its kind's
/// colours, an icon, an optional caption, a press animation, a ripple per press and, for ability
/// pads, a cooldown sweep with the seconds left and a halo when it ends. It reports presses and
/// releases; the screen keeps the held state and feeds the cooldown back.
class GamePad : public engine::Control {
 public:
  /// Hit radius as a share of the pad's width.
  static constexpr double HIT_SHARE = 0.62;
  /// Press animation speed, per second.
  static constexpr double PRESS_RATE = 14.0;
  /// Ripple growth, per second.
  static constexpr double RIPPLE_RATE = 2.6;
  /// Ready pulse decay, per second.
  static constexpr double PULSE_RATE = 2.0;
  /// A cooldown above this that drops to 0 starts the ready pulse, seconds.
  static constexpr double PULSE_FROM = 0.05;
  /// Vibration of a press, ms.
  static constexpr int PRESS_VIBRATION_MS = 10;

  /// Top and bottom colours of a kind.
  struct Style {
    engine::Color top;     ///< Top of the dome.
    engine::Color bottom;  ///< Bottom and side.
  };
  /// The colours of `kind` (an unknown kind takes `jump`'s).
  static Style style_of(std::string_view kind);
  /// True when `kind` has an icon.
  static bool has_icon(std::string_view kind);
  /// Caption font size of a pad whose disc radius is `r` px.
  static int caption_size(double r);
  /// Whole seconds shown for `left` seconds of cooldown (rounded up).
  static int seconds_shown(double left);

  /// A pad named `name` (setup configures it).
  explicit GamePad(std::string name = "GamePad");

  /// Sets kind, caption and cooldown total (seconds); returns the pad.
  GamePad* setup(std::string kind, std::string caption = "", double cooldown_total = 0.0);
  /// Sets the cooldown left (seconds); a drop from above PULSE_FROM to 0 or less starts the halo.
  void set_cooldown(double left);
  /// Releases the pad when finger `index` holds it (a lift the pad did not see itself).
  void release_touch(int index);
  /// True when the local point `p` is within HIT_SHARE × width of the centre.
  bool hits(engine::Vec2 p) const;

  std::string kind = "jump";    ///< Pad kind.
  std::string caption;          ///< Text under the disc ("" none).
  double cooldown_total = 0.0;  ///< Full cooldown (s); 0 never shows a sweep.
  /// Cooldown left (s), set by the screen.
  double cooldown_left() const { return _cooldown_left; }
  /// True while pressed.
  bool held() const { return _held; }
  /// Press animation 0..1.
  double press() const { return _press; }
  /// Ripple progress 0..1 (1 none).
  double ripple() const { return _ripple; }
  /// Ready halo 0..1.
  double ready_pulse() const { return _pulse; }
  /// The finger holding the pad, -1 none.
  int touch_index() const { return _touch; }

  /// Emitted when the pad becomes held.
  engine::Signal<> down;
  /// Emitted when it is released.
  engine::Signal<> up;

  void gui_input(const engine::InputEvent& e) override;
  void process(double delta) override;
  void draw() override;

 private:
  void _set_held(bool on);
  void _draw_icon(engine::Vec2 f, double s, double alpha, const Style& st);

  double _cooldown_left = 0.0;
  bool _held = false;
  double _press = 0.0;
  double _ripple = 1.0;
  double _pulse = 0.0;
  int _touch = -1;
};

}  // namespace tumblo
