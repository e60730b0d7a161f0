/*
 * Lets the player browse heroes, skins, items and emotes, try them on a stage, and buy or equip
 * them. A card press records itself in _selection, changes the preview and fills the description
 * and action row. Previews live in _preview_skin and _preview_outfit and leave the saved outfit
 * alone; GameState changes when an action button or its confirm dialog goes through. Those results
 * pass through _apply, which rebuilds the hero column, the grid and the actions. The view can be
 * torn down and rebuilt by rearrange, so whatever must survive that is kept in fields, not in
 * widgets.
 */
#include "src/ui/collection_screen.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/shell/router.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/components/item_card.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/design_tokens.hpp"
#include "src/ui/menu_stage.hpp"
#include "src/ui/page_frame.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"
#include "src/ui/wardrobe_cards.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Side;
using engine::Vec2;

namespace {

constexpr double HERO_BUTTON_H = 74;
constexpr double HERO_PORTRAIT = 56, HERO_PORTRAIT_NARROW = 44;
// Hero buttons are this wide in the side column; narrower on views under NARROW_VIEW_WIDTH.
constexpr double HERO_BUTTON_W = 230, HERO_BUTTON_W_NARROW = 170;
constexpr double NARROW_VIEW_WIDTH = 1100;
// Landscape views shorter than this (units; a larger "ui_scale") scroll the hero column.
constexpr double SHORT_VIEW_HEIGHT = 700;
constexpr double ARROW_SIDE = 72;

// The showroom podium: the screen shows through, a drag turns the hero, it waves only when asked.
MenuStageSettings stage_settings() {
  MenuStageSettings s;
  s.variant = "podium_v3";
  s.transparent = true;
  s.camera_preset = "showroom";
  s.allow_rotate = true;
  s.tap_zone = engine::Rect2(0.2, 0.1, 0.6, 0.85);
  return s;
}
constexpr double STAGGER = 0.015;

// A tab without slots gives an empty list, which leaves the grid empty.
std::vector<std::string_view> slots_of(std::string_view tab) {
  if (tab == "costume") return {DataDB::COSTUME_SLOTS.begin(), DataDB::COSTUME_SLOTS.end()};
  if (tab == "accessory") return {DataDB::ACCESSORY_SLOTS.begin(), DataDB::ACCESSORY_SLOTS.end()};
  if (tab == "effect") return {DataDB::EFFECT_SLOTS.begin(), DataDB::EFFECT_SLOTS.end()};
  return {};
}

}  // namespace

CollectionScreen::CollectionScreen() : ScreenBase("Collection") {}

// The catalogue heroes followed by one made-up entry for the classic skins. It is always last, so
// stepping back from the first hero lands on it.
std::vector<HeroRecord> CollectionScreen::hero_list() {
  std::vector<HeroRecord> out(DataDB::HEROES.begin(), DataDB::HEROES.end());
  HeroRecord classic;
  classic.id = std::string(CLASSIC);
  classic.label = "Skin lama";
  classic.color = "a89a86";
  classic.portrait = "assets/portraits/cat_00.png";
  // Both ends are inclusive; _build_heroes counts owned and total skins by this range.
  classic.first = 0;
  classic.last = 23;
  out.push_back(classic);
  return out;
}

std::string CollectionScreen::step_hero(std::string_view id, int dir) {
  const std::vector<HeroRecord> list = hero_list();
  const int n = static_cast<int>(list.size());
  // An id that is not in the list leaves this at 0, so stepping starts from the first hero.
  int p = 0;
  for (int i = 0; i < n; ++i)
    if (list[static_cast<size_t>(i)].id == id) p = i;
  // The remainder of a negative number is negative in C++, hence the added n. With n = 5, p = 0
  // and dir = -1: -1 % 5 = -1, plus 5 is 4, the last entry.
  return list[static_cast<size_t>(((p + dir) % n + n) % n)].id;
}

// Returns a copy, so callers can put a trial item into it without touching the saved data. A
// missing or malformed outfit reads as an empty object.
Json CollectionScreen::_outfit() const {
  GameState* gs = GameState::get(*tree());
  const Json& d = gs->data();
  return d.contains("outfit") && d["outfit"].is_object() ? d["outfit"] : Json::object();
}

