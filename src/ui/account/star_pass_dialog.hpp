#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/tween.hpp"
#include "engine/io/json.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/popup.hpp"
#include "engine/ui/range.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/ui/account/server_time.hpp"
#include "src/ui/account/service_dialog.hpp"

namespace tumblo {

/// The Rodu Zada dialog "StarPass": the season's levels with their free and premium reward
/// tiles, journalled claims, premium activation and level purchase, past seasons and the way to
/// the missions that earn the experience.
class StarPassDialog : public ServiceDialog {
 public:
  /// Fixed node name.
  static constexpr std::string_view NODE_NAME = "StarPass";
  /// Least content size where the screen allows it.
  static constexpr engine::Vec2 CONTENT_SIZE{940, 490};
  /// Width of a level column and of a tile (px).
  static constexpr double COLUMN_WIDTH = 136;
  /// Seconds of the bar's move after a level up.
  static constexpr double BAR_MOVE = 0.45;
  /// Seconds of the status line's tint after a claim.
  static constexpr double CLAIM_TINT = 0.6;

  /// Opens the dialog under `parent`; null when one is open there.
  static StarPassDialog* open(engine::Node& parent, QevAccount& account);
  /// A dialog for `account`.
  explicit StarPassDialog(QevAccount& account);
  void enter_tree() override;
  void process(double dt) override;

  /// Loads a season ("" the current one); ignored while busy.
  void load(const std::string& season_id);
  /// Starts an action (after its confirmation for "activate" and "levels").
  void request(const std::string& action, const std::string& selection);
  /// Writes and submits an action.
  void start_action(const std::string& action, const std::string& selection);
  /// Resubmits the pending command ("Pulihkan transaksi").
  void retry();
  /// Opens the reward preview of `award` (nothing without an item).
  void preview_award(const engine::Json& award);
  /// Opens the live service dialog's missions in this dialog's parent and closes this one.
  void open_missions();
  /// The status line.
  std::string status() const { return _status ? _status->text() : std::string(); }
  /// The countdown line.
  std::string countdown_text() const { return _countdown ? _countdown->text() : std::string(); }
  /// The last snapshot.
  const engine::Json& snapshot() const { return _snapshot; }
  /// The level row's scroll area.
  SwipeScroll* level_row() const { return _row_scroll; }
  /// The level bar.
  engine::ProgressBar* bar() const { return _bar; }
  /// Updates the countdown for the server time now.
  void update_countdown();
  /// Renders the kept snapshot (the columns rebuilt).
  void render();
  /// Keeps `snapshot` as a load reply that just arrived and renders it.
  void apply_snapshot(engine::Json snapshot);

 private:
  /// One reward tile on show and what a press on it does.
  struct TileView {
    engine::Button* button = nullptr;
    engine::Label* text = nullptr;
    engine::Json award;
    std::string key;
    bool eligible = false;
  };
  void _build();
  void _build_columns(const engine::Json& season, const engine::Json& player);
  void busy_changed() override;
  double _local_seconds() const;
  void _apply_actions();

  bool _built = false;
  engine::Json _snapshot = engine::Json::object();
  ServerClock _clock;
  double _end = 0;
  int _shown_level = 0;
  bool _scrolled_once = false;
  double _picker_room = 0;
  std::string _requested;  ///< the season id asked for ("" the current one)
  engine::Label* _title = nullptr;
  engine::OptionButton* _picker = nullptr;
  engine::Label* _countdown = nullptr;
  engine::Label* _status = nullptr;
  engine::VBoxContainer* _season_area = nullptr;
  engine::Label* _level_line = nullptr;
  engine::ProgressBar* _bar = nullptr;
  SwipeScroll* _row_scroll = nullptr;
  engine::HBoxContainer* _row = nullptr;
  engine::Container* _actions = nullptr;
  engine::Button* _claim_all = nullptr;
  engine::Button* _activate = nullptr;
  engine::Button* _level_up = nullptr;
  engine::Button* _top_reward = nullptr;
  engine::Button* _retry = nullptr;
  engine::TweenRef _bar_move;
  std::vector<TileView> _tiles;  ///< two per level column, free first
};

}  // namespace tumblo
