#pragma once

#include <string>
#include <vector>

#include "engine/io/json.hpp"

namespace tumblo {

/// The campaign replay outbox: one file per submitted run ("campaign-replay-<uid>-<run>.json"),
/// kept until the service gives a final answer. A ".json.tmp" holding a complete entry (written
/// before a crash, never moved) counts as well.
class ReplayOutbox {
 public:
  /// Beginning of every outbox file name.
  static constexpr const char* FILE_PREFIX = "campaign-replay-";
  /// Largest outbox file that is sent, bytes.
  static constexpr size_t MAX_FILE_BYTES = 170000;

  /// One run waiting to be sent.
  struct Entry {
    /// The run id from the file name.
    std::string run_id;
    /// The parsed body {"run_id", "trace"} that is sent.
    engine::Json body;
    /// The sendable files of this run (the ".json" and its ".json.tmp"), deleted together when
    /// final; a malformed sibling is not among them and stays.
    std::vector<std::string> paths;
  };

  /// The outbox in `folder`.
  explicit ReplayOutbox(std::string folder) : _folder(std::move(folder)) {}

  /// "campaign-replay-<uid>-<run_id>.json"; with an empty run id the name less ".json", the
  /// prefix of all of that account's files.
  static std::string file_name(const std::string& uid, const std::string& run_id = "");
  /// Writes the run's file through its ".tmp" sibling; on failure nothing of the run is left.
  bool write(const std::string& uid, const std::string& run_id, const std::string& trace) const;
  /// The sendable runs of `uid` in listing order, one entry per run id; unreadable, oversized or
  /// malformed files are skipped (and kept).
  std::vector<Entry> entries(const std::string& uid) const;
  /// Deletes every file of the entry; true when none is left.
  bool remove(const Entry& entry) const;
  /// Deletes every outbox file of `uid` (".tmp" files included); true when none is left.
  bool remove_all(const std::string& uid) const;

 private:
  std::string _folder;
};

}  // namespace tumblo
