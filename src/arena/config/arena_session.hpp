#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/rng.hpp"

namespace tumblo::arena {

struct ArenaConfig;

/// One runner of a session's roster.
struct SessionRosterEntry {
  std::string id;       ///< "you" for the player, "bot<i>" for bot i.
  std::string name;     ///< Display name ("Kamu" for the player).
  std::string species;  ///< "cat", "bunny", "panda", "fox" or "bear".
  std::string color;    ///< Six lower-case hex digits.
  bool bot = false;     ///< False only for the player.
  std::optional<int64_t> skin;  ///< Skin id; none when the entry names no skin.

  /// True for the empty record.
  bool empty() const { return id.empty(); }
};

/// The current single arena or three-round tournament; kept in memory only.
struct ArenaSession {
  std::vector<std::string> playlist;               ///< Arena ids in play order.
  int round = 0;                                   ///< Index of the current arena.
  std::map<std::string, int64_t, std::less<>> points;  ///< Tournament points by runner id.
  std::vector<SessionRosterEntry> roster;          ///< The player first, then the bots.
  std::string difficulty = "normal";               ///< Bot difficulty name.
};

/// What the session needs of the player's look: the active skin and the active hero's id.
struct PlayerLook {
  int64_t skin = 24;    ///< Active skin (24 without a game state).
  std::string hero_id;  ///< Id of the active hero ("" without a game state).
};

/// First and last hero skin the bots draw from.
inline constexpr int64_t BOT_SKIN_FIRST = 24;
/// Last hero skin the bots draw from.
inline constexpr int64_t BOT_SKIN_LAST = 53;

/// Species of a hero id ("Momo" bunny, "Pao" panda, "Kiko" fox, "Boba" bear, else cat).
std::string species_of_hero(std::string_view hero_id);
/// The player's runner colour of a species.
std::string player_color(std::string_view species);
/// Species of a hero skin 24-53 by its group of six.
std::string species_of_skin(int64_t skin);
/// Colour of bot i: hue 0.08 + 0.137 i (mod 1), saturation 0.55, value 0.95.
std::string bot_color(int i);
/// The roster of a new session: the player, then participants - 1 bots (shuffled names and
/// skins from `rng`).
std::vector<SessionRosterEntry> make_roster(const ArenaConfig& cfg, const PlayerLook& look,
                                            engine::Rng& rng);
/// Adds the tournament points of one match's placements (winner first).
void record_round(ArenaSession& s, const ArenaConfig& cfg, const std::vector<std::string>& placed);
/// The roster's ids by points, most first; ties keep roster order.
std::vector<std::string> standings(const ArenaSession& s);
/// The current arena id: "block_panic" for an empty playlist, else the entry at the clamped round.
std::string current_arena_id(const ArenaSession& s);

}  // namespace tumblo::arena
