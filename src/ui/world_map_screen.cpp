/*
 * Shows the classic level select: world cards on top, one medal button per level along a cobbled
 * path, and the chosen level's details with the button that leads to its briefing. enter_tree
 * settles the world and level, _build_view makes the containers, and show_world fills them, as it
 * does again after a press or a change of arrangement. _nodes[k] is the button of _levels[k], and
 * _selected is a level index, or -1 when the world has no levels. Buttons are created unplaced;
 * layout_nodes positions them and hands the same centres to PathLayer, which turns them into
 * stones.
 */
#include "src/ui/world_map_screen.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "src/shell/router.hpp"
#include "src/data/data_db.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/components/item_card.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/page_frame.hpp"
#include "src/ui/prerace_screen.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Rect2;
using engine::Side;
using engine::Vec2;

namespace {

constexpr int STONE_POINTS = 12;
// Vertical radius shared by all stones. The picture lookup in draw keeps 6 px from the tile's
// upper and lower edge, so this has to stay below 6.
constexpr double STONE_RY = 5.5;
constexpr double ARCH = 18;
// The least gap between two level nodes along one axis.
constexpr double NODE_GAP = 10;
// The detail panel's width beside the path, and on views narrower than NARROW_VIEW_WIDTH.
constexpr double DETAIL_WIDTH = 380, DETAIL_WIDTH_NARROW = 300;
// arrangement_class and _build_view both compare against this width, so the arrangement number and
// the detail panel's width change at the same point.
constexpr double NARROW_VIEW_WIDTH = 1100;
const Color STONE_WARM = Color::hex("fff0cf");
const Color STONE_GREY(0.92, 0.92, 0.95, 0.75);
const Color STONE_SHADOW(0.2, 0.12, 0.05, 0.25);

std::shared_ptr<engine::StyleBoxFlat> disc(const Color& fill, double radius,
                                           const Color& border = {}, double bw = 0) {
  return V3::flat(fill, radius, border, bw, {0, 0, 0, 0});
}

}  // namespace

PathLayer::PathLayer() : engine::Control("PathLayer") {
  mouse_filter = engine::MouseFilter::Pass;
}

// Works the stones out once per path, from the members because the arguments have been moved from
// by then. draw then only walks the finished list, and two empty vectors wipe the path.
void PathLayer::set_path(std::vector<Vec2> centers, std::vector<bool> unlocked) {
  _centers = std::move(centers);
  _unlocked = std::move(unlocked);
  _stones = stones(_centers, _unlocked);
  queue_redraw();
}

// Centres lie between 8% and 92% of the width and between 26% and 78% of the height. With n = 6
// and a width of 1000, the first is at x = 150 and the rest follow 140 px apart. n must not be 0,
// since it divides.
Vec2 PathLayer::node_center(int k, int n, Vec2 size) {
  const double u = (k + 0.5) / n;
  return Vec2(size.x * (0.08 + 0.84 * u), size.y * (0.52 + 0.26 * std::sin(2.2 * M_PI * u + 0.6)));
}

std::vector<Vec2> PathLayer::node_centers(int n, Vec2 size, double side) {
  std::vector<Vec2> out;
  for (int k = 0; k < n; ++k) out.push_back(node_center(k, n, size));
  // Two nodes are clear of each other when they are this far apart on at least one axis. For a
  // side of 84 that is 94 px. All pairs are compared, because the wave can bring nodes together
  // that are not neighbours.
  const double apart = side + NODE_GAP;
  bool clear = true;
  for (size_t a = 0; a < out.size() && clear; ++a)
    for (size_t b = a + 1; b < out.size() && clear; ++b)
      clear = std::abs(out[a].x - out[b].x) >= apart || std::abs(out[a].y - out[b].y) >= apart;
  if (clear) return out;
  // Neighbours alternate below and above the wave's middle line, the first one low, at most the
  // wave's height and a node's side apart from it.
  const double swing = std::min(0.26 * size.y, side);
  // The zigzag changes only y and keeps the wave's x. In a layer 260 px high the swing is 67.6, so
  // neighbours end up 135.2 px apart vertically.
  for (size_t k = 0; k < out.size(); ++k)
    out[k].y = 0.52 * size.y + (k % 2 == 0 ? swing : -swing);
  return out;
}

