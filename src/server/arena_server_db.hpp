#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/io/json.hpp"
#include "src/server/casual_board.hpp"
#include "src/server/db_image.hpp"
#include "src/server/db_writer.hpp"

namespace tumblo::server {

/// The arena server's database: one JSON object of fixed tables, kept whole in memory and
/// written whole to "server_db.json" (through a unique temporary sibling, with the previous file
/// kept as ".bak"). Keyed lookups go through per-table indexes of positions, so they cost the
/// same at 100 or 100,000 accounts.
///
/// Writes run on a writer thread: the loop hands it an image of encoded row chunks, encoding
/// again only the chunks whose rows may have changed since the last image. Every access that
/// can change a row marks it (a keyed lookup marks its row, a whole table marks every row), so
/// nothing changed reaches the thread unencoded. One write is in hand at a time; the next
/// image is taken only after the callbacks of the previous write have run, so that a failed
/// write's roll-back never reaches a later file.
class ArenaServerDb {
 public:
  /// Called on the loop with the outcome of a requested write (true: the file holds it).
  using Done = std::function<void(bool)>;
  /// One recorded change, for a roll-back.
  struct Change {
    size_t table = 0;        ///< Slot of the table in TABLES.
    std::string key;         ///< Entry key.
    std::string field;       ///< Only this member of the entry was recorded ("" for all).
    bool existed = false;    ///< The entry (or member) was there.
    size_t pos = 0;          ///< Its place in the table.
    engine::Json value;      ///< Its value then.
    bool whole = false;      ///< The whole table was recorded (`value` is the table).
    bool if_absent = false;  ///< Put back only while no entry holds the key.
    /// Undoes the change itself when set (the fields above are then unused).
    std::function<void()> undo;
  };
  /// Changes in the order made.
  using Journal = std::vector<Change>;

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
  /// Slot of `requests` in TABLES.
  static constexpr size_t REQUESTS_SLOT = 4;

  /// A database stored at `path`; `log` receives console lines (without the "[server] " prefix).
  ArenaServerDb(std::string path, std::function<void(const std::string&)> log);

  /// Reads the file (falling back to ".bak"); a file that exists but does not hold a JSON object
  /// is moved aside to a time-stamped sibling (".corrupt-<stamp>"), never overwritten, and so is
  /// a damaged ".bak" when the main file could not be used; wrong-shaped entries are dropped with
  /// a console line. Temporary siblings that a killed write left behind are removed first.
  /// `wall` is the Unix time used for the siblings' names. False when a damaged file could not
  /// be moved aside (a write would then replace a copy that was never loaded).
  bool load(double wall);
  /// Writes the whole database and waits for it (after any write in hand and with every write
  /// requested so far); true only when the new file is in place. The first failure of a run of
  /// failed writes is logged, and so is the write that ends the run.
  bool save();
  /// Requests a write without waiting; `done` runs on the loop (in pump() or save()) once the
  /// write holding every change made so far has ended.
  void save_async(Done done = {});
  /// Loop step: takes the result of the write in hand and runs its callbacks, then starts the
  /// next requested write.
  void pump();
  /// Waits until no write is in hand or requested (running their callbacks).
  void finish_writes();
  /// True while a write is in hand or requested.
  bool writing() const { return _writer->busy() || !_requests.empty(); }
  /// The next write also replaces the ".bak" with its text (after a removal that no copy on disk
  /// may keep).
  void refresh_backup_next() { _refresh_next = true; }
  /// True when the last write failed (its changes are not on disk yet).
  bool last_write_failed() const { return _write_failing; }
  /// Rows encoded for the last image (benchmarks and tests).
  size_t rows_encoded() const { return _rows_encoded; }
  /// The whole database object (every row counts as changed).
  engine::Json& data();
  /// One table by its key, always present (every row of it counts as changed).
  engine::Json& table(std::string_view key);
  /// One table by its key, to read.
  const engine::Json& view(std::string_view key) const;
  /// The entry `key` of object table `table_key` to read, or null.
  const engine::Json* peek(std::string_view table_key, const std::string& key);
  /// The casual leaderboard, brought up to date with every account record touched since.
  const CasualBoard& board();
  /// The accounts whose incoming `requests` list holds `asker` (its outgoing friend requests),
  /// each with its place in the table; kept up to date with every list touched since.
  std::vector<std::pair<std::string, size_t>> asked_by(const std::string& asker);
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
  /// Records only member `field` of the object `table[key]`, so that a roll-back returns that
  /// member and leaves the rest of the entry as it is by then.
  void remember_field(std::string_view table_key, const std::string& key, const std::string& field);
  /// Records the whole table (for changes made through table()).
  void remember_table(std::string_view table_key);
  /// Starts tracking changes for a roll-back, forgetting any earlier record.
  void track_changes();
  /// Stops tracking and forgets the record (the changes stay).
  void keep_changes();
  /// Stops tracking and hands over the record, to roll back later with roll_back(Journal).
  Journal take_changes();
  /// Undoes every change recorded since track_changes(), newest first, and stops tracking.
  void roll_back();
  /// Undoes the changes of `journal`, newest first.
  void roll_back(Journal journal);
  /// Adds account `id` with `record`, the digest of its sign-in token and empty social lists.
  void add_account(const std::string& id, engine::Json record, const std::string& token_digest);
  /// Removes what add_account() added.
  void drop_account(const std::string& id, const std::string& token_digest);

