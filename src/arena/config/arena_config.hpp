#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"

namespace tumblo::arena {

/// Parameters of one ability (kick, dash, banana, shield) as read; absent members are absent.
struct AbilityDef {
  /// The ability's record as read (an object; empty when the ability is missing).
  engine::Json record = engine::Json::object();
  /// A member as a number, `def` when absent or not a number.
  double num(std::string_view key, double def = 0.0) const {
    return engine::num_of(record, key, def);
  }
  /// True when the record holds no member.
  bool empty() const { return record.empty(); }
};

/// Bot behaviour of one difficulty.
struct BotProfile {
  double reaction = 0;        ///< Seconds between decisions.
  double mistake = 0;         ///< Probability factor of errors.
  double aggression = 0;      ///< Probability factor of attacking.
  double ability_chance = 0;  ///< Probability factor of ability use.
};

/// The local arena's packaged configuration "data/arena/config.json".
struct ArenaConfig {
  /// Runner movement constants by name.
  std::map<std::string, double, std::less<>> physics;
  /// Ability parameters by ability name.
  std::map<std::string, AbilityDef, std::less<>> abilities;
  /// Bot profiles by difficulty name ("normal" stands for any missing name).
  std::map<std::string, BotProfile, std::less<>> bot_difficulty;
  /// Display names given to bots.
  std::vector<std::string> bot_names;
  /// Runners in a local match, the player included (at most 30).
  int participants = 0;
  /// Tournament points by placement index (index 0 is the winner).
  std::vector<int64_t> tournament_points;
  /// Trophies by place minus one.
  std::vector<int64_t> trophies;
  /// False when the record is empty (the file was missing, not a JSON object, or an empty one).
  bool loaded = false;

  /// Trophies of a place (1-based); 0 outside the table.
  int64_t trophies_for_place(int64_t place) const;
  /// Tournament points of a placement index (0 = winner); 0 beyond the table.
  int64_t points_for_index(int64_t index) const;
};

/// Reads a configuration object; anything that is not an object gives an empty record.
ArenaConfig parse_arena_config(const engine::Json& j);
/// Reads a configuration file; an empty record when it is missing or not a JSON object.
ArenaConfig load_arena_config(const std::string& path);

/// The local arena's data service: the packaged configuration, read on first use and kept for
/// the life of the process.
class ArenaData {
 public:
  /// Packaged path of the configuration, relative to the data root.
  static constexpr std::string_view CONFIG_PATH = "data/arena/config.json";
  /// The configuration, read from the packaged data root on first use and kept once it is not
  /// empty (an empty record is read again at every call).
  static const ArenaConfig& cfg();
  /// A `physics` member, 0.0 when absent.
  static double phys(std::string_view name);
  /// An ability's parameters, an empty record when absent.
  static AbilityDef ability(std::string_view name);
  /// The bot profile of a difficulty, else the "normal" one.
  static BotProfile bot_profile(std::string_view difficulty);
  /// Replaces the configuration (tests and tools; the next cfg() returns it).
  static void set_config(ArenaConfig cfg);
};

}  // namespace tumblo::arena