std::vector<PathLayer::Stone> PathLayer::stones(const std::vector<Vec2>& centers,
                                                const std::vector<bool>& unlocked) {
  std::vector<Stone> out;
  // A leg needs two ends, so a world with one level, or none, gets no stones.
  if (centers.size() < 2) return out;
  for (size_t leg = 0; leg + 1 < centers.size(); ++leg) {
    const Vec2 a = centers[leg], b = centers[leg + 1];
    // A leg of 100 px gives 5 stones at 0.1, 0.3, 0.5, 0.7 and 0.9 of its length. A leg shorter
    // than STONE_STEP gives 0, and then the loop that divides by steps does not run.
    const int steps = static_cast<int>(std::floor((b - a).length() / STONE_STEP));
    // A leg takes the state of the level it leads to. If the flags are fewer than the centres, the
    // legs without a flag count as locked.
    const bool open = leg + 1 < unlocked.size() && unlocked[leg + 1];
    for (int j = 0; j < steps; ++j) {
      const double f = (j + 0.5) / steps;
      // y grows downwards, so subtracting the sine lifts the leg into an arch: nothing at its
      // ends, ARCH px in the middle.
      const Vec2 p = a + (b - a) * f - Vec2(0, ARCH * std::sin(M_PI * f));
      out.push_back({p, j % 2 == 0 ? 9.0 : 7.5, open});
    }
  }
  return out;
}

void PathLayer::draw() {
  if (_stones.empty()) return;
  // Loading is tried once even when it fails, so a missing picture does not cost a load on each
  // redraw. The stones are then drawn in the plain tint.
  if (!_cobble_tried) {
    _cobble_tried = true;
    _cobble = ThemeBuilder::load_texture(COBBLE);
  }
  std::array<Vec2, STONE_POINTS> pts{}, uvs{};
  for (const Stone& s : _stones) {
    for (int i = 0; i < STONE_POINTS; ++i) {
      const double a = 2 * M_PI * i / STONE_POINTS;
      pts[static_cast<size_t>(i)] = s.center + Vec2(std::cos(a) * s.rx, std::sin(a) * STONE_RY + 3);
    }
    draw_colored_polygon(pts, STONE_SHADOW, true);
    // The picture repeats every 64 px of the layer; a stone reads its own tile's part.
    const Vec2 tile(std::clamp(std::fmod(s.center.x, TEXTURE_REPEAT), 10.0, TEXTURE_REPEAT - 10),
                    std::clamp(std::fmod(s.center.y, TEXTURE_REPEAT), 6.0, TEXTURE_REPEAT - 6));
    for (int i = 0; i < STONE_POINTS; ++i) {
      const double a = 2 * M_PI * i / STONE_POINTS;
      const Vec2 off(std::cos(a) * s.rx, std::sin(a) * STONE_RY);
      pts[static_cast<size_t>(i)] = s.center + off;
      uvs[static_cast<size_t>(i)] = (tile + off) / TEXTURE_REPEAT;
    }
    const Color tint = s.unlocked ? STONE_WARM : STONE_GREY;
    const std::array<Color, 1> cols = {tint};
    if (_cobble)
      draw_polygon(pts, cols, uvs, _cobble, true);
    else
      draw_colored_polygon(pts, tint, true);
  }
}

WorldMapScreen::WorldMapScreen() : ScreenBase("WorldMap") {}

void WorldMapScreen::enter_tree() {
  ScreenBase::enter_tree();
  // Entering the tree again must not build a second page over the first.
  if (_built) return;
  _built = true;
  GameState* gs = GameState::get(*tree());
  DataDB* db = gs ? gs->data_db() : nullptr;
  if (!gs || !db) return;
  if (AudioHub* a = AudioHub::get(*tree())) a->play_music("menu");
  const int count = db->level_count();
  // The saved "unlocked" number counts from 1 while level indexes count from 0, so 5 stands for
  // index 4. Without a saved number the first level is the furthest.
  const int furthest = static_cast<int>(engine::int_of(gs->data(), "unlocked", 1)) - 1;
  const Json& lv = params().contains("level") ? params()["level"] : Json();
  int level = lv.is_number_integer() ? static_cast<int>(engine::to_int(lv)) : furthest;
  // A level outside the list is pulled to its nearest end. With no levels at all the index is -1,
  // which also keeps world_of from being asked below.
  level = count > 0 ? std::clamp(level, 0, count - 1) : -1;
  const Json& wv = params().contains("world") ? params()["world"] : Json();
  _world = wv.is_number_integer() ? std::clamp(static_cast<int>(engine::to_int(wv)), 0, 4)
                                  : (level >= 0 ? db->world_of(level) : 0);
  _selected = level;
  build_content([this] { _build_view(); });
  // Passing false keeps the level chosen above if it belongs to the world. When only a world was
  // passed and the furthest level lies elsewhere, show_world picks one from that world.
  show_world(_world, false);
}

