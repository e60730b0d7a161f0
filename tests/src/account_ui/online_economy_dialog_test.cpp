// The server wallet dialog: its list, item panel, shortage, outcome and history texts as tables,
// and the dialog opened from the shop screen against the account double: loading, filters, buy,
// equip with the appearance refresh, an undeletable journal and the history pages.

#include "src/ui/account/online_economy_dialog.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "src/shell/arena_link.hpp"
#include "src/ui/account/economy_model.hpp"
#include "tests/src/account_ui/service_dialog_rig.hpp"

namespace {

using engine::Json;
using engine::Vec2;
using tumblo::OnlineEconomyDialog;
using tumblo::test::in;
using tumblo::test::label_text;
using tumblo::test::ServiceDialogRig;
using tumblo::test::service_fixture;
using tumblo::test::shown;
namespace economy = tumblo::economy;

// Checks the wallet's list, panel and history texts as functions over JSON, then drives the dialog
// from the shop screen against scripted service answers. Choosing a row sets the preview and
// decides which buttons work. Buying passes a balance check and a confirmation, while equipping
// and unequipping are sent at once. The service answers an action with a whole new snapshot plus
// an outcome. The dialog takes that snapshot over once the journal is deleted, and until then the
// same command stays available for Retry. A counting arena link shows how often the worn look is
// refreshed.
TEST(EconomyRules, CategoriesBalanceAndTexts) {
  struct Cat {
    const char* slot;
    int category;
  };
  for (const Cat& c : {Cat{"skin", 1}, Cat{"hat", 2}, Cat{"body", 2}, Cat{"glasses", 2},
                       Cat{"head", 2}, Cat{"wings", 3}, Cat{"backpack", 3}, Cat{"profile_frame", 3},
                       Cat{"trail", 4}, Cat{"jump_fx", 4}, Cat{"victory_animation", 4},
                       Cat{"elimination_effect", 4}, Cat{"emote", 5}}) {
    // The slot must match its own category and none of the other four; category 0 stands for no
    // filter and takes them all.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(economy::in_category(c.slot, k), k == c.category) << c.slot << k;
    EXPECT_TRUE(economy::in_category(c.slot, 0));
  }
  EXPECT_FALSE(economy::in_category("banner", 3));
  // Thousands are grouped with dots. An empty or null wallet gives the "not loaded" text, so a
  // missing wallet is not mistaken for a balance of 0.
  EXPECT_EQ(economy::balance_line({{"coins", 1200000}, {"diamonds", 40}}),
            "Koin QEV 1.200.000   ·   Diamond QEV 40");
  EXPECT_EQ(economy::balance_line(Json::object()), "Saldo QEV belum dimuat");
  EXPECT_EQ(economy::balance_line(nullptr), "Saldo QEV belum dimuat");
  // The item names its currency in the singular ("coin") while the wallet key is plural ("coins"),
  // so the two have to be mapped and cannot be compared directly.
  const Json hat = {{"name", "Mahkota"}, {"price", 50}, {"currency", "coin"}};
  // An empty text means the purchase can go ahead: 40 against a price of 50 is short, and exactly
  // 50 is enough.
  EXPECT_EQ(economy::shortage_text({{"coins", 40}}, hat), "Saldo Koin QEV kurang.");
  EXPECT_EQ(economy::shortage_text({{"coins", 50}}, hat), "");
  // Just the item's own currency counts. The 999 coins do not help when the price is 5 diamonds
  // and the wallet holds 1.
  EXPECT_EQ(economy::shortage_text({{"coins", 999}, {"diamonds", 1}},
                                   {{"price", 5}, {"currency", "diamond"}}),
            "Saldo Diamond QEV kurang.");
  EXPECT_EQ(economy::purchase_text(hat), "Mahkota  ·  50 Koin");
  // Without an available flag, shop items are on sale and gacha items are not. An explicit flag
  // overrides this in both directions.
  EXPECT_TRUE(economy::available({{"acquisition", "shop"}}));
  EXPECT_FALSE(economy::available({{"acquisition", "gacha"}}));
  EXPECT_TRUE(economy::available({{"acquisition", "gacha"}, {"available", true}}));
  EXPECT_FALSE(economy::available({{"acquisition", "shop"}, {"available", false}}));
  struct Outcome {
    const char* outcome;
    const char* text;
  };
  // "claimed" belongs to the live service dialog and gets the same fallback here as an empty
  // outcome.
  for (const Outcome& o : {Outcome{"purchased", "Pembelian berhasil."},
                           Outcome{"equipped", "Kosmetik dipakai."},
                           Outcome{"unequipped", "Kosmetik dilepas."},
                           Outcome{"insufficient_balance", "Saldo QEV kurang."},
                           Outcome{"exclusive_item", "Item memiliki jalur perolehan eksklusif."},
                           Outcome{"already_owned", "Item sudah dimiliki."},
                           Outcome{"item_unavailable", "Item sedang tidak dijual."},
                           Outcome{"not_owned", "Item belum dimiliki."},
                           Outcome{"operation_conflict", "ID transaksi sudah digunakan untuk aksi berbeda."},
                           Outcome{"claimed", "Transaksi ditolak."}, Outcome{"", "Transaksi ditolak."}})
    EXPECT_EQ(economy::outcome_text(o.outcome), o.text) << o.outcome;
  const Json catalog = {{"hat:beanie", {{"name", "Kupluk"}}}};
  // Amounts carry their sign, and zero is written as +0. The item name comes from the catalog.
  EXPECT_EQ(economy::history_row({{"id", "tx-2"}, {"action", "purchase"}, {"item_id", "hat:beanie"},
                                  {"coins_delta", -30}, {"diamonds_delta", 0}}, catalog),
            "#tx-2  purchase  Kupluk  ·  Koin -30  /  Diamond +0\n");
  // A number works as the id, an item missing from the catalog shows its raw id, and the
  // fractional 1.5 reads as 0.
  EXPECT_EQ(economy::history_row({{"id", 7}, {"action", "grant"}, {"item_id", "x:y"},
                                  {"coins_delta", 5}, {"diamonds_delta", 1.5}}, catalog),
            "#7  grant  x:y  ·  Koin +5  /  Diamond +0\n");
  // A null item leaves its place empty, and missing amounts read as 0.
  EXPECT_EQ(economy::history_row({{"id", "t"}, {"action", "grant"}, {"item_id", nullptr}}, catalog),
            "#t  grant    ·  Koin +0  /  Diamond +0\n");
}

TEST(EconomyRules, ItemPanelTable) {
  const Json snap = service_fixture("economy_snapshot.json");
  const Json& cat = snap["catalog"];
  struct Case {
    const char* id;
    bool busy, pending;
    bool buy, equip, unequip, retry;
    const char* description;
    int skin;
    Json outfit;
  };
  const Json worn = {{"hat", "beanie"}};
  // The preview starts from the equipped look, skin 24 with the beanie, and changes just the
  // chosen slot. The crown replaces the beanie, the wings are added beside it, and an emote
  // changes nothing. The second line of the description is the price for an item on sale and the
  // rarity otherwise. While busy no action button works. A pending command blocks buying and
  // enables Retry, unless the dialog is busy as well.
  const Case cases[] = {
      {"", false, false, false, false, false, false, "Pilih kosmetik untuk melihat detail.", 24, worn},
      {"skin:24", false, false, false, false, false, false, "Dizo Jersey · Sedang dipakai\nBIASA", 24, worn},
      {"skin:30", false, false, true, false, false, false, "Momo Jersey · Shop\n1200 Koin", 30, worn},
      {"hat:beanie", false, false, false, false, true, false, "Kupluk · Sedang dipakai\nBIASA", 24, worn},
      {"hat:crown", false, false, true, false, false, false, "Mahkota · Shop\n50 Koin", 24, {{"hat", "crown"}}},
      {"wings:angel", false, false, false, false, false, false, "Sayap Malaikat · Eksklusif Gacha\nMITOS", 24,
       {{"hat", "beanie"}, {"wings", "angel"}}},
      {"emote:honk", false, false, false, false, true, false, "Klakson Bebek · Sedang dipakai\nBIASA", 24, worn},
      {"trail:polaris", false, false, false, false, false, false, "Jejak Polaris · Eksklusif Event\nLEGENDA", 24,
       {{"hat", "beanie"}, {"trail", "polaris"}}},
      {"hat:crown", true, false, false, false, false, false, "Mahkota · Shop\n50 Koin", 24, {{"hat", "crown"}}},
      {"hat:crown", false, true, false, false, false, true, "Mahkota · Shop\n50 Koin", 24, {{"hat", "crown"}}},
      {"hat:crown", true, true, false, false, false, false, "Mahkota · Shop\n50 Koin", 24, {{"hat", "crown"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + (c.busy ? " busy" : "") + (c.pending ? " pending" : ""));
    const economy::ItemPanel p = economy::ItemPanel::of(snap, cat, c.id, c.busy, c.pending);
    EXPECT_EQ(p.buy, c.buy);
    EXPECT_EQ(p.equip, c.equip);
    EXPECT_EQ(p.unequip, c.unequip);
    EXPECT_EQ(p.retry, c.retry);
    // Trying on depends on having a selection alone, so it stays possible while busy or with a
    // command pending.
    EXPECT_EQ(p.try_on, std::string(c.id) != "");
    EXPECT_EQ(p.description, c.description);
    EXPECT_EQ(p.skin, c.skin);
    EXPECT_EQ(p.outfit, c.outfit);
  }
  // Owned but not worn: "Pakai"; nothing loaded: nothing.
  Json other = snap;
  // Wearing the crown leaves the beanie owned but not worn, the one state in which it can be
  // equipped.
  other["equipped"]["hat"] = "hat:crown";
  other["inventory"].push_back("hat:crown");
  EXPECT_TRUE(economy::ItemPanel::of(other, cat, "hat:beanie", false, false).equip);
  EXPECT_FALSE(economy::ItemPanel::of(Json::object(), cat, "hat:crown", false, false).buy);
  // With no snapshot and no catalog the preview still needs a hero, so the skin falls back to 24.
  EXPECT_EQ(economy::ItemPanel::of(Json::object(), Json::object(), "x", false, false).skin, 24);
}

/// The arena client's stand-in: counts appearance refreshes.
class CountingArenaLink final : public engine::Node, public tumblo::ArenaLink {
 public:
  // The node takes the interface's own NODE_NAME, because the link is looked up in the tree by
  // that name.
  CountingArenaLink() : engine::Node(std::string(NODE_NAME)) {}
  int refreshes = 0;
  bool is_online() const override { return true; }
  bool uses_account_cosmetics() const override { return true; }
  bool ranked_server() const override { return false; }
  void request_arena_leaderboard() override {}
  engine::Signal<Json>& leaderboard_signal() override { return _board; }
  engine::Signal<std::string>& state_signal() override { return _state; }
  void refresh_verified_appearance() override { ++refreshes; }

 private:
  // The interface returns its signals by reference, so they have to be members that live as long
  // as the link.
  engine::Signal<Json> _board;
  engine::Signal<std::string> _state;
};

struct EconomyRig : ServiceDialogRig {
  using ServiceDialogRig::ServiceDialogRig;
  Json snap = service_fixture("economy_snapshot.json");
  void serve(const Json& body, int status = 200) { svc.can("GET /v1/game/economy", status, body, true); }
  // Returns null if the dialog did not open. Otherwise it waits for the first load to end, whether
  // that load succeeds or fails.
  OnlineEconomyDialog* open() {
    engine::Node* s = screen("shop");
    press(in(s, "QevShopButton"));
    frames(0.2);
    auto* d = in<OnlineEconomyDialog>(s, OnlineEconomyDialog::NODE_NAME);
    if (d) settle([&] { return !d->busy(); });
    return d;
  }
  // Rows are named after the item id, so the lookup does not depend on the list order or on the
  // current filter texts.
  void choose(OnlineEconomyDialog* d, const std::string& id) {
    auto* row = in(d, "Item_" + id);
    ASSERT_NE(row, nullptr) << id;
    press(row);
  }
  // Collects the captions from top to bottom and skips hidden buttons, so the result is what the
  // player sees after filtering.
  std::vector<std::string> rows(OnlineEconomyDialog* d) {
    std::vector<std::string> out;
    for (const auto& c : in<engine::Node>(d, "List")->children())
      if (auto* b = dynamic_cast<engine::Button*>(c.get()); b && b->visible()) out.push_back(b->text());
    return out;
  }
  CountingArenaLink* counting_link() {
    // An existing link under the root is freed first; otherwise a lookup by name could still reach
    // it and the counter would stay at 0. The tree owns the new link, and the returned pointer is
    // valid while it stays there.
    if (engine::Node* old = tree.root()->get_node(tumblo::ArenaLink::NODE_NAME)) old->free_now();
    return tree.root()->add_child(std::make_unique<CountingArenaLink>());
  }
};

TEST(OnlineEconomyDialogScreen, SignedOutShowsTheNotice) {
  EconomyRig r({1280, 720}, false);
  engine::Node* s = r.screen("shop");
  r.press(in(s, "QevShopButton"));
  r.frames(0.3);
  EXPECT_EQ(r.alert_text(), "Masuk ke QEV Account untuk melihat saldo, riwayat, dan inventaris online.");
  EXPECT_EQ(in<OnlineEconomyDialog>(s, OnlineEconomyDialog::NODE_NAME), nullptr);
}

TEST(OnlineEconomyDialogScreen, ListFiltersAndPanelWithPictures) {
  for (Vec2 size : {Vec2(1280, 720), Vec2(720, 1280)}) {
    const std::string w = std::to_string(int(size.x));
    EconomyRig r(size);
    r.serve(r.snap);
    OnlineEconomyDialog* d = r.open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->status(), "Saldo dan inventaris akun QEV.");
    EXPECT_EQ(label_text(d, "Balance"), "Koin QEV 1.200.000   ·   Diamond QEV 40");
    // An owned item is marked "Dimiliki"; the others show the raw way of getting them, such as
    // "shop".
    EXPECT_EQ(r.rows(d).size(), 8u);
    EXPECT_EQ(r.rows(d)[0], "Dizo Jersey · Dimiliki");
    EXPECT_EQ(r.rows(d)[1], "Momo Jersey · shop");
    EXPECT_EQ(label_text(d, "Description"), "Pilih kosmetik untuk melihat detail.");
    // With nothing selected there is no item to act on, and with nothing pending there is nothing
    // to retry.
    for (const char* b : {"Buy", "Equip", "Unequip", "Try", "Retry"}) EXPECT_TRUE(in(d, b)->disabled()) << b;
    r.choose(d, "hat:crown");
    EXPECT_EQ(d->selected(), "hat:crown");
    EXPECT_EQ(label_text(d, "Description"), "Mahkota · Shop\n50 Koin");
    EXPECT_FALSE(in(d, "Buy")->disabled());
    EXPECT_FALSE(in(d, "Try")->disabled());
    // The preview already wears the crown in place of the equipped beanie, before anything is
    // bought.
    EXPECT_EQ(d->preview()->outfit(), (Json{{"hat", "crown"}}));
    ASSERT_TRUE(r.dialog_shot("economy_" + w));
    {
      // Item rows are tall touch targets: 44 px below its top the first row still shows its
      // warm face, not the list's cool background.
      auto* list = in<engine::Control>(d, "List");
      ASSERT_NE(list, nullptr);
      const engine::Rect2 row = list->global_rect();
      // r.last is the picture taken by the dialog_shot() call above, so that call has to come
      // first.
      const engine::Color p = r.last.get_pixel(static_cast<int>(row.position.x + 24),
                                               static_cast<int>(row.position.y + 44));
      EXPECT_GT(p.r, p.b + 0.03) << w << ": " << p.r << "," << p.g << "," << p.b;
    }
    const engine::Rect2 rect = d->global_rect();
    EXPECT_GE(rect.position.x, 0);
    EXPECT_LE(rect.end().x, size.x);
    EXPECT_GE(rect.position.y, 0);
    EXPECT_LE(rect.end().y, size.y);
    // Filters: a category, a rarity and owned only, each rebuilding the list.
    auto* category = in<engine::OptionButton>(d, "Category");
    // The choice is made and its signal emitted by hand. The check button below needs no such
    // step, since set_pressed() alone already rebuilds the list.
    category->select(2);
    category->item_selected.emit(2);
    EXPECT_EQ(r.rows(d), (std::vector<std::string>{"Mahkota · shop", "Kupluk · Dimiliki"}));
    EXPECT_TRUE(in(d, "Item_hat:crown")->is_pressed());  // the selection stays marked
    in<engine::CheckButton>(d, "OwnedOnly")->set_pressed(true);
    EXPECT_EQ(r.rows(d), (std::vector<std::string>{"Kupluk · Dimiliki"}));
    // The category and the owned filter are reset first, so the rarity filter is tested on its
    // own.
    category->select(0);
    category->item_selected.emit(0);
    in<engine::CheckButton>(d, "OwnedOnly")->set_pressed(false);
    auto* rarity = in<engine::OptionButton>(d, "Rarity");
    // Entry 0 means all rarities, which moves the real ones up by one place.
    EXPECT_EQ(rarity->item_text(0), "Semua rarity");
    EXPECT_EQ(rarity->item_text(3), "LANGKA");
    rarity->select(6);  // legend
    rarity->item_selected.emit(6);
    EXPECT_EQ(r.rows(d), (std::vector<std::string>{"Jejak Polaris · event"}));
    ASSERT_TRUE(r.dialog_shot("economy_filtered_" + w));
  }
}

TEST(OnlineEconomyDialogScreen, ShortageThenPurchaseThenEquipRefreshesTheLookOnce) {
  EconomyRig r;
  CountingArenaLink* link = r.counting_link();
  Json poor = r.snap;
  // The crown costs 50, so 40 coins are just too few.
  poor["wallet"]["coins"] = 40;
  r.serve(poor);
  OnlineEconomyDialog* d = r.open();
  ASSERT_NE(d, nullptr);
  r.choose(d, "hat:crown");
  r.press(in(d, "Buy"));
  r.frames(0.1);
  // Buy stays enabled with too small a balance. The shortage is reported on the press, before a
  // confirmation opens or a request is sent.
  EXPECT_EQ(d->status(), "Saldo Koin QEV kurang.");
  EXPECT_EQ(in<engine::Node>(d, "Confirmation"), nullptr);
  EXPECT_EQ(r.sent("/v1/game/economy/action"), 0u);
  // A gacha item cannot be bought; a skin cannot be taken off.
  r.choose(d, "wings:angel");
  EXPECT_TRUE(in(d, "Buy")->disabled());
  r.choose(d, "skin:24");
  EXPECT_TRUE(in(d, "Unequip")->disabled());
  // An emote leaves the hero as equipped.
  r.choose(d, "emote:honk");
  // An emote has no place in the outfit, so the hero keeps the equipped beanie until Try plays it.
  EXPECT_EQ(d->preview()->outfit(), (Json{{"hat", "beanie"}}));
  r.press(in(d, "Try"));
  EXPECT_EQ(d->preview()->previewed(), "emote:honk");
  EXPECT_EQ(d->preview()->cheers(), 1);

  // Buy the skin with enough coins: confirmation, journal, the reply becomes the snapshot.
  Json bought = poor;
  bought["wallet"]["coins"] = 0;
  bought["inventory"].push_back("skin:30");
  bought["outcome"] = "purchased";
  bought["wallet"]["coins"] = 40;
  Json rich = poor;
  rich["wallet"]["coins"] = 5000;
  d->snapshot();
  // The snapshot answer with 40 coins has to go, or the reopened dialog could load it again.
  r.svc.canned.clear();
  r.svc.can("POST /v1/game/economy/action", 200, bought);
  // Load a richer wallet by reopening.
  r.press(in(d, "CloseButton"));
  r.frames(0.1);
  r.serve(rich);
  d = r.open();
  ASSERT_NE(d, nullptr);
  r.choose(d, "skin:30");
  r.press(in(d, "Buy"));
  r.frames(0.1);
  auto* confirm = in<tumblo::AccountDialog>(d, "Confirmation");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(label_text(confirm, "Text"), "Momo Jersey  ·  1200 Koin");
  ASSERT_TRUE(r.dialog_shot("economy_confirm_1280"));
  r.press(in(confirm, "Confirm"));
  // The command is already pending here, yet Retry is disabled too. Sending it twice at the same
  // time is ruled out while the dialog is busy.
  EXPECT_TRUE(d->busy());
  EXPECT_TRUE(in(d, "Buy")->disabled());
  EXPECT_TRUE(in(d, "Retry")->disabled());
  ASSERT_TRUE(r.settle([&] { return !d->busy(); }));
  EXPECT_EQ(d->status(), "Pembelian berhasil.");
  const Json cmd = r.svc.requests_to("/v1/game/economy/action")[0].json();
  EXPECT_EQ(engine::str_of(cmd, "action"), "buy");
  EXPECT_EQ(engine::str_of(cmd, "item"), "skin:30");
  EXPECT_EQ(engine::str_of(cmd, "operation").size(), 43u);
  // The answer replaces the snapshot as a whole, and nothing is worked out locally: 5000 - 1200
  // would be 3800, but the wallet shows the 40 from the answer.
  EXPECT_EQ(d->snapshot(), bought);
  // Now that the skin is owned, the price line has given way to its rarity.
  EXPECT_EQ(label_text(d, "Description"), "Momo Jersey · Dimiliki\nLANGKA");
  EXPECT_FALSE(in(d, "Equip")->disabled());
  // Buying does not change what is worn, so the arena needs no refresh yet.
  EXPECT_EQ(link->refreshes, 0);
  // Equip: one appearance refresh.
  Json worn = bought;
  worn["equipped"]["skin"] = "skin:30";
  worn["outcome"] = "equipped";
  r.svc.can("POST /v1/game/economy/action", 200, worn);
  r.press(in(d, "Equip"));
  ASSERT_TRUE(r.settle([&] { return !d->busy(); }));
  EXPECT_EQ(d->status(), "Kosmetik dipakai.");
  EXPECT_EQ(link->refreshes, 1);
  EXPECT_EQ(engine::str_of(r.svc.requests_to("/v1/game/economy/action")[1].json(), "action"), "equip");
  EXPECT_EQ(d->preview()->skin(), 30);
  // Unequip sends the slot of the selected item.
  r.choose(d, "hat:beanie");
  Json off = worn;
  off["equipped"].erase("hat");
  off["outcome"] = "unequipped";
  // A 409 that carries an outcome and a snapshot is a full answer, and the dialog treats it like a
  // 200.
  r.svc.can("POST /v1/game/economy/action", 409, off);
  r.press(in(d, "Unequip"));
  ASSERT_TRUE(r.settle([&] { return !d->busy(); }));
  // Taking something off names the slot "hat" and not the item "hat:beanie", because the service
  // clears whatever that slot holds.
  EXPECT_EQ(engine::str_of(r.svc.requests_to("/v1/game/economy/action")[2].json(), "item"), "hat");
  EXPECT_EQ(d->status(), "Kosmetik dilepas.");
  EXPECT_EQ(link->refreshes, 2);
}

TEST(OnlineEconomyDialogScreen, RefusalLostAnswerAndAnUndeletableJournal) {
  EconomyRig r;
  r.serve(r.snap);
  OnlineEconomyDialog* d = r.open();
  ASSERT_NE(d, nullptr);
  r.choose(d, "hat:crown");
  // A definite refusal settles it with "Transaksi ditolak.".
  r.svc.can("POST /v1/game/economy/action", 422, Json{{"error", "bad"}});
  r.press(in(d, "Buy"));
  r.press(in(in<tumblo::AccountDialog>(d, "Confirmation"), "Confirm"));
  ASSERT_TRUE(r.settle([&] { return !d->busy(); }));
  EXPECT_EQ(d->status(), "Transaksi ditolak.");
  EXPECT_FALSE(d->has_pending());
  EXPECT_TRUE(in(d, "Retry")->disabled());
  // A 200 without an outcome is no answer: kept for the retry.
  r.svc.can("POST /v1/game/economy/action", 200, Json::object());
  r.press(in(d, "Buy"));
  r.press(in(in<tumblo::AccountDialog>(d, "Confirmation"), "Confirm"));
  ASSERT_TRUE(r.settle([&] { return !d->busy(); }));
  EXPECT_EQ(d->status(), "Hasil belum diterima. Pulihkan transaksi untuk memeriksa aksi yang sama.");
  EXPECT_TRUE(d->has_pending());
  EXPECT_FALSE(in(d, "Retry")->disabled());
  // While the first result is unknown a second purchase is blocked, since the item may already
  // have been paid for.
  EXPECT_TRUE(in(d, "Buy")->disabled());
  ASSERT_TRUE(r.dialog_shot("economy_retry_1280"));
  // The retry is answered, but the journal cannot be deleted: the text shows, the old snapshot
  // and the retry stay.
  const Json pending = d->pending();
  // Holding the answer back lets the test change the journal path between the request and its
  // reply.
  tumblo::testing::AccountDouble::Canned held;
  held.hold = true;
  Json bought = r.snap;
  bought["outcome"] = "purchased";
  bought["inventory"].push_back("hat:crown");
  held.body = bought.dump();
  r.svc.rearm();
  r.svc.can("POST /v1/game/economy/action", held);
  r.press(in(d, "Retry"));
  ASSERT_TRUE(r.pump_until([&] { return r.svc.held_count() == 1; }));
  std::filesystem::remove(d->journal().path());
  // The journal file is replaced by a directory of the same name with something inside it. An
  // ordinary delete fails on a directory that is not empty.
  std::filesystem::create_directories(d->journal().path() + "/keep");
  r.svc.release();
  ASSERT_TRUE(r.settle([&] { return !d->busy(); }));
  EXPECT_EQ(d->status(), "Pembelian berhasil.");
  // The outcome text is shown, but the new snapshot is not taken over while the journal remains.
  // The dialog stays in a state that matches the file on disk.
  EXPECT_EQ(d->snapshot(), r.snap);
  EXPECT_TRUE(d->has_pending());
  EXPECT_FALSE(in(d, "Retry")->disabled());
  EXPECT_EQ(r.svc.requests_to("/v1/game/economy/action").back().json(), pending);
  // The path is now a directory with content, so clearing it up takes a recursive delete.
  std::filesystem::remove_all(d->journal().path());
}

TEST(OnlineEconomyDialogScreen, FailedLoadLeavesEverythingDisabled) {
  EconomyRig r({720, 1280});
  r.serve(Json::object(), 500);
  OnlineEconomyDialog* d = r.open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->status(), "Layanan ekonomi QEV tidak tersedia.");
  // A failed load must not show a balance of 0, which would look like an empty wallet.
  EXPECT_EQ(label_text(d, "Balance"), "Saldo QEV belum dimuat");
  EXPECT_TRUE(r.rows(d).empty());
  for (const char* b : {"Buy", "Equip", "Unequip", "Try", "Retry"}) EXPECT_TRUE(in(d, b)->disabled()) << b;
  ASSERT_TRUE(r.dialog_shot("economy_failed_720"));
}

TEST(OnlineEconomyDialogScreen, HistoryPagesFailAndRetryTheSameCursor) {
  for (Vec2 size : {Vec2(1280, 720), Vec2(720, 1280)}) {
    EconomyRig r(size);
    r.serve(r.snap);
    OnlineEconomyDialog* d = r.open();
    ASSERT_NE(d, nullptr);
    r.press(in(d, "History"));
    r.frames(0.2);
    auto* h = in<tumblo::EconomyHistoryWindow>(d, tumblo::EconomyHistoryWindow::NODE_NAME);
    ASSERT_NE(h, nullptr);
    // The first page comes from the snapshot, without a request of its own. The second entry has
    // no item, which leaves the gap after "grant".
    EXPECT_EQ(h->text(),
              "#tx-2  purchase  Kupluk  ·  Koin -30  /  Diamond +0\n"
              "#tx-1  grant    ·  Koin +1200030  /  Diamond +40\n");
    auto* more = in(h, "LoadMore");
    EXPECT_TRUE(shown(h, "LoadMore"));
    r.svc.can("POST /v1/game/economy/history", 500, Json::object());
    r.press(more);
    // The button is locked while a page is loading, so a second press cannot ask for the same page
    // twice.
    EXPECT_TRUE(more->disabled());
    ASSERT_TRUE(r.settle([&] { return !more->disabled(); }));
    EXPECT_EQ(more->text(), "Gagal memuat · Coba lagi");
    ASSERT_TRUE(r.dialog_shot("economy_history_failed_" + std::to_string(int(size.x))));
    r.svc.can("POST /v1/game/economy/history", 200,
              Json{{"history", {{{"id", "tx-0"}, {"action", "grant"}, {"item_id", "skin:24"},
                                 {"coins_delta", 0}, {"diamonds_delta", 0}}}},
                   {"next_cursor", nullptr}});
    r.press(more);
    // A null next_cursor marks the last page, and the button is hidden instead of being left there
    // to fail.
    ASSERT_TRUE(r.settle([&] { return !shown(h, "LoadMore"); }));
    const auto pages = r.svc.requests_to("/v1/game/economy/history");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].json(), (Json{{"cursor", "c-2"}}));
    // The failed page did not move the cursor on, so the retry asks for c-2 again and no entries
    // are skipped.
    EXPECT_EQ(pages[1].json(), (Json{{"cursor", "c-2"}}));
    EXPECT_NE(h->text().find("#tx-0  grant  Dizo Jersey"), std::string::npos);
    // The normal caption is back after the success, even though the button is hidden by now.
    EXPECT_EQ(more->text(), "Muat transaksi sebelumnya");
  }
}

}  // namespace
