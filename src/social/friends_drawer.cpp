/*
 * Builds and runs a slide-in panel for friends, requests, party codes and player search, with
 * separate contents for when the network client is online or offline. Signals from the client and
 * the party lead to rebuild, which redraws the chosen tab from the latest snapshot. Rows whose
 * name and signature are unchanged are taken out and put back instead of being made again, and
 * long lists are built in pages as the user scrolls. Buttons only send requests to the services.
 * What the user typed, the search result, the code and the rooms live in members, because the
 * controls showing them are replaced at each rebuild.
 */
#include "src/social/friends_drawer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/popup.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/shell/router.hpp"
#include "src/shell/service_lookup.hpp"
#include "src/ui/screen_base.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/online/net_client.hpp"
#include "src/online/party.hpp"
#include "src/social/party_rules.hpp"
#include "src/ui/menu_stage.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;

namespace {

constexpr double TOP = 96, BOTTOM = 110, LEFT = 16;
constexpr std::string_view GOLD = "ffc93c";
constexpr std::string_view GREEN = "7cf06a";
constexpr std::string_view ORANGE = "ff9a3c";
constexpr std::string_view GREY = "9a94b0";
constexpr std::string_view PALE_ORANGE = "ffc08a";
constexpr std::string_view LILAC = "d9ccff";
constexpr std::string_view SEP = "  •  ";
constexpr double FIELD_H = 50;
// Space between the body's rows, px.
constexpr double ITEM_GAP = 8;

// Text colour for a presence status. A status outside the four handled here gets white, so an
// unknown value from the server still shows a readable line.
Color presence_color(std::string_view p) {
  if (p == "lobby" || p == "online") return Color::hex(GREEN);
  if (p == "match") return Color::hex(ORANGE);
  if (p == "offline") return Color::hex(GREY);
  return Color(1, 1, 1, 1);
}

// obj[key] when it is an array, else an empty array; no copy of a long list.
const Json& list_of(const Json& obj, std::string_view key) {
  // Static because a reference to it is returned and must outlive the call. Both branches of the
  // last line are const Json lvalues, so the caller gets a reference into `obj`, valid only as
  // long as `obj` is unchanged.
  static const Json empty = Json::array();
  if (!obj.is_object()) return empty;
  auto it = obj.find(key);
  return it == obj.end() || !it->is_array() ? empty : *it;
}

// Never returns an empty string, which also keeps row signatures made from it non-empty; _row
// treats an empty signature as "do not keep this row".
std::string name_of(const Json& row) {
  const std::string n = engine::str_of(row, "name");
  return n.empty() ? "?" : n;
}

// A press anywhere on the dim layer closes the drawer.
class DimLayer : public engine::Control {
 public:
  explicit DimLayer(std::function<void()> on_press) : Control("Dim"), _cb(std::move(on_press)) {
    mouse_filter = engine::MouseFilter::Stop;
  }
  void draw() override { draw_rect(engine::Rect2(Vec2(), size()), Color(0.03, 0.01, 0.1, 0.55)); }
  // Reacts to the press and ignores the release, so one click runs the callback once. The event is
  // accepted first, so that nothing behind the drawer handles the same click.
  void gui_input(const engine::InputEvent& e) override {
    if (const auto* b = e.as<engine::MouseButtonEvent>(); b && b->pressed) {
      accept_event();
      if (_cb) _cb();
    }
  }

 private:
  std::function<void()> _cb;
};

// A text field that takes the width its row leaves over. `text` restores what was typed before a
// rebuild, since each rebuild makes a new field.
std::unique_ptr<engine::LineEdit> field(std::string_view placeholder, int max_len,
                                        const std::string& text) {
  auto f = std::make_unique<engine::LineEdit>();
  f->set_placeholder(std::string(placeholder));
  f->set_max_length(max_len);
  f->set_text(text);
  f->set_custom_minimum_size(Vec2(0, FIELD_H));
  f->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  return f;
}

}  // namespace

// Only remembers the tab; the controls are made in enter_tree, where the services of the tree can
// be found. Ignore lets the root pass input by and leaves it to the dim layer and the panel.
FriendsDrawer::FriendsDrawer(std::string tab)
    : engine::Control(std::string(NODE_NAME)), _tab(std::move(tab)) {
  mouse_filter = engine::MouseFilter::Ignore;
}

FriendsDrawer::~FriendsDrawer() = default;

// Gives a host one open drawer: an open one among its direct children is switched to `tab` and
// returned. One that is already closing is passed over, because it will free itself, and a new
// drawer is added beside it. Null without a host.
FriendsDrawer* FriendsDrawer::open_on(engine::Node* host, std::string_view tab) {
  if (!host) return nullptr;
  for (const auto& c : host->children())
    if (auto* d = dynamic_cast<FriendsDrawer*>(c.get()); d && !d->closing()) {
      d->show_tab(tab);
      return d;
    }
  return host->add_child(std::make_unique<FriendsDrawer>(std::string(tab)));
}

// Looked up at each use and null outside a tree or when the tree has no such service, so button
// callbacks test it when pressed instead of relying on the value at build time.
NetClient* FriendsDrawer::_net() const { return link_of<NetClient>(*this); }

// The result points into the client's own snapshot, so use it at once and copy what a button
// needs, as the callers do with `id`. Null when the service is gone, the list is now shorter or
// the entry is no object.
const Json* FriendsDrawer::_row_at(const char* key, size_t i) const {
  // Rows built later, as the list is scrolled to, read the snapshot of that moment.
  const NetClient* n = _net();
  if (!n) return nullptr;
  const Json& list = list_of(n->social(), key);
  return i < list.size() && list[i].is_object() ? &list[i] : nullptr;
}
Party* FriendsDrawer::_party() const { return link_of<Party>(*this); }

