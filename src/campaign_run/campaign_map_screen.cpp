/*
 * Builds the campaign map as one screen with two views under a shared top bar: a swipeable
 * carousel of world cards, and a page showing one world's levels above a detail panel. world_no,
 * selected and overview hold the state; opening, switching or leaving a world changes them and
 * calls render(), which drops the old view and builds the needed one from scratch. Baked pictures
 * and steps that depend on layout finish frames later in coroutines, which first check that what
 * they were started for is still there. In the carousel, scrolling and go_to() both end in
 * _set_focus(), which keeps world_no on the focused card.
 */
#include "src/campaign_run/campaign_map_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/range.hpp"
#include "src/shell/router.hpp"
#include "src/shell/service_lookup.hpp"
#include "src/campaign/campaign.hpp"
#include "src/campaign/level_hint.hpp"
#include "src/campaign_run/level_preview.hpp"
#include "src/campaign_run/world_scrubber.hpp"
#include "src/input/gesture_router.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/audio_hub.hpp"
#include "src/ui/components/gloss_badge.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/design_tokens.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/world_art/kit_backdrop.hpp"
#include "src/world_art/world_backdrop.hpp"
#include "src/world_art/world_kit.hpp"
#include "src/world_art/world_style.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Json;
using engine::Rect2;
using engine::Vec2;

// Hex strings that Color::hex turns into colours where they are used. The overview colour stays
// partly visible, because the page art above it is drawn at 0.55 opacity.
constexpr std::string_view OVERVIEW_BG = "cfe9f7";
constexpr std::string_view LOCKED_CARD = "e8e2ee";
constexpr Color LOCKED_SEGMENT{0.8, 0.78, 0.85, 0.45};
// Goes over a locked card's art but under its text, so the picture dims and the words stay bright.
constexpr Color LOCK_VEIL{0.22, 0.18, 0.3, 0.42};
constexpr Color FOOT_SHADE{0.1, 0.06, 0.04, 0.82};
constexpr Color WORLD_SHADE{0.08, 0.05, 0.03, 0.18};
constexpr Color FRAME_OPEN{1, 1, 1, 0.95};
constexpr Color FRAME_LOCKED{0.85, 0.82, 0.9, 0.9};
// Least view widths (units) for the overview header with captions, and with its world pill.
constexpr double HEADER_FULL_WIDTH = 1100;
constexpr double HEADER_PILL_WIDTH = 900;
// Below this view width (units; a phone held upright at a larger interface scale) the header
// wraps its subtitle, the world cards take the carousel's width and stack their foot, and the
// world page's detail puts its buttons under the text.
constexpr double NARROW_WIDTH = 700;
// Sizes of the baked pictures, both 16:9. World cards are at most 900 units wide and use the
// smaller one; the page backdrop and the texture shared by the level previews use the larger.
constexpr Vec2 OVERVIEW_ART{960, 540};
constexpr Vec2 PAGE_ART{1280, 720};
// Camera of the world page's background landscape.
constexpr Vec2 PAGE_CAMERA{300, 0};
constexpr double WORLD_TEX_CAMERA = 1100.0;
// _place_arrows() writes half of this size (44) and the size less its overhang (88 - 8 = 80) as
// plain numbers, so a change here has to be carried over there.
constexpr double ARROW = 88.0;
constexpr double SMALL_ARROW = 72.0;
// Height of the world page's detail panel, and with its buttons under the text.
constexpr double DETAIL_HEIGHT = 150.0;
constexpr double DETAIL_HEIGHT_NARROW = 240.0;
constexpr double CARD_GAP = 26.0;
constexpr double LEVEL_GAP = 16.0;
constexpr double STAGGER = 0.03;
// Frames the overview waits for its first card layout before it focuses.
constexpr int MAX_LAYOUT_WAIT = 30;

// The format must take exactly one int: "World_%02d" with 7 gives "World_07". snprintf cuts text
// beyond 95 bytes instead of overrunning the buffer.
std::string fmt(const char* f, int a) {
  char buf[96];
  std::snprintf(buf, sizeof buf, f, a);
  return buf;
}

// The limit here is 127 bytes, not characters: the bullet in the overview subtitle alone takes
// three bytes in UTF-8.
std::string fmt(const char* f, int a, int b) {
  char buf[128];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

// A control filling its parent, ignoring the pointer.
template <class T>
T* fill(T* c) {
  // Returns its argument, so it can wrap a make_child or add_child call. A container that should
  // let the pointer take part sets mouse_filter again afterwards, as the Overview column does with
  // Pass.
  c->set_anchors_preset(engine::LayoutPreset::FullRect);
  c->mouse_filter = engine::MouseFilter::Ignore;
  return c;
}

// The dark gradient over the lower part of a world card.
class FootShade : public engine::Control {
 public:
  FootShade() : Control("FootShade") { mouse_filter = engine::MouseFilter::Ignore; }
  void draw() override {
    const Vec2 s = size();
    // The shade starts 42% of the way down: on a card 400 high it runs from 168 to the bottom
    // edge.
    const double top = s.y * 0.42;
    const std::array<Vec2, 4> pts = {Vec2(0, top), Vec2(s.x, top), Vec2(s.x, s.y), Vec2(0, s.y)};
    // The upper corners use the same colour at zero alpha, so only the opacity changes down the
    // card, from 0 to 0.82, and the hue stays the same.
    const std::array<Color, 4> cols = {FOOT_SHADE.with_alpha(0), FOOT_SHADE.with_alpha(0),
                                       FOOT_SHADE, FOOT_SHADE};
    draw_polygon(pts, cols);
  }
};

// A frame without fill.
std::unique_ptr<engine::Panel> frame(const Color& c, double width, double radius) {
  auto p = std::make_unique<engine::Panel>("Frame");
  // The fill has zero alpha so that the art under the frame stays visible; only the border is
  // drawn.
  auto sb = DS::panel(Color(0, 0, 0, 0), radius, c, width, 0);
  p->add_theme_stylebox_override("panel", sb);
  fill(p.get());
  return p;
}

// Without a title font the label keeps the font UIKit gave it, so the result is usable either way.
std::unique_ptr<engine::Label> title_label(std::string_view text, int size, const Color& c) {
  auto l = UIKit::label(text, {}, size, c);
  if (auto f = DS::title_font()) l->add_theme_font_override("font", f);
  return l;
}

}  // namespace

