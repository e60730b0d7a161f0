#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/args.hpp"
#include "engine/io/json.hpp"
#include "src/arena/config/arena_map.hpp"
#include "src/arena/config/arena_progress.hpp"
#include "src/arena/config/arena_session.hpp"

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
/// Why no match can be built from `cfg` ("" when it can): no physics, no "normal" bot profile,
/// no bot name, or `participants` outside 1-30.
std::string config_fault(const ArenaConfig& cfg);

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

  /// Packaged path of the arena maps, relative to the data root.
  static constexpr std::string_view ARENAS_PATH = "data/arena/arenas.json";
  /// User argument naming the progress file (the last one wins).
  static constexpr std::string_view SAVE_ARG = "--arena-save=";
  /// User switch under which the player's runner is a bot and nothing is saved.
  static constexpr std::string_view AUTOPILOT_ARG = "--arena-autopilot";

  /// All arenas in file order, read on first use (read again while none loaded).
  static const std::vector<LocalArenaDef>& arenas();
  /// The first arena with that id; the empty record when none.
  static LocalArenaDef arena(std::string_view id);
  /// Replaces the arena list (tests and tools).
  static void set_arenas(std::vector<LocalArenaDef> arenas);

  /// The current session.
  static ArenaSession& session();
  /// Replaces the session: the playlist, round 0, no points, a new roster, the difficulty.
  static void new_session(std::vector<std::string> playlist, std::string difficulty = "normal",
                          const PlayerLook& look = {});
  /// "block_panic" for an empty playlist, else the playlist entry at the clamped round.
  static std::string current_arena_id();
  /// Adds the tournament points of one finished match (runner ids, winner first).
  static void record_round(const std::vector<std::string>& placements);
  /// The roster's ids by points, most first; ties keep roster order.
  static std::vector<std::string> standings();
  /// The roster entry with that id; the empty record when none.
  static SessionRosterEntry roster_entry(std::string_view id);
  /// The common random source of the local arena (shuffles, spawn order, bots, geysers).
  static engine::Rng& rng();

  /// Keeps the user arguments ("--arena-save=", "--arena-autopilot").
  static void set_user_args(engine::Args args);
  /// The kept user arguments.
  static const engine::Args& user_args();
  /// True under "--arena-autopilot".
  static bool autopilot();
  /// The progress file of `args`: the last "--arena-save=" path, else the file in the user data
  /// folder.
  static std::string progress_path_from_args(const engine::Args& args);
  /// Reads the progress file (or its ".bak") into `progress` and returns it.
  static const ArenaProgress& load_progress();
  /// Counts one finished match with the player's place; true when the new file is in place.
  static bool save_result(std::string_view arena_id, int64_t place);
  /// The last progress record read or written.
  static const ArenaProgress& progress();
  /// The progress file store.
  static ArenaProgressFile& progress_file();
};

}  // namespace tumblo::arena
