#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo {

/// The Rodu Zada dialog's texts and rules, apart from its widgets. A season reply may carry fewer
/// or more tiers than the 100 levels the dialog is made for: every tier lookup counts a missing
/// tier as none.
namespace star_pass {

/// Width of one level column plus the spacing between columns (px).
inline constexpr double COLUMN_STEP = 144;
/// The season's highest level.
inline constexpr int MAX_LEVEL = 100;

/// Reward text of an award: coins ("Koin"), diamonds ("Diamond") and tickets ("tiket") that are
/// present (0 included), then the item's name, joined with " + ".
std::string award_text(const engine::Json& award);
/// Tier `level` (counted from 1) of `tiers`, or null when the list has no such tier.
const engine::Json* tier(const engine::Json& tiers, int level);
/// The bar's value: the level plus the done fraction of the natural level (clamped to the tiers
/// present), at most 100.
double bar_value(const engine::Json& player, const engine::Json& tiers);
/// The fraction of the natural level done (0 at level 100 or when a tier is missing).
double level_fraction(const engine::Json& player, const engine::Json& tiers);
/// "Level %d / 100   ·   %s XP".
std::string level_line(const engine::Json& player);
/// "%s Diamond QEV%s", the premium badge's note after it.
std::string status_line(const engine::Json& player);
/// "Season berakhir dalam %dh %02dj %02dm", or the ended text at 0 seconds left.
std::string countdown(double end, double now);
/// True when no second is left.
bool ended(double end, double now);
/// The claimed tile keys ("free:3", "premium:10").
std::set<std::string> claimed_keys(const engine::Json& claims);

/// One reward tile of a level.
struct Tile {
  std::string key;      ///< "free:<level>" or "premium:<level>"
  std::string text;     ///< reward text, a line break and the state
  bool eligible = false;///< can be claimed now
  bool claimed = false; ///< claimed before
  bool disabled = true; ///< neither claimable nor previewable

  /// The tile of `level` on `track` ("free" or "premium").
  static Tile of(const engine::Json& award, std::string_view track, int level,
                 const engine::Json& player, const std::set<std::string>& claimed,
                 bool claims_open);
};

/// Which actions are enabled.
struct Actions {
  bool claim_all = false;  ///< some tile is eligible
  bool activate = false;   ///< "Aktifkan Premium"
  bool level_up = false;   ///< "+1 level"
  std::string level_up_label;  ///< "+1 level · %d ♦"

  /// The actions of `season` for `player` with the tiles' claims, the season ended or not.
  static Actions of(const engine::Json& season, const engine::Json& player,
                    const engine::Json& claims, bool season_ended);
};

/// The award previewed by "Hadiah level 100": tier 100's premium, else the last tier's.
engine::Json top_award(const engine::Json& tiers);
/// The first scroll of the level row: max(0, level − 3) × 144 when the level is above 1, else 0.
double first_scroll(int level);
/// Status line of an answered action.
std::string outcome_text(const engine::Json& result);

}  // namespace star_pass
}  // namespace tumblo