// Runs its set-up once, even if the drawer is taken out of the tree and added again. The frame
// must exist before _listen and rebuild, since a signal may rebuild at any time and rebuild writes
// into _tab_row and _body.
void FriendsDrawer::enter_tree() {
  engine::Control::enter_tree();
  if (_built) return;
  _built = true;
  set_anchors_preset(engine::LayoutPreset::FullRect);
  _build_frame();
  _listen();
  // Fills the connect field with the client's present target, as in "host:port", unless a text has
  // been set already.
  if (NetClient* n = _net(); n && !_connect_text_set) {
    _connect_text = n->host() + ":" + std::to_string(n->port());
    _connect_text_set = true;
  }
  rebuild();
  // With reduced motion the panel goes straight to its resting place, with no tween and no fade.
  if (UIKit::reduced_motion(this)) {
    _slide = 0;
    _place();
    return;
  }
  _panel->modulate.a = 0;
  engine::Tween& tw = create_tween();
  // _slide is an x offset that _place adds to the panel's position: it runs from -SLIDE, left of
  // the resting place, to 0. Going through _place keeps the animation right if the drawer is
  // resized meanwhile.
  tw.tween_method([this](const double& v) { _slide = v; _place(); }, -SLIDE, 0.0, 0.24)
      .set_trans(engine::Trans::Cubic)
      .set_ease(engine::Ease::Out);
  tw.parallel().tween_property(&_panel->modulate.a, 1.0, 0.16);
  _place();
}

// Makes the parts that last as long as the drawer; rebuild replaces only what is inside _tab_row
// and _body. The dim layer is added before the panel so that the panel lies on top of it.
void FriendsDrawer::_build_frame() {
  _dim = add_child(std::make_unique<DimLayer>([this] { close(); }));
  _dim->set_anchors_preset(engine::LayoutPreset::FullRect);
  _panel = make_child<engine::PanelContainer>("Panel");
  _panel->add_theme_stylebox_override(
      "panel", V3::flat(Color::hex(V3::ROYAL_DEEP).with_alpha(0.97), 24, Color::hex(V3::INK), 4,
                        {18, 14, 18, 14}));
  // Stop keeps a press on an empty spot of the panel from reaching the dim layer, which would
  // close the drawer.
  _panel->mouse_filter = engine::MouseFilter::Stop;
  auto* col = _panel->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 10);
  auto* head = col->make_child<engine::HBoxContainer>("Head");
  auto* title = head->add_child(V3::text("Teman & Party", 28, Color::hex(V3::CREAM), true,
                                         Color::hex(V3::INK)));
  title->set_name("Title");
  title->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  title->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  auto x = V3::wide("", "X", "red", [this] { close(); }, Vec2(52, 48), 20);
  x->set_name("Close");
  head->add_child(std::move(x));
  _tab_row = col->make_child<engine::HBoxContainer>("Tabs");
  _tab_row->add_theme_constant_override("separation", 6);
  _scroll = col->make_child<SwipeScroll>("Scroll");
  _scroll->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _body = _scroll->make_child<engine::VBoxContainer>("Body");
  _body->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  _body->add_theme_constant_override("separation", static_cast<int>(ITEM_GAP));
  // Each scroll step checks whether more list items have to be built.
  _scroll->scrolled.connect(this, [this](double) { _fill_view(); });
}

void FriendsDrawer::size_changed() {
  engine::Control::size_changed();
  _place();
}

// Sets the panel's place and size from the drawer's size, the safe margin and _slide. May be
// called before the frame exists, as size_changed can come early; it then does nothing.
void FriendsDrawer::_place() {
  if (!_panel) return;
  double inset = 0;
  // The nearest ScreenBase above the drawer supplies the left safe margin; without one the inset
  // stays 0.
  for (const engine::Node* n = parent(); n; n = n->parent())
    if (const auto* s = dynamic_cast<const ScreenBase*>(n)) {
      inset = s->safe_margins().left;
      break;
    }
  const Vec2 s = size();
  _panel->set_position(Vec2(LEFT + inset + _slide, TOP));
  // For a drawer of 1280 x 720 and an inset of 40, the width is at most 1280 - 16 - 40 - 8 = 1216,
  // or WIDTH if that is less, and the height is 720 - 96 - 110 = 514. The height never goes below
  // 200, even if the panel then reaches past the lower margin.
  _panel->set_size(Vec2(std::min(WIDTH, s.x - LEFT - inset - 8), std::max(200.0, s.y - TOP - BOTTOM)));
}

// Subscribes to the services found when the drawer enters the tree. Most handlers store what
// arrived in a member and call rebuild, which reads it from there. Without a network client only
// the party is followed.
void FriendsDrawer::_listen() {
  Party* p = _party();
  NetClient* n = _net();
  if (p) _links.emplace_back(p->changed.connect([this] { rebuild(); }));
  if (!n) return;
  _links.emplace_back(n->social_changed().connect([this] { rebuild(); }));
  // A room list belongs to the connection it came from, so a change of state discards it.
  // _rooms_arrived is reset too: it tells "no answer yet" from "answered with no rooms", and only
  // the second shows the "NoRooms" text.
  _links.emplace_back(n->state_changed.connect([this](const std::string&) {
    _rooms = Json::array();
    _rooms_arrived = false;
    rebuild();
  }));
  _links.emplace_back(n->party_code.connect([this](const std::string& c) {
    _code = c;
    rebuild();
  }));
  _links.emplace_back(n->search_result.connect([this](const Json& m) {
    _search = m;
    rebuild();
  }));
  _links.emplace_back(n->public_rooms_received.connect([this](const Json& rooms) {
    _rooms = rooms.is_array() ? rooms : Json::array();  // Net keeps at most MAX_PUBLIC_ROOMS
    _rooms_arrived = true;
    rebuild();
  }));
  _links.emplace_back(
      n->player_profile_received.connect([this](const Json& prof) { _show_profile(prof); }));
  _links.emplace_back(n->action_completed.connect([this](const std::string& req) {
    // The signal names the request that was completed; only a report gets a toast here.
    if (req != "report") return;
    if (Router* r = Router::get(*tree())) r->toast("Laporan diterima.", "ok");
  }));
  _links.emplace_back(n->party_changed.connect([this] { rebuild(); }));
}

