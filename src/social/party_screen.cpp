/*
 * Builds the party lobby and keeps it in step with two services, the party and the network client,
 * which are looked up when needed. Entering the tree builds the controls once, connects the
 * signals and calls refresh, which rewrites slots, texts and colours from the current state. A
 * start press goes through facts and start_action to a network request, a toast, a dialog or a
 * page change. Queue signals raise or remove the search panel, and a found match runs the roulette
 * before the online arena opens. refresh writes through control pointers saved by the build steps,
 * so building has to come first.
 */
#include "src/social/party_screen.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "src/shell/router.hpp"
#include "src/shell/service_lookup.hpp"
#include "src/online/net_client.hpp"
#include "src/online/party.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/settings.hpp"
#include "src/social/friends_drawer.hpp"
#include "src/social/map_roulette.hpp"
#include "src/social/party_slot.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"
#include "src/ui/bold_kit/animated_backdrop.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;

namespace {

constexpr std::string_view GOLD = "ffc93c";
constexpr std::string_view LILAC = "d9ccff";
constexpr double SIDE_W = 168;
// The side tiles fill the middle's height from this floor; a view shorter than SHORT_VIEW
// (600 units and less at a larger "ui_scale") gets the lower floor so the room fits.
constexpr double SIDE_TILE_MIN_H = 96, SIDE_TILE_MIN_H_SHORT = 72;
constexpr double SHORT_VIEW = 700;
constexpr double BOTTOM_H = 96;
// Views narrower than these (units) take the compact and the upright arrangement.
constexpr double COMPACT_VIEW = 900, UPRIGHT_VIEW = 760;
// The bottom buttons' widths, and in the compact arrangement.
constexpr double MODE_W = 230, START_W = 260, MODE_W_COMPACT = 200, START_W_COMPACT = 220;

// A dot of one colour.
class Dot : public engine::Control {
 public:
  Dot() : Control("Dot") {
    mouse_filter = engine::MouseFilter::Ignore;
    set_custom_minimum_size(Vec2(12, 12));
    size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  }
  Color color{1, 0.6, 0.2, 1};
  // Radius 6 fills the 12 by 12 minimum size. The colour is a plain field, so whoever changes it
  // must also call queue_redraw.
  void draw() override { draw_circle(size() * 0.5, 6, color, true, 1, true); }
};

// The mode button's drop-down mark (the caption font has no "▾").
class Chevron : public engine::Control {
 public:
  Chevron() : Control("Chevron") {
    mouse_filter = engine::MouseFilter::Ignore;
    set_custom_minimum_size(Vec2(16, 12));
    size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  }
  // The flat edge runs from x 1 to 15 and the tip sits at (8, 11), which keeps the triangle inside
  // the 16 by 12 minimum size.
  void draw() override {
    const std::array<Vec2, 3> t = {Vec2(1, 2), Vec2(15, 2), Vec2(8, 11)};
    draw_colored_polygon(t, Color(1, 1, 1, 1), true);
  }
};


// The caller owns the panel until it is moved into add_child. The look is a "panel" stylebox
// override, so a caller can replace it afterwards, as _show_queue_panel does for its gold border.
std::unique_ptr<engine::PanelContainer> dark_panel(std::string name, double radius = 18) {
  auto p = std::make_unique<engine::PanelContainer>(std::move(name));
  p->add_theme_stylebox_override("panel", V3::flat(Color::hex(V3::ROYAL_DEEP).with_alpha(0.82),
                                                   radius, Color::hex(V3::INK), 3,
                                                   {14, 8, 14, 8}));
  return p;
}

}  // namespace

PartyScreen::PartyScreen() : ScreenBase("PartyScreen") {}

PartyScreen::~PartyScreen() = default;

NetClient* PartyScreen::_net() const { return link_of<NetClient>(*this); }
Party* PartyScreen::_party() const { return link_of<Party>(*this); }

