/*
 * Builds a three-page dialog from one server snapshot and sends the player's claims, exchanges and
 * draws back as journalled commands. Entering the tree creates the widgets once and starts a load;
 * a 200 reply goes through apply_snapshot(), which resets the server clock and rebuilds the cards
 * from scratch. Card buttons lead through request_action() and start_action() to retry(), so a new
 * command and a recovered one are submitted by the same path. An answered command loads a fresh
 * snapshot before its result is shown. The widget pointers are borrowed from the node tree, so
 * those into page content must be reset on a rebuild.
 */
#include "src/ui/account/live_service_dialog.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/task.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/range.hpp"
#include "src/account/qev_account.hpp"
#include "src/services/settings.hpp"
#include "src/ui/account/account_widgets.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;
using namespace account_ui;

namespace {

// Indexed by page number in the order of live::Page. PAGE_NAMES goes into node names such as
// "TabMissions" and "MissionsPage", PAGE_TITLES onto the tab buttons, so both arrays must keep the
// same order.
constexpr const char* PAGE_NAMES[3] = {"Missions", "Events", "Gacha"};
constexpr const char* PAGE_TITLES[3] = {"Misi", "Event", "Gacha"};
constexpr const char* TEXT_LOADING = "Memuat aktivitas QEV…";
constexpr const char* TEXT_SAVE_FAILED = "Gagal menyimpan transaksi.";
constexpr const char* TEXT_KEPT =
    "Hasil transaksi belum diterima. Pulihkan untuk memeriksa aksi yang sama.";
constexpr const char* INK = "244b85";
/// Width a card's frame and padding take from the page (both sides).
constexpr double CARD_INSET = 48;

// Gives an empty array when `obj` is no object, or when the key is missing or holds another type,
// so callers can loop over the result without checks. The result is a copy and does not depend on
// the snapshot staying in place.
Json list_of(const Json& obj, const char* key) {
  if (!obj.is_object()) return Json::array();
  auto it = obj.find(key);
  return it != obj.end() && it->is_array() ? *it : Json::array();
}

// Wraps at words and fills the card's width, so a long server text adds height rather than width.
std::unique_ptr<engine::Label> line(std::string_view text, int size = 16,
                                    std::string_view name = "Line") {
  auto l = UIKit::label(text, "", size, Color::hex(INK));
  l->set_name(std::string(name));
  l->set_autowrap_mode(engine::AutowrapMode::Word);
  l->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  return l;
}

// A card's wrapping heading.
std::unique_ptr<engine::Label> heading(std::string_view text) {
  auto l = UIKit::label(text, "HeaderLabel", 19, Color::hex(INK));
  l->set_name("Heading");
  l->set_autowrap_mode(engine::AutowrapMode::Word);
  l->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  return l;
}

// Without a viewport there is no size to ask for, and 1280 x 720 is used.
Vec2 view_size(const engine::CanvasItem& n) {
  return n.viewport() ? n.viewport()->visible_size() : Vec2(1280, 720);
}

}  // namespace

// The fixed node name doubles as the test for an open dialog. `parent` owns the new dialog and the
// returned pointer is borrowed. The size asked for is 900 x 640, the content size plus 60 x 160.
LiveServiceDialog* LiveServiceDialog::open(engine::Node& parent, QevAccount& account,
                                           int start_tab) {
  if (parent.get_node(NODE_NAME)) return nullptr;
  auto* d = parent.add_child(std::make_unique<LiveServiceDialog>(account, start_tab));
  d->popup_fitted(CONTENT_SIZE + Vec2(60, 160));
  return d;
}

// The clamp keeps the start page a valid index into the three-element page and tab arrays: 7
// becomes 2 and -1 becomes 0.
LiveServiceDialog::LiveServiceDialog(QevAccount& account, int start_tab)
    : ServiceDialog(std::string(NODE_NAME), "Aktivitas Tumblo", account,
                    PendingOperationJournal::LIVE_PREFIX),
      _start_tab(std::clamp(start_tab, 0, 2)) {}