// Copies `t` before rebuilding: it may view the string held by the pressed tab button, and rebuild
// clears that button.
void FriendsDrawer::show_tab(std::string_view t) {
  _tab = std::string(t);
  rebuild();
}

// Consumes the back press even while the closing slide is running, so that the press does not also
// act on the screen behind.
bool FriendsDrawer::handle_back() {
  close();
  return true;
}

// Closes once; further calls do nothing. _closing is set first, so that whatever the `closed`
// listeners or late signals cause, rebuild returns at once. `closed` is emitted at the start of
// the slide, while the drawer still exists.
void FriendsDrawer::close() {
  if (_closing) return;
  _closing = true;
  _links.clear();
  closed.emit();
  // Without a tree there is nothing to run a tween, and with reduced motion none is wanted, so the
  // drawer is queued for freeing right away.
  if (!tree() || UIKit::reduced_motion(this)) {
    queue_free();
    return;
  }
  // While the panel slides out, the dim layer no longer takes presses, so the screen behind can be
  // used at once.
  mouse_filter = engine::MouseFilter::Ignore;
  if (_dim) _dim->mouse_filter = engine::MouseFilter::Ignore;
  engine::Tween& tw = create_tween();
  tw.tween_method([this](const double& v) { _slide = v; _place(); }, _slide, -SLIDE, 0.18)
      .set_trans(engine::Trans::Cubic)
      .set_ease(engine::Ease::In);
  tw.parallel().tween_property(&modulate.a, 0.0, 0.18);
  // Queued after the slide and the fade, which run side by side; the drawer frees itself only when
  // both are done.
  tw.tween_callback([this] { queue_free(); });
}

// ---- building blocks ----

void FriendsDrawer::_text(engine::Node* into, std::string_view s, int size, const Color& c,
                          std::string_view name) {
  auto l = V3::text(s, size, c, false);
  // Wrapping needs a width to wrap to, hence the expanding size flag. The height is known only
  // after layout.
  l->set_autowrap_mode(engine::AutowrapMode::Word);
  l->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  if (!name.empty()) l->set_name(std::string(name));
  into->add_child(std::move(l));
}

void FriendsDrawer::_heading(std::string_view s) {
  auto l = V3::text(s, 21, Color::hex(V3::CREAM), true, Color::hex(V3::INK));
  _body->add_child(std::move(l));
}

// Puts a row set aside by rebuild back at the end of _body, if its signature is still the same,
// and returns true so that the caller skips building it. On false an outdated row stays in _kept
// for _drop_unused. After a rebuild _kept is empty, so items built by scrolling are always new.
bool FriendsDrawer::_reuse(const std::string& name, const std::string& sig) {
  auto it = _kept.find(name);
  if (it == _kept.end() || it->second.first != sig) return false;
  _body->add_child(std::move(it->second.second));
  _kept.erase(it);
  ++_reused;
  return true;
}

// Disposes of the rows no builder asked for, such as a removed friend or one whose status changed.
void FriendsDrawer::_drop_unused() {
  // A row may be dropped from its own button's press: it is freed at the end of the frame.
  for (auto& [name, kept] : _kept) {
    // Put back into the tree, hidden, so that queue_free can free it later; letting the owning
    // pointer go here would destroy the row at once.
    engine::Node* n = _body->add_child(std::move(kept.second));
    if (auto* c = dynamic_cast<engine::Control*>(n)) c->set_visible(false);
    n->queue_free();
  }
  _kept.clear();
}

// Adds a row with a title and an optional second line, and returns its inner box, to which callers
// append buttons on the right. `sig` must cover all that the row shows or offers apart from what
// `name` fixes: rebuild reuses a row with equal name and signature without looking at its
// contents.
engine::HBoxContainer* FriendsDrawer::_row(engine::Node* into, const std::string& title,
                                           const std::string& sub, const Color& sub_color,
                                           std::string_view name, const std::string& sig) {
  auto* panel = into->make_child<engine::PanelContainer>(std::string(name));
  if (!sig.empty()) panel->set_meta("sig", sig);
  panel->add_theme_stylebox_override(
      "panel", V3::flat(Color(1, 1, 1, 0.08), 14, Color(1, 1, 1, 0.14), 2, {12, 8, 10, 8}));
  auto* row = panel->make_child<engine::HBoxContainer>("Row");
  row->add_theme_constant_override("separation", 6);
  auto* col = row->make_child<engine::VBoxContainer>("Text");
  col->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  col->add_theme_constant_override("separation", 0);
  auto t = V3::text(title, 18, Color(1, 1, 1, 1), true);
  t->set_name("Name");
  t->set_ellipsis(true);
  // With the ellipsis, the small minimum width lets a long name shrink to make room for the
  // buttons instead of pushing them out of the panel.
  t->set_custom_minimum_size(Vec2(40, 0));
  col->add_child(std::move(t));
  if (!sub.empty()) {
    auto s = V3::text(sub, 13, sub_color, false);
    s->set_name("Sub");
    s->set_ellipsis(true);
    s->set_custom_minimum_size(Vec2(40, 0));
    col->add_child(std::move(s));
  }
  return row;
}

// Adds a button wide enough for its caption: a caption of 60 px gives 60 + 40 = 100 px, and 120 px
// is used when there is no font to measure with. Returns the button so that the caller can disable
// it.
engine::Control* FriendsDrawer::_button(engine::Node* into, std::string_view name,
                                        std::string_view caption, std::string_view color,
                                        std::function<void()> cb) {
  const auto font = V3::heavy();
  const double w = font ? font->string_size(caption, 15).x + 40 : 120;
  auto b = V3::wide("", caption, color, std::move(cb), Vec2(w, 56), 15);
  b->set_name(std::string(name));
  b->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  UIKit::juice(b.get());
  return into->add_child(std::move(b));
}

// Makes the tab buttons anew so that the chosen one gets its colour. The caption is also the tab's
// key: rebuild compares _tab with the same words, so a renamed tab has to change in both places.
void FriendsDrawer::_tabs() {
  UIKit::clear(_tab_row);
  for (std::string_view t : TABS) {
    auto b = V3::wide("", t, t == _tab ? "purple" : "blue",
                      [this, t = std::string(t)] { show_tab(t); }, Vec2(0, 58), 15);
    b->set_name("Tab_" + std::string(t));
    b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    _tab_row->add_child(std::move(b));
  }
}