void CollectionScreen::enter_tree() {
  ScreenBase::enter_tree();
  // Entering the tree a second time must not build the view or connect the signal again.
  if (_built) return;
  _built = true;
  // Deferred because it needs the stage and labels made further down, and because the first
  // refresh_grid describes the worn skin and would overwrite the shop's item.
  call_deferred([this] { _shop_preview(); });
  GameState* gs = GameState::get(*tree());
  DataDB* db = gs ? gs->data_db() : nullptr;
  if (!gs || !db) return;
  // A skin that belongs to no hero is filed under the classic entry.
  _hero_id = DataDB::hero_for_skin(gs->active_skin()) ? gs->active_hero().id : std::string(CLASSIC);
  _preview_skin = gs->active_skin();
  _preview_outfit = _outfit();
  _pick = params().contains("pick_for") && params()["pick_for"].is_number_integer();
  build_content([this] { _build_view(); });
  // Purchases and other inventory changes redraw the cards. refresh_grid copes with being called
  // outside the tree.
  gs->inventory_changed.connect(this, [this] { refresh_grid(); });
  _stage->show_skin(int(_preview_skin), _preview_outfit);
  refresh_grid();
}

// Numbers the layouts that _build_view tells apart: 2 for portrait, otherwise bit 1 for narrow and
// bit 4 for short. A 1000 × 600 view gives 1 | 4 = 5, a 1280 × 720 view gives 0. The thresholds
// must stay the same as those in _build_view, or a size change could keep a layout that no longer
// fits.
int CollectionScreen::arrangement_class(Vec2 view) const {
  if (view.y > view.x) return 2;
  return (view.x < NARROW_VIEW_WIDTH ? 1 : 0) | (view.y < SHORT_VIEW_HEIGHT ? 4 : 0);
}

void CollectionScreen::rearrange() {
  if (!GameState::get(*tree())) return;
  remake([this] {
    // These point into the old view. _build_view appends to the list, so without clearing,
    // select_hero would reach dead buttons first.
    _tab_buttons.clear();
    _build_view();
  });
  // The stage is new and knows nothing of the last preview, so it is shown again from the fields.
  _stage->show_skin(int(_preview_skin), _preview_outfit);
  refresh_grid();
  // What the cards' press described (an item, an emote) comes back with its actions.
  if (!_selection.empty()) _describe_selection();
}

