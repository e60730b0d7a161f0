/*
 * Loads, repairs and saves the player's progress as one JSON record held in data. A load tries the
 * main file and then the backup; the record found is passed through the wallet migration, merged
 * over the defaults and brought into range before it replaces data. A save checks the record,
 * writes it under a temporary name, turns the current file into the backup and renames the new one
 * into place. The flags save_blocked and _preserve_backup carry the result of a load into later
 * saves, so load_progress has to run before the first save when a record already exists.
 */
#include "src/core/progress_store.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <unordered_set>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/sha256.hpp"
#include "engine/math/string_hash.hpp"
#include "src/core/graphics_options.hpp"

namespace tumblo {

using engine::Json;
using Guard = WalletMigrationGuard;

namespace {

// Keys that hold whole numbers after a load (the file keeps no whole/real distinction).
constexpr std::array<const char*, 8> WHOLE_KEYS = {"version",  "skin",   "coins",     "diamonds",
                                                   "unlocked", "deaths", "completed", "ad_count"};

// Whole and real numbers count as one kind, so a stored 3.0 is accepted where the default is 3.
bool same_kind(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return true;
  if (a.is_number() || b.is_number()) return false;
  return a.type() == b.type();
}

std::string system_today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return buf;
}

}  // namespace

// Returns an empty text for a wrong shape or an impossible date such as 2023-02-30. Going through
// a day count handles month ends and leap years: "2024-03-01" moved by -1 gives "2024-02-29".
std::string shift_date_text(std::string_view date, int days) {
  int y = 0;
  unsigned m = 0, d = 0;
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return {};
  std::string text(date);
  if (std::sscanf(text.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) return {};
  std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
  if (!ymd.ok()) return {};
  std::chrono::year_month_day moved{std::chrono::sys_days(ymd) + std::chrono::days(days)};
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(moved.year()),
                static_cast<unsigned>(moved.month()), static_cast<unsigned>(moved.day()));
  return buf;
}

std::string ProgressStore::PATH() {
  return engine::user_path(FILE_NAME);
}

// This record is also the pattern for loading: _try_file fills missing keys from it and blocks a
// file whose value for one of these keys is of another kind. A new field therefore needs a default
// of the right type here.
Json ProgressStore::fresh_record() {
  Json outfit = Json::object();
  for (auto slot : OUTFIT) outfit[std::string(slot)] = "none";
  return Json{
      {"version", Guard::SCHEMA_VERSION},
      {"wallet_schema", Guard::WALLET_SCHEMA},
      {"coins", 100},
      {"diamonds", 0},
      {"unlocked", 1},
      {"stars", Json::object()},
      {"picked", Json::object()},
      {"owned", Json::array({0, 1, 17, 24})},
      {"skin", 24},
      {"deaths", 0},
      {"completed", 0},
      {"best_times", Json::object()},
      {"playtime", 0.0},
      {"level_stats", Json::object()},
      {"owned_items", Json::array()},
      {"outfit", outfit},
      {"settings", SETTINGS},
      {"tutorials", Json::object()},
      {"last_free_spin", 0.0},
      {"spin_count", 0},
      {"chests", Json::array()},
      {"quest_day", ""},
      {"quest_progress", Json::object()},
      {"quest_claimed", Json::array()},
      {"ad_day", ""},
      {"ad_count", 0},
      {"token_picked", Json::object()},
      {"level_token_day", ""},
      {"level_token_count", 0},
      {"gift_day", ""},
      {"gift_streak", 0},
      {"stomps", 0},
      {"ach_claimed", Json::object()},
      {"intro_seen", false},
      {"profile_name", ""},
      {"border", 0},
      {"xp", 0},
      {"endless_best", 0},
      {"endless_runs", 0},
      {"coop_clears", 0},
      {"friends", Json::object()},
      {"quests_done", 0},
      {"emotes_owned", Json::array({"hi", "laugh", "love", "angry", "gg", "honk", "boing"})},
      {"server_addr", ""},
      {"races", 0},
      {"race_wins", 0},
      {"login_streak", 0},
      {"best_login_streak", 0},
      {"times_v122", true},
      {"best_times_v121", Json::object()},
      {"schema_history", Json::array()},
      {"daily_challenge_day", ""},
  };
}

