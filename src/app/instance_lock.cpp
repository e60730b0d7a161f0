#include "src/app/instance_lock.hpp"

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "src/core/progress_store.hpp"
#include "src/services/game_state.hpp"

namespace tumblo {

namespace {

// Locks `path` (its folder made first); false when someone else holds it.
bool take(const std::string& path, std::optional<engine::FileLock>& lock,
          std::vector<std::string>& unavailable) {
  const std::string folder = engine::parent_path(path);
  if (!folder.empty()) engine::make_dirs(folder);
  lock.emplace(engine::FileLock::acquire(path));
  if (lock->status() == engine::FileLock::Status::Busy) return false;
  if (!lock->held()) unavailable.push_back(path);
  return true;
}

}  // namespace

std::string InstanceLock::user_lock_path() {
  return engine::user_path(USER_LOCK_FILE);
}

InstanceLock InstanceLock::acquire(const engine::Args& args) {
  InstanceLock out;
  const std::string save_path = GameState::save_path_from_args(args, ProgressStore::PATH());
  const std::string save_lock = ProgressStore::lock_path(save_path);
  const std::string user_lock = user_lock_path();
  out._busy = !take(save_lock, out._save, out._unavailable) ||
              (user_lock != save_lock && !take(user_lock, out._user, out._unavailable));
  if (out._busy) {
    out._save.reset();
    out._user.reset();
  }
  return out;
}

}  // namespace tumblo