void CollectionScreen::_build_view() {
  const Vec2 view = view_size();
  const bool portrait = view.y > view.x;
  auto* layout = add_page_frame(*this);
  auto top = std::make_unique<TopBar>();
  top->title = "Koleksi";
  _bar = layout->add_child(std::move(top));
  if (_pick) {
    // The parameter counts levels from 0 and the subtitle from 1: pick_for 0 reads "Level 1".
    char buf[64];
    std::snprintf(buf, sizeof buf, "Pilih jagoan untuk Level %d",
                  static_cast<int>(engine::to_int(params()["pick_for"]) + 1));
    _bar->set_subtitle(buf);
  }
  // Portrait stacks heroes, stage and cards; landscape sets them side by side. The casts give both
  // container types a common one for the conditional.
  engine::BoxContainer* body =
      portrait
          ? static_cast<engine::BoxContainer*>(layout->make_child<engine::VBoxContainer>("Body"))
          : static_cast<engine::BoxContainer*>(layout->make_child<engine::HBoxContainer>("Body"));
  body->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  body->add_theme_constant_override("separation", 14);
  // Kept as fields because _build_heroes runs again long after this method and needs the same
  // sizes.
  _heroes_wide = portrait;
  _narrow = !portrait && view.x < NARROW_VIEW_WIDTH;
  // On a short landscape view the hero column scrolls instead of running past the page.
  engine::Control* heroes_parent = body;
  if (!portrait && view.y < SHORT_VIEW_HEIGHT) {
    auto* hero_scroll = body->make_child<SwipeScroll>("HeroScroll");
    hero_scroll->set_custom_minimum_size(
        Vec2(_narrow ? HERO_BUTTON_W_NARROW : HERO_BUTTON_W, 0));
    // The grid goes into the scroller instead of straight into the body; everything after this
    // line is the same for both cases.
    heroes_parent = hero_scroll;
  }
  auto* heroes = heroes_parent->make_child<engine::GridContainer>("Heroes");
  heroes->columns = portrait ? 4 : 1;
  heroes->add_theme_constant_override("h_separation", 6);
  heroes->add_theme_constant_override("v_separation", 6);
  _heroes = heroes;
  // The stage with its two hero arrows, the description and the actions.
  auto* mid = body->make_child<engine::VBoxContainer>("Middle");
  mid->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  mid->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  mid->size_flags_stretch_ratio = portrait ? 1.0 : 0.9;
  mid->add_theme_constant_override("separation", 6);
  _stage = mid->add_child(make_menu_stage(tree(), stage_settings()));
  _stage->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _stage->set_custom_minimum_size(Vec2(_narrow ? 240 : 300, portrait ? 300 : 220));
  // The arrows are children of the stage and sit in its lower corners, over the hero.
  for (int dir : {-1, 1}) {
    auto arrow = std::make_unique<engine::Button>(std::string(), dir < 0 ? "HeroPrev" : "HeroNext");
    arrow->focus_mode = engine::FocusMode::None;
    // One look for every state, since half of ARROW_SIDE as the radius makes a circle and a state
    // without an override would fall back to the theme's box.
    for (const char* st : {"normal", "hover", "pressed", "hover_pressed", "disabled"})
      arrow->add_theme_stylebox_override(st, V3::flat(Color::hex(DS::COLLECTION), ARROW_SIDE / 2,
                                                      Color::hex(V3::INK), 3, {0, 0, 0, 0}));
    auto* ic = arrow->add_child(UIKit::icon(dir < 0 ? "back" : "right", Color(1, 1, 1, 1), 36));
    ic->set_anchors_preset(engine::LayoutPreset::FullRect);
    // 18 px off both sides of the 72 px button leaves the 36 px the icon was asked for.
    ic->set_offset(Side::Left, 18);
    ic->set_offset(Side::Right, -18);
    ic->set_offset(Side::Top, 18);
    ic->set_offset(Side::Bottom, -18);
    arrow->set_anchor(Side::Top, 1);
    arrow->set_anchor(Side::Bottom, 1);
    arrow->set_anchor(Side::Left, dir < 0 ? 0 : 1);
    arrow->set_anchor(Side::Right, dir < 0 ? 0 : 1);
    // Offsets count from the anchored edge. The left arrow spans 10 to 82, the right one -82 to
    // -10, so both are 72 px wide and stand 10 px in.
    arrow->set_offset(Side::Left, dir < 0 ? 10 : -10 - ARROW_SIDE);
    arrow->set_offset(Side::Right, dir < 0 ? 10 + ARROW_SIDE : -10);
    arrow->set_offset(Side::Top, -10 - ARROW_SIDE);
    arrow->set_offset(Side::Bottom, -10);
    UIKit::juice(arrow.get());
    // _hero_id is read at the press, not at the connect, so the step starts from whichever hero is
    // chosen by then.
    arrow->pressed.connect(arrow.get(), [this, dir] { select_hero(step_hero(_hero_id, dir)); });
    _stage->add_child(std::move(arrow));
  }
  _name = mid->add_child(UIKit::label("", "HeaderLabel", 26));
  _name->set_name("ItemName");
  _desc = mid->add_child(UIKit::label("", "", 17));
  _desc->set_name("ItemDesc");
  _desc->set_autowrap_mode(engine::AutowrapMode::Word);
  _actions = mid->make_child<engine::HBoxContainer>("ActionRow");
  _actions->add_theme_constant_override("separation", 10);
  // Tabs over the card grid.
  auto* right = body->make_child<engine::VBoxContainer>("Right");
  right->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  right->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  right->size_flags_stretch_ratio = portrait ? 1.6 : 1.3;
  // On a narrow landscape view the tab row scrolls sideways instead of widening the page.
  engine::Control* tabs_parent = right;
  if (_narrow) {
    auto* tab_scroll = right->make_child<SwipeScroll>("TabScroll");
    tab_scroll->axis = SwipeScroll::Axis::HORIZONTAL;
    tab_scroll->show_indicator = false;
    tab_scroll->set_custom_minimum_size(Vec2(0, 56));
    tabs_parent = tab_scroll;
  }
  auto* tabs = tabs_parent->make_child<engine::HBoxContainer>("Tabs");
  tabs->add_theme_constant_override("separation", 6);
  // The shared group makes the tabs exclude one another; the buttons hold on to it after this
  // pointer is gone.
  auto group = std::make_shared<engine::ButtonGroup>();
  for (const auto& [id, label] : TABS) {
    auto b = UIKit::button(label, "TabButton", {}, {}, Vec2(0, 56));
    b->set_name(std::string("Tab_") + std::string(id));
    b->toggle_mode = true;
    b->focus_mode = engine::FocusMode::None;
    b->set_button_group(group);
    b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    // After a rearrange the current tab need not be the first. The silent setter marks it without
    // running set_tab, which needs the grid that is made further down.
    b->set_pressed_no_signal(id == _tab);
    UIKit::juice(b.get());
    b->pressed.connect(b.get(), [this, id = std::string(id)] { set_tab(id); });
    // Kept in the order of TABS. select_hero relies on index 0 being the skin tab.
    _tab_buttons.push_back(tabs->add_child(std::move(b)));
  }
  _scroll = right->make_child<SwipeScroll>("Scroll");
  _scroll->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _grid = WardrobeCards::card_grid(_scroll);
  _build_heroes();
}