// Redraws the tabs and the current tab's contents. The order matters: reusable rows are taken out
// before _body is cleared, the tab is built, the leftovers are dropped, and the placeholder for
// unbuilt items comes last. Does nothing before set-up, while closing or outside a tree.
void FriendsDrawer::rebuild() {
  if (!_built || _closing || !tree()) return;
  ++_rebuilds;
  _tabs();
  // Rows with a signature may come back unchanged; everything else is built anew.
  std::vector<engine::Node*> rows;
  // Collected first, because remove_child changes the list being walked. Rows queued for deletion
  // are skipped: an earlier rebuild in the same frame dropped them, and they must not come back.
  for (const auto& c : _body->children())
    if (!c->is_queued_for_deletion() && c->has_meta("sig")) rows.push_back(c.get());
  for (engine::Node* n : rows) {
    const std::string sig = n->meta("sig")->get<std::string>();
    const std::string name = n->name();
    // Of several rows with the same name only the first is kept. The others stay in _body and go
    // with the clear below; overwriting the entry would destroy the row it already holds.
    if (!_kept.count(name)) _kept[name] = {sig, _body->remove_child(n)};
  }
  UIKit::clear(_body);
  _more = nullptr;
  // A rebuild shows at least as much of the same tab's list as before.
  _item_budget = _tab == _items_tab ? std::max(ITEM_PAGE, _items_built) : ITEM_PAGE;
  _items_tab = _tab;
  _items_built = 0;
  // The waiting closures hold indices into the former snapshot's lists, so they are discarded and
  // queued afresh.
  _later.clear();
  _later_next = 0;
  NetClient* n = _net();
  const bool online = n && n->is_online();
  if (_tab == "Tambah") {
    online ? _online_add() : _offline_add();
  } else if (_tab == "Permintaan") {
    online ? _online_requests()
           : _offline_tab("Permintaan pertemanan muncul di sini setelah terhubung ke server.");
  } else if (_tab == "Kode") {
    online ? _online_code()
           : _offline_tab("Kode party dibuat oleh server dan berlaku sementara. Bagikan ke teman "
                          "supaya mereka bisa bergabung.",
                          "Belum tersedia — server party belum terhubung.");
  } else {
    // Any other tab name ends up at the friends list. The online builders use _net() without a
    // null test, which holds because `online` is true only with a client.
    online ? _online_friends() : _offline_friends();
  }
  _drop_unused();
  _place_more();
}

// Builds an item now while the budget lasts, else stores its closure in _later, in list order.
// With a budget of 20, a list of 50 builds 20 and leaves 30. A closure may run long after the
// builder returned, so it must capture by value. Headings count as items too.
void FriendsDrawer::_item(std::function<void()> make) {
  if (_items_built < _item_budget) {
    ++_items_built;
    make();
  } else {
    _later.push_back(std::move(make));
  }
}

// Adds an empty control standing for all items still in _later; does nothing when none are left.
// It has to be the last child of _body, as _fill_view takes its top as the end of the built items.
void FriendsDrawer::_place_more() {
  if (_later_next >= _later.size()) return;
  // What is not built yet takes the room of as many items like the last one built (a row of
  // fixed height; a wrapped text would not know its height before layout), so the list scrolls
  // to about its true length.
  const auto& kids = _body->children();
  // Searched from the end, skipping the hidden rows that _drop_unused has just queued for
  // deletion.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (auto* c = engine::as_control(it->get());
        c && c->visible() && !c->is_queued_for_deletion()) {
      _item_h = c->combined_minimum_size().y + ITEM_GAP;
      break;
    }
  _more = _body->make_child<engine::Control>("More");
  _more->mouse_filter = engine::MouseFilter::Ignore;
  const double rest = static_cast<double>(_later.size() - _later_next);
  // One gap less, since the gaps lie between items: 10 waiting rows of 70 px make _item_h 78, and
  // 10 * 78 - 8 = 772 px, the same as 10 rows with 9 gaps.
  _more->set_custom_minimum_size(Vec2(0, std::max(0.0, rest * _item_h - ITEM_GAP)));
}

// Replaces the placeholder with the next waiting items and a smaller placeholder. Until the new
// one has been laid out its size is 0, and further scroll signals are ignored.
void FriendsDrawer::_fill_view() {
  // Builds what scrolled into view (and a page beyond), once the placeholder has been laid out.
  if (!_more || _more->size().y <= 0 || _later_next >= _later.size()) return;
  // How far the end of the view plus one more view height reaches into the placeholder. At offset
  // 500 with a view of 400 px and the placeholder at 900, it is 500 + 800 - 900 = 400 px; with
  // items of 78 px that asks for 6.
  const double reach = _scroll->offset() + 2 * _scroll->size().y - _more->position().y;
  if (reach <= 0) return;
  const auto want = static_cast<size_t>(std::ceil(reach / std::max(1.0, _item_h)));
  // At least a page, so that slow scrolling does not build items one by one, and at most
  // MAX_PAGES_PER_STEP pages, so that a long jump does not build everything in one step.
  const size_t n = std::clamp(want, static_cast<size_t>(ITEM_PAGE),
                              static_cast<size_t>(ITEM_PAGE) * MAX_PAGES_PER_STEP);
  // The placeholder leaves _body before the new items are appended, otherwise they would land
  // below it.
  std::unique_ptr<engine::Node> old = _body->remove_child(_more);
  _more = nullptr;
  for (size_t i = 0; i < n && _later_next < _later.size(); ++i) {
    ++_items_built;
    // Counted even if the closure finds its entry missing and adds no row: both counters follow
    // the items handled, not the rows shown.
    ++_item_budget;
    // Moved out before the call, so the closure being run does not depend on _later.
    std::function<void()> make = std::move(_later[_later_next++]);
    make();
  }
  _place_more();
}

