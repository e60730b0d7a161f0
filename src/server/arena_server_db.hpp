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
  /// Writes the whole database; true only when the new file is in place.
  bool save();
  /// The whole database object.
  engine::Json& data() { return _data; }
  /// One table by its key (always present).
  engine::Json& table(std::string_view key) { return _data[std::string(key)]; }
  /// A deep copy of the whole database (to restore after a failed write).
  engine::Json copy() const { return _data; }
  /// Puts a copy taken with copy() back.
  void restore(engine::Json copy) { _data = std::move(copy); }
  /// The file path.
  const std::string& path() const { return _path; }
  /// Number of successful writes since start (tests and benchmarks).
  size_t saves() const { return _saves; }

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
  engine::Json* _find(std::string_view table_key, const std::string& id);
  bool _read_candidate(const std::string& path, engine::Json& out, bool& exists_bad);
  void _validate();

  std::string _path;
  std::function<void(const std::string&)> _log;
  engine::Json _data;
  size_t _saves = 0;
  // Last known position of a key inside each table's object; checked on every use, so a stale
  // entry only costs one linear search (the tables are ordered objects with linear lookup).
  std::unordered_map<std::string, std::unordered_map<std::string, size_t>> _pos;
};

}  // namespace tumblo::server
