#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "src/core/wallet_migration_guard.hpp"

namespace tumblo {

/// The player's progress record and its crash-safe file: loads with a ".bak" fallback and a strict
/// check, saves through ".tmp" with a verified ".bak" copy of the previous file, and refuses to
/// write at all when the stored progress could not be read safely.
class ProgressStore {
 public:
  /// File name of the progress record inside the user data folder.
  static constexpr std::string_view FILE_NAME = "progress.json";
  /// Start of the suffix of a file being written (a part unique to each write follows).
  static constexpr std::string_view TMP_SUFFIX = ".tmp.";
  /// Suffix of the byte-exact copy of the previous main file.
  static constexpr std::string_view BAK_SUFFIX = ".bak";
  /// Suffix of the copy of a stored file taken before a wallet migration.
  static constexpr std::string_view PRE_WALLET_SUFFIX = ".pre-wallet-v4";
  /// Suffix (followed by a time stamp) of the copy taken before a reset.
  static constexpr std::string_view RESET_BACKUP_SUFFIX = ".reset-backup-";
  /// Suffix of the lock file that one running game holds for its whole life.
  static constexpr std::string_view LOCK_SUFFIX = ".lock";
  /// Largest progress file read (bytes); a larger one counts as broken, so ".bak" is tried.
  static constexpr size_t MAX_FILE_BYTES = engine::MAX_GAME_FILE_BYTES;

  /// The eight outfit slots, each "none" in a fresh record.
  static constexpr std::array<std::string_view, 8> OUTFIT = {
      "hat", "body", "glasses", "head", "wings", "backpack", "trail", "jump_fx"};
  /// Skins every record owns; appended to "owned" at load when missing, in this order.
  static constexpr std::array<int64_t, 4> STARTER_SKINS = {0, 1, 17, 24};
  /// The base settings defaults (the graphics keys are added by GraphicsOptions::normalize).
  static inline const engine::Json SETTINGS = {
      {"sound", true},          {"music", true},          {"vibration", true},
      {"motion", true},         {"sensitivity", 1.0},     {"master_volume", 0.85},
      {"music_volume", 0.65},   {"sfx_volume", 0.85},     {"mute", false},
      {"button_size", 1.0},     {"control_margin", 24.0}, {"performance", "balanced"},
      {"voice_volume", 0.9},    {"battery_saver", false}, {"ui_scale", 1.0},
      {"high_contrast", false}, {"show_hints", true},     {"swap_controls", false},
      {"camera_shake", true},
  };

  /// The default progress file, "progress.json" in the user data folder (read on every call).
  static std::string PATH();
  /// A fresh record: every key with its default (also the type template of the load check).
  static engine::Json fresh_record();

  /// Answers today's local date as "YYYY-MM-DD".
  using TodayFn = std::function<std::string()>;

  /// A store on `save_path` holding the defaults, all flags clear. `today` gives the local date
  /// (the system's when empty).
  explicit ProgressStore(std::string save_path = PATH(), TodayFn today = {});

  /// The progress record.
  engine::Json data;
  /// Path of the main file; every sibling is named by appending to it.
  std::string save_path;
  /// The record may not be written until the program restarts (or a reset replaces the store).
  bool save_blocked = false;
  /// The record in memory differs from the main file and is to be written at once.
  bool migrated = false;

  /// Replaces `data` by the stored record (main file, else ".bak") or by the defaults, and sets
  /// the three flags.
  void load_progress();
  /// Writes the record: a fresh ".tmp." sibling (fsynced), the previous main file kept as ".bak"
  /// (a hard link, else a verified copy), rename over the main file (folder fsynced). False when
  /// refused or failed; the main file is unchanged then unless only the final folder fsync
  /// failed, and the temporary file is removed.
  bool save_progress();
  /// Copies `source` to `destination` through a fresh ".tmp." sibling of `destination` (fsynced)
  /// with a SHA-256 comparison; true when the copy was verified and moved into place.
  bool _wallet_copy_atomic(const std::string& source, const std::string& destination);
  /// The wallet check of one stored record: dispatches on its version and calls the guard.
  WalletMigrationResult _wallet_candidate(const engine::Json& stored) const;

  // Progress rules: level results, quests, the login gift, star chests, experience, the free
  // spin clock and the profile name (progress_rules.cpp). They change `data` in place.

