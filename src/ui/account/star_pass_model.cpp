/*
 * Turns the JSON of a season, a player and past claims into the strings, flags and numbers that a
 * dialog shows. Tile::of judges one reward by a "track:level" key looked up in the set that
 * claimed_keys() builds, and Actions::of runs it over the tiers until one is eligible. Single
 * tiers are reached through tier(), which answers null for a gap, so callers test the pointer
 * before reading. No state is kept between calls, and the clock times come in as arguments.
 */
#include "src/ui/account/star_pass_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "src/ui/account/server_time.hpp"

namespace tumblo::star_pass {
namespace {

constexpr std::pair<std::string_view, std::string_view> AWARD_PARTS[] = {
    {"coins", "Koin"}, {"diamonds", "Diamond"}, {"tickets", "tiket"}};

// Clamps in 64 bits before narrowing, so a huge value ends at 100 instead of being cut down by the
// cast.
int clamp_level(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, MAX_LEVEL)); }

}  // namespace

std::string award_text(const engine::Json& award) {
  std::string out;
  auto add = [&](const std::string& part) {
    if (!out.empty()) out += " + ";
    out += part;
  };
  if (!award.is_object()) return out;
  for (const auto& [key, label] : AWARD_PARTS)
    if (award.contains(std::string(key)))
      add(std::to_string(whole_of(award, key)) + " " + std::string(label));
  const std::string name = engine::str_of(engine::obj_of(award, "item_info"), "name");
  if (!name.empty()) add(name);
  return out;
}

const engine::Json* tier(const engine::Json& tiers, int level) {
  // Level 0 has to be stopped by the level < 1 test: it would pass the size test, and level - 1
  // would then wrap to a huge index.
  if (!tiers.is_array() || level < 1 || static_cast<size_t>(level) > tiers.size()) return nullptr;
  const engine::Json& t = tiers[static_cast<size_t>(level - 1)];
  // The pointer leads into `tiers`, so it is good only while that list lives unchanged.
  return t.is_object() ? &t : nullptr;
}

double level_fraction(const engine::Json& player, const engine::Json& tiers) {
  const int present = tiers.is_array() ? static_cast<int>(tiers.size()) : 0;
  if (present == 0) return 0;
  // `present` is at least 1 here, which keeps the bounds of the outer clamp in order. With 40
  // tiers a natural level of 60 becomes 40; tier 41 is then missing and the result is 0.
  const int natural = std::clamp(static_cast<int>(std::clamp<int64_t>(
                                     whole_of(player, "natural_level"), 1, MAX_LEVEL)),
                                 1, present);
  if (natural >= MAX_LEVEL) return 0;
  const engine::Json* here = tier(tiers, natural);
  const engine::Json* next = tier(tiers, natural + 1);
  if (!here || !next) return 0;
  const double base = static_cast<double>(whole_of(*here, "xp"));
  const double span = static_cast<double>(whole_of(*next, "xp")) - base;
  // Equal or falling XP thresholds would divide by zero or turn the sign. With thresholds 1000 and
  // 1500, a player at 1200 XP gets 0.4.
  if (span <= 0) return 0;
  return std::clamp((static_cast<double>(whole_of(player, "xp")) - base) / span, 0.0, 1.0);
}

double bar_value(const engine::Json& player, const engine::Json& tiers) {
  // "level" and "natural_level" are separate fields, so level 100 can meet a fraction above 0; the
  // minimum keeps the sum at 100.
  return std::min<double>(MAX_LEVEL, clamp_level(whole_of(player, "level")) +
                                         level_fraction(player, tiers));
}

std::string level_line(const engine::Json& player) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "Level %d / 100   ·   %lld XP", clamp_level(whole_of(player, "level")),
                static_cast<long long>(whole_of(player, "xp")));
  return buf;
}

std::string status_line(const engine::Json& player) {
  return std::to_string(whole_of(player, "diamonds")) + " Diamond QEV" +
         (engine::bool_of(player, "premium_badge") ? "  ·  ★ Premium aktif" : "");
}

bool ended(double end, double now) { return std::max(0.0, std::ceil(end - now)) <= 0; }

