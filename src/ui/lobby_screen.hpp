#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/shell/account_source.hpp"
#include "src/ui/screen_base.hpp"
#include "src/shell/arena_link.hpp"
#include "src/shell/campaign_link.hpp"

namespace tumblo {

class MenuStage;
class V3Backdrop;
class LobbyDeco;

/// The home screen ("lobby"): the hero on its stage with a layer of menus around it — profile,
/// wallet, settings, the menu tiles with their red dots, the arena banner, the campaign progress,
/// the hero switcher, the shortcuts and the play button for the next campaign level.
class LobbyScreen : public ScreenBase {
 public:
  /// Fill of the profile card, pills and panels.
  static constexpr std::string_view NAVY = "2b2370";
  /// Side margin added to the safe-area insets, px.
  static constexpr double M = 24;
  /// Colour of the red dots.
  static constexpr std::string_view RED_DOT = "ff5a4e";
  /// Stars the campaign holds.
  static constexpr int CAMPAIGN_STARS = 900;
  /// Seconds between the play button's attention bumps.
  static constexpr double BUMP_EVERY = 5.0;
  /// Most owned-hero dots shown.
  static constexpr int MAX_DOTS = 8;
  /// First hero skin id.
  static constexpr int64_t FIRST_HERO_SKIN = 24;
  /// Toast when no other skin is owned.
  static constexpr std::string_view NO_OTHER_SKIN = "Dapatkan jagoan lain di Spin atau Shop.";
  /// Toast while the arena look is managed by the account.
  static constexpr std::string_view ACCOUNT_LOOK = "Ubah kosmetik Arena di Inventaris QEV.";
  /// The leaderboard's only line when it is empty.
  static constexpr std::string_view EMPTY_BOARD = "Belum ada hasil pertandingan di server ini.";
  /// RANK's tooltip when online at build time.
  static constexpr std::string_view RANK_TIP_ONLINE = "Klasemen Arena Casual";
  /// RANK's tooltip otherwise.
  static constexpr std::string_view RANK_TIP_OFFLINE = "Sambungkan ke Arena untuk melihat klasemen";
  /// The key art picture of the arena banner.
  static constexpr std::string_view KEY_ART = "assets/branding/tumblo/key-art.png";

  /// A lobby named "Lobby".
  LobbyScreen();
  ~LobbyScreen() override;

  /// Loads the packaged pictures every lobby shows (key art, meadow backdrop, hero portraits)
  /// into the texture cache: what loading the lobby's scene warms.
  static void preload_assets();

  /// Closes a friends drawer opened from here (true), else false.
  bool handle_back() override;
  /// Re-reads the profile, the shown hero, the dots and the campaign progress.
  void _refresh();
  /// Steps the equipped skin by `dir` (−1 or +1) through the owned skins.
  void _cycle_skin(int dir);
  /// Shows the leaderboard rows in a dialog (ignored while one is open).
  void _show_arena_leaderboard(const engine::Json& entries);

  /// Owned skin ids as integers: hero skins ascending, then classic skins ascending.
  static std::vector<int64_t> cycle_order(const engine::Json& owned);
  /// The id `dir` steps from `equipped` in `order` (wrapping), or −1 with fewer than two entries.
  static int64_t cycle_target(const std::vector<int64_t>& order, int64_t equipped, int dir);
  /// Dots shown (1 … MAX_DOTS) and the highlighted one for the owned skins and the equipped one.
  static std::pair<int, int> dots_for(const engine::Json& owned, int64_t equipped);
  /// The line of one leaderboard row at 1-based `pos` by its shape.
  static std::string leaderboard_line(const engine::Json& row, int pos);
  /// The lines of a leaderboard: one per object row (others skipped), or EMPTY_BOARD.
  static std::vector<std::string> leaderboard_lines(const engine::Json& entries);

