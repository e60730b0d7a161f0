#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Largest file the game reads at run time (16 MiB); a larger one counts as broken.
inline constexpr size_t MAX_GAME_FILE_BYTES = size_t{16} << 20;
/// No size bound for read_file.
inline constexpr size_t UNBOUNDED_READ = SIZE_MAX;

/// File operations that the fault hook can make fail (Sync: flushing a file or a folder to disk;
/// Link: a hard link refused as on a file system without them; Remove: a removal that leaves the
/// file in place).
enum class IoOp { Write, Copy, Rename, Sync, Link, Remove };

/// Test hook: makes a coming write, copy or rename fail as if the system had refused it.
/// Tests run as root, where permissions cannot make a write fail; crash-safety tests arm this.
class IoFaults {
 public:
  /// The next operation of kind `op`, after `skip` successful ones, fails (once).
  static void fail_next(IoOp op, int skip = 0);
  /// Disarms every pending fault.
  static void clear();
  /// True while a fault of kind `op` is still armed.
  static bool armed(IoOp op);
  /// Counts one operation of kind `op`; true when it is the one that must fail (used by the io
  /// code).
  static bool take(IoOp op);
};

/// Disarms every pending fault when it goes out of scope.
struct ScopedIoFaults {
  ScopedIoFaults() = default;
  ScopedIoFaults(const ScopedIoFaults&) = delete;
  ScopedIoFaults& operator=(const ScopedIoFaults&) = delete;
  ~ScopedIoFaults() { IoFaults::clear(); }
};

/// One step of the io code that reaches the disk, as IoTrace records it.
enum class IoStep { Open, Write, SyncFile, Close, Rename, SyncDir, Link };

/// One recorded step: the file or folder it touched (`to`: the new name of a Rename).
struct IoEvent {
  IoStep step;       ///< What was done.
  std::string path;  ///< The file, or the folder of a SyncDir.
  std::string to;    ///< The target of a Rename or the new name of a Link, else empty.
  bool operator==(const IoEvent&) const = default;
};

/// Test hook: records, in order, the steps that write, flush and move files, so tests can check
/// that data reaches the disk before the name that points at it.
class IoTrace {
 public:
  /// Forgets earlier steps and starts recording.
  static void start();
  /// Stops recording and answers the steps recorded since start.
  static std::vector<IoEvent> stop();
  /// Records one step while recording (used by the io code).
  static void record(IoStep step, std::string_view path, std::string_view to = {});
};

/// Records io steps while alive.
struct ScopedIoTrace {
  /// Starts recording.
  ScopedIoTrace() { IoTrace::start(); }
  ScopedIoTrace(const ScopedIoTrace&) = delete;
  ScopedIoTrace& operator=(const ScopedIoTrace&) = delete;
  ~ScopedIoTrace() { IoTrace::stop(); }
  /// The steps so far; recording goes on afresh.
  std::vector<IoEvent> take() {
    auto events = IoTrace::stop();
    IoTrace::start();
    return events;
  }
};

/// The whole file as bytes; nothing when it cannot be opened or read (or is a folder), or when it
/// holds more than `max_bytes`.
std::optional<std::string> read_file(const std::string& path, size_t max_bytes = UNBOUNDED_READ);
/// Writes `bytes` to `path` in place (truncating): open, write, fsync, close; false when any step
/// reports an error. Counts as a Write (and the fsync as a Sync).
bool write_file(const std::string& path, std::string_view bytes);
/// A fresh name for a temporary file beside `path`: `path` + ".tmp." and a suffix unique to this
/// process and call, so writers never share a temporary file.
std::string temp_path_for(const std::string& path);
/// True when `name` (a file name, no folder) is a temporary name temp_path_for gives for a file
/// named `base`: base + ".tmp." + pid + "." + count + "." + hexadecimal digits.
bool is_temp_name_for(std::string_view name, std::string_view base);
/// Crash-safe write: `bytes` go to a fresh temporary sibling (write_file: written and fsynced),
/// which is renamed over `path` (rename_file: the folder is fsynced). On failure `path` is
/// untouched and the temporary file is removed.
bool write_file_atomic(const std::string& path, std::string_view bytes);
/// write_file_atomic for secrets: the temporary sibling is created new with mode 0600 before any
/// byte goes in (never an existing file), written, fsynced and checked, then renamed over `path`;
/// on failure `path` is untouched and no temporary file is left.
bool write_file_atomic_private(const std::string& path, std::string_view bytes);
/// Byte copy of the file `from` to `to`, replacing a file there; the copy is fsynced before it is
/// closed. Counts as a Copy (and the fsync as a Sync).
bool copy_file(const std::string& from, const std::string& to);
/// Moves `from` to `to`, replacing a file there (never a folder), then, with `sync_folders`,
/// fsyncs the folder (both folders when they differ) so the new name survives a power cut.
/// Counts as a Rename (and each folder fsync as a Sync); false also when a folder fsync fails
/// after the move. Without `sync_folders` the caller flushes the folder later (sync_dir).
bool rename_file(const std::string& from, const std::string& to, bool sync_folders = true);
/// Fsyncs folder `dir` ("" for the working folder) so the names in it survive a power cut.
/// Counts as a Sync.
bool sync_dir(const std::string& dir);
/// What link_file did.
enum class LinkResult { Linked, Unsupported, Failed };
/// Gives the regular file `from` (links followed) the second name `to`, which must not exist: no
/// byte is copied, both names share the file's data as it is on disk. Unsupported where the file
/// system has no hard links (or `to` is on another one); the folder is not fsynced. An armed
/// IoOp::Link answers Unsupported; else it counts as a Copy (an injected fault answers Failed).
LinkResult link_file(const std::string& from, const std::string& to);
/// Removes a file or an empty folder; true when nothing is left at `path`. Counts as a Remove.
bool remove_file(const std::string& path);

/// True when anything exists at `path` (a dangling link does not count).
bool exists(const std::string& path);
/// True when `path` is a regular file (following links).
bool is_file(const std::string& path);
/// True when `path` is a folder (following links).
bool is_dir(const std::string& path);
/// Creates `path` and its missing parents; true when it is a folder afterwards.
bool make_dirs(const std::string& path);
/// Names (not paths) of the entries of folder `path`, sorted; empty when it cannot be read.
std::vector<std::string> list_dir(const std::string& path);
/// Copies folder `from` with everything in it to `to` (created when missing; files there are
/// replaced). Each file copy counts as a Copy.
bool copy_dir(const std::string& from, const std::string& to);
/// Removes `path` and everything under it; true when nothing is left at `path`.
bool remove_dir(const std::string& path);

/// The folder part of `path` ("" when it has none).
std::string parent_path(const std::string& path);
/// The real path of `path`: absolute, with "." and ".." and every symbolic link of its existing
/// part resolved (a missing tail is kept as written); `path` itself when it cannot be resolved.
std::string real_path(const std::string& path);

}  // namespace engine
