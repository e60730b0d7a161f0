#pragma once

#include <string>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/io/json.hpp"

namespace tumblo {

class RaceGame;

/// The run's HUD: the countdown that starts the run, the toast plank, the panels (pause, game
/// over, result) and the touch pads. This node keeps their state; the drawn HUD builds on it.
class RaceHud : public engine::Node2D {
 public:
  /// Share of the countdown that shows "SIAP?" before "MULAI!".
  static constexpr double READY_SHARE = 0.6;

  /// A HUD (set `game` before it enters the tree).
  explicit RaceHud(std::string name = "RaceHud");
  /// The run screen.
  RaceGame* game = nullptr;

  /// Starts the countdown of `delay` seconds; at its end the run screen's begin is called.
  void countdown(double delay);
  /// Shows `text` on the toast plank for `seconds`.
  void toast(const std::string& text, double seconds = 3.2);
  /// Re-reads the run's counters (lives, stars, coins).
  void refresh();
  /// The per-frame HUD step while the run is live (clock).
  void tick(double dt);
  /// Rebuilds the HUD for the level.
  void rebuild();
  /// Lays the touch pads out again (after a settings change).
  void layout_controls();
  /// Shows the pause panel.
  void show_pause();
  /// Shows the game-over panel.
  void show_game_over();
  /// Shows the result panel for a RaceResult.
  void show_result(const engine::Json& result);
  /// Hides every panel.
  void hide_panels();
  /// The touch pad under a screen point: "left", "right", "jump" or "" (none).
  virtual std::string control_at(engine::Vec2 point) const;

  /// The countdown text on show ("SIAP?", "MULAI!" or "").
  const std::string& countdown_text() const { return _countdown_text; }
  /// The last toast text.
  const std::string& last_toast() const { return _toast; }
  /// Seconds the last toast stays.
  double toast_time() const { return _toast_time; }
  /// Toasts shown so far.
  int toast_count() const { return static_cast<int>(_toast_log.size()); }
  /// Every toast text shown, in order.
  const std::vector<std::string>& toast_log() const { return _toast_log; }
  /// The panel on show: "", "pause", "game_over" or "result".
  const std::string& panel() const { return _panel; }
  /// The result shown by the result panel.
  const engine::Json& result() const { return _result; }
  /// Refreshes so far.
  int refreshes() const { return _refreshes; }
  /// Lives, stars and wallet coins read by the last refresh.
  int lives = 0, stars = 0;
  /// Wallet coins read by the last refresh.
  int64_t coins = 0;

  /// One drawn touch pad: its action, centre and width in screen px, held state and ripple.
  struct TouchPad {
    std::string action;   ///< "left", "right" or "jump".
    engine::Vec2 centre;  ///< Screen px.
    double width = 0;     ///< Diameter, px.
    bool held = false;    ///< A touch holds it.
    double press_t = 1;   ///< Ripple progress 0-1 (1: none).
  };
  /// The pads in the order left, right, jump (laid out by layout_controls).
  const std::vector<TouchPad>& pads() const { return _pads; }

  void process(double dt) override;
  void draw() override;

 private:
  std::vector<TouchPad> _pads;
  double _count = -1;
  double _count_total = 0;
  std::string _countdown_text;
  std::string _toast;
  double _toast_time = 0;
  std::vector<std::string> _toast_log;
  std::string _panel;
  engine::Json _result = engine::Json::object();
  int _refreshes = 0;
};

}  // namespace tumblo