int WorldMapScreen::arrangement_class(Vec2 view) const {
  // Portrait is tested first, so a tall view gives 2 however narrow it is. A square view counts as
  // landscape.
  if (view.y > view.x) return 2;
  return view.x < NARROW_VIEW_WIDTH ? 1 : 0;
}

void WorldMapScreen::rearrange() {
  if (!GameState::get(*tree())) return;
  remake([this] {
    // These buttons belong to the page being replaced. Emptying the list keeps _build_nodes from
    // queueing them for freeing again, and layout_nodes does nothing per node if a resize arrives
    // while the new page is still without buttons.
    _nodes.clear();
    _build_view();
  });
  show_world(_world, false);
}

// Creates the frame and stores the pointers that the other methods fill. Only the header's totals
// are written here; all that depends on the world waits for show_world, so that call has to
// follow.
void WorldMapScreen::_build_view() {
  GameState* gs = GameState::get(*tree());
  auto* layout = add_page_frame(*this);
  auto top = std::make_unique<TopBar>();
  top->title = "Peta Klasik";
  // "completed" is the whole number of classic levels cleared at least once.
  const int completed = static_cast<int>(engine::int_of(gs->data(), "completed", 0));
  char buf[128];
  std::snprintf(buf, sizeof buf, "Total %lld / 90 bintang  •  %d / 30 level tamat",
                static_cast<long long>(gs->total_stars()), completed);
  top->subtitle = buf;
  _bar = layout->add_child(std::move(top));
  // The five world cards scroll sideways where the view is narrower than their row.
  auto* cards_scroll = layout->make_child<SwipeScroll>("WorldScroll");
  cards_scroll->axis = SwipeScroll::Axis::HORIZONTAL;
  cards_scroll->set_custom_minimum_size(Vec2(0, 116));
  _cards = cards_scroll->make_child<engine::HBoxContainer>("WorldRow");
  _cards->add_theme_constant_override("separation", 10);
  _cards->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  const Vec2 view = view_size();
  const bool portrait = view.y > view.x;
  // The two box types meet only in their base class, so both branches are cast to give the
  // conditional one type.
  engine::BoxContainer* body =
      portrait
          ? static_cast<engine::BoxContainer*>(layout->make_child<engine::VBoxContainer>("Body"))
          : static_cast<engine::BoxContainer*>(layout->make_child<engine::HBoxContainer>("Body"));
  body->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  body->add_theme_constant_override("separation", 14);
  auto* mapcol = body->make_child<engine::VBoxContainer>("MapColumn");
  mapcol->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  mapcol->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  mapcol->size_flags_stretch_ratio = 2;
  auto* head = mapcol->make_child<engine::HBoxContainer>("Head");
  head->add_theme_constant_override("separation", 12);
  _art = head->make_child<engine::TextureRect>(nullptr, "Art");
  _art->expand = true;
  _art->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCovered;
  _art->set_custom_minimum_size(Vec2(120, 68));
  auto* titles = head->make_child<engine::VBoxContainer>("Titles");
  titles->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  _title = titles->add_child(UIKit::label("", "HeaderLabel", 28));
  _title->set_name("WorldTitle");
  _desc = titles->add_child(UIKit::label("", "CaptionLabel", 17));
  _desc->set_name("WorldDesc");
  _path = mapcol->add_child(std::make_unique<PathLayer>());
  _path->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _path->set_custom_minimum_size(Vec2(0, 260));
  // Node positions are fractions of the layer's size, so they are worked out again whenever it
  // changes.
  _path->resized.connect(_path, [this] { layout_nodes(); });
  auto* panel = body->make_child<engine::PanelContainer>("DetailPanel");
  panel->set_theme_type_variation("CardPanel");
  panel->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  // A narrow landscape view gives the path more of the width, so its nodes keep apart.
  const double panel_w = view.x < NARROW_VIEW_WIDTH ? DETAIL_WIDTH_NARROW : DETAIL_WIDTH;
  panel->set_custom_minimum_size(Vec2(portrait ? 0 : panel_w, 0));
  _detail = panel->make_child<engine::VBoxContainer>("Detail");
  _detail->add_theme_constant_override("separation", 8);
}

