/*
 * Shows game modes, activities and achievements as cards under a row of tabs. _build_view() makes
 * the lasting frame (top bar, tabs, scroll area), while build() empties the content column and
 * fills it again for the tab held in _tab. The cards are snapshots: nothing in them updates in
 * place, so the claim handlers change the GameState, show the outcome and call build() to read
 * everything anew. A new arrangement replaces the frame as well and puts the scroll offset back a
 * frame later.
 */
#include "src/ui/modes_screen.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/math/string_hash.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/range.hpp"
#include "src/account/qev_account.hpp"
#include "src/shell/router.hpp"
#include "src/shell/service_lookup.hpp"
#include "src/core/progress_store.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/account/live_service_dialog.hpp"
#include "src/ui/account/star_pass_dialog.hpp"
#include "src/ui/components/gloss_badge.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/components/reward_popup.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/page_frame.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;

namespace {

constexpr double STAGGER = 0.03;
/// Least width of a mode card's action button.
constexpr double ACTION_WIDTH = 190;
// Turns a quest's reward into the coins shown on its row, so a reward of 10 shows 50. The popup
// after a claim shows the amount claim_quest() reports instead, so changing this rate alters the
// display and not the payout.
constexpr int64_t QUEST_COIN_RATE = 5;
// Amount shown in the chest popup. claim_chest() is not given it, and the line under the chest
// tiles spells out its own +400, so a new amount has to be changed in each of these places.
constexpr int64_t CHEST_COINS = 400;

std::unique_ptr<engine::PanelContainer> pill(std::string_view text, const Color& bg) {
  auto p = std::make_unique<engine::PanelContainer>("Pill");
  p->add_theme_stylebox_override("panel", V3::flat(bg, 10, {}, 0, {10, 2, 10, 2}));
  p->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  p->add_child(UIKit::label(text, "BadgeLabel", 14));
  return p;
}

// Keeps the range at least 1 wide, so a target of 0 still gives a valid bar, and caps the value at
// the target: 7 of 5 is drawn as 5 of 5.
std::unique_ptr<engine::ProgressBar> bar(double max, double value) {
  auto b = std::make_unique<engine::ProgressBar>("Progress");
  b->set_range(0, std::max(1.0, max));
  b->set_step(0);
  b->set_value(std::min(value, max));
  b->set_custom_minimum_size(Vec2(0, 14));
  b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  return b;
}

// Gives null when there is no router or no application behind it; the reward popups are handed the
// result as it is.
engine::Node* dialog_layer(engine::SceneTree& t) {
  Router* r = Router::get(t);
  return r && r->app() ? r->app()->dialogs() : nullptr;
}

}  // namespace

ModesScreen::ModesScreen() : ScreenBase("Modes") {}

// The offline member is the fallback handed to link_or, so callers get a reference and need no
// null check.
AccountSource& ModesScreen::_account() {
  return link_or<AccountSource>(*this, _offline_account);
}

CampaignLink& ModesScreen::_campaign() {
  return link_or<CampaignLink>(*this, _offline_campaign);
}

// Depends on the date text alone, so each start on the same local date gets the same seed, and the
// prefix keeps it apart from a hash of the bare date.
int64_t ModesScreen::daily_seed(std::string_view date) {
  return engine::string_hash("daily:" + std::string(date));
}

// The gift at idx counts as taken once it is not ready. With idx 2 and ready, tiles 0 and 1 are
// Claimed, 2 is Today and 3 to 6 are Later; with idx 2 and not ready, tile 2 is Claimed too and no
// tile is Today.
GiftTile ModesScreen::gift_tile(int i, int idx, bool ready) {
  if (i < idx || (i == idx && !ready)) return GiftTile::Claimed;
  if (i == idx) return GiftTile::Today;
  return GiftTile::Later;
}

void ModesScreen::enter_tree() {
  ScreenBase::enter_tree();
  // Entering the tree again keeps the existing view and the chosen tab; the "tab" parameter is
  // read on the first entry alone.
  if (_built) return;
  _built = true;
  if (AudioHub* a = AudioHub::get(*tree())) a->play_music("menu");
  _tab = engine::str_of(params(), "tab", "modes");
  // The view comes first because build() fills the _content column that _build_view() creates.
  build_content([this] { _build_view(); });
  build();
}

int ModesScreen::arrangement_class(Vec2 view) const {
  // The sum is 768, so a view 767 wide is narrow (1) and one 768 wide is not (0). The 220 and the
  // 10 repeat the tab width and the row separation in _build_view() and have to change together
  // with them.
  return view.x < 3 * 220 + 2 * 10 + 2 * 24 + 40 ? 1 : 0;
}