void CollectionScreen::_build_heroes() {
  GameState* gs = GameState::get(*tree());
  DataDB* db = gs->data_db();
  // The column is rebuilt from scratch, because the owned counts and the highlight are baked into
  // the buttons.
  UIKit::clear(_heroes);
  for (const HeroRecord& h : hero_list()) {
    int owned = 0, total = 0;
    for (const Json& e : db->skins()) {
      // An entry without an id reads as -1, which lies below the classic range and is not counted
      // there.
      const int64_t id = engine::int_of(e, "id", -1);
      if (id < h.first || id > h.last) continue;
      ++total;
      owned += gs->owns_skin(id) ? 1 : 0;
    }
    auto b = std::make_unique<engine::Button>(std::string(), "Hero_" + h.id);
    b->focus_mode = engine::FocusMode::None;
    // In portrait the width is left to the four grid columns, which expand; a fixed minimum could
    // push the grid past the page.
    b->set_custom_minimum_size(
        Vec2(_heroes_wide ? 0 : (_narrow ? HERO_BUTTON_W_NARROW : HERO_BUTTON_W), HERO_BUTTON_H));
    b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    const bool sel = h.id == _hero_id;
    const Color hc = Color::hex(h.color);
    auto box = sel ? V3::flat(hc.lightened(0.6), 20, hc, 3, {8, 6, 10, 6})
                   : V3::flat(Color(1, 0.98, 0.93), 20, Color::hex(ThemeBuilder::CREAM_3), 2,
                              {8, 6, 10, 6});
    for (const char* st : {"normal", "hover", "pressed", "hover_pressed", "disabled"})
      b->add_theme_stylebox_override(st, box);
    auto* row = b->make_child<engine::HBoxContainer>("Row");
    row->set_anchors_preset(engine::LayoutPreset::FullRect);
    row->set_offset(Side::Left, 8);
    row->set_offset(Side::Right, -8);
    // The row covers the button. It and its children let the pointer through, or presses would
    // stop at the portrait or the texts.
    row->mouse_filter = engine::MouseFilter::Ignore;
    row->add_theme_constant_override("separation", 8);
    auto* pic =
        row->make_child<engine::TextureRect>(ThemeBuilder::load_texture(h.portrait), "Portrait");
    pic->expand = true;
    pic->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
    const double side = _narrow ? HERO_PORTRAIT_NARROW : HERO_PORTRAIT;
    pic->set_custom_minimum_size(Vec2(side, side));
    pic->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    pic->mouse_filter = engine::MouseFilter::Ignore;
    auto* col = row->make_child<engine::VBoxContainer>("Text");
    col->mouse_filter = engine::MouseFilter::Ignore;
    col->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    col->add_theme_constant_override("separation", 0);
    col->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    // Shortened only where the button leaves the texts less than they need.
    auto name = UIKit::label(h.id, "HeaderLabel", 20);
    name->set_ellipsis(true);
    col->add_child(std::move(name));
    char buf[96];
    // Three owned classic skins out of 24 read "Skin lama • 3/24".
    std::snprintf(buf, sizeof buf, "%s • %d/%d", h.label.c_str(), owned, total);
    auto cap = UIKit::label(buf, "CaptionLabel", _narrow ? 13 : 14);
    cap->set_name("Caption");
    cap->set_ellipsis(true);
    col->add_child(std::move(cap));
    UIKit::juice(b.get());
    b->pressed.connect(b.get(), [this, id = h.id] { select_hero(id); });
    _heroes->add_child(std::move(b));
  }
}