void WorldMapScreen::_build_cards() {
  // All cards are made anew on each show_world, which is how the highlight moves to the world now
  // shown.
  UIKit::clear(_cards);
  for (int w = 0; w < 5; ++w) {
    auto card = std::make_unique<WorldCard>();
    card->setup(w, w == _world);
    card->set_name("World_" + std::to_string(w));
    card->set_custom_minimum_size(Vec2(250, 108));
    card->pressed.connect(card.get(), [this, w] { world_pressed(w); });
    _cards->add_child(std::move(card));
  }
}

// A locked world can still be looked at: the toast tells what is needed, and the world is shown
// all the same. A locked level, in contrast, cannot be selected.
void WorldMapScreen::world_pressed(int w) {
  GameState* gs = GameState::get(*tree());
  DataDB* db = gs->data_db();
  if (!gs->world_unlocked(w)) {
    const std::vector<int> lv = db->levels_in_world(w);
    char buf[192];
    std::snprintf(buf, sizeof buf, "Tamatkan level sebelum Level %d untuk membuka %s.",
                  lv.empty() ? 0 : lv.front() + 1,
                  PreraceScreen::title_case(DataDB::WORLDS[static_cast<size_t>(w)]).c_str());
    if (Router* r = Router::get(*tree())) r->toast(buf, "info");
  }
  show_world(w, true);
}

// The order matters: _levels is read first, the selection is then settled against it, and only
// then are nodes and details built, because both depend on _selected.
void WorldMapScreen::show_world(int w, bool pick) {
  GameState* gs = GameState::get(*tree());
  DataDB* db = gs->data_db();
  _world = std::clamp(w, 0, 4);
  _build_cards();
  char buf[64];
  std::snprintf(buf, sizeof buf, "assets/world_previews/world_%d.png", _world);
  _art->set_texture(ThemeBuilder::load_texture(buf));
  _title->set_text(std::string(DataDB::WORLDS[static_cast<size_t>(_world)]));
  _desc->set_text(std::string(DataDB::WORLD_DESC[static_cast<size_t>(_world)]));
  _levels = db->levels_in_world(_world);
  if (_levels.empty()) {
    // A world without levels (an empty or missing index) shows no nodes and selects nothing.
    _selected = -1;
  } else if (pick || std::find(_levels.begin(), _levels.end(), _selected) == _levels.end()) {
    // The loop overwrites the choice until the last unlocked level is left. With levels 6 to 11
    // and 6 to 8 unlocked it ends at 8; with none unlocked the first level stays selected and
    // shows as locked.
    _selected = _levels.front();
    for (int i : _levels)
      if (gs->is_unlocked(i)) _selected = i;
  }
  _build_nodes();
  // New nodes have no position yet, and an unchanged layer size would bring no resize to place
  // them, so the layout is also requested here, after the containers had a chance to settle.
  call_deferred([this] { layout_nodes(); });
  _fill_detail();
}

