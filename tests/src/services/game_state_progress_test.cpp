/*
 * Plays through the progress rules of a game state: level clears, endless stages, the daily
 * challenge, deaths, quests, gifts, chests, experience and coin pickups. Each test builds its own
 * Rig, acts through GameState or its ProgressStore, and compares the reward returned with the
 * record in memory. Where saving or announcing matters, it also reads the file through saved() and
 * the signals through the order string. Rules tied to the date are reached by moving the fake
 * clock, not by waiting.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/services/game_state.hpp"
#include "tests/src/services/game_state_rig.hpp"

namespace tumblo {
namespace {

using engine::Json;

// The clamp test places balances just below this limit, so the room left is the whole reward that
// can still be paid.
constexpr int64_t MAX = ProgressStore::MAX_BALANCE;

// Sets 09:00 on a day of May 2024. The rig starts on the 10th, so 11 is the next local day, while
// smaller numbers move the clock back.
void go_to_day(Rig& r, int day) {
  r.clock.set_local_datetime({2024, 5, day, 9, 0, 0});
}

TEST(GameStateCompleteLevel, FirstClearWithTheDailyBonus) {
  Rig r("");
  // The level argument counts from 0 and the record's keys from 1, so level 0 is stored under "1".
  // The 45 coins are 20 for the clear and 25 for the first-clear bonus.
  Json result = r.gs->complete_level(0, 3, 42.5, 0);
  EXPECT_EQ(result, Json::parse(R"({"coins":45,"tokens":0})"));
  const Json& d = r.gs->data();
  EXPECT_EQ(d["xp"], 90);
  EXPECT_EQ(d["stars"], Json::parse(R"({"1":3})"));
  EXPECT_EQ(d["best_times"], Json::parse(R"({"1":42.5})"));
  EXPECT_EQ(d["unlocked"], 2);
  EXPECT_EQ(d["completed"], 1);
  EXPECT_EQ(d["level_stats"]["1"], Json::parse(R"({"clears":1,"deaths":0})"));
  EXPECT_EQ(r.order, "wp");
  EXPECT_EQ(r.saved()["stars"], d["stars"]);
  EXPECT_EQ(r.gs->stars_for(0), 3);
  EXPECT_DOUBLE_EQ(r.gs->best_time(0), 42.5);
  // A level without a recorded time answers -1, which no real time can be.
  EXPECT_DOUBLE_EQ(r.gs->best_time(1), -1.0);
  EXPECT_TRUE(r.gs->is_unlocked(1));
  EXPECT_FALSE(r.gs->is_unlocked(2));
  EXPECT_EQ(r.gs->store().quests()[0]["have"], 1);
}

TEST(GameStateCompleteLevel, ReplayKeepsTheBestAndPaysReplayCoins) {
  Rig r("");
  r.gs->complete_level(0, 3, 42.5, 0);
  // A replay pays the 20 for the clear and the 7 passed as the last argument, without the
  // first-clear bonus. Experience still grows by 30 a star, here 30 for one.
  Json later = r.gs->complete_level(0, 1, 50.0, 7);
  EXPECT_EQ(later["coins"], 27);
  EXPECT_EQ(r.gs->data()["xp"], 90 + 30);
  EXPECT_EQ(r.gs->stars_for(0), 3);
  EXPECT_DOUBLE_EQ(r.gs->best_time(0), 42.5);
  // Stars and time are kept apart: this run has fewer stars than the best but a shorter time, so
  // only the time is replaced.
  r.gs->complete_level(0, 2, 40.0, 0);
  EXPECT_DOUBLE_EQ(r.gs->best_time(0), 40.0);
  EXPECT_EQ(r.gs->data()["completed"], 1);
  EXPECT_EQ(r.gs->data()["level_stats"]["1"]["clears"], 3);
}

TEST(GameStateCompleteLevel, FirstClearBonusCapPerDay) {
  Rig r("");
  // Eight different levels are needed because the bonus belongs to a first clear. Each one uses 5
  // units of the day's allowance, worth 25 coins.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.gs->complete_level(i, 1, 30, 0)["coins"], 45) << i;
  EXPECT_EQ(r.gs->complete_level(8, 1, 30, 0)["coins"], 20);  // 8 × 5 units reach the cap of 40
  EXPECT_EQ(r.gs->store().level_tokens_left(), 0);
  // The next local day brings the allowance back, so a first clear pays 20 + 25 again.
  go_to_day(r, 11);
  EXPECT_EQ(r.gs->complete_level(9, 1, 30, 0)["coins"], 45);
}

TEST(GameStateCompleteLevel, LastLevelKeepsUnlockedAtThirty) {
  Rig r("");
  r.set("unlocked", 30);
  r.gs->complete_level(29, 3, 99, 0);
  // There is no level after index 29, so clearing it must not raise the count to 31.
  EXPECT_EQ(r.gs->data()["unlocked"], 30);
  EXPECT_EQ(r.gs->total_stars(), 3);
  EXPECT_EQ(r.gs->world_stars(4), 3);
  EXPECT_EQ(r.gs->world_stars(3), 0);
}

TEST(GameStateClamp, LevelCoinsAndPickupsNeverPassTheMaximum) {
  // A clear, its replay coins and coin pickups used to be plain additions: past 10^12 every
  // later save was refused for the rest of the run.
  Rig r("");
  r.set("coins", MAX - 5);
  // Without the limit this would pay 20 + 25 + 50 = 95. Only 5 fit, and the result reports the
  // coins really added, not the full reward.
  Json result = r.gs->complete_level(0, 3, 40, 50);
  EXPECT_EQ(r.gs->balance("coin"), MAX);
  EXPECT_EQ(result["coins"], 5);
  EXPECT_EQ(r.saved()["coins"], MAX);  // the clear's own save went through
  // The pickup is accepted and marked as taken although the full balance cannot grow.
  EXPECT_TRUE(r.gs->store().collect_coin(3, 0));
  EXPECT_EQ(r.gs->balance("coin"), MAX);
  EXPECT_TRUE(r.gs->save());
  r.set("coins", MAX - 10);
  EXPECT_EQ(r.gs->complete_endless_stage(5)["coins"], 10);
  r.set("coins", MAX - 1);
  r.later(1);
  EXPECT_EQ(r.gs->complete_daily_challenge(6)["coins"], 1);
  EXPECT_TRUE(r.gs->save());
}

TEST(GameStateEndless, StageRewardsAndNothingForZero) {
  Rig r("");
  const Json before = r.gs->data();
  // Zero stages must leave the record untouched and silent, not add an empty reward and announce
  // it.
  EXPECT_EQ(r.gs->complete_endless_stage(0), Json::parse(R"({"coins":0,"tokens":0})"));
  EXPECT_EQ(r.gs->data(), before);
  EXPECT_EQ(r.signals(), 0);
  EXPECT_EQ(r.gs->complete_endless_stage(4)["coins"], 32);
  EXPECT_EQ(r.gs->data()["xp"], 33);
  EXPECT_EQ(r.gs->data()["endless_best"], 4);
  // A shorter run is paid and announced like the first one, but the best stage does not go down.
  r.gs->complete_endless_stage(2);
  EXPECT_EQ(r.gs->data()["endless_best"], 4);
  EXPECT_EQ(r.order, "wpwp");
  EXPECT_EQ(r.saved()["endless_best"], 4);
}

TEST(GameStateDaily, OncePerLocalDay) {
  Rig r("");
  Json first = r.gs->complete_daily_challenge(6);
  EXPECT_EQ(first, Json::parse(R"({"coins":38,"tokens":0})"));
  // The daily challenge announces the inventory as well, unlike a level clear or an endless run,
  // which give "wp".
  EXPECT_EQ(r.order, "wip");
  EXPECT_EQ(r.gs->data()["daily_challenge_day"], "2024-05-10");
  EXPECT_EQ(r.gs->data()["xp"], 37);
  r.later(5);
  // The stored day equals the clock's day, so nothing is paid. The repeat flag tells this case
  // from a reward of zero.
  Json repeat = r.gs->complete_daily_challenge(6);
  EXPECT_EQ(repeat, Json::parse(R"({"coins":0,"tokens":0,"repeat":true})"));
  EXPECT_EQ(r.gs->data()["xp"], 37);
  // The repeat adds no quest progress either, so one day's challenge counts once.
  EXPECT_EQ(r.gs->store().quests()[0]["have"], 1);
  go_to_day(r, 11);
  EXPECT_EQ(r.gs->complete_daily_challenge(6)["coins"], 38);
  EXPECT_EQ(r.gs->complete_daily_challenge(0)["coins"], 0);
}

TEST(GameStateDaily, RefusedTransactionPaysNothing) {
  Rig r("");
  r.gs->store().save_blocked = true;
  // The result has no repeat flag, and the day stays unset, so the challenge is not used up by the
  // refused save.
  EXPECT_EQ(r.gs->complete_daily_challenge(6), Json::parse(R"({"coins":0,"tokens":0})"));
  EXPECT_EQ(r.gs->data()["daily_challenge_day"], "");
  EXPECT_EQ(r.gs->data()["xp"], 0);
}

TEST(GameStateDeaths, EndlessAndClassic) {
  Rig r("");
  // Index 1003 stands for an endless run: it adds to the total but gets no level_stats row. Index
  // 3 below is a classic level and is filed under "4".
  r.gs->register_death(1003);
  EXPECT_EQ(r.gs->data()["deaths"], 1);
  EXPECT_EQ(r.gs->data()["level_stats"], Json::object());
  r.gs->register_death(3);
  EXPECT_EQ(r.gs->data()["deaths"], 2);
  EXPECT_EQ(r.gs->data()["level_stats"]["4"], Json::parse(R"({"clears":0,"deaths":1})"));
  EXPECT_EQ(r.signals(), 0);
  EXPECT_EQ(r.saved()["deaths"], 0);  // not saved
}

TEST(GameStateQuests, ProgressClaimsAndTheDayRoll) {
  Rig r("");
  ProgressStore& s = r.gs->store();
  EXPECT_FALSE(s.quest_ready());
  // 25 is more than the quest needs, and have stops at 20. The unknown id in the next call is
  // ignored and adds no row.
  s.quest_add("coin", 25);
  s.quest_add("nonsense");
  Json rows = s.quests();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(
      rows[1],
      Json::parse(
          R"({"id":"coin","text":"Kumpulkan 20 koin","need":20,"have":20,"reward":10,"claimed":false})"));
  EXPECT_TRUE(s.quest_ready());
  // The reward of 10 is paid as 10 × 5 = 50 coins, which takes the starting 100 to 150. The second
  // claim and the unfinished "clear" quest are refused and do not move the wallet count.
  EXPECT_EQ(r.gs->claim_quest("coin"), Json::parse(R"({"ok":true,"coins":50,"tokens":0})"));
  EXPECT_EQ(r.gs->claim_quest("coin"), Json::parse(R"({"ok":false,"coins":0,"tokens":0})"));
  EXPECT_EQ(r.gs->claim_quest("clear")["ok"], false);
  EXPECT_EQ(r.gs->data()["quests_done"], 1);
  EXPECT_EQ(r.gs->data()["xp"], 15);
  EXPECT_EQ(r.gs->balance("coin"), 150);
  EXPECT_EQ(r.wallet, 1);
  go_to_day(r, 11);
  // The new day clears both the progress and the claimed mark, so the same quest can be earned
  // again.
  EXPECT_EQ(s.quests()[1]["have"], 0);
  EXPECT_EQ(s.quests()[1]["claimed"], false);
}

TEST(GameStateGift, StreaksAndTheCycle) {
  Rig r("");
  ProgressStore& s = r.gs->store();
  const int64_t gifts[] = {60, 50, 100};
  for (int day = 1; day <= 3; ++day) {
    go_to_day(r, day);
    EXPECT_TRUE(s.gift_ready());
    Json g = r.gs->claim_daily_gift();
    EXPECT_EQ(g["ok"], true);
    EXPECT_EQ(g["gift"]["coins"], gifts[day - 1]);
    EXPECT_EQ(g["gift"]["tokens"], 0);
    // The index still names the step just claimed. It moves on only when the day does.
    EXPECT_EQ(s.gift_index(), day - 1);
  }
  EXPECT_EQ(r.gs->claim_daily_gift(),
            Json::parse(R"({"ok":false,"message":"Hadiah hari ini sudah diambil."})"));
  go_to_day(r, 5);  // day 4 missed
  // A missed day sends the gift back to step 0 and the login streak back to 1, while the best
  // streak keeps its 3.
  EXPECT_EQ(s.gift_index(), 0);
  EXPECT_EQ(r.gs->claim_daily_gift()["gift"]["coins"], 60);
  EXPECT_EQ(r.gs->data()["login_streak"], 1);
  EXPECT_EQ(r.gs->data()["best_login_streak"], 3);
  for (int day = 6; day <= 12; ++day) {
    go_to_day(r, day);
    r.gs->claim_daily_gift();
  }
  // Days 5 to 11 were steps 1 to 7 (350 on the seventh); day 12 starts the cycle again.
  EXPECT_EQ(r.gs->data()["gift_streak"], 1);
  // The two streaks part here: the gift streak wraps after seven steps, while the login streak
  // goes on counting to 8.
  EXPECT_EQ(r.gs->data()["login_streak"], 8);
  EXPECT_EQ(r.gs->data()["best_login_streak"], 8);
  EXPECT_EQ(r.saved()["gift_day"], "2024-05-12");
}

TEST(GameStateGift, SeventhStepPaysThreeHundredFifty) {
  Rig r("");
  // A claim dated the day before the rig's clock continues the streak, so six claimed steps lead
  // to index 6, the seventh gift.
  r.set("gift_day", "2024-05-09");
  r.set("gift_streak", 6);
  EXPECT_EQ(r.gs->store().gift_index(), 6);
  EXPECT_EQ(r.gs->claim_daily_gift()["gift"]["coins"], 350);
}

// Spreads a star total over levels from "1" upwards, three to a level with the rest on the last. A
// total of 44 gives fourteen levels of 3 and one of 2, and 0 gives an empty object.
Json stars_for_total(int total) {
  Json s = Json::object();
  for (int level = 1; total > 0; ++level, total -= 3) s[std::to_string(level)] = std::min(3, total);
  return s;
}

TEST(GameStateChests, MilestonesInOrderAndThePhoenixWings) {
  Rig r("");
  r.set("stars", stars_for_total(44));
  r.set("chests", Json::array({15, 30}));
  // With 15 and 30 already claimed the next milestone is 45, one star out of reach, so the claim
  // is refused without a signal.
  EXPECT_EQ(r.gs->store().next_chest(), 45);
  EXPECT_EQ(r.gs->claim_chest(), Json::parse(R"({"ok":false,"message":""})"));
  EXPECT_EQ(r.signals(), 0);
  r.set("stars", stars_for_total(45));
  EXPECT_EQ(r.gs->claim_chest(),
            Json::parse(R"({"ok":true,"message":"+400 Koin + Ridazov Avaru Dedar!"})"));
  EXPECT_EQ(r.order, "wi");
  EXPECT_EQ(r.gs->balance("coin"), 500);
  EXPECT_TRUE(r.gs->owns_item("wings", "phoenix"));

  // Here the item is owned from the start: the 45 chest pays only its coins and adds no second
  // entry. All six chests can be claimed back to back, lowest first.
  Rig owned("");
  owned.set("stars", stars_for_total(90));
  owned.set("owned_items", Json::array({"wings:phoenix"}));
  const int64_t order[] = {15, 30, 45, 60, 75, 90};
  for (int64_t m : order) {
    EXPECT_EQ(owned.gs->store().next_chest(), m);
    EXPECT_EQ(owned.gs->claim_chest()["message"], "+400 Koin");
  }
  // -1 means that no milestone is left.
  EXPECT_EQ(owned.gs->store().next_chest(), -1);
  EXPECT_EQ(owned.gs->claim_chest()["ok"], false);
  EXPECT_EQ(owned.gs->data()["owned_items"], Json::array({"wings:phoenix"}));
}

TEST(GameStateLevel, ExperienceThresholds) {
  Rig r("");
  struct Case {
    int64_t xp, level;
    double progress;
  };
  // Level n starts at 120 × (n - 1)² experience: 120, 480, then 1920 for level 5 and 3000 for
  // level 6. Progress is the share of the current level, so 300 gives (300 - 120) / (480 - 120) =
  // 0.5.
  const Case cases[] = {{0, 1, 0.0},   {119, 1, 119.0 / 120.0}, {120, 2, 0.0},
                        {300, 2, 0.5}, {479, 2, 359.0 / 360.0}, {480, 3, 0.0},
                        {1920, 5, 0.0}};
  for (const Case& c : cases) {
    r.set("xp", c.xp);
    EXPECT_EQ(r.gs->player_level(), c.level) << c.xp;
    EXPECT_NEAR(r.gs->xp_progress(), c.progress, 1e-12) << c.xp;
  }
  EXPECT_EQ(ProgressStore::level_xp(6), 3000);
}

TEST(GameStatePickups, ClassicCoinsArePaidOnce) {
  Rig r("");
  EXPECT_TRUE(r.gs->store().collect_coin(3, 0));
  EXPECT_FALSE(r.gs->store().collect_coin(3, 0));
  // The key is the level and coin as passed, without the shift by one used for stars.
  EXPECT_EQ(r.gs->data()["picked"], Json::parse(R"({"3:0":true})"));
  EXPECT_EQ(r.gs->balance("coin"), 101);
  // A pickup changes memory only, so the file still holds the starting 100 until the next save.
  EXPECT_EQ(r.saved()["coins"], 100);
}

}  // namespace
}  // namespace tumblo
