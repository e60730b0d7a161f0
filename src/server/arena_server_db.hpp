#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/io/json.hpp"

namespace tumblo::server {

/// The arena server's database: one JSON object of fixed tables, kept whole in memory and
/// written whole to "server_db.json" (through ".tmp", with the previous file kept as ".bak").
/// Keyed lookups go through per-table indexes of positions, so they cost the same at 100 or
/// 100,000 accounts.
class ArenaServerDb {
 public:
  /// The top-level keys of the file, in file order.
  static constexpr std::array<std::string_view, 16> TABLES = {
      "accounts",         "token_index",    "qev_index",          "friends",
      "requests",         "blocks",         "recent_players",     "reports",
      "party_checkpoint", "match_receipts", "last_match_receipt", "settled_matches",
      "activity_outbox",  "active_matches", "cancelled_matches",  "ranked"};
  /// Longest incoming friend request list per account.
  static constexpr size_t MAX_REQUESTS = 50;
  /// Longest recent player list per account.
  static constexpr size_t MAX_RECENT = 12;
  /// Most stored report rows.
  static constexpr size_t MAX_REPORTS = 10000;

  /// A database stored at `path`; `log` receives console lines (without the "[server] " prefix).
  ArenaServerDb(std::string path, std::function<void(const std::string&)> log);

  /// Reads the file (falling back to ".bak"); a file that exists but does not hold a JSON object
  /// is moved aside to a time-stamped sibling, never overwritten; wrong-shaped entries are dropped
  /// with a console line. `wall` is the Unix time used for the sibling's name.
  void load(double wall);
  /// Writes the whole database; true only when the new file is in place. The first failure of a
  /// run of failed writes is logged, and so is the write that ends the run.
  bool save();
  /// The whole database object.
  engine::Json& data() { return _data; }
  /// One table by its key (always present).
  engine::Json& table(std::string_view key) { return _data[std::string(key)]; }
  /// A deep copy of the whole database (to restore after a failed write).
  engine::Json copy() const { return _data; }
  /// Puts a copy taken with copy() back.
  void restore(engine::Json copy);
  /// The file path.
  const std::string& path() const { return _path; }
  /// Number of successful writes since start (tests and benchmarks).
  size_t saves() const { return _saves; }

  /// The entry `key` of the object table `table_key`, or null. Found through an index of the
  /// table's positions, built in one pass when first needed and again after an erase.
  engine::Json* find(std::string_view table_key, const std::string& key);
  /// Sets `table[key]` to `value` (a new key goes last) and returns the stored value.
  engine::Json& put(std::string_view table_key, const std::string& key, engine::Json value);
  /// Removes `table[key]`; true when it was there.
  bool erase(std::string_view table_key, const std::string& key);
  /// Removes every listed key of `table_key` in one pass; returns how many were there.
  size_t erase_keys(std::string_view table_key, const std::vector<std::string>& keys);
  /// Records the present state of `table[key]` (its value and place, or its absence) so that
  /// roll_back() can return it; put() and erase() record on their own while changes are tracked.
  void remember(std::string_view table_key, const std::string& key);
  /// Starts tracking changes for a roll-back, forgetting any earlier record.
  void track_changes();
  /// Stops tracking and forgets the record (the changes stay).
  void keep_changes();
  /// Undoes every change recorded since track_changes(), newest first, and stops tracking.
  void roll_back();
  /// Adds account `id` with `record`, the digest of its sign-in token and empty social lists.
  void add_account(const std::string& id, engine::Json record, const std::string& token_digest);
  /// Removes what add_account() added.
  void drop_account(const std::string& id, const std::string& token_digest);

  /// The account record of `id`, or null.
  engine::Json* account(const std::string& id);
  /// True when an account of `id` exists.
  bool has_account(const std::string& id) { return account(id) != nullptr; }
  /// The array `table[id]` (created empty when missing).
  engine::Json& list(std::string_view table_key, const std::string& id);
  /// True when `table[id]` is an array holding `value`.
  bool list_has(std::string_view table_key, const std::string& id, const std::string& value);
  /// Removes `value` from `table[id]`; true when it was there.
  bool list_remove(std::string_view table_key, const std::string& id, const std::string& value);

  /// Start-up repair: every human of a match left unsettled gets a `cancelled_matches` entry and
  /// `active_matches` is emptied, then written; on a failed write the database is restored and
  /// false is returned.
  bool cancel_interrupted_matches();
  /// Records a running match with its human account ids and writes; on failure removes it again.
  bool register_active_match(const std::string& match_id, const std::vector<std::string>& humans);
  /// Removes the `cancelled_matches` entry of `account` when it names `match_id`, and writes
  /// (putting it back when the write fails).
  void acknowledge_cancelled_match(const std::string& account, const std::string& match_id);
  /// Removes every trace of the account bound to public uid `uid` (the database part of local
  /// erasure) and writes; `anon_id` makes one "erased-…" id per receipt. False (database
  /// unchanged) when no account is bound to it or the write fails.
  bool erase_account(const std::string& uid, const std::function<std::string()>& anon_id);

 private:
  struct Index {
    std::unordered_map<std::string, size_t> pos;
    const void* object = nullptr;
    size_t covered = 0;
    bool stale = true;
  };
  struct Change {
    size_t table = 0;
    std::string key;
    bool existed = false;
    size_t pos = 0;
    engine::Json value;
  };

  static size_t _slot(std::string_view table_key);
  engine::Json* _find(std::string_view table_key, const std::string& id);
  void _record(size_t slot, const std::string& key);
  void _reindex_all();
  bool _read_candidate(const std::string& path, engine::Json& out, bool& exists_bad);
  void _validate();

  std::string _path;
  std::function<void(const std::string&)> _log;
  engine::Json _data;
  size_t _saves = 0;
  bool _write_failing = false;
  std::string _text;
  bool _tracking = false;
  std::vector<Change> _changes;
  std::array<Index, TABLES.size()> _index;
};

}  // namespace tumblo::server