void PartyScreen::enter_tree() {
  ScreenBase::enter_tree();
  // Controls are built on the first entry only. The signal links are dropped on each exit, so
  // _listen and refresh stay outside this block and run on each entry.
  if (!_built) {
    _built = true;
    Party* p = _party();
    const Json& prm = params();
    // Demo members need the party's permission as well as the parameter. They are set before the
    // refresh below, so the slots show them from the start.
    if (p && p->demo_allowed() && prm.contains("demo_members"))
      p->set_demo_count(static_cast<int>(engine::int_of(prm, "demo_members", 1)),
                        engine::bool_of(prm, "demo_ready", true));
    _build();
  }
  // Connected before the queue reset and try_connect below, so that a signal raised by either of
  // them reaches this screen.
  _listen();
  NetClient* n = _net();
  Party* p = _party();
  // The last result is compared with the last match by id. The check for an empty match comes
  // first, so that two absent ids are not taken for a finished match.
  if (n && n->queue_state() == "found" && !n->last_match().empty() &&
      engine::str_of(n->last_result(), "mid") == engine::str_of(n->last_match(), "match_id"))
    // That match has its result already: the search is over.
    n->reset_queue_state("idle");
  // A screen opened with demo_members does not start a connection from here, even when the party
  // refused the demo.
  if (p && !params().contains("demo_members")) p->try_connect();
  refresh();
  // A search may have begun before this screen listened, and its signal is then past, so the panel
  // is raised from the stored state.
  if (n && n->queue_state() == "searching") _show_queue_panel();
  // The drawer parameter is ignored unless the party allows the demo or the client is already
  // online at this moment.
  if (params().contains("drawer") && ((p && p->demo_allowed()) || (n && n->is_online())))
    open_drawer(engine::str_of(params(), "drawer", "Teman"));
}

void PartyScreen::exit_tree() {
  // The handlers in _links capture this, so they are dropped before the screen leaves the tree;
  // enter_tree connects them again through _listen.
  _links.clear();
  ScreenBase::exit_tree();
}

void PartyScreen::_listen() {
  // Starting from an empty list keeps a repeated call from leaving two handlers on one signal,
  // which would show each error toast twice.
  _links.clear();
  if (Party* p = _party()) _links.emplace_back(p->changed.connect([this] { refresh(); }));
  NetClient* n = _net();
  // Without a network client the screen still follows the party's changed signal, connected above.
  if (!n) return;
  _links.emplace_back(n->state_changed.connect([this](const std::string& s) {
    // Any state but online ends the search display, "connecting" included, so a dropped connection
    // does not leave the panel standing.
    if (s != "online") _remove_queue_panel();
    refresh();
  }));
  _links.emplace_back(n->queue_changed.connect([this](const std::string& s) { _on_queue(s); }));
  _links.emplace_back(n->match_found.connect([this](const Json& m) { _on_match(m); }));
  // The request name goes along with the code because error_text words not_found differently for
  // last_match_result.
  _links.emplace_back(n->error.connect([this](const std::string& req, const std::string& code) {
    _toast(error_text(req, code));
  }));
}

void PartyScreen::_build() {
  engine::SceneTree& t = *tree();
  if (AudioHub* a = AudioHub::get(t)) a->play_music("menu");
  // May be null, in which case the backdrop takes "royal" and no palette changes are followed. The
  // settings link is made here and not in _links, since _build runs once while _listen runs on
  // each entry.
  Settings* settings = Settings::get(t);
  // Made before the layout, so that as the earlier child it is drawn behind the controls.
  _backdrop = make_child<V3Backdrop>(settings ? std::string(settings->lobby_palette()) : "royal");
  _backdrop->set_name("Backdrop");
  _backdrop->set_anchors_preset(engine::LayoutPreset::FullRect);
  if (settings)
    settings->changed.connect(this, [this, settings](const std::string& key) {
      if (key == "lobby_palette") _backdrop->set_palette(std::string(settings->lobby_palette()));
    });
  build_content([this] { _build_layout(); });
}

