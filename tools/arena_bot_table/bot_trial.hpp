#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tumblo::arena {

/// How the player's runner is driven in a bot trial.
enum class TrialPlayer {
  IDLE,  ///< No input at all: it stands on its spawn point.
  HOP,   ///< Hops in place, turning left and right: jump on every landing, the axis flips every
         ///< HOP_TURN seconds.
};

/// One seeded match of bots against a scripted player, headless, played to its end.
struct TrialResult {
  std::string arena;                 ///< Arena id.
  bool race = false;                 ///< Race map (else survival).
  std::vector<std::string> bot_ids;  ///< The bots in roster order.
  std::vector<double> bot_time;      ///< Survival: each bot's seconds in play; race: finish time
                                     ///< or -1 when it did not finish.
  std::vector<bool> bot_out;         ///< Survival: each bot went out before the end.
  double player_time = 0;            ///< The player's seconds in play (survival) or finish (-1).
  bool player_out = false;           ///< Survival: the player went out.
  double length = 0;                 ///< Seconds of play until the end.
  std::vector<std::string> trace;    ///< With tracing: one line per runner that went out.
};

/// Seconds between the hopping player's turns.
inline constexpr double HOP_TURN = 0.5;

/// Plays arena `arena` of the packaged maps with seed `seed` at bot difficulty `difficulty`.
/// The configuration and maps must be loaded (ArenaData) before; nothing is saved.
TrialResult run_trial(const std::string& arena, const std::string& difficulty, TrialPlayer player,
                      uint64_t seed, bool trace = false);

/// One row of the bot table: a map, a difficulty and a player script over many seeds.
struct TrialRow {
  std::string arena, difficulty, player;  ///< What was played.
  bool race = false;                      ///< Race map.
  int seeds = 0;                          ///< Matches played.
  std::vector<double> per_bot;            ///< Per roster bot: mean seconds (survival) or finish
                                          ///< rate 0..1 (race).
  double bots_mean = 0;                   ///< Mean over all bots.
  double player_mean = 0;                 ///< The player's mean seconds or finish rate.
  double all_bots_out_early = 0;          ///< Survival: share of matches in which every bot was
                                          ///< out while the player was still in.
};

/// Runs `seeds` trials (seeds 1..seeds) and sums them up.
TrialRow run_row(const std::string& arena, const std::string& difficulty, TrialPlayer player,
                 int seeds);

/// The row as one markdown table line.
std::string format_row(const TrialRow& row);
/// The markdown table header for rows of `bots` bots.
std::string table_header(size_t bots);

}  // namespace tumblo::arena
