/*
 * Covers the free spin: when it is ready, what a failed save leaves behind, and the prize given
 * when no skin can be chosen. Time passes only through the rig's clock.
 */
#include <gtest/gtest.h>

#include "src/services/game_state.hpp"
#include "tests/src/services/game_state_rig.hpp"

namespace tumblo {
namespace {

using engine::Json;

TEST(GameStateSpin, FreeSpinEveryTwentyFourHours) {
  Rig r("");
  EXPECT_TRUE(r.gs->free_spin_ready());  // a fresh record has never spun
  Json first = r.gs->spin();
  ASSERT_EQ(first["ok"], true);
  EXPECT_EQ(r.order, "wi");
  EXPECT_FALSE(r.gs->tx_busy());
  EXPECT_EQ(r.saved()["spin_count"], 1);
  EXPECT_DOUBLE_EQ(r.gs->data()["last_free_spin"].get<double>(), r.clock.unix_time());
  EXPECT_FALSE(r.gs->free_spin_ready());
  // One second short of 24 hours (86400 s) is still refused, and the next second opens it.
  r.later(86399);
  EXPECT_EQ(r.gs->spin(),
            Json::parse(R"({"ok":false,"message":"Tunggu spin gratis berikutnya."})"));
  EXPECT_EQ(r.order, "wi");
  r.later(1);
  EXPECT_TRUE(r.gs->free_spin_ready());
  EXPECT_EQ(r.gs->spin()["ok"], true);  // no per-key cooldown: the 24 hours are the limit
  EXPECT_EQ(r.gs->data()["spin_count"], 2);
}

TEST(GameStateSpin, FailedSaveKeepsTheSpin) {
  Rig r("");
  r.gs->store().save_blocked = true;
  const Json before = r.gs->data();
  EXPECT_EQ(r.gs->spin()["message"], "Gagal menyimpan. Hak spin tidak dipakai. Coba lagi.");
  // The whole record must match, so neither the spin count nor the time of the last spin has
  // moved.
  EXPECT_EQ(r.gs->data(), before);
  EXPECT_EQ(r.signals(), 0);
  EXPECT_TRUE(r.gs->free_spin_ready());
  r.gs->store().save_blocked = false;
  EXPECT_EQ(r.gs->spin()["ok"], true);
}

TEST(GameStateSpin, WithoutACatalogueTheSkinPrizeFallsBackToCoins) {
  Rig r(catalog("skins_object"));
  // The spinner is asked directly, so the result does not depend on a random draw.
  EXPECT_EQ(r.gs->spinner().choose_reward(r.gs->data(), r.db.skins(), 7)["amount"], 250);
}

}  // namespace
}  // namespace tumblo
