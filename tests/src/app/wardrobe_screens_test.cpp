// The collection and the shop: hero list and tabs, the cards of every kind, buying and
// equipping through GameState, the shop's preview requests, filter and emote purchases, and
// pictures in both orientations.

#include <gtest/gtest.h>

#include "engine/ui/popup.hpp"
#include "src/services/game_state.hpp"
#include "src/stage/menu_stage_view.hpp"
#include "src/ui/collection_screen.hpp"
#include "src/ui/components/item_card.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/shop_screen.hpp"
#include "src/ui/wardrobe_cards.hpp"
#include "tests/src/app/screen_rig.hpp"

namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;
using tumblo::CollectionScreen;
using tumblo::ItemCard;
using tumblo::ShopScreen;
using tumblo::WardrobeCards;
using tumblo::test::ScreenRig;

void click(engine::BaseButton* b) {
  // On null this leaves only the helper, and the calling test carries on with its next line.
  ASSERT_NE(b, nullptr);
  b->button_down.emit();
  b->pressed.emit();
  b->button_up.emit();
}

std::vector<ItemCard*> cards(engine::Container* grid) {
  std::vector<ItemCard*> out;
  // A refilled grid can still hold cards that wait for deletion. They are left out, so counts and
  // positions describe the new cards alone.
  for (const auto& c : grid->children())
    if (auto* card = dynamic_cast<ItemCard*>(c.get()); card && !card->is_queued_for_deletion())
      out.push_back(card);
  return out;
}

std::vector<std::string> toasts(ScreenRig& r) {
  std::vector<std::string> out;
  // Gives the texts in the order of the layer's children; tests compare whole texts or just the
  // number of toasts.
  for (const auto& c : r.host->toasts()->children())
    if (auto* l = c->find_as<engine::Label>("Label")) out.push_back(l->text());
  return out;
}

// Confirms the newest dialog.
void confirm_top(ScreenRig& r) {
  // The frames before let the dialog open, and those after the press let it close and the purchase
  // go through.
  r.frames(0.3);
  engine::Node* d = r.host->dialogs()->get_child(-1);
  ASSERT_NE(d, nullptr);
  click(d->find_as<engine::BaseButton>("Ok"));
  r.frames(0.3);
}

// Gives null when another screen ended up current. The pointer holds only until the router leaves
// the collection.
CollectionScreen* collection(ScreenRig& r, Json params = Json::object()) {
  r.to_lobby();
  r.go("collection", std::move(params));
  return dynamic_cast<CollectionScreen*>(r.router().current());
}

ShopScreen* shop(ScreenRig& r, Json params = Json::object()) {
  r.to_lobby();
  // `go` returns after the switch has ended, so the grid is ready for the caller.
  r.go("shop", std::move(params));
  return dynamic_cast<ShopScreen*>(r.router().current());
}

TEST(WardrobeTables, ColumnsPortraitsAndHeroSteps) {
  EXPECT_EQ(WardrobeCards::columns(700), 3);
  // As many whole cards as fit, one when two would be cut.
  EXPECT_EQ(WardrobeCards::columns(300), 1);
  // The step from one card to two lies between 371 and 372 units.
  EXPECT_EQ(WardrobeCards::columns(371), 1);
  EXPECT_EQ(WardrobeCards::columns(372), 2);
  EXPECT_EQ(WardrobeCards::columns(1200), 6);
  EXPECT_EQ(WardrobeCards::classic_portrait(16), "assets/portraits/cat_16.png");
  // Portraits of their own end at id 16; from 17 the mascot picture stands in.
  EXPECT_EQ(WardrobeCards::classic_portrait(17), "assets/startup/mascot_24.png");
  EXPECT_EQ(WardrobeCards::slot_icon("backpack"), "chest");
  // A slot without an icon of its own falls back to the star.
  EXPECT_EQ(WardrobeCards::slot_icon("tail"), "star");
  struct Case {
    const char* from;
    int dir;
    const char* to;
  };
  // The heroes form a ring: Rumi is followed by Klasik, and Klasik by Dizo. An unknown name steps
  // as if it were Dizo, so going forward gives Momo.
  const Case cases[] = {{"Klasik", 1, "Dizo"},
                        {"Dizo", -1, "Klasik"},
                        {"Dizo", 1, "Momo"},
                        {"Rumi", 1, "Klasik"},
                        {"nobody", 1, "Momo"}};
  for (const Case& c : cases) EXPECT_EQ(CollectionScreen::step_hero(c.from, c.dir), c.to) << c.from;
  EXPECT_EQ(CollectionScreen::hero_list().size(), 7u);
}

