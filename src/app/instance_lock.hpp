#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/args.hpp"
#include "engine/io/file_lock.hpp"

namespace tumblo {

/// The locks a running game holds for its whole life: one beside each file it writes outside the
/// user folder's own records (the progress file, the campaign records, the arena progress), each
/// taken by the file's real path so that links and relative names meet, and one in the user data
/// folder, whose token file, outbox and other records every game on that folder would share.
class InstanceLock {
 public:
  /// Name of the lock file in the user data folder.
  static constexpr std::string_view USER_LOCK_FILE = "tumblo.lock";

  /// The lock file in the user data folder (read from the environment now).
  static std::string user_lock_path();
  /// Takes the lock beside the progress file of `args` ("--save-path=", else the default), then
  /// the user folder's, then those beside the campaign records ("--campaign-save=") and the
  /// arena progress ("--arena-save="), making the folders they stand in; never waits, and stops
  /// at the first lock held by another game. The user folder is made only once the first lock is
  /// held.
  static InstanceLock acquire(const engine::Args& args);
  /// The lock file beside the file at `path`: its real path followed by ".lock".
  static std::string lock_path_for(const std::string& path);

  /// True when another game holds one of the locks; nothing of this game may be written then.
  bool busy() const { return _busy; }
  /// The lock files that could not be made or locked (a read-only folder, say): proof of no other
  /// game either way, so the game runs and its saves report what they can.
  const std::vector<std::string>& unavailable() const { return _unavailable; }

 private:
  std::vector<engine::FileLock> _locks;
  bool _busy = false;
  std::vector<std::string> _unavailable;
};

}  // namespace tumblo
