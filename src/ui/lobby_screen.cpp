/*
 * Builds and runs the lobby: a backdrop and a hero stage that stay, and over them a layer of
 * panels under _hud that is made again when the arrangement changes. _build sets up the lasting
 * parts and their signal connections once; _build_hud makes the panels, whose sizes come from a
 * group of const methods working from the view size and the screen margins. _refresh then copies
 * game, campaign and party state into the labels, bars and stage, after each build and on change
 * signals. Input leaves through _go to the router, or through the router's app for dialogs and
 * drawers.
 */
#include "src/ui/lobby_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "src/shell/router.hpp"
#include "src/shell/service_lookup.hpp"
#include "src/data/data_db.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"
#include "src/ui/components/rounded_clip.hpp"
#include "src/ui/lobby_deco.hpp"
#include "src/ui/menu_stage.hpp"
#include "src/ui/tap_burst.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"
#include "src/ui/bold_kit/animated_backdrop.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Side;
using engine::Vec2;

namespace {

// The tiles of the two columns: icon, caption, surface, tint of the icon's main copy.
struct TileRow {
  std::string_view icon, caption, color;
  bool gold_icon;
};
constexpr std::array<TileRow, 4> LEFT_TILES = {{{"map", "Peta Dunia", "green", false},
                                                {"trophy", "Arena", "purple", true},
                                                {"shirt", "Koleksi", "pink", false},
                                                {"shop", "Shop", "orange", false}}};
constexpr std::array<TileRow, 2> RIGHT_TILES = {
    {{"gift", "Aktivitas", "red", true}, {"spin", "Spin", "teal", false}}};
constexpr Vec2 TILE_SIZE{150, 100};
constexpr double RIGHT_WIDTH = 290;
constexpr Vec2 BANNER_SIZE{290, 186};
constexpr double PROGRESS_WIDTH = 320;
constexpr double PROGRESS_GAP = 12;  // least room between the campaign progress and play
constexpr double CENTER_WIDTH = 480;
constexpr double CENTER_GAP = 12;  // least room between the centre column and a corner panel
constexpr Vec2 SHORTCUT_SIZE{132, 56};
constexpr double SHORTCUT_GAP = 8;
// The "Lanjutkan" line under play: its font size, and the least it shrinks to before shortening.
constexpr int NEXT_FONT = 16;
constexpr int NEXT_FONT_MIN = 14;
// The shortcut row, the widest part of the centre column.
constexpr double CENTER_ROW = 3 * SHORTCUT_SIZE.x + 2 * SHORTCUT_GAP;
// Least width of the campaign progress when the centre column sits between it and play.
constexpr double PROGRESS_MIN_WIDTH = 250;
constexpr Vec2 PLAY_SIZE{290, 84};
constexpr Vec2 PROFILE_SIZE{380, 66};
// Views narrower than this (units) get the narrower profile card.
constexpr double PROFILE_NARROW_VIEW = 900;
constexpr double TOP_PAD = 20;
constexpr double TOP_BAR_HEIGHT = 92;
constexpr double BURST_LIFT = 170;
constexpr double CENTER_HEIGHT = 150;         // the hero plate, the dots and the shortcuts
constexpr double CENTER_LIFT_PORTRAIT = 150;  // above the corner panels when they share the width
// A landscape view too narrow for the centre column between the corner panels: the column rises
// just above them, the hero's stage ends where its feet stay above the shortcut row, and on the
// narrower of these views the right column narrows so the hero plate passes beside the banner.
constexpr double CENTER_LIFT_LANDSCAPE = 126;
constexpr double FIGURE_FOOT_SHARE = 0.8;  // the hero's feet down the stage's height
constexpr double FIGURE_CLEARANCE = 8;     // between the hero's feet and the shortcut row
constexpr double RIGHT_WIDTH_NARROW = 230;
// The smaller shortcuts of a centre column that passes between the side columns only just.
constexpr Vec2 SHORTCUT_SMALL{112, 52};
constexpr int SHORTCUT_FONT = 18;
constexpr int SHORTCUT_SMALL_FONT = 16;
constexpr double PLATE_DROP = 18;             // the plate's top below the centre column's top
constexpr double STAGE_BELOW_PLATE = 0.2;     // share of a tall screen's stage under the plate
constexpr double STAGE_MIN_SHARE = 0.6;       // least side of a tall screen's stage (× width)
constexpr double BANNER_CLEARANCE = 8;        // room between the arena banner and the stage
constexpr double RIGHT_GAP = 12;              // between the right column's tiles and banner
constexpr double STAGE_HEADROOM = 0.12;       // share of the stage above the camera's framing
// Views shorter than this (units; a larger "ui_scale" leaves 600 on a 720-unit side) get the
// short side columns: lower tiles, smaller gaps and a lower arena banner, sized to fit down to
// 576 units (the largest scale) above the progress panel and the play button.
constexpr double SHORT_VIEW = 700;
struct SideColumns {
  Vec2 tile;
  double gap;
  Vec2 banner;
  double art;  // least height of the banner's key art
};
// With these the right column is 2 * (100 + 12) + 186 = 410 units high and the left one 4 * 100 +
// 3 * 12 = 436.
constexpr SideColumns TALL_COLUMNS{TILE_SIZE, RIGHT_GAP, BANNER_SIZE, 72};
// The same sums give 342 units on the right and 344 on the left.
constexpr SideColumns SHORT_COLUMNS{{150, 80}, 8, {290, 166}, 52};

const SideColumns& side_columns(Vec2 view) {
  return view.y < SHORT_VIEW ? SHORT_COLUMNS : TALL_COLUMNS;
}
// Views narrower than this (units; an upright view at a larger "ui_scale" is 600 wide) get the
// slim corners: a tighter top bar with a shorter experience bar and no pencil, a narrower play
// button leaving the campaign progress its room.
constexpr double SLIM_VIEW = 660;
struct Corners {
  double pad;     // the top bar's side margin
  double gap;     // between the top bar's parts
  double xp;      // width of the profile's experience bar
  bool pencil;    // the profile's edit pencil
  double gear;    // side of the settings button
  Vec2 play;      // the play button
  double profile; // least width of the profile card (0: by the view, see PROFILE_NARROW_VIEW)
  double name;    // least width of the player's name
};
constexpr Corners WIDE_CORNERS{TOP_PAD, 10, 190, true, 58, PLAY_SIZE, 0, 60};
constexpr Corners SLIM_CORNERS{12, 6, 100, false, 50, {240, 84}, 170, 40};

// Judged by width alone, while side_columns goes by height, so a view can have slim corners
// together with tall columns.
const Corners& corners(Vec2 view) { return view.x < SLIM_VIEW ? SLIM_CORNERS : WIDE_CORNERS; }

// The hero stands on the podium over the backdrop and waves on its own.
MenuStageSettings stage_settings() {
  MenuStageSettings s;
  s.variant = "podium_v3";
  s.transparent = true;
  s.camera_preset = "lobby_v3";
  s.auto_wave_override = 1;
  // Room for the tall hats above the hero's head.
  s.headroom = STAGE_HEADROOM;
  return s;
}
const Color RANK_TINT(0.72, 0.82, 1.0, 1.0);

void ignore_pointer(engine::Control* c) {
  c->mouse_filter = engine::MouseFilter::Ignore;
}

// Changes plain a to z and passes other bytes through, so the multi-byte letters of UTF-8 text
// stay intact, in the case they had.
std::string upper(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

std::unique_ptr<engine::PanelContainer> navy_panel(std::string name, double radius = 18) {
  auto p = std::make_unique<engine::PanelContainer>(std::move(name));
  p->add_theme_stylebox_override("panel", V3::flat(Color::hex(LobbyScreen::NAVY), radius,
                                                   Color::hex(V3::INK), 3, {10, 8, 12, 8}));
  ignore_pointer(p.get());
  return p;
}

// The range of 0 to 1 lets callers pass a plain share. The radius is half the height, so the
// 8-unit experience bar gets round ends of 4 and the 18-unit campaign bar of 9.
std::unique_ptr<engine::ProgressBar> gold_bar(std::string name, Vec2 min) {
  auto b = std::make_unique<engine::ProgressBar>(std::move(name));
  b->set_range(0, 1);
  b->set_step(0);
  b->set_custom_minimum_size(min);
  b->add_theme_stylebox_override(
      "background", V3::flat(Color(0.05, 0.04, 0.2, 0.6), min.y / 2, {}, 0, {0, 0, 0, 0}));
  b->add_theme_stylebox_override("fill",
                                 V3::flat(Color::hex("ffc93c"), min.y / 2, {}, 0, {0, 0, 0, 0}));
  return b;
}

// Tints the top copy of an outlined icon inside a tile.
void tint_icon(engine::Node* tile, const Color& c) {
  // A tile without an IconMain control keeps its look.
  if (auto* main = tile->find_as<engine::Control>("IconMain")) main->self_modulate = c;
}

// Every control below `n` except buttons lets the pointer through.
void set_all_ignore(engine::Node* n) {
  // Buttons keep their own filter, but the walk still goes into their children, so a label or icon
  // on a button does not take the press meant for it. The node n itself is not changed.
  for (auto& c : n->children()) {
    auto* ctl = dynamic_cast<engine::Control*>(c.get());
    if (ctl && !dynamic_cast<engine::BaseButton*>(ctl))
      ctl->mouse_filter = engine::MouseFilter::Ignore;
    set_all_ignore(c.get());
  }
}

}  // namespace

LobbyScreen::LobbyScreen() : ScreenBase("Lobby") {}

LobbyScreen::~LobbyScreen() = default;

// Covers the pictures the lobby asks for later: the banner's key art, the backdrop and the
// portraits. A hero with an empty portrait path is skipped, since _refresh shows the default
// portrait for it.
void LobbyScreen::preload_assets() {
  (void)ThemeBuilder::load_texture(KEY_ART);
  (void)ThemeBuilder::load_texture(V3Backdrop::MEADOW);
  (void)ThemeBuilder::load_texture(DataDB::DEFAULT_PORTRAIT);
  for (const HeroRecord& hero : DataDB::HEROES)
    if (!hero.portrait.empty()) (void)ThemeBuilder::load_texture(hero.portrait);
}

// This lookup and the three below run on each call instead of being stored. They return a
// reference, with the offline member as the fallback, so callers need no null test.
ArenaLink& LobbyScreen::_net() {
  return link_or<ArenaLink>(*this, _offline_net);
}

PartyLink& LobbyScreen::_party() {
  return link_or<PartyLink>(*this, _offline_party);
}

CampaignLink& LobbyScreen::_campaign() {
  return link_or<CampaignLink>(*this, _offline_campaign);
}

AccountSource& LobbyScreen::_account() {
  return link_or<AccountSource>(*this, _offline_account);
}

// _built keeps a second entry into the tree from building another set of children and connecting
// the signals twice.
void LobbyScreen::enter_tree() {
  ScreenBase::enter_tree();
  if (_built) return;
  _built = true;
  _build();
}

Vec2 LobbyScreen::_view() const { return view_size(size()); }

// Does nothing without a router, so the panels can also be pressed in a tree that has none.
void LobbyScreen::_go(std::string_view screen, Json params) {
  if (Router* r = Router::get(*tree())) r->go(screen, std::move(params));
}

// The order matters: _build_hud places _stage, so the stage must exist first, and _refresh writes
// to labels that _build_hud makes.
void LobbyScreen::_build() {
  engine::SceneTree& t = *tree();
  if (AudioHub* a = AudioHub::get(t)) a->play_music("menu");
  Settings* settings = Settings::get(t);
  _backdrop = make_child<V3Backdrop>(settings ? std::string(settings->lobby_palette()) : "ocean");
  _backdrop->set_name("Backdrop");
  if (settings)
    settings->changed.connect(this, [this, settings](const std::string& key) {
      // Other settings also arrive through this signal, so the key is checked before the backdrop
      // is recoloured.
      if (key == "lobby_palette") _backdrop->set_palette(std::string(settings->lobby_palette()));
    });
  _stage = add_child(make_menu_stage(&t, stage_settings()));
  build_content([this] { _build_hud(); });

  // These connections belong to the screen and not to a panel, so they outlast a remake of the
  // panels.
  _stage->hero_tapped.connect(this, [this] { _tap_burst(); });
  if (GameState* gs = GameState::get(t)) {
    gs->profile_changed.connect(this, [this] { _refresh(); });
    gs->progress_changed.connect(this, [this] { _refresh(); });
    gs->inventory_changed.connect(this, [this] { _refresh(); });
  }
  _party().changed_signal().connect(this, [this] { _refresh(); });
  _refresh();

  std::vector<engine::Node*> tiles;
  // A depth-first walk with its own stack. Children are pushed in reverse so the first is popped
  // first, which lists the tiles in tree order: the left column from top to bottom, then the
  // right.
  std::vector<engine::Node*> stack = {_hud};
  while (!stack.empty()) {
    engine::Node* n = stack.back();
    stack.pop_back();
    for (auto it = n->children().rbegin(); it != n->children().rend(); ++it)
      stack.push_back(it->get());
    if (n->name().rfind("Tile_", 0) == 0) tiles.push_back(n);
  }
  UIKit::stagger_in(tiles);
}

// Room left of the centre row: half the view less 206 for half the 412-unit row, 12 for the gap
// and the left margins. At 1280 units wide that is 422 before the margins.
double LobbyScreen::_progress_beside_center(Vec2 view) const {
  return view.x / 2 - CENTER_ROW / 2 - CENTER_GAP - M - safe_margins().left;
}

bool LobbyScreen::_center_between(Vec2 view) const {
  // The centre column stays under the hero, in the middle: the campaign progress (narrowed down
  // to its least width) on its left, the play button on its right.
  const SafeInsets in = safe_margins();
  // The left side needs 250 units for the progress panel and the right side the whole play button.
  // At 1280 wide the row with its gap ends at 858 and a 290-unit button starts at 990 less the
  // margins, so the right side fits while those margins stay within 132. A square view counts as
  // landscape.
  return view.y <= view.x && _progress_beside_center(view) >= PROGRESS_MIN_WIDTH &&
         view.x / 2 + CENTER_ROW / 2 + CENTER_GAP <= view.x - M - in.right - corners(view).play.x;
}

int LobbyScreen::arrangement_class(Vec2 view) const {
  // Each bit records a choice made while the panels are built: 1 upright, 2 centre column lifted
  // above the corners, 4 narrower than 900, 8 short columns, 16 slim corners, 32 small shortcuts.
  // An upright 720 by 1280 view gives 1 + 2 + 4 = 7. A new size limit in the build methods needs a
  // bit here, or crossing it would leave the old panels in place.
  return (view.y > view.x ? 1 : 0) | (_center_between(view) ? 0 : 2) |
         (view.x < PROFILE_NARROW_VIEW ? 4 : 0) | (view.y < SHORT_VIEW ? 8 : 0) |
         (view.x < SLIM_VIEW ? 16 : 0) | (_shortcut_size(view) == SHORTCUT_SIZE ? 0 : 32);
}

void LobbyScreen::rearrange() {
  // The backdrop and the hero's stage stay; the panels over them are made again.
  remake([this] { _build_hud(); });
  // The new avatar control has no texture yet, and _refresh loads one only when the path differs
  // from the remembered one, so the memory is cleared first.
  _avatar_path.clear();
  _refresh();
}

// Sets the panel pointers used by the other methods anew. _hud is made before the builders run
// because each of them hangs its panel on it.
void LobbyScreen::_build_hud() {
  const SafeInsets in = safe_margins();
  _place_stage(in);
  _hud = make_child<engine::Control>("Hud");
  _hud->set_anchors_preset(engine::LayoutPreset::FullRect);
  ignore_pointer(_hud);
  _build_top_bar(in);
  _build_left(in);
  _build_right(in);
  _build_progress(in);
  _build_center(in);
  _build_play(in);
  // Must follow the builders, since it visits the controls that exist at this moment.
  set_all_ignore(_hud);
  // Bound to the panels: made again with them.
  resized.connect(_hud, [this] {
    // Several size changes before the deferred call runs end in one _view_resized, which then
    // reads the latest size.
    if (_resize_queued) return;
    _resize_queued = true;
    call_deferred([this] {
      _resize_queued = false;
      _view_resized();
    });
  });
}

// The spacer between the profile and the wallets takes the free width and so pushes wallets and
// gear to the right. The bar is 66 units high and starts 12 below the top margin, so it ends at 78
// and leaves 14 above the side columns, which start at 92.
void LobbyScreen::_build_top_bar(const SafeInsets& in) {
  auto* bar = _hud->make_child<engine::HBoxContainer>("TopBar");
  bar->set_anchor(Side::Left, 0);
  bar->set_anchor(Side::Right, 1);
  const Corners& k = corners(_view());
  bar->set_offset(Side::Left, k.pad + in.left);
  bar->set_offset(Side::Right, -(k.pad + in.right));
  bar->set_offset(Side::Top, TOP_PAD * 0.6 + in.top);
  bar->set_offset(Side::Bottom, TOP_PAD * 0.6 + in.top + 66);
  bar->add_theme_constant_override("separation", k.gap);
  ignore_pointer(bar);

  // Profile card: avatar, name / level / experience / stars, pencil.
  auto* profile = bar->make_child<engine::Button>(std::string(), "Profile");
  profile->focus_mode = engine::FocusMode::None;
  // A slim view takes the 170 of its corner set, another view under 900 units takes 250 and a
  // wider one the full 380. The height stays 66.
  profile->set_custom_minimum_size(k.profile > 0 ? Vec2(k.profile, PROFILE_SIZE.y)
                                   : _view().x < PROFILE_NARROW_VIEW ? Vec2(250, PROFILE_SIZE.y)
                                                                     : PROFILE_SIZE);
  for (const char* st : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
    profile->add_theme_stylebox_override(
        st, V3::flat(Color::hex(NAVY), 18, Color::hex(V3::INK), 3, {8, 6, 8, 6}));
  // The name dialog belongs to the host application; without one a press does nothing.
  profile->pressed.connect(profile, [this] {
    if (Router* r = Router::get(*tree()); r && r->app()) r->app()->edit_profile_name();
  });
  UIKit::juice(profile);
  auto* row = profile->make_child<engine::HBoxContainer>("Row");
  row->set_anchors_preset(engine::LayoutPreset::FullRect);
  row->set_offset(Side::Left, 7);
  row->set_offset(Side::Top, 6);
  row->set_offset(Side::Right, -8);
  row->set_offset(Side::Bottom, -6);
  row->add_theme_constant_override("separation", 10);
  auto* frame = row->add_child(std::make_unique<RoundedClip>());
  frame->set_name("AvatarFrame");
  frame->radius = 12;
  frame->set_custom_minimum_size(Vec2(54, 54));
  frame->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  // Starts without a picture; _refresh puts in the hero's portrait.
  _avatar = frame->make_child<engine::TextureRect>(nullptr, "Avatar");
  _avatar->set_anchors_preset(engine::LayoutPreset::FullRect);
  _avatar->expand = true;
  _avatar->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCovered;
  auto* col = row->make_child<engine::VBoxContainer>("Info");
  col->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  col->add_theme_constant_override("separation", 1);
  auto* line = col->make_child<engine::HBoxContainer>("NameRow");
  line->add_theme_constant_override("separation", 8);
  _name = line->add_child(V3::text("", 19, Color(1, 1, 1, 1), true));
  _name->set_name("Name");
  // A long name is shortened with an ellipsis instead of pushing the level pill out of the card.
  _name->set_ellipsis(true);
  _name->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  _name->set_custom_minimum_size(Vec2(k.name, 0));
  auto* pill = line->make_child<engine::PanelContainer>("LevelPill");
  pill->add_theme_stylebox_override("panel",
                                    V3::flat(Color::hex("ffc93c"), 9, {}, 0, {7, 0, 7, 0}));
  _level = pill->add_child(V3::text("", 13, Color::hex(V3::GOLD_INK), true));
  _level->set_name("Level");
  _xp = col->add_child(gold_bar("Xp", Vec2(k.xp, 8)));
  _xp->size_flags_horizontal = engine::SizeFlags::SHRINK_BEGIN;
  // The body font has no "★": the star is drawn as an icon before the rest of the line.
  auto* star_row = col->make_child<engine::HBoxContainer>("StarRow");
  star_row->add_theme_constant_override("separation", 3);
  auto* star = star_row->add_child(UIKit::icon("star", Color::hex("ffc93c"), 13));
  star->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  _stars = star_row->add_child(V3::text("", 13, Color::hex(V3::CREAM), false));
  _stars->set_name("Stars");
  _stars->set_ellipsis(true);
  _stars->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  if (k.pencil) {
    auto* pencil = row->add_child(std::make_unique<LobbyDeco>("pencil"));
    pencil->set_custom_minimum_size(Vec2(30, 30));
    pencil->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  }

  bar->add_child(UIKit::spacer());
  for (std::string_view cur : {"coin", "diamond"}) {
    auto pill_box = V3::wallet_pill(cur, Color::hex(NAVY));
    pill_box->set_name(std::string("Wallet_") + std::string(cur));
    engine::Node* holder = pill_box.get();
    auto add = V3::square(
        "plus", "gold", [this] { _go("shop"); }, 30);
    add->set_name("Add_" + std::string(cur));
    // The plus is drawn by a decoration instead of the kit's icon.
    if (auto* box = add->find_as<engine::Control>("IconBox")) box->set_visible(false);
    // Laid over the whole button and ignoring the pointer, so presses reach the button itself.
    auto* plus = add->add_child(std::make_unique<LobbyDeco>("plus"));
    plus->set_anchors_preset(engine::LayoutPreset::FullRect);
    add->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    // The button joins the pill's own row when there is one, otherwise the pill's first child.
    if (auto* r = holder->find_as<engine::HBoxContainer>("Row"))
      r->add_child(std::move(add));
    else
      holder->get_child(0)->add_child(std::move(add));
    pill_box->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    bar->add_child(std::move(pill_box));
  }
  auto gear = V3::square(
      "settings", "teal", [this] { _go("settings"); }, k.gear);
  gear->set_name("SettingsButton");
  gear->set_meta("tooltip", "Pengaturan");
  gear->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  bar->add_child(std::move(gear));
}

void LobbyScreen::_build_left(const SafeInsets& in) {
  auto* colm = _hud->make_child<engine::VBoxContainer>("LeftMenu");
  colm->set_anchor(Side::Left, 0);
  colm->set_offset(Side::Left, M + in.left);
  colm->set_offset(Side::Top, TOP_BAR_HEIGHT + in.top);
  const SideColumns& cols = side_columns(_view());
  colm->add_theme_constant_override("separation", cols.gap);
  ignore_pointer(colm);
  // Screen names in the order of LEFT_TILES. The loop pairs them by index, so a tile added or
  // moved there needs the same change here.
  const std::array<std::pair<std::string_view, Json>, 4> targets = {
      {{"campaign_map", Json::object()},
       {"arena_party", Json::object()},
       {"collection", Json::object()},
       {"shop", Json::object()}}};
  for (size_t i = 0; i < LEFT_TILES.size(); ++i) {
    const TileRow& r = LEFT_TILES[i];
    // The captured name is a view of a string literal, so the handler can use it long after this
    // array is gone.
    auto tile = V3::tile(
        r.icon, r.caption, r.color, [this, s = targets[i].first] { _go(s); }, cols.tile);
    if (r.gold_icon) tint_icon(tile.get(), Color::hex("ffd23f"));
    colm->add_child(std::move(tile));
  }
}

void LobbyScreen::_build_right(const SafeInsets& in) {
  auto* colm = _hud->make_child<engine::VBoxContainer>("RightMenu");
  colm->set_anchor(Side::Left, 1);
  colm->set_anchor(Side::Right, 1);
  colm->set_offset(Side::Left, -(M + in.right + _right_width(_view())));
  colm->set_offset(Side::Right, -(M + in.right));
  colm->set_offset(Side::Top, TOP_BAR_HEIGHT + in.top);
  const SideColumns& cols = side_columns(_view());
  colm->add_theme_constant_override("separation", cols.gap);
  ignore_pointer(colm);
  GameState* gs = GameState::get(*tree());
  // Read once per build: the dots show the state at this moment and can change when the panels are
  // made again. Without a GameState neither dot appears.
  const bool activity_dot = gs && (gs->store().gift_ready() || gs->store().quest_ready());
  const bool spin_dot = gs && gs->free_spin_ready();
  for (const TileRow& r : RIGHT_TILES) {
    // The caption decides both the target screen and the condition of the dot, so a new wording
    // for this tile has to be changed here too.
    const bool is_spin = r.caption == "Spin";
    auto tile = V3::tile(
        r.icon, r.caption, r.color,
        [this, is_spin] {
          if (is_spin)
            _go("gacha");
          else
            _go("modes", Json{{"tab", "activities"}});
        },
        cols.tile);
    tile->size_flags_horizontal = engine::SizeFlags::SHRINK_END;
    if (r.gold_icon) tint_icon(tile.get(), Color::hex("ffd23f"));
    if (is_spin ? spin_dot : activity_dot) {
      auto* dot = tile->add_child(std::make_unique<LobbyDeco>("red_dot"));
      dot->set_anchor(Side::Left, 1);
      dot->set_anchor(Side::Right, 1);
      // From 18 units inside the right edge to 4 outside, and from 6 above the top to 16 below it:
      // a 22-unit square that overhangs the tile's corner.
      dot->set_offset(Side::Left, -LobbyDeco::RED_DOT_SIDE + 4);
      dot->set_offset(Side::Right, 4);
      dot->set_offset(Side::Top, -6);
      dot->set_offset(Side::Bottom, LobbyDeco::RED_DOT_SIDE - 6);
    }
    colm->add_child(std::move(tile));
  }
  // Arena banner: key art, title, hook, the pulsing call to action.
  auto* banner = colm->make_child<engine::Button>(std::string(), "ArenaBanner");
  banner->focus_mode = engine::FocusMode::None;
  // The width is that of the column, 290 or 230 units, while the height comes from the tall or
  // short column set.
  banner->set_custom_minimum_size(Vec2(_right_width(_view()), cols.banner.y));
  V3::skin_button(banner, "purple");
  banner->pressed.connect(banner, [this] { _go("arena_party"); });
  UIKit::juice(banner);
  auto* bcol = banner->make_child<engine::VBoxContainer>("Column");
  bcol->set_anchors_preset(engine::LayoutPreset::FullRect);
  bcol->set_offset(Side::Left, 12);
  bcol->set_offset(Side::Right, -12);
  bcol->set_offset(Side::Top, 10);
  bcol->set_offset(Side::Bottom, -16);
  bcol->add_theme_constant_override("separation", 2);
  auto art_tex = ThemeBuilder::load_texture(KEY_ART);
  // A missing picture is logged and the banner is built without it, so its texts and its press
  // still work.
  if (!art_tex) engine::print_line("Lobby: gambar tidak ada: " + std::string(KEY_ART));
  auto* art = bcol->make_child<engine::TextureRect>(art_tex, "TumbloKeyArt");
  art->expand = true;
  art->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
  art->set_custom_minimum_size(Vec2(0, cols.art));
  // The picture takes the height the text lines leave over, with cols.art as the least.
  art->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  auto title = V3::text("DEZOR IDOZAZ", 24, Color::hex("ffe14a"), true, Color::hex(V3::INK));
  title->add_theme_constant_override("outline_size", 7);
  title->set_horizontal_alignment(engine::HAlign::Center);
  title->set_name("Title");
  bcol->add_child(std::move(title));
  auto hook = V3::text("Ajak teman, rebut kemenangan!",
                       _right_width(_view()) < RIGHT_WIDTH ? 13 : 14,
                       Color(1, 1, 1, 1), false);
  hook->set_name("Hook");
  hook->set_horizontal_alignment(engine::HAlign::Center);
  bcol->add_child(std::move(hook));
  auto* cta = bcol->make_child<engine::PanelContainer>("CallToAction");
  cta->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  cta->add_theme_stylebox_override(
      "panel", V3::flat(Color::hex("ffc93c"), 14, Color::hex(V3::INK), 2, {14, 2, 14, 2}));
  cta->add_child(V3::text("AYO BERMAIN!  ›", 15, Color::hex(V3::GOLD_INK), true));
  if (!UIKit::reduced_motion(this)) {
    // Scaling happens around pivot_offset, and the container gives the panel its size later, so
    // the pivot is moved to the middle on each resize. Left at the corner, the pulse would grow
    // down and to the right.
    cta->resized.connect(cta, [cta] { cta->pivot_offset = cta->size() * 0.5; });
    auto& tw = cta->create_tween();
    tw.set_loops(0);
    tw.tween_property(&cta->scale, Vec2(1.06, 1.06), 0.7)
        .set_trans(engine::Trans::Sine)
        .set_ease(engine::Ease::InOut);
    tw.tween_property(&cta->scale, Vec2(1, 1), 0.7)
        .set_trans(engine::Trans::Sine)
        .set_ease(engine::Ease::InOut);
  }
}

double LobbyScreen::_stage_height(Vec2 view) const {
  if (view.y > view.x || _center_between(view)) return view.y;
  const SafeInsets in = safe_margins();
  // Top edge of the shortcut row, the lowest part of the lifted centre column.
  const double row_top =
      view.y - (M * 0.66 + in.bottom + CENTER_LIFT_LANDSCAPE + _shortcut_size(view).y);
  // The feet lie at 0.8 of the stage height, so the height is solved from where they may be: with
  // the row's top at 408 the stage is (408 - 8) / 0.8 = 500 high and the feet come to 400. It is
  // never higher than the view.
  return std::min(view.y, (row_top - FIGURE_CLEARANCE) / FIGURE_FOOT_SHARE);
}

// Width the line under play may take, measured leftward from the right margin to the centre row or
// to the campaign progress, whichever is beside it. It is never less than the play button, even
// when the neighbour comes closer.
double LobbyScreen::_next_room(Vec2 view) const {
  const SafeInsets in = safe_margins();
  const double right = view.x - M - in.right;
  const double limit = _center_between(view)
                           ? view.x / 2 + CENTER_ROW / 2 + CENTER_GAP
                           : M + in.left + _progress_width(view) + PROGRESS_GAP;
  return std::max(corners(view).play.x, right - limit);
}

// The view's width cancels out: with equal screen margins the shift is half the difference of the
// column widths, (150 - 290) / 2 = -70, or -40 with the 230-unit right column. That is why a
// resize within one arrangement need not move the centre column.
double LobbyScreen::_center_shift(Vec2 view) const {
  if (view.y > view.x || _center_between(view)) return 0;
  // Midway between the side columns, which are not as wide as each other.
  const SafeInsets in = safe_margins();
  const double left = M + in.left + side_columns(view).tile.x;
  const double right = view.x - M - in.right - _right_width(view);
  return (left + right) / 2 - view.x / 2;
}

Vec2 LobbyScreen::_shortcut_size(Vec2 view) const {
  if (view.y > view.x || _center_between(view)) return SHORTCUT_SIZE;
  const SafeInsets in = safe_margins();
  const double band = view.x - 2 * M - in.left - in.right - side_columns(view).tile.x -
                      _right_width(view);
  // The full row of 412 needs 12 free on both sides, 436 in all. Below that the 112-unit buttons
  // bring the row down to 352.
  return band < CENTER_ROW + 2 * CENTER_GAP ? SHORTCUT_SMALL : SHORTCUT_SIZE;
}

double LobbyScreen::_right_width(Vec2 view) const {
  // Rests on _center_between and plain limits, not on _shortcut_size or _center_shift. Those two
  // call this method, so calling them from here would never end.
  const bool narrow = view.y <= view.x && !_center_between(view) && view.x < PROFILE_NARROW_VIEW;
  return narrow ? RIGHT_WIDTH_NARROW : RIGHT_WIDTH;
}

double LobbyScreen::_progress_width(Vec2 view) const {
  const SafeInsets in = safe_margins();
  // In this case _center_between has already assured at least 250 units. Otherwise the panel gets
  // what the play button and a 12-unit gap leave, and 320 is the most in both cases.
  if (_center_between(view)) return std::min(PROGRESS_WIDTH, _progress_beside_center(view));
  return std::min(PROGRESS_WIDTH,
                  view.x - in.left - in.right - 2 * M - corners(view).play.x - PROGRESS_GAP);
}

void LobbyScreen::_build_progress(const SafeInsets& in) {
  auto* box = _hud->make_child<engine::Button>(std::string(), "CampaignProgress");
  _progress = box;
  box->focus_mode = engine::FocusMode::None;
  box->set_anchor(Side::Top, 1);
  box->set_anchor(Side::Bottom, 1);
  box->set_offset(Side::Left, M + in.left);
  // Beside the play button, narrower when the view leaves it less.
  const double width = _progress_width(_view());
  // Both side offsets count from the left edge, so this one sets the width, and _view_resized can
  // adjust the panel by moving it alone.
  box->set_offset(Side::Right, M + in.left + width);
  box->set_offset(Side::Top, -(M * 0.66 + in.bottom + 112));
  box->set_offset(Side::Bottom, -(M * 0.66 + in.bottom));
  for (const char* st : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
    box->add_theme_stylebox_override(
        st, V3::flat(Color::hex(NAVY), 18, Color::hex(V3::INK), 3, {14, 10, 14, 10}));
  box->pressed.connect(box, [this] { _go("campaign_map"); });
  UIKit::juice(box);
  auto* col = box->make_child<engine::VBoxContainer>("Column");
  col->set_anchors_preset(engine::LayoutPreset::FullRect);
  col->set_offset(Side::Left, 14);
  col->set_offset(Side::Right, -14);
  col->set_offset(Side::Top, 10);
  col->set_offset(Side::Bottom, -10);
  col->add_theme_constant_override("separation", 6);
  auto* head = col->make_child<engine::HBoxContainer>("Head");
  auto title = V3::text("PROGRES KAMPANYE", 17, Color::hex(V3::CREAM), true);
  title->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  head->add_child(std::move(title));
  head->add_child(UIKit::icon("star", Color::hex("ffc93c"), 22));
  // A plain control lets its children overlap, unlike the column, so the text can lie on the bar
  // instead of under it.
  auto* holder = col->make_child<engine::Control>("BarHolder");
  holder->set_custom_minimum_size(Vec2(0, 18));
  _bar = holder->add_child(gold_bar("Bar", Vec2(0, 18)));
  _bar->set_anchors_preset(engine::LayoutPreset::FullRect);
  _bar_text = holder->add_child(V3::text("", 13, Color(1, 1, 1, 1), true, Color::hex(V3::INK)));
  _bar_text->set_name("BarText");
  _bar_text->set_anchors_preset(engine::LayoutPreset::FullRect);
  _bar_text->set_horizontal_alignment(engine::HAlign::Center);
  _bar_text->set_vertical_alignment(engine::VAlign::Center);
  _bar_sub = col->add_child(V3::text("", 14, Color(1, 1, 1, 0.85), false));
  _bar_sub->set_name("Sub");
  // Fills the whole panel, because the flag places itself from the lower right corner of its own
  // size.
  auto* flag = box->add_child(std::make_unique<LobbyDeco>("flag"));
  flag->set_anchors_preset(engine::LayoutPreset::FullRect);
}

// Sets the anchors and offsets of the chosen case on each call, because the same stage is placed
// again after a rotation or a resize.
void LobbyScreen::_place_stage(const SafeInsets& in) {
  const Vec2 view = _view();
  if (view.y <= view.x) {
    _stage->set_anchors_preset(engine::LayoutPreset::FullRect);
    // Placed upright before: the offsets go too.
    for (Side side : {Side::Left, Side::Top, Side::Right, Side::Bottom}) _stage->set_offset(side, 0);
    if (!_center_between(view)) {
      const double height = _stage_height(view);
      // Anchoring the bottom to the top edge turns the offset into a plain height.
      _stage->set_anchor(Side::Bottom, 0);
      _stage->set_offset(Side::Bottom, height);
      // Narrower on the wider column's side, so the hero stands midway between the columns.
      const double shift = _center_shift(_view());
      // Pulling in one side by twice the shift moves the middle by the shift: -70 leaves the left
      // edge alone and draws the right one in by 140.
      _stage->set_offset(Side::Left, std::max(0.0, 2 * shift));
      _stage->set_offset(Side::Right, std::min(0.0, 2 * shift));
    }
    return;
  }
  // A tall screen would blow the hero up past its width: a square stage keeps the landscape
  // framing, its podium just under the hero plate, with the headroom added above the square.
  // The headroom stays under the arena banner, the lowest of the right column: on a short
  // upright view the square shrinks until a tall hat's tip clears it.
  const double plate = M * 0.66 + in.bottom + CENTER_LIFT_PORTRAIT + CENTER_HEIGHT - PLATE_DROP;
  const SideColumns& cols = side_columns(view);
  // Lower edge of the arena banner plus its clearance: with the tall columns 92 + 2 * 112 + 186 +
  // 8 = 510 below the top margin. It repeats the layout of _build_right, so a change there has to
  // be followed here.
  const double banner_bottom = TOP_BAR_HEIGHT + in.top +
                               static_cast<double>(RIGHT_TILES.size()) * (cols.tile.y + cols.gap) +
                               cols.banner.y + BANNER_CLEARANCE;
  // The stage rises side / 0.88 - 0.2 * side above the plate's top, about 0.936 of its side, so
  // dividing the free height by that factor gives the largest side that fits: 468 units allow
  // about 500.
  const double fit = (view.y - plate - banner_bottom) / (1 / (1 - STAGE_HEADROOM) - STAGE_BELOW_PLATE);
  // The floor of 0.6 of the width wins over the fit, so on a very short upright view the hero
  // keeps a readable size and the stage may rise past the banner's lower edge.
  const double side = std::max(std::min(view.x, fit), view.x * STAGE_MIN_SHARE);
  // Keeps the stage from sinking below the view when a fifth of its side is more than the plate's
  // height.
  const double bottom = std::max(0.0, plate - STAGE_BELOW_PLATE * side);
  _stage->set_anchor(Side::Left, 0);
  _stage->set_anchor(Side::Right, 1);
  _stage->set_anchor(Side::Top, 1);
  _stage->set_anchor(Side::Bottom, 1);
  _stage->set_offset(Side::Left, 0);
  _stage->set_offset(Side::Right, 0);
  _stage->set_offset(Side::Bottom, -bottom);
  // Height of the square plus its headroom: a side of 600 gives about 682 units, with the upper 12
  // percent above the square.
  _stage->set_offset(Side::Top, -bottom - side / (1 - STAGE_HEADROOM));
}

void LobbyScreen::_build_center(const SafeInsets& in) {
  // The column rises above the corner panels wherever it cannot sit between them (held
  // upright, or a landscape view too narrow for the three side by side).
  const bool portrait = (arrangement_class(_view()) & 3) != 0;
  auto* colm = _hud->make_child<engine::VBoxContainer>("CenterBottom");
  colm->set_anchor(Side::Left, 0.5);
  colm->set_anchor(Side::Right, 0.5);
  colm->set_anchor(Side::Top, 1);
  colm->set_anchor(Side::Bottom, 1);
  // Between the corner panels the column stands on the same bottom line as they do. Lifted in
  // landscape by 126 it clears both the 112-unit progress panel and the play box, which is 84 + 34
  // = 118 high.
  const double lift = !portrait                ? 0
                      : _view().y > _view().x ? CENTER_LIFT_PORTRAIT
                                              : CENTER_LIFT_LANDSCAPE;
  // Both sides move by the same shift, so the frame keeps its 480 units, enough for the 412-unit
  // row.
  colm->set_offset(Side::Left, -CENTER_WIDTH / 2 + _center_shift(_view()));
  colm->set_offset(Side::Right, CENTER_WIDTH / 2 + _center_shift(_view()));
  colm->set_offset(Side::Bottom, -(M * 0.66 + in.bottom + lift));
  colm->set_offset(Side::Top, -(M * 0.66 + in.bottom + lift + CENTER_HEIGHT));
  // The children are packed against the lower edge, so the shortcut row rests there whatever the
  // heights above it.
  colm->alignment = engine::BoxAlignment::End;
  colm->add_theme_constant_override("separation", 8);
  ignore_pointer(colm);
  auto* plate = colm->make_child<engine::HBoxContainer>("HeroPlate");
  plate->alignment = engine::BoxAlignment::Center;
  plate->add_theme_constant_override("separation", 10);
  auto prev = V3::square(
      "left", "pink", [this] { _cycle_skin(-1); }, 48);
  prev->set_name("PrevHero");
  plate->add_child(std::move(prev));
  auto* pill = plate->add_child(navy_panel("HeroName", 16));
  pill->set_custom_minimum_size(Vec2(150, 0));
  _hero_name = pill->add_child(V3::text("", 18, Color(1, 1, 1, 1), true));
  _hero_name->set_name("Label");
  _hero_name->set_horizontal_alignment(engine::HAlign::Center);
  auto next = V3::square(
      "right", "pink", [this] { _cycle_skin(1); }, 48);
  next->set_name("NextHero");
  plate->add_child(std::move(next));
  _dots = colm->add_child(std::make_unique<LobbyDeco>("dots"));
  // Takes the full column width, because dot_center counts from the middle of the control.
  _dots->size_flags_horizontal = engine::SizeFlags::FILL;
  auto* shortcuts = colm->make_child<engine::HBoxContainer>("Shortcuts");
  shortcuts->alignment = engine::BoxAlignment::Center;
  shortcuts->add_theme_constant_override("separation", SHORTCUT_GAP);
  // The same method feeds arrangement_class, so the row is made again when its answer changes. The
  // font below is chosen by the result and cannot disagree with the size.
  const Vec2 shortcut = _shortcut_size(_view());
  const int font = shortcut == SHORTCUT_SIZE ? SHORTCUT_FONT : SHORTCUT_SMALL_FONT;
  shortcuts->add_child(V3::wide(
      "users", "TEMAN", "teal", [this] { _open_friends(); }, shortcut, font));
  shortcuts->add_child(V3::wide(
      "game", "MODE", "orange",
      [this] {
        _go("modes", Json{{"tab", "modes"}});
      },
      shortcut, font));
  // RANK: enabled only while the arena client is online; never greyed, tinted pale blue.
  ArenaLink& net = _net();
  const bool online = net.is_online();
  auto rank = V3::wide(
      "trophy", "RANK", "purple", [this] { _rank_pressed(); }, shortcut, font);
  rank->add_theme_stylebox_override("disabled", V3::surface("purple", "normal"));
  rank->set_meta("tooltip", std::string(online ? RANK_TIP_ONLINE : RANK_TIP_OFFLINE));
  _rank = shortcuts->add_child(std::move(rank));
  auto* badge = _rank->make_child<engine::PanelContainer>("Segera");
  badge->add_theme_stylebox_override(
      "panel", V3::flat(Color::hex(RED_DOT), 9, Color(1, 1, 1, 1), 2, {8, 0, 8, 1}));
  // The badge is 68 units wide around the button's middle and straddles its top edge, 12 above and
  // 8 below.
  badge->set_anchor(Side::Left, 0.5);
  badge->set_anchor(Side::Right, 0.5);
  badge->set_offset(Side::Left, -34);
  badge->set_offset(Side::Right, 34);
  badge->set_offset(Side::Top, -12);
  badge->set_offset(Side::Bottom, 8);
  auto seg = V3::text("Segera", 12, Color(1, 1, 1, 1), true);
  seg->set_horizontal_alignment(engine::HAlign::Center);
  badge->add_child(std::move(seg));
  _rank_badge = badge;
  // Called after _rank and _rank_badge are set, as it uses both. The connection below repeats it
  // for later states and treats anything but "online" as offline.
  _rank_state(online);
  // Bound to the button: panels made again for another view leave no connection behind.
  net.state_signal().connect(_rank, [this](const std::string& s) { _rank_state(s == "online"); });
  net.leaderboard_signal().connect(
      _rank, [this](const Json& entries) { _show_arena_leaderboard(entries); });
}

void LobbyScreen::_rank_state(bool online) {
  if (!_rank) return;
  _rank->set_disabled(!online);
  // The surface and its caption take the tint; the badge keeps its red.
  const Color tint = online ? Color(1, 1, 1, 1) : RANK_TINT;
  _rank->self_modulate = tint;
  if (auto* row = _rank->find_as<engine::Control>("Row")) row->modulate = tint;
  _rank_badge->set_visible(!online);
}

void LobbyScreen::_build_play(const SafeInsets& in) {
  auto* box = _hud->make_child<engine::VBoxContainer>("PlayBox");
  box->set_anchor(Side::Left, 1);
  box->set_anchor(Side::Right, 1);
  box->set_anchor(Side::Top, 1);
  box->set_anchor(Side::Bottom, 1);
  const Vec2 play_size = corners(_view()).play;
  box->set_offset(Side::Left, -(M + in.right + play_size.x));
  box->set_offset(Side::Right, -(M + in.right));
  box->set_offset(Side::Bottom, -(M * 0.66 + in.bottom));
  box->set_offset(Side::Top, -(M * 0.66 + in.bottom + play_size.y + 34));
  box->alignment = engine::BoxAlignment::End;
  box->add_theme_constant_override("separation", 6);
  ignore_pointer(box);
  auto play = V3::wide(
      "play", "MAIN", "gold",
      [this] {
        // Worked out at the press, so the button starts the level that unlocked() gives at that
        // moment, even when progress has moved on since the panels were made. The clamp keeps the
        // number between 1 and TOTAL.
        const int n = std::clamp(_campaign().unlocked(), 1, CampaignLink::TOTAL);
        _go("campaign_race", Json{{"number", n}});
      },
      play_size, 40, Color::hex(V3::GOLD_INK));
  play->set_name("PlayButton");
  _play = box->add_child(std::move(play));
  auto* paw = _play->add_child(std::make_unique<LobbyDeco>("paw"));
  paw->set_anchor(Side::Left, 1);
  paw->set_anchor(Side::Right, 1);
  paw->set_anchor(Side::Bottom, 1);
  paw->set_offset(Side::Left, -48);
  paw->set_offset(Side::Right, -12);
  paw->set_offset(Side::Top, 14);
  paw->set_offset(Side::Bottom, -18);
  // The line names the level as of this build. A level without a name would leave a space at the
  // end, which the loop below cuts off.
  const int n = std::clamp(_campaign().unlocked(), 1, CampaignLink::TOTAL);
  std::string line =
      "Lanjutkan  •  " + CampaignLink::key(n) + " " + engine::str_of(_campaign().level(n), "name");
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // The line under play may reach left past the button, up to the centre column (beside it) or
  // the campaign progress (the column above them), and shortens only past that.
  _next =
      _hud->add_child(V3::text(line, NEXT_FONT, Color(1, 1, 1, 1), true, Color::hex(V3::INK)));
  _next->set_name("NextStage");
  _next->add_theme_constant_override("outline_size", 6);
  _next->set_horizontal_alignment(engine::HAlign::Center);
  // The line hangs on _hud so that it can be wider than the button's box. This empty control holds
  // its height inside the box and so keeps the button above it.
  auto* room = box->make_child<engine::Control>("NextStageRoom");
  room->set_custom_minimum_size(Vec2(0, _next->get_minimum_size().y));
  _place_next(in);
  // The timer merely asks for a hop; _bump decides whether one is made.
  auto* timer = make_child<engine::Timer>(BUMP_EVERY, false);
  timer->set_name("BumpTimer");
  timer->timeout.connect(this, [this] { _bump(); });
  timer->start();
}

void LobbyScreen::_place_next(const SafeInsets& in) {
  if (!_next) return;
  const Vec2 view = _view();
  const double room_w = _next_room(view);
  // A little smaller before it shortens.
  _next->set_ellipsis(false);
  // Starts from the full size again, so the text grows back when the view has become wider. The
  // ellipsis is off while measuring because the widths below have to be those of the whole text.
  _next->add_theme_font_size_override("font_size", NEXT_FONT);
  // Taken at the full font size, like the room reserved in _build_play, so a smaller font does not
  // change the height of the line's box.
  const double line_h = _next->get_minimum_size().y;
  // Tries 15 and then 14, and stops at the first size that fits with 8 units to spare.
  for (int px = NEXT_FONT - 1; px >= NEXT_FONT_MIN && _next->get_minimum_size().x + 8 > room_w;
       --px)
    _next->add_theme_font_size_override("font_size", px);
  // At least as wide as the play button, so a short line stays centred under it: with a 290-unit
  // button and enough room a text of 200 gets 290 and one of 300 gets 308. Where room_w is less
  // than the text needs, the ellipsis shortens it.
  const double width =
      std::min(room_w, std::max(corners(view).play.x, _next->get_minimum_size().x + 8));
  _next->set_ellipsis(true);
  _next->set_anchor(Side::Left, 1);
  _next->set_anchor(Side::Right, 1);
  _next->set_anchor(Side::Top, 1);
  _next->set_anchor(Side::Bottom, 1);
  _next->set_offset(Side::Right, -(M + in.right));
  _next->set_offset(Side::Left, -(M + in.right + width));
  _next->set_offset(Side::Bottom, -(M * 0.66 + in.bottom));
  _next->set_offset(Side::Top, -(M * 0.66 + in.bottom + line_h));
}

void LobbyScreen::_view_resized() {
  // Within one arrangement the sizes worked out from the view follow it without a remake.
  const SafeInsets in = safe_margins();
  // The stage, the progress panel and the line under play are the parts whose sizes vary smoothly
  // with the view. The rest depends on limits that arrangement_class records, or follows its
  // anchors.
  _place_stage(in);
  if (_progress) _progress->set_offset(Side::Right, M + in.left + _progress_width(_view()));
  _place_next(in);
}

void LobbyScreen::_bump() {
  // Skipped with reduced motion, while the button is held and while it is hidden, so _bumps counts
  // only the hops that were started.
  if (!_play || UIKit::reduced_motion(this) || _play->is_held() || !_play->is_visible_in_tree())
    return;
  ++_bumps;
  // Set at each hop because the button's size can have changed, so that it scales around its
  // middle.
  _play->pivot_offset = _play->size() * 0.5;
  engine::Tween& tw = UIKit::_retween(_play);
  // Up to 1.05, a little under the natural size at 0.98 and back to 1, 0.42 seconds in all.
  tw.tween_property(&_play->scale, Vec2(1.05, 1.05), 0.16)
      .set_trans(engine::Trans::Quad)
      .set_ease(engine::Ease::Out);
  tw.tween_property(&_play->scale, Vec2(0.98, 0.98), 0.12).set_trans(engine::Trans::Sine);
  tw.tween_property(&_play->scale, Vec2(1, 1), 0.14).set_trans(engine::Trans::Sine);
}

bool LobbyScreen::handle_back() {
  // An open leaderboard closes first, like any dialog (never the quit question).
  if (auto* board = find_as<engine::Control>("ArenaLeaderboard")) {
    // Freed at once, so the next back press no longer finds the board by its name and goes on to
    // the drawer.
    board->free_now();
    return true;
  }
  Router* r = Router::get(*tree());
  // False, which is also the answer without a router or an app, leaves the back press to the
  // caller.
  return r && r->app() && r->app()->close_friends_drawer(this);
}

void LobbyScreen::_open_friends() {
  // The host's social drawer; nothing where no host offers one.
  if (Router* r = Router::get(*tree()); r && r->app())
    (void)r->app()->open_friends_drawer(this, "Teman");
}

void LobbyScreen::_tap_burst() {
  const int count = UIKit::reduced_motion(this) ? TapBurst::BITS_REDUCED : TapBurst::BITS;
  static_assert(TapBurst::BITS > TapBurst::BITS_REDUCED);
  auto burst = std::make_unique<TapBurst>(count, tree()->clock().ticks_usec());
  // Stage and burst are both children of this screen, so the stage's rectangle serves directly for
  // the burst's position: its centre, raised by 170 units.
  const engine::Rect2 r = _stage->rect();
  burst->set_position(r.center() - Vec2(0, BURST_LIFT));
  add_child(std::move(burst));
}

void LobbyScreen::_refresh() {
  // A call while the screen is outside the tree does nothing, and so does one without a GameState;
  // the labels then keep what they had.
  GameState* gs = tree() ? GameState::get(*tree()) : nullptr;
  if (!gs) return;
  DataDB* db = gs->data_db();
  _name->set_text(gs->profile_name());
  _level->set_text("Lv " + std::to_string(gs->player_level()));
  _xp->set_value(std::clamp(gs->xp_progress(), 0.0, 1.0));
  // Shown look: the arena server's verified one under account cosmetics.
  const Json& d = gs->data();
  // Starts from the local look. Skin and outfit are replaced separately, each only if the party
  // record has it in the expected type, so a record with a skin but no outfit keeps the local
  // outfit.
  int64_t skin = gs->active_skin();
  Json outfit = d.contains("outfit") && d["outfit"].is_object() ? d["outfit"] : Json::object();
  if (_net().uses_account_cosmetics()) {
    const Json m = _party().local_member_record();
    if (m.is_object() && m.contains("skin") && engine::is_number(m["skin"]))
      skin = engine::to_int(m["skin"]);
    if (m.is_object() && m.contains("outfit") && m["outfit"].is_object()) outfit = m["outfit"];
  }
  // Skipped when the stage already has this look, so a signal about the name or the stars does not
  // touch the hero. A stage without a hero is not asked either.
  if (_stage->has_hero() && (_stage->skin() != skin || _stage->outfit() != outfit))
    _stage->show_skin(int(skin), outfit);
  // Hero record and avatar.
  HeroRecord hero = DataDB::hero_for_skin(skin).value_or(gs->active_hero());
  std::string portrait =
      hero.portrait.empty() ? std::string(DataDB::DEFAULT_PORTRAIT) : hero.portrait;
  // The path is stored before the load, so a missing file is logged once per change of path rather
  // than on each refresh, and the default portrait takes its place.
  if (portrait != _avatar_path) {
    _avatar_path = portrait;
    auto tex = ThemeBuilder::load_texture(portrait);
    if (!tex) {
      engine::print_line("Lobby: gambar tidak ada: " + portrait);
      tex = ThemeBuilder::load_texture(DataDB::DEFAULT_PORTRAIT);
    }
    _avatar->set_texture(tex);
  }
  CampaignLink& camp = _campaign();
  const int stars = camp.total_stars();
  const int cleared = camp.record_count();
  char buf[96];
  // The totals 900 and 300 are written into the texts here and below, while the bar divides by
  // CAMPAIGN_STARS; a change to the campaign's size touches both.
  std::snprintf(buf, sizeof buf, "%d/900  •  Level %d/300", stars, cleared);
  _stars->set_text(buf);
  std::string sub = db ? engine::str_of(db->skin(skin), "name") : std::string();
  // The hero's label is used when the skin's name is empty or equals the id, which would put the
  // same word on both sides of the separator.
  if (sub.empty() || sub == hero.id) sub = hero.label;
  _hero_name->set_text(upper(hero.id) + "  •  " + upper(sub));
  // Worked out from the local collection and the locally active skin, also when the look on the
  // stage comes from the account.
  const auto [count, hi] =
      dots_for(d.contains("owned") ? d["owned"] : Json::array(), gs->active_skin());
  _dots->set_dots(count, hi);
  _bar->set_value(static_cast<double>(stars) / CAMPAIGN_STARS);
  std::snprintf(buf, sizeof buf, "%d / 900 bintang", stars);
  _bar_text->set_text(buf);
  std::snprintf(buf, sizeof buf, "Level selesai %d / 300", cleared);
  _bar_sub->set_text(buf);
}

// Sorted hero skins come first, then sorted classic ones. With F for FIRST_HERO_SKIN, the owned
// ids 1, F + 2, 0 and F give F, F + 2, 0, 1. Entries that are not numbers are skipped, and
// anything but an array gives an empty list.
std::vector<int64_t> LobbyScreen::cycle_order(const Json& owned) {
  std::vector<int64_t> heroes, classic;
  if (owned.is_array())
    for (const Json& v : owned) {
      if (!engine::is_number(v)) continue;
      const int64_t id = engine::to_int(v);
      (id >= FIRST_HERO_SKIN ? heroes : classic).push_back(id);
    }
  std::sort(heroes.begin(), heroes.end());
  std::sort(classic.begin(), classic.end());
  heroes.insert(heroes.end(), classic.begin(), classic.end());
  return heroes;
}

// Returns -1 when there is nothing to change to, which _cycle_skin answers with a toast.
int64_t LobbyScreen::cycle_target(const std::vector<int64_t>& order, int64_t equipped, int dir) {
  if (order.size() <= 1) return -1;
  const auto it = std::find(order.begin(), order.end(), equipped);
  // A skin missing from the order counts as position -1, so a step forward lands on the first
  // entry.
  const int64_t p = it == order.end() ? -1 : it - order.begin();
  const int64_t n = static_cast<int64_t>(order.size());
  // The remainder of a negative number is negative or zero in C++, hence the added n: with three
  // entries, position 0 and dir -1 it is -1 first and then 2, the last entry.
  return order[static_cast<size_t>((((p + dir) % n) + n) % n)];
}

// Counts hero skins alone. A classic skin, or a hero skin that is not owned, highlights the first
// dot.
std::pair<int, int> LobbyScreen::dots_for(const Json& owned, int64_t equipped) {
  std::vector<int64_t> heroes;
  if (owned.is_array())
    for (const Json& v : owned)
      if (engine::is_number(v) && engine::to_int(v) >= FIRST_HERO_SKIN)
        heroes.push_back(engine::to_int(v));
  std::sort(heroes.begin(), heroes.end());
  int pos = 0;
  if (equipped >= FIRST_HERO_SKIN) {
    const auto it = std::find(heroes.begin(), heroes.end(), equipped);
    if (it != heroes.end()) pos = static_cast<int>(it - heroes.begin());
  }
  // One dot is drawn even with no hero owned, and at most MAX_DOTS; heroes beyond that share the
  // last dot.
  const int count = std::min(std::max(static_cast<int>(heroes.size()), 1), MAX_DOTS);
  return {count, std::min(pos, MAX_DOTS - 1)};
}

void LobbyScreen::_cycle_skin(int dir) {
  Router* router = Router::get(*tree());
  // Under account cosmetics _refresh takes the look from the party record, so a local change could
  // be covered at once; the player gets a toast instead.
  if (_net().uses_account_cosmetics()) {
    if (router) router->toast(ACCOUNT_LOOK, "info");
    return;
  }
  GameState* gs = GameState::get(*tree());
  if (!gs) return;
  const Json& d = gs->data();
  const int64_t target = cycle_target(cycle_order(d.contains("owned") ? d["owned"] : Json::array()),
                                      gs->active_skin(), dir);
  if (target < 0) {
    if (router) router->toast(NO_OTHER_SKIN, "info");
    return;
  }
  const TxResult r = gs->equip_skin(target);
  // A refused change leaves the stage, the labels and the dots as they were.
  if (!r.ok) return;
  // Read again after the change, since equip_skin may have altered the outfit as well.
  const Json& after = gs->data();
  _stage->show_skin(int(target), after.contains("outfit") ? after["outfit"] : Json::object());
  _refresh();
}

std::string LobbyScreen::leaderboard_line(const Json& row, int pos) {
  // snprintf cuts a line longer than 255 bytes, so a long name cannot run past the buffer.
  char buf[256];
  auto whole = [&row](const char* k) { return static_cast<long long>(engine::int_of(row, k)); };
  // The row's keys choose the form: rating first, then trophies, and wins for the rest. A row with
  // both rating and trophies is therefore shown by rating.
  if (row.contains("rating")) {
    std::snprintf(buf, sizeof buf, "%d. %s  ·  rating %lld / tier %lld", pos,
                  engine::str_of(row, "name").c_str(), whole("rating"), whole("tier"));
  } else if (row.contains("trophies")) {
    std::string name;
    const auto it = row.find("username");
    // A null or missing username falls back to the uid, given as text or as a number: trophies 12,
    // played 5 and uid 77 at position 1 give "1. UID 77  ·  12 trofi / 5 main".
    if (it == row.end() || it->is_null()) {
      const auto uid = row.find("uid");
      name = "UID " + (uid != row.end() && uid->is_string()   ? uid->get<std::string>()
                       : uid != row.end() && uid->is_number() ? std::to_string(engine::to_int(*uid))
                                                              : std::string());
    } else {
      name = it->is_string() ? it->get<std::string>() : std::string();
    }
    std::snprintf(buf, sizeof buf, "%d. %s  ·  %lld trofi / %lld main", pos, name.c_str(),
                  whole("trophies"), whole("played"));
  } else {
    std::snprintf(buf, sizeof buf, "%d. %s  ·  %lld menang / %lld main", pos,
                  engine::str_of(row, "name").c_str(), whole("wins"), whole("played"));
  }
  return buf;
}

// Keeps the order of the entries and numbers the rows itself; an entry that is not an object is
// dropped without leaving a gap in the numbers. The result has at least one line, the text for an
// empty board.
std::vector<std::string> LobbyScreen::leaderboard_lines(const Json& entries) {
  std::vector<std::string> out;
  if (entries.is_array()) {
    int pos = 0;
    for (const Json& row : entries) {
      if (!row.is_object()) continue;
      out.push_back(leaderboard_line(row, ++pos));
    }
  }
  if (out.empty()) out.emplace_back(EMPTY_BOARD);
  return out;
}

void LobbyScreen::_rank_pressed() {
  ArenaLink& net = _net();
  // Two sources lead to the same board. The arena link answers later through leaderboard_signal,
  // connected in _build_center, while the account service is awaited in the task below.
  if (net.ranked_server() || !net.uses_account_cosmetics()) {
    net.request_arena_leaderboard();
    return;
  }
  // The lambda captures nothing and takes the screen as a parameter: parameters are kept in the
  // coroutine's frame, while captures would be gone with this temporary lambda before the answer
  // arrives.
  start([](LobbyScreen* self) -> engine::Task {
    const ServiceReply reply = co_await self->_account().online_arena_leaderboard();
    // The task dies with the lobby, so an answer after leaving is dropped.
    if (reply.status != 200) {
      if (Router* r = Router::get(*self->tree()); r && r->app())
        r->app()->alert("Klasemen Arena", "Klasemen QEV belum tersedia.");
      co_return;
    }
    self->_show_arena_leaderboard(engine::arr_of(reply.body, "entries"));
  }(this));
}

void LobbyScreen::_show_arena_leaderboard(const Json& entries) {
  // An answer that comes while a board is open is dropped, so two quick presses do not stack two
  // boards. handle_back finds the board by the same name.
  if (find_as<engine::Control>("ArenaLeaderboard")) return;
  const std::vector<std::string> lines = leaderboard_lines(entries);
  std::string text;
  for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
  auto* layer = make_child<engine::Control>("ArenaLeaderboard");
  layer->set_anchors_preset(engine::LayoutPreset::FullRect);
  // Keeps presses on the dimmed area from reaching the lobby beneath.
  layer->mouse_filter = engine::MouseFilter::Stop;
  auto* dim = layer->make_child<engine::ColorRect>(Color(0, 0, 0, 0.45), "Dim");
  dim->set_anchors_preset(engine::LayoutPreset::FullRect);
  auto* center = layer->make_child<engine::CenterContainer>("Center");
  center->set_anchors_preset(engine::LayoutPreset::FullRect);
  auto* panel = center->make_child<engine::PanelContainer>("Panel");
  panel->add_theme_stylebox_override(
      "panel", V3::flat(Color::hex(V3::OCEAN_DEEP), 22, Color::hex(V3::INK), 3, {24, 18, 24, 18}));
  auto* col = panel->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 12);
  const bool ranked = _net().ranked_server();
  auto title = V3::text(ranked ? "Klasemen Ranked" : "Klasemen Arena Casual", 26,
                        Color::hex(V3::CREAM), true, Color::hex(V3::INK));
  title->set_name("Title");
  title->set_horizontal_alignment(engine::HAlign::Center);
  col->add_child(std::move(title));
  auto* scroll = col->make_child<SwipeScroll>("Scroll");
  // The text is 480 wide inside 500, which leaves 20 units free at the side. A board longer than
  // 366 units scrolls.
  scroll->set_custom_minimum_size(Vec2(500, 366));
  auto* body = scroll->add_child(UIKit::label("", "", 18, Color(1, 1, 1, 1)));
  body->set_name("Lines");
  body->set_autowrap_mode(engine::AutowrapMode::Word);
  body->set_custom_minimum_size(Vec2(480, 0));
  body->set_text(text);  // plain text: names are never markup here
  // Queued and not freed at once: the button lies inside the layer, and its own handler is still
  // running at this point.
  auto ok = V3::wide("", "OK", "green", [layer] { layer->queue_free(); }, {160, 56});
  ok->set_name("Ok");
  ok->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  col->add_child(std::move(ok));
}

}  // namespace tumblo