ProgressStore::ProgressStore(std::string path, TodayFn today)
    : data(fresh_record()),
      save_path(std::move(path)),
      _wallet_defaults(data),
      _today(std::move(today)) {}

std::string ProgressStore::today() const {
  return _today ? _today() : system_today();
}

// Because a is raised to 0 first, an overflow can only be upward, so MAX_COUNT is the right
// substitute. add_count(-5, 3) gives 3 and add_count(2, -10) gives 0.
int64_t ProgressStore::add_count(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(std::max<int64_t>(a, 0), b, &sum)) sum = MAX_COUNT;
  return std::clamp<int64_t>(sum, 0, MAX_COUNT);
}

Json ProgressStore::clamp_count(const Json& v) {
  // The unsigned test must come first: such numbers also pass is_number_integer, and reading one
  // above the signed range as int64_t would wrap.
  if (v.is_number_unsigned())
    return static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), MAX_COUNT));
  if (v.is_number_integer()) return std::clamp<int64_t>(v.get<int64_t>(), 0, MAX_COUNT);
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The negated test sends NaN to 0 as well. The upper limit is checked before the cast because
    // converting an out-of-range double is undefined; 2.9 becomes 2.
    if (!(d > 0.0)) return 0;
    return d >= static_cast<double>(MAX_COUNT) ? MAX_COUNT : static_cast<int64_t>(d);
  }
  return v;
}

WalletMigrationResult ProgressStore::_wallet_candidate(const Json& stored) const {
  const WalletMigrationResult refuse;
  if (!stored.is_object()) return refuse;
  auto vit = stored.find("version");
  if (vit == stored.end() || !Guard::valid_balance(*vit)) return refuse;
  const int64_t ver = engine::to_int(*vit);
  if (ver == Guard::SCHEMA_VERSION) return Guard::migrate(stored);
  if (ver != 2 && ver != 3) return refuse;

  if (stored.contains("tokens")) {
    if (stored.contains("wallet_transactions")) return refuse;
    // Versions 2 and 3 share one conversion, so both are labelled 3 for it and the version read
    // from the file is recorded in from_schema afterwards.
    Json as_v3 = stored;
    as_v3["version"] = 3;
    WalletMigrationResult r = Guard::migrate(as_v3);
    if (r.ok) r.data["wallet_migration"]["from_schema"] = ver;
    return r;
  }
  if (ver == 2) return refuse;

  auto wt = stored.find("wallet_transactions");
  if (wt == stored.end() || !wt->is_object() || stored.contains("wallet_schema")) return refuse;
  Json as_v4 = stored;
  as_v4["version"] = Guard::SCHEMA_VERSION;
  as_v4["wallet_schema"] = Guard::WALLET_SCHEMA;
  WalletMigrationResult r = Guard::migrate(as_v4);
  // The version and wallet labels were added above, so the record counts as changed whatever
  // migrate reports; this makes _try_file keep a copy of the original.
  if (r.ok) r.changed = true;
  return r;
}

// The copy is renamed into place after its hash matches the source, so a failure on the way leaves
// an earlier destination file as it was.
bool ProgressStore::_wallet_copy_atomic(const std::string& source, const std::string& destination) {
  const std::string copy = engine::temp_path_for(destination);
  if (!engine::copy_file(source, copy)) {
    engine::remove_file(copy);
    return false;
  }
  auto src_hash = engine::sha256_file_hex(source);
  auto copy_hash = engine::sha256_file_hex(copy);
  if (!src_hash || !copy_hash || *src_hash != *copy_hash ||
      !engine::rename_file(copy, destination)) {
    engine::remove_file(copy);
    return false;
  }
  return true;
}

// The main file's data reached the disk when it was saved, so a second name for it is as durable
// as a copy and costs no write or fsync; the rename of the new record flushes the folder for both
// names. Where hard links are missing, the verified copy does the same work the slow way.
bool ProgressStore::_keep_backup(const std::string& main, const std::string& backup) {
  // Linking under a temporary name leaves the old backup in place until the rename replaces it.
  // Afterwards both names share the same data, so the main file must be replaced by rename and not
  // rewritten in place, or the backup would change with it.
  const std::string link = engine::temp_path_for(backup);
  switch (engine::link_file(main, link)) {
    case engine::LinkResult::Linked:
      if (engine::rename_file(link, backup, false)) return true;
      engine::remove_file(link);
      return false;
    case engine::LinkResult::Unsupported:
      return _wallet_copy_atomic(main, backup);
    case engine::LinkResult::Failed:
      break;
  }
  return false;
}