// Width alone decides: 700 gives 2 (upright), 800 gives 1 (compact) and 1280 gives 0. The upright
// test comes first because a width below 760 is below 900 too. Exactly 760 is compact and exactly
// 900 is full.
int PartyScreen::arrangement_class(Vec2 view) const {
  if (view.x < UPRIGHT_VIEW) return 2;
  return view.x < COMPACT_VIEW ? 1 : 0;
}

// The rebuilt controls start with empty or placeholder texts, and the build steps overwrite the
// saved pointers, so refresh has to follow the rebuild and not precede it.
void PartyScreen::rearrange() {
  remake([this] { _build_layout(); });
  refresh();
}

void PartyScreen::_build_layout() {
  // Stored before the build steps run, because they choose their arrangement from _layout_class.
  _layout_class = arrangement_class(view_size());
  const SafeInsets in = safe_margins();
  auto* col = make_child<engine::VBoxContainer>("Layout");
  col->set_anchors_preset(engine::LayoutPreset::FullRect);
  col->set_offset(engine::Side::Left, M + in.left);
  // Offsets are measured from the anchored edge, so the right and bottom ones are negative to move
  // inward.
  col->set_offset(engine::Side::Right, -(M + in.right));
  col->set_offset(engine::Side::Top, in.top);
  col->set_offset(engine::Side::Bottom, -(12 + in.bottom));
  col->add_theme_constant_override("separation", 8);
  _build_top(col);
  _build_party_row(col);
  _build_middle(col);
  _build_bottom(col);
}

void PartyScreen::_build_top(engine::VBoxContainer* col) {
  auto* bar = col->make_child<engine::HBoxContainer>("TopBar");
  bar->set_custom_minimum_size(Vec2(0, TOP_BAR));
  bar->add_theme_constant_override("separation", 14);
  auto back = V3::square("back", "blue", [this] {
    // The router is looked up at the press, not captured when the bar is built.
    if (Router* r = Router::get(*tree())) r->back();
  });
  back->set_name("Back");
  back->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  UIKit::juice(back.get());
  bar->add_child(std::move(back));
  auto* crown = bar->add_child(UIKit::icon("crown", Color::hex(GOLD), 44));
  crown->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  // Held upright the crown gives way to the connection pill.
  crown->set_visible(_layout_class != 2);
  auto* titles = bar->make_child<engine::VBoxContainer>("Titles");
  titles->alignment = engine::BoxAlignment::Center;
  titles->add_theme_constant_override("separation", -4);
  titles->add_child(V3::text("DEZOR IDOZAZ", 32, Color::hex(GOLD), true, Color::hex(V3::INK)))
      ->set_name("Title");
  titles->add_child(V3::text("BERMAIN BERSAMA", 16, Color::hex(V3::CREAM), true,
                             Color::hex(V3::INK)))
      ->set_name("Subtitle");
  bar->add_child(UIKit::spacer());
  auto* pill = bar->add_child(dark_panel("ConnectionPill", 16));
  pill->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  auto* row = pill->make_child<engine::HBoxContainer>("Row");
  row->add_theme_constant_override("separation", 8);
  // refresh casts _dot back to Dot with static_cast, so nothing but a Dot may be stored here.
  _dot = row->add_child(std::make_unique<Dot>());
  _conn = row->add_child(V3::text("Offline", 18, Color(1, 1, 1, 1), true));
  _conn->set_name("ConnectionText");
}

void PartyScreen::_build_party_row(engine::VBoxContainer* col) {
  auto* row = col->make_child<engine::HBoxContainer>("PartyRow");
  row->add_theme_constant_override("separation", 12);
  auto* badge = row->add_child(dark_panel("Badge", 14));
  _badge = badge->add_child(V3::text("", 19, Color::hex(GOLD), true));
  _badge->set_name("BadgeText");
  _hint = row->add_child(V3::text("", 17, Color::hex(V3::CREAM), true, Color::hex(V3::INK)));
  _hint->set_name("Hint");
  _hint->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  if (_layout_class == 2) {
    // Held upright a long hint ends in an ellipsis before the wave button.
    _hint->set_ellipsis(true);
    _hint->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  } else {
    // The spacer takes the free width and pushes the wave button to the right end; in the upright
    // branch the expanding hint does that job.
    row->add_child(UIKit::spacer());
  }
  auto sapa = V3::wide("users", "Sapa", "teal", [this] { wave(); }, Vec2(120, 48), 17);
  sapa->set_name("Wave");
  UIKit::juice(sapa.get());
  row->add_child(std::move(sapa));
}