// ---- online tabs ----

void FriendsDrawer::_online_friends() {
  NetClient& n = *_net();
  Party* p = _party();
  const Json& s = n.social();
  _text(_body, "ID Pemain kamu: " + n.account_id(), 16, Color::hex(GOLD), "MyId");
  if (list_of(s, "friends").empty())
    _text(_body, "Belum ada teman. Gunakan tab Tambah untuk mencari pemain.", 15,
          Color::hex(LILAC), "NoFriends");
  // Only a party leader with a free place can invite. Without a Party service there is no member
  // count to test, so being leader is enough.
  const bool can_invite = n.is_leader() && !(p && p->is_full());
  // Rows read the snapshot when they are built; a new snapshot rebuilds the whole tab.
  for (size_t i = 0; i < list_of(s, "friends").size(); ++i)
    _item([this, i, can_invite] {
      const Json* f = _row_at("friends", i);
      if (!f) return;
      const std::string id = engine::str_of(*f, "id");
      const std::string st = engine::str_of(*f, "status", "offline");
      const bool invite = st != "offline" && can_invite;
      // For "Ana" in "lobby" who can be invited this is "Ana\nlobby\ni". When the party fills up
      // the last part disappears, the signatures differ, and the row is built again without its
      // invite button.
      const std::string sig = name_of(*f) + '\n' + st + (invite ? "\ni" : "");
      if (_reuse("Friend_" + id, sig)) return;
      auto* row = _row(_body, name_of(*f), id + std::string(SEP) + status_text(st),
                       presence_color(st), "Friend_" + id, sig);
      _button(row, "Profile_" + id, "Profil", "blue", [this, id] {
        if (NetClient* c = _net()) c->request_player_profile(id);
      });
      if (invite)
        _button(row, "Invite_" + id, "Undang", "green", [this, id] {
          if (NetClient* c = _net()) c->invite(id);
        });
      _button(row, "Remove_" + id, "Hapus", "red", [this, id] {
        if (NetClient* c = _net()) c->friend_remove(id);
      });
    });
  const size_t blocked = list_of(s, "blocked").size();
  // The heading goes through _item as well, to keep its place before the rows that follow when the
  // list is built in steps.
  if (blocked > 0) _item([this] { _heading("Diblokir"); });
  for (size_t i = 0; i < blocked; ++i)
    _item([this, i] {
      const Json* b = _row_at("blocked", i);
      if (!b) return;
      const std::string id = engine::str_of(*b, "id");
      if (_reuse("Blocked_" + id, name_of(*b))) return;
      auto* row = _row(_body, name_of(*b), id, Color::hex(LILAC), "Blocked_" + id, name_of(*b));
      _button(row, "Unblock_" + id, "Buka blokir", "orange", [this, id] {
        if (NetClient* c = _net()) c->unblock(id);
      });
    });
  const size_t recent = list_of(s, "recent").size();
  if (recent > 0) _item([this] { _heading("Baru bermain bersama"); });
  for (size_t i = 0; i < recent; ++i)
    _item([this, i] {
      const Json* r = _row_at("recent", i);
      if (!r) return;
      const std::string id = engine::str_of(*r, "id");
      const std::string st = engine::str_of(*r, "status", "offline");
      const bool is_friend = engine::bool_of(*r, "friend");
      // Being a friend decides whether the add button exists, so it is part of the signature.
      const std::string sig = name_of(*r) + '\n' + st + (is_friend ? "\nf" : "");
      if (_reuse("Recent_" + id, sig)) return;
      auto* row = _row(_body, name_of(*r), id + std::string(SEP) + status_text(st),
                       presence_color(st), "Recent_" + id, sig);
      _button(row, "Profile_" + id, "Profil", "blue", [this, id] {
        if (NetClient* c = _net()) c->request_player_profile(id);
      });
      if (!is_friend)
        _button(row, "Add_" + id, "Tambah", "green", [this, id] { _send_friend_request(id); });
    });
}

// Sends the request and clears the search result, so the found player's row goes away. `id` may
// refer to the string inside the pressed button's closure, so it is used before rebuild, which can
// discard that button.
void FriendsDrawer::_send_friend_request(const std::string& id) {
  if (NetClient* c = _net()) c->friend_request(id);
  _search = Json();
  rebuild();
}

void FriendsDrawer::_online_add() {
  _text(_body, "Cari dengan nickname persis, UID QEV, atau ID Arena.", 15, Color::hex(LILAC));
  auto* line = _body->make_child<engine::HBoxContainer>("SearchRow");
  line->add_theme_constant_override("separation", 8);
  auto* f = line->add_child(field("Nickname, UID, atau ID Arena", 16, _search_text));
  f->set_name("SearchField");
  // Every keystroke is stored, so a rebuild caused by some other signal does not lose the text.
  f->text_changed.connect(this, [this](const std::string& t) { _search_text = t; });
  // Holding `f` is possible because the field and this button share a row and are replaced
  // together.
  _button(line, "Search", "Cari", "purple", [this, f] {
    if (NetClient* c = _net()) c->search(f->text());
  });
  // No object means that no search has been answered since the drawer opened or since the last
  // request was sent, so there is nothing to show below the field.
  if (!_search.is_object()) return;
  if (engine::bool_of(_search, "found")) {
    const std::string id = engine::str_of(_search, "id");
    auto* row = _row(_body, name_of(_search), id, Color::hex(LILAC), "Result_" + id);
    if (engine::bool_of(_search, "friend"))
      row->add_child(V3::text("Sudah berteman", 15, Color::hex(GREEN), true))->set_name("Already");
    else
      _button(row, "Add_" + id, "Tambah", "green", [this, id] { _send_friend_request(id); });
    _button(row, "Profile_" + id, "Profil", "blue", [this, id] {
      if (NetClient* c = _net()) c->request_player_profile(id);
    });
  } else if (engine::bool_of(_search, "ambiguous")) {
    _text(_body, "Beberapa pemain memakai nickname ini. Gunakan ID Arena.", 15,
          Color::hex(PALE_ORANGE), "Ambiguous");
  } else {
    _text(_body, "Pemain tidak ditemukan.", 15, Color::hex(PALE_ORANGE), "NotFound");
  }
}