CampaignMapScreen::CampaignMapScreen() : ScreenBase("CampaignMap") {}

// Can return null, so callers check it. The views then treat only world 1 and level 1 as open and
// show zero for stars and finished levels. The pointer is looked up on each use instead of being
// stored.
Campaign* CampaignMapScreen::_campaign() const {
  // Outside a tree, the campaign of the tree running now (else the newest one).
  return link_in<Campaign>(tree() ? tree() : engine::SceneTree::current());
}

void CampaignMapScreen::enter_tree() {
  ScreenBase::enter_tree();
  // The view is built once per screen object. Entering a tree again keeps the existing nodes, and
  // the parameters are not read a second time.
  if (_built) return;
  _built = true;
  const Json& p = params();
  const Campaign* c = _campaign();
  // Gives a pointer to the parameter only if it exists and is a number, so a missing or wrongly
  // typed key falls back to the default at each use.
  auto num = [&](const char* k) -> const Json* {
    return p.is_object() && p.contains(k) && p[k].is_number() ? &p[k] : nullptr;
  };
  // "world" opens that world's page, while "focus" only picks the card the carousel starts on;
  // with neither, it starts on the active world. Fractions are cut off and the result is clamped,
  // so 3.7 becomes 3 and 99 becomes WORLDS.
  const bool has_world = num("world") != nullptr;
  if (has_world) {
    world_no = std::clamp(static_cast<int>(num("world")->get<double>()), 1, WORLDS);
  } else {
    const int f =
        num("focus") ? static_cast<int>(num("focus")->get<double>()) : (c ? c->active_world() : 1);
    world_no = std::clamp(f, 1, WORLDS);
  }
  // Zero means that no level is chosen. _render_world() then picks one, and does the same for a
  // number that lies outside the world shown.
  selected = num("selected") ? std::max(0, static_cast<int>(num("selected")->get<double>())) : 0;
  // A boolean "overview" wins over the choice implied by "world", so a caller can name a world and
  // still land on the carousel.
  overview = p.is_object() && p.contains("overview") && p["overview"].is_boolean()
                 ? p["overview"].get<bool>()
                 : !has_world;
  if (overview) selected = 0;

  if (AudioHub* a = tree() ? AudioHub::get(*tree()) : nullptr) a->play_music("menu");
  _background = fill(make_child<engine::Control>("Background"));
  auto* margin = make_child<engine::MarginContainer>("Margin");
  margin->set_anchors_preset(engine::LayoutPreset::FullRect);
  margin->mouse_filter = engine::MouseFilter::Ignore;
  apply_safe_area(margin, 24);
  _column = margin->make_child<engine::VBoxContainer>("Column");
  _column->add_theme_constant_override("separation", 10);
  auto bar = std::make_unique<TopBar>();
  bar->show_wallet = false;
  bar->title = "Peta Dunia";
  _bar = _column->add_child(std::move(bar));
  _body = _column->make_child<engine::Control>("Body");
  _body->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _body->mouse_filter = engine::MouseFilter::Ignore;
  // The arrows are placed by hand from the body's size, not by a container, so they have to follow
  // each resize.
  _body->resized.connect(_body, [this] { _place_arrows(); });
  render();
}

// One bit per width threshold, and a narrower view keeps the bits of the wider ones: 1200 gives 0,
// 1000 gives 1, 800 gives 3 and 600 gives 7. Two widths with the same value make the same choices
// at these thresholds.
int CampaignMapScreen::arrangement_class(Vec2 view) const {
  return (view.x < HEADER_FULL_WIDTH ? 1 : 0) | (view.x < HEADER_PILL_WIDTH ? 2 : 0) |
         (view.x < NARROW_WIDTH ? 4 : 0);
}

void CampaignMapScreen::rearrange() {
  // The player has seen the cards come in already: a turn or a new scale shows them at once.
  _entrance = false;
  // _render_world() copies _entrance into its delayed step while this call runs. That is why the
  // flag can be set back right afterwards although the animation would start two frames later.
  render();
  _entrance = true;
}

// Returns true when it used the press to leave a world page. In the overview it returns false and
// changes nothing. world_no is kept, so the carousel opens on the world just left.
bool CampaignMapScreen::handle_back() {
  if (overview) return false;
  overview = true;
  selected = 0;
  render();
  return true;
}

// Removes the buttons and the pill that a view added to the top bar. The bar outlives a render, so
// clearing the body and background would leave them there and the next view would add its own
// beside them.
void CampaignMapScreen::_clear_extras() {
  // Detached now, freed with the frame's deferred calls (a press may still be running).
  auto held = std::make_shared<std::vector<std::unique_ptr<engine::Node>>>();
  // The shared pointer lets the deferred lambda hold move-only unique_ptrs and still be copyable.
  // Without a tree nothing is deferred, and the nodes are freed when this function returns.
  for (engine::Node* n : _extras)
    if (n->parent()) held->push_back(n->parent()->remove_child(n));
  _extras.clear();
  if (tree()) tree()->call_deferred([held] { held->clear(); });
}

// Rebuilds the current view from world_no, selected and overview. Set those first, then call this;
// calls made before enter_tree() has built the body do nothing.
void CampaignMapScreen::render() {
  if (!_body) return;
  // Steps still waiting for a frame compare their copy of this number and give up, so they never
  // act on cards of a later view.
  ++_render_serial;
  UIKit::clear(_body);
  UIKit::clear(_background);
  _clear_extras();
  // These raw pointers refer to nodes of the view being dropped; the tree owns the nodes. A new
  // member that points into a view needs the same reset here.
  _cards.clear();
  _art_holders.clear();
  _level_cards.clear();
  _scroll = nullptr;
  _row = nullptr;
  _scrubber = nullptr;
  _indicator = nullptr;
  _left = _right = nullptr;
  _page_art = nullptr;
  _play = nullptr;
  _hint = nullptr;
  _detail_holder = nullptr;
  // Dropped so that new level cards cannot start out with the previous world's picture. They get
  // theirs when _bake_world_texture() finishes.
  _world_tex.reset();
  // No card has this index, so the first _set_focus() of the overview counts as a change and fills
  // in the art even when it lands on world 1.
  _focus = -1;
  _bar->set_compact(view_size().x < NARROW_WIDTH);
  if (overview)
    _render_overview();
  else
    _render_world();
}