void PartyScreen::_build_middle(engine::VBoxContainer* col) {
  const bool upright = _layout_class == 2;
  // Both branches are cast to BoxContainer because the conditional operator needs one common type;
  // the code below then works for a row or a column.
  engine::BoxContainer* mid =
      upright ? static_cast<engine::BoxContainer*>(col->make_child<engine::VBoxContainer>("Middle"))
              : static_cast<engine::BoxContainer*>(col->make_child<engine::HBoxContainer>("Middle"));
  mid->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  mid->add_theme_constant_override("separation", 12);
  auto* podiums = mid->make_child<engine::HBoxContainer>("Podiums");
  podiums->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  podiums->add_theme_constant_override("separation", 10);
  // refresh calls set_member through each entry of _slots without a null check, so this count has
  // to cover the whole array.
  for (int i = 0; i < 4; ++i) {
    auto* s = podiums->add_child(std::make_unique<PartySlot>(i));
    s->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    s->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
    // The slot index is ignored: an invite press opens the same add-friend tab from whichever slot
    // it comes.
    s->invite_pressed.connect(this, [this](int) { open_drawer("Tambah"); });
    _slots[static_cast<size_t>(i)] = s;
  }
  podiums->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  // The side tiles: a column at the right, or held upright two rows of two under the podiums.
  engine::Container* side = nullptr;
  if (upright) {
    auto* grid = mid->make_child<engine::GridContainer>("SideMenu");
    grid->columns = 2;
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    side = grid;
  } else {
    auto* column = mid->make_child<engine::VBoxContainer>("SideMenu");
    column->add_theme_constant_override("separation", 8);
    side = column;
  }
  struct Tile {
    const char* icon;
    const char* label;
    const char* color;
    const char* tab;
  };
  // Four tiles with three gaps of 8 need at least 4 × 96 + 24 = 408 units of height in a column,
  // or 4 × 72 + 24 = 312 with the lower floor.
  const double tile_h =
      upright || view_size().y < SHORT_VIEW ? SIDE_TILE_MIN_H_SHORT : SIDE_TILE_MIN_H;
  // The last field is the drawer tab to open. An empty one marks the practice tile, which leaves
  // for the arena choice instead.
  const Tile tiles[] = {{"users", "Teman", "blue", "Teman"},
                        {"add", "Tambah Teman", "green", "Tambah"},
                        {"code", "Kode Party", "purple", "Kode"},
                        {"game", "Latihan", "orange", ""}};
  for (const Tile& t : tiles) {
    // Copied so that the press handler holds its own string; the table and the loop variable are
    // gone by the time a tile is pressed.
    const std::string tab = t.tab;
    auto b = V3::tile(t.icon, t.label, t.color,
                      [this, tab] {
                        if (tab.empty())
                          _practice();
                        else
                          open_drawer(tab);
                      },
                      Vec2(upright ? 0 : SIDE_W, tile_h), 16);
    // In a column the tiles share the spare height. Upright they keep their minimum height and
    // share the width instead, which is why their minimum width is 0 there.
    b->size_flags_vertical = upright ? engine::SizeFlags::FILL : engine::SizeFlags::EXPAND_FILL;
    if (upright) b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    UIKit::juice(b.get());
    side->add_child(std::move(b));
  }
}

