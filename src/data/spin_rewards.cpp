/*
 * Runs the free spin as one transaction on the player's record. spin() checks the waiting time,
 * draws a segment with draw_index, lets choose_reward turn it into a prize, applies the prize to a
 * copy and saves it, putting the old record back when the save fails. Segment and skin draws share
 * one method: a ticket is reduced by successive weights until it goes below zero. The costume and
 * skin segments pay coins instead when nothing is left to win, so a drawn segment still has a
 * prize.
 */
#include "src/data/spin_rewards.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/io/random_bytes.hpp"
#include "src/core/progress_store.hpp"
#include "src/data/catalog.hpp"

namespace tumblo {

using engine::Json;

namespace {

uint64_t entropy_seed() {
  uint64_t seed = 0;
  if (auto bytes = engine::random_bytes(sizeof seed))
    std::memcpy(&seed, bytes->data(), sizeof seed);
  return seed;
}

// Elements of another type are skipped, and the comparison is exact, including case.
bool owns_text(const Json& record, const char* key, const std::string& value) {
  for (const Json& v : engine::arr_of(record, key))
    if (v.is_string() && v.get<std::string>() == value) return true;
  return false;
}

// Numbers are converted to whole ones before comparing, so the way an id was stored in the record
// matters less than its value.
bool owns_whole(const Json& record, const char* key, int64_t value) {
  for (const Json& v : engine::arr_of(record, key))
    if (v.is_number() && engine::to_int(v) == value) return true;
  return false;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

SpinRewards::SpinRewards() : rng(entropy_seed()) {}

SpinRewards::SpinRewards(uint64_t seed) : rng(seed) {}

int SpinRewards::total_weight() {
  int sum = 0;
  for (int w : WEIGHTS) sum += w;
  return sum;
}

int SpinRewards::index_for_ticket(int64_t ticket) {
  // Without this check a negative ticket would be taken for segment 0 on the first subtraction.
  if (ticket < 0 || ticket >= total_weight()) return -1;
  for (size_t i = 0; i < WEIGHTS.size(); ++i) {
    // Ticket 4550 leaves 1950 after 2600, 50 after 1900 and -650 after 700, so it lands in segment
    // 2.
    ticket -= WEIGHTS[i];
    if (ticket < 0) return static_cast<int>(i);
  }
  return -1;
}

std::string SpinRewards::category(int index) {
  if (index == COSTUME_SEGMENT) return "costume";
  if (index == SKIN_SEGMENT) return "skin";
  return "coins";
}

std::string SpinRewards::disclosure() {
  // Held as a double so the divisions below keep their fractions. The present weights give 98.0%
  // coins, 1.5% costume and 0.5% skin.
  const double total = total_weight();
  const double coin = total - WEIGHTS[COSTUME_SEGMENT] - WEIGHTS[SKIN_SEGMENT];
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "Coin: %.1f%%   \u2022   Kostum: %.1f%%   \u2022   Skin karakter: %.1f%%",
                100.0 * coin / total, 100.0 * WEIGHTS[COSTUME_SEGMENT] / total,
                100.0 * WEIGHTS[SKIN_SEGMENT] / total);
  return buf;
}

int SpinRewards::rarity_weight(std::string_view rarity) {
  for (const auto& [key, weight] : RARITY_WEIGHTS)
    if (key == rarity) return weight;
  return 1;
}

Json SpinRewards::skin_pool(const Json& record, const Json& catalogue) {
  Json pool = Json::array();
  std::vector<int64_t> taken;
  // A catalogue that is no array yields an empty pool, which choose_reward answers with the coin
  // fallback.
  if (!catalogue.is_array()) return pool;
  for (const Json& entry : catalogue) {
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number()) continue;
    if (!SkinAcquisition::daily_spin_allowed(entry)) continue;
    const int64_t id = engine::int_of(entry, "id");
    if (owns_whole(record, "owned", id)) continue;
    // A repeated id enters the pool once, with the name and rarity of its first eligible entry;
    // otherwise duplicates would raise its odds.
    if (std::find(taken.begin(), taken.end(), id) != taken.end()) continue;
    taken.push_back(id);
    const std::string rarity = engine::str_of(entry, "rarity", "klasik");
    pool.push_back(Json::object({{"id", id},
                                 {"name", engine::str_of(entry, "name")},
                                 {"rarity", rarity},
                                 {"weight", rarity_weight(rarity)}}));
  }
  return pool;
}

int SpinRewards::draw_index() {
  // The upper bound is the last valid ticket, since index_for_ticket rejects total_weight()
  // itself.
  return index_for_ticket(rng.randi_range(0, total_weight() - 1));
}

// Leaves the record untouched; spin() applies the result. It may draw from rng a second time, so
// the order of calls decides what a seeded generator yields.
Json SpinRewards::choose_reward(const Json& record, const Json& catalogue, int index) {
  char buf[200];
  if (index == COSTUME_SEGMENT) {
    std::vector<std::pair<std::string, std::string>> candidates;  // (slot:item, display name)
    for (const Catalog::Slot& slot : Catalog::SLOTS) {
      for (const CatalogItem& item : Catalog::items_for_slot(slot.id)) {
        if (item.id == "none") continue;
        // The same "slot:item" text is returned as the prize id and appended to "owned_items" by
        // spin(), so both places must keep this form.
        std::string key = std::string(slot.id) + ":" + item.id;
        if (!owns_text(record, "owned_items", key)) candidates.emplace_back(key, item.name);
      }
    }
    // Must come before the draw, whose upper bound would be -1 for an empty list. The message
    // spells out the amount, so it has to change together with COSTUME_FALLBACK.
    if (candidates.empty()) {
      return Json::object({{"kind", "coins"},
                           {"amount", COSTUME_FALLBACK},
                           {"message", "Semua kostum sudah dimiliki: +60 coin."}});
    }
    // Costumes are drawn with equal odds, whatever their price, unlike the skins below.
    const auto& pick = candidates[static_cast<size_t>(
        rng.randi_range(0, static_cast<int64_t>(candidates.size()) - 1))];
    std::snprintf(buf, sizeof buf, "Kostum %s! Coba di RUANG GANTI.", pick.second.c_str());
    return Json::object({{"kind", "costume"}, {"id", pick.first}, {"message", buf}});
  }
  if (index == SKIN_SEGMENT) {
    const Json pool = skin_pool(record, catalogue);
    int64_t total = 0;
    for (const Json& p : pool) total += p["weight"].get<int64_t>();
    // A rarity weighs at least 1, so a total of 0 means an empty pool.
    if (total <= 0) {
      return Json::object({{"kind", "coins"},
                           {"amount", SKIN_FALLBACK},
                           {"message", "Semua skin sudah dimiliki: +250 coin."}});
    }
    int64_t ticket = rng.randi_range(0, total - 1);
    for (const Json& p : pool) {
      // With pool weights 100, 10 and 1 the total is 111. Ticket 105 leaves 5 after the first skin
      // and -5 after the second, which wins.
      ticket -= p["weight"].get<int64_t>();
      if (ticket >= 0) continue;
      const std::string rarity = p["rarity"].get<std::string>();
      std::snprintf(buf, sizeof buf, "Skin %s (%s)!", p["name"].get<std::string>().c_str(),
                    upper(rarity).c_str());
      return Json::object(
          {{"kind", "skin"}, {"id", p["id"]}, {"rarity", rarity}, {"message", buf}});
    }
  }
  // An index outside the wheel pays 0 coins instead of reading past COINS.
  const int coins = (index >= 0 && index < 8) ? COINS[static_cast<size_t>(index)] : 0;
  std::snprintf(buf, sizeof buf, "Hore! +%d coin!", coins);
  return Json::object({{"kind", "coins"}, {"amount", coins}, {"message", buf}});
}

Json SpinRewards::spin(ProgressStore& store, const Json& catalogue, double now) {
  // Turns away a spin that starts while another is still being saved. Each exit after the flag is
  // set has to clear it, or later spins would be refused.
  if (_committing) return Json::object({{"ok", false}, {"message", "Spin masih diproses."}});
  if (!store.can_free_spin(now))
    return Json::object({{"ok", false}, {"message", "Tunggu spin gratis berikutnya."}});
  _committing = true;
  // Kept whole so a failed save can restore the prize, the time and the count in one step.
  Json before = store.data;
  Json staged = store.data;
  const int index = draw_index();
  Json prize = choose_reward(staged, catalogue, index);
  // The time is stored in the same record as the prize, so one save commits both or neither.
  staged["last_free_spin"] = now;
  staged["spin_count"] = engine::int_of(staged, "spin_count") + 1;
  const std::string kind = prize["kind"].get<std::string>();
  if (kind == "coins") {
    // The coin prize is a plain addition; a balance pushed past the maximum makes the save
    // refuse, which restores the record below.
    staged["coins"] = engine::int_of(staged, "coins") + prize["amount"].get<int64_t>();
  } else {
    const char* key = kind == "costume" ? "owned_items" : "owned";
    // A missing or damaged list is replaced by an empty one, because push_back needs an array.
    if (!staged[key].is_array()) staged[key] = Json::array();
    staged[key].push_back(prize["id"]);
  }
  // save_progress takes no record, so the staged copy has to be in the store before the call.
  store.data = std::move(staged);
  if (!store.save_progress()) {
    store.data = std::move(before);
    _committing = false;
    return Json::object(
        {{"ok", false}, {"message", "Gagal menyimpan. Hak spin tidak dipakai. Coba lagi."}});
  }
  _committing = false;
  Json result = Json::object({{"ok", true}, {"index", index}});
  // The prize carries neither "ok" nor "index", so copying its keys cannot overwrite the two set
  // above.
  for (auto it = prize.begin(); it != prize.end(); ++it) result[it.key()] = it.value();
  return result;
}

}  // namespace tumblo