  /// Longest profile name kept (characters); a longer stored name is cut at load.
  static constexpr size_t PROFILE_NAME_MAX = 16;
  /// Largest balance of the device wallet.
  static constexpr int64_t MAX_BALANCE = 1000000000000LL;
  /// Largest value of a counter of the record (experience, stars, clears, quests, streaks, stomps).
  static constexpr int64_t MAX_COUNT = 1000000000000LL;
  /// The counters of the record that the load holds to 0 … MAX_COUNT.
  static constexpr std::array<std::string_view, 8> COUNTER_KEYS = {
      "xp",          "completed", "quests_done", "login_streak", "best_login_streak",
      "gift_streak", "stomps",    "endless_runs"};
  /// The objects whose values are counters held to 0 … MAX_COUNT at load (per level, per quest).
  static constexpr std::array<std::string_view, 2> COUNTER_MAPS = {"stars", "quest_progress"};
  /// `a` (a negative one counts as 0) + `b`, held to 0 … MAX_COUNT; never overflows.
  static int64_t add_count(int64_t a, int64_t b);
  /// A stored number held to 0 … MAX_COUNT and made whole (reals truncate); other values as
  /// they are.
  static engine::Json clamp_count(const engine::Json& v);
  /// One daily quest: id, text, how many are needed, reward in token units (5 coins each).
  struct Quest {
    std::string_view id;    ///< "clear", "coin" or "stomp".
    std::string_view text;  ///< Shown to the player.
    int64_t need;           ///< Count that completes the quest.
    int64_t reward;         ///< Reward units.
  };
  /// Today's three quests.
  static constexpr std::array<Quest, 3> QUESTS = {{{"clear", "Selesaikan 2 level", 2, 15},
                                                   {"coin", "Kumpulkan 20 koin", 20, 10},
                                                   {"stomp", "Injak 3 musuh", 3, 10}}};
  /// First-clear bonus units payable per local day (200 coins).
  static constexpr int64_t LEVEL_TOKEN_CAP = 40;
  /// Coins per reward token unit.
  static constexpr int64_t TOKEN_RATE = 5;
  /// Coins of the seven login-gift steps (their tokens are always 0).
  static constexpr std::array<int64_t, 7> DAILY_GIFTS = {60, 50, 100, 75, 150, 100, 350};
  /// Star-chest milestones, in claiming order, against the total of classic stars.
  static constexpr std::array<int64_t, 6> CHESTS = {15, 30, 45, 60, 75, 90};
  /// Coins of every star chest.
  static constexpr int64_t CHEST_COINS = 400;
  /// Seconds between two free spins.
  static constexpr double FREE_SPIN_INTERVAL = 86400.0;

  /// Coins = min(10^12, coins + amount); a negative amount counts as 0.
  void _credit_reward_koin(int64_t amount);
  /// Coins earned in a run (endless and daily coins, tokens, stomps), clamped as every credit.
  void credit_run_coins(int64_t amount) { _credit_reward_koin(amount); }
  /// Records a finished classic level (1-based number): stars, best time, clears, unlocks,
  /// experience, 20 coins and the first-clear bonus; saves (outcome not reported).
  void complete(int level_number, int stars, double seconds);
  /// Pays up to `units` first-clear bonus units within today's cap; answers the units given.
  int64_t add_level_tokens(int64_t units);
  /// First-clear bonus units still payable today (rolls the bonus day).
  int64_t level_tokens_left();
  /// Adds experience points.
  void add_xp(int64_t amount);
  /// Experience at which player level `level` begins: 120 × (level − 1)².
  static int64_t level_xp(int64_t level);
  /// floor(√(xp / 120)) + 1.
  int64_t player_level() const;
  /// Fraction 0-1 of the way from the current level's threshold to the next one.
  double xp_progress() const;
  /// Sum of the stored stars of every classic level.
  int64_t total_stars() const;
  /// A coin of a classic level (1-based number, position in its list) taken before the level's
  /// first clear: false when already picked, else records it, adds 1 coin and answers true.
  bool collect_coin(int level_number, int index);
  /// Adds `amount` to today's count of quest `id`.
  void quest_add(std::string_view id, int64_t amount = 1);
  /// Today's three quests: {"id", "text", "need", "have", "reward", "claimed"}.
  engine::Json quests();
  /// True when some quest is complete and unclaimed today.
  bool quest_ready();
  /// Claims a complete quest: answers its reward units, 0 when nothing was paid.
  int64_t claim_quest(std::string_view id);
  /// True while today's login gift is unclaimed.
  bool gift_ready() const;
  /// The gift step 0-6 to show or claim.
  int gift_index() const;
  /// Claims today's gift: the step {"coins", "tokens"}, {} when already claimed today.
  engine::Json claim_gift();
  /// The first unclaimed chest milestone, -1 when all are claimed.
  int64_t next_chest() const;
  /// Claims the next chest when the stars reach it: "+400 Koin" (and the wings), else "".
  std::string claim_chest();
  /// True when at least 86,400 s of Unix time `now` have passed since the last free spin.
  bool can_free_spin(double now) const;
  /// The player's name; an empty one becomes "Pemain%04d" with `random_0_9999` (kept in memory).
  std::string profile_name(int random_0_9999);
  /// Yesterday's local date.
  std::string _yesterday() const;

  /// True while the record came from ".bak" and the next save must leave ".bak" alone.
  bool preserve_backup() const { return _preserve_backup; }
  /// The fresh record taken when the store was made; every load starts from a copy of it.
  const engine::Json& wallet_defaults() const { return _wallet_defaults; }
  /// Today's local date from the store's date source.
  std::string today() const;
  /// The lock file beside the progress file at `save_path`.
  static std::string lock_path(const std::string& save_path) {
    return save_path + std::string(LOCK_SUFFIX);
  }
  /// `save_path` with `suffix` appended.
  std::string sibling(std::string_view suffix) const { return save_path + std::string(suffix); }
  /// The date source handed to the constructor (shared with a store that replaces this one).
  const TodayFn& today_source() const { return _today; }

 private:
  // The outcome of trying one stored file.
  enum class Attempt { Skipped, Blocked, Loaded };
  Attempt _try_file(const std::string& path, bool from_backup, bool& had_save);
  bool _secure_pre_migration_copy(const std::string& read_path, const std::string& read_bytes);
  bool _keep_backup(const std::string& main, const std::string& backup);

  bool _preserve_backup = false;
  engine::Json _wallet_defaults;
  TodayFn _today;
};

/// "YYYY-MM-DD" moved by `days` calendar days; empty when `date` is no valid date.
std::string shift_date_text(std::string_view date, int days);

}  // namespace tumblo
