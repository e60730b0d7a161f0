/*
 * Decides whether this process may write its files, by taking up to four lock files through take()
 * and keeping them in the returned InstanceLock. One list of lock paths already handled is passed
 * through every step, so paths that lead to the same lock file take it once. A lock owned
 * elsewhere ends the sequence and sets the busy flag, while a lock that can't be made is only
 * listed.
 */
#include "src/app/instance_lock.hpp"

#include <algorithm>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/campaign/campaign.hpp"
#include "src/core/progress_store.hpp"
#include "src/services/game_state.hpp"

namespace tumblo {

namespace {

// Locks the lock file `lock_of(path)` (the folder of `path` made first) unless this game holds it
// already; false when someone else holds it.
template <class LockOf>
bool take(const std::string& path, LockOf lock_of, std::vector<engine::FileLock>& locks,
          std::vector<std::string>& held, std::vector<std::string>& unavailable) {
  if (path.empty()) return true;
  const std::string folder = engine::parent_path(path);
  if (!folder.empty()) engine::make_dirs(folder);
  const std::string lock_path = lock_of(path);
  // Two arguments may name the same file, and this process must not then meet its own lock as
  // Busy.
  if (std::find(held.begin(), held.end(), lock_path) != held.end()) return true;
  engine::FileLock lock = engine::FileLock::acquire(lock_path);
  if (lock.status() == engine::FileLock::Status::Busy) return false;
  if (!lock.held()) unavailable.push_back(lock_path);
  held.push_back(lock_path);
  locks.push_back(std::move(lock));
  return true;
}

}  // namespace

std::string InstanceLock::user_lock_path() {
  return engine::user_path(USER_LOCK_FILE);
}

std::string InstanceLock::lock_path_for(const std::string& path) {
  return ProgressStore::lock_path(engine::real_path(path));
}

InstanceLock InstanceLock::acquire(const engine::Args& args) {
  InstanceLock out;
  std::vector<std::string> held;
  auto beside = [](const std::string& path) { return lock_path_for(path); };
  auto itself = [](const std::string& path) { return engine::real_path(path); };
  // The && chain stops at the first false, so later folders are neither made nor locked.
  const bool free =
      take(GameState::save_path_from_args(args, ProgressStore::PATH()), beside, out._locks, held,
           out._unavailable) &&
      take(user_lock_path(), itself, out._locks, held, out._unavailable) &&
      take(Campaign::save_path_from_args(args), beside, out._locks, held, out._unavailable) &&
      take(arena::ArenaData::progress_path_from_args(args), beside, out._locks, held,
           out._unavailable);
  if (!free) {
    out._busy = true;
    out._locks.clear();
  }
  return out;
}

}  // namespace tumblo