// _built keeps a dialog that leaves and re-enters the tree from getting a second set of widgets.
// _build() has to come first, since show_page() and reload() use the widgets without null checks.
void LiveServiceDialog::enter_tree() {
  ServiceDialog::enter_tree();
  if (_built) return;
  _built = true;
  _build();
  show_page(_start_tab);
  busy_changed();
  reload();
}

// Tick clock in seconds, used as the local side of the server clock. Outside a tree it reads 0.
double LiveServiceDialog::_local_seconds() const {
  return tree() ? static_cast<double>(tree()->clock().ticks_usec()) / 1e6 : 0.0;
}

// Creates the frame that lasts for the dialog's life: header, tabs and three empty page columns.
// The cards inside the pages come from _rebuild_pages() and are replaced with each snapshot.
void LiveServiceDialog::_build() {
  const Vec2 view = view_size(*this);
  // On a 1280 x 720 view this gives 840 x 432: the width fits whole, the height is held to 60% of
  // the view. A view 360 wide leaves 320.
  const Vec2 least(std::min(CONTENT_SIZE.x, view.x - 40), std::min(CONTENT_SIZE.y, view.y * 0.6));
  body()->set_custom_minimum_size(least);
  // Must be set before _rebuild_pages(), because _caption_room() derives the caption widths from
  // it.
  _page_width = least.x;
  auto* head = body()->make_child<engine::VBoxContainer>("Header");
  head->add_theme_constant_override("separation", 6);
  _status = head->add_child(status_label("Status", TEXT_LOADING));
  auto* buttons = head->make_child<engine::HBoxContainer>("HeaderButtons");
  buttons->add_theme_constant_override("separation", 8);
  _reload = add_button(buttons, "Reload", "Perbarui", [this] { reload(); });
  _retry = add_button(buttons, "Retry", "Pulihkan transaksi", [this] { retry(); });
  auto* tabs = body()->make_child<engine::HBoxContainer>("Tabs");
  tabs->add_theme_constant_override("separation", 6);
  for (int i = 0; i < 3; ++i) {
    _tabs[i] = add_button(tabs, std::string("Tab") + PAGE_NAMES[i], PAGE_TITLES[i],
                          [this, i] { show_page(i); });
    _tabs[i]->toggle_mode = true;
  }
  // One scroll area for the three pages: switching pages never changes the dialog's size.
  _scroll = body()->make_child<SwipeScroll>("Pages");
  _scroll->axis = SwipeScroll::Axis::VERTICAL;
  _scroll->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  _scroll->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  // Takes 150 off the content height for the header and tabs, so 432 leaves 282. The floor of 160
  // keeps the pages usable on very low screens.
  _scroll->set_custom_minimum_size(Vec2(0, std::max(160.0, least.y - 150)));
  auto* stack = _scroll->make_child<engine::VBoxContainer>("Stack");
  stack->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  for (int i = 0; i < 3; ++i) {
    _pages[i] = stack->make_child<engine::VBoxContainer>(std::string(PAGE_NAMES[i]) + "Page");
    _pages[i]->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    _pages[i]->add_theme_constant_override("separation", 10);
  }
  // The snapshot is still an empty object here, so the pages start with their "nothing active"
  // lines until the first load arrives.
  _rebuild_pages();
}

// Writes the state of all three tabs, the clicked one included, so exactly one ends up pressed.
// The no-signal setter keeps this from raising further button signals. The pages share one scroll
// area, hence the return to the top.
void LiveServiceDialog::show_page(int page) {
  _page = std::clamp(page, 0, 2);
  for (int i = 0; i < 3; ++i) {
    _pages[i]->set_visible(i == _page);
    _tabs[i]->set_pressed_no_signal(i == _page);
  }
  _scroll->set_scroll(0);
}