void CampaignMapScreen::_render_overview() {
  const Campaign* c = _campaign();
  _bar->set_title("Peta Dunia");
  _bar->set_subtitle(fmt("%d / 300 level selesai   •   %d / 900 bintang", c ? c->record_count() : 0,
                         c ? c->total_stars() : 0));
  fill(
      _background->add_child(std::make_unique<engine::ColorRect>(Color::hex(OVERVIEW_BG), "Flat")));
  _page_art =
      fill(_background->add_child(std::make_unique<engine::TextureRect>(nullptr, "PageBackdrop")));
  _page_art->expand = true;
  _page_art->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCovered;
  _page_art->modulate = Color(1, 1, 1, 0.55);

  // Header extras: the indicator pill, "Dunia Aktif" and "Klasik".
  auto pill = std::make_unique<engine::PanelContainer>("Indicator");
  pill->add_theme_stylebox_override("panel", DS::panel(DS::c(DS::INK).with_alpha(0.85), 24));
  // The label pointer is taken while the pill is still held here. Moving the pill into the bar
  // passes on ownership but does not move the label object, so _set_focus() can go on using it.
  _indicator = pill->add_child(title_label("World 01 / 30", 26, Color(1, 1, 1, 1)));
  // The pill takes the header's height; its text sits in the middle of it.
  _indicator->set_vertical_alignment(engine::VAlign::Center);
  // A narrow view keeps the header on screen: the two buttons show only their icons (their
  // captions become tips), and held upright the pill gives way (the scrubber shows the place).
  const double view_w = view_size().x;
  const bool icons_only = view_w < HEADER_FULL_WIDTH;
  pill->set_visible(view_w >= HEADER_PILL_WIDTH);
  _extras.push_back(_bar->add_child(std::move(pill)));
  auto active = UIKit::button(
      icons_only ? "" : "Dunia Aktif", "AccentButton",
      [this] {
        const Campaign* camp = _campaign();
        go_to((camp ? camp->active_world() : 1) - 1, true);
      },
      "flag", icons_only ? Vec2(76, 0) : Vec2());
  active->set_meta("tooltip", "Dunia Aktif");
  _extras.push_back(_bar->add_child(std::move(active)));
  auto classic = UIKit::button(
      icons_only ? "" : "Klasik", "WoodButton",
      [this] {
        if (Router* r = tree() ? Router::get(*tree()) : nullptr) r->go("world_map");
      },
      "adventure", icons_only ? Vec2(76, 0) : Vec2());
  classic->set_meta("tooltip", "Klasik");
  _extras.push_back(_bar->add_child(std::move(classic)));

  auto* col = fill(_body->make_child<engine::VBoxContainer>("Overview"));
  col->mouse_filter = engine::MouseFilter::Pass;
  _scroll = col->make_child<SwipeScroll>("Carousel");
  _scroll->axis = SwipeScroll::Axis::HORIZONTAL;
  _scroll->snap_to_children = true;
  _scroll->max_fling_items = 3;
  _scroll->show_indicator = false;
  _scroll->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _row = _scroll->make_child<engine::HBoxContainer>("Cards");
  _row->add_theme_constant_override("separation", static_cast<int>(CARD_GAP));
  // The order matters: _world_card() also appends to _art_holders, and _set_focus() relies on
  // index k in both lists meaning world k + 1.
  for (int n = 1; n <= WORLDS; ++n) {
    _cards.push_back(_row->add_child(_world_card(n)));
  }
  auto scrub = std::make_unique<WorldScrubber>();
  for (int n = 1; n <= WORLDS; ++n) {
    // A segment starts as locked, takes the world's accent once the world is open, and takes the
    // reward colour when all its levels are done. An open world beyond the end of the catalogue is
    // white.
    Color seg = LOCKED_SEGMENT;
    if (c && c->world_unlocked(n)) {
      seg = n <= static_cast<int>(c->worlds().size())
                ? Color::hex(c->worlds()[static_cast<size_t>(n - 1)].accent)
                : Color(1, 1, 1, 1);
      if (c->world_done(n) >= Campaign::PER_WORLD) seg = DS::c(DS::REWARD);
    }
    scrub->colors.push_back(seg);
  }
  _scrubber = col->add_child(std::move(scrub));
  if (GestureRouter* g = tree() ? GestureRouter::get(*tree()) : nullptr) g->add_area(this, _scroll);
  // scrolled updates scale, tint and focus during the movement, while snapped reports the card the
  // carousel settles on. Both lead to _set_focus(), which skips the art work if the index has not
  // changed.
  _scroll->scrolled.connect(_scroll, [this](double) { _shade_cards(); });
  _scroll->snapped.connect(_scroll, [this](int i) { _set_focus(i); });
  _scroll->resized.connect(_scroll, [this] { _layout_cards(); });
  _scrubber->jump.connect(_scrubber, [this](int i) { go_to(i, true); });
  _left = _body->add_child(DS::round_button(
      "back", DS::c(DS::CAMPAIGN), [this] { go_to(_focus - 1, true); }, ARROW));
  _left->set_name("Left");
  _right = _body->add_child(DS::round_button(
      "right", DS::c(DS::CAMPAIGN), [this] { go_to(_focus + 1, true); }, ARROW));
  _right->set_name("Right");
  _place_arrows();
  // Captured by value, so the delayed layout can tell whether another render() has replaced these
  // cards in the meantime.
  const int serial = _render_serial;
  Node::start(_after_frames(1, [this, serial] {
    if (serial == _render_serial) _layout_cards();
  }));
  // The focus the view opened on; the shading may move world_no before the cards are laid out.
  const int target = world_no - 1;
  Node::start(_focus_when_laid_out(serial, target));
  // Sets the pill, the scrubber, the arrows and the nearby art now, without waiting for the
  // layout; only the scroll position has to wait for it.
  _set_focus(world_no - 1);
}