// Lists party invites received and sent, then friend requests received and sent. Only the friend
// request rows have signatures; the invite rows are made anew at each rebuild.
void FriendsDrawer::_online_requests() {
  const Json& s = _net()->social();
  const size_t invites = list_of(s, "invites").size(), sent = list_of(s, "sent_invites").size(),
               incoming = list_of(s, "incoming").size(), outgoing = list_of(s, "outgoing").size();
  // Tested before any item is queued, so the text appears only when all four lists are empty.
  if (invites == 0 && sent == 0 && incoming == 0 && outgoing == 0) {
    _text(_body, "Tidak ada permintaan atau undangan.", 15, Color::hex(LILAC), "Nothing");
    return;
  }
  for (size_t k = 0; k < invites; ++k)
    _item([this, k] {
      const Json* i = _row_at("invites", k);
      if (!i) return;
      const std::string pid = engine::str_of(*i, "party_id");
      auto* row = _row(_body, "Undangan party dari " + name_of(*i), engine::str_of(*i, "id"),
                       Color::hex(GOLD), "Invite_" + pid);
      _button(row, "JoinInvite_" + pid, "Gabung", "green", [this, pid] {
        if (NetClient* c = _net()) c->accept_invite(pid);
      });
      _button(row, "RejectInvite_" + pid, "Tolak", "red", [this, pid] {
        if (NetClient* c = _net()) c->reject_invite(pid);
      });
    });
  for (size_t k = 0; k < sent; ++k)
    _item([this, k] {
      const Json* i = _row_at("sent_invites", k);
      if (!i) return;
      const std::string id = engine::str_of(*i, "id");
      auto* row =
          _row(_body, name_of(*i), "Undangan party terkirim", Color::hex(LILAC), "Sent_" + id);
      _button(row, "CancelInvite_" + id, "Batalkan", "orange", [this, id] {
        if (NetClient* c = _net()) c->cancel_invite(id);
      });
    });
  for (size_t k = 0; k < incoming; ++k)
    _item([this, k] {
      const Json* r = _row_at("incoming", k);
      if (!r) return;
      const std::string id = engine::str_of(*r, "id");
      if (_reuse("In_" + id, name_of(*r))) return;
      auto* row = _row(_body, name_of(*r), id + " ingin berteman", Color::hex(LILAC), "In_" + id,
                       name_of(*r));
      _button(row, "Accept_" + id, "Terima", "green", [this, id] {
        if (NetClient* c = _net()) c->friend_accept(id);
      });
      _button(row, "Decline_" + id, "Tolak", "red", [this, id] {
        if (NetClient* c = _net()) c->friend_decline(id);
      });
    });
  for (size_t k = 0; k < outgoing; ++k)
    _item([this, k] {
      const Json* r = _row_at("outgoing", k);
      if (!r) return;
      const std::string id = engine::str_of(*r, "id");
      if (_reuse("Out_" + id, name_of(*r))) return;
      auto* row = _row(_body, name_of(*r), id + std::string(SEP) + "menunggu jawaban",
                       Color::hex(LILAC), "Out_" + id, name_of(*r));
      _button(row, "CancelRequest_" + id, "Batalkan", "orange", [this, id] {
        if (NetClient* c = _net()) c->friend_cancel(id);
      });
    });
}

// The party's tab. Making codes is for the leader, changing members and visibility for the leader
// of an idle party, and readiness for anyone in an idle party. Finding rooms and joining by code
// are offered in every state. Its rows are built directly, not in pages.
void FriendsDrawer::_online_code() {
  NetClient& n = *_net();
  Party* p = _party();
  const bool leader = n.is_leader();
  const bool idle = engine::str_of(n.party(), "state") == "idle";
  if (leader) {
    _text(_body, "Buat kode lalu bagikan ke teman. Berlaku 10 menit.", 15, Color::hex(LILAC));
    _button(_body, "MakeCode", "Buat Kode Party", "purple", [this] {
      if (NetClient* c = _net()) c->make_code();
    });
    // Empty until the server's answer arrives through party_code, which stores it and rebuilds.
    if (!_code.empty()) {
      auto l = V3::text(_code, 40, Color::hex(GOLD), true, Color::hex(V3::INK));
      l->set_name("Code");
      l->set_horizontal_alignment(engine::HAlign::Center);
      _body->add_child(std::move(l));
    }
    if (idle && p)
      for (const PartyMember& m : p->members()) {
        // The local player gets no row here, so a leader is not offered to remove or promote
        // himself.
        if (m.local) continue;
        auto* row = _row(_body, m.name.empty() ? "?" : m.name, m.id, Color::hex(LILAC),
                         "Member_" + m.id);
        const std::string id = m.id;
        // Leadership can be handed only to a member who is connected; removing works for absent
        // ones too.
        if (m.connected)
          _button(row, "Transfer_" + id, "Jadikan ketua", "gold", [this, id] {
            if (NetClient* c = _net()) c->transfer_leader(id);
          });
        _button(row, "Kick_" + id, "Keluarkan", "red", [this, id] {
          if (NetClient* c = _net()) c->kick(id);
        });
      }
    if (idle) {
      const bool pub = engine::bool_of(n.party(), "public");
      auto* row = _row(_body, "Visibilitas room", pub ? "Publik" : "Privat", Color::hex(GOLD),
                       "Visibility");
      _button(row, "ToggleVisibility", pub ? "Jadikan Privat" : "Jadikan Publik", "teal",
              [this, pub] {
                // Sends the opposite of the value shown when the button was built, so the request
                // always matches the caption the user pressed. The ready button below works the
                // same way.
                if (NetClient* c = _net()) c->set_party_visibility(!pub);
              });
    }
  }
  if (idle && p) {
    const bool ready = p->local_member().ready;
    _button(_body, "Ready", ready ? "Batal Siap" : "Siap", ready ? "orange" : "green",
            [this, ready] {
              if (NetClient* c = _net()) c->set_ready(!ready);
            });
  }
  _button(_body, "FindRooms", "Cari Room Publik", "blue", [this] {
    if (NetClient* c = _net()) c->request_public_rooms();
  });
  if (_rooms_arrived && _rooms.empty())
    _text(_body, "Belum ada room publik yang tersedia.", 15, Color::hex(LILAC), "NoRooms");
  for (const Json& r : _rooms) {
    if (!r.is_object()) continue;
    const std::string id = engine::str_of(r, "id");
    // Just large enough: a 64-bit number takes up to 20 characters, the text after it 11, and the
    // terminating zero 1, together 32.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld / 4 pemain",
                  static_cast<long long>(engine::int_of(r, "size")));
    auto* row = _row(_body, name_of(r), buf, Color::hex(LILAC), "Room_" + id);
    _button(row, "JoinRoom_" + id, "Gabung", "green", [this, id] {
      if (NetClient* c = _net()) c->join_public_room(id);
    });
  }
  auto* line = _body->make_child<engine::HBoxContainer>("CodeRow");
  line->add_theme_constant_override("separation", 8);
  auto* f = line->add_child(field("Kode dari teman", 6, _code_text));
  f->set_name("CodeField");
  f->text_changed.connect(this, [this](const std::string& t) { _code_text = t; });
  _button(line, "JoinCode", "Gabung", "green", [this, f] {
    if (NetClient* c = _net()) c->join_code(f->text());
  });
  // A party of one has nobody to leave.
  if (p && p->size() > 1)
    _button(_body, "Leave", "Keluar dari Party", "red", [this] {
      if (NetClient* c = _net()) c->leave_party();
    });
}

