#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.hpp"
#include "src/race/race_game.hpp"

namespace tumblo {

/// A recorded run input: one [axis × 100, jump held, jump pressed] entry per live fixed step,
/// played back into a run screen's controls (after its end: no input).
class RaceScript {
 public:
  /// A script from its JSON array; nullopt when it is not an array of three-number entries.
  static std::optional<RaceScript> parse(const engine::Json& steps);
  /// A script read from a JSON file; nullopt when unreadable or malformed.
  static std::optional<RaceScript> load(const std::string& path);
  /// Entries as written.
  const std::vector<RunControls>& steps() const { return _steps; }
  /// The controls of the next step (no input past the end).
  RunControls next();
  /// Steps handed out so far.
  size_t position() const { return _pos; }
  /// Makes `game` read its controls from this script (the script must outlive the run).
  void drive(RaceGame& game);

 private:
  std::vector<RunControls> _steps;
  size_t _pos = 0;
};

/// The runner's state as one 64-bit FNV-1a hash of its position, velocity and flags.
uint64_t runner_state_hash(const RaceGame& game);

}  // namespace tumblo
