#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/ui/control.hpp"
#include "src/campaign/campaign_account.hpp"
#include "src/campaign/campaign_run_rules.hpp"
#include "src/race/race_game.hpp"

namespace tumblo {

class Campaign;
class Hazard;
class KitDressing;
class SceneryRow;
class Tile;
class KitBackdrop;
class WorldBackdrop;
class WorldTheme;

/// The screen "campaign_race": one run of one campaign level on the run screen's loop. Builds
/// the re-laid level from level units into tiles, hazards, troll traps, encounters, coins and
/// seals over the world's theme and backdrop; counts coins for this run only, records the clear
/// in the campaign records and may hand the run's inputs to the account client for verification.
class CampaignRace : public RaceGame {
 public:
  /// Fall line of campaign levels (px).
  static constexpr double FALL_Y = 745.0;
  /// Time after a respawn in which deaths other than falling are ignored (s).
  static constexpr double RESPAWN_GRACE = 1.0;
  /// Span of a refuge tile under a risky checkpoint (px).
  static constexpr double REFUGE_SPAN = 54.0;
  /// Share of a moving platform's travel used as its bob amplitude.
  static constexpr double MOTION_SCALE = 0.52;
  /// Toast of a missing or unusable level file.
  static constexpr const char* MISSING_LEVEL = "Berkas level tidak ditemukan.";
  /// Toast when the records could not be saved at the finish.
  static constexpr const char* SAVE_FAILED = "Progres gagal disimpan. Coba sentuh finis lagi.";
  /// Toast while the replay is being verified.
  static constexpr const char* VERIFYING = "Memverifikasi reward online…";
  /// Toast of a verified run.
  static constexpr const char* VERIFIED = "Progres online terverifikasi.";
  /// Toast of a run the service did not verify.
  static constexpr const char* NOT_VERIFIED = "Verifikasi online belum berhasil.";

  /// A campaign run (setup, then entry, builds it).
  CampaignRace();
  ~CampaignRace() override;

  int number = 1;                                   ///< The level number 1-300.
  engine::Json blueprint = engine::Json::object();  ///< The enriched level being played.
  WorldTheme* theme_world = nullptr;                ///< The world's theme node.
  std::vector<Tile*> tiles;                         ///< Platform tiles in track order.
  std::vector<Tile*> refuges;                       ///< Refuge tiles under risky checkpoints.
  std::vector<Hazard*> hazards;                     ///< The timed hazards made.
  std::vector<int> amounts;                         ///< Coin amount by coin index.
  int available_coins = 0;                          ///< Sum of the coin amounts.
  int run_coins = 0;                                ///< Sum of the coins picked in this run.
  bool game_over_retry = false;                     ///< A retry after a game over.
  double respawn_grace = 0.0;                       ///< Time left of the respawn grace (s).
  engine::Control* landscape = nullptr;             ///< The kit backdrop, else the world backdrop.
  KitBackdrop* kit_foreground = nullptr;            ///< The kit's foreground strip, or null.
  KitDressing* dressing = nullptr;                  ///< The kit's props on the platforms, or null.
  SceneryRow* scenery = nullptr;                    ///< The scenery row.
  ReplayRecorder replay;                            ///< The input trace being recorded.
  std::string replay_owner;                         ///< Public id the replay belongs to.
  /// The account client (not owned); when null on entry the tree's account client, or an
  /// offline stand-in.
  CampaignAccount* account = nullptr;
  /// When an object, the level played instead of the campaign's (set before entry).
  engine::Json blueprint_source = nullptr;

  // --- overrides ---
  void setup(const engine::Json& p) override;
  void ready() override;
  void physics_process(double dt) override;
  void process(double dt) override;
  void pickup(const std::string& kind, int index, engine::Vec2 point) override;
  void kill_player(const std::string& reason) override;
  void complete_level() override;
  void restart() override;
  void next_stage() override;
  void exit_to_menu() override;
  void _request_player_jump() override;
  int64_t campaign_run_coins() const override { return run_coins; }

  /// The campaign service of the tree, or null.
  Campaign* campaign() const;
  /// Stars a finish would give now.
  int finish_stars() const;

 protected:
  void _build_level() override;
  void _respawn(const std::string& reason) override;

 private:
  void _missing_level();
  void _open_replay();
  void _build_tiles(const engine::Json& level);
  void _build_hazards(const engine::Json& level);
  void _build_seals(const engine::Json& level);
  void _build_landscape(int world_id, int stage);
  void _build_kit_pieces(int stage);
  void _on_replay_finished(const std::string& run_id, const std::string& outcome);

  std::unique_ptr<CampaignAccount> _own_account;
  WorldBackdrop* _world_land = nullptr;
  KitBackdrop* _kit_land = nullptr;
  bool _replay_connected = false;
};

}  // namespace tumblo