// Builds the card of world n (from 1) and must be called once per world in rising order, because
// it appends the card's art holder. The layers go in from back to front: shadow, preview, art
// holder, veil, foot shade, frame, content.
std::unique_ptr<engine::Button> CampaignMapScreen::_world_card(int n) {
  const Campaign* c = _campaign();
  // Null without a campaign or when the catalogue is shorter than WORLDS. The card then uses a
  // numbered name, a white accent and empty texts.
  const CampaignWorld* w = c && n <= static_cast<int>(c->worlds().size())
                               ? &c->worlds()[static_cast<size_t>(n - 1)]
                               : nullptr;
  const bool open = c ? c->world_unlocked(n) : n == 1;
  const Color accent = w ? Color::hex(w->accent) : Color(1, 1, 1, 1);
  auto card = std::make_unique<engine::Button>();
  card->set_name(fmt("World_%02d", n));
  card->flat = true;
  card->set_custom_minimum_size(Vec2(560, 360));
  auto* shadow = fill(card->make_child<engine::Panel>("Shadow"));
  shadow->add_theme_stylebox_override("panel",
                                      DS::panel(Color(0, 0, 0, 0.18), DS::RADIUS_L, {}, 0, 10));
  auto* clip = fill(card->make_child<engine::Control>("Clip"));
  clip->clip_contents = true;
  auto* sky = fill(clip->add_child(std::make_unique<LevelPreview>()));
  sky->set_level(Json::object(), n, !open);
  // Starts empty; _set_focus() adds the baked picture and the live effects when the carousel comes
  // near. The LevelPreview below shows until then.
  _art_holders.push_back(fill(clip->make_child<engine::Control>("ArtHolder")));
  if (!open) fill(clip->add_child(std::make_unique<engine::ColorRect>(LOCK_VEIL, "Veil")));
  fill(clip->add_child(std::make_unique<FootShade>()));
  card->add_child(frame(open ? FRAME_OPEN : FRAME_LOCKED, 6, DS::RADIUS_L));

  auto* margin = fill(card->make_child<engine::MarginContainer>("Content"));
  margin->set_margins(28, 22, 28, 24);
  auto* col = margin->make_child<engine::VBoxContainer>("Column");
  col->mouse_filter = engine::MouseFilter::Ignore;
  auto* top = col->make_child<engine::HBoxContainer>("Top");
  top->add_child(DS::chip("map", fmt("WORLD %02d", n), DS::c(DS::INK).with_alpha(0.7)));
  top->add_child(UIKit::spacer());
  if (open)
    top->add_child(DS::chip("star", fmt("%d / 30", c ? c->world_stars(n) : 0), DS::c(DS::STAR)));
  else
    top->add_child(DS::chip("lock", "Terkunci", DS::c(DS::LOCK)));
  auto* gap = col->make_child<engine::Control>("Gap");
  gap->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  gap->mouse_filter = engine::MouseFilter::Ignore;
  auto name = title_label(w ? w->name : fmt("World %02d", n), 46, Color(1, 1, 1, 1));
  name->add_theme_constant_override("outline_size", 6);
  name->add_theme_color_override("font_outline_color", DS::c(DS::INK));
  name->set_ellipsis(true);
  name->set_name("Name");
  col->add_child(std::move(name));
  auto tag = UIKit::label(w ? w->tagline : "", {}, 19, Color(1, 1, 1, 1));
  tag->set_autowrap_mode(engine::AutowrapMode::Word);
  tag->set_max_lines_visible(2);
  tag->set_name("Tagline");
  col->add_child(std::move(tag));
  const bool narrow = view_size().x < NARROW_WIDTH;
  engine::Container* chips = nullptr;
  if (narrow) {
    auto* flow = col->make_child<engine::FlowContainer>("Chips");
    flow->add_theme_constant_override("h_separation", 6);
    flow->add_theme_constant_override("v_separation", 6);
    chips = flow;
  } else {
    chips = col->make_child<engine::HBoxContainer>("Chips");
  }
  const std::string mech = w ? w->primary_mechanic : "";
  const std::string haz = w ? w->primary_hazard : "";
  const std::string_view ml = WorldStyle::mechanic_label(mech);
  const std::string_view hl = WorldStyle::hazard_label(haz);
  // A mechanic or hazard without a label shows its raw id, so a new one in the catalogue still
  // gives readable chips.
  chips->add_child(DS::chip("gate", ml.empty() ? mech : std::string(ml), accent.darkened(0.35)));
  chips->add_child(DS::chip("heart", hl.empty() ? haz : std::string(hl), DS::c(DS::ERROR)));
  // Narrow cards put the button under the progress line.
  engine::BoxContainer* foot =
      narrow ? static_cast<engine::BoxContainer*>(col->make_child<engine::VBoxContainer>("Foot"))
             : static_cast<engine::BoxContainer*>(col->make_child<engine::HBoxContainer>("Foot"));
  foot->add_theme_constant_override("separation", narrow ? 8 : 14);
  // In a wide card the progress text, the bar and the button share one row. In a narrow card this
  // points to an inner row, so the button falls below the text and bar.
  engine::BoxContainer* line = foot;
  if (narrow) {
    line = foot->make_child<engine::HBoxContainer>("ProgressLine");
    line->add_theme_constant_override("separation", 14);
  }
  const int done = c ? c->world_done(n) : 0;
  // World 5, when locked, names World 04 as the one to finish.
  auto prog = UIKit::label(
      open ? fmt("%d / 10 level selesai", done) : fmt("Selesaikan World %02d untuk membuka", n - 1),
      {}, 18, Color(1, 1, 1, 1));
  prog->set_name("Progress");
  line->add_child(std::move(prog));
  auto* bar = line->make_child<engine::ProgressBar>("Bar");
  bar->set_range(0, 10);
  bar->set_value(done);
  bar->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  bar->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  bar->set_custom_minimum_size(Vec2(80, 14));
  bar->add_theme_stylebox_override(
      "fill", DS::panel(done >= 10 ? DS::c(DS::REWARD) : DS::c(DS::PLAY), 7, {}, 0, 0));
  bar->add_theme_stylebox_override("background", DS::panel(Color(1, 1, 1, 0.3), 7, {}, 0, 0));
  auto btn = UIKit::button(
      open ? "LIHAT LEVEL" : "PRATINJAU", open ? "PrimaryButton" : "WoodButton",
      [this, n] { open_world(n); }, open ? "play" : "map", Vec2(240, 76));
  btn->set_name("Open");
  if (narrow) btn->size_flags_horizontal = engine::SizeFlags::SHRINK_END;
  foot->add_child(std::move(btn));
  // The first press on a side card brings it to the centre and a press on the focused card opens
  // it. The card's own button opens the world at once, whatever has the focus.
  card->pressed.connect(card.get(), [this, n] {
    if (_focus == n - 1)
      open_world(n);
    else
      go_to(n - 1, true);
  });
  return card;
}

