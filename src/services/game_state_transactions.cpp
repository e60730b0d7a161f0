// GameState: guarded transactions, wardrobe, profile, progress rules and the free spin.
#include <algorithm>
#include <cstdio>

#include "engine/core/scene_tree.hpp"
#include "engine/math/string_hash.hpp"
#include "src/core/wallet_migration_guard.hpp"
#include "src/services/game_state.hpp"

namespace tumblo {

using engine::Json;

// "token" has a label below but no key here, so balance answers 0 for it and can_afford false.
const std::map<std::string, std::string, std::less<>> GameState::CURRENCY_KEYS = {
    {"coin", "coins"}, {"diamond", "diamonds"}};
const std::map<std::string, std::string, std::less<>> GameState::CURRENCY_LABEL = {
    {"coin", "Koin"}, {"diamond", "Diamond"}, {"token", "Token"}};

namespace {

TxResult refuse(std::string message) {
  return TxResult{false, std::move(message), false, false};
}

// ok is true although nothing was bought: callers tell the case apart by `already`. It is answered
// before _commit, so there is no save, cooldown or signal.
TxResult already_owned() {
  return TxResult{true, "Sudah dimiliki.", false, true};
}

bool has_text(const Json& arr, std::string_view value) {
  if (!arr.is_array()) return false;
  for (const Json& v : arr)
    if (v.is_string() && v.get<std::string>() == value) return true;
  return false;
}

// Repairs as it reads: a missing or wrongly typed value is replaced by an empty array, so callers
// can push_back at once. The reference points into `record` itself.
Json& array_at(Json& record, const char* key) {
  if (!record.contains(key) || !record[key].is_array()) record[key] = Json::array();
  return record[key];
}

// `pattern` must hold exactly one %s. Results longer than 255 bytes are cut.
std::string format(const char* pattern, const std::string& a) {
  char buf[256];
  std::snprintf(buf, sizeof buf, pattern, a.c_str());
  return buf;
}

// Works on decoded code points, not UTF-8 bytes: the no-break, ideographic and U+2000 to U+200B
// spaces take several bytes each.
bool is_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x00A0 ||
         c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

Json race_result(int64_t coins) {
  return Json::object({{"coins", coins}, {"tokens", 0}});
}

}  // namespace

Json TxResult::to_json() const {
  Json j = Json::object({{"ok", ok}, {"message", message}});
  if (ignored) j["ignored"] = true;
  if (already) j["already"] = true;
  return j;
}

DataDB* GameState::data_db() const {
  // A catalogue given through set_data_db wins over the tree's own. Outside a tree and without one
  // the answer is null, which callers must handle.
  if (_db) return _db;
  return inside_tree() ? DataDB::get(*tree()) : nullptr;
}

// Every change is made on a copy, so a refusal inside `change` needs no undo. `change` must edit
// only the record it is given, since _store->data is overwritten by the copy afterwards.
TxResult GameState::_commit(const std::string& key,
                            const std::function<std::string(Json&)>& change) {
  const int64_t now = _now().ticks_msec();
  if (_tx_busy) return refuse("Transaksi sebelumnya masih diproses.");
  auto last = _tx_last.find(key);
  // With the last try at 1000 ms, one at 1200 is ignored (200 < 350) and one at 1350 runs. An
  // ignored try does not restart the wait.
  if (last != _tx_last.end() && now - last->second < TX_COOLDOWN_MS)
    return TxResult{false, "", true, false};
  _tx_busy = true;
  // Stamped before `change` runs, so a refused try starts the cooldown as well.
  _tx_last[key] = now;
  Json before = _store->data;
  Json staged = _store->data;
  std::string refusal = change(staged);
  if (!refusal.empty()) {
    _tx_busy = false;
    return refuse(std::move(refusal));
  }
  // Checked after every change, even one that leaves the balances alone, so an invalid balance is
  // never committed by this path.
  if (!WalletMigrationGuard::valid_balance(staged["coins"]) ||
      !WalletMigrationGuard::valid_balance(staged["diamonds"])) {
    _tx_busy = false;
    return refuse("Saldo tidak valid. Transaksi dibatalkan.");
  }
  // save writes _store->data, so the copy has to be in place first; `before` brings the old record
  // back if the write fails.
  _store->data = std::move(staged);
  if (!save()) {
    _store->data = std::move(before);
    _tx_busy = false;
    return refuse("Gagal menyimpan. Saldo tidak dipotong.");
  }
  // Cleared before the signals, so a listener that starts another transaction is not refused as
  // busy.
  _tx_busy = false;
  wallet_changed.emit();
  inventory_changed.emit();
  return TxResult{true, "", false, false};
}

int64_t GameState::balance(std::string_view currency) const {
  auto it = CURRENCY_KEYS.find(currency);
  return it == CURRENCY_KEYS.end() ? 0 : engine::int_of(data(), it->second, 0);
}

bool GameState::can_afford(std::string_view currency, int64_t amount) const {
  return CURRENCY_KEYS.count(currency) && amount >= 0 && balance(currency) >= amount;
}

bool GameState::owns_skin(int64_t id) const {
  // Entries that are not numbers are skipped rather than converted.
  for (const Json& v : engine::arr_of(data(), "owned"))
    if (v.is_number() && engine::to_int(v) == id) return true;
  return false;
}

TxResult GameState::buy_skin(int64_t id) {
  DataDB* db = data_db();
  // Without a catalogue the entry is empty, and the skin is refused as unknown.
  const Json entry = db ? db->skin(id) : Json::object();
  if (entry.empty()) return refuse("Skin tidak dikenal.");
  if (owns_skin(id)) return already_owned();
  if (!SkinAcquisition::can_buy(entry)) return refuse(SkinAcquisition::label(entry));
  // A currency or price of another kind is no price at all, not the default.
  const bool currency_is_text = !entry.contains("currency") || entry["currency"].is_string();
  const std::string currency = engine::str_of(entry, "currency", "coin");
  const bool price_is_number = !entry.contains("price") || entry["price"].is_number();
  const int64_t price = engine::int_of(entry, "price", 0);
  if (!currency_is_text || !CURRENCY_KEYS.count(currency) || !price_is_number || price < 0)
    return refuse("Harga skin tidak valid.");
  const std::string record_key = CURRENCY_KEYS.at(currency);
  const std::string label = CURRENCY_LABEL.at(currency);
  // The balance is read from the staged record, the same one that is charged. With 120 coins and a
  // price of 100, 20 are left and the id joins "owned" in the same save; with 80 the text names
  // both numbers and nothing changes.
  TxResult r = _commit("skin:" + std::to_string(id), [&](Json& rec) -> std::string {
    const int64_t have = engine::int_of(rec, record_key, 0);
    if (have < price) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s kurang. Butuh %lld, kamu punya %lld.", label.c_str(),
                    static_cast<long long>(price), static_cast<long long>(have));
      return buf;
    }
    rec[record_key] = have - price;
    array_at(rec, "owned").push_back(id);
    return "";
  });
  // _commit answers success with an empty message; the toast is added only then, so refusal texts
  // and the silent ignored answer pass through.
  if (r.ok) r.message = format("%s berhasil dibeli!", engine::str_of(entry, "name"));
  return r;
}