  /// The hero stage.
  MenuStage* stage() const { return _stage; }
  /// The backdrop.
  V3Backdrop* backdrop() const { return _backdrop; }
  /// The layer holding the controls.
  engine::Control* hud() const { return _hud; }
  /// The play button.
  engine::Button* play_button() const { return _play; }
  /// The RANK button.
  engine::Button* rank_button() const { return _rank; }
  /// RANK's "Segera" badge.
  engine::Control* rank_badge() const { return _rank_badge; }
  /// The profile name label.
  engine::Label* name_label() const { return _name; }
  /// The level pill's label.
  engine::Label* level_label() const { return _level; }
  /// The star line after its star icon ("%d/900  •  Level %d/300").
  engine::Label* star_line() const { return _stars; }
  /// The hero name pill's label.
  engine::Label* hero_label() const { return _hero_name; }
  /// The owned-hero dots.
  LobbyDeco* dots() const { return _dots; }
  /// The progress bar.
  engine::ProgressBar* progress_bar() const { return _bar; }
  /// The progress bar's text.
  engine::Label* progress_text() const { return _bar_text; }
  /// The line under the progress bar.
  engine::Label* progress_sub() const { return _bar_sub; }
  /// The next-level line.
  engine::Label* next_stage() const { return _next; }
  /// The avatar picture.
  engine::TextureRect* avatar() const { return _avatar; }
  /// Attention bumps the play button made.
  int bumps() const { return _bumps; }

  void enter_tree() override;
  /// Portrait (bit 0), the centre column lifted above the corner panels (bit 1) and the narrow
  /// profile card (bit 2).
  int arrangement_class(engine::Vec2 view) const override;

 protected:
  /// Makes the panels over the stage again for the view; the stage and the backdrop stay.
  void rearrange() override;

 private:
  void _build();
  void _build_hud();
  void _build_top_bar(const SafeInsets& in);
  void _build_left(const SafeInsets& in);
  void _build_right(const SafeInsets& in);
  void _build_progress(const SafeInsets& in);
  void _place_stage(const SafeInsets& in);
  void _build_center(const SafeInsets& in);
  void _build_play(const SafeInsets& in);
  engine::Vec2 _view() const;
  // Room for the campaign progress left of a centre column that sits between it and play.
  double _progress_beside_center(engine::Vec2 view) const;
  // Whether the centre column fits between the campaign progress and play (landscape).
  bool _center_between(engine::Vec2 view) const;
  // The campaign progress's width in a view.
  double _progress_width(engine::Vec2 view) const;
  // The right column's width (its banner's) in a view.
  double _right_width(engine::Vec2 view) const;
  // How far the hero and the centre column sit right of the view's middle (left when negative).
  double _center_shift(engine::Vec2 view) const;
  // The size of the centre column's shortcut buttons in a view.
  engine::Vec2 _shortcut_size(engine::Vec2 view) const;
  // The hero stage's height in a landscape view (the view's height where nothing sits on it).
  double _stage_height(engine::Vec2 view) const;
  // The width the next-stage line under play may take in a view.
  double _next_room(engine::Vec2 view) const;
  // Places the next-stage line for the view: its width and font size.
  void _place_next(const SafeInsets& in);
  // Follows a new view size within the same arrangement.
  void _view_resized();
  void _go(std::string_view screen, engine::Json params = engine::Json::object());
  void _bump();
  void _rank_pressed();
  void _rank_state(bool online);
  void _open_friends();
  void _tap_burst();
  ArenaLink& _net();
  PartyLink& _party();
  CampaignLink& _campaign();
  AccountSource& _account();

  OfflineArenaLink _offline_net;
  OfflineParty _offline_party;
  MemoryCampaign _offline_campaign;
  OfflineAccount _offline_account;

  V3Backdrop* _backdrop = nullptr;
  MenuStage* _stage = nullptr;
  engine::Control* _hud = nullptr;
  engine::Label* _name = nullptr;
  engine::Label* _level = nullptr;
  engine::ProgressBar* _xp = nullptr;
  engine::Label* _stars = nullptr;
  engine::TextureRect* _avatar = nullptr;
  engine::Label* _hero_name = nullptr;
  LobbyDeco* _dots = nullptr;
  engine::ProgressBar* _bar = nullptr;
  engine::Label* _bar_text = nullptr;
  engine::Label* _bar_sub = nullptr;
  engine::Button* _play = nullptr;
  engine::Label* _next = nullptr;
  engine::Control* _progress = nullptr;
  bool _resize_queued = false;
  engine::Button* _rank = nullptr;
  engine::Control* _rank_badge = nullptr;
  std::string _avatar_path;
  int _bumps = 0;
  bool _built = false;
};

}  // namespace tumblo