void ModesScreen::rearrange() {
  // Read before remake(), because _build_view() points _scroll at a new scroll area that starts
  // without the old offset.
  const double offset = _scroll ? _scroll->offset() : 0.0;
  remake([this] {
    // The stored pointers belong to the buttons of the old row; without this the new buttons would
    // be appended after them.
    _tab_buttons.clear();
    _build_view();
  });
  build();
  // The lambda captures nothing and takes its values as parameters on purpose: a coroutine keeps
  // its parameters in its frame, while captures would live in the temporary lambda, which is gone
  // by the time the frame wait ends. The wait lets the rebuilt content be laid out before the
  // offset is set.
  start([](ModesScreen* self, double off) -> engine::Task {
    co_await self->tree()->next_frame();
    self->_scroll->set_scroll(off, false);
  }(this, offset));
}

void ModesScreen::_build_view() {
  auto* layout = add_page_frame(*this);
  const bool narrow = arrangement_class(view_size()) == 1;
  auto top = std::make_unique<TopBar>();
  top->title = "Mode & Aktivitas";
  top->show_wallet = !narrow;  // the title and three pills do not fit a phone held upright
  layout->add_child(std::move(top));
  auto* row = layout->make_child<engine::HBoxContainer>("TabRow");
  row->add_theme_constant_override("separation", 10);
  auto group = std::make_shared<engine::ButtonGroup>();
  for (const auto& [id, label] : TABS) {
    // In a narrow view the tabs drop their fixed width and share the row through EXPAND_FILL;
    // otherwise each is at least 220 wide.
    auto b = UIKit::button(label, "TabButton", {}, {}, Vec2(narrow ? 0 : 220, 58));
    if (narrow) b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    b->set_name(std::string("Tab_") + std::string(id));
    b->toggle_mode = true;
    b->focus_mode = engine::FocusMode::None;
    b->set_button_group(group);
    // _tab outlives the view, so a rebuilt row shows the same tab as pressed.
    b->set_pressed_no_signal(id == _tab);
    UIKit::juice(b.get());
    // The handler owns a copy of the id. The tab buttons sit outside _content, so the build() that
    // a press triggers does not clear the button being pressed.
    b->pressed.connect(b.get(), [this, id = std::string(id)] { set_tab(id); });
    _tab_buttons.push_back(row->add_child(std::move(b)));
  }
  _scroll = layout->make_child<SwipeScroll>("Scroll");
  _scroll->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _content = _scroll->make_child<engine::VBoxContainer>("Content");
  _content->add_theme_constant_override("separation", 12);
  _content->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
}

// _tab has to be stored before build(), which chooses the section from it. The pressed look of the
// buttons is not touched here; the button group handles it on a press.
void ModesScreen::set_tab(std::string_view tab) {
  _tab = std::string(tab);
  build();
  // A new tab opens at its top, whatever the last one was scrolled to.
  _scroll->stop_motion();
  _scroll->set_scroll(0);
}

void ModesScreen::build() {
  // The sections look up their services through *tree(), so nothing can be built outside a tree.
  if (!tree()) return;
  UIKit::clear(_content);
  // Any id other than these two, such as an unknown "tab" parameter, ends up on the modes list.
  if (_tab == "activities")
    _activities();
  else if (_tab == "achievements")
    _achievements();
  else
    _modes();
  std::vector<engine::Node*> kids;
  for (const auto& c : _content->children()) kids.push_back(c.get());
  UIKit::stagger_in(kids, STAGGER);
}