void PartyScreen::_build_bottom(engine::VBoxContainer* col) {
  // Side by side: mode button, mode info, start button. Held upright the info goes over the two
  // buttons; a narrow landscape view gives the info more of the width.
  const bool upright = _layout_class == 2, compact = _layout_class == 1;
  // In landscape bar and buttons are the same row. Upright, bar is a column that holds the info
  // panel and a separate buttons row.
  engine::BoxContainer* bar = nullptr;
  engine::BoxContainer* buttons = nullptr;
  if (upright) {
    bar = col->make_child<engine::VBoxContainer>("BottomBar");
    bar->add_theme_constant_override("separation", 8);
  } else {
    bar = buttons = col->make_child<engine::HBoxContainer>("BottomBar");
    bar->set_custom_minimum_size(Vec2(0, BOTTOM_H));
  }
  auto* mode_row = upright ? static_cast<engine::Node*>(bar) : buttons;
  if (upright) {
    buttons = bar->make_child<engine::HBoxContainer>("Buttons");
    mode_row = buttons;
  }
  buttons->add_theme_constant_override("separation", 12);
  auto* mode = mode_row->make_child<engine::Button>(std::string(), "ModeButton");
  mode->focus_mode = engine::FocusMode::None;
  mode->set_custom_minimum_size(Vec2(compact ? MODE_W_COMPACT : MODE_W, BOTTOM_H));
  if (upright) mode->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  V3::skin_button(mode, "blue");
  UIKit::juice(mode);
  mode->pressed.connect(this, [this] {
    // Any mode other than "online" flips to "online". mode is written as a plain field, so the
    // handler calls refresh itself instead of waiting for the party's changed signal.
    if (Party* p = _party()) p->mode = p->mode == "online" ? "practice" : "online";
    refresh();
  });
  auto* mcol = mode->make_child<engine::VBoxContainer>("Text");
  mcol->set_anchors_preset(engine::LayoutPreset::FullRect);
  mcol->alignment = engine::BoxAlignment::Center;
  // The texts lie over the button, so they and their row ignore the mouse; otherwise they could
  // take the press meant for the button.
  mcol->mouse_filter = engine::MouseFilter::Ignore;
  mcol->add_theme_constant_override("separation", -2);
  auto cap = V3::text("MODE", 14, Color::hex(V3::CREAM), true);
  cap->set_horizontal_alignment(engine::HAlign::Center);
  mcol->add_child(std::move(cap));
  auto* vrow = mcol->make_child<engine::HBoxContainer>("ValueRow");
  vrow->alignment = engine::BoxAlignment::Center;
  vrow->mouse_filter = engine::MouseFilter::Ignore;
  vrow->add_theme_constant_override("separation", 6);
  _mode_value = vrow->add_child(V3::text("", 20, Color(1, 1, 1, 1), true, Color::hex(V3::INK)));
  _mode_value->set_name("ModeValue");
  vrow->add_child(std::make_unique<Chevron>());

  auto* info = bar->add_child(dark_panel("ModeInfo"));
  info->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  // The buttons row was added first, so the info panel is moved to index 0 to stand above it.
  if (upright) bar->move_child(info, 0);
  auto* irow = info->make_child<engine::HBoxContainer>("Row");
  irow->add_theme_constant_override("separation", 12);
  auto* trophy = irow->add_child(UIKit::icon("trophy", Color::hex(GOLD), 44));
  trophy->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  // A narrow landscape view leaves the text the trophy's room.
  trophy->set_visible(!compact);
  auto* icol = irow->make_child<engine::VBoxContainer>("Text");
  icol->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  icol->alignment = engine::BoxAlignment::Center;
  icol->add_theme_constant_override("separation", 0);
  _info_title = icol->add_child(V3::text("", 18, Color::hex(GOLD), true));
  _info_title->set_name("InfoTitle");
  _info_title->set_ellipsis(true);
  // The small minimum width lets a long title shrink to an ellipsis instead of widening the bar
  // and squeezing the buttons.
  _info_title->set_custom_minimum_size(Vec2(60, 0));
  _info_sub = icol->add_child(V3::text("", 14, Color::hex(LILAC), false));
  _info_sub->set_name("InfoSub");
  _info_sub->set_autowrap_mode(engine::AutowrapMode::Word);
  _info_sub->set_custom_minimum_size(Vec2(60, 0));

  auto start = V3::wide("play", "MULAI", "gold", [this] { press_start(); },
                        Vec2(compact ? START_W_COMPACT : START_W, BOTTOM_H), 30);
  start->set_name("Start");
  if (upright) start->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  UIKit::juice(start.get());
  _start = buttons->add_child(std::move(start));
  // Found by name inside the finished button. The result may be null, so refresh and
  // start_caption_text test it before use.
  _start_label = _start->find_as<engine::Label>("Caption");
}