TxResult GameState::equip_skin(int64_t id) {
  if (!owns_skin(id)) return refuse("Skin belum dimiliki.");
  // Wearing it already counts as success, without a save, cooldown or signal.
  if (active_skin() == id) return TxResult{true, "", false, false};
  TxResult r = _commit("equip_skin:" + std::to_string(id), [&](Json& rec) -> std::string {
    rec["skin"] = id;
    return "";
  });
  // _commit announces wallet and inventory only; the profile change is announced here, after the
  // save.
  if (r.ok) profile_changed.emit();
  return r;
}

int64_t GameState::active_skin() const {
  // A record without a "skin" entry reads as skin 24.
  return engine::int_of(data(), "skin", 24);
}

HeroRecord GameState::active_hero() const {
  // The lookup is static, so it needs no catalogue service. An id without a hero gets the fixed
  // record below.
  if (auto hero = DataDB::hero_for_skin(active_skin())) return *hero;
  return HeroRecord{"Klasik", "cat", "Klasik", -1, -1, -1, "f3a34f", "assets/startup/mascot_24.png",
                    ""};
}

bool GameState::owns_item(std::string_view slot, std::string_view item) const {
  // "none" counts as owned in every slot; this is what lets unequip_item go through equip_item.
  if (item == "none") return true;
  return has_text(engine::arr_of(data(), "owned_items"),
                  std::string(slot) + ":" + std::string(item));
}