// Switches to a hero, returns to the skin tab and previews one of its skins. Nothing is equipped.
// The characters behind id may belong to the hero button being pressed, so id must not be read
// after _build_heroes has cleared the buttons.
void CollectionScreen::select_hero(std::string_view id) {
  _hero_id = std::string(id);
  _tab = "skin";
  // Silent, so that set_tab does not refresh the grid before the new preview is in place.
  for (size_t i = 0; i < _tab_buttons.size(); ++i) _tab_buttons[i]->set_pressed_no_signal(i == 0);
  GameState* gs = GameState::get(*tree());
  DataDB* db = gs->data_db();
  const Json skins = id == CLASSIC ? db->classic_skins() : db->skins_for_hero(id);
  // A hero without skins leaves the preview as it was.
  if (!skins.empty()) {
    // Starts with the hero's first skin, but the worn one wins if it is among them, so returning
    // to the own hero shows what is really worn.
    int64_t pick = engine::int_of(skins[0], "id", 0);
    for (const Json& e : skins)
      if (engine::int_of(e, "id", -1) == gs->active_skin()) pick = gs->active_skin();
    _preview(pick, _outfit());
  }
  _build_heroes();
  refresh_grid();
}

void CollectionScreen::set_tab(std::string_view tab) {
  _tab = std::string(tab);
  refresh_grid();
  // The new tab may hold fewer cards, and the old scroll position would mean nothing there.
  _scroll->set_scroll(0);
}

// Remembers what is shown as well as showing it; rearrange replays these two fields on a new
// stage.
void CollectionScreen::_preview(int64_t skin, const Json& outfit) {
  _preview_skin = skin;
  _preview_outfit = outfit;
  _stage->show_skin(int(skin), outfit);
}

void CollectionScreen::refresh_grid() {
  // inventory_changed can arrive while the screen is outside the tree, where GameState cannot be
  // reached.
  if (!tree()) return;
  GameState* gs = GameState::get(*tree());
  DataDB* db = gs->data_db();
  UIKit::clear(_grid);
  std::vector<engine::Node*> cards;
  // Makes a card from its data and gives its press a copy of that data, from which _card_pressed
  // works out what the card stands for. The returned pointer is owned by the grid and lasts until
  // the next clear.
  auto add = [this, &cards](Json data) {
    auto card = std::make_unique<ItemCard>();
    card->setup(data);
    ItemCard* raw = card.get();
    card->pressed.connect(raw, [this, raw, data] { _card_pressed(raw, data); });
    cards.push_back(_grid->add_child(std::move(card)));
    return raw;
  };
  const std::string sel_kind = engine::str_of(_selection, "kind");
  if (_tab == "skin") {
    const bool classic = _hero_id == CLASSIC;
    const Json skins = classic ? db->classic_skins() : db->skins_for_hero(_hero_id);
    const HeroRecord& hero = DataDB::hero_by_id(_hero_id);
    for (const Json& e : skins) {
      const int64_t id = engine::int_of(e, "id", -1);
      ItemCard* c = add(WardrobeCards::skin(
          *gs, *db, e, classic ? WardrobeCards::classic_portrait(id) : hero.portrait));
      // The previewed skin is marked unless an item or emote is the current choice; then no skin
      // card should look chosen.
      if (id == _preview_skin && (sel_kind.empty() || sel_kind == "skin")) c->set_selected(true);
    }
  } else if (_tab == "emote") {
    for (const EmoteEntry& e : DataDB::emotes()) add(WardrobeCards::emote(*gs, e, "ff8fb1", false));
    for (const EmoteEntry& e : DataDB::emote_sounds())
      add(WardrobeCards::emote(*gs, e, "a979e8", false));
  } else {
    for (std::string_view slot : slots_of(_tab))
      for (const CatalogItem& it : DataDB::items_for_slot(slot)) {
        // The empty choice gets no card, as items are taken off with the "Lepas" button.
        if (it.id == "none") continue;
        add(WardrobeCards::item(*gs, slot, it.id, it.name, it.price));
      }
  }
  UIKit::stagger_in(cards, STAGGER);
  // With a selection the text and actions belong to that item or emote and must not be overwritten
  // here; callers that need them renewed use _describe_selection.
  if (_selection.empty()) _describe_skin(_preview_skin);
}

