/*
 * Turns skins, outfit items and emotes into JSON card records and lays out the grid that holds
 * cards. Ownership, equipped state and affordability are read from the game state during the call,
 * so a record is a snapshot and has to be built again after a purchase or a change of outfit.
 */
#include "src/ui/wardrobe_cards.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/containers.hpp"
#include "src/data/data_db.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/theme_builder.hpp"

namespace tumblo {

using engine::Json;

namespace {

constexpr int LAST_NUMBERED_PORTRAIT = 16;
constexpr std::string_view MASCOT = "assets/startup/mascot_24.png";

}  // namespace

std::string_view WardrobeCards::slot_icon(std::string_view slot) {
  for (const auto& [s, icon] : SLOT_ICON)
    if (s == slot) return icon;
  return "star";
}

// A width of 550 gives 534 / 178 = 3 columns, 549 only 2. The floor of 1 also covers a scroller
// that has no width yet.
int WardrobeCards::columns(double scroll_width) {
  return std::max(1, static_cast<int>(std::floor((scroll_width - 16) / COLUMN_WIDTH)));
}

engine::GridContainer* WardrobeCards::card_grid(SwipeScroll* scroll) {
  auto* grid = scroll->make_child<engine::GridContainer>("Grid");
  grid->columns = 2;
  grid->add_theme_constant_override("h_separation", 10);
  grid->add_theme_constant_override("v_separation", 10);
  // As many card columns as the area's width takes whole.
  scroll->resized.connect(scroll, [scroll, grid] {
    const int n = columns(scroll->size().x);
    // Most resizes keep the count, and returning here spares the grid a new layout. `columns` is a
    // plain field, so a real change must ask for the new minimum size and sorting itself.
    if (n == grid->columns) return;
    grid->columns = n;
    grid->update_minimum_size();
    grid->queue_sort();
  });
  return grid;
}

std::string WardrobeCards::classic_portrait(int64_t id) {
  // Id 7 gives "cat_07.png"; -1 and 17 give the mascot. The range check also keeps the cast to int
  // exact and the path within `buf`.
  if (id < 0 || id > LAST_NUMBERED_PORTRAIT) return std::string(MASCOT);
  char buf[48];
  std::snprintf(buf, sizeof buf, "assets/portraits/cat_%02d.png", static_cast<int>(id));
  return buf;
}

bool WardrobeCards::effect_slot(std::string_view slot) {
  return std::find(DataDB::EFFECT_SLOTS.begin(), DataDB::EFFECT_SLOTS.end(), slot) !=
         DataDB::EFFECT_SLOTS.end();
}

Json WardrobeCards::skin(const GameState& gs, const DataDB& db, const Json& entry,
                         const std::string& portrait) {
  // An entry without an id becomes -1, which classic_portrait also treats as unknown.
  const int64_t id = engine::int_of(entry, "id", -1);
  const bool buyable = db.skin_can_purchase(id);
  const std::string currency = db.skin_currency(id);
  const int64_t price = engine::int_of(entry, "price", 0);
  std::string name = engine::str_of(entry, "name");
  // A skin that cannot be bought is marked in its name and is never affordable, whatever the
  // balance; owned and equipped are still reported.
  if (!buyable) name += " • Eksklusif";
  return {{"skin_id", id},
          {"portrait", portrait},
          {"name", name},
          {"rarity", db.skin_rarity(id)},
          {"currency", currency},
          {"price", price},
          {"owned", gs.owns_skin(id)},
          {"equipped", gs.active_skin() == id},
          {"unbuyable", !buyable},
          {"affordable", buyable && gs.can_afford(currency, price)}};
}

Json WardrobeCards::item(const GameState& gs, std::string_view slot, std::string_view id,
                         std::string_view name, int64_t price) {
  return {{"slot", slot},
          {"item", id},
          {"icon", slot_icon(slot)},
          {"name", name},
          {"currency", "coin"},
          {"price", price},
          {"owned", gs.owns_item(slot, id)},
          {"equipped", gs.equipped(slot) == id},
          {"color", effect_slot(slot) ? std::string("f2b33d") : std::string(ThemeBuilder::SKY)},
          {"affordable", gs.can_afford("coin", price)}};
}

Json WardrobeCards::emote(const GameState& gs, const EmoteEntry& e, std::string_view color,
                          bool with_affordable) {
  // Coins win when both prices are set: 200 coins and 5 diamonds cost 200 coins, while 0 and 5
  // cost 5 diamonds.
  const bool coins = e.coins > 0;
  Json card = {{"emote", e.id},
               {"icon", DataDB::is_sound_id(e.id) ? "sound" : "smile"},
               {"name", e.label},
               {"currency", coins ? "coin" : "diamond"},
               {"price", coins ? e.coins : e.diamonds},
               {"owned", gs.owns_emote(e.id)},
               {"color", color}};
  // When not asked for, the key is left out instead of being false, so a reader can tell "not
  // checked" from "too expensive".
  if (with_affordable)
    card["affordable"] = gs.can_afford(coins ? "coin" : "diamond", coins ? e.coins : e.diamonds);
  return card;
}

}  // namespace tumblo
