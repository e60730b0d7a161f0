#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo::arena {

/// The local arena progress record; unknown keys are kept for the next save.
struct ArenaProgress {
  /// Largest value of a counter; additions stop there instead of overflowing.
  static constexpr int64_t MAX_COUNT = 1000000000000LL;
  /// The counters of the record, held to 0 … MAX_COUNT at load.
  static constexpr std::array<std::string_view, 4> COUNTER_KEYS = {"matches", "wins", "podiums",
                                                                   "trophies"};

  /// The record as JSON (version, counters, best places and any other keys).
  engine::Json record = fresh();

  /// A fresh record: version 1, all counters 0, `best` empty.
  static engine::Json fresh();
  /// A counter held to 0 … MAX_COUNT; 0 when missing or not a whole number.
  int64_t counter(std::string_view key) const;
  /// `count` (held to 0 … MAX_COUNT) + `add`, held to 0 … MAX_COUNT; never overflows.
  static int64_t add_count(int64_t count, int64_t add);
  /// Holds every whole counter of `rec` to 0 … MAX_COUNT (other kinds stay as they are).
  static void hold_counters(engine::Json& rec);
  /// The best place on an arena, nothing when absent or not a whole number.
  std::optional<int64_t> best(std::string_view arena_id) const;
  /// True for a record that loads: `version` 1 and `best` an object.
  static bool usable(const engine::Json& rec);
};

/// Where a loaded progress record came from.
enum class ProgressSource { Fresh, Main, Backup };

/// The progress file store: load and crash-safe save of the record at `path`.
class ArenaProgressFile {
 public:
  /// File name in the user data folder.
  static constexpr std::string_view FILE_NAME = "arena_progress_v1.json";

  /// A store of the file at `path` (nothing is read yet).
  explicit ArenaProgressFile(std::string path = "") : _path(std::move(path)) {}
  /// The file path.
  const std::string& path() const { return _path; }
  /// Changes the file path and forgets the loaded record.
  void set_path(std::string path);
  /// Reads the file, else its ".bak", else a fresh record (not written).
  const ArenaProgress& load();
  /// Counts one finished match; true when the new file is in place. A failed save changes
  /// neither the file nor the record in memory.
  bool save_result(std::string_view arena_id, int64_t place, int64_t trophies);
  /// The last record read or written.
  const ArenaProgress& progress() const { return _progress; }
  /// True once a record was loaded or saved.
  bool loaded() const { return _loaded; }
  /// Where the current record came from.
  ProgressSource source() const { return _source; }

 private:
  std::string _path;
  ArenaProgress _progress;
  bool _loaded = false;
  ProgressSource _source = ProgressSource::Fresh;
};

}  // namespace tumblo::arena
