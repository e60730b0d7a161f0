/*
 * Lays out the shop page and fills its grid with cards for the chosen category. _build_view
 * creates the category buttons, the banner and the empty grid; refresh_grid then makes the cards
 * from _cat and _filter, so the view has to be built first. Category, filter, layout and inventory
 * changes lead back to refresh_grid, which replaces the cards instead of updating them. Pressing a
 * skin or wearable card opens the collection screen with a preview, while pressing an emote that
 * is not owned starts a purchase here.
 */
#include "src/ui/shop_screen.hpp"

#include <algorithm>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/popup.hpp"
#include "src/account/qev_account.hpp"
#include "src/shell/router.hpp"
#include "src/shell/service_lookup.hpp"
#include "src/data/data_db.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/account/online_economy_dialog.hpp"
#include "src/ui/components/item_card.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/page_frame.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/ui/wardrobe_cards.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;

namespace {

constexpr double STAGGER = 0.012;

// A currency id without an entry in the table is shown as the id itself.
std::string currency_label(const std::string& cur) {
  const auto it = GameState::CURRENCY_LABEL.find(cur);
  return it == GameState::CURRENCY_LABEL.end() ? cur : it->second;
}

}  // namespace

ShopScreen::ShopScreen() : ScreenBase("Shop") {}

AccountSource& ShopScreen::_account() {
  return link_or<AccountSource>(*this, _offline_account);
}

void ShopScreen::enter_tree() {
  ScreenBase::enter_tree();
  // Entering the tree again keeps the existing view and category, and does not connect
  // inventory_changed a second time.
  if (_built) return;
  _built = true;
  // Read before the view is built, because _build_view marks the button whose id equals _cat.
  _cat = engine::str_of(params(), "cat", "skin");
  build_content([this] { _build_view(); });
  if (GameState* gs = GameState::get(*tree()))
    gs->inventory_changed.connect(this, [this] { refresh_grid(); });
  refresh_grid();
}

// Answers 1 for portrait and 0 for landscape. A square view counts as landscape: 1080 x 1920 gives
// 1, 1000 x 1000 gives 0.
int ShopScreen::arrangement_class(Vec2 view) const { return view.y > view.x ? 1 : 0; }

void ShopScreen::rearrange() {
  remake([this] {
    // set_cat pairs buttons with CATS by index, so entries of the previous view must go before
    // _build_view appends the new ones.
    _cat_buttons.clear();
    _build_view();
  });
  // The rebuilt grid starts empty. _cat and _filter survive the rebuild, so the same selection is
  // shown again.
  refresh_grid();
}

void ShopScreen::_build_view() {
  const bool portrait = arrangement_class(view_size()) == 1;
  auto* layout = add_page_frame(*this);
  auto top = std::make_unique<TopBar>();
  top->title = "Shop";
  layout->add_child(std::move(top));
  engine::BoxContainer* body =
      portrait
          ? static_cast<engine::BoxContainer*>(layout->make_child<engine::VBoxContainer>("Body"))
          : static_cast<engine::BoxContainer*>(layout->make_child<engine::HBoxContainer>("Body"));
  body->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  body->add_theme_constant_override("separation", 14);
  auto* cats = body->make_child<engine::GridContainer>("Cats");
  cats->columns = portrait ? 3 : 1;
  cats->add_theme_constant_override("h_separation", 8);
  cats->add_theme_constant_override("v_separation", 8);
  auto group = std::make_shared<engine::ButtonGroup>();
  for (const ShopCat& c : CATS) {
    auto b =
        UIKit::button(c.label, "TabButton", {}, c.icon, portrait ? Vec2(0, 62) : Vec2(210, 62));
    b->set_name(std::string("Cat_") + std::string(c.id));
    b->toggle_mode = true;
    b->focus_mode = engine::FocusMode::None;
    b->set_button_group(group);
    if (portrait) b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    // Set without a signal because _filter_list, _scroll and _grid are assigned further down, and
    // set_cat works through all three.
    b->set_pressed_no_signal(c.id == _cat);
    b->pressed.connect(b.get(), [this, id = std::string(c.id)] { set_cat(id); });
    // The grid container owns the button; _cat_buttons keeps a plain pointer, in CATS order.
    _cat_buttons.push_back(cats->add_child(std::move(b)));
  }
  _color_cats();
  auto* right = body->make_child<engine::VBoxContainer>("Right");
  right->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  right->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  right->add_theme_constant_override("separation", 10);
  auto* banner = right->make_child<engine::FlowContainer>("Banner");
  banner->add_theme_constant_override("h_separation", 10);
  banner->add_theme_constant_override("v_separation", 10);
  auto spin = UIKit::button(
      "Spin Hadiah", "AccentButton",
      [this] {
        if (Router* r = Router::get(*tree())) r->go("gacha");
      },
      "wheel", Vec2(220, 64));
  spin->set_name("SpinButton");
  spin->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  banner->add_child(std::move(spin));
  auto qev = UIKit::button(
      "Shop & Inventaris QEV", "PrimaryButton", [this] { open_online_economy(); }, "user",
      Vec2(300, 64));
  qev->set_name("QevShopButton");
  qev->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  banner->add_child(std::move(qev));
  auto filter = std::make_unique<engine::OptionButton>("RarityFilter");
  filter->add_item("Semua rarity");
  for (std::string_view label : DataDB::RARITY_LABEL) filter->add_item(std::string(label));
  // Entry 0 stands for all rarities, so entry k belongs to RARITY_ORDER[k - 1]. If _filter equals
  // RARITY_ORDER[2], picked becomes 3, and choosing entry 3 later yields RARITY_ORDER[2] again.
  // RARITY_LABEL must therefore keep the same order as RARITY_ORDER.
  int picked = 0;
  for (size_t i = 0; i < DataDB::RARITY_ORDER.size(); ++i)
    if (DataDB::RARITY_ORDER[i] == _filter) picked = static_cast<int>(i) + 1;
  // Selected before item_selected is connected, so restoring the choice cannot call set_filter
  // while the view is half built.
  filter->select(picked);
  filter->set_custom_minimum_size(Vec2(220, 64));
  filter->item_selected.connect(filter.get(), [this](int k) {
    set_filter(k <= 0 ? std::string_view() : DataDB::RARITY_ORDER[static_cast<size_t>(k - 1)]);
  });
  _filter_list = banner->add_child(std::move(filter));
  _scroll = right->make_child<SwipeScroll>("Scroll");
  _scroll->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _grid = WardrobeCards::card_grid(_scroll);
}