// The kind of card is told by the key its data carries: "skin_id", then "slot", otherwise it is an
// emote. The selection is stored before the description, so a later rebuild can bring the same one
// back.
void CollectionScreen::_card_pressed(ItemCard* card, const Json& data) {
  AudioHub* audio = AudioHub::get(*tree());
  if (data.contains("skin_id")) {
    const int64_t id = engine::int_of(data, "skin_id");
    _selection = {{"kind", "skin"}, {"id", id}};
    _preview(id, _outfit());
    _describe_skin(id);
  } else if (data.contains("slot")) {
    const std::string slot = engine::str_of(data, "slot"), item = engine::str_of(data, "item");
    _selection = {{"kind", "item"}, {"slot", slot}, {"value", item}};
    // Starts from the saved outfit each time, so trying a second item drops the first instead of
    // piling up. The item is shown on the worn skin, not on a skin that was just being previewed.
    Json outfit = _outfit();
    outfit[slot] = item;
    _preview(GameState::get(*tree())->active_skin(), outfit);
    _describe_item(slot, item);
  } else {
    const std::string id = engine::str_of(data, "emote");
    _selection = {{"kind", "emote"}, {"id", id}};
    // Sound emotes are played, while the others make the hero react as if tapped.
    if (DataDB::is_sound_id(id)) {
      if (audio) audio->soundboard(id);
    } else {
      (void)_stage->tap();
    }
    _describe_emote(id);
  }
  // Clears the mark on the other cards in the same pass; children that are not cards are skipped.
  for (const auto& c : _grid->children())
    if (auto* ic = dynamic_cast<ItemCard*>(c.get())) ic->set_selected(ic == card);
}

// Adds one button that shares the row's width. The action row owns it, so the returned pointer,
// used for naming, is valid until the row is cleared.
engine::Button* CollectionScreen::_action(std::string_view text, std::string_view variation,
                                          std::string_view icon, std::function<void()> cb,
                                          bool disabled) {
  auto b = UIKit::button(text, variation, std::move(cb), icon, Vec2(0, 64));
  b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  b->set_disabled(disabled);
  return _actions->add_child(std::move(b));
}

// Each describe method calls this last: they clear the action row first, which would take the
// button away again. It does nothing unless the screen was opened to pick a hero for a level.
void CollectionScreen::_return_button() {
  if (!_pick) return;
  auto* b = _action("Kembali Balap", "WoodButton", "flag", [this] {
    if (Router* r = Router::get(*tree())) r->back();
  });
  b->set_name("ReturnToRace");
}