// ---- offline tabs ----

void FriendsDrawer::_offline_tab(std::string_view text, std::string_view extra) {
  _text(_body, text, 15, Color::hex(LILAC), "Offline");
  if (!extra.empty()) _text(_body, extra, 15, Color::hex(PALE_ORANGE), "OfflineExtra");
}

// Shows the connect field and, below it, one status line. A note about wrong input comes first,
// then a connection attempt in progress, then the client's last error, then the plain "not
// connected" text.
void FriendsDrawer::_offline_friends() {
  _text(_body,
        "Belum terhubung ke server Arena. Daftar teman, status, dan undangan aktif setelah "
        "terhubung.",
        15, Color::hex(LILAC), "Offline");
  auto* line = _body->make_child<engine::HBoxContainer>("ConnectRow");
  line->add_theme_constant_override("separation", 8);
  auto* f = line->add_child(field("host:port", 64, _connect_text));
  f->set_name("ConnectField");
  f->text_changed.connect(this, [this](const std::string& t) { _connect_text = t; });
  _button(line, "Connect", "Hubungkan", "green", [this] { _connect_pressed(); });
  NetClient* n = _net();
  std::string status = "Belum terhubung";
  if (!_connect_note.empty())
    status = _connect_note;
  else if (n && n->state() == "connecting")
    status = "Menghubungkan…";
  else if (n && !n->last_error().empty())
    status = n->last_error();
  _text(_body, "Server Arena (uji lokal/LAN): " + status, 14, Color::hex(PALE_ORANGE),
        "ConnectStatus");
  if (Party* p = _party(); p && p->demo_allowed()) _demo_tools();
}

// Reads the stored text, not the field. The note about a bad port stays on screen over rebuilds
// until a press with a valid target clears it.
void FriendsDrawer::_connect_pressed() {
  NetClient* n = _net();
  if (!n) return;
  const ConnectTarget t = parse_connect_target(_connect_text);
  if (!t.ok) {
    // A bad port dials nothing (the last port would be dialled silently otherwise).
    _connect_note = std::string(BAD_PORT_TEXT);
    rebuild();
    return;
  }
  _connect_note.clear();
  n->connect_to(t.host, t.port);
  rebuild();
}

void FriendsDrawer::_offline_add() {
  _text(_body, "Cari teman berdasarkan Player ID.", 15, Color::hex(LILAC), "Offline");
  auto* line = _body->make_child<engine::HBoxContainer>("SearchRow");
  line->add_theme_constant_override("separation", 8);
  auto* f = line->add_child(field("Player ID teman", 24, ""));
  f->set_name("SearchField");
  // Searching needs the server, so the offline tab shows the same row with the field locked and
  // the button disabled.
  f->editable = false;
  auto* b = _button(line, "Search", "Cari", "purple", {});
  // An unchecked cast: it relies on V3::wide making an engine::Button. The same holds for the demo
  // button in _demo_tools.
  static_cast<engine::Button*>(b)->set_disabled(true);
  _text(_body, "ID Pemain kamu: belum ada (mode offline).", 15, Color::hex(GOLD), "MyId");
}

// Called only after _offline_friends has found a Party that allows demo members, so `p` is not
// tested here.
void FriendsDrawer::_demo_tools() {
  Party* p = _party();
  auto* box = _body->make_child<engine::PanelContainer>("DemoTools");
  box->add_theme_stylebox_override(
      "panel", V3::flat(Color(1, 1, 1, 0.06), 14, Color::hex(GOLD).with_alpha(0.6), 2,
                        {12, 10, 12, 10}));
  auto* col = box->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 8);
  col->add_child(V3::text("Uji tampilan party (build pengembang)", 17, Color::hex(GOLD), true));
  _text(col,
        "Anggota berikut adalah DEMO lokal, bukan akun sungguhan. Tidak muncul di build rilis.",
        13, Color::hex(LILAC));
  auto* line = col->make_child<engine::HBoxContainer>("Buttons");
  line->add_theme_constant_override("separation", 8);
  auto* add = _button(line, "AddDemo", "Anggota demo", "green", [this] {
    if (Party* q = _party()) q->add_demo_member(false);
  });
  static_cast<engine::Button*>(add)->set_disabled(p->is_full());
  _button(line, "ClearDemo", "Kosongkan", "orange", [this] {
    if (Party* q = _party()) q->clear_demo();
  });
  const auto& ms = p->members();
  // Starts at 1, leaving the first member out. The buttons carry list positions, not ids, so they
  // fit only the member list they were built from; the rebuild on Party::changed gives them new
  // positions.
  for (size_t i = 1; i < ms.size(); ++i) {
    const int idx = static_cast<int>(i);
    auto* row = _row(col, ms[i].name.empty() ? "?" : ms[i].name,
                     ms[i].ready ? "Siap" : "Belum Siap", Color::hex(LILAC),
                     "Demo_" + std::to_string(i));
    _button(row, "DemoReady_" + std::to_string(i), ms[i].ready ? "Batal Siap" : "Siap", "teal",
            [this, idx] {
              if (Party* q = _party()) q->toggle_ready(idx);
            });
    _button(row, "DemoLeave_" + std::to_string(i), "Keluar", "red", [this, idx] {
      if (Party* q = _party()) q->remove_member(idx);
    });
  }
}