// Appends one card to _content. The available flag changes the colours, the pill, the button style
// and its icon, but the button stays enabled either way: for a mode that is not available the
// caller passes an action that explains why.
void ModesScreen::_card(std::string_view icon, std::string_view color, std::string_view title,
                        const std::string& body, bool available, std::string_view button,
                        std::function<void()> action) {
  auto* card = _content->make_child<engine::PanelContainer>("Card_" + std::string(title));
  card->set_theme_type_variation("CardPanel");
  auto* row = card->make_child<engine::HBoxContainer>("Row");
  row->add_theme_constant_override("separation", 14);
  auto* badge =
      row->add_child(UIKit::icon_badge(icon, Color::hex(available ? color : "b9b0a2"), 76));
  badge->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  auto* col = row->make_child<engine::VBoxContainer>("Text");
  col->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  auto* head = col->make_child<engine::HBoxContainer>("Head");
  head->add_theme_constant_override("separation", 10);
  auto t = UIKit::label(title, "HeaderLabel", 24);
  t->set_name("Title");
  head->add_child(std::move(t));
  head->add_child(available ? pill("TERSEDIA", Color::hex(ThemeBuilder::LEAF))
                            : pill("BELUM TERSEDIA", Color::hex("a39985")));
  auto b = UIKit::label(body, "", 16);
  b->set_name("Body");
  b->set_autowrap_mode(engine::AutowrapMode::Word);
  col->add_child(std::move(b));
  auto btn = UIKit::button(button, available ? "PrimaryButton" : "", std::move(action),
                           available ? "play" : "lock", Vec2(ACTION_WIDTH, 70));
  btn->set_name("Action");
  btn->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  // A narrow view has no room beside the texts: the button goes under them, at the card's end.
  if (arrangement_class(view_size()) == 1) {
    btn->size_flags_horizontal = engine::SizeFlags::SHRINK_END;
    col->add_child(std::move(btn));
  } else {
    row->add_child(std::move(btn));
  }
}

void ModesScreen::_modes() {
  GameState* gs = GameState::get(*tree());
  Router* r = Router::get(*tree());
  // The returned actions run long after this function has ended, so they copy the router pointer
  // and the parameters. The screen name is kept as a bare pointer, which holds because the callers
  // pass string literals; text built at run time would need a std::string. The same goes for the
  // alert texts below.
  auto go = [r](const char* screen, Json p = Json::object()) {
    return [r, screen, p] {
      if (r) r->go(screen, p);
    };
  };
  auto alert = [r](const char* title, const char* body) {
    return [r, title, body] {
      if (r && r->app()) r->app()->alert(title, body);
    };
  };
  const Json& d = gs->data();
  char buf[256];
  _card("map", "4fa8de", "Kampanye",
        "Jelajahi 30 dunia dari Moonlit Ruins hingga Crown of Divividi.", true, "Pilih Dunia",
        go("campaign_map"));
  _card("trophy", "ef6f6c", "Dezor Idozaz",
        "Party arena 8 pemain melawan bot: dorong, tendang, dash, bertahan sampai akhir!", true,
        "Main", go("arena_select"));
  // The buffer has room to spare: the fixed text and two numbers of up to 20 characters each stay
  // well below 256 bytes.
  std::snprintf(buf, sizeof buf,
                "Stage tanpa akhir dari generator asli (endless_gen). 3 nyawa, +1 tiap stage. "
                "Rekor: stage %lld • %lld kali main.",
                static_cast<long long>(engine::int_of(d, "endless_best", 0)),
                static_cast<long long>(engine::int_of(d, "endless_runs", 0)));
  _card("infinity", "a979e8", "Tanpa Batas", buf, true, "Mulai",
        go("prerace", Json{{"level", 1000}}));
  // Compares the saved day with today's local date while the card is built, so the text follows a
  // date change at the next build(). It affects the wording only; the challenge can be started
  // again on the same day.
  const bool done = engine::str_of(d, "daily_challenge_day") == tree()->clock().local_date_text();
  _card("clock", "4fa8de", "Tantangan Harian",
        std::string("Satu stage yang sama untuk hari ini (seed tanggal). Hadiah sekali per hari "
                    "mengikuti aturan stage Tanpa Batas (+38 Koin). ") +
            (done ? "Sudah selesai hari ini — boleh main lagi tanpa hadiah."
                  : "Belum dimainkan hari ini."),
        true, "Tantang", [this] { start_daily(); });
  _card("people", "ff8a5b", "Co-op", "Main berdua saat layanan co-op tersedia.", false, "Segera",
        alert("Co-op belum tersedia", "Layanan co-op belum aktif pada versi ini."));
  _card("podium", "f2b33d", "Balap Online & Peringkat",
        "Bandingkan hasil dengan pemain lain saat peringkat online tersedia.", false, "Segera",
        alert("Belum tersedia", "Papan peringkat online belum aktif pada versi ini."));
}

void ModesScreen::start_daily() {
  GameState* gs = GameState::get(*tree());
  // The seed travels through the GameState and not through the race parameters, so it has to be
  // set before the router opens the race.
  gs->session_endless_seed = daily_seed(tree()->clock().local_date_text());
  if (Router* r = Router::get(*tree()))
    r->go("race", Json{{"level", DAILY_LEVEL}, {"lives", 3}, {"daily", true}});
}

