#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.hpp"

namespace tumblo::server {

/// The ranked rule of one season (the file named by QEV_RANKED_RULE_FILE).
struct RankedRule {
  std::string season;          ///< Season id: 1-32 of a-z, 0-9, "_" and "-".
  int64_t initial = 0;         ///< Rating of a player without a record.
  int64_t scale = 0;           ///< Rating difference of ten-to-one odds.
  int64_t factor = 0;          ///< Size of a change.
  int64_t spread = 0;          ///< Largest rating difference within one match.
  int64_t placement = 0;       ///< Matches played before a player shows on the board.
  int64_t minimum_inputs = 0;  ///< Meaningful inputs each player needs for a rated match.
  int64_t repeat_seconds = 0;  ///< Two players do not meet again within this after a rated match.
  std::vector<int64_t> tiers;  ///< Rating thresholds, strictly rising.
  engine::Json record;         ///< The rule as read.

  /// The rule of `j` when it is valid, else nothing.
  static std::optional<RankedRule> parse(const engine::Json& j);
  /// Number of tier thresholds at or below `rating`.
  int64_t tier(int64_t rating) const;
};

/// The pairwise rating rule.
struct RankedRating {
  /// Rating changes by account id: `roster` maps ids to ratings, `places` ids to places; empty
  /// unless 2 to 8 valid players (non-empty ids not beginning with "AI-", whole ratings, whole
  /// places from 1 to the player count) and positive finite scale and factor. Sums to 0.
  static std::map<std::string, int64_t> deltas(const engine::Json& roster,
                                               const engine::Json& places, double scale,
                                               double factor);
};

}  // namespace tumblo::server