TxResult GameState::buy_item(std::string_view slot, std::string_view item) {
  const int64_t price = Catalog::item_price(slot, item);
  // A negative price marks an unknown slot or item; 0 is a valid price.
  if (price < 0) return refuse("Item tidak dikenal.");
  if (owns_item(slot, item)) return already_owned();
  const std::string pair = std::string(slot) + ":" + std::string(item);
  TxResult r = _commit("item:" + pair, [&](Json& rec) -> std::string {
    const int64_t coins = engine::int_of(rec, "coins", 0);
    if (coins < price) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "Coin kurang. Butuh %lld, kamu punya %lld.",
                    static_cast<long long>(price), static_cast<long long>(coins));
      return buf;
    }
    rec["coins"] = coins - price;
    array_at(rec, "owned_items").push_back(pair);
    return "";
  });
  if (r.ok) r.message = format("%s berhasil dibeli!", Catalog::item_name(slot, item));
  return r;
}

std::string GameState::equipped(std::string_view slot) const {
  return engine::str_of(engine::obj_of(data(), "outfit"), slot, "none");
}

TxResult GameState::equip_item(std::string_view slot, std::string_view item) {
  if (!owns_item(slot, item)) return refuse("Item belum dimiliki.");
  const std::string s(slot), i(item);
  // The key names slot and item, so the cooldown holds back only a repeat of the same choice, not
  // a quick change to another item.
  TxResult r = _commit("equip:" + s + ":" + i, [&](Json& rec) -> std::string {
    // A missing or damaged outfit is replaced by an empty one, in which the other slots read as
    // "none".
    if (!rec.contains("outfit") || !rec["outfit"].is_object()) rec["outfit"] = Json::object();
    rec["outfit"][s] = i;
    return "";
  });
  if (r.ok) profile_changed.emit();
  return r;
}

TxResult GameState::unequip_item(std::string_view slot) {
  return equip_item(slot, "none");
}

bool GameState::owns_emote(std::string_view id) const {
  return has_text(engine::arr_of(data(), "emotes_owned"), id);
}

TxResult GameState::buy_emote(std::string_view id) {
  if (owns_emote(id)) return already_owned();
  if (!Emotes::is_known(id)) return refuse("Emote tidak dikenal.");
  const EmoteEntry row = Emotes::info(id);
  TxResult r = _commit("emote:" + std::string(id), [&](Json& rec) -> std::string {
    const int64_t coins = engine::int_of(rec, "coins", 0);
    const int64_t diamonds = engine::int_of(rec, "diamonds", 0);
    char buf[96];
    // Both prices are checked before either is charged, coins first, so a player short of both is
    // told about the coins.
    if (coins < row.coins) {
      std::snprintf(buf, sizeof buf, "Koin kurang. Butuh %lld.", static_cast<long long>(row.coins));
      return buf;
    }
    if (diamonds < row.diamonds) {
      std::snprintf(buf, sizeof buf, "Diamond kurang. Butuh %lld.",
                    static_cast<long long>(row.diamonds));
      return buf;
    }
    rec["coins"] = coins - row.coins;
    rec["diamonds"] = diamonds - row.diamonds;
    array_at(rec, "emotes_owned").push_back(row.id);
    return "";
  });
  if (r.ok) r.message = format("Emote %s didapat!", row.label);
  return r;
}