// Takes the colours from the pressed state, so it has to run after that state changes. The pressed
// button gets white, the others INK_SOFT; the cast lets it skip buttons without a premium label or
// icon.
void ShopScreen::_color_cats() {
  for (engine::Button* b : _cat_buttons) {
    auto* pb = dynamic_cast<PremiumButton*>(b);
    const Color c = b->is_pressed() ? Color(1, 1, 1, 1) : Color::hex(ThemeBuilder::INK_SOFT);
    if (pb && pb->label()) pb->label()->add_theme_color_override("font_color", c);
    if (pb && pb->icon()) pb->icon()->modulate = c;
  }
}

void ShopScreen::set_cat(std::string_view cat) {
  _cat = std::string(cat);
  for (size_t i = 0; i < _cat_buttons.size(); ++i)
    _cat_buttons[i]->set_pressed_no_signal(CATS[i].id == cat);
  _color_cats();
  refresh_grid();
  // Only a category change returns to the top; refresh_grid sets no scroll position of its own.
  _scroll->set_scroll(0);
}

// An empty rarity means no filtering. The value is kept while other categories are shown and
// applies again on return to the skins.
void ShopScreen::set_filter(std::string_view rarity) {
  _filter = std::string(rarity);
  refresh_grid();
}

void ShopScreen::refresh_grid() {
  if (!tree()) return;
  GameState* gs = GameState::get(*tree());
  DataDB* db = gs ? gs->data_db() : nullptr;
  // Leaves before the grid is cleared, so the cards already there stay when the state or the
  // database is unavailable.
  if (!gs || !db) return;
  _filter_list->set_visible(_cat == "skin");
  UIKit::clear(_grid);
  std::vector<engine::Node*> cards;
  // The grid takes ownership of each card; cards collects plain pointers in display order for the
  // stagger at the end.
  auto add = [this, &cards](const Json& data, std::function<void()> on_press) {
    auto card = std::make_unique<ItemCard>();
    card->setup(data);
    card->pressed.connect(card.get(), std::move(on_press));
    cards.push_back(_grid->add_child(std::move(card)));
  };
  auto go = [this](Json params) {
    if (Router* r = Router::get(*tree())) r->go("collection", std::move(params));
  };
  if (_cat == "skin") {
    auto skin_card = [&](const Json& e, const std::string& portrait) {
      const int64_t id = engine::int_of(e, "id", -1);
      if (!_filter.empty() && db->skin_rarity(id) != _filter) return;
      // The press happens after this function has returned, so the handler copies go, db and id
      // instead of referring to locals.
      add(WardrobeCards::skin(*gs, *db, e, portrait), [go, db, id] {
        if (!db->skin(id).empty()) go(Json{{"shop_preview_skin", id}});
      });
    };
    for (const HeroRecord& h : DataDB::HEROES)
      for (const Json& e : db->skins_for_hero(h.id)) skin_card(e, h.portrait);
    for (const Json& e : db->classic_skins())
      skin_card(e, WardrobeCards::classic_portrait(engine::int_of(e, "id", -1)));
  } else if (_cat == "emote") {
    // Emotes and sounds are joined into one list, emotes first, so a single loop serves both.
    std::vector<EmoteEntry> rows(DataDB::emotes().begin(), DataDB::emotes().end());
    rows.insert(rows.end(), DataDB::emote_sounds().begin(), DataDB::emote_sounds().end());
    for (const EmoteEntry& e : rows) {
      const bool owned = gs->owns_emote(e.id);
      add(WardrobeCards::emote(*gs, e, "a979e8", true), [this, e, owned] {
        // A sound plays on every press, owned or not, so it can be heard before the purchase
        // dialog opens.
        if (DataDB::is_sound_id(e.id))
          if (AudioHub* a = AudioHub::get(*tree())) a->soundboard(e.id);
        if (!owned) purchase_emote(e.id, e.label);
      });
    }
  } else if (_cat == "costume" || _cat == "accessory" || _cat == "effect") {
    std::vector<std::string_view> slots;
    if (_cat == "costume") slots.assign(DataDB::COSTUME_SLOTS.begin(), DataDB::COSTUME_SLOTS.end());
    if (_cat == "accessory")
      slots.assign(DataDB::ACCESSORY_SLOTS.begin(), DataDB::ACCESSORY_SLOTS.end());
    if (_cat == "effect") slots.assign(DataDB::EFFECT_SLOTS.begin(), DataDB::EFFECT_SLOTS.end());
    for (std::string_view slot : slots)
      for (const CatalogItem& it : DataDB::items_for_slot(slot)) {
        // The "none" entry of a slot gets no card.
        if (it.id == "none") continue;
        add(WardrobeCards::item(*gs, slot, it.id, it.name, it.price),
            [go, s = std::string(slot), i = it.id] {
              go(Json{{"shop_preview_slot", s}, {"shop_preview_item", i}});
            });
      }
  }
  UIKit::stagger_in(cards, STAGGER);
}