bool ProgressStore::_secure_pre_migration_copy(const std::string& read_path,
                                               const std::string& read_bytes) {
  const std::string pre = sibling(PRE_WALLET_SUFFIX);
  if (engine::exists(pre)) {
    // An identical copy from an interrupted earlier conversion is reused as it is; a different
    // one means two histories, which nobody may silently pick between.
    auto pre_hash = engine::sha256_file_hex(pre);
    return pre_hash && *pre_hash == engine::sha256_hex(read_bytes);
  }
  return _wallet_copy_atomic(read_path, pre);
}

// Skipped lets the caller try the next file; Blocked ends the search, because the file parsed but
// its content was refused or its original could not be preserved. data is assigned at the very
// end, so a failed attempt leaves it untouched.
ProgressStore::Attempt ProgressStore::_try_file(const std::string& path, bool from_backup,
                                                bool& had_save) {
  if (!engine::exists(path)) return Attempt::Skipped;
  // Set before reading, so a file that exists but cannot be read or parsed still counts when
  // load_progress decides whether saving is allowed.
  had_save = true;
  auto text = engine::read_file(path, MAX_FILE_BYTES);
  if (!text) return Attempt::Skipped;
  auto parsed = engine::parse_json(*text);
  if (!parsed || !parsed->is_object()) return Attempt::Skipped;

  WalletMigrationResult checked = _wallet_candidate(*parsed);
  if (!checked.ok) return Attempt::Blocked;
  const Json& stored = checked.data;

  Json record = _wallet_defaults;
  // Keys the defaults do not know are carried over, so the next save does not drop them.
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    auto def = record.find(it.key());
    if (def != record.end() && !same_kind(*def, it.value())) return Attempt::Blocked;
    record[it.key()] = it.value();
  }

  // Counters beside the balances: a huge stored value would overflow the rules' additions (held
  // before the whole-number conversion, which would wrap a value beyond the signed range).
  for (std::string_view key : COUNTER_KEYS) {
    Json& v = record[std::string(key)];
    v = clamp_count(v);
  }
  for (std::string_view key : COUNTER_MAPS) {
    for (auto& [name, value] : record[std::string(key)].items()) value = clamp_count(value);
  }
  for (const char* key : WHOLE_KEYS) record[key] = engine::to_int(record[key]);

  Json owned = Json::array();
  std::unordered_set<int64_t> seen;
  for (const Json& v : record["owned"]) {
    if (!Guard::valid_balance(v)) return Attempt::Blocked;
    int64_t id = engine::to_int(v);
    // Keeps the first of each id, in stored order: 5, 0, 5 becomes 5, 0 before missing starter
    // skins are appended.
    if (seen.insert(id).second) owned.push_back(id);
  }
  for (int64_t id : STARTER_SKINS) {
    if (seen.insert(id).second) owned.push_back(id);
  }
  record["owned"] = std::move(owned);

  record["unlocked"] = std::max<int64_t>(1, record["unlocked"].get<int64_t>());

  // Tests stored, since record already has the default streak. A file without the key inherits the
  // gift streak if the last gift was today or yesterday, and starts from 0 otherwise.
  if (!stored.contains("login_streak")) {
    const std::string gift_day = engine::str_of(record, "gift_day");
    const std::string now = today();
    const bool recent =
        !gift_day.empty() && (gift_day == now || gift_day == shift_date_text(now, -1));
    const int64_t streak = recent ? engine::int_of(record, "gift_streak") : 0;
    record["login_streak"] = streak;
    record["best_login_streak"] = std::max(engine::int_of(record, "best_login_streak"), streak);
  }

  Json& settings = record["settings"];
  for (auto it = SETTINGS.begin(); it != SETTINGS.end(); ++it) {
    if (!settings.contains(it.key())) settings[it.key()] = it.value();
  }
  GraphicsOptions::normalize(settings);

  Json& outfit = record["outfit"];
  for (auto slot : OUTFIT) {
    if (!outfit.contains(slot)) outfit[std::string(slot)] = "none";
  }

  // A name is set to at most PROFILE_NAME_MAX characters; a longer stored one is cut here, before
  // any screen lays it out or any message carries it.
  Json& name = record["profile_name"];
  // A UTF-8 text has at least as many bytes as characters, so a small byte size spares the
  // decoding. The cut itself counts characters: ten two-byte ones are 20 bytes but count as ten.
  if (name.is_string() && name.get_ref<const std::string&>().size() > PROFILE_NAME_MAX) {
    const std::u32string cps = engine::utf8_to_u32(name.get_ref<const std::string&>());
    if (cps.size() > PROFILE_NAME_MAX)
      name = engine::u32_to_utf8(std::u32string_view(cps).substr(0, PROFILE_NAME_MAX));
  }

  if (checked.changed) {
    // The original must be preserved before the converted record is accepted, because a later save
    // replaces the main file.
    if (!_secure_pre_migration_copy(path, *text)) return Attempt::Blocked;
    char note[48];
    std::snprintf(note, sizeof note, "v%lld->v4 wallet",
                  static_cast<long long>(engine::int_of(*parsed, "version")));
    record["schema_history"].push_back(note);
  }

  // After a load from the backup the main file is missing or unusable, so the next save must not
  // make it the backup and lose the good record.
  _preserve_backup = from_backup;
  migrated = checked.changed || _preserve_backup;
  data = std::move(record);
  return Attempt::Loaded;
}

