/*
 * Shows the account's wallet and cosmetic catalogue, filters the items and sends buy, equip and
 * unequip commands through the journal. A load fills _snapshot and _catalog, rebuild_list() turns
 * them into rows, and _redraw_panel() derives the buttons, description and preview for the
 * selected item. Commands pass through _start() and retry(), whose reply can replace the snapshot
 * without another load. A separate history window starts from the page already held in the
 * snapshot and fetches earlier ones by cursor.
 */
#include "src/ui/account/online_economy_dialog.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/task.hpp"
#include "src/account/qev_account.hpp"
#include "src/shell/arena_link.hpp"
#include "src/core/emotes.hpp"
#include "src/data/data_db.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/audio_hub.hpp"
#include "src/ui/account/account_widgets.hpp"
#include "src/ui/account/economy_model.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;
using namespace account_ui;

namespace {

constexpr const char* TEXT_LOADING = "Memuat saldo dan inventaris…";
constexpr const char* TEXT_LOADED = "Saldo dan inventaris akun QEV.";
constexpr const char* TEXT_UNAVAILABLE = "Layanan ekonomi QEV tidak tersedia.";
constexpr const char* TEXT_SAVE_FAILED = "Transaksi belum tersimpan, sehingga belum dikirim.";
constexpr const char* TEXT_KEPT =
    "Hasil belum diterima. Pulihkan transaksi untuk memeriksa aksi yang sama.";
constexpr const char* TEXT_MORE = "Muat transaksi sebelumnya";
constexpr const char* TEXT_MORE_FAILED = "Gagal memuat · Coba lagi";
/// Below this viewport width the two columns stack.
constexpr double STACK_BELOW = 900;
/// Height of an item row: a comfortable touch target with room around its text.
constexpr double ROW_HEIGHT = 52;

// Falls back to 1280 x 720 while the node has no viewport.
Vec2 view_size(const engine::CanvasItem& n) {
  return n.viewport() ? n.viewport()->visible_size() : Vec2(1280, 720);
}

// The container takes ownership of the button; the returned pointer is borrowed.
engine::Button* kit_button(engine::Container* row, std::string_view name, std::string_view text,
                           std::string_view variation, Vec2 size, std::function<void()> cb) {
  auto b = UIKit::button(text, variation, std::move(cb), {}, size);
  b->set_name(std::string(name));
  b->add_theme_font_size_override("font_size", 18);
  return row->add_child(std::move(b));
}

}  // namespace

// Null means that a dialog with this name is already open under `parent`, which then stays as it
// is.
OnlineEconomyDialog* OnlineEconomyDialog::open(engine::Node& parent, QevAccount& account) {
  if (parent.get_node(NODE_NAME)) return nullptr;
  auto* d = parent.add_child(std::make_unique<OnlineEconomyDialog>(account));
  d->popup_fitted(CONTENT_SIZE + Vec2(60, 170));
  return d;
}

OnlineEconomyDialog::OnlineEconomyDialog(QevAccount& account)
    : ServiceDialog(std::string(NODE_NAME), "Shop & Inventaris QEV", account,
                    PendingOperationJournal::ECONOMY_PREFIX, {"operation", "action", "item"},
                    true) {}

// Builds once even if the dialog re-enters the tree. rebuild_list() runs before the load, so the
// balance line and the panel have a state to show while waiting.
void OnlineEconomyDialog::enter_tree() {
  ServiceDialog::enter_tree();
  if (_built) return;
  _built = true;
  _build();
  rebuild_list();
  _load();
}