TEST(CollectionScreen, OpensOnTheActiveHeroWithItsSkins) {
  ScreenRig r;
  CollectionScreen* c = collection(r);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->hero_id(), "Dizo");
  EXPECT_EQ(c->tab(), "skin");
  const auto list = cards(c->grid());
  ASSERT_FALSE(list.empty());
  int selected = 0;
  for (ItemCard* k : list) {
    // The ids must lie from 24 to 59, so a skin such as 3, which belongs to the Klasik entry,
    // cannot slip into this list.
    EXPECT_GE(engine::int_of(k->item(), "skin_id"), 24);
    EXPECT_LE(engine::int_of(k->item(), "skin_id"), 29 + 30);
    selected += k->selected();
  }
  // The flags were added up as 0 or 1, so this rules out both no selection and a double one.
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(c->item_name()->text(), engine::str_of(r.game().data_db()->skin(24), "name"));
  // The way back belongs to visits that carry `pick_for`; this one has no parameters.
  EXPECT_EQ(c->find_as<engine::Control>("ReturnToRace"), nullptr);
}

TEST(CollectionScreen, ClassicSkinOpensTheClassicEntry) {
  ScreenRig r;
  // Ownership is written straight into the save, because `equip_skin` has to succeed before the
  // screen opens and picks its hero from the worn skin.
  r.game().data()["owned"].push_back(3);
  ASSERT_TRUE(r.game().equip_skin(3).ok);
  CollectionScreen* c = collection(r);
  EXPECT_EQ(c->hero_id(), "Klasik");
  for (ItemCard* k : cards(c->grid())) {
    const int64_t id = engine::int_of(k->item(), "skin_id");
    EXPECT_EQ(engine::str_of(k->item(), "portrait"), WardrobeCards::classic_portrait(id));
  }
  // Stepping forward and back must end on the same hero, which also covers the Klasik end of the
  // ring.
  click(c->find_as<engine::BaseButton>("HeroNext"));
  EXPECT_EQ(c->hero_id(), "Dizo");
  click(c->find_as<engine::BaseButton>("HeroPrev"));
  EXPECT_EQ(c->hero_id(), "Klasik");
}

TEST(CollectionScreen, FromTheBriefingEveryActionRowOffersTheWayBack) {
  ScreenRig r;
  CollectionScreen* c = collection(r, {{"pick_for", 4}});
  // `pick_for` counts levels from zero, so 4 is shown as Level 5.
  EXPECT_EQ(c->top_bar()->subtitle_label()->text(), "Pilih jagoan untuk Level 5");
  for (const char* tab : {"skin", "costume", "emote"}) {
    c->set_tab(tab);
    // Choosing a card fills the action row. `front` needs at least one card, so each of the three
    // tabs must have some.
    click(cards(c->grid()).front());
    ASSERT_GT(c->action_row()->child_count(), 0);
    // The last place is checked because the buttons before it change with the card: buy, equip or
    // take off.
    EXPECT_EQ(c->action_row()->get_child(-1)->name(), "ReturnToRace") << tab;
  }
}

