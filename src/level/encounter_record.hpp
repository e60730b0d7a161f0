#pragma once

#include <string>
#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo {

/// The encounter kinds; any other text gives a harmless geyser base (Other).
enum class EncounterKind { Pursuer, Pendulum, Geyser, Other };

/// The kind named by a record's "kind" text ("pursuer" when the key is absent).
EncounterKind encounter_kind_from_text(std::string_view text);

/// One encounter entry of a level with every default applied (px, seconds).
struct EncounterRecord {
  std::string kind_text = "pursuer";            ///< "kind" as written.
  EncounterKind kind = EncounterKind::Pursuer;  ///< The behaviour chosen by the text.
  double x = 0.0;          ///< Pursuer start centre, pendulum pivot or geyser vent x (px).
  double y = 0.0;          ///< Pursuer start centre, pendulum pivot or geyser vent y (px).
  double trigger_x = 0.0;  ///< Pursuer: wakes when the runner's x is beyond it (px).
  double end_x = 0.0;      ///< Pursuer: the chase ends when the runner's x is beyond it (px).
  double speed = 175.0;    ///< Pursuer chase speed (px/s).
  double phase = 0.0;      ///< Pendulum angle offset (rad) or geyser clock offset (s).

  /// Reads a record, taking the defaults for missing keys.
  static EncounterRecord from_json(const engine::Json& record);
};

/// Pendulum rod length: the ball hangs this far from the pivot (px).
inline constexpr double PENDULUM_LENGTH = 155.0;
/// Geyser jet size standing on the vent (px).
inline constexpr double GEYSER_JET_W = 50.0;
/// Geyser jet height (px).
inline constexpr double GEYSER_JET_H = 145.0;

}  // namespace tumblo