// Decides between the stacked and the side-by-side layout once, from the view size at this moment.
// Later changes of the view do not rearrange the columns.
void OnlineEconomyDialog::_build() {
  const Vec2 view = view_size(*this);
  const bool stacked = view.x < STACK_BELOW;
  const double width = std::min(CONTENT_SIZE.x, view.x - 40);
  _balance = body()->add_child(UIKit::label("", "HeaderLabel", 22, Color::hex("244b85")));
  _balance->set_name("Balance");
  _balance->set_autowrap_mode(engine::AutowrapMode::Word);
  _status = body()->add_child(status_label("Status", TEXT_LOADING, 16));
  // Narrow screens scroll the two columns stacked; wide ones show them side by side.
  auto* scroll = body()->make_child<SwipeScroll>("Scroll");
  scroll->axis = SwipeScroll::Axis::VERTICAL;
  scroll->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  scroll->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  // The stacked layout takes a smaller share of the height because its footer buttons are stacked
  // as well: a view 720 high allows 259 stacked and 360 side by side, if the content size permits.
  scroll->set_custom_minimum_size(
      Vec2(width, std::min(CONTENT_SIZE.y - 130, view.y * (stacked ? 0.36 : 0.5))));
  // Both branches are cast to the common base, since pointers to two different container types
  // have no common type for the conditional.
  engine::BoxContainer* columns =
      stacked ? static_cast<engine::BoxContainer*>(scroll->make_child<engine::VBoxContainer>("Columns"))
              : static_cast<engine::BoxContainer*>(scroll->make_child<engine::HBoxContainer>("Columns"));
  columns->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  columns->add_theme_constant_override("separation", 12);
  const double left_w = stacked ? width - 12 : 390;
  auto* left = columns->make_child<engine::VBoxContainer>("Left");
  left->set_custom_minimum_size(Vec2(left_w, 0));
  left->add_theme_constant_override("separation", 8);
  engine::BoxContainer* filters =
      stacked ? static_cast<engine::BoxContainer*>(left->make_child<engine::VBoxContainer>("Filters"))
              : static_cast<engine::BoxContainer*>(left->make_child<engine::HBoxContainer>("Filters"));
  filters->add_theme_constant_override("separation", 6);
  _category = filters->make_child<engine::OptionButton>("Category");
  for (std::string_view c : economy::CATEGORIES) _category->add_item(std::string(c));
  _rarity = filters->make_child<engine::OptionButton>("Rarity");
  _rarity->add_item("Semua rarity");
  _rarity->set_item_metadata(0, "");
  // Entry 0 stands for all rarities, so RARITY_ORDER[i] sits at entry i + 1. The metadata carries
  // the key used for filtering, while the label is for display.
  for (size_t i = 0; i < DataDB::RARITY_ORDER.size(); ++i) {
    _rarity->add_item(std::string(DataDB::RARITY_LABEL[i]));
    _rarity->set_item_metadata(static_cast<int>(i) + 1, std::string(DataDB::RARITY_ORDER[i]));
  }
  for (auto* o : {_category, _rarity}) {
    o->set_custom_minimum_size(Vec2(0, 44));
    o->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    o->item_selected.connect(o, [this](int) { rebuild_list(); });
  }
  _owned_only = add_check(left, "OwnedOnly", "Dimiliki");
  _owned_only->toggled.connect(_owned_only, [this](bool) { rebuild_list(); });
  auto* list_scroll = left->make_child<SwipeScroll>("ListScroll");
  list_scroll->axis = SwipeScroll::Axis::VERTICAL;
  // Kept in a member because rebuild_list() fits the row captions to it later. Side by side it is
  // 380, just under the column's 390.
  _list_width = std::min(380.0, left_w);
  list_scroll->set_custom_minimum_size(Vec2(_list_width, stacked ? 220 : 280));
  _list = list_scroll->make_child<engine::VBoxContainer>("List");
  _list->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  _list->add_theme_constant_override("separation", 4);

  auto* right = columns->make_child<engine::VBoxContainer>("Right");
  right->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  right->add_theme_constant_override("separation", 8);
  auto preview = make_hero_preview(tree(), Vec2(std::min(360.0, left_w), 235));
  preview->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  _preview = right->add_child(std::move(preview));
  _description = right->add_child(status_label("Description", "Pilih kosmetik", 17));
  // Two rows of two on narrow screens.
  auto* actions = right->make_child<engine::GridContainer>("Actions");
  actions->columns = stacked ? 2 : 4;
  actions->add_theme_constant_override("h_separation", 6);
  actions->add_theme_constant_override("v_separation", 6);
  // Stacked, two buttons and the gap of 6 fill the column exactly: a column of 306 gives 150 each.
  const double bw = stacked ? (left_w - 6) / 2 : 106;
  _buy = kit_button(actions, "Buy", "Beli", "PrimaryButton", Vec2(bw, 44), [this] { buy(); });
  _equip = kit_button(actions, "Equip", "Pakai", "AccentButton", Vec2(bw, 44), [this] { equip(); });
  _unequip = kit_button(actions, "Unequip", "Lepas", "", Vec2(bw, 44), [this] { unequip(); });
  _try = kit_button(actions, "Try", "Coba", "", Vec2(stacked ? bw : 86, 44), [this] { try_on(); });
  engine::BoxContainer* footer =
      stacked ? static_cast<engine::BoxContainer*>(body()->make_child<engine::VBoxContainer>("Footer"))
              : static_cast<engine::BoxContainer*>(body()->make_child<engine::HBoxContainer>("Footer"));
  footer->add_theme_constant_override("separation", 8);
  const double fw = stacked ? width - 12 : 190;
  _history = kit_button(footer, "History", "Riwayat Transaksi", "", Vec2(fw, 44),
                        [this] { open_history(); });
  _retry = kit_button(footer, "Retry", "Pulihkan Transaksi", "", Vec2(fw, 44), [this] { retry(); });
  fit_captions(*footer, fw);
}