TEST(CollectionScreen, ExclusiveSkinShowsHowToGetIt) {
  ScreenRig r;
  CollectionScreen* c = collection(r);
  c->select_hero("Momo");
  ItemCard* exclusive = nullptr;
  // The card is looked for by id, so the test does not depend on the order of the grid.
  for (ItemCard* k : cards(c->grid()))
    if (engine::int_of(k->item(), "skin_id") == 35) exclusive = k;
  ASSERT_NE(exclusive, nullptr);
  EXPECT_NE(engine::str_of(exclusive->item(), "name").find(" • Eksklusif"), std::string::npos);
  click(exclusive);
  // A skin that is not for sale offers no buy button; its description gains a line on how to get
  // it instead.
  EXPECT_EQ(c->find_as<engine::Control>("BuyButton"), nullptr);
  EXPECT_NE(c->item_desc()->text().find("\nCara mendapatkan: "), std::string::npos);
}

TEST(CollectionScreen, BuyingAnItemWearsItAndLepasTakesItOff) {
  ScreenRig r;
  r.game().data()["coins"] = 100000;
  CollectionScreen* c = collection(r);
  c->set_tab("costume");
  ItemCard* hat = cards(c->grid()).front();
  // Slot and item are copied out now, since the purchase can replace the card they come from.
  const std::string slot = engine::str_of(hat->item(), "slot");
  const std::string item = engine::str_of(hat->item(), "item");
  click(hat);
  // Trying on changes only the preview; nothing has been bought at this point.
  EXPECT_EQ(engine::str_of(c->preview_outfit(), slot), item);  // tried on
  click(c->find_as<engine::BaseButton>("BuyButton"));
  confirm_top(r);
  EXPECT_TRUE(r.game().owns_item(slot, item));
  // Buying also puts the item on, with no separate press on an equip button.
  EXPECT_EQ(r.game().equipped(slot), item);
  r.frames(0.5);  // past the repeat guard
  click(c->find_as<engine::BaseButton>("UnequipButton"));
  // An empty slot is stored as the word "none", not as a missing entry.
  EXPECT_EQ(r.game().equipped(slot), "none");
  bool said = false;
  for (const std::string& t : toasts(r)) said |= t == "Dilepas.";
  EXPECT_TRUE(said);
}

TEST(CollectionScreen, EquipAndAnIgnoredRepeat) {
  ScreenRig r;
  // Owning skin 25 beforehand makes its card offer EquipButton instead of BuyButton.
  r.game().data()["owned"].push_back(25);
  CollectionScreen* c = collection(r);
  ItemCard* second = nullptr;
  for (ItemCard* k : cards(c->grid()))
    if (engine::int_of(k->item(), "skin_id") == 25) second = k;
  ASSERT_NE(second, nullptr);
  click(second);
  engine::BaseButton* equip = c->find_as<engine::BaseButton>("EquipButton");
  ASSERT_NE(equip, nullptr);
  click(equip);
  // Checked without running a frame: the press itself must change the worn skin.
  EXPECT_EQ(r.game().active_skin(), 25);
  // The 3D hero shows the skin and cheers for it.
  auto* stage3d = dynamic_cast<tumblo::MenuStageView*>(c->stage());
  ASSERT_NE(stage3d, nullptr);
  EXPECT_EQ(stage3d->view()->hero()->skin_id, 25);
  // The wave has only just begun, so more than 1.5 s of it must be left.
  EXPECT_GT(stage3d->view()->hero()->wave_left(), 1.5);
  EXPECT_EQ(c->stage()->cheers(), 1);
  // Counted before the repeat, so that a second toast would show as a difference.
  const size_t toasts_after = toasts(r).size();
  // The same transaction again within the guard is ignored: nothing changes on screen.
  const tumblo::TxResult again = r.game().equip_skin(25);
  EXPECT_TRUE(again.ignored || again.ok);
  EXPECT_EQ(toasts(r).size(), toasts_after);
  // The old pointer is only compared and never read, as its button has been replaced.
  EXPECT_NE(c->find_as<engine::BaseButton>("EquipButton"), equip);  // described again as worn
}