  /// The account record of `id`, or null.
  engine::Json* account(const std::string& id);
  /// True when an account of `id` exists.
  bool has_account(const std::string& id) { return peek("accounts", id) != nullptr; }
  /// The array `table[id]`, created empty when missing and `id` is an account; null when the
  /// entry is missing and no account `id` exists (nothing is created for unknown ids).
  engine::Json* list(std::string_view table_key, const std::string& id);
  /// The array `table[id]` to read, or an empty array when there is none (never creates it).
  const engine::Json& list_view(std::string_view table_key, const std::string& id);
  /// True when `table[id]` is an array holding `value`.
  bool list_has(std::string_view table_key, const std::string& id, const std::string& value);
  /// Removes `value` from `table[id]`; true when it was there.
  bool list_remove(std::string_view table_key, const std::string& id, const std::string& value);

  /// Start-up repair: every human of a match left unsettled gets a `cancelled_matches` entry and
  /// `active_matches` is emptied, then written; on a failed write the database is restored and
  /// false is returned.
  bool cancel_interrupted_matches();
  /// Records a running match with its human account ids and requests a write; on failure the
  /// entry goes again. `done` gets the outcome.
  void register_active_match(const std::string& match_id, const std::vector<std::string>& humans,
                             Done done);
  /// Removes the `cancelled_matches` entry of `account` when it names `match_id`, and requests a
  /// write (putting it back when the write fails).
  void acknowledge_cancelled_match(const std::string& account, const std::string& match_id);
  /// Removes every trace of the account bound to public uid `uid` (the database part of local
  /// erasure) and requests a write that leaves no copy of it on disk (the ".bak" included; the
  /// ".corrupt-<stamp>" copies set aside at load are removed once that write succeeded);
  /// `anon_id` makes one "erased-…" id per receipt. False (nothing changed) when no account is
  /// bound to it; otherwise `done` gets the outcome. A failed write undoes only what the erasure
  /// did: entries the erasure edited that changed since keep those changes, and get back just
  /// what the erasure took out of them.
  bool erase_account(const std::string& uid, const std::function<std::string()>& anon_id,
                     Done done = {});

 private:
  struct Index {
    std::unordered_map<std::string, size_t> pos;
    const void* object = nullptr;
    size_t covered = 0;
    bool stale = true;
  };

  static size_t _slot(std::string_view table_key);
  engine::Json& _table(size_t slot) { return _data[std::string(TABLES[slot])]; }
  engine::Json* _find(std::string_view table_key, const std::string& id, size_t* pos = nullptr);
  engine::Json* _find_marked(std::string_view table_key, const std::string& id);
  void _touch(size_t slot, size_t pos, const std::string& key);
  void _key_changed(size_t slot, const std::string& key);
  void _rebuild_board(const engine::Json& accounts);
  void _rebuild_asked(const engine::Json& requests);
  void _index_asked_row(const std::string& key, const engine::Json* list);
  void _invalidate(size_t slot);
  void _invalidate_all();
  void _record(size_t slot, const std::string& key);
  void _reindex_all();
  void _undo(Journal& changes);
  bool _read_candidate(const std::string& path, engine::Json& out, bool& exists_bad);
  bool _move_aside(const std::string& path, const std::string& stamp);
  void _remove_stale_temps();
  void _purge_aside_copies();
  void _validate();
  void _start_write();
  void _finish_write(bool ok);

  std::string _path;
  std::function<void(const std::string&)> _log;
  engine::Json _data;
  size_t _saves = 0;
  bool _write_failing = false;
  bool _tracking = false;
  Journal _changes;
  std::array<Index, TABLES.size()> _index;
  std::array<RowChunks, TABLES.size()> _rows;
  size_t _rows_encoded = 0;
  CasualBoard _board;
  bool _board_stale = true;
  std::unordered_set<std::string> _board_touched;
  // Reverse index of `requests`: asker to the lists that hold it, and each list as indexed.
  std::unordered_map<std::string, std::unordered_set<std::string>> _asked;
  std::unordered_map<std::string, std::vector<std::string>> _asked_rows;
  bool _asked_stale = true;
  std::unordered_set<std::string> _asked_touched;
  std::vector<Done> _requests;
  std::vector<Done> _in_hand;
  bool _refresh_next = false;
  // Copies set aside at load must go: an erasure was written since.
  bool _aside_purge = false;
  std::unique_ptr<DbWriter> _writer;
};

}  // namespace tumblo::server