// Can run before _build() has made the buttons, hence the null check. Card buttons are not touched
// here; a click on one during a request is turned away in start_action().
void LiveServiceDialog::busy_changed() {
  if (!_retry) return;
  _retry->set_visible(has_pending() && !busy());
  _reload->set_disabled(busy());
}

// Loads and commands share the busy flag, so a second load cannot start while either is running.
void LiveServiceDialog::reload() {
  QevAccount* acc = account();
  if (!acc || busy()) return;
  set_busy(true);
  // The lambda takes its values as parameters instead of captures: parameters are copied into the
  // coroutine frame, while captures would die with the temporary lambda at the end of this
  // statement, before the coroutine resumes.
  start([](LiveServiceDialog* self, QevAccount* acc, std::string owner) -> engine::Task {
    const engine::WeakRef<LiveServiceDialog> ref(self);
    const ServiceReply r = co_await acc->live_service_request(owner);
    // The dialog may have been closed and freed during the wait, so `self` must not be touched
    // before this check passes.
    if (!ref || !ref->alive()) co_return;
    self->set_busy(false);
    // A failed load changes the status line alone; the earlier snapshot and its cards stay on
    // screen.
    if (r.status != 200) {
      self->_status->set_text(std::string(TEXT_LOAD_FAILED));
      co_return;
    }
    self->_status->set_text(live::wallet_line(r.body));
    self->apply_snapshot(r.body);
  }(this, acc, owner()));
}

// The clock has to be set before the rebuild, which ends by writing the countdown texts from it.
void LiveServiceDialog::apply_snapshot(Json snapshot) {
  _snapshot = std::move(snapshot);
  // Pairs the server's time with the local reading taken at the same moment, so later local
  // readings can be turned into server time. `server_time` is divided down from milliseconds: 5000
  // becomes 5.0 seconds.
  _clock = {static_cast<double>(whole_of(_snapshot, "server_time")) / 1000.0, _local_seconds()};
  _rebuild_pages();
}

// Returns the column inside the card, not the card itself; callers add their lines to it. The card
// is the column's parent, which _gacha() relies on.
engine::VBoxContainer* LiveServiceDialog::_card(engine::VBoxContainer* page,
                                                std::string_view name) {
  auto* card = page->make_child<engine::PanelContainer>(std::string(name));
  card->set_theme_type_variation("CardPanel");
  card->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  auto* col = card->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 6);
  return col;
}

// With the full page width of 840 this is 792; with 320 it is 272.
double LiveServiceDialog::_caption_room() const { return _page_width - CARD_INSET; }

// Stores the label and its end time for update_countdowns(). The label starts blank and gets its
// text when _rebuild_pages() finishes. The stored pointer is borrowed from the page, so the entry
// must not outlive the label.
void LiveServiceDialog::_add_countdown(engine::VBoxContainer* into, std::string prefix,
                                       const Json& iso) {
  const double end = static_cast<double>(iso_to_unix(iso.is_string() ? iso.get<std::string>() : ""));
  auto* l = into->add_child(line("", 15, "Countdown"));
  _countdowns.push_back({l, std::move(prefix), end});
}

// Drops all page content and builds it again from _snapshot. _countdowns is cleared first because
// its entries point to labels that are freed just below.
void LiveServiceDialog::_rebuild_pages() {
  _countdowns.clear();
  for (auto* p : _pages) {
    // The pointers are gathered first so that nodes are not freed out of the list being walked.
    std::vector<engine::Node*> old;
    for (const auto& c : p->children()) old.push_back(c.get());
    for (engine::Node* c : old) c->free_now();
  }
  // These three pointed into the freed gacha page; _gacha() sets them again.
  _result = nullptr;
  _result_rows = nullptr;
  _preview = nullptr;
  _missions();
  _events();
  _gacha();
  // Fitting comes after all three pages are filled, so it covers the captions of every card just
  // made.
  for (auto* p : _pages) fit_captions(*p, _caption_room());
  update_countdowns();
}