TEST(CollectionScreen, EmoteGridListsEmotesThenSounds) {
  ScreenRig r;
  CollectionScreen* c = collection(r);
  c->set_tab("emote");
  const auto list = cards(c->grid());
  // Twelve emotes at positions 0 to 11 come first, then eight sounds at 12 to 19.
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(engine::str_of(list[0]->item(), "emote"), "hi");
  EXPECT_EQ(engine::str_of(list[12]->item(), "emote"), "honk");
  EXPECT_EQ(engine::str_of(list[12]->item(), "icon"), "sound");
  // The key itself must be absent; a value of false would not do.
  EXPECT_FALSE(list[0]->item().contains("affordable"));
  // An emote without sound makes the 3D hero play its tap reaction.
  auto* stage3d = dynamic_cast<tumblo::MenuStageView*>(c->stage());
  ASSERT_NE(stage3d, nullptr);
  const tumblo::HeroActor* hero = stage3d->view()->hero();
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(hero->cat, nullptr);
  click(list[0]);
  // The tap reaction can be an animation, with an index of 0 or more, or a hop, so either one
  // counts.
  EXPECT_TRUE(hero->reactions->index >= 0 || hero->hop_left() > 0);
}

TEST(CollectionScreen, ShopPreviewRequests) {
  struct Case {
    Json params;
    int64_t skin;
    std::string slot, item;
  };
  // Only a known id given as a number is followed. An unknown 9999, the string "30" and the item
  // "none" all leave the worn skin 24 in the preview.
  const Case cases[] = {
      {{{"shop_preview_skin", 30}}, 30, "", ""},
      {{{"shop_preview_skin", 9999}}, 24, "", ""},
      {{{"shop_preview_skin", "30"}}, 24, "", ""},
      {{{"shop_preview_slot", "hat"}, {"shop_preview_item", "none"}}, 24, "", ""},
  };
  for (const Case& c : cases) {
    ScreenRig r;
    CollectionScreen* s = collection(r, c.params);
    r.frames(0.1);
    EXPECT_EQ(s->preview_skin(), c.skin) << c.params.dump();
    // The request has to travel from the screen to its stage and on to the 3D hero, so each of the
    // three is asked.
    EXPECT_EQ(s->stage()->skin(), c.skin);
    auto* stage3d = dynamic_cast<tumblo::MenuStageView*>(s->stage());
    ASSERT_NE(stage3d, nullptr);
    EXPECT_EQ(stage3d->view()->hero()->skin_id, c.skin);
  }
  ScreenRig r;
  // The second hat of the table is used below, so the slot needs at least two entries.
  const auto& hats = tumblo::DataDB::items_for_slot("hat");
  CollectionScreen* s =
      collection(r, {{"shop_preview_slot", "hat"}, {"shop_preview_item", hats[1].id}});
  r.frames(0.1);
  EXPECT_EQ(engine::str_of(s->preview_outfit(), "hat"), hats[1].id);
  EXPECT_EQ(s->item_name()->text(), hats[1].name);
}

TEST(ShopScreen, EmoteCategoryListsAndMarksOwned) {
  ScreenRig r;
  ShopScreen* s = shop(r, {{"cat", "emote"}});
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->find_as<engine::BaseButton>("Cat_emote")->is_pressed());
  EXPECT_FALSE(s->filter_list()->visible());
  const auto list = cards(s->grid());
  ASSERT_EQ(list.size(), 20u);
  int owned = 0;
  // The badges on the cards are counted and must match the number of owned emotes in the save.
  for (ItemCard* k : list) owned += k->status() == "DIMILIKI";
  EXPECT_EQ(owned, static_cast<int>(r.game().data()["emotes_owned"].size()));
}

