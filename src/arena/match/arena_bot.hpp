#pragma once

#include "engine/math/vec2.hpp"
#include "src/arena/config/arena_config.hpp"

namespace tumblo::arena {

class ArenaRunner;

/// Steers one runner in place of a player: decides at intervals set by its profile from the
/// match's world queries and goal point, and writes the runner's input as the player's would.
class ArenaBot {
 public:
  /// Default jump hold (s).
  static constexpr double JUMP_HOLD = 0.34;
  /// Length of a mistake (s).
  static constexpr double MISTAKE_TIME = 0.25;

  /// A bot for `runner` (not owned) with `profile`; the first decision comes after a random
  /// fraction of the reaction time, drawn from the match's random source.
  ArenaBot(ArenaRunner* runner, BotProfile profile);
  /// A bot of the runner's unique pointer.
  virtual ~ArenaBot() = default;

  /// Called by the runner's step in play and at the end.
  virtual void think(double delta);

  /// The profile.
  const BotProfile& profile() const { return _p; }
  /// Seconds to the next decision.
  double decision_clock() const { return _clock; }
  /// Jump hold left (s).
  double hold() const { return _hold; }
  /// The goal of the last decision.
  engine::Vec2 goal() const { return _goal; }
  /// The stall measure.
  double stall() const { return _stall; }
  /// Decisions made so far.
  int decisions() const { return _decisions; }

 private:
  void _decide();
  void _jump(double hold = JUMP_HOLD);
  void _abilities(double axis, double dx);
  double _rand();
  ArenaRunner* _r;
  BotProfile _p;
  double _clock = 0, _hold = 0, _mistake_left = 0, _mistake_axis = 0, _stall = 0, _last_x = 0;
  engine::Vec2 _goal;
  int _decisions = 0;
};

}  // namespace tumblo::arena