// Makes one card per mission, named by its position: "Mission_0", "Mission_1" and so on.
void LiveServiceDialog::_missions() {
  const Json missions = list_of(_snapshot, "missions");
  const SkinNamer names = skin_namer();
  if (missions.empty()) {
    _pages[live::MISSIONS]->add_child(line("Belum ada misi QEV yang aktif.", 17, "Empty"));
    return;
  }
  int i = 0;
  for (const Json& m : missions) {
    auto* col = _card(_pages[live::MISSIONS], "Mission_" + std::to_string(i++));
    col->add_child(heading(live::mission_heading(m)));
    col->add_child(line(live::mission_line(m, names)));
    auto* bar = col->make_child<engine::ProgressBar>("Progress");
    // The upper end is at least 1, so a target of 0 does not give the bar an empty range.
    bar->set_range(0, std::max<double>(1, static_cast<double>(whole_of(m, "target"))));
    bar->set_value(static_cast<double>(whole_of(m, "progress")));
    bar->set_custom_minimum_size(Vec2(0, 18));
    _add_countdown(col, "Reset dalam", m.value("ends_at", Json()));
    // Copied into strings for the button's callback, since `missions` is a local that is gone by
    // the time of a click. A claim sends the mission's id with its key as the selection.
    const std::string id = engine::str_of(m, "id"), key = engine::str_of(m, "key");
    auto* b = add_button(col, "Claim", live::claim_caption(m),
                         [this, id, key] { request_action("claim", id, key, "Klaim"); });
    b->set_disabled(!live::claim_enabled(m));
  }
}

// Each event card carries two separate deadlines, one for the event and one for exchanging its
// currency, followed by a button per shop product.
void LiveServiceDialog::_events() {
  const Json events = list_of(_snapshot, "events");
  const SkinNamer names = skin_namer();
  if (events.empty()) {
    _pages[live::EVENTS]->add_child(line("Belum ada event QEV yang aktif.", 17, "Empty"));
    return;
  }
  int i = 0;
  for (const Json& e : events) {
    auto* col = _card(_pages[live::EVENTS], "Event_" + std::to_string(i++));
    col->add_child(heading(engine::str_of(e, "title")));
    col->add_child(line("Saldo event  " + std::to_string(whole_of(e, "balance")), 16, "Balance"));
    _add_countdown(col, "Event berakhir dalam", e.value("ends_at", Json()));
    _add_countdown(col, "Penukaran berakhir dalam", e.value("exchange_until", Json()));
    const std::string id = engine::str_of(e, "id");
    int k = 0;
    for (const Json& p : list_of(e, "shop")) {
      // The same caption serves on the button and in the confirmation, so the player confirms
      // exactly the reward and cost that were shown.
      const std::string caption = live::exchange_caption(p, names);
      const std::string product = engine::str_of(p, "id");
      auto* b = add_button(col, "Exchange_" + std::to_string(k++), caption,
                           [this, id, product, caption] {
                             request_action("exchange", id, product, caption);
                           });
      b->set_disabled(!live::exchange_enabled(e, p));
      fit_caption(b, _caption_room());
    }
  }
}

