#pragma once

#include <deque>
#include <functional>
#include <string>

#include "engine/core/task.hpp"
#include "engine/io/json.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "src/shell/account_source.hpp"
#include "src/ui/screen_base.hpp"

namespace tumblo {

class SpinWheel;
class SpinConfetti;
class SwipeScroll;

/// The free daily spin ("gacha"): the prize is drawn and saved first, then the wheel turns to
/// it, the screen celebrates and lists it; beside the wheel the odds, the recent prizes and the
/// total number of spins.
class GachaScreen : public ScreenBase {
 public:
  /// Seconds between free spins.
  static constexpr int64_t SPIN_EVERY = 86400;
  /// Recent prizes kept.
  static constexpr size_t RECENT = 5;
  /// Toast on a back press while the wheel turns.
  static constexpr std::string_view WAIT_TOAST = "Tunggu roda berhenti dulu ya!";

  /// A spin screen named "Gacha".
  GachaScreen();
  /// Refuses the back press while the wheel turns.
  bool handle_back() override;
  /// The spin button's action.
  void spin_pressed();
  /// Re-reads readiness, the note and the history.
  void refresh();
  /// The note's text at Unix time `now` for the last free spin `last`.
  static std::string note_text(bool ready, int64_t now, int64_t last);
  /// The odds share of segment i, percent.
  static double share(int i);
  /// The odds name of segment i.
  static std::string odds_name(int i);

  /// Draws the prize (GameState's spin by default; tests inject draws).
  std::function<engine::Json()> draw_prize;
  /// True from an accepted press until the celebration.
  bool spinning() const { return _spinning; }
  /// The wheel.
  SpinWheel* wheel() const { return _wheel; }
  /// The confetti.
  SpinConfetti* confetti() const { return _confetti; }
  /// The spin button.
  engine::Button* spin_button() const { return _button; }
  /// The note.
  engine::Label* note() const { return _note; }
  /// The recent prizes, newest first.
  const std::deque<std::string>& recent() const { return _recent; }
  /// The history list.
  engine::VBoxContainer* history() const { return _history; }

  void enter_tree() override;
  void process(double dt) override;
  /// Portrait (1) or landscape (0).
  int arrangement_class(engine::Vec2 view) const override;

 protected:
  /// Re-makes the page for the view (after the spin when the wheel turns), keeping the wheel's
  /// angle and the history.
  void rearrange() override;

 private:
  void _build_view();
  void _fit_side();
  engine::Task _turn(engine::Json result);
  void _celebrate(const engine::Json& result);
  AccountSource& _account();

  OfflineAccount _offline_account;
  SpinWheel* _wheel = nullptr;
  SpinConfetti* _confetti = nullptr;
  engine::Button* _button = nullptr;
  engine::Label* _note = nullptr;
  engine::VBoxContainer* _odds = nullptr;
  engine::GridContainer* _odds_grid = nullptr;
  engine::BoxContainer* _body = nullptr;
  SwipeScroll* _side_scroll = nullptr;
  engine::VBoxContainer* _side = nullptr;
  engine::BoxContainer* _more = nullptr;  // spin's two neighbours side by side, or null
  bool _fit_queued = false;
  engine::VBoxContainer* _history = nullptr;
  std::deque<std::string> _recent;
  bool _spinning = false;
  bool _rearrange_after_spin = false;
  int _frames = 0;
  bool _built = false;
};

}  // namespace tumblo
