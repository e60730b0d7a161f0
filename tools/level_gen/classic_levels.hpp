#pragma once

#include <string>

#include "engine/io/json.hpp"
#include "src/level/level_data.hpp"

namespace tumblo::levelgen {

/// Number of classic levels (five worlds of six).
inline constexpr int CLASSIC_LEVEL_COUNT = 30;
/// Index of the troll king's level.
inline constexpr int BOSS_LEVEL = 29;

/// The packaged file of classic level `index` (0-29), a pure function of the index.
LevelData make_classic_level(int index);
/// The level index: thirty {"world", "name"} entries, entry i describing level i + 1.
engine::Json make_level_index();
/// JSON text for a packaged data file: one line per key and per element of nested arrays.
std::string format_data_json(const engine::Json& v);

}  // namespace tumblo::levelgen