// Fills name, text and actions for a skin. The cases are tested in order: worn, owned, not for
// sale, for sale. A worn skin therefore shows the disabled "Sedang Dipakai" and never a buy
// button.
void CollectionScreen::_describe_skin(int64_t id) {
  GameState* gs = GameState::get(*tree());
  DataDB* db = gs->data_db();
  const Json& entry = db->skin(id);
  const std::string name = engine::str_of(entry, "name");
  _name->set_text(name);
  const std::string rarity = engine::str_of(entry, "rarity");
  const auto hero = DataDB::hero_for_skin(id);
  std::string desc =
      std::string(rarity.empty() ? std::string_view() : DataDB::rarity_label(rarity)) + " • " +
      (hero ? hero->label : std::string("Klasik")) + "\n" + engine::str_of(entry, "description");
  UIKit::clear(_actions);
  if (gs->active_skin() == id) {
    _action("Sedang Dipakai", "", {}, {}, true);
  } else if (gs->owns_skin(id)) {
    // The handler captures the id by value and fetches GameState anew, as it runs long after this
    // method has returned.
    _action("Pakai", "PrimaryButton", "shirt", [this, id] {
      GameState* g = GameState::get(*tree());
      const TxResult r = g->equip_skin(id);
      if (r.ok) {
        if (AudioHub* a = AudioHub::get(*tree())) a->sfx("equip");
        _stage->cheer();
      }
      // Comes last, since _apply clears the action row and with it the button whose handler is
      // running; nothing captured is read afterwards.
      _apply(r, "Jagoan diganti!");
    })->set_name("EquipButton");
  } else if (!db->skin_can_purchase(id)) {
    desc += "\nCara mendapatkan: " + db->skin_acquisition_label(id);
    _action(db->skin_acquisition_label(id), "WoodButton", "lock", {}, true);
  } else {
    const std::string cur = db->skin_currency(id);
    const int64_t price = engine::int_of(entry, "price", 0);
    // A currency without a label is shown by its raw code.
    const std::string label(GameState::CURRENCY_LABEL.count(cur) ? GameState::CURRENCY_LABEL.at(cur)
                                                                 : cur);
    _action("Beli " + UIKit::fmt(price) + " " + label, "AccentButton", "shop",
            [this, id, name, cur, price, label] {
              GameState* g = GameState::get(*tree());
              Router* r = Router::get(*tree());
              // Asked again at the press, because the skin may have stopped being purchasable
              // since the button was made.
              if (!r || !g->data_db()->skin_can_purchase(id)) return;
              // Buying happens in the dialog's callback, so dismissing the dialog costs nothing.
              // The balance is read now, not when the card was described.
              r->confirm("Beli " + name + "?",
                         "Harga " + UIKit::fmt(price) + " " + label + ". Saldo kamu " +
                             UIKit::fmt(g->balance(cur)) + " " + label + ".",
                         "Beli", [this, id] {
                           GameState* g2 = GameState::get(*tree());
                           const TxResult res = g2->buy_skin(id);
                           // A bought skin is put on right away. The result of equipping is
                           // dropped, so the toast reports the purchase.
                           if (res.ok) {
                             if (AudioHub* a = AudioHub::get(*tree())) a->sfx("buy");
                             (void)g2->equip_skin(id);
                             _stage->cheer();
                           }
                           _apply(res, res.message);
                         });
            })
        ->set_name("BuyButton");
  }
  // Set after the branches, because the not-for-sale case adds a line on how to get the skin.
  _desc->set_text(desc);
  _return_button();
}

// The item counterpart of _describe_skin: worn items can be taken off, owned ones put on, the rest
// bought for coins. The lambdas copy slot and item, since the references may not outlive this
// call.
void CollectionScreen::_describe_item(const std::string& slot, const std::string& item) {
  GameState* gs = GameState::get(*tree());
  const int64_t price = DataDB::item_price(slot, item);
  const std::string name = DataDB::item_name(slot, item);
  _name->set_text(name);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s • harga %lld coin", DataDB::slot_label(slot).c_str(),
                static_cast<long long>(price));
  _desc->set_text(buf);
  UIKit::clear(_actions);
  if (gs->equipped(slot) == item) {
    _action("Lepas", "WoodButton", "exit", [this, slot] {
      _apply(GameState::get(*tree())->unequip_item(slot), "Dilepas.");
    })->set_name("UnequipButton");
  } else if (gs->owns_item(slot, item)) {
    _action("Pakai", "PrimaryButton", "shirt", [this, slot, item] {
      _apply(GameState::get(*tree())->equip_item(slot, item), "Dipakai!");
    })->set_name("EquipButton");
  } else {
    std::snprintf(buf, sizeof buf, "Beli %lld Coin", static_cast<long long>(price));
    _action(buf, "AccentButton", "shop", [this, slot, item, name, price] {
      Router* r = Router::get(*tree());
      GameState* g = GameState::get(*tree());
      if (!r) return;
      char body[160];
      std::snprintf(body, sizeof body, "Harga %lld coin. Saldo kamu %s coin.",
                    static_cast<long long>(price), UIKit::fmt(g->balance("coin")).c_str());
      r->confirm("Beli " + name + "?", body, "Beli", [this, slot, item] {
        // As with skins, a successful purchase equips the item at once, and _apply then previews
        // the saved outfit that now holds it.
        GameState* g2 = GameState::get(*tree());
        const TxResult res = g2->buy_item(slot, item);
        if (res.ok) {
          if (AudioHub* a = AudioHub::get(*tree())) a->sfx("buy");
          (void)g2->equip_item(slot, item);
        }
        _apply(res, res.message);
      });
    })->set_name("BuyButton");
  }
  _return_button();
}