void ProgressStore::load_progress() {
  migrated = false;
  save_blocked = false;
  _preserve_backup = false;
  data = _wallet_defaults;

  // A pre-conversion copy alone shows that a record once existed, so with both other files gone
  // saving stays blocked.
  bool had_save = engine::exists(sibling(PRE_WALLET_SUFFIX));
  const std::string candidates[] = {save_path, sibling(BAK_SUFFIX)};
  for (int i = 0; i < 2; ++i) {
    switch (_try_file(candidates[i], i == 1, had_save)) {
      case Attempt::Loaded:
        return;
      case Attempt::Blocked:
        // The backup is not tried here: loading it would allow saving again, and the next save
        // would replace the refused main file.
        save_blocked = true;
        return;
      case Attempt::Skipped:
        break;
    }
  }
  // Neither file could be loaded. With no trace of an earlier save this is a new player and saving
  // is allowed; otherwise the defaults stay in memory and are not written.
  save_blocked = had_save;
  GraphicsOptions::normalize(data["settings"]);
}

bool ProgressStore::save_progress() {
  if (save_blocked) return false;
  if (!data.is_object()) return false;
  auto ver = data.find("version");
  if (ver == data.end() || !ver->is_number() || ver->get<double>() != Guard::SCHEMA_VERSION) {
    return false;
  }
  if (engine::str_of(data, "wallet_schema", "") != Guard::WALLET_SCHEMA) return false;
  if (data.contains("tokens")) return false;
  for (const char* key : {"coins", "diamonds"}) {
    auto it = data.find(key);
    if (it == data.end() || !Guard::valid_balance(*it)) return false;
  }

  // The chain below stops at its first failure, so the main file is replaced only after the new
  // record is written and the backup step has passed. A first save finds no main file and skips
  // the backup step.
  const std::string tmp = engine::temp_path_for(save_path);
  const std::string folder = engine::parent_path(save_path);
  if (!folder.empty() && !engine::is_dir(folder)) engine::make_dirs(folder);
  // A failed save leaves nothing behind: every save has its own temporary name, so a kept one
  // would never be reused.
  const bool ok = engine::write_file(tmp, engine::dump_json(data)) &&
                  (!engine::exists(save_path) || _preserve_backup ||
                   _keep_backup(save_path, sibling(BAK_SUFFIX))) &&
                  engine::rename_file(tmp, save_path);
  if (!ok) {
    engine::remove_file(tmp);
    return false;
  }
  // The main file is a good record again, so the next save may turn it into the backup.
  _preserve_backup = false;
  migrated = false;
  return true;
}

}  // namespace tumblo