// Opens the dialog that node names, or explains with title and body when the wallet server is not
// available. A node matching neither NODE_NAME opens nothing, so the literals passed by
// _activities() have to equal those constants.
void ModesScreen::_online(std::string_view title, std::string_view body, std::string_view node) {
  if (!_account().wallet_server_available()) {
    if (Router* r = Router::get(*tree()); r && r->app()) r->app()->alert(title, body);
    return;
  }
  // A dialog already open under this screen is found by its node name, which keeps a second press
  // from stacking another one.
  if (find(node)) return;
  QevAccount* acc = QevAccount::get(*tree());
  if (!acc) return;
  if (node == LiveServiceDialog::NODE_NAME)
    LiveServiceDialog::open(*this, *acc, live::MISSIONS);
  else if (node == StarPassDialog::NODE_NAME)
    StarPassDialog::open(*this, *acc);
}

// Returns the column below the heading for the caller to fill. The card belongs to _content, so
// the pointer is good until the next build() clears it.
engine::VBoxContainer* ModesScreen::_section(std::string_view title, const std::string& caption) {
  auto* card = _content->make_child<engine::PanelContainer>("Section_" + std::string(title));
  card->set_theme_type_variation("CardPanel");
  auto* col = card->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 10);
  auto* head = col->make_child<engine::HBoxContainer>("Head");
  head->add_theme_constant_override("separation", 10);
  head->add_child(UIKit::label(title, "HeaderLabel", 24));
  head->add_child(pill("TERSEDIA", Color::hex(ThemeBuilder::LEAF)));
  head->add_child(UIKit::spacer());
  auto cap = UIKit::label(caption, "CaptionLabel", 15);
  cap->set_name("Caption");
  head->add_child(std::move(cap));
  return col;
}

void ModesScreen::_activities() {
  // This card and the next are shown as available without asking the account; _online() checks
  // that at the press and shows the given text if there is no server.
  _card("gift", "ff6fae", "Aktivitas QEV",
        "Misi online, event, dan banner gacha dari akun QEV kamu.", true, "Buka", [this] {
          _online("Aktivitas QEV", "Masuk ke akun QEV untuk melihat aktivitas online.",
                  "LiveService");
        });
  _card("star", "f4c55e", "Tumblo Rodu Zada", "Jalur Free dan Premium dengan 100 level per season.",
        true, "Buka", [this] {
          _online("Tumblo Rodu Zada", "Masuk ke akun QEV untuk melihat Rodu Zada.", "StarPass");
        });
  _gifts();
  _quests();
  _chests();
}

void ModesScreen::_gifts() {
  GameState* gs = GameState::get(*tree());
  ProgressStore& st = gs->store();
  char buf[128];
  std::snprintf(buf, sizeof buf, "Beruntun: %lld hari • terbaik %lld",
                static_cast<long long>(engine::int_of(gs->data(), "login_streak", 0)),
                static_cast<long long>(engine::int_of(gs->data(), "best_login_streak", 0)));
  auto* col = _section("Hadiah Login 7 Hari", buf);
  // Both values are read once, so the tiles, the button's text and its enabled state agree with
  // each other.
  const int idx = st.gift_index();
  const bool ready = st.gift_ready();
  auto* tiles = col->make_child<engine::HBoxContainer>("Gifts");
  tiles->add_theme_constant_override("separation", 8);
  // Reads DAILY_GIFTS at 0 to 6, so that table needs at least seven entries. The index is 0-based
  // while the label counts from 1: tile 0 reads "Hari 1".
  for (int i = 0; i < 7; ++i) {
    const GiftTile kind = gift_tile(i, idx, ready);
    const Color bg = kind == GiftTile::Claimed ? Color::hex(ThemeBuilder::LEAF).lightened(0.5)
                     : kind == GiftTile::Today ? Color::hex("fff1c2")
                                               : Color::hex("f4ead8");
    auto* tile = tiles->make_child<engine::PanelContainer>("Gift_" + std::to_string(i));
    tile->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    tile->add_theme_stylebox_override(
        "panel",
        V3::flat(bg, 16,
                 Color::hex(kind == GiftTile::Today ? ThemeBuilder::GOLD : ThemeBuilder::CREAM_3),
                 kind == GiftTile::Today ? 3 : 2, {6, 8, 6, 8}));
    tile->set_meta("state", kind == GiftTile::Claimed ? "claimed"
                            : kind == GiftTile::Today ? "today"
                                                      : "later");
    auto* tc = tile->make_child<engine::VBoxContainer>("Column");
    tc->alignment = engine::BoxAlignment::Center;
    auto day = UIKit::label("Hari " + std::to_string(i + 1), "CaptionLabel", 14);
    day->set_horizontal_alignment(engine::HAlign::Center);
    tc->add_child(std::move(day));
    const int64_t coins = ProgressStore::DAILY_GIFTS[static_cast<size_t>(i)];
    // A day whose entry is 0 coins gets no price row, just its heading and, once taken, the
    // claimed mark.
    if (coins > 0) tc->add_child(UIKit::price_row("coin", coins, 17));
    if (kind == GiftTile::Claimed) {
      auto done = UIKit::label("✓ Diambil", "BadgeLabel", 13);
      done->set_name("Claimed");
      done->set_horizontal_alignment(engine::HAlign::Center);
      tc->add_child(std::move(done));
    }
  }
  auto claim = UIKit::button(
      ready ? "Ambil Hadiah Hari Ini" : "Sudah diambil — kembali besok",
      ready ? "AccentButton" : "",
      [this, idx] {
        GameState* g = GameState::get(*tree());
        const Json res = g->claim_daily_gift();
        if (engine::bool_of(res, "ok")) {
          const int64_t c = engine::int_of(engine::obj_of(res, "gift"), "coins");
          RewardPopup::show_reward(dialog_layer(*tree()), "HADIAH HARI " + std::to_string(idx + 1),
                                   Json::array({Json::array({"coin", c})}),
                                   "Datang lagi besok untuk hadiah berikutnya!");
        } else if (Router* r = Router::get(*tree())) {
          r->toast(engine::str_of(res, "message"), "info");
        }
        // Runs after a refusal too, so the tiles match the store again. It comes last because it
        // clears _content, which holds this very button.
        build();
      },
      "gift", Vec2(0, 62));
  claim->set_name("ClaimGift");
  claim->set_disabled(!ready);
  col->add_child(std::move(claim));
}

