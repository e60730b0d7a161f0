#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "src/arena/match/obstacle_base.hpp"

namespace tumblo::arena {

class ArenaRunner;

/// A runner's kick, dash and banana: cooldowns, the kick picture and the running dash.
class AbilitySystem {
 public:
  /// The abilities of `runner` (not owned).
  explicit AbilitySystem(ArenaRunner* runner) : _runner(runner) {}
  /// Seconds left of each cooldown ("kick", "dash", "banana").
  std::map<std::string, double, std::less<>> cd = {{"kick", 0}, {"dash", 0}, {"banana", 0}};
  double dash_left = 0;  ///< Seconds left of a running dash.
  double kick_anim = 0;  ///< Seconds left of the kick picture.

  /// Performs the ability; false when it is cooling down or the runner cannot act.
  bool use(std::string_view kind);
  /// True when the cooldown is 0.
  bool ready(std::string_view kind) const;
  /// Cooldown left over the ability's cooldown, 0..1.
  double ratio(std::string_view kind) const;
  /// Clears every cooldown.
  void refill();
  /// Counts down and runs a dash (called by the runner's step).
  void tick(double delta);
  /// Stops a running dash (a hit on the dasher).
  void stop_dash() { dash_left = 0; }

 private:
  ArenaRunner* _runner;
  std::vector<const ArenaRunner*> _bumped;
};

/// A peel dropped behind a runner; others slip on it.
class BananaPeel : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  ArenaRunner* owner = nullptr;  ///< The runner that dropped it.
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
  engine::Rect2 danger_rect() const override;
  void draw() override;
};

}  // namespace tumblo::arena
