#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/args.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/io/json.hpp"
#include "engine/math/rng.hpp"
#include "src/core/progress_store.hpp"
#include "src/data/data_db.hpp"
#include "src/data/spin_rewards.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

/// The answer of every purchase, equip and guarded reward.
struct TxResult {
  bool ok = false;       ///< The action took effect (or the thing was already owned).
  std::string message;   ///< Toast text; "" when the caller shows its own text or nothing.
  bool ignored = false;  ///< The same key was tried less than TX_COOLDOWN_MS before.
  bool already = false;  ///< The thing was already owned.
  /// The answer as a dictionary: "ok", "message", and "ignored"/"already" only when set.
  engine::Json to_json() const;
};

/// The global game-state service: owns the ProgressStore, loads the progress record when it is
/// created, exposes the record and saves it on request. Created by the app as the first service,
/// before Settings and AudioHub, as a child of the tree's root named "GameState".
class GameState : public engine::Node {
 public:
  /// Name of the service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "GameState";
  /// User argument naming the progress file ("--save-path=/path/progress.json").
  static constexpr std::string_view SAVE_PATH_ARG = "--save-path=";
  /// Console line printed (followed by the path) when a save fails.
  static constexpr std::string_view SAVE_FAILED_LINE = "GameState: gagal menyimpan progres ke ";

  /// Per-key cooldown of transactions (monotonic ms).
  static constexpr int64_t TX_COOLDOWN_MS = 350;
  /// Currency id to record key ("coin" → "coins", "diamond" → "diamonds").
  static const std::map<std::string, std::string, std::less<>> CURRENCY_KEYS;
  /// Currency id to display name ("Koin", "Diamond", "Token").
  static const std::map<std::string, std::string, std::less<>> CURRENCY_LABEL;
  /// Longest profile name kept (characters).
  static constexpr size_t PROFILE_NAME_MAX = ProgressStore::PROFILE_NAME_MAX;

  /// Takes the progress path from `args` (else ProgressStore::PATH()) and runs load_game.
  /// `clock` gives the local date and time while the service is outside a tree (it must outlive
  /// that time); inside a tree the tree's clock is read. `random_seed` seeds the profile-name
  /// and spin generators (the system's entropy when absent).
  GameState(const engine::Args& args, const engine::Clock& clock,
            std::optional<uint64_t> random_seed = std::nullopt);

  /// The service in `tree` (the root's child "GameState"), or null when it does not exist.
  static GameState* get(const engine::SceneTree& tree);
  /// The text after "=" of the first argument beginning with "--save-path=" when not empty, else
  /// `fallback`.
  static std::string save_path_from_args(const engine::Args& args, std::string fallback);

  /// The start-up load: load_progress, then write at once a migrated or missing main file.
  void load_game();
  /// False when the stored record was unreadable or invalid, or the start-up write failed; true
  /// again once a reset has saved its fresh record.
  bool load_ok() const { return _load_ok; }
  /// The progress record (the store's current object; never keep a reference across operations).
  engine::Json& data() { return _store->data; }
  /// The progress record, read-only.
  const engine::Json& data() const { return _store->data; }
  /// The progress store (replaced only by reset_progress_with_backup).
  ProgressStore& store() { return *_store; }
  /// The progress store, read-only.
  const ProgressStore& store() const { return *_store; }
  /// save_progress; on failure prints SAVE_FAILED_LINE and the path. Answers the result.
  bool save();
  /// Copies the main file to a ".reset-backup-<stamp>" sibling, then starts a fresh record that
  /// keeps the settings and saves it. Answers the backup path, or "" when the reset was refused
  /// because the main file exists and could not be copied, or the fresh record could not be saved
  /// (then the old record stays in memory and nothing is announced).
  std::string reset_progress_with_backup();

  /// Emitted after a balance changed.
  engine::Signal<> wallet_changed;
  /// Emitted after every committed transaction, a successful spin, a claimed chest and a reset.
  engine::Signal<> inventory_changed;
  /// Emitted after a finished classic level, endless stage or rewarded daily challenge.
  engine::Signal<> progress_changed;
  /// Emitted after a committed equip, an accepted profile name and a reset.
  engine::Signal<> profile_changed;

  /// The catalogue service used for skins, levels and worlds; DataDB::get of the tree when unset.
  void set_data_db(DataDB* db) { _db = db; }
  /// The catalogue service in use, or null.
  DataDB* data_db() const;
  /// The seed of the endless or daily stage being played (never saved).
  int64_t session_endless_seed = 0;
  /// The spin rules with their own generator.
  SpinRewards& spinner() { return *_spinner; }
  /// True while a transaction or the spin runs.
  bool tx_busy() const { return _tx_busy; }