// Sizes the cards to the carousel and pads its ends so that the first and last card can also reach
// the centre. Runs on each resize and once a frame after a render; before the scroll area has a
// size it does nothing.
void CampaignMapScreen::_layout_cards() {
  if (!_scroll || !_row) return;
  const double w = _scroll->size().x, h = _scroll->size().y;
  if (w <= 0 || h <= 0) return;
  // A carousel narrower than the least card width gives the card all of it.
  const double cw = std::min(std::clamp(w * 0.56, 560.0, 900.0), w);
  for (engine::Button* card : _cards)
    card->set_custom_minimum_size(Vec2(cw, std::max(200.0, h - 8)));
  _scroll->edge_padding = (w - cw) / 2;
  _scroll->queue_sort();
  _place_arrows();
  _shade_cards();
}

// Centres the arrows over the area above the scrubber. Each one sticks out 8 units past the body:
// with a width of 1200 the right one runs from 1120 to 1208. The world page has its arrows in the
// top bar, so they are left alone there.
void CampaignMapScreen::_place_arrows() {
  if (!_body) return;
  const Vec2 s = _body->size();
  if (overview) {
    if (_left) _left->set_position(Vec2(-8, (s.y - WorldScrubber::HEIGHT) / 2 - 44));
    if (_right) _right->set_position(Vec2(s.x - 80, (s.y - WorldScrubber::HEIGHT) / 2 - 44));
  }
}

// Shrinks and darkens cards by their distance from the centre, then gives the focus to the
// nearest. A card one card width away or more is at 90% scale.
void CampaignMapScreen::_shade_cards() {
  if (!_scroll || _cards.empty()) return;
  // Card positions do not include the edge padding, so it is taken off. With width 1200, padding
  // 264 and offset 0 this gives 336, the middle of the first card, which is 672 wide.
  const double view = _scroll->offset() + _scroll->size().x / 2 - _scroll->edge_padding;
  int nearest = 0;
  double best = 1e18;
  for (size_t i = 0; i < _cards.size(); ++i) {
    engine::Button* card = _cards[i];
    const double centre = card->position().x + card->size().x / 2;
    const double d = std::abs(centre - view);
    const double t = std::clamp(d / std::max(1.0, card->size().x), 0.0, 1.0);
    // Scaling around the middle keeps the card's centre in place. With the pivot in a corner the
    // card would drift as it shrinks.
    card->pivot_offset = card->size() / 2;
    card->scale = Vec2(1 - 0.1 * t, 1 - 0.1 * t);
    card->modulate = Color(1, 1, 1, 1).lerp(Color(0.78, 0.78, 0.82, 1), t);
    if (d < best) {
      best = d;
      nearest = static_cast<int>(i);
    }
  }
  if (nearest != _focus) _set_focus(nearest);
}

// The clamp lets callers pass _focus - 1 or _focus + 1 without checking the ends. The focus is set
// at once, so the pill and the scrubber do not wait for an animated scroll to arrive.
void CampaignMapScreen::go_to(int index, bool animate) {
  index = std::clamp(index, 0, WORLDS - 1);
  if (_scroll) _scroll->scroll_to_index(index, animate);
  _set_focus(index);
}

// Makes card i the focus and world_no its world, so a later render() or handle_back() works with
// that world. The texts and arrows are refreshed on each call; art and bakes only when the index
// changes.
void CampaignMapScreen::_set_focus(int i) {
  i = std::clamp(i, 0, WORLDS - 1);
  const bool changed = i != _focus;
  _focus = i;
  world_no = i + 1;
  if (_indicator) _indicator->set_text(fmt("World %02d / 30", i + 1));
  if (_scrubber) _scrubber->set_focus(i);
  if (_left) _left->set_disabled(i == 0);
  if (_right) _right->set_disabled(i == WORLDS - 1);
  if (!changed) return;
  for (size_t k = 0; k < _art_holders.size(); ++k) {
    engine::Control* holder = _art_holders[k];
    // Only cards within ART_WINDOW places of the focus hold a baked picture; the others let theirs
    // go, so WORLDS full pictures are not kept at once.
    const bool near = std::abs(static_cast<int>(k) - i) <= ART_WINDOW;
    engine::Node* art = holder->get_node("Art");
    if (near && !art) {
      auto* pic = fill(holder->add_child(std::make_unique<engine::TextureRect>(nullptr, "Art")));
      pic->expand = true;
      pic->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCovered;
      // The picture can be freed while the bake runs if the carousel moves on, so the coroutine
      // gets a weak reference and not the raw pointer.
      Node::start(_bake_card(engine::WeakRef<engine::TextureRect>(pic), static_cast<int>(k) + 1));
    } else if (!near && art) {
      art->queue_free();
    }
    engine::Node* fx = holder->get_node("Fx");
    // The live backdrop runs on the focused card alone and is removed as soon as the focus leaves
    // it. Its layers are switched off because the baked picture below already shows the landscape.
    if (static_cast<int>(k) == i && !fx) {
      auto live = std::make_unique<WorldBackdrop>();
      live->set_name("Fx");
      live->setup(static_cast<int>(k) + 1);
      live->layers_enabled = false;
      live->quality = 1;
      holder->add_child(std::move(live));
    } else if (static_cast<int>(k) != i && fx) {
      fx->queue_free();
    }
  }
  // Each change of focus starts a new page bake with a higher serial. During a quick swipe over
  // worlds 4, 5 and 6, the results for 4 and 5 are dropped when they arrive.
  Node::start(_bake_page(world_no, ++_page_serial));
}

