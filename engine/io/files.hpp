#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// File operations that the fault hook can make fail.
enum class IoOp { Write, Copy, Rename };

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

/// The whole file as bytes; nothing when it cannot be opened or read (or is a folder).
std::optional<std::string> read_file(const std::string& path);
/// Writes `bytes` to `path` in place (truncating): open, write, flush, check, close. Counts as a
/// Write.
bool write_file(const std::string& path, std::string_view bytes);
/// Crash-safe write: `bytes` go to the ".tmp" sibling, which is flushed, checked, closed and
/// renamed over `path`. The write stage counts as a Write, the move as a Rename. On failure `path`
/// is untouched (a ".tmp" sibling may stay).
bool write_file_atomic(const std::string& path, std::string_view bytes);
/// Byte copy of the file `from` to `to`, replacing a file there. Counts as a Copy.
bool copy_file(const std::string& from, const std::string& to);
/// Moves `from` to `to`, replacing a file there (never a folder). Counts as a Rename.
bool rename_file(const std::string& from, const std::string& to);
/// Removes a file or an empty folder; true when nothing is left at `path`.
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

}  // namespace engine