TEST(ShopScreen, RarityFilterKeepsHeroesFirstAndSurvivesCategories) {
  ScreenRig r;
  ShopScreen* s = shop(r);
  // Emits the list's signal with the entry's index, as a choice by the player would, without
  // opening the list.
  s->filter_list()->item_selected.emit(6);  // LEGENDA
  EXPECT_EQ(s->filter(), "legend");
  // Reads the grid afresh on each call, so the same lambda serves before and after the change of
  // category.
  auto ids = [&] {
    std::vector<int64_t> out;
    for (ItemCard* k : cards(s->grid())) out.push_back(engine::int_of(k->item(), "skin_id"));
    return out;
  };
  const std::vector<int64_t> legend = ids();
  ASSERT_FALSE(legend.empty());
  for (int64_t id : legend) EXPECT_EQ(r.game().data_db()->skin_rarity(id), "legend");
  s->set_cat("costume");
  s->set_cat("skin");
  // Vectors compare element by element, so the order must have survived as well as the set of
  // skins.
  EXPECT_EQ(ids(), legend);
}

TEST(ShopScreen, EmoteTooDearAlertsAndChargesNothing) {
  ScreenRig r;
  // The price is 25 diamonds, so 10 fall short by 15.
  r.game().data()["diamonds"] = 10;
  ShopScreen* s = shop(r, {{"cat", "emote"}});
  s->purchase_emote("fire", "Panas!");
  r.frames(0.3);
  engine::Node* d = r.host->dialogs()->get_child(-1);
  ASSERT_NE(d, nullptr);
  bool named = false;
  std::vector<engine::Node*> stack = {d};
  // The message may sit at any depth of the dialog, so every node is visited and its text compared
  // from the start.
  while (!stack.empty()) {
    engine::Node* n = stack.back();
    stack.pop_back();
    for (auto& ch : n->children()) stack.push_back(ch.get());
    if (auto* l = dynamic_cast<engine::Label*>(n))
      named |= l->text().rfind("Panas! butuh 25 Diamond, saldo kamu 10 Diamond.", 0) == 0;
  }
  EXPECT_TRUE(named);
  // The refusal must leave both the balance and the ownership untouched.
  EXPECT_EQ(r.game().balance("diamond"), 10);
  EXPECT_FALSE(r.game().owns_emote("fire"));
}

TEST(ShopScreen, BoughtEmoteShowsOwnedAtOnce) {
  ScreenRig r;
  r.game().data()["coins"] = 5000;
  ShopScreen* s = shop(r, {{"cat", "emote"}});
  s->purchase_emote("cool", "Keren");
  confirm_top(r);
  EXPECT_TRUE(r.game().owns_emote("cool"));
  // The emote costs 300 coins: 5000 - 300 = 4700.
  EXPECT_EQ(r.game().balance("coin"), 4700);
  // The grid is read again after the purchase, with cards awaiting deletion left out, so the badge
  // seen is the current one.
  for (ItemCard* k : cards(s->grid()))
    if (engine::str_of(k->item(), "emote") == "cool") {
      EXPECT_EQ(k->status(), "DIMILIKI");
    }
}

TEST(ShopScreen, UnknownCategoryOpensEmpty) {
  ScreenRig r;
  ShopScreen* s = shop(r, {{"cat", "boats"}});
  // No category button may look chosen, since none of them matches "boats".
  for (const auto& c : ShopScreen::CATS)
    EXPECT_FALSE(
        s->find_as<engine::BaseButton>(std::string("Cat_") + std::string(c.id))->is_pressed());
  EXPECT_TRUE(cards(s->grid()).empty());
}

TEST(ShopScreen, CardsOpenTheCollectionPreviewAndBackReturns) {
  ScreenRig r;
  ShopScreen* s = shop(r);
  ItemCard* first = cards(s->grid()).front();
  // Copied before the tap, because the card goes away with the shop.
  const int64_t id = engine::int_of(first->item(), "skin_id");
  r.frames(0.5);
  // A real pointer tap, so the card must answer through GestureRouter inside its scrolling list;
  // the costume card below gets emitted signals instead.
  r.tap(first);
  r.wait_idle();
  ASSERT_EQ(r.router().current_name(), "collection");
  // The whole object is compared, so any extra parameter would fail too.
  EXPECT_EQ(r.router().current_params(), (Json{{"shop_preview_skin", id}}));
  r.router().back();
  r.wait_idle();
  EXPECT_EQ(r.router().current_name(), "shop");
  // Asked for again after coming back, as the earlier pointer belongs to the visit before.
  auto* again = dynamic_cast<ShopScreen*>(r.router().current());
  again->set_cat("costume");
  click(cards(again->grid()).front());
  r.wait_idle();
  EXPECT_EQ(r.router().current_name(), "collection");
  EXPECT_TRUE(r.router().current_params().contains("shop_preview_slot"));
}

