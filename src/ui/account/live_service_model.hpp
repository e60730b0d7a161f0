#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/json.hpp"

namespace tumblo {

/// Name of a skin id in the skin catalogue, or "" when the catalogue does not know it.
using SkinNamer = std::function<std::string(int64_t skin)>;

/// The skin id of an item "skin:<id>", or -1 for any other item.
int64_t skin_of_item(std::string_view item);

/// The live service dialog's texts and rules, apart from its widgets.
namespace live {

/// Page of the missions, events and gacha banners.
enum Page : int { MISSIONS = 0, EVENTS = 1, GACHA = 2 };

/// Reward text of a LiveAward: coins, diamonds, event currency and tickets above 0, then the
/// item (a skin by its catalogue name), joined with " · ".
std::string award_text(const engine::Json& award, const SkinNamer& skin_name);
/// "<prefix>  %dh %02dm %02ds" of max(0, ceil(end − now)), hours not wrapped at 24.
std::string countdown(std::string_view prefix, double end, double now);

/// Heading of a mission card: "Event", "Mingguan" or "Harian", " · " and the title.
std::string mission_heading(const engine::Json& mission);
/// "%d / %d  ·  %s": progress, target and reward text.
std::string mission_line(const engine::Json& mission, const SkinNamer& skin_name);
/// Caption of a mission's claim button.
std::string claim_caption(const engine::Json& mission);
/// True when the mission can be claimed: not claimed and progress at least the target.
bool claim_enabled(const engine::Json& mission);

/// Caption of an event shop product: "%s  ·  %d mata uang event".
std::string exchange_caption(const engine::Json& product, const SkinNamer& skin_name);
/// True when the event's balance covers the product's cost.
bool exchange_enabled(const engine::Json& event, const engine::Json& product);

/// Unit of a banner currency: "tiket", "Koin" or "Diamond".
std::string_view currency_unit(std::string_view currency);
/// "Pity %d / %d  ·  Tiket %d".
std::string banner_pity_line(const engine::Json& banner);
/// One line "%s  %0.2f%%" per rarity, in the order the pool first names it, empty rarity skipped.
std::vector<std::string> rarity_lines(const engine::Json& pool);
/// "%s  ·  %0.2f%% biasa  ·  %0.2f%% saat jaminan  ·  Duplikat: %d Koin" of a prize.
std::string prize_line(const engine::Json& prize);
/// Captions of the single and the multiple draw buttons.
std::pair<std::string, std::string> draw_captions(const engine::Json& banner);
/// A draw's name, with " (+%d Koin)" for a duplicate.
std::string draw_title(const engine::Json& draw);
/// The draw titles joined with " · ".
std::string draw_titles(const engine::Json& draws);
/// "%s  ·  %s": the date of `created_at` and the draw titles of a history entry.
std::string history_line(const engine::Json& entry);
/// Status line of an answered command's outcome.
std::string outcome_text(std::string_view outcome);
/// "Koin QEV %s  ·  Diamond QEV %s" of the snapshot's wallet.
std::string wallet_line(const engine::Json& snapshot);

}  // namespace live
}  // namespace tumblo
