#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/args.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/node.hpp"
#include "engine/io/json.hpp"
#include "src/core/progress_store.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

/// The global game-state service: owns the ProgressStore, loads the progress record when it is
/// created, exposes the record and saves it on request. Created by the app as the first service,
/// before Settings and AudioHub, as a child of the tree's root named "GameState".
class GameState : public engine::Node {
 public:
  /// Name of the service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "GameState";
  /// User argument naming the progress file ("--save-path=/path/progress.json").
  static constexpr std::string_view SAVE_PATH_ARG = "--save-path=";
  /// Console line printed (followed by the path) when a save fails.
  static constexpr std::string_view SAVE_FAILED_LINE = "GameState: gagal menyimpan progres ke ";

  /// Takes the progress path from `args` (else ProgressStore::PATH()) and runs load_game.
  /// `clock` gives the local date and time while the service is outside a tree (it must outlive
  /// that time); inside a tree the tree's clock is read.
  GameState(const engine::Args& args, const engine::Clock& clock);

  /// The service in `tree` (the root's child "GameState"), or null when it does not exist.
  static GameState* get(const engine::SceneTree& tree);
  /// The text after "=" of the first argument beginning with "--save-path=" when not empty, else
  /// `fallback`.
  static std::string save_path_from_args(const engine::Args& args, std::string fallback);

  /// The start-up load: load_progress, then write at once a migrated or missing main file.
  void load_game();
  /// False when the stored record was unreadable or invalid, or the start-up write failed.
  bool load_ok() const { return _load_ok; }
  /// The progress record (the store's current object; never keep a reference across operations).
  engine::Json& data() { return _store->data; }
  /// The progress record, read-only.
  const engine::Json& data() const { return _store->data; }
  /// The progress store (replaced only by reset_progress_with_backup).
  ProgressStore& store() { return *_store; }
  /// The progress store, read-only.
  const ProgressStore& store() const { return *_store; }
  /// save_progress; on failure prints SAVE_FAILED_LINE and the path. Answers the result.
  bool save();
  /// Copies the main file to a ".reset-backup-<stamp>" sibling, then starts a fresh record that
  /// keeps the settings and saves it. Answers the backup path, or "" when the reset was refused
  /// because the main file exists and could not be copied (then nothing changed).
  std::string reset_progress_with_backup();

 private:
  // Hook for the profile-name generation of the start-up load (step 4): runs after a successful
  // load when "profile_name" is empty; the name stays in memory until the next save.
  void _generate_profile_name_if_empty();
  // Hook for the announcements after a reset (wallet, inventory, progress and profile changed).
  void _announce_reset();

  // The tree's clock when inside one, else the clock given at creation.
  const engine::Clock& _now() const;

  const engine::Clock* _creation_clock;
  std::unique_ptr<ProgressStore> _store;
  bool _load_ok = false;
};

}  // namespace tumblo