// A missing service leaves its facts false and the size at 1. With neither service start_action
// therefore returns WaitOthers. online is true only with a network client present, and press_start
// relies on that.
StartFacts PartyScreen::facts() const {
  StartFacts f;
  Party* p = _party();
  NetClient* n = _net();
  f.practice = p && p->mode == "practice";
  f.online = n && n->is_online();
  f.leader = n && n->is_leader();
  f.local_ready = p && p->local_member().ready;
  f.can_start = p && p->can_start();
  f.rematch = params().contains("rematch_mid");
  f.members = p ? p->size() : 1;
  return f;
}

std::string PartyScreen::start_caption_text() const {
  return _start_label ? _start_label->text() : std::string();
}

void PartyScreen::refresh() {
  // Signals can call this at any time, so it does nothing before the controls exist or while the
  // screen is outside the tree.
  if (!_built || !tree()) return;
  Party* p = _party();
  NetClient* n = _net();
  // Without a party the list is an empty temporary, which the const reference keeps alive until
  // refresh ends.
  const auto& ms = p ? p->members() : std::vector<PartyMember>{};
  // With two members, slots 0 and 1 get their data and the rest get a default PartyMember, so
  // someone who has left does not stay on show.
  for (size_t i = 0; i < _slots.size(); ++i)
    _slots[i]->set_member(i < ms.size() ? ms[i] : PartyMember{});
  char buf[32];
  std::snprintf(buf, sizeof buf, "Party %zu/%zu", ms.size(), Party::MAX_MEMBERS);
  _badge->set_text(buf);
  _hint->set_text(party_hint(ms.size(), p ? p->not_ready_count() : 0));
  auto* dot = static_cast<Dot*>(_dot);
  // Without a client the state reads "offline". An unknown state also ends in the offline branch
  // below.
  const std::string st = n ? n->state() : "offline";
  if (st == "online") {
    dot->color = Color::hex("5cdf5a");
    _conn->set_text("Online");
  } else if (st == "connecting") {
    dot->color = Color::hex("ffd23f");
    _conn->set_text("Menghubungkan…");
  } else {
    dot->color = Color::hex("ff9a3c");
    _conn->set_text("Offline");
  }
  dot->queue_redraw();
  const StartFacts f = facts();
  if (_start_label) _start_label->set_text(start_caption(f));
  // The button is dimmed but not disabled, because a press can still be useful when can_start is
  // false: it may ready the local member or explain the wait.
  _start->modulate.a = f.can_start ? 1.0 : 0.75;
  if (f.practice) {
    _mode_value->set_text("Latihan Offline");
    _info_title->set_text("Latihan Offline");
    _info_sub->set_text("Main sendiri melawan bot di arena yang sudah tersedia, tanpa internet.");
  } else {
    _mode_value->set_text("Casual Online");
    _info_title->set_text("Seru sendiri, lebih seru bersama!");
    // The humans-only text needs a client that is online and does not allow bots. Offline, the bot
    // setting is not consulted and the text mentioning AI participants is shown.
    _info_sub->set_text(!f.online || (n && n->allows_bots())
                            ? "Ajak teman dan raih kemenangan. Pertandingan online dapat "
                              "mencakup peserta AI."
                            : "Ajak teman dan raih kemenangan. Mode ini hanya menerima pemain "
                              "manusia.");
  }
}