std::string countdown(double end, double now) {
  const int64_t s = static_cast<int64_t>(std::max(0.0, std::ceil(end - now)));
  if (s <= 0) return "Season berakhir · Lihat hadiah yang sudah dicapai";
  char buf[96];
  // 93784 s gives "1h 02j 03m": 1 day, 2 hours and 3 minutes, with the 4 seconds dropped. The last
  // minute reads "0h 00j 00m".
  std::snprintf(buf, sizeof buf, "Season berakhir dalam %lldh %02lldj %02lldm",
                static_cast<long long>(s / 86400), static_cast<long long>(s / 3600 % 24),
                static_cast<long long>(s / 60 % 60));
  return buf;
}

// The key format must stay equal to the one Tile::of builds, or claimed tiles would look
// unclaimed.
std::set<std::string> claimed_keys(const engine::Json& claims) {
  std::set<std::string> out;
  if (claims.is_array())
    for (const engine::Json& c : claims)
      if (c.is_object()) out.insert(engine::str_of(c, "track") + ":" + std::to_string(whole_of(c, "level")));
  return out;
}

Tile Tile::of(const engine::Json& award, std::string_view track, int level,
              const engine::Json& player, const std::set<std::string>& claimed, bool claims_open) {
  Tile t;
  t.key = std::string(track) + ":" + std::to_string(level);
  // The free track needs just the level, the other track also the "premium" flag.
  const bool reached = level <= whole_of(player, "level") &&
                       (track == "free" || engine::bool_of(player, "premium"));
  t.claimed = claimed.count(t.key) > 0;
  t.eligible = reached && !t.claimed && claims_open;
  t.text = award_text(award) + "\n" +
           (t.claimed ? "Diklaim" : t.eligible ? "Klaim" : "Terkunci");
  // A locked or already claimed tile stays enabled if its award names an item.
  const bool has_item = award.is_object() && !engine::str_of(award, "item").empty();
  t.disabled = !t.eligible && !has_item;
  return t;
}

Actions Actions::of(const engine::Json& season, const engine::Json& player,
                    const engine::Json& claims, bool season_ended) {
  Actions a;
  const std::set<std::string> claimed = claimed_keys(claims);
  const bool open = engine::bool_of(season, "claims_open");
  // Held in a local for the whole function, because the pointers from tier() lead into it.
  const engine::Json tiers = engine::arr_of(season, "tiers");
  for (int i = 1; i <= static_cast<int>(tiers.size()) && !a.claim_all; ++i)
    for (const char* track : {"free", "premium"}) {
      const engine::Json* t = tier(tiers, i);
      if (t && Tile::of(engine::obj_of(*t, track), track, i, player, claimed, open).eligible)
        a.claim_all = true;
    }
  // Buying needs both the season's flag and the caller's word that it has not ended; claim_all
  // follows "claims_open" instead.
  const bool active = engine::bool_of(season, "active") && !season_ended;
  a.activate = active && !engine::bool_of(player, "premium");
  a.level_up = active && whole_of(player, "level") < MAX_LEVEL;
  a.level_up_label = "+1 level · " + std::to_string(whole_of(season, "level_diamonds")) + " ♦";
  return a;
}

engine::Json top_award(const engine::Json& tiers) {
  const engine::Json* t = tier(tiers, MAX_LEVEL);
  if (!t && tiers.is_array() && !tiers.empty()) t = tier(tiers, static_cast<int>(tiers.size()));
  return t ? engine::obj_of(*t, "premium") : engine::Json::object();
}

double first_scroll(int level) {
  // Level 10 gives 7 × 144 = 1008 px; levels 2 and 3 still give 0.
  return level > 1 ? std::max(0, level - 3) * COLUMN_STEP : 0.0;
}

std::string outcome_text(const engine::Json& result) {
  const std::string o = engine::str_of(result, "outcome");
  if (o == "claimed") {
    const engine::Json r = engine::arr_of(result, "rewards");
    return std::to_string(r.size()) + " hadiah diterima";
  }
  if (o == "nothing_to_claim") return "Semua hadiah yang tersedia sudah diklaim.";
  if (o == "premium_activated") return "Premium aktif";
  if (o == "levels_added") return "Level bertambah";
  if (o == "insufficient_balance") return "Diamond QEV tidak cukup.";
  if (o == "premium_already_active") return "Premium sudah aktif pada season ini.";
  if (o == "season_expired") return "Season telah berakhir.";
  // Any outcome not listed above ends here.
  return "Aksi tidak tersedia. Perbarui Rodu Zada.";
}

}  // namespace tumblo::star_pass