// Starts the one full load of the dialog; afterwards the snapshot changes through command replies.
void OnlineEconomyDialog::_load() {
  QevAccount* acc = account();
  if (!acc) return;
  set_busy(true);
  // The values are parameters and not captures, so they live in the coroutine frame; the lambda
  // object itself is gone when the reply arrives.
  start([](OnlineEconomyDialog* self, QevAccount* acc) -> engine::Task {
    const engine::WeakRef<OnlineEconomyDialog> ref(self);
    const ServiceReply r = co_await acc->online_economy_snapshot();
    // `self` may have been freed during the wait and must not be used before this check.
    if (!ref || !ref->alive()) co_return;
    self->set_busy(false);
    if (r.status == 200) {
      self->_status->set_text(TEXT_LOADED);
      self->apply_snapshot(r.body);
    } else {
      self->_status->set_text(TEXT_UNAVAILABLE);
      self->rebuild_list();
    }
  }(this, acc));
}

// The catalogue is copied out before the snapshot is moved away. It is held separately so that a
// command reply can replace _snapshot without touching the catalogue. Anything but an object
// counts as an empty catalogue.
void OnlineEconomyDialog::apply_snapshot(Json snapshot) {
  const Json cat = snapshot.value("catalog", Json());
  _catalog = cat.is_object() ? cat : Json::object();
  _snapshot = std::move(snapshot);
  rebuild_list();
}

// Busy and pending both decide which buttons are enabled, so the whole panel is derived again.
void OnlineEconomyDialog::busy_changed() { _redraw_panel(); }

// Brings balance, rows and panel in line with the current snapshot and filters. Filter changes,
// loads and command results all end here, so it must be cheap to repeat. The selection is kept
// even if the filters hide its row.
void OnlineEconomyDialog::rebuild_list() {
  if (!_list) return;
  _balance->set_text(economy::balance_line(_snapshot.value("wallet", Json())));
  // No selection, a negative index, counts as the first category.
  const int category = std::max(0, _category->selected());
  const Json key = _rarity->item_metadata(_rarity->selected());
  const std::string rarity = key.is_string() ? key.get<std::string>() : std::string();
  const bool owned_only = _owned_only->is_pressed();
  // One row per catalogue item, made once per catalogue; filters only show and hide them.
  if (_rows.size() != _catalog.size()) {
    // Pointers are collected first so the children list is not changed while it is walked. _rows
    // borrows its buttons from _list and is emptied with them.
    std::vector<engine::Node*> old;
    for (const auto& c : _list->children()) old.push_back(c.get());
    for (engine::Node* c : old) c->free_now();
    _rows.clear();
    for (const auto& [id, item] : _catalog.items()) {
      auto* row = _list->make_child<engine::Button>("", "Item_" + id);
      row->toggle_mode = true;
      row->set_custom_minimum_size(Vec2(0, ROW_HEIGHT));
      row->add_theme_font_size_override("font_size", 16);
      // A copy for the callback, which outlives this loop.
      const std::string chosen = id;
      row->pressed.connect(row, [this, chosen] { select(chosen); });
      _rows.push_back(row);
    }
  }
  // _rows runs parallel to the catalogue's iteration order, so the index must advance for hidden
  // items too, before the `continue`.
  size_t i = 0;
  for (const auto& [id, item] : _catalog.items()) {
    engine::Button* row = _rows[i++];
    const bool show = item.is_object() &&
                      economy::listed(_snapshot, id, item, category, rarity, owned_only);
    row->set_visible(show);
    if (!show) continue;
    const std::string text = economy::row_text(_snapshot, id, item);
    // Fitting is skipped for unchanged texts. For a new one the font returns to 16 first, so that
    // it is fitted from full size and not from what the previous text needed.
    if (row->text() != text) {
      row->add_theme_font_size_override("font_size", 16);
      row->set_text(text);
      fit_caption(row, _list_width);
    }
    row->set_pressed_no_signal(id == _selected);
  }
  _redraw_panel();
}