void PartyScreen::wave() {
  // Empty slots are skipped. The cheer plays on this screen alone; no request is sent from here.
  for (PartySlot* s : _slots)
    if (s->is_filled()) s->cheer(PartySlot::ENTRY_CHEER);
}

FriendsDrawer* PartyScreen::open_drawer(std::string_view tab) {
  FriendsDrawer* d = FriendsDrawer::open_on(this, tab);
  // A weak reference reads as null once the drawer is gone, so handle_back then stops consuming
  // the back press.
  _drawer = engine::WeakRef<FriendsDrawer>(d);
  // The roulette stays above everything.
  if (MapRoulette* r = _roulette.get()) move_child(r, static_cast<int>(children().size()) - 1);
  return d;
}

bool PartyScreen::handle_back() {
  if (FriendsDrawer* d = _drawer.get()) {
    d->close();  // still consumed while it slides out
    return true;
  }
  return false;
}

void PartyScreen::_toast(std::string_view text, std::string_view kind) {
  // Without a tree or a router the message is dropped silently, so callers need no check of their
  // own.
  if (Router* r = tree() ? Router::get(*tree()) : nullptr) r->toast(text, kind);
}

void PartyScreen::_practice() {
  if (Router* r = Router::get(*tree())) r->go("arena_select");
}

void PartyScreen::press_start() {
  NetClient* n = _net();
  // Taken once, so that the chosen action and the value sent with it, such as the flipped
  // readiness, rest on the same moment.
  const StartFacts f = facts();
  switch (start_action(f)) {
    case StartAction::PracticeSolo:
      // Party members do not come along into practice, so the player is told first and then falls
      // through to the same page change as a lone player.
      _toast(SOLO_TEXT);
      [[fallthrough]];
    case StartAction::Practice:
      _practice();
      return;
    case StartAction::ToggleReady:
      // No null check is needed here or in the other network cases: start_action returns them only
      // when online is true, which requires a client.
      n->set_ready(!f.local_ready);
      return;
    case StartAction::ReadyUp:
      n->set_ready(true);
      return;
    case StartAction::WaitOthers:
      _toast(WAIT_TEXT);
      return;
    case StartAction::Rematch: {
      // The id is copied out before the parameter is erased. With the parameter gone, the next
      // press by a ready leader gives Queue instead of asking for the same rematch again.
      const std::string mid = engine::str_of(params(), "rematch_mid");
      params().erase("rematch_mid");
      n->rematch(mid);
      return;
    }
    case StartAction::Queue:
      n->queue_start();
      return;
    case StartAction::OfferPractice:
      // Practice starts only if the player accepts the dialog; the press alone changes no page.
      if (Router* r = Router::get(*tree()))
        r->confirm("Arena Online belum aktif",
                   "Server matchmaking belum terhubung di build ini, jadi pertandingan online "
                   "belum bisa dimulai.\nMain Latihan Offline melawan bot sekarang?",
                   "Main Latihan", [this] { _practice(); }, "Nanti");
      return;
  }
}

void PartyScreen::_on_queue(const std::string& state) {
  // Each queue state first clears the old panel, and only "searching" puts one back. States
  // without a branch here, such as "found", just end the display.
  _remove_queue_panel();
  if (state == "timeout") _toast("Pencarian habis waktu. Coba lagi.");
  if (state == "arena_unavailable") _toast("Arena belum tersedia untuk matchmaking.");
  if (state == "searching") _show_queue_panel();
  refresh();
}

void PartyScreen::_remove_queue_panel() {
  // queue_free defers the deletion, so the reference is cleared right after it; otherwise it could
  // still lead to a panel that is about to go.
  if (engine::Control* q = _queue.get()) q->queue_free();
  _queue = {};
}