void CollectionScreen::_describe_emote(const std::string& id) {
  GameState* gs = GameState::get(*tree());
  const EmoteEntry e = DataDB::emote_info(id);
  _name->set_text(e.label);
  _desc->set_text(
      "Emote dipakai di mode online/co-op (belum aktif di build ini). Ketuk kartu untuk mencoba "
      "suaranya.");
  UIKit::clear(_actions);
  if (gs->owns_emote(id)) {
    _action("Dimiliki", "", {}, {}, true);
  } else {
    char buf[64];
    // A price in coins wins; otherwise the diamond price is shown. With coins 0 and diamonds 20
    // the button reads "Beli 20 Diamond".
    if (e.coins > 0)
      std::snprintf(buf, sizeof buf, "Beli %lld Koin", static_cast<long long>(e.coins));
    else
      std::snprintf(buf, sizeof buf, "Beli %lld Diamond", static_cast<long long>(e.diamonds));
    // Copied into a string because the handler outlives the local buffer and repeats the text in
    // the dialog.
    const std::string text = buf;
    _action(text, "AccentButton", "shop", [this, id, text, label = e.label] {
      Router* r = Router::get(*tree());
      if (!r) return;
      r->confirm("Beli emote " + label + "?", text + ".", "Beli", [this, id] {
        const TxResult res = GameState::get(*tree())->buy_emote(id);
        if (res.ok)
          if (AudioHub* a = AudioHub::get(*tree())) a->sfx("buy");
        _apply(res, res.message);
      });
    })->set_name("BuyButton");
  }
  _return_button();
}

// Common end of the actions that change GameState: reports the result and redraws whatever depends
// on it. An ignored result changes nothing on screen. ok_text is a view, so the caller must keep
// its string alive through the call, as the callers do with res.message.
void CollectionScreen::_apply(const TxResult& r, std::string_view ok_text) {
  if (r.ignored || !tree()) return;
  GameState* gs = GameState::get(*tree());
  Router* router = Router::get(*tree());
  if (r.ok) {
    if (router) router->toast(ok_text, "ok");
    // On success the stage goes back to what is really worn. After a failure the trial stays on,
    // so the player can still see the item.
    _preview(gs->active_skin(), _outfit());
  } else if (router) {
    router->toast(r.message, "error");
  }
  _build_heroes();
  refresh_grid();
  // refresh_grid leaves the text alone while something is selected, so the actions are renewed
  // here; otherwise "Beli" would remain after the purchase.
  _describe_selection();
}

// Rebuilds the text and actions from the stored selection. No selection and a skin selection both
// go by _preview_skin, which after a successful action is the worn skin.
void CollectionScreen::_describe_selection() {
  const std::string kind = engine::str_of(_selection, "kind");
  if (kind == "item")
    _describe_item(engine::str_of(_selection, "slot"), engine::str_of(_selection, "value"));
  else if (kind == "emote")
    _describe_emote(engine::str_of(_selection, "id"));
  else
    _describe_skin(_preview_skin);
}

// Opens the screen on something the caller asked to see. A slot parameter takes precedence: even
// if its item is turned down, a skin parameter beside it is not looked at.
void CollectionScreen::_shop_preview() {
  if (!tree()) return;
  GameState* gs = GameState::get(*tree());
  DataDB* db = gs->data_db();
  const Json& p = params();
  if (p.contains("shop_preview_slot")) {
    const std::string slot = engine::str_of(p, "shop_preview_slot");
    const std::string item = engine::str_of(p, "shop_preview_item");
    // An empty item, "none" or a negative price leaves the normal view in place.
    if (item != "none" && !item.empty() && DataDB::item_price(slot, item) >= 0) {
      // Recorded like a card press, so that a rearrange or an inventory change keeps the item's
      // description.
      _selection = {{"kind", "item"}, {"slot", slot}, {"value", item}};
      Json outfit = _outfit();
      outfit[slot] = item;
      _preview(gs->active_skin(), outfit);
      _describe_item(slot, item);
    }
    return;
  }
  if (p.contains("shop_preview_skin") && p["shop_preview_skin"].is_number_integer()) {
    const int64_t id = engine::to_int(p["shop_preview_skin"]);
    // An id the catalogue does not know is ignored. No selection is stored for a skin, because
    // without one the description already follows _preview_skin.
    if (!db->skin(id).empty()) {
      _preview(id, _outfit());
      _describe_skin(id);
    }
  }
}

}  // namespace tumblo
