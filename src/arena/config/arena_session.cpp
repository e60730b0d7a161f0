/*
 * Builds the roster of an arena session and keeps its score. make_roster combines the player's
 * look with shuffled bot names and skins; record_round then adds points by runner id after a
 * match, and standings ranks the roster by them. The session itself is a plain struct passed in by
 * the caller, so these functions hold no state beyond constant tables.
 */
#include "src/arena/config/arena_session.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/color.hpp"
#include "src/arena/config/arena_config.hpp"

namespace tumblo::arena {
namespace {

struct HeroSpecies {
  std::string_view hero;
  std::string_view species;
};
constexpr std::array<HeroSpecies, 4> HERO_SPECIES = {
    {{"Momo", "bunny"}, {"Pao", "panda"}, {"Kiko", "fox"}, {"Boba", "bear"}}};

struct SpeciesColor {
  std::string_view species;
  std::string_view color;
};
constexpr std::array<SpeciesColor, 5> PLAYER_COLORS = {{{"bunny", "fff2f6"},
                                                        {"panda", "f7f7f2"},
                                                        {"fox", "ff8a3c"},
                                                        {"bear", "a8724a"},
                                                        {"cat", "ffa04a"}}};

// Order matters: each entry covers six consecutive skin ids starting at BOT_SKIN_FIRST, and
// species_of_skin indexes by that group.
constexpr std::array<std::string_view, 5> SKIN_GROUPS = {"cat", "bunny", "panda", "fox", "bear"};

template <class T>
void shuffle(std::vector<T>& v, engine::Rng& rng) {
  // Fisher-Yates from the back: slot i - 1 swaps with a random slot from 0 to i - 1, itself
  // included. Empty and one-element lists draw no numbers.
  for (size_t i = v.size(); i > 1; --i) {
    const auto j = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(i) - 1));
    std::swap(v[i - 1], v[j]);
  }
}

}  // namespace

std::string species_of_hero(std::string_view hero_id) {
  for (const auto& h : HERO_SPECIES)
    if (h.hero == hero_id) return std::string(h.species);
  return "cat";
}

std::string player_color(std::string_view species) {
  for (const auto& c : PLAYER_COLORS)
    if (c.species == species) return std::string(c.color);
  return "ffa04a";
}

std::string species_of_skin(int64_t skin) {
  // The range check keeps the index within the five groups: skin 30 gives 6 / 6 = 1, "bunny", and
  // 53 gives 29 / 6 = 4, "bear".
  if (skin < BOT_SKIN_FIRST || skin > BOT_SKIN_LAST) return "cat";
  return std::string(SKIN_GROUPS[static_cast<size_t>((skin - BOT_SKIN_FIRST) / 6)]);
}

std::string bot_color(int i) {
  // The step spreads neighbouring bots around the colour wheel and fmod wraps it: bot 7 gets 0.08
  // + 0.959 = 1.039, so hue 0.039.
  const double hue = std::fmod(0.08 + 0.137 * i, 1.0);
  return engine::Color::from_hsv(hue, 0.55, 0.95).to_hex();
}

std::vector<SessionRosterEntry> make_roster(const ArenaConfig& cfg, const PlayerLook& look,
                                            engine::Rng& rng) {
  std::vector<std::string> names = cfg.bot_names;
  // Names are shuffled before skins. Both draw from the same `rng`, so swapping the two changes
  // the roster a given seed produces.
  shuffle(names, rng);
  const std::string species = species_of_hero(look.hero_id);
  std::vector<SessionRosterEntry> roster;
  roster.push_back({"you", "Kamu", species, player_color(species), false, look.skin});
  std::vector<int64_t> skins;
  // Leaving out the player's skin means no bot looks the same, and drawing from a shuffled list
  // without repeats keeps the bots distinct too.
  for (int64_t s = BOT_SKIN_FIRST; s <= BOT_SKIN_LAST; ++s)
    if (s != look.skin) skins.push_back(s);
  shuffle(skins, rng);
  // Bounded by the skin candidates and by the names (a configuration check refuses more).
  const int bots = std::min<int>(cfg.participants - 1, static_cast<int>(skins.size()));
  for (int i = 0; i < bots && !names.empty(); ++i) {
    // Names wrap round when there are fewer than bots, while skins do not: with 3 names, bot 3
    // reuses names[0]. An empty name list gives a roster of just the player.
    const int64_t skin = skins[static_cast<size_t>(i)];
    roster.push_back({"bot" + std::to_string(i), names[static_cast<size_t>(i) % names.size()],
                      species_of_skin(skin), bot_color(i), true, skin});
  }
  return roster;
}

void record_round(ArenaSession& s, const ArenaConfig& cfg, const std::vector<std::string>& placed) {
  // The list position is the finishing place, and operator[] starts a runner's total at 0 on the
  // first score.
  for (size_t i = 0; i < placed.size(); ++i)
    s.points[placed[i]] += cfg.points_for_index(static_cast<int64_t>(i));
}

std::vector<std::string> standings(const ArenaSession& s) {
  std::vector<std::pair<int64_t, std::string>> rows;
  for (const auto& r : s.roster) {
    // Runners without points still get a row with 0, and points for ids outside the roster are
    // ignored.
    auto it = s.points.find(r.id);
    rows.emplace_back(it == s.points.end() ? 0 : it->second, r.id);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> out;
  for (auto& r : rows) out.push_back(std::move(r.second));
  return out;
}

std::string current_arena_id(const ArenaSession& s) {
  if (s.playlist.empty()) return "block_panic";
  const int n = static_cast<int>(s.playlist.size());
  // The clamp keeps a round past the end on the last arena: round 3 of a three-entry playlist
  // gives index 2.
  return s.playlist[static_cast<size_t>(std::clamp(s.round, 0, n - 1))];
}

}  // namespace tumblo::arena