std::string GameState::profile_name() {
  // The number is drawn on each call, even when a name is already stored, so every call advances
  // the generator.
  return _store->profile_name(static_cast<int>(_rng.randi_range(0, 9999)));
}

bool GameState::set_profile_name(std::string_view text) {
  std::u32string cps = engine::utf8_to_u32(text);
  size_t begin = 0, end = cps.size();
  while (begin < end && is_space(cps[begin])) ++begin;
  while (end > begin && is_space(cps[end - 1])) --end;
  // Trimming comes before the cut, so outer spaces do not use up the limit, which counts code
  // points, not bytes. A name with fewer than 3 left is rejected before the record is touched: "
  // Al  " trims to 2.
  cps = cps.substr(begin, std::min(end - begin, PROFILE_NAME_MAX));
  if (cps.size() < 3) return false;
  data()["profile_name"] = engine::u32_to_utf8(cps);
  const bool saved = save();
  profile_changed.emit();
  return saved;
}

bool GameState::is_unlocked(int index) const {
  // "unlocked" is a count while index starts at 0: a value of 5 opens indexes 0 to 4, and the
  // default of 1 opens just the first level.
  return index < engine::int_of(data(), "unlocked", 1);
}

int GameState::stars_for(int index) const {
  // Record keys start at 1, so level index 0 is stored under "1"; best_time uses the same keys.
  return static_cast<int>(
      engine::int_of(engine::obj_of(data(), "stars"), std::to_string(index + 1), 0));
}

double GameState::best_time(int index) const {
  return engine::num_of(engine::obj_of(data(), "best_times"), std::to_string(index + 1), -1.0);
}

int64_t GameState::world_stars(int world) const {
  const DataDB* db = data_db();
  if (!db) return 0;
  int64_t sum = 0;
  for (int i : db->levels_in_world(world)) sum += stars_for(i);
  return sum;
}

bool GameState::world_unlocked(int world) const {
  const DataDB* db = data_db();
  if (!db) return false;
  const std::vector<int> levels = db->levels_in_world(world);
  // The first level in the catalogue's list decides for the whole world.
  return !levels.empty() && is_unlocked(levels.front());
}

Json GameState::complete_level(int index, int stars, double seconds, int64_t replay_coins) {
  // Taken before anything is credited, so the answer is the balance's real growth, after any
  // clamping.
  const int64_t before = balance("coin");
  _store->quest_add("clear");
  // Replay coins are clamped too: an unclamped credit past the maximum would make every later
  // save refuse for the rest of the run.
  _store->_credit_reward_koin(replay_coins);
  _store->complete(index + 1, stars, seconds);
  wallet_changed.emit();
  progress_changed.emit();
  return race_result(balance("coin") - before);
}

Json GameState::complete_endless_stage(int64_t n) {
  if (n <= 0) return race_result(0);
  const int64_t before = balance("coin");
  _store->quest_add("clear");
  // Stage 10 pays 20 + 30 = 50 coins, and 25 + 20 = 45 experience below.
  _store->_credit_reward_koin(20 + 3 * n);
  Json& rec = data();
  // Replaying a lower stage never lowers the best.
  rec["endless_best"] = std::max(engine::int_of(rec, "endless_best", 0), n);
  _store->add_xp(25 + 2 * n);
  save();
  wallet_changed.emit();
  progress_changed.emit();
  return race_result(balance("coin") - before);
}

