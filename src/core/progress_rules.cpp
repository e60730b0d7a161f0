// The progress rules of ProgressStore: level results, quests, the login gift, chests, experience.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "src/core/progress_store.hpp"

namespace tumblo {

using engine::Json;

namespace {

int64_t whole(const Json& record, const char* key) {
  return engine::int_of(record, key, 0);
}

// The reference points into record, so writes through it change the save data. A missing or
// wrongly typed value is replaced with an empty object.
Json& object_at(Json& record, const char* key) {
  if (!record.contains(key) || !record[key].is_object()) record[key] = Json::object();
  return record[key];
}

Json& array_at(Json& record, const char* key) {
  if (!record.contains(key) || !record[key].is_array()) record[key] = Json::array();
  return record[key];
}

bool array_has_text(const Json& arr, std::string_view text) {
  if (!arr.is_array()) return false;
  for (const Json& v : arr)
    if (v.is_string() && v.get<std::string>() == text) return true;
  return false;
}

bool array_has_whole(const Json& arr, int64_t value) {
  if (!arr.is_array()) return false;
  for (const Json& v : arr)
    if (v.is_number() && engine::to_int(v) == value) return true;
  return false;
}

Json& level_stats(Json& record, const std::string& key) {
  Json& stats = object_at(record, "level_stats");
  if (!stats.contains(key) || !stats[key].is_object())
    stats[key] = Json::object({{"clears", 0}, {"deaths", 0}});
  return stats[key];
}

}  // namespace

// A negative amount counts as zero, so a reward cannot take coins away. With a balance 10 below
// the maximum, a reward of 20 lands exactly on MAX_BALANCE.
void ProgressStore::_credit_reward_koin(int64_t amount) {
  const int64_t coins = whole(data, "coins");
  const int64_t add = std::max<int64_t>(amount, 0);
  // Balances never exceed the maximum, so the sum cannot overflow.
  data["coins"] = add >= MAX_BALANCE - coins ? MAX_BALANCE : coins + add;
}

std::string ProgressStore::_yesterday() const {
  return shift_date_text(today(), -1);
}

// Not a plain query: on a new date it resets the stored count, so it must run before that count is
// read or raised. The clamp keeps an out-of-range count from giving a negative remainder or more
// than the cap.
int64_t ProgressStore::level_tokens_left() {
  const std::string now = today();
  if (engine::str_of(data, "level_token_day") != now) {
    data["level_token_day"] = now;
    data["level_token_count"] = 0;
  }
  return LEVEL_TOKEN_CAP -
         std::clamp<int64_t>(whole(data, "level_token_count"), 0, LEVEL_TOKEN_CAP);
}

// Pays what the daily cap still allows, as koin: with 3 units left, a request for 5 gives 3 and
// credits 3 * TOKEN_RATE. Saving is left to the caller.
int64_t ProgressStore::add_level_tokens(int64_t units) {
  const int64_t left = level_tokens_left();
  const int64_t given = std::min(std::max<int64_t>(units, 0), left);
  data["level_token_count"] = add_count(whole(data, "level_token_count"), given);
  _credit_reward_koin(given * TOKEN_RATE);
  return given;
}

void ProgressStore::add_xp(int64_t amount) {
  data["xp"] = add_count(whole(data, "xp"), amount);
}

// Total experience at which a level starts: 0, 120, 480 and 1080 for levels 1 to 4. player_level
// inverts this formula, so the two must change together.
int64_t ProgressStore::level_xp(int64_t level) {
  return 120 * (level - 1) * (level - 1);
}

int64_t ProgressStore::player_level() const {
  const double xp = static_cast<double>(std::max<int64_t>(0, whole(data, "xp")));
  // With 480 experience the root of 4 is 2, giving level 3; 479 floors to 1 and is still level 2.
  return static_cast<int64_t>(std::floor(std::sqrt(xp / 120.0))) + 1;
}

double ProgressStore::xp_progress() const {
  const int64_t level = player_level();
  const int64_t base = level_xp(level);
  // At level 2 the span is 480 - 120 = 360, so 300 experience gives 180 / 360 = 0.5.
  const double span = static_cast<double>(std::max<int64_t>(1, level_xp(level + 1) - base));
  return std::clamp(static_cast<double>(whole(data, "xp") - base) / span, 0.0, 1.0);
}

int64_t ProgressStore::total_stars() const {
  int64_t sum = 0;
  const Json stars = engine::obj_of(data, "stars");
  for (const auto& [key, value] : stars.items()) sum = add_count(sum, engine::to_int(value));
  return sum;
}

void ProgressStore::complete(int level_number, int stars, double seconds) {
  const std::string key = std::to_string(level_number);
  Json& all_stars = object_at(data, "stars");
  // Read before the star entry is written below, since that entry is what marks a level as already
  // cleared. Three stars give 60 + 30 = 90 experience the first time and 20 + 30 = 50 on a replay.
  const bool first = !all_stars.contains(key);
  if (first) data["completed"] = add_count(whole(data, "completed"), 1);
  add_xp((first ? 60 : 20) + 10 * static_cast<int64_t>(stars));
  // The clear's coins are clamped like every other reward, so no clear can leave a balance that
  // every later save refuses.
  _credit_reward_koin(20);
  if (first) add_level_tokens(5);
  Json& stars_now = object_at(data, "stars");
  const int64_t old_stars = first ? 0 : engine::to_int(stars_now[key]);
  stars_now[key] = std::max<int64_t>(old_stars, stars);
  Json& times = object_at(data, "best_times");
  // 99999 stands for no time yet, so the minimum below takes a first clear's time when it is
  // shorter than that.
  const double old_time = times.contains(key) ? engine::to_num(times[key], 99999.0) : 99999.0;
  times[key] = std::min(old_time, seconds);
  // Clearing level 30 unlocks nothing further, and the outer maximum stops a replay of an early
  // level from locking later ones.
  data["unlocked"] = std::max<int64_t>(whole(data, "unlocked"), std::min(level_number + 1, 30));
  Json& stats = level_stats(data, key);
  stats["clears"] = add_count(engine::int_of(stats, "clears"), 1);
  save_progress();
}

// The "level:index" key, such as "3:7", makes a coin pay once per record. Nothing is written to
// disk here; the pick waits for a later save.
bool ProgressStore::collect_coin(int level_number, int index) {
  char key[48];
  std::snprintf(key, sizeof key, "%d:%d", level_number, index);
  Json& picked = object_at(data, "picked");
  if (picked.contains(key)) return false;
  picked[key] = true;
  _credit_reward_koin(1);
  return true;
}

namespace {

// Starts a new quest day when the local date changed.
void roll_quest_day(Json& data, const std::string& today) {
  // A date that differs in either direction starts a new day. Progress and claims are cleared
  // together, so finished but unclaimed quests of the old day are lost.
  if (engine::str_of(data, "quest_day") == today) return;
  data["quest_day"] = today;
  data["quest_progress"] = Json::object();
  data["quest_claimed"] = Json::array();
}

}  // namespace

void ProgressStore::quest_add(std::string_view id, int64_t amount) {
  // Without rolling first, the amount would join the old day's progress and be wiped by the next
  // roll.
  roll_quest_day(data, today());
  Json& progress = object_at(data, "quest_progress");
  const std::string key(id);
  progress[key] = add_count(engine::int_of(progress, key), amount);
}

// The rows are a detached snapshot, so editing them does not change the save, yet the call itself
// may start a new quest day in data.
Json ProgressStore::quests() {
  roll_quest_day(data, today());
  Json out = Json::array();
  const Json progress = engine::obj_of(data, "quest_progress");
  const Json claimed = engine::arr_of(data, "quest_claimed");
  for (const Quest& q : QUESTS) {
    Json row = Json::object();
    row["id"] = q.id;
    row["text"] = q.text;
    row["need"] = q.need;
    row["have"] = std::min(engine::int_of(progress, q.id), q.need);
    row["reward"] = q.reward;
    row["claimed"] = array_has_text(claimed, q.id);
    out.push_back(std::move(row));
  }
  return out;
}

bool ProgressStore::quest_ready() {
  for (const Json& q : quests())
    if (!q["claimed"].get<bool>() && q["have"].get<int64_t>() >= q["need"].get<int64_t>())
      return true;
  return false;
}

// Works from the rows of quests, which rolls the day first, so yesterday's finished quest cannot
// be claimed today. Returns reward units, not the koin credited, and 0 for an unknown, unfinished
// or already claimed quest.
int64_t ProgressStore::claim_quest(std::string_view id) {
  for (const Json& q : quests()) {
    if (q["id"].get<std::string>() != id) continue;
    if (q["claimed"].get<bool>() || q["have"].get<int64_t>() < q["need"].get<int64_t>()) return 0;
    array_at(data, "quest_claimed").push_back(std::string(id));
    const int64_t units = q["reward"].get<int64_t>();
    _credit_reward_koin(units * TOKEN_RATE);
    data["quests_done"] = add_count(whole(data, "quests_done"), 1);
    add_xp(15);
    save_progress();
    return units;
  }
  return 0;
}

bool ProgressStore::gift_ready() const {
  return engine::str_of(data, "gift_day") != today();
}

// claim_gift stores the step plus one, 1 to 7. If the last claim was today, this gives the step
// just taken; if yesterday, the next one, where 7 wraps to 0; after a gap it restarts at 0. Adding
// 7 keeps a negative stored streak from yielding a negative index.
int ProgressStore::gift_index() const {
  const std::string day = engine::str_of(data, "gift_day");
  const int64_t streak = whole(data, "gift_streak");
  if (day == today()) return static_cast<int>(((streak - 1) % 7 + 7) % 7);
  if (day == _yesterday()) return static_cast<int>((streak % 7 + 7) % 7);
  return 0;
}

Json ProgressStore::claim_gift() {
  if (!gift_ready()) return Json::object();
  // The step and the yesterday test both depend on the old gift_day, so that key must be
  // overwritten after them. login_streak grows past 7 while gift_streak cycles.
  const int step = gift_index();
  const int64_t coins = DAILY_GIFTS[static_cast<size_t>(step)];
  _credit_reward_koin(coins);
  const bool yesterday = engine::str_of(data, "gift_day") == _yesterday();
  const int64_t streak = yesterday ? add_count(whole(data, "login_streak"), 1) : 1;
  data["login_streak"] = streak;
  data["best_login_streak"] = std::max(whole(data, "best_login_streak"), streak);
  data["gift_streak"] = step + 1;
  data["gift_day"] = today();
  save_progress();
  return Json::object({{"coins", coins}, {"tokens", 0}});
}

int64_t ProgressStore::next_chest() const {
  const Json claimed = engine::arr_of(data, "chests");
  for (int64_t milestone : CHESTS)
    if (!array_has_whole(claimed, milestone)) return milestone;
  return -1;
}

// Claims one milestone per call, the first unclaimed in CHESTS order, so a player with stars for
// two chests needs two calls.
std::string ProgressStore::claim_chest() {
  const int64_t milestone = next_chest();
  if (milestone < 0 || total_stars() < milestone) return "";
  array_at(data, "chests").push_back(milestone);
  _credit_reward_koin(CHEST_COINS);
  bool wings = false;
  if (milestone == 45 && !array_has_text(engine::arr_of(data, "owned_items"), "wings:phoenix")) {
    array_at(data, "owned_items").push_back("wings:phoenix");
    wings = true;
  }
  save_progress();
  return wings ? "+400 Koin + Ridazov Avaru Dedar!" : "+400 Koin";
}

bool ProgressStore::can_free_spin(double now) const {
  return now - engine::num_of(data, "last_free_spin", 0.0) >= FREE_SPIN_INTERVAL;
}

std::string ProgressStore::profile_name(int random_0_9999) {
  std::string name = engine::str_of(data, "profile_name");
  if (!name.empty()) return name;
  char buf[32];
  // The caller's number is padded to four digits, so 42 gives "Pemain0042". Once stored, the name
  // is returned whatever number later calls pass.
  std::snprintf(buf, sizeof buf, "Pemain%04d", std::clamp(random_0_9999, 0, 9999));
  data["profile_name"] = buf;
  return buf;
}

}  // namespace tumblo