// Finds the row by its node name, "Item_" and the id, and sets the pressed state of all rows. That
// way the earlier choice is released and a second click on the same row leaves it selected.
void OnlineEconomyDialog::select(const std::string& id) {
  _selected = id;
  for (const auto& c : _list->children())
    if (auto* b = dynamic_cast<engine::Button*>(c.get()))
      b->set_pressed_no_signal(c->name() == "Item_" + id);
  _redraw_panel();
}

// The rules for what is allowed come from ItemPanel::of(); this method just applies them. The null
// check covers calls from busy_changed() before _build() has run.
void OnlineEconomyDialog::_redraw_panel() {
  if (!_buy) return;
  const economy::ItemPanel p =
      economy::ItemPanel::of(_snapshot, _catalog, _selected, busy(), has_pending());
  _retry->set_disabled(!p.retry);
  _buy->set_disabled(!p.buy);
  _equip->set_disabled(!p.equip);
  _unequip->set_disabled(!p.unequip);
  _try->set_disabled(!p.try_on);
  _description->set_text(p.description);
  _preview->show_skin(p.skin, p.outfit);
}

// A shortage seen in the current snapshot ends the purchase with a message, before any
// confirmation or command. An id missing from the catalogue does nothing.
void OnlineEconomyDialog::buy() {
  if (!_catalog.contains(_selected)) return;
  const Json& item = _catalog[_selected];
  const std::string shortage = economy::shortage_text(_snapshot.value("wallet", Json()), item);
  if (!shortage.empty()) {
    _status->set_text(shortage);
    return;
  }
  // Copied so that the confirmed purchase is for the item shown in the question, even if the
  // selection changes meanwhile.
  const std::string id = _selected;
  open_confirmation(*this, "Confirmation", "Konfirmasi Pembelian QEV", economy::purchase_text(item),
                    "Beli", [this, id] { _start("buy", id); });
}

void OnlineEconomyDialog::equip() {
  if (_catalog.contains(_selected)) _start("equip", _selected);
}

// Sends the item's slot and not its id, so the command names the place to be emptied.
void OnlineEconomyDialog::unequip() {
  if (_catalog.contains(_selected)) _start("unequip", engine::str_of(_catalog[_selected], "slot"));
}

// Affects the local preview alone: no command is written, and the item need not be owned. Emotes
// that are sounds are also played, provided there is an audio hub.
void OnlineEconomyDialog::try_on() {
  if (_selected.empty()) return;
  _preview->preview_item(_selected);
  _preview->cheer();
  if (economy::slot_of_id(_selected) == "emote") {
    const std::string piece = economy::piece_of_id(_selected);
    if (Emotes::is_sound_id(piece))
      if (AudioHub* audio = tree() ? AudioHub::get(*tree()) : nullptr) audio->soundboard(piece);
  }
}

// Allows one command at a time. The check is repeated here because a purchase arrives from a
// confirmation that may have stood open for a while. A command that could not be saved is never
// sent.
void OnlineEconomyDialog::_start(const std::string& action, const std::string& item) {
  if (busy() || has_pending()) return;
  if (!begin_command({{"action", action}, {"item", item}})) {
    _status->set_text(TEXT_SAVE_FAILED);
    return;
  }
  retry();
}

// Submits the pending command, whether _start() has just written it or it was left from an earlier
// attempt.
void OnlineEconomyDialog::retry() {
  submit_to_account(
      [](QevAccount& a, const std::string& who, const Json& command) {
        return a.send_economy_action(who, command);
      },
      [this](const PendingOperationJournal::SubmitResult& r) {
        using O = PendingOperationJournal::Outcome;
        if (r.outcome == O::Answered) {
          const std::string outcome = engine::str_of(r.reply.body, "outcome");
          // The reply becomes the new snapshot only when the pending command was cleared. _catalog
          // is left alone, so the existing rows are reused.
          if (r.cleared) _snapshot = r.reply.body;
          // A changed outfit has to reach the arena link as well; without a link there is nothing
          // to refresh.
          if (outcome == "equipped" || outcome == "unequipped")
            if (ArenaLink* link = tree() ? ArenaLink::get(*tree()) : nullptr)
              link->refresh_verified_appearance();
          _status->set_text(economy::outcome_text(outcome));
        } else if (r.outcome == O::Refused) {
          _status->set_text(economy::outcome_text(""));
        } else {
          _status->set_text(TEXT_KEPT);
        }
        // Needed after every outcome, since the pending state may have changed and the buttons
        // depend on it.
        rebuild_list();
      });
}