void ModesScreen::_quests() {
  GameState* gs = GameState::get(*tree());
  auto* col = _section("Misi Harian", "Reset setiap hari • hadiah Koin");
  for (const Json& q : gs->store().quests()) {
    // Copied out of the quest entry, because the claim handler needs the id after this loop has
    // ended.
    const std::string id = engine::str_of(q, "id");
    const int64_t need = engine::int_of(q, "need"), have = engine::int_of(q, "have");
    const bool claimed = engine::bool_of(q, "claimed");
    auto* row = col->make_child<engine::HBoxContainer>("Quest_" + id);
    row->add_theme_constant_override("separation", 12);
    auto* text = row->make_child<engine::VBoxContainer>("Text");
    text->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    text->add_child(UIKit::label(engine::str_of(q, "text"), "", 18));
    text->add_child(bar(static_cast<double>(need), static_cast<double>(have)));
    char buf[48];
    // Two 64-bit numbers of up to 20 characters, the three between them and the terminator fit in
    // 48 bytes.
    std::snprintf(buf, sizeof buf, "%lld / %lld", static_cast<long long>(have),
                  static_cast<long long>(need));
    text->add_child(UIKit::label(buf, "CaptionLabel", 14));
    auto* price =
        row->add_child(UIKit::price_row("coin", engine::int_of(q, "reward") * QUEST_COIN_RATE, 18));
    price->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    // With need 5, having 3 gives "Belum" and having 5 gives "Klaim"; a claimed quest reads
    // "Diklaim" whatever its count. Only the middle case enables the button.
    const bool can = !claimed && have >= need;
    auto b = UIKit::button(
        claimed ? "Diklaim" : (can ? "Klaim" : "Belum"), can ? "AccentButton" : "",
        [this, id] {
          const Json res = GameState::get(*tree())->claim_quest(id);
          // A refused claim shows no message; the rebuilt row alone tells the player where the
          // quest stands.
          if (engine::bool_of(res, "ok"))
            RewardPopup::show_reward(
                dialog_layer(*tree()), "MISI SELESAI!",
                Json::array({Json::array({"coin", engine::int_of(res, "coins")})}),
                "Hebat! Misi harian tuntas.");
          build();
        },
        {}, Vec2(130, 56));
    b->set_name("Claim");
    b->set_disabled(!can);
    b->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    row->add_child(std::move(b));
  }
}

