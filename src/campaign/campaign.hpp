#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/args.hpp"
#include "engine/core/node.hpp"
#include "engine/io/json.hpp"
#include "src/account/campaign_records_source.hpp"
#include "src/shell/campaign_link.hpp"
#include "src/campaign/level_enricher.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

/// One world of the catalogue.
struct CampaignWorld {
  int world_id = 0;              ///< 1-30.
  std::string slug;              ///< Names the world's theme record.
  std::string name;              ///< Title on the map.
  std::string tagline;           ///< One-line description on the world card.
  std::string accent;            ///< Hexadecimal accent colour ("" when absent).
  std::string base;              ///< Hexadecimal base colour ("" when absent).
  std::string light;             ///< Hexadecimal light colour ("" when absent).
  std::string primary_mechanic;  ///< Mechanic id of the world.
  std::string primary_hazard;    ///< Hazard id shown on the world card.
  /// The entry read from one catalogue row (missing keys keep their defaults).
  static CampaignWorld from_json(const engine::Json& row);
};

/// The best clear of one level.
struct CampaignRecord {
  int stars = 1;    ///< Best star count, 1-3.
  double best = 0;  ///< Fastest clear (s), > 0.
  int coins = 0;    ///< Most coins collected in one clear.
  /// Equal in every field.
  bool operator==(const CampaignRecord&) const = default;
};

/// The campaign of thirty worlds: the world catalogue, the re-laid level files and the
/// crash-safe records of cleared levels, from which the unlock state follows. A global service,
/// the root's child "Campaign"; the account client's cloud sync reads and merges its records.
class Campaign : public engine::Node, public CampaignLink, public CampaignRecordsSource {
 public:
  /// Name of the service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "Campaign";
  /// Packaged folder of the catalogue, the level files and the overrides.
  static constexpr std::string_view ROOT = "data/campaign/";
  /// Number of campaign levels.
  static constexpr int TOTAL = 300;
  /// Levels per world.
  static constexpr int PER_WORLD = 10;
  /// Number of worlds.
  static constexpr int WORLDS = 30;
  /// Pixels per level-file unit.
  static constexpr double UNIT = 36.0;
  /// Pixel y of level height 0 (y grows downward).
  static constexpr double GROUND = 560.0;
  /// File name of the records in the user data folder.
  static constexpr std::string_view SAVE_FILE = "campaign_horizons_v1.json";
  /// User argument naming the records file; the last one wins.
  static constexpr std::string_view SAVE_ARG = "--campaign-save=";
  /// The records file of `args`: the last "--campaign-save=" path, else SAVE_FILE in the user
  /// data folder.
  static std::string save_path_from_args(const engine::Args& args);
  /// Version written into and required of the records file.
  static constexpr int SAVE_VERSION = 1;
  /// Longest best time a cloud snapshot may carry (s).
  static constexpr double CLOUD_BEST_MAX = 86400.0;

  /// Reads the catalogue under `root` (the packaged ROOT when empty), takes the records path
  /// from `args` and loads the records.
  explicit Campaign(const engine::Args& args = {}, std::string root = "");

  /// The service in `tree`, or null when it does not exist.
  static Campaign* get(const engine::SceneTree& tree);

  /// "W%02d-L%02d" of level `number` (clamped to 1..TOTAL).
  static std::string key(int number);
  /// The enriched level `number`; an empty object outside 1..TOTAL or for a missing or
  /// unreadable file. Read and re-laid again on every call.
  engine::Json level(int number) const override;
  /// Records a clear and saves: {"coins": earned, "best_time": best} or an empty object when
  /// refused or not saved.
  engine::Json finish(int number, int stars, double seconds, int coins);
  /// Loads the records file or its backup and recomputes the unlock state.
  void reload_progress();
  /// The records for the cloud: key → {"stars", "best"}.
  engine::Json cloud_records() const override;
  /// Validates and merges a cloud snapshot (all or nothing); saves when anything changed.
  bool merge_cloud_records(const engine::Json& snapshot) override;

  /// The catalogue; entry i is world i + 1.
  const std::vector<CampaignWorld>& worlds() const { return _worlds; }
  /// The cleared levels, always the contiguous run from W01-L01.
  const std::map<std::string, CampaignRecord>& records() const { return _records; }
  /// Number of cleared levels.
  int record_count() const override { return static_cast<int>(_records.size()); }
  /// Highest playable level number.
  int unlocked() const override { return _unlocked; }
  /// True while the records in memory came from the backup file.
  bool recovered() const { return _recovered; }
  /// Path of the records file.
  const std::string& save_path() const { return _save_path; }
  /// The folder the packaged files are read from (ends with "/").
  const std::string& root() const { return _root; }

  /// World of the next level to play, 1-30.
  int active_world() const;
  /// True once the world's first level is playable.
  bool world_unlocked(int world) const;
  /// Number of the world's ten levels cleared.
  int world_done(int world) const;
  /// Sum of the stars of the world's ten levels.
  int world_stars(int world) const;
  /// Sum of all recorded stars.
  int total_stars() const override;

  /// The parsed file when it exists and holds a JSON object, else an empty object.
  static engine::Json read_json(const std::string& path);
  /// The records of a records-file text when it is valid, else nothing.
  static std::optional<std::map<std::string, CampaignRecord>> parse_records(std::string_view text);
  /// The records-file text of `records`.
  static std::string records_text(const std::map<std::string, CampaignRecord>& records);

 private:
  bool _write_records(const std::map<std::string, CampaignRecord>& next);
  const LevelEnricher& _enricher() const;

  std::string _root;
  std::string _save_path;
  std::vector<CampaignWorld> _worlds;
  std::map<std::string, CampaignRecord> _records;
  int _unlocked = 1;
  bool _recovered = false;
  std::string _main_text;  // the valid main-file text last read or written
  mutable std::optional<LevelEnricher> _enricher_cache;
};

}  // namespace tumblo
