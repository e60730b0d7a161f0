#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/math/rect2.hpp"
#include "src/arena/match/arena_hud.hpp"
#include "src/arena/match/arena_manager.hpp"

namespace engine {
class Control;
class Label;
class PanelContainer;
}  // namespace engine

namespace tumblo::arena {

class ArenaManager;

/// The overlay of a local arena match: top bar (pause, arena and mode, standing, clock, round),
/// countdown, banner, six drawn touch pads with cooldown arcs, the spectator bar and the pause
/// and result panels with the drawn podium. Routes to the next screen itself.
class ArenaMatchHud : public engine::Node2D, public ArenaHud {
 public:
  /// Pad actions in layout and tie order.
  static constexpr std::array<const char*, 6> ACTIONS = {"left", "right", "jump", "kick", "dash", "banana"};
  /// Seconds a banner stays.
  static constexpr double BANNER_TIME = 1.8;
  /// Seconds a banner takes to fade out.
  static constexpr double BANNER_FADE = 0.25;
  /// Reach of control_at in half pad widths.
  static constexpr double PAD_REACH = 1.3;

  /// A HUD (set `manager` before it enters the tree).
  explicit ArenaMatchHud(std::string name = "ArenaHud");
  /// Frees the HUD's controls with it.
  ~ArenaMatchHud() override;

  /// The match (not owned).
  ArenaManager* manager = nullptr;

  /// One touch pad: its action and screen rectangle.
  struct Pad {
    std::string action;  ///< Action name.
    engine::Rect2 rect;  ///< Top-left corner and size (units of the HUD's layer).
    bool visible = true; ///< Drawn and answered by control_at.
  };

  /// The pad rectangles of a layout (pure): view size, button scale, control margin, safe-area
  /// insets (left, top, right, bottom) and "swap_controls"; in ACTIONS order.
  static std::array<engine::Rect2, 6> layout_pads(engine::Vec2 view, double scale, double margin,
                                                  const std::array<double, 4>& insets, bool swap);
  /// The button scale `scale`, or less where the bottom line's pads would not fit `width` (the
  /// view inside the margins and insets) side by side.
  static double fit_pad_scale(double width, double scale);

  // --- ArenaHud ---
  /// Shows the seconds left rounded up ("GO!" at 0), popping and clicking on each change.
  void countdown_tick(double left) override;
  /// "GO!" turns green, grows and fades out.
  void go() override;
  /// Shows `text` for BANNER_TIME (orange when `important`), replacing any banner.
  void banner(const std::string& text, bool important) override;
  /// Shows or removes the pause panel.
  void set_paused(bool on) override { show_pause(on); }
  /// Hides the pads while watching; the first time, makes the spectator bar.
  void set_spectating(bool on) override;
  /// The result panel: title, line, podium, trophies, tournament points and the next steps.
  void show_result(const std::vector<ArenaRunner*>& placements, int place) override;
  /// The visible pad nearest to `point` within PAD_REACH half widths (ties: the earlier one).
  std::optional<std::string> control_at(engine::Vec2 point) const override;

  /// Shows (true) or removes (false) the pause panel.
  void show_pause(bool on);
  /// Lays the pads out again for the current view and settings.
  void layout();
  /// Replay: normal clock speed, the tournament from its first round, a new match.
  void replay();
  /// The next round of the tournament.
  void next_round();
  /// Back to the selection screen at normal clock speed.
  void leave();

  /// The pads in ACTIONS order.
  const std::vector<Pad>& pads() const { return _pads; }
  /// The status text ("Finis 1/3", "Tersisa 8/8").
  std::string status_text() const;
  /// The clock text ("1:05").
  std::string clock_text() const;
  /// The round text ("Ronde 2/3"; "" for a single arena).
  std::string round_text() const;
  /// The countdown text on show.
  std::string countdown_text() const;
  /// The banner text, its time left and its importance.
  std::string banner_text() const;
  /// Seconds the banner still stays.
  double banner_left() const { return _banner_left; }
  /// The panel on show: "", "pause" or "result".
  const std::string& panel() const { return _panel; }
  /// The open panel's card (its column holds the labels and buttons), or null.
  engine::Control* panel_card() const { return _card; }
  /// The spectator bar, or null.
  engine::Control* spectator_bar() const { return _spectator; }
  /// The HUD's control tree.
  engine::Control* root() const { return _root; }
  /// Pads drawn without their picture so far (the loader logs each missing picture once).
  int missing_pictures() const { return _missing; }

  void enter_tree() override;
  void process(double dt) override;
  void draw() override;

 private:
  void _build();
  void _refresh();
  engine::Control* _open_panel(const std::string& kind, const std::string& title);
  void _fit_bar();
  void _build_spectator();
  void _build_result();
  double _panel_room() const;
  void _close_panel();
  void _set_pads_visible(bool v);
  bool _held(const std::string& action) const;
  engine::Vec2 _view() const;

  engine::Control* _root = nullptr;
  engine::Label* _info = nullptr;
  engine::Label* _status = nullptr;
  engine::Label* _clock = nullptr;
  engine::Label* _round = nullptr;
  engine::Label* _count = nullptr;
  engine::PanelContainer* _banner = nullptr;
  engine::Label* _banner_label = nullptr;
  engine::Control* _overlay = nullptr;
  engine::Control* _card = nullptr;
  engine::Control* _spectator = nullptr;
  // The top bar's row and the column next to the pause button holding the info panel, and the
  // stats panel under it where the row is too narrow for both side by side.
  engine::Control* _bar_row = nullptr;
  engine::Control* _bar_stack = nullptr;
  engine::Control* _stats_panel = nullptr;
  bool _bar_stacked = false;
  // What the result panel shows, kept to re-make it for a new view.
  std::vector<ArenaRunner*> _result_placements;
  int _result_place = 0;
  std::vector<Pad> _pads;
  std::string _panel;
  double _banner_left = 0;
  double _banner_fade = 0;
  int _missing = 0;
  engine::Vec2 _laid_for;
};

/// The backdrop maker of the arena matches: the world backdrop of `m`'s map, its effects off
/// in preview, scrolled with the camera.
ArenaManager::Backdrop make_match_backdrop(ArenaManager& m);

/// The HUD maker of the screen "arena_match": an ArenaMatchHud whose manager is `m`.
std::unique_ptr<engine::Node> make_match_hud(ArenaManager& m);

}  // namespace tumblo::arena