std::unique_ptr<engine::Button> WorldMapScreen::_make_node(int i) {
  GameState* gs = GameState::get(*tree());
  DataDB* db = gs->data_db();
  const bool unlocked = gs->is_unlocked(i);
  const int stars = gs->stars_for(i);
  // An unlocked level without stars is one still to be played; it gets the halo.
  const bool next = unlocked && stars <= 0;
  auto node = std::make_unique<engine::Button>(std::string(), "Level_" + std::to_string(i));
  node->focus_mode = engine::FocusMode::None;
  node->set_custom_minimum_size(Vec2(NODE, NODE));
  node->set_size(Vec2(NODE, NODE));
  node->flat = true;
  if (next) {
    auto* halo = node->make_child<engine::Panel>("Halo");
    halo->add_theme_stylebox_override("panel", disc(Color(1, 0.92, 0.5, 0.45), 56));
    // 14 px beyond the node on each side: 84 + 28 = 112, whose half is both the disc's radius and
    // the pivot, so the pulse grows from the centre.
    halo->set_rect(Rect2(-14, -14, 112, 112));
    halo->pivot_offset = Vec2(56, 56);
    halo->mouse_filter = engine::MouseFilter::Ignore;
    if (!UIKit::reduced_motion(this)) {
      auto& tw = halo->create_tween();
      tw.set_loops(0);
      tw.tween_property(&halo->scale, Vec2(1.12, 1.12), 0.9).set_trans(engine::Trans::Sine);
      // Each fade runs alongside the scale step before it, so one pulse is 0.9 s outwards while
      // fading and 0.9 s back.
      tw.parallel().tween_property(&halo->modulate, Color(1, 1, 1, 0.35), 0.9);
      tw.tween_property(&halo->scale, Vec2(0.94, 0.94), 0.9).set_trans(engine::Trans::Sine);
      tw.parallel().tween_property(&halo->modulate, Color(1, 1, 1, 1), 0.9);
    }
  }
  if (i == _selected) {
    auto* ring = node->make_child<engine::Panel>("Ring");
    ring->add_theme_stylebox_override("panel",
                                      disc(Color(1, 0.95, 0.7, 0.35), 52, Color(1, 1, 1, 1), 5));
    ring->set_rect(Rect2(-8, -8, 100, 100));
    ring->mouse_filter = engine::MouseFilter::Ignore;
  }
  // Stars are looked at first, so a level that has them shows gold whatever its lock state.
  const char* medal = stars > 0 ? "gold" : (unlocked ? "green" : "lock");
  char buf[64];
  std::snprintf(buf, sizeof buf, "assets/ui/medal_%s.png", medal);
  auto tex = ThemeBuilder::load_texture(buf);
  if (!tex) engine::print_line(std::string("WorldMap: gambar tidak ada: ") + buf);
  auto* pic = node->make_child<engine::TextureRect>(tex, "Medal");
  pic->expand = true;
  pic->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
  pic->set_rect(Rect2(0, -4, 84, 92));
  // The decorations sit on top of the button and ignore the mouse, so that the press reaches the
  // button below.
  pic->mouse_filter = engine::MouseFilter::Ignore;
  if (unlocked) {
    auto num = UIKit::label(std::to_string(i + 1), "ValueLabel", 32);
    num->set_name("Number");
    num->set_horizontal_alignment(engine::HAlign::Center);
    num->set_vertical_alignment(engine::VAlign::Center);
    num->set_rect(Rect2(0, 0, NODE, NODE - 4));
    node->add_child(std::move(num));
  } else {
    auto* lock = node->add_child(UIKit::icon("lock", Color::hex("8a8070"), 40));
    lock->set_rect(Rect2(22, 18, 40, 40));
  }
  if (unlocked || stars > 0) {
    auto* pill = node->make_child<engine::PanelContainer>("Stars");
    pill->set_theme_type_variation("PillPanel");
    pill->set_position(Vec2(4, 80));
    pill->mouse_filter = engine::MouseFilter::Ignore;
    pill->add_child(UIKit::stars_row(stars, 3, 20, Color(1, 1, 1, 0.45)));
  }
  const LevelRef lv = db->get_level(i);
  if (lv && engine::bool_of(*lv, "boss")) {
    auto* crown = node->add_child(UIKit::icon("crown", Color::hex("ffc93c"), 34));
    crown->set_name("Crown");
    crown->set_rect(Rect2(25, -26, 34, 34));
  }
  UIKit::juice(node.get());
  node->pressed.connect(node.get(), [this, i] { level_pressed(i); });
  return node;
}

void WorldMapScreen::_build_nodes() {
  // The buttons are queued for freeing and not deleted on the spot, because level_pressed leads
  // here from within the pressed signal of one of them.
  for (engine::Button* n : _nodes) n->queue_free();
  _nodes.clear();
  for (int i : _levels) {
    auto node = _make_node(i);
    node->top_level = false;
    _nodes.push_back(_path->add_child(std::move(node)));
  }
  // Removes the previous world's stones until layout_nodes has the new centres.
  _path->set_path({}, {});
}

void WorldMapScreen::layout_nodes() {
  // Before its first layout the path has no useful width, and all nodes would land on one spot.
  // The resize that follows calls this again.
  if (!_path || _path->size().x < 10) return;
  GameState* gs = GameState::get(*tree());
  const int n = static_cast<int>(_nodes.size());
  std::vector<Vec2> centers = PathLayer::node_centers(n, _path->size(), NODE);
  std::vector<bool> open;
  for (int k = 0; k < n; ++k) {
    const Vec2 c = centers[static_cast<size_t>(k)];
    _nodes[static_cast<size_t>(k)]->set_position(c - Vec2(NODE / 2, NODE / 2));
    open.push_back(gs->is_unlocked(_levels[static_cast<size_t>(k)]));
  }
  _path->set_path(std::move(centers), std::move(open));
}

