#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/math/rect2.hpp"

namespace tumblo::arena {

class ArenaRunner;

/// What the match asks of its HUD.
class ArenaHud {
 public:
  virtual ~ArenaHud() = default;
  /// Seconds of countdown left.
  virtual void countdown_tick(double left) = 0;
  /// The countdown ended: play starts.
  virtual void go() = 0;
  /// A banner with `text`; `important` for the player's own events.
  virtual void banner(const std::string& text, bool important) = 0;
  /// Shows or hides the pause dialog.
  virtual void set_paused(bool on) = 0;
  /// The player watches another runner (hides the pads, shows the spectator bar).
  virtual void set_spectating(bool on) = 0;
  /// The result: the ranking (winner first) and the player's place.
  virtual void show_result(const std::vector<ArenaRunner*>& placements, int place) = 0;
  /// The pad under a screen point ("left", "right", "jump", "kick", "dash", "banana"), if any.
  virtual std::optional<std::string> control_at(engine::Vec2 point) const = 0;
};

/// HUD stand-in: records every call and answers control_at from its rectangles.
class RecordingHud : public engine::Node2D, public ArenaHud {
 public:
  using engine::Node2D::Node2D;
  /// A pad rectangle and its action.
  struct Pad {
    engine::Rect2 rect;  ///< Screen rectangle.
    std::string action;  ///< Action name.
  };
  std::vector<Pad> pads;             ///< Pads answered by control_at.
  std::vector<std::string> calls;    ///< Calls in order ("go", "banner:<text>", …).
  std::vector<double> ticks;         ///< Countdown values.
  bool paused = false;               ///< Last set_paused.
  bool spectating = false;           ///< Last set_spectating.
  std::vector<std::string> result;   ///< Ids of the last result.
  int place = 0;                     ///< Place of the last result.

  void countdown_tick(double left) override { ticks.push_back(left); }
  void go() override { calls.push_back("go"); }
  void banner(const std::string& text, bool important) override {
    calls.push_back(std::string(important ? "banner!:" : "banner:") + text);
  }
  void set_paused(bool on) override { paused = on; }
  void set_spectating(bool on) override { spectating = on; }
  void show_result(const std::vector<ArenaRunner*>& placements, int p) override;
  std::optional<std::string> control_at(engine::Vec2 point) const override {
    for (const auto& pad : pads)
      if (pad.rect.has_point(point)) return pad.action;
    return std::nullopt;
  }
};

}  // namespace tumblo::arena