void ShopScreen::open_online_economy() {
  Router* r = Router::get(*tree());
  if (!_account().wallet_server_available()) {
    if (r && r->app())
      r->app()->alert("Shop QEV",
                      "Masuk ke QEV Account untuk melihat saldo, riwayat, dan inventaris online.");
    return;
  }
  // Opens no second dialog while one is found under this name.
  if (find_as<engine::Control>(ONLINE_ECONOMY)) return;
  if (QevAccount* acc = QevAccount::get(*tree())) OnlineEconomyDialog::open(*this, *acc);
}

void ShopScreen::purchase_emote(const std::string& id, const std::string& title) {
  GameState* gs = GameState::get(*tree());
  Router* r = Router::get(*tree());
  if (!gs || !r) return;
  const EmoteEntry e = DataDB::emote_info(id);
  // Coins take precedence: 500 coins and 20 diamonds cost 500 coins, while 0 coins and 20 diamonds
  // cost 20 diamonds.
  const std::string cur = e.coins > 0 ? "coin" : "diamond";
  const int64_t price = e.coins > 0 ? e.coins : e.diamonds;
  const int64_t bal = gs->balance(cur);
  const std::string label = currency_label(cur);
  // A balance equal to the price is enough: 500 against 500 goes on to the confirmation and shows
  // 0 left.
  if (bal < price) {
    if (r->app())
      r->app()->alert("Saldo kurang",
                      title + " butuh " + UIKit::fmt(price) + " " + label + ", saldo kamu " +
                          UIKit::fmt(bal) + " " + label +
                          ".\nMainkan level, Misi Harian, atau Hadiah Login untuk menambah saldo.");
    if (AudioHub* a = AudioHub::get(*tree())) a->sfx("trap");
    return;
  }
  // Nothing is bought until this is confirmed. The amounts shown are those read when the dialog
  // opened; buy_emote decides the outcome, and its result supplies the message.
  r->confirm("Beli " + title + "?",
             "Emote / soundboard\n\nHarga: " + UIKit::fmt(price) + " " + label +
                 " • Saldo setelah beli: " + UIKit::fmt(bal - price) + " " + label,
             "Beli", [this, id] {
               GameState* g = GameState::get(*tree());
               const TxResult res = g->buy_emote(id);
               if (res.ok)
                 if (AudioHub* a = AudioHub::get(*tree())) a->sfx("buy");
               // An ignored result ends here, with neither a toast nor a refresh.
               if (res.ignored) return;
               if (Router* rr = Router::get(*tree()))
                 rr->toast(res.message, res.ok ? "ok" : "error");
               // Each card captured its owned flag when it was made, so new cards are needed for a
               // bought emote to stop offering the purchase.
               refresh_grid();
             });
}

}  // namespace tumblo
