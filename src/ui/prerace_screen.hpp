#pragma once

#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/ui/screen_base.hpp"

namespace tumblo {

class TopBar;

/// The briefing before a classic level or an endless run ("prerace"): world and level titles,
/// the hint, the hero who runs, the objective, difficulty, reward and record rows, and the
/// buttons to change the hero or start the run.
class PreraceScreen : public ScreenBase {
 public:
  /// First index of the endless run.
  static constexpr int ENDLESS = 1000;
  /// Hint of a level without one.
  static constexpr std::string_view DEFAULT_HINT =
      "Lari sejauh mungkin, kumpulkan koin, jangan jatuh!";
  /// Toast for a locked classic level.
  static constexpr std::string_view LOCKED = "Level ini masih terkunci.";

  /// A briefing named "Prerace".
  PreraceScreen();
  /// "Moonlit Ruins" from "MOONLIT RUINS": each word capitalised, the rest lower case.
  static std::string title_case(std::string_view s);
  /// Starts the run, or toasts when the classic level is locked or outside the index.
  void start_run();

  /// The level index shown.
  int level() const { return _level; }
  /// True for the endless run.
  bool endless() const { return _endless; }
  /// The header.
  TopBar* top_bar() const { return _bar; }
  /// The rows column.
  engine::VBoxContainer* info() const { return _info; }
  /// The buttons column.
  engine::VBoxContainer* actions() const { return _actions; }

  void enter_tree() override;
  /// Portrait (1) or landscape (0).
  int arrangement_class(engine::Vec2 view) const override;

 protected:
  /// Re-makes the briefing for the view.
  void rearrange() override;

 private:
  void _build_view();
  void _row(std::string_view icon, std::string_view color, const std::string& title,
            const std::string& body);
  int _level = 0;
  bool _endless = false;
  TopBar* _bar = nullptr;
  engine::VBoxContainer* _info = nullptr;
  engine::VBoxContainer* _actions = nullptr;
  bool _built = false;
};

}  // namespace tumblo