// ---- profile ----

void FriendsDrawer::_show_profile(const Json& prof) {
  // The weak reference becomes null when the dialog is freed. Until then further profile answers
  // are ignored, so dialogs do not pile up.
  if (_profile.get() || !prof.is_object()) return;
  Router* r = Router::get(*tree());
  engine::Node* layer = r && r->app() ? r->app()->dialogs() : nullptr;
  if (!layer) return;
  ++_profiles;
  NetClient* n = _net();
  const std::string id = engine::str_of(prof, "id");
  auto* dlg = layer->make_child<engine::Control>("ProfileDialog");
  _profile = engine::WeakRef<engine::Node>(dlg);
  dlg->set_anchors_preset(engine::LayoutPreset::FullRect);
  // Covers the whole layer and stops input, so the drawer behind cannot be used while the dialog
  // is open.
  dlg->mouse_filter = engine::MouseFilter::Stop;
  auto* shade = dlg->make_child<engine::ColorRect>(Color(0.02, 0.01, 0.08, 0.6), "Shade");
  shade->set_anchors_preset(engine::LayoutPreset::FullRect);
  auto* center = dlg->make_child<engine::CenterContainer>("Center");
  center->set_anchors_preset(engine::LayoutPreset::FullRect);
  auto* panel = center->make_child<engine::PanelContainer>("Panel");
  panel->add_theme_stylebox_override(
      "panel", V3::flat(Color::hex(V3::ROYAL_DEEP), 24, Color::hex(V3::INK), 4, {20, 14, 20, 16}));
  auto* col = panel->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 8);
  col->add_child(V3::text(name_of(prof), 28, Color::hex(V3::CREAM), true, Color::hex(V3::INK)))
      ->set_name("Title");
  // The other player's hero in the village square, turned by dragging.
  MenuStageSettings look;
  look.camera_preset = "showroom";
  look.allow_rotate = true;
  look.tap_zone = engine::Rect2(0.2, 0.1, 0.6, 0.85);
  look.initial_skin = static_cast<int>(Party::card_skin(prof));
  look.initial_outfit = engine::obj_of(prof, "outfit");
  col->add_child(make_menu_stage(tree(), look, "Hero"))->set_custom_minimum_size(Vec2(460, 230));
  std::string uid = engine::str_of(prof, "public_uid");
  // A profile without a public id shows the account id instead.
  if (uid.empty()) uid = id;
  const Json stats = engine::obj_of(prof, "stats");
  // Used twice. The longer text needs at most 68 bytes: two numbers of 20 characters, 27 bytes of
  // words and separator, with the bullet taking 3 in UTF-8, and the terminating zero.
  char buf[96];
  std::snprintf(buf, sizeof buf, "Lv %lld", static_cast<long long>(Party::card_level(prof)));
  col->add_child(V3::text(uid + std::string(SEP) + buf + std::string(SEP) +
                              status_text(engine::str_of(prof, "status", "offline")),
                          16, Color::hex(GOLD), false))
      ->set_name("Line1");
  std::snprintf(buf, sizeof buf, "%lld pertandingan  •  %lld menang",
                static_cast<long long>(engine::int_of(stats, "played")),
                static_cast<long long>(engine::int_of(stats, "wins")));
  col->add_child(V3::text(buf, 16, Color(1, 1, 1, 1), false))->set_name("Line2");
  auto* buttons = col->make_child<engine::HBoxContainer>("Buttons");
  buttons->add_theme_constant_override("separation", 8);
  // Queued instead of deleted at once, because it is run from a button inside the dialog.
  auto close_dlg = [dlg] { dlg->queue_free(); };
  // Blocking and reporting are left out on the player's own profile, and also when there is no
  // network client to send them.
  if (n && id != n->account_id()) {
    // The dialog may outlive the drawer: its buttons reach Net itself, which lives for good.
    _button(buttons, "Block", "Blokir", "red", [n, id, close_dlg] {
      n->block(id);
      close_dlg();
    });
    if (engine::bool_of(prof, "can_report")) {
      auto* reasons = buttons->make_child<engine::OptionButton>("Reason");
      for (const auto& [text, key] : REASONS) {
        // The item shows the text and carries the key as metadata, so the server gets a key that
        // does not depend on the wording.
        reasons->add_item(std::string(text));
        reasons->set_item_metadata(reasons->item_count() - 1, std::string(key));
      }
      reasons->select(0);
      reasons->set_custom_minimum_size(Vec2(170, 46));
      _button(buttons, "Report", "Laporkan", "orange", [n, id, reasons, close_dlg] {
        // A selection of -1, meaning none, is read as the first reason; metadata that is no string
        // falls back to "abuse".
        const int i = std::max(0, reasons->selected());
        const Json key = reasons->item_metadata(i);
        n->report_player(id, key.is_string() ? key.get<std::string>() : "abuse");
        close_dlg();
      });
    }
  }
  // Takes up the free width, which pushes the close button to the right edge, away from the block
  // and report buttons.
  buttons->add_child(UIKit::spacer());
  _button(buttons, "CloseProfile", "Tutup", "purple", close_dlg);
}

}  // namespace tumblo
