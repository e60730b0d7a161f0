#include "src/services/game_state.hpp"

#include <algorithm>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/random_bytes.hpp"

namespace tumblo {

namespace {

uint64_t seed_or_entropy(std::optional<uint64_t> seed) {
  if (seed) return *seed;
  uint64_t value = 0;
  if (auto bytes = engine::random_bytes(sizeof value))
    std::memcpy(&value, bytes->data(), sizeof value);
  return value;
}

}  // namespace

GameState::GameState(const engine::Args& args, const engine::Clock& clock,
                     std::optional<uint64_t> random_seed)
    : engine::Node(std::string(NODE_NAME)),
      _creation_clock(&clock),
      _rng(seed_or_entropy(random_seed)),
      _spinner(random_seed ? std::make_unique<SpinRewards>(*random_seed ^ 0x5350494eULL)
                           : std::make_unique<SpinRewards>()) {
  _store = std::make_unique<ProgressStore>(save_path_from_args(args, ProgressStore::PATH()),
                                           [this] { return _now().local_date_text(); });
  load_game();
}

const engine::Clock& GameState::_now() const {
  return inside_tree() ? tree()->clock() : *_creation_clock;
}

GameState* GameState::get(const engine::SceneTree& tree) {
  return tree.root() ? tree.root()->get_node_as<GameState>(NODE_NAME) : nullptr;
}

std::string GameState::save_path_from_args(const engine::Args& args, std::string fallback) {
  for (const std::string& a : args.all()) {
    if (!a.starts_with(SAVE_PATH_ARG)) continue;
    std::string value = a.substr(SAVE_PATH_ARG.size());
    return value.empty() ? fallback : value;
  }
  return fallback;
}

void GameState::load_game() {
  _store->load_progress();
  _load_ok = !_store->save_blocked;
  if (_load_ok && (_store->migrated || !engine::exists(_store->save_path))) {
    _load_ok = _store->save_progress();
    if (!_load_ok) _store->save_blocked = true;
  }
  if (_load_ok) _generate_profile_name_if_empty();
}

bool GameState::save() {
  const bool ok = _store->save_progress();
  if (!ok) engine::print_line(std::string(SAVE_FAILED_LINE) + _store->save_path);
  return ok;
}

std::string GameState::reset_progress_with_backup() {
  std::string stamp = _now().local_datetime_text();
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  const std::string base = _store->sibling(ProgressStore::RESET_BACKUP_SUFFIX) + stamp;
  // Two resets within one second must not let the second backup (a fresh record) replace the
  // first one (the real progress).
  std::string backup = base;
  for (int n = 2; engine::exists(backup); ++n) backup = base + "-" + std::to_string(n);

  // Without a copy of the old progress the reset would lose it one save later: refuse instead.
  if (engine::exists(_store->save_path) &&
      !_store->_wallet_copy_atomic(_store->save_path, backup)) {
    return {};
  }

  engine::Json kept_settings = _store->data["settings"];
  auto fresh = std::make_unique<ProgressStore>(_store->save_path, _store->today_source());
  fresh->data["settings"] = std::move(kept_settings);
  std::swap(_store, fresh);
  // An unsaved fresh record would give the old progress back at the next start, after the player
  // was told it was reset: keep the old record instead and refuse.
  if (!save()) {
    std::swap(_store, fresh);
    return {};
  }
  // The fresh record is on disk: saving works again, whatever the start-up load found.
  _load_ok = true;
  _announce_reset();
  return backup;
}

void GameState::_generate_profile_name_if_empty() {
  profile_name();
}

void GameState::_announce_reset() {
  wallet_changed.emit();
  inventory_changed.emit();
  progress_changed.emit();
  profile_changed.emit();
}

}  // namespace tumblo