// The result card and the preview are placed first and hidden, so that a reveal appears at the top
// of the page, above the banners. History lines go last.
void LiveServiceDialog::_gacha() {
  engine::VBoxContainer* page = _pages[live::GACHA];
  const Vec2 view = view_size(*this);
  auto* result = _card(page, "ResultCard");
  // _card() hands back the inner column, while showing and hiding has to act on the whole card,
  // its parent.
  _result = dynamic_cast<engine::PanelContainer*>(result->parent());
  result->add_child(UIKit::label("Hasil undian", "HeaderLabel", 20, Color::hex(INK)));
  _result_rows = result->make_child<engine::VBoxContainer>("Rows");
  _result->set_visible(false);
  auto preview = make_hero_preview(tree(), Vec2(std::min(300.0, view.x - 80), 220));
  preview->set_name("Preview");
  preview->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  _preview = page->add_child(std::move(preview));
  _preview->set_visible(false);

  const Json banners = list_of(_snapshot, "banners");
  if (banners.empty()) page->add_child(line("Belum ada undian QEV yang aktif.", 17, "Empty"));
  int i = 0;
  for (const Json& b : banners) {
    auto* col = _card(page, "Banner_" + std::to_string(i++));
    col->add_child(heading(engine::str_of(b, "title")));
    _add_countdown(col, "Undian berakhir dalam", b.value("ends_at", Json()));
    col->add_child(line(live::banner_pity_line(b), 16, "Pity"));
    int r = 0;
    for (const std::string& t : live::rarity_lines(list_of(b, "pool")))
      col->add_child(line(t, 15, "Rarity_" + std::to_string(r++)));
    int k = 0;
    for (const Json& prize : list_of(b, "pool")) {
      const std::string text = live::prize_line(prize);
      const std::string name = "Prize_" + std::to_string(k++);
      const int64_t skin = skin_of_item(engine::str_of(prize, "item"));
      // A prize that is no skin has nothing to preview and gets a plain line. Both kinds carry the
      // same "Prize_" numbering, so the numbers follow the pool's order without gaps.
      if (skin < 0) {
        col->add_child(line(text, 15, name));
        continue;
      }
      // The line wraps on narrow screens; its button opens the skin's preview.
      auto* row = col->make_child<engine::HBoxContainer>(name);
      row->add_theme_constant_override("separation", 8);
      row->add_child(line(text, 15, "Text"));
      auto* pb = add_button(row, "PreviewSkin", "Lihat", [this, skin] { _open_skin_preview(skin); });
      pb->size_flags_horizontal = engine::SizeFlags::SHRINK_END;
      pb->set_custom_minimum_size(Vec2(96, 44));
    }
    const auto [single, multiple] = live::draw_captions(b);
    const std::string id = engine::str_of(b, "id");
    auto* row = col->make_child<engine::HBoxContainer>("Draws");
    row->add_theme_constant_override("separation", 8);
    // Two buttons share the row with a gap of 8 between them: a room of 792 gives 392 each.
    const double half = (_caption_room() - 8) / 2;
    fit_caption(add_button(row, "DrawSingle", single,
                           [this, id, single] { request_action("draw", id, "single", single); }),
                half);
    fit_caption(add_button(row, "DrawMultiple", multiple,
                           [this, id, multiple] { request_action("draw", id, "multiple", multiple); }),
                half);
  }
  for (const Json& h : list_of(_snapshot, "history"))
    page->add_child(line(live::history_line(h), 15, "History"));
}

// The child's node name keeps a second preview from opening over the first. A skin without a
// catalogue name gets a general title.
void LiveServiceDialog::_open_skin_preview(int64_t skin) {
  if (get_node("SkinPreview")) return;
  const std::string title = skin_namer()(skin);
  auto* w = add_child(std::make_unique<AccountDialog>(
      "SkinPreview", title.empty() ? std::string("Preview hadiah") : title));
  const Vec2 v = view_size(*this);
  w->body()->add_child(make_hero_preview(
      tree(), Vec2(std::min(480.0, v.x - 60), std::min(300.0, v.y * 0.5)), static_cast<int>(skin)));
  w->popup_fitted(Vec2(540, 0));
}

// Reads the clock once, so all lines are worked out for the same moment.
void LiveServiceDialog::update_countdowns() {
  const double now = _clock.now(_local_seconds());
  for (const Countdown& c : _countdowns) c.label->set_text(live::countdown(c.prefix, c.end, now));
}

// Runs with each process step, which is what makes the countdowns tick between loads.
void LiveServiceDialog::process(double dt) {
  ServiceDialog::process(dt);
  update_countdowns();
}

// Claims cost the player nothing and go straight through; other actions wait for the confirmation.
// The callback copies its strings, because it runs after this call has returned.
void LiveServiceDialog::request_action(const std::string& action, const std::string& id,
                                       const std::string& selection, const std::string& label) {
  if (action == "claim") {
    start_action(action, id, selection);
    return;
  }
  open_confirmation(*this, "Confirmation", "Konfirmasi", label, "Lanjut",
                    [this, action, id, selection] { start_action(action, id, selection); });
}

