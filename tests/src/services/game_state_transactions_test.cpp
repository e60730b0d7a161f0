/*
 * Runs GameState's purchases, equipping, profile names and reset against a Rig, whose clock the
 * tests move with later() and whose set() puts a value into the record without a transaction. A
 * typical test arranges balances, calls a transaction, then compares the returned TxResult with
 * the live record, the saved copy and r.order, a string that gains one letter per signal. A
 * refusal for lack of money starts the same per-key cooldown as a purchase, so a retry needs
 * later() first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "src/data/data_db.hpp"
#include "src/services/game_state.hpp"
#include "tests/engine/io/temp_dir.hpp"
#include "tests/src/services/game_state_rig.hpp"

namespace tumblo {
namespace {

using engine::Args;
using engine::FakeClock;
using engine::IoFaults;
using engine::IoOp;
using engine::Json;
using engine::testing::TempDir;

TEST(GameStateWallet, BalancesAndAffordability) {
  Rig r;
  r.set("diamonds", 7);
  struct Case {
    const char* currency;
    int64_t amount;
    int64_t balance;
    bool afford;
  };
  // Coins are left at the starting 100. The check is inclusive, so 100 passes and 101 fails, but a
  // negative amount is refused. Token and ruby read as 0 and fail even for an amount of 0.
  const Case cases[] = {{"coin", 100, 100, true}, {"coin", 101, 100, false},
                        {"coin", -1, 100, false}, {"diamond", 7, 7, true},
                        {"token", 0, 0, false},   {"ruby", 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currency);
    EXPECT_EQ(r.gs->balance(c.currency), c.balance);
    EXPECT_EQ(r.gs->can_afford(c.currency, c.amount), c.afford);
  }
  EXPECT_EQ(GameState::CURRENCY_LABEL.at("diamond"), "Diamond");
  EXPECT_EQ(GameState::CURRENCY_KEYS.at("coin"), "coins");
}

TEST(GameStateBuySkin, RefusalsAndPurchases) {
  struct Case {
    int64_t id;
    int64_t coins, diamonds;
    bool ok;
    const char* message;
    bool already;
    int64_t coins_after, diamonds_after;
  };
  // Rows run from catalogue refusals through short balances to purchases. Exact money is enough:
  // skin 2 costs 150, so 150 coins leave 0. Skin 27 is paid in diamonds, 300 minus 300, and the 5
  // coins stay untouched.
  const Case cases[] = {
      {999, 100, 0, false, "Skin tidak dikenal.", false, 100, 0},
      {24, 100, 0, true, "Sudah dimiliki.", true, 100, 0},
      {54, 100, 0, false, "Eksklusif Event", false, 100, 0},
      {60, 100, 0, false, "Belum tersedia", false, 100, 0},
      {70, 100, 0, false, "Harga skin tidak valid.", false, 100, 0},
      {71, 100, 0, false, "Harga skin tidak valid.", false, 100, 0},
      {72, 100, 0, false, "Harga skin tidak valid.", false, 100, 0},
      {73, 100, 0, false, "Harga skin tidak valid.", false, 100, 0},
      {74, 100, 0, false, "Harga skin tidak valid.", false, 100, 0},
      {27, 100, 20, false, "Diamond kurang. Butuh 300, kamu punya 20.", false, 100, 20},
      {2, 100, 0, false, "Koin kurang. Butuh 150, kamu punya 100.", false, 100, 0},
      {2, 150, 0, true, "Malam berhasil dibeli!", false, 0, 0},
      {27, 5, 300, true, "Dizo Kurir Kardus berhasil dibeli!", false, 5, 0},
      {3, 100, 0, true, "Gratis berhasil dibeli!", false, 100, 0},  // no price: free
  };
  for (const Case& c : cases) {
    // Skins 2 and 27 appear twice, so each row needs its own Rig; a shared one would carry over
    // the cooldown of the earlier row.
    Rig r;
    SCOPED_TRACE(c.id);
    r.set("coins", c.coins);
    r.set("diamonds", c.diamonds);
    TxResult t = r.gs->buy_skin(c.id);
    EXPECT_EQ(t.ok, c.ok);
    EXPECT_EQ(t.message, c.message);
    EXPECT_EQ(t.already, c.already);
    EXPECT_FALSE(t.ignored);
    EXPECT_EQ(r.gs->balance("coin"), c.coins_after);
    EXPECT_EQ(r.gs->balance("diamond"), c.diamonds_after);
    const bool bought = c.ok && !c.already;
    EXPECT_EQ(r.gs->owns_skin(c.id), c.ok);
    EXPECT_EQ(r.order, bought ? "wi" : "");
    if (bought) {
      EXPECT_EQ(r.saved()["coins"], c.coins_after);
      EXPECT_EQ(r.gs->active_skin(), 24);  // buying does not equip
    }
  }
}

TEST(GameStateCooldown, SameKeyWithinCooldownIsIgnoredEvenAfterARefusal) {
  Rig r;
  r.set("coins", 10);
  EXPECT_EQ(r.gs->buy_skin(2).message, "Koin kurang. Butuh 150, kamu punya 10.");
  r.set("coins", 1000);
  r.later(0.2);
  TxResult second = r.gs->buy_skin(2);
  EXPECT_FALSE(second.ok);
  EXPECT_TRUE(second.ignored);
  EXPECT_EQ(second.message, "");
  EXPECT_FALSE(r.gs->owns_skin(2));
  EXPECT_EQ(second.to_json(), Json::parse(R"({"ok":false,"message":"","ignored":true})"));
  // The ignored try at 200 ms must not restart the cooldown: this one comes only 150 ms after it,
  // yet goes through.
  r.later(0.15);  // 350 ms after the first try
  EXPECT_TRUE(r.gs->buy_skin(2).ok);
  EXPECT_EQ(r.signals(), 2);
}

TEST(GameStateCooldown, KeysAreIndependentAndOwnedSkinsStartNoCooldown) {
  Rig r;
  r.set("coins", 1000);
  EXPECT_TRUE(r.gs->buy_item("hat", "cap").ok);
  TxResult equip = r.gs->equip_item("hat", "cap");  // another key, right away
  EXPECT_TRUE(equip.ok);
  EXPECT_EQ(r.gs->equipped("hat"), "cap");
  // An owned skin answers at once without a transaction, so no cooldown starts for its key.
  EXPECT_TRUE(r.gs->buy_skin(30).ok);
  EXPECT_TRUE(r.gs->buy_skin(30).already);
  r.later(0.1);
  TxResult again = r.gs->buy_skin(30);
  EXPECT_TRUE(again.already);
  EXPECT_FALSE(again.ignored);
  // The cap was bought 100 ms ago, inside the cooldown of its key, yet ownership is looked at
  // first and the answer is not ignored.
  EXPECT_EQ(r.gs->buy_item("hat", "cap").to_json(),
            Json::parse(R"({"ok":true,"message":"Sudah dimiliki.","already":true})"));
}

TEST(GameStateCommit, BusyFlagTurnsAwayNestedTransactionsAndSpins) {
  Rig r;
  r.set("coins", 1000);
  TxResult inner, inner_spin_tx;
  Json inner_spin;
  // The callback edits the record it is handed, and its empty string lets the commit go on. The
  // nested calls run while the busy flag is up and change nothing: the final balance is 999, with
  // no price taken off.
  TxResult outer = r.gs->_commit("outer", [&](Json& rec) {
    EXPECT_TRUE(r.gs->tx_busy());
    inner = r.gs->buy_item("hat", "cap");
    inner_spin = r.gs->spin();
    rec["coins"] = 999;
    return std::string();
  });
  EXPECT_TRUE(outer.ok);
  EXPECT_EQ(inner.message, "Transaksi sebelumnya masih diproses.");
  EXPECT_EQ(inner_spin["message"], "Transaksi sebelumnya masih diproses.");
  EXPECT_FALSE(r.gs->tx_busy());
  EXPECT_EQ(r.gs->balance("coin"), 999);
}

TEST(GameStateCommit, InvalidBalancesAndFailedSavesKeepTheOldRecord) {
  struct Case {
    const char* what;
    Json coins;
    bool fail_save;
    const char* message;
  };
  // The first three rows fail the balance check: below zero, above the upper limit, not a whole
  // number. The last has a valid balance of 50, so it gets as far as writing the file.
  const Case cases[] = {
      {"negative", Json(-1), false, "Saldo tidak valid. Transaksi dibatalkan."},
      {"too big", Json(1000000000001LL), false, "Saldo tidak valid. Transaksi dibatalkan."},
      {"real", Json(10.5), false, "Saldo tidak valid. Transaksi dibatalkan."},
      {"save fails", Json(50), true, "Gagal menyimpan. Saldo tidak dipotong."},
  };
  for (const Case& c : cases) {
    Rig r;
    SCOPED_TRACE(c.what);
    const Json before = r.gs->data();
    engine::LogCapture log;
    // Armed just before the commit, so that no earlier write can use up the one failure.
    if (c.fail_save) IoFaults::fail_next(IoOp::Write);
    TxResult t = r.gs->_commit("k", [&](Json& rec) {
      rec["coins"] = c.coins;
      return std::string();
    });
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.message, c.message);
    EXPECT_EQ(r.gs->data(), before);
    EXPECT_EQ(r.signals(), 0);
    EXPECT_FALSE(r.gs->tx_busy());
    if (c.fail_save) {
      EXPECT_TRUE(log.contains("GameState: gagal menyimpan progres ke "));
    }
  }
}

TEST(GameStateCommit, BlockedStoreRefusesEveryPurchase) {
  Rig r;
  r.set("coins", 1000);
  // To the buyer a blocked store looks like a failed write: same message, and neither coins nor
  // skin change, although 1000 coins would cover the price of 150.
  r.gs->store().save_blocked = true;
  TxResult t = r.gs->buy_skin(2);
  EXPECT_EQ(t.message, "Gagal menyimpan. Saldo tidak dipotong.");
  EXPECT_EQ(r.gs->balance("coin"), 1000);
  EXPECT_FALSE(r.gs->owns_skin(2));
}

TEST(GameStateEquip, SkinsAndItems) {
  Rig r;
  EXPECT_EQ(r.gs->equip_skin(2).message, "Skin belum dimiliki.");
  TxResult same = r.gs->equip_skin(24);
  EXPECT_TRUE(same.ok);
  EXPECT_EQ(same.message, "");
  EXPECT_EQ(r.signals(), 0);  // the equipped skin: no transaction, save or signal
  EXPECT_TRUE(r.gs->equip_skin(17).ok);
  EXPECT_EQ(r.order, "wif");
  EXPECT_EQ(r.gs->active_skin(), 17);
  EXPECT_EQ(r.saved()["skin"], 17);
  EXPECT_EQ(r.gs->equip_item("hat", "cap").message, "Item belum dimiliki.");
  EXPECT_EQ(r.gs->buy_item("hat", "wings").message, "Item tidak dikenal.");
  r.set("coins", 30);
  EXPECT_EQ(r.gs->buy_item("hat", "cap").message, "Coin kurang. Butuh 40, kamu punya 30.");
  r.set("coins", 100);
  // The purchase refused at 30 coins started the cooldown for this hat, so wait it out before
  // trying again.
  r.later(1);
  TxResult bought = r.gs->buy_item("hat", "cap");
  EXPECT_EQ(bought.message, "Little Cap berhasil dibeli!");
  EXPECT_TRUE(r.gs->owns_item("hat", "cap"));
  // Ownership is kept per slot: the cap bought for hat is not owned under head. The item none
  // counts as owned without a purchase.
  EXPECT_FALSE(r.gs->owns_item("head", "cap"));
  EXPECT_TRUE(r.gs->owns_item("wings", "none"));
  EXPECT_EQ(r.gs->balance("coin"), 60);
  r.order.clear();
  EXPECT_TRUE(r.gs->equip_item("hat", "cap").ok);
  EXPECT_EQ(r.order, "wif");
  r.later(1);
  EXPECT_TRUE(r.gs->equip_item("hat", "cap").ok);  // equipping again is still a transaction
  // No wait is needed here, since unequipping does not fall under the cooldown that the equip just
  // started.
  EXPECT_TRUE(r.gs->unequip_item("hat").ok);
  EXPECT_EQ(r.gs->equipped("hat"), "none");
  r.gs->data()["outfit"].erase("trail");
  EXPECT_EQ(r.gs->equipped("trail"), "none");
}

TEST(GameStateEmotes, PricesAndOwnership) {
  Rig r;
  EXPECT_TRUE(r.gs->owns_emote("gg"));
  EXPECT_TRUE(r.gs->buy_emote("gg").already);
  EXPECT_EQ(r.gs->buy_emote("dance").message, "Emote tidak dikenal.");
  r.set("coins", 100);
  EXPECT_EQ(r.gs->buy_emote("cool").message, "Koin kurang. Butuh 300.");
  EXPECT_EQ(r.gs->buy_emote("crown").message, "Diamond kurang. Butuh 40.");
  r.set("coins", 300);
  r.set("diamonds", 40);
  r.later(1);
  EXPECT_EQ(r.gs->buy_emote("cool").message, "Emote Keren didapat!");
  EXPECT_EQ(r.gs->buy_emote("crown").message, "Emote Raja didapat!");
  EXPECT_EQ(r.gs->balance("coin"), 0);
  EXPECT_EQ(r.gs->balance("diamond"), 0);
  EXPECT_TRUE(r.gs->owns_emote("crown"));
}

TEST(GameStateHero, ActiveHeroAndFallback) {
  Rig r;
  EXPECT_EQ(r.gs->active_hero().id, "Dizo");
  // set() skips the ownership check, so even the event-only skin 54 can be active; it gives the
  // same hero as the starting skin.
  r.set("skin", 54);
  EXPECT_EQ(r.gs->active_hero().id, "Dizo");
  r.set("skin", 5);
  HeroRecord classic = r.gs->active_hero();
  EXPECT_EQ(classic.id, "Klasik");
  EXPECT_EQ(classic.label, "Klasik");
  EXPECT_EQ(classic.species, "cat");
  EXPECT_EQ(classic.color, "f3a34f");
  EXPECT_EQ(classic.portrait, "assets/startup/mascot_24.png");
}

TEST(GameStateProfile, GeneratedAndChangedNames) {
  Rig r;
  const std::string generated = r.gs->profile_name();
  ASSERT_EQ(generated.size(), 10u);
  EXPECT_TRUE(generated.starts_with("Pemain"));
  EXPECT_EQ(r.gs->profile_name(), generated);
  EXPECT_EQ(r.saved()["profile_name"], "");  // written with the next save
  // Trimming comes first and leaves ab, which is too short, so the old name stays and no signal is
  // sent.
  EXPECT_FALSE(r.gs->set_profile_name("  ab  "));
  EXPECT_EQ(r.gs->profile_name(), generated);
  EXPECT_EQ(r.profile, 0);
  // Trimmed, then cut to 16 characters: Kucing, a space, Ngebut, a space and Se make 6 + 1 + 6 + 1
  // + 2.
  EXPECT_TRUE(r.gs->set_profile_name("  Kucing Ngebut Sekali Banget "));
  EXPECT_EQ(r.gs->profile_name(), "Kucing Ngebut Se");
  EXPECT_EQ(r.saved()["profile_name"], "Kucing Ngebut Se");
  EXPECT_EQ(r.profile, 1);
  EXPECT_TRUE(r.gs->set_profile_name("Ñoño Ésta Ünica Señal"));  // characters, not bytes
  // The cut falls right after a space, and that space stays because trimming is done before
  // cutting, not after.
  EXPECT_EQ(r.gs->profile_name(), "Ñoño Ésta Ünica ");
  r.gs->store().save_blocked = true;
  // False here means that the save failed, not that the name was refused: the new name is in force
  // and the signal is still sent, the third one.
  EXPECT_FALSE(r.gs->set_profile_name("Rumi"));
  EXPECT_EQ(r.gs->profile_name(), "Rumi");  // kept in memory
  EXPECT_EQ(r.profile, 3);
}

TEST(GameStateProfile, SameSeedSameName) {
  Rig a, b;
  EXPECT_EQ(a.gs->profile_name(), b.gs->profile_name());
}

TEST(GameStateReset, AnnouncesAllFourSignals) {
  Rig r;
  r.gs->reset_progress_with_backup();
  EXPECT_EQ(r.order, "wipf");
}

TEST(GameStateService, FindsDataDBInTheTree) {
  TempDir dir;
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* gs = tree.root()->make_child<GameState>(Args({"--save-path=" + dir.file("p.json")}),
                                                tree.clock(), 1);
  EXPECT_EQ(gs->data_db(), nullptr);
  // Without a catalogue even the owned skin 24 is unknown, because the skin is looked up before
  // ownership.
  EXPECT_EQ(gs->buy_skin(24).message, "Skin tidak dikenal.");
  // Added after GameState and found all the same, so the null result from before must not be
  // remembered.
  auto* db = tree.root()->make_child<DataDB>();
  EXPECT_EQ(DataDB::get(tree), db);
  EXPECT_EQ(gs->data_db(), db);
  EXPECT_TRUE(gs->buy_skin(24).already);
  EXPECT_TRUE(gs->world_unlocked(0));
  EXPECT_FALSE(gs->world_unlocked(1));
}

}  // namespace
}  // namespace tumblo