engine::Task CampaignMapScreen::_bake_card(engine::WeakRef<engine::TextureRect> art, int world) {
  std::shared_ptr<engine::Texture> tex =
      co_await WorldBackdrop::bake_preview(*this, world, OVERVIEW_ART);
  if (engine::TextureRect* pic = art.get(); pic && tex) pic->set_texture(tex);
}

engine::Task CampaignMapScreen::_bake_page(int world, int serial) {
  _page_world = world;
  engine::WeakRef<engine::TextureRect> target(_page_art);
  std::shared_ptr<engine::Texture> tex =
      co_await WorldBackdrop::bake_preview(*this, world, PAGE_ART);
  // Checked after the wait, since the focus may have moved or a world page may have opened by now.
  // The pointer comparison below also rejects a backdrop that a newer render() has replaced.
  if (serial != _page_serial || _page_world != world || !overview) co_return;
  if (engine::TextureRect* pic = target.get(); pic && pic == _page_art && tex)
    pic->set_texture(tex);
}

engine::Task CampaignMapScreen::_focus_when_laid_out(int serial, int target) {
  // Snap points come from the cards' places: wait until the row has been laid out.
  for (int i = 0;
       i < 2 || (i < MAX_LAYOUT_WAIT && _cards.size() > 1 && _cards[1]->position().x <= 0); ++i) {
    // Waits at least two frames, then until the second card has moved off x = 0, which shows that
    // the row has been laid out. After MAX_LAYOUT_WAIT frames it goes on regardless, and a newer
    // render() ends it early.
    if (!tree()) co_return;
    co_await tree()->next_frame();
    if (serial != _render_serial) co_return;
  }
  go_to(target, false);
}

// fn is taken by value so that the coroutine owns it across the waits; a reference to the caller's
// temporary would dangle. If the tree goes away the wait ends early and fn still runs, so
// callbacks check the serial themselves.
engine::Task CampaignMapScreen::_after_frames(int frames, std::function<void()> fn) {
  for (int i = 0; i < frames && tree(); ++i) co_await tree()->next_frame();
  if (fn) fn();
}

// Also opens locked worlds, as a preview: their levels can be looked at, but start() refuses any
// level past the unlocked one.
void CampaignMapScreen::open_world(int n) {
  world_no = std::clamp(n, 1, WORLDS);
  overview = false;
  selected = 0;
  render();
}

void CampaignMapScreen::switch_world(int d) {
  const int target = std::clamp(world_no + d, 1, WORLDS);
  // At either end the target equals the current world, so the page is not rebuilt for nothing.
  // Otherwise selected is reset, because the old level belongs to the world being left.
  if (target == world_no) return;
  world_no = target;
  selected = 0;
  render();
}

void CampaignMapScreen::_render_world() {
  const Campaign* c = _campaign();
  const CampaignWorld* w = c && world_no <= static_cast<int>(c->worlds().size())
                               ? &c->worlds()[static_cast<size_t>(world_no - 1)]
                               : nullptr;
  const std::string name = w ? w->name : "";
  char title[160];
  std::snprintf(title, sizeof title, "%02d  %s", world_no, name.c_str());
  _bar->set_title(title);
  const std::string mech_id = w ? w->primary_mechanic : "";
  const std::string_view mech_label = WorldStyle::mechanic_label(mech_id);
  const std::string mech = mech_label.empty() ? mech_id : std::string(mech_label);
  char sub[200];
  std::snprintf(sub, sizeof sub, "%d / 10 level   •   %d / 30 bintang   •   %s",
                c ? c->world_done(world_no) : 0, c ? c->world_stars(world_no) : 0, mech.c_str());
  _bar->set_subtitle(sub);

  // Background: the world's kit backdrop, else its procedural backdrop, under a shade.
  if (std::shared_ptr<const WorldKit> kit = WorldKit::for_world(world_no)) {
    auto land = std::make_unique<KitBackdrop>();
    land->set_name("PageLandscape");
    land->setup(std::move(kit), 1);
    land->set_camera(PAGE_CAMERA);
    fill(_background->add_child(std::move(land)));
  } else {
    auto land = std::make_unique<WorldBackdrop>();
    land->set_name("PageLandscape");
    land->setup(world_no);
    auto* backdrop = fill(_background->add_child(std::move(land)));
    backdrop->set_camera(PAGE_CAMERA);
  }
  fill(_background->add_child(std::make_unique<engine::ColorRect>(WORLD_SHADE, "Shade")));

  _left = DS::round_button(
              "back", DS::c(DS::CAMPAIGN), [this] { switch_world(-1); }, SMALL_ARROW)
              .release();
  // The bar takes ownership here and _left stays as a plain pointer for the calls below. Recording
  // the button in _extras is what gets it removed at the next render().
  _extras.push_back(_bar->add_child(std::unique_ptr<engine::Button>(_left)));
  _left->set_name("PrevWorld");
  _left->set_disabled(world_no <= 1);
  _right = DS::round_button(
               "right", DS::c(DS::CAMPAIGN), [this] { switch_world(1); }, SMALL_ARROW)
               .release();
  _extras.push_back(_bar->add_child(std::unique_ptr<engine::Button>(_right)));
  _right->set_name("NextWorld");
  _right->set_disabled(world_no >= WORLDS);

  // Levels are numbered through the whole campaign. With ten per world, world 3 covers 21 to 30.
  const int first = (world_no - 1) * Campaign::PER_WORLD + 1;
  const int last = first + Campaign::PER_WORLD - 1;
  if (selected < first || selected > last) {
    const bool open = c ? c->world_unlocked(world_no) : world_no == 1;
    // An open world starts on the furthest unlocked level within it: for levels 21 to 30, an
    // unlocked value of 24 selects 24 and one of 57 selects 30. A locked world shows its first
    // level.
    selected = open ? std::clamp(c ? c->unlocked() : 1, first, last) : first;
  }

  auto* col = fill(_body->make_child<engine::VBoxContainer>("WorldView"));
  col->mouse_filter = engine::MouseFilter::Pass;
  col->add_theme_constant_override("separation", 12);
  _scroll = col->make_child<SwipeScroll>("Strip");
  _scroll->axis = SwipeScroll::Axis::HORIZONTAL;
  _scroll->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _row = _scroll->make_child<engine::HBoxContainer>("Levels");
  _row->add_theme_constant_override("separation", static_cast<int>(LEVEL_GAP));
  _detail_holder = col->make_child<engine::Control>("DetailHolder");
  _detail_holder->mouse_filter = engine::MouseFilter::Pass;
  if (GestureRouter* g = tree() ? GestureRouter::get(*tree()) : nullptr) g->add_area(this, _scroll);
  for (int k = 0; k < Campaign::PER_WORLD; ++k)
    _level_cards.push_back(_row->add_child(_level_card(first + k, k)));
  _build_detail();
  Node::start(_bake_world_texture(world_no));
  const int serial = _render_serial;
  // Copied now, because rearrange() turns _entrance back on before the delayed step below reads
  // it.
  const bool entrance = _entrance;
  // Scrolling to the selected card needs its final place, so this waits two frames for the layout.
  // selected is read at that point, so a choice made in between counts.
  Node::start(_after_frames(2, [this, serial, first, entrance] {
    if (serial != _render_serial || !_scroll) return;
    const int k = std::clamp(selected - first, 0, Campaign::PER_WORLD - 1);
    if (k < static_cast<int>(_level_cards.size()))
      _scroll->ensure_visible(_level_cards[static_cast<size_t>(k)]);
    if (!entrance) return;
    std::vector<engine::Node*> kids(_level_cards.begin(), _level_cards.end());
    UIKit::stagger_in(kids, STAGGER);
  }));
}