// Checks busy and pending here rather than in request_action(), since either may have changed
// while the confirmation stood open. The command is recorded before it is sent; if that fails,
// nothing is sent.
void LiveServiceDialog::start_action(const std::string& action, const std::string& id,
                                     const std::string& selection) {
  if (busy() || has_pending()) return;
  if (!begin_command({{"action", action}, {"id", id}, {"selection", selection}})) {
    _status->set_text(TEXT_SAVE_FAILED);
    return;
  }
  retry();
}

// Takes no command argument: the pending one is supplied to the first callback. start_action()
// also ends here, so a first attempt and a recovery behave alike.
void LiveServiceDialog::retry() {
  submit_to_account(
      [](QevAccount& a, const std::string& who, const Json& command) {
        return a.live_service_request(who, command);
      },
      [this](const PendingOperationJournal::SubmitResult& r) {
        busy_changed();
        using O = PendingOperationJournal::Outcome;
        // Kept means that the result is still unknown and the command stays pending;
        // start_action() refuses new commands until it is settled.
        if (r.outcome == O::Kept) {
          _status->set_text(TEXT_KEPT);
        } else if (r.outcome == O::Refused) {
          _status->set_text(live::outcome_text(""));
        } else if (r.outcome == O::Answered) {
          _answered(r.reply.body);
        }
      });
}

// `body` is passed into the coroutine by value because the reply it belongs to may be gone once
// the reload returns.
void LiveServiceDialog::_answered(const Json& body) {
  QevAccount* acc = account();
  if (!acc) return;
  // Reload first, then show the answer over the new content.
  set_busy(true);
  start([](LiveServiceDialog* self, QevAccount* acc, std::string owner, Json body) -> engine::Task {
    const engine::WeakRef<LiveServiceDialog> ref(self);
    const ServiceReply r = co_await acc->live_service_request(owner);
    if (!ref || !ref->alive()) co_return;
    self->set_busy(false);
    // The snapshot has to go in before the reveal, because its rebuild frees the result card and
    // the rows in it. If this load fails, the draws are still revealed, as they come from the
    // answer itself.
    if (r.status == 200) self->apply_snapshot(r.body);
    const Json draws = body.value("draws", Json());
    if (draws.is_array() && !draws.empty()) self->_reveal(draws);
    self->_status->set_text(live::outcome_text(engine::str_of(body, "outcome")));
  }(this, acc, owner(), body));
}

// Needs a non-empty array, as it reads draws[0]; _answered() checks this before calling.
void LiveServiceDialog::_reveal(const Json& draws) {
  show_page(live::GACHA);
  _result->set_visible(true);
  const Settings* s = tree() ? Settings::get(*tree()) : nullptr;
  const bool reduced = s && s->reduced_motion();
  // With reduced motion there is no tween, and the rows keep the opacity they were created with.
  engine::Tween* rows = reduced ? nullptr : &create_tween();
  int i = 0;
  for (const Json& d : draws) {
    auto* row = _result_rows->add_child(line(live::draw_title(d), 17, "Draw_" + std::to_string(i++)));
    if (rows) {
      row->modulate.a = 0;
      rows->tween_property(&row->modulate.a, 1.0, ROW_FADE);
    }
  }
  // The preview follows the first draw alone; if that is no skin, the preview is left untouched.
  const int64_t skin = skin_of_item(engine::str_of(draws[0], "item"));
  if (skin >= 0) {
    _preview->set_visible(true);
    _preview->show_skin(static_cast<int>(skin), Json::object());
    if (!reduced) {
      _preview->modulate.a = 0;
      create_tween().tween_property(&_preview->modulate.a, 1.0, PREVIEW_FADE);
    }
    _preview->cheer();
  }
  _scroll->set_scroll(0);
}

}  // namespace tumblo