Json GameState::complete_daily_challenge(int64_t n) {
  if (n <= 0) return race_result(0);
  const std::string today = _store->today();
  // This early answer is the only one carrying "repeat"; it leaves the record, the quest count and
  // the experience untouched.
  if (engine::str_of(data(), "daily_challenge_day") == today) {
    Json r = race_result(0);
    r["repeat"] = true;
    return r;
  }
  const int64_t before = balance("coin");
  // The reward and the day mark are saved together, so a failed save rolls back both and the
  // challenge can still be rewarded today.
  TxResult tx = _commit("daily", [&](Json& rec) -> std::string {
    const int64_t coins = engine::int_of(rec, "coins", 0);
    const int64_t reward = 20 + 3 * n;
    // Comparing with the room left avoids adding past the maximum: 10 coins below it, stage 1's
    // reward of 23 fills the balance to exactly MAX_BALANCE.
    rec["coins"] =
        reward >= ProgressStore::MAX_BALANCE - coins ? ProgressStore::MAX_BALANCE : coins + reward;
    rec["daily_challenge_day"] = today;
    return "";
  });
  if (!tx.ok) return race_result(0);
  // Quest progress and experience come after the commit, so a refused or ignored one earns
  // neither; they need the second save below.
  _store->quest_add("clear");
  _store->add_xp(25 + 2 * n);
  save();
  progress_changed.emit();
  return race_result(balance("coin") - before);
}

// Changes the record in memory only; the counts reach the disk with a later save.
void GameState::register_death(int level) {
  Json& rec = data();
  rec["deaths"] = ProgressStore::add_count(engine::int_of(rec, "deaths", 0), 1);
  if (level >= 1000) return;
  if (!rec.contains("level_stats") || !rec["level_stats"].is_object())
    rec["level_stats"] = Json::object();
  Json& stats = rec["level_stats"];
  // Level index 4 is counted under "5", the numbering the stars use.
  const std::string key = std::to_string(level + 1);
  if (!stats.contains(key) || !stats[key].is_object())
    stats[key] = Json::object({{"clears", 0}, {"deaths", 0}});
  stats[key]["deaths"] = ProgressStore::add_count(engine::int_of(stats[key], "deaths", 0), 1);
}

Json GameState::claim_daily_gift() {
  if (!_store->gift_ready())
    return Json::object({{"ok", false}, {"message", "Hadiah hari ini sudah diambil."}});
  Json gift = _store->claim_gift();
  wallet_changed.emit();
  return Json::object({{"ok", !gift.empty()}, {"gift", gift}});
}

Json GameState::claim_quest(std::string_view id) {
  const int64_t units = _store->claim_quest(id);
  if (units > 0) wallet_changed.emit();
  return Json::object(
      {{"ok", units > 0}, {"coins", units * ProgressStore::TOKEN_RATE}, {"tokens", 0}});
}

Json GameState::claim_chest() {
  std::string message = _store->claim_chest();
  // The store's text doubles as the success flag: empty means no chest was claimed, and nothing is
  // announced.
  if (!message.empty()) {
    wallet_changed.emit();
    inventory_changed.emit();
  }
  return Json::object({{"ok", !message.empty()}, {"message", message}});
}

bool GameState::free_spin_ready() const {
  return _store->can_free_spin(_now().unix_time());
}

Json GameState::spin() {
  if (_tx_busy)
    return Json::object({{"ok", false}, {"message", "Transaksi sebelumnya masih diproses."}});
  // Shares the flag with _commit, so a transaction started while the spin runs is refused. The
  // spin itself has no cooldown.
  _tx_busy = true;
  const DataDB* db = data_db();
  static const Json no_skins = Json::array();
  Json result = _spinner->spin(*_store, db ? db->skins() : no_skins, _now().unix_time());
  // Cleared before the signals, as in _commit, so listeners can start a transaction.
  _tx_busy = false;
  if (engine::bool_of(result, "ok")) {
    wallet_changed.emit();
    inventory_changed.emit();
  }
  return result;
}

}  // namespace tumblo
