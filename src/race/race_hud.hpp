#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/io/json.hpp"
#include "engine/math/color.hpp"

namespace engine {
class Control;
class Label;
class PanelContainer;
class HBoxContainer;
}  // namespace engine

namespace tumblo {

class RaceGame;
class UiIcon;

/// The run's HUD: the top bar (pause button, title, objective line, stars, coins, clock,
/// hearts), the toast plank, float texts, the countdown, the touch pads and the modal panels
/// (pause, game over, result) whose buttons call the run screen.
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
  /// Same as toast (nothing for an empty message).
  void show_toast(const std::string& text, double seconds = 3.2) { toast(text, seconds); }
  /// A rising label at a world point, in `color` lightened by 0.3.
  void float_text(engine::Vec2 world_point, const std::string& text, engine::Color color);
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
  /// The title line of the info panel.
  std::string title_text() const;
  /// The objective line ("" until the first tick after the countdown).
  const std::string& objective_text() const { return _objective_text; }
  /// The clock text ("00:00").
  std::string time_text() const;
  /// The coin count text.
  std::string coin_text() const;
  /// The HUD's control tree (top bar, toast, floats, countdown, panels), null before rebuild.
  engine::Control* root() const { return _root; }
  /// The modal panel on show, or null.
  engine::Control* panel_node() const { return _panel_node; }
  /// Seconds the toast plank still stays (0: fading or hidden).
  double toast_left() const { return _toast_left; }
  /// Float labels alive.
  int float_count() const;
  /// The pads are drawn (hidden under a panel).
  bool pads_visible() const { return _pads_visible; }
  /// Gold stars of the result panel lit so far.
  int result_stars_lit() const { return _result_lit; }
  /// The top bar's three star slots, left to right.
  const std::vector<UiIcon*>& star_icons() const { return _star_icons; }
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

  void _build_top_bar();
  void _arrange_top_bar();
  void _place_toast(engine::Vec2 view);
  engine::PanelContainer* _hud_panel(engine::Node* parent, const std::string& name);
  engine::Control* _open_panel(const std::string& kind, const std::string& title,
                               const std::string& subtitle, engine::Node** column);
  void _add_buttons(
      engine::Node* column,
      const std::vector<std::tuple<std::string, std::string, std::string, void (RaceGame::*)()>>&
          buttons);
  void _light_result_star();
  bool _reduced() const;

  engine::Control* _root = nullptr;
  engine::Control* _panel_layer = nullptr;
  engine::Control* _panel_node = nullptr;
  engine::Control* _floats = nullptr;
  engine::PanelContainer* _toast_plank = nullptr;
  engine::Label* _toast_label = nullptr;
  engine::Label* _title_label = nullptr;
  engine::Control* _info_panel = nullptr;
  engine::Control* _title_spacer = nullptr;
  engine::Label* _objective_label = nullptr;
  engine::Label* _coin_label = nullptr;
  engine::Label* _time_label = nullptr;
  engine::Label* _count_label = nullptr;
  std::vector<UiIcon*> _star_icons;
  std::vector<UiIcon*> _heart_icons;
  std::vector<UiIcon*> _result_star_icons;
  std::string _objective_text;
  double _objective_clock = 0;
  bool _objective_started = false;
  double _toast_left = 0;
  bool _pads_visible = true;
  int _result_lit = 0;
  int _result_chimes = 0;
  double _result_clock = 0;
  int _panel_serial = 0;
};

}  // namespace tumblo
