#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/ui/account/hero_preview.hpp"
#include "src/ui/account/server_time.hpp"
#include "src/ui/account/service_dialog.hpp"

namespace tumblo {

/// The live service dialog "LiveService": server missions, events and gacha banners of the
/// account, with journalled claims, exchanges and draws and the reveal of a draw.
class LiveServiceDialog : public ServiceDialog {
 public:
  /// Fixed node name.
  static constexpr std::string_view NODE_NAME = "LiveService";
  /// Least content size where the screen allows it.
  static constexpr engine::Vec2 CONTENT_SIZE{840, 480};
  /// Seconds each draw row takes to fade in.
  static constexpr double ROW_FADE = 0.18;
  /// Seconds the won skin's preview takes to fade in.
  static constexpr double PREVIEW_FADE = 0.45;
  /// Status line of a failed load.
  static constexpr std::string_view TEXT_LOAD_FAILED =
      "Aktivitas QEV belum tersedia. Periksa sesi atau koneksi.";

  /// Opens the dialog under `parent` on page `start_tab`; null when one is open there.
  static LiveServiceDialog* open(engine::Node& parent, QevAccount& account, int start_tab = 0);
  /// A dialog for `account` showing page `start_tab` first.
  LiveServiceDialog(QevAccount& account, int start_tab);
  void enter_tree() override;
  void process(double dt) override;

  /// Loads the snapshot ("Perbarui"); ignored while busy.
  void reload();
  /// Starts a command: "claim" at once, "draw" and "exchange" after a confirmation of `label`.
  void request_action(const std::string& action, const std::string& id,
                      const std::string& selection, const std::string& label);
  /// Writes and submits a command.
  void start_action(const std::string& action, const std::string& id,
                    const std::string& selection);
  /// Resubmits the pending command ("Pulihkan transaksi").
  void retry();
  /// Shows page `page` (0 missions, 1 events, 2 gacha).
  void show_page(int page);
  /// The page shown.
  int page() const { return _page; }
  /// The status line.
  std::string status() const { return _status ? _status->text() : std::string(); }
  /// The last snapshot.
  const engine::Json& snapshot() const { return _snapshot; }
  /// The gacha page's preview.
  HeroPreview* preview() const { return _preview; }
  /// Keeps `snapshot` as a load reply that just arrived and rebuilds the pages.
  void apply_snapshot(engine::Json snapshot);
  /// Refreshes every countdown line for the server time now.
  void update_countdowns();
  /// Number of countdown lines.
  size_t countdown_count() const { return _countdowns.size(); }

 private:
  struct Countdown {
    engine::Label* label;
    std::string prefix;
    double end;
  };
  void _build();
  void _rebuild_pages();
  void _missions();
  void _events();
  void _gacha();
  void _reveal(const engine::Json& draws);
  void _open_skin_preview(int64_t skin);
  void _answered(const engine::Json& body);
  void busy_changed() override;
  double _local_seconds() const;
  engine::VBoxContainer* _card(engine::VBoxContainer* page, std::string_view name);
  void _add_countdown(engine::VBoxContainer* into, std::string prefix, const engine::Json& iso);
  /// Width a caption inside a card may take.
  double _caption_room() const;

  int _start_tab = 0;
  int _page = 0;
  double _page_width = CONTENT_SIZE.x;
  bool _built = false;
  engine::Json _snapshot = engine::Json::object();
  ServerClock _clock;
  std::vector<Countdown> _countdowns;
  engine::Label* _status = nullptr;
  engine::Button* _reload = nullptr;
  engine::Button* _retry = nullptr;
  engine::Button* _tabs[3] = {};
  SwipeScroll* _scroll = nullptr;
  engine::VBoxContainer* _pages[3] = {};
  engine::PanelContainer* _result = nullptr;
  engine::VBoxContainer* _result_rows = nullptr;
  HeroPreview* _preview = nullptr;
};

}  // namespace tumblo