void PartyScreen::_show_queue_panel() {
  // Both enter_tree and _on_queue may ask for the panel, so an existing one is removed first and
  // two never stack.
  _remove_queue_panel();
  NetClient* n = _net();
  auto* holder = make_child<engine::CenterContainer>("QueuePanel");
  holder->set_anchors_preset(engine::LayoutPreset::FullRect);
  // The holder covers the whole screen just to centre the panel. Ignoring the mouse lets presses
  // beside the panel reach the controls below.
  holder->mouse_filter = engine::MouseFilter::Ignore;
  _queue = engine::WeakRef<engine::Control>(holder);
  auto* panel = holder->add_child(dark_panel("Panel", 24));
  // The width is capped at the view less a margin M on each side, so the panel does not run off a
  // narrow screen; the height stays fixed.
  panel->set_custom_minimum_size(
      Vec2(std::min(QUEUE_SIZE.x, view_size().x - 2 * M), QUEUE_SIZE.y));
  panel->add_theme_stylebox_override(
      "panel", V3::flat(Color::hex(V3::ROYAL_DEEP).with_alpha(0.95), 24, Color::hex(GOLD), 3,
                        {20, 14, 20, 14}));
  auto* col = panel->make_child<engine::VBoxContainer>("Column");
  col->alignment = engine::BoxAlignment::Center;
  col->add_theme_constant_override("separation", 8);
  auto title = V3::text("Mencari pemain…", 28, Color::hex(GOLD), true, Color::hex(V3::INK));
  title->set_name("Searching");
  title->set_horizontal_alignment(engine::HAlign::Center);
  col->add_child(std::move(title));
  auto sub = V3::text(n && n->allows_bots() ? "Peserta AI dapat mengisi slot kosong."
                                            : "Menunggu delapan pemain.",
                      16, Color::hex(V3::CREAM), false);
  sub->set_name("QueueNote");
  sub->set_horizontal_alignment(engine::HAlign::Center);
  col->add_child(std::move(sub));
  // The cancel button is given to the leader alone, as decided when the panel is built. Other
  // members see just the text.
  if (n && n->is_leader()) {
    auto cancel = V3::wide("", "Batal", "red", [this] {
      // The client is looked up again at the press instead of capturing n, as the panel may stand
      // for a long time.
      if (NetClient* c = _net()) c->queue_cancel();
    }, Vec2(160, 50), 18);
    cancel->set_name("CancelQueue");
    cancel->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
    UIKit::juice(cancel.get());
    col->add_child(std::move(cancel));
  }
  // Keep the roulette above the panel.
  if (MapRoulette* r = _roulette.get()) move_child(r, static_cast<int>(children().size()) - 1);
}

void PartyScreen::_on_match(const Json& match) {
  _remove_queue_panel();
  Router* r = Router::get(*tree());
  // A resumed match is already under way, so it skips the roulette and goes straight to the arena
  // with the same match data.
  if (engine::str_of(match, "t") == "match_resume") {
    if (r) r->go("online_arena", Json{{"match", match}});
    return;
  }
  // A further match signal while a roulette is still present is ignored, which keeps a second
  // roulette and a second page change from being set up.
  if (_roulette.get()) return;
  auto roul = std::make_unique<MapRoulette>();
  // The fields are filled before add_child, so the roulette has its map, pool and roster when it
  // enters the tree.
  roul->map_id = engine::str_of(match, "map_id");
  roul->pool = engine::arr_of(match, "pool");
  roul->roster = engine::arr_of(match, "roster");
  if (NetClient* n = _net()) roul->local_id = n->account_id();
  MapRoulette* m = add_child(std::move(roul));
  // add_child has taken ownership, so the screen keeps a weak reference, which also tells
  // open_drawer and _show_queue_panel whether there is a roulette to lift back on top.
  _roulette = engine::WeakRef<MapRoulette>(m);
  // match is captured by value, because the signal's reference need not last until the roulette
  // ends. The arena receives the whole message, and the string passed by finished is not used.
  m->finished.connect(this, [this, match](const std::string&) {
    if (Router* rr = Router::get(*tree())) rr->go("online_arena", Json{{"match", match}});
  });
}

}  // namespace tumblo