// num is the level's number in the campaign and k its place in the world, from 0. The selected
// look is fixed when the card is built, so a new selection needs new cards, which
// _refresh_selection() makes.
std::unique_ptr<engine::Button> CampaignMapScreen::_level_card(int num, int k) {
  const Campaign* c = _campaign();
  const Json level = c ? c->level(num) : Json::object();
  const bool available = c ? num <= c->unlocked() : num == 1;
  // Without a campaign this is an empty iterator that must not be compared or read. The test of c
  // in has_record comes first for that reason, and later uses of rec depend on has_record.
  const auto rec = c ? c->records().find(Campaign::key(num))
                     : std::map<std::string, CampaignRecord>::const_iterator();
  const bool has_record = c && rec != c->records().end();
  const bool is_sel = num == selected;
  auto card = std::make_unique<engine::Button>();
  card->set_name(fmt("Level_%d", num));
  card->set_custom_minimum_size(Vec2(250, 300));
  const Color bg = available ? DS::c(DS::CARD) : Color::hex(LOCKED_CARD);
  const Color border = is_sel ? DS::c(DS::CAMPAIGN) : Color(1, 1, 1, 1);
  const double bw = is_sel ? 6 : 3;
  card->add_theme_stylebox_override("normal", DS::panel(bg, DS::RADIUS_M, border, bw));
  card->add_theme_stylebox_override("hover", DS::panel(bg, DS::RADIUS_M, border, bw));
  card->add_theme_stylebox_override("pressed",
                                    DS::panel(bg.darkened(0.08), DS::RADIUS_M, border, bw));
  auto* margin = fill(card->make_child<engine::MarginContainer>("Content"));
  margin->set_margins(12, 12, 12, 12);
  auto* col = margin->make_child<engine::VBoxContainer>("Column");
  col->mouse_filter = engine::MouseFilter::Ignore;
  auto* clip = col->make_child<engine::Control>("PreviewClip");
  clip->clip_contents = true;
  clip->mouse_filter = engine::MouseFilter::Ignore;
  clip->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  clip->set_custom_minimum_size(Vec2(0, 90));
  auto* preview = fill(clip->add_child(std::make_unique<LevelPreview>()));
  preview->set_level(level, world_no, !available);
  // Null on the first build of a page, when the bake has yet to finish. Cards rebuilt later by a
  // selection get the finished texture straight away.
  preview->bg_tex = _world_tex;
  // Spreads the ten cards evenly from 0 to 1, so each preview gets its own position in the shared
  // texture: the first gets 0, the fourth 0.33 and the last 1.
  preview->bg_pos = k / 9.0;
  auto* head = col->make_child<engine::HBoxContainer>("Head");
  head->mouse_filter = engine::MouseFilter::Ignore;
  const char* icon = !available ? "lock" : has_record ? "star" : "play";
  const Color badge = !available   ? DS::c(DS::LOCK)
                      : has_record ? DS::c(DS::PLAY)
                                   : DS::c(DS::CAMPAIGN);
  head->add_child(UIKit::icon_badge(icon, badge, 54));
  auto* lines = head->make_child<engine::VBoxContainer>("Lines");
  lines->mouse_filter = engine::MouseFilter::Ignore;
  lines->add_child(title_label(fmt("Level %d", k + 1), 24, DS::c(DS::INK)));
  const std::string label = engine::str_of(level, "stage_label");
  auto sub = UIKit::label(label.empty() ? std::string(STAGE_NAMES[static_cast<size_t>(k)]) : label,
                          {}, 15, DS::c(DS::INK_SOFT));
  sub->set_ellipsis(true);
  lines->add_child(std::move(sub));
  auto lname = title_label(engine::str_of(level, "name"), 20, DS::c(DS::INK));
  lname->set_ellipsis(true);
  lname->set_name("LevelName");
  col->add_child(std::move(lname));
  auto* foot = col->make_child<engine::HBoxContainer>("Foot");
  foot->mouse_filter = engine::MouseFilter::Ignore;
  foot->add_child(UIKit::stars_row(has_record ? rec->second.stars : 0, 3));
  if (has_record) {
    char best[32];
    std::snprintf(best, sizeof best, "%.1f d", rec->second.best);
    foot->add_child(UIKit::label(best, {}, 15, DS::c(DS::INK_SOFT)));
  }
  card->pressed.connect(card.get(), [this, num] { select_level(num); });
  return card;
}

// Locked levels can be selected too; the detail panel then shows the lock and a disabled button.
void CampaignMapScreen::select_level(int num) {
  selected = num;
  _refresh_selection();
}