void ModesScreen::_chests() {
  GameState* gs = GameState::get(*tree());
  const int64_t stars = gs->total_stars();
  auto* col = _section("Peti Bintang", "Bintang kamu: " + std::to_string(stars) + " / 90");
  // Threshold of the next chest in stars; a negative value means that none is left, as the
  // button's text below relies on.
  const int64_t next = gs->store().next_chest();
  const Json opened = engine::arr_of(gs->data(), "chests");
  auto* tiles = col->make_child<engine::HBoxContainer>("Chests");
  tiles->add_theme_constant_override("separation", 8);
  for (int64_t th : ProgressStore::CHESTS) {
    bool open = false;
    // A chest is open when its star threshold is in the saved list. The opened colour is tested
    // before the next-chest colour, so it wins if both would apply.
    for (const Json& o : opened) open |= engine::to_int(o) == th;
    const Color bg = open         ? Color::hex(ThemeBuilder::LEAF).lightened(0.5)
                     : th == next ? Color::hex("fff1c2")
                                  : Color::hex("f4ead8");
    auto* tile = tiles->make_child<engine::PanelContainer>("Chest_" + std::to_string(th));
    tile->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    tile->add_theme_stylebox_override(
        "panel", V3::flat(bg, 14, Color::hex(ThemeBuilder::CREAM_3), 2, {6, 6, 6, 6}));
    auto* tc = tile->make_child<engine::VBoxContainer>("Column");
    auto* ic = tc->add_child(UIKit::icon(
        "chest", Color::hex(open ? ThemeBuilder::LEAF_DARK : ThemeBuilder::GOLD_DARK), 34));
    ic->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
    auto l = UIKit::label(std::to_string(th) + "★", "HeaderLabel", 16);
    l->set_horizontal_alignment(engine::HAlign::Center);
    tc->add_child(std::move(l));
  }
  col->add_child(
      UIKit::label("Setiap peti: +400 Koin. Peti 45★ juga memberi Ridazov Avaru Dedar.", "", 15));
  // The first test keeps a negative next from enabling the button, since any star count is at
  // least -1. With next 45, 47 stars enable it and 44 do not.
  const bool can = next > 0 && stars >= next;
  auto b = UIKit::button(
      next < 0 ? "Semua peti sudah dibuka" : "Buka Peti " + std::to_string(next) + "★",
      can ? "AccentButton" : "",
      [this] {
        const Json res = GameState::get(*tree())->claim_chest();
        if (engine::bool_of(res, "ok"))
          RewardPopup::show_reward(dialog_layer(*tree()), "PETI DIBUKA!",
                                   Json::array({Json::array({"coin", CHEST_COINS})}),
                                   engine::str_of(res, "message"));
        build();
      },
      "chest", Vec2(0, 60));
  b->set_name("OpenChest");
  b->set_disabled(!can);
  col->add_child(std::move(b));
}

void ModesScreen::_achievements() {
  CampaignLink& c = _campaign();
  struct Goal {
    const char* title;
    const char* desc;
    int value, target;
  };
  // The values are taken from the campaign at each build, with no stored achievement state and no
  // claim step. The star goal counts three stars for each campaign level.
  const Goal goals[] = {
      {"Langkah Pertama", "Selesaikan level Campaign pertama.", c.record_count(), 1},
      {"Penjelajah", "Selesaikan seluruh level Campaign.", c.record_count(), CampaignLink::TOTAL},
      {"Pemburu Bintang", "Raih semua bintang Campaign.", c.total_stars(), CampaignLink::TOTAL * 3},
  };
  for (const Goal& g : goals) {
    auto* card = _content->make_child<engine::PanelContainer>(std::string("Goal_") + g.title);
    card->set_theme_type_variation("CardPanel");
    auto* col = card->make_child<engine::VBoxContainer>("Column");
    col->add_theme_constant_override("separation", 8);
    auto* head = col->make_child<engine::HBoxContainer>("Head");
    head->add_child(UIKit::label(g.title, "HeaderLabel", 23));
    head->add_child(UIKit::spacer());
    // Caps the count at the target, which matters most for the first goal: 12 finished levels
    // against a target of 1 give 1, so the state reads "Tercapai" and the bar is exactly full.
    const int v = std::min(g.value, g.target);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d / %d", v, g.target);
    auto st = UIKit::label(v >= g.target ? "Tercapai" : buf, "CaptionLabel", 16);
    st->set_name("State");
    head->add_child(std::move(st));
    auto d = UIKit::label(g.desc, "CaptionLabel", 16);
    d->set_autowrap_mode(engine::AutowrapMode::Word);
    col->add_child(std::move(d));
    col->add_child(bar(g.target, v));
  }
}

}  // namespace tumblo
