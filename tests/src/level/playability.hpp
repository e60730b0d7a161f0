#pragma once

#include <string>
#include <vector>

#include "src/level/level_data.hpp"

namespace tumblo::leveltest {

/// Problems that make a level unplayable in principle: no path from spawn to finish over the
/// ground and ledges within the runner's jump, pickups out of reach, things on the spawn. Empty
/// when the level is fine. `respawn_traps` also rejects traps on the checkpoints' respawn boxes
/// (the endless generator's own layout rules allow a trap on the checkpoint segment).
std::vector<std::string> playability_problems(const LevelData& level, bool respawn_traps = true);

}  // namespace tumblo::leveltest