// Replaces the level cards in place and rebuilds the detail panel. Unlike render() it leaves the
// backdrop, the top bar and the scroll position as they are.
void CampaignMapScreen::_refresh_selection() {
  if (!_row || !_scroll) return;
  const double keep = _scroll->offset();
  const int first = (world_no - 1) * Campaign::PER_WORLD + 1;
  for (int k = 0; k < static_cast<int>(_level_cards.size()); ++k) {
    engine::Button* old = _level_cards[static_cast<size_t>(k)];
    engine::Button* fresh = _row->add_child(_level_card(first + k, k));
    // The new card is added at the end and moved to the old card's index, which must be read while
    // the old card is still in the row.
    _row->move_child(fresh, old->index());
    // The card being replaced may be the one whose pressed handler is running, since a press leads
    // here through select_level(). Freeing it at once would destroy the handler's own node, so it
    // is detached now and freed in a deferred call.
    auto gone = std::make_shared<std::unique_ptr<engine::Node>>(_row->remove_child(old));
    if (tree()) tree()->call_deferred([gone] { gone->reset(); });
    _level_cards[static_cast<size_t>(k)] = fresh;
  }
  // Put back without animation, so that swapping the cards does not shift the strip under the
  // player's finger.
  _scroll->set_scroll(keep, false);
  _build_detail();
}

// Describes the level in selected and is built anew for each selection. It reads nothing from the
// level cards, so it needs only selected and the campaign to be up to date.
void CampaignMapScreen::_build_detail() {
  if (!_detail_holder) return;
  UIKit::clear(_detail_holder);
  const Campaign* c = _campaign();
  const bool available = c ? selected <= c->unlocked() : selected == 1;
  const Json level = c ? c->level(selected) : Json::object();
  auto* panel = fill(_detail_holder->make_child<engine::PanelContainer>("Detail"));
  panel->mouse_filter = engine::MouseFilter::Pass;
  panel->add_theme_stylebox_override(
      "panel", DS::panel(DS::c(DS::CARD), DS::RADIUS_M, Color(1, 1, 1, 1), 3));
  // A narrow view stacks the text over the buttons.
  const bool narrow = view_size().x < NARROW_WIDTH;
  _detail_holder->set_custom_minimum_size(Vec2(0, narrow ? DETAIL_HEIGHT_NARROW : DETAIL_HEIGHT));
  engine::BoxContainer* row = nullptr;
  engine::VBoxContainer* info = nullptr;
  // Both branches set row to the container that takes the buttons. In the wide form the info block
  // is the row's first child, so the buttons land to its right; in the narrow form it sits above
  // the row.
  if (narrow) {
    auto* stack = panel->make_child<engine::VBoxContainer>("Stack");
    stack->add_theme_constant_override("separation", 8);
    info = stack->make_child<engine::VBoxContainer>("Info");
    row = stack->make_child<engine::HBoxContainer>("Row");
    row->alignment = engine::BoxAlignment::Center;
  } else {
    row = panel->make_child<engine::HBoxContainer>("Row");
    info = row->make_child<engine::VBoxContainer>("Info");
  }
  row->add_theme_constant_override("separation", 16);
  char title[200];
  std::snprintf(title, sizeof title, "%s  ·  %s", engine::str_of(level, "level_id").c_str(),
                engine::str_of(level, "name").c_str());
  auto t = title_label(title, 30, DS::c(DS::INK));
  t->set_ellipsis(true);
  t->set_name("Title");
  info->add_child(std::move(t));
  auto hint = UIKit::label(level_detail_hint(level, available), {}, 18, DS::c(DS::INK_SOFT));
  hint->set_autowrap_mode(engine::AutowrapMode::Word);
  hint->set_max_lines_visible(2);
  hint->set_name("Hint");
  _hint = info->add_child(std::move(hint));
  row->add_child(UIKit::button(
      "Karakter", "WoodButton", [this] { go_collection(); }, "cat", Vec2(200, 84)));
  auto play = available ? UIKit::button(
                              "MAIN", "PrimaryButton", [this] { start(); }, "play", Vec2(240, 92))
                        : UIKit::button("TERKUNCI", "WoodButton", {}, "lock", Vec2(240, 92));
  play->set_name("Play");
  // The locked form has an empty handler as well as being disabled, so a press on it has nothing
  // to start.
  play->set_disabled(!available);
  _play = row->add_child(std::move(play));
}

engine::Task CampaignMapScreen::_bake_world_texture(int world) {
  std::shared_ptr<engine::Texture> tex =
      co_await WorldBackdrop::bake_preview(*this, world, PAGE_ART, WORLD_TEX_CAMERA);
  // Compares the world and not the render serial: after a rearrange() the page shows the same
  // world, and a bake begun before it still fits the new cards.
  if (!tex || overview || world != world_no) co_return;
  // Kept for cards that _level_card() builds later; the loop below hands it to those already on
  // screen, which have to be redrawn to show it.
  _world_tex = tex;
  for (engine::Button* card : _level_cards)
    if (auto* p = dynamic_cast<LevelPreview*>(card->find("LevelPreview"))) {
      p->bg_tex = tex;
      p->queue_redraw();
    }
}

void CampaignMapScreen::start() {
  const Campaign* c = _campaign();
  // Checks the lock again here, so the rule holds for callers other than the Play button too. Zero
  // means that no level is selected.
  if (selected <= 0 || !c || selected > c->unlocked()) return;
  Router* r = tree() ? Router::get(*tree()) : nullptr;
  if (!r) return;
  // Stored before leaving, under the same keys that enter_tree() reads, so a screen built from
  // these parameters opens on this world and level and not on the carousel.
  r->current_params() = Json{{"world", world_no}, {"selected", selected}};
  r->go("campaign_race", Json{{"number", selected}});
}

// Stores the same return place as start(), but without a lock check: the collection can be opened
// from a locked level too.
void CampaignMapScreen::go_collection() {
  Router* r = tree() ? Router::get(*tree()) : nullptr;
  if (!r) return;
  r->current_params() = Json{{"world", world_no}, {"selected", selected}};
  r->go("collection");
}

}  // namespace tumblo