  // Wallet.
  /// Coins or diamonds of the record; 0 for any other currency ("token" included).
  int64_t balance(std::string_view currency) const;
  /// True for "coin" or "diamond" when the amount is not negative and covered.
  bool can_afford(std::string_view currency, int64_t amount) const;

  // Skins.
  /// True when the id is in "owned".
  bool owns_skin(int64_t id) const;
  /// Buys a shop skin with its currency; does not equip.
  TxResult buy_skin(int64_t id);
  /// Equips an owned skin.
  TxResult equip_skin(int64_t id);
  /// The equipped skin id.
  int64_t active_skin() const;
  /// The hero of the equipped skin, or the "Klasik" fallback record.
  HeroRecord active_hero() const;

  // Outfit items.
  /// True for "none" or an owned slot:item pair.
  bool owns_item(std::string_view slot, std::string_view item) const;
  /// Buys an outfit item with coins; does not equip.
  TxResult buy_item(std::string_view slot, std::string_view item);
  /// The item in a slot of the outfit, "none" when missing.
  std::string equipped(std::string_view slot) const;
  /// Puts an owned item into a slot of the outfit.
  TxResult equip_item(std::string_view slot, std::string_view item);
  /// equip_item with "none".
  TxResult unequip_item(std::string_view slot);

  // Emotes and sounds.
  /// True when the id is in "emotes_owned".
  bool owns_emote(std::string_view id) const;
  /// Buys an emote or a soundboard clip, charging both prices of its row.
  TxResult buy_emote(std::string_view id);

  // Profile.
  /// The player name, generated ("Pemain%04d") when empty.
  std::string profile_name();
  /// Stores a trimmed name of 3 to 16 characters, saves and announces it; answers the save.
  bool set_profile_name(std::string_view text);

  // Level results, quests, gifts, chests and experience.
  /// index < "unlocked".
  bool is_unlocked(int index) const;
  /// Stored stars of a classic level, 0 when none.
  int stars_for(int index) const;
  /// Best time of a classic level in seconds, -1 when none.
  double best_time(int index) const;
  /// Sum of all stored stars.
  int64_t total_stars() const { return _store->total_stars(); }
  /// Sum of the stars of a world's levels.
  int64_t world_stars(int world) const;
  /// The world has levels and its first level is unlocked.
  bool world_unlocked(int world) const;
  /// A finished classic level: {"coins": gained, "tokens": 0}.
  engine::Json complete_level(int index, int stars, double seconds, int64_t replay_coins);
  /// A finished endless stage n (from 1): {"coins", "tokens"}.
  engine::Json complete_endless_stage(int64_t n);
  /// The daily challenge stage n, rewarded once per local day: {"coins", "tokens"[, "repeat"]}.
  engine::Json complete_daily_challenge(int64_t n);
  /// Counts a death; levels from 1000 up are endless and daily stages.
  void register_death(int level);
  /// Today's login gift: {"ok", "gift"} or {"ok": false, "message"}.
  engine::Json claim_daily_gift();
  /// Claims a complete quest: {"ok", "coins", "tokens"}.
  engine::Json claim_quest(std::string_view id);
  /// Claims the next star chest: {"ok", "message"}.
  engine::Json claim_chest();
  /// The player level from experience.
  int64_t player_level() const { return _store->player_level(); }
  /// Fraction 0-1 of the way to the next player level.
  double xp_progress() const { return _store->xp_progress(); }

  // The free spin.
  /// True when a free spin is available.
  bool free_spin_ready() const;
  /// The free spin: a SpinResult.
  engine::Json spin();

  /// The guarded transaction: copy the record, run `change` on the copy (a non-empty answer
  /// refuses), check the balances, save, then keep the copy or the old record.
  TxResult _commit(const std::string& key, const std::function<std::string(engine::Json&)>& change);

 private:
  // Hook for the profile-name generation of the start-up load (step 4): runs after a successful
  // load when "profile_name" is empty; the name stays in memory until the next save.
  void _generate_profile_name_if_empty();
  // Hook for the announcements after a reset (wallet, inventory, progress and profile changed).
  void _announce_reset();

  // The tree's clock when inside one, else the clock given at creation.
  const engine::Clock& _now() const;

  const engine::Clock* _creation_clock;
  engine::Rng _rng;
  std::unique_ptr<SpinRewards> _spinner;
  std::unique_ptr<ProgressStore> _store;
  bool _load_ok = false;
  bool _tx_busy = false;
  std::map<std::string, int64_t, std::less<>> _tx_last;
  DataDB* _db = nullptr;
};

}  // namespace tumblo