void WorldMapScreen::level_pressed(int i) {
  GameState* gs = GameState::get(*tree());
  if (!gs->is_unlocked(i)) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "Level %d masih terkunci. Tamatkan level sebelumnya dulu.",
                  i + 1);
    if (Router* r = Router::get(*tree())) r->toast(buf, "info");
    return;
  }
  _selected = i;
  // The level is in the world on show, so the selection survives; the call moves the ring and
  // refills the details.
  show_world(_world, false);
}

void WorldMapScreen::_fill_detail() {
  UIKit::clear(_detail);
  if (_selected < 0) {
    auto l = UIKit::label(NO_LEVELS, "HeaderLabel", 22);
    l->set_name("NoLevels");
    l->set_autowrap_mode(engine::AutowrapMode::Word);
    _detail->add_child(std::move(l));
    return;
  }
  GameState* gs = GameState::get(*tree());
  DataDB* db = gs->data_db();
  const int i = _selected;
  const LevelRef lv = db->get_level(i);
  // An unknown level is read as an empty object, so the obstacle counts below come out as 0.
  const Json& rec = lv ? *lv : Json::object();
  auto* head = _detail->make_child<engine::HBoxContainer>("Header");
  char buf[160];
  std::snprintf(buf, sizeof buf, "LEVEL %d", i + 1);
  head->add_child(UIKit::label(buf, "CaptionLabel", 16));
  head->add_child(UIKit::spacer());
  head->add_child(UIKit::stars_row(gs->stars_for(i), 3, 24));
  auto name = UIKit::label(engine::str_of(db->level_info(i), "name"), "HeaderLabel", 28);
  name->set_name("LevelName");
  name->set_autowrap_mode(engine::AutowrapMode::Word);
  _detail->add_child(std::move(name));
  const DifficultyInfo d = db->difficulty(i);
  auto* diff = _detail->make_child<engine::HBoxContainer>("Difficulty");
  diff->add_theme_constant_override("separation", 4);
  diff->add_child(UIKit::label("Kesulitan:", "CaptionLabel", 16));
  for (int h = 0; h < 4; ++h)
    diff->add_child(
        UIKit::icon("heart", h < d.stars ? Color::hex("ff7b6b") : Color(0.4, 0.3, 0.2, 0.2), 20));
  diff->add_child(UIKit::label(d.label, "HeaderLabel", 18));
  auto obj = UIKit::label(DataDB::objective_text(rec), "", 18);
  obj->set_autowrap_mode(engine::AutowrapMode::Word);
  _detail->add_child(std::move(obj));
  auto count = [&rec](const char* k) {
    return rec.contains(k) && rec[k].is_array() ? static_cast<int>(rec[k].size()) : 0;
  };
  std::snprintf(buf, sizeof buf, "Rintangan: %d jebakan • %d musuh/bahaya • %d koin",
                count("traps"), count("encounters"), count("coins"));
  auto obs = UIKit::label(buf, "CaptionLabel", 16);
  obs->set_autowrap_mode(engine::AutowrapMode::Word);
  _detail->add_child(std::move(obs));
  const double best = gs->best_time(i);
  if (best > 0) {
    // Fractions are dropped: 83.7 s shows as 01:23. Minutes carry on past 59, as there is no field
    // for hours.
    const int s = static_cast<int>(best);
    std::snprintf(buf, sizeof buf, "Waktu terbaik: %02d:%02d", s / 60, s % 60);
    auto bl = UIKit::label(buf, "CaptionLabel", 16);
    bl->set_name("BestTime");
    _detail->add_child(std::move(bl));
  }
  _detail->add_child(UIKit::spacer(false));
  const bool unlocked = gs->is_unlocked(i);
  auto go = UIKit::button(
      unlocked ? "SIAP BALAP" : "TERKUNCI", "PrimaryButton",
      [this, i] {
        // The level travels as its index from 0, not as the number printed on the node.
        if (Router* r = Router::get(*tree())) r->go("prerace", Json{{"level", i}});
      },
      unlocked ? "play" : "lock", Vec2(0, 76));
  go->set_name("GoButton");
  go->set_disabled(!unlocked);
  _detail->add_child(std::move(go));
}

}  // namespace tumblo