// One history window at a time. It receives the first page and the cursor from the snapshot, so
// opening it needs no request.
void OnlineEconomyDialog::open_history() {
  QevAccount* acc = account();
  if (!acc || get_node(EconomyHistoryWindow::NODE_NAME)) return;
  auto* w = add_child(std::make_unique<EconomyHistoryWindow>(
      *acc, owner(), _catalog, _snapshot.value("history", Json()),
      _snapshot.value("next_cursor", Json())));
  w->popup_fitted(Vec2(620, 480));
}

// --- history ---

EconomyHistoryWindow::EconomyHistoryWindow(QevAccount& account, std::string owner, Json catalog,
                                           const Json& first_page, Json cursor)
    : AccountDialog(std::string(NODE_NAME), "Riwayat Transaksi QEV"),
      _account(&account),
      _owner(std::move(owner)),
      _catalog(std::move(catalog)),
      _first(first_page),
      _cursor(std::move(cursor)) {}

// The first page waits in _first until now because _append() writes into the label created here.
// _sync_button() likewise needs _more to exist.
void EconomyHistoryWindow::enter_tree() {
  AccountDialog::enter_tree();
  if (_built) return;
  _built = true;
  const Vec2 view = view_size(*this);
  auto* scroll = body()->make_child<engine::ScrollContainer>("Scroll");
  scroll->horizontal_enabled = false;
  scroll->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  scroll->set_custom_minimum_size(Vec2(std::min(560.0, view.x - 40), std::min(300.0, view.y * 0.5)));
  _text = scroll->add_child(status_label("Text", "", 16));
  _more = add_button(body(), "LoadMore", TEXT_MORE, [this] { load_more(); });
  _append(_first);
  _sync_button();
}

// Empty until the window has entered the tree and the label exists.
std::string EconomyHistoryWindow::text() const { return _text ? _text->text() : std::string(); }

// The label itself holds the accumulated text: it is read back, extended and written again, so
// later pages follow the earlier ones. The placeholder is for a history without any rows; an empty
// later page leaves the text unchanged.
void EconomyHistoryWindow::_append(const Json& rows) {
  std::string t = _text->text();
  if ((!rows.is_array() || rows.empty()) && t.empty()) t = "Belum ada riwayat.";
  if (rows.is_array())
    for (const Json& row : rows) t += economy::history_row(row, _catalog);
  _text->set_text(t);
}

// A null cursor marks the last page, after which the button has no use.
void EconomyHistoryWindow::_sync_button() { _more->set_visible(!_cursor.is_null()); }

// The disabled button also serves as the mark of a running request, so one page cannot be asked
// for and appended twice.
void EconomyHistoryWindow::load_more() {
  QevAccount* acc = _account.get();
  if (!acc || _cursor.is_null() || _more->disabled()) return;
  _more->set_disabled(true);
  // A string cursor is taken as it is, because dump() would put quotes around it. Other types are
  // written as JSON text: the number 42 becomes "42".
  const std::string cursor = _cursor.is_string() ? _cursor.get<std::string>() : _cursor.dump();
  start([](EconomyHistoryWindow* self, QevAccount* acc, std::string owner,
           std::string cursor) -> engine::Task {
    const engine::WeakRef<EconomyHistoryWindow> ref(self);
    const ServiceReply r = co_await acc->online_economy_history(owner, cursor);
    if (!ref || !ref->alive()) co_return;
    self->_more->set_disabled(false);
    // The cursor is left unchanged on failure, so the next click asks for the same page again.
    if (r.status != 200) {
      self->_more->set_text(TEXT_MORE_FAILED);
      co_return;
    }
    // Rows and cursor are taken from the same reply; moving one without the other would repeat or
    // skip a page. A reply without a cursor ends the paging.
    self->_append(r.body.value("history", Json()));
    self->_cursor = r.body.value("next_cursor", Json());
    self->_more->set_text(TEXT_MORE);
    self->_sync_button();
  }(this, acc, _owner, cursor));
}

}  // namespace tumblo