TEST(ShopScreen, ServerShopNeedsAnAccount) {
  ScreenRig r;
  ShopScreen* s = shop(r);
  click(s->find_as<engine::BaseButton>("QevShopButton"));
  r.frames(0.2);
  // Without an account a dialog opens, and the online shop's node must not have been added to the
  // screen.
  EXPECT_GT(r.host->dialogs()->child_count(), 0);
  EXPECT_EQ(s->find(ShopScreen::ONLINE_ECONOMY), nullptr);
}

// One picture: the route to open and the window's size in pixels.
struct Shot {
  const char* screen;
  Vec2 size;
};

class WardrobeRender : public ::testing::TestWithParam<Shot> {};

TEST_P(WardrobeRender, CardsAndTextShow) {
  const Shot& s = GetParam();
  ScreenRig r(s.size, {}, true);
  // Everything below reads the layout or pixels of a drawn screen, so without a device the case is
  // skipped.
  if (!r.device) GTEST_SKIP() << "no GL context";
  r.to_lobby();
  r.go(s.screen);
  r.host->set_wipe(0);
  r.frames(0.8);
  const std::string name = std::string(s.screen) + "_" +
                           std::to_string(static_cast<int>(s.size.x)) + "x" +
                           std::to_string(static_cast<int>(s.size.y));
  ASSERT_TRUE(r.shot(name));
  auto* grid = r.find<engine::GridContainer>("Grid");
  ASSERT_NE(grid, nullptr);
  auto* scroll = r.find<engine::Control>("Scroll");
  // The column count must follow from the width of the scroll area and not from that of the
  // window.
  EXPECT_EQ(grid->columns, WardrobeCards::columns(scroll->size().x));
  const auto list = cards(grid);
  // Stops here with fewer than two cards, because `list[1]` is read next.
  ASSERT_GE(list.size(), 2u);
  // The first two cards sit side by side and show something besides their fill.
  const engine::Rect2 a = list[0]->global_rect(), b = list[1]->global_rect();
  EXPECT_NEAR(a.position.y, b.position.y, 1);
  EXPECT_GT(b.position.x, a.end().x - 1);
  // The card's own fill, sampled 6 units below the middle of its top edge, serves as background.
  // More than 10% of the card must differ from it, so a blank card fails.
  EXPECT_GT(r.coverage(a, r.at(a.position.x + a.size.x / 2, a.position.y + 6)), 0.1);
  if (std::string(s.screen) == "collection") {
    auto* name_label = r.find<engine::Label>("ItemName");
    const engine::Rect2 nr = name_label->global_rect();
    // The background is sampled 2 units inside the label's top right corner, and the name's
    // letters must cover more than 2% of the rectangle.
    EXPECT_GT(r.coverage(nr, r.at(nr.end().x - 2, nr.position.y + 2)), 0.02);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, WardrobeRender,
                         ::testing::Values(Shot{"collection", {1600, 720}},
                                           Shot{"collection", {720, 1600}},
                                           Shot{"shop", {1600, 720}}, Shot{"shop", {720, 1600}}),
                         [](const auto& info) {
                           // Screen and width make each name unique, as in shop_720, and keep to
                           // the letters, digits and underscores that GoogleTest accepts.
                           return std::string(info.param.screen) + "_" +
                                  std::to_string(static_cast<int>(info.param.size.x));
                         });

}  // namespace
