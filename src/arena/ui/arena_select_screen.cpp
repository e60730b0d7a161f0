/*
 * Builds the arena selection screen as a header, a swipeable row of arena cards and a bottom area
 * for bot difficulty and a tournament. Scrolling, arrow buttons and card taps all lead to
 * _set_focus, which updates the indicator and asks for pictures of the focused card and its
 * neighbours. A picture comes from a static cache or from a preview match that runs in its own
 * viewport for a few frames, after which its texture is cached and the viewport goes. Cards get
 * their size in process() once the initial wait has run out, and only then can the carousel jump
 * to the requested card. Starting a card or a tournament stores a session in ArenaData first and
 * then routes to the match screen.
 */
#include "src/arena/ui/arena_select_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/style_box.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/shell/router.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/ui/arena_match_hud.hpp"
#include "src/input/gesture_router.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/components/rounded_clip.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/design_tokens.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/world_art/world_backdrop.hpp"

namespace tumblo::arena {

using engine::Color;
using engine::Vec2;

namespace {

// Bot difficulty buttons: caption and difficulty.
struct Difficulty {
  // The id is what _diff stores and what a new session receives; the caption is only shown on the
  // button.
  std::string_view caption, id;
};
// The order matters: _build_bottom makes the buttons in this order, and choose_difficulty pairs
// button i with entry i.
constexpr Difficulty DIFFICULTIES[] = {{"Santai", "easy"}, {"Normal", "normal"}, {"Jago", "hard"}};

constexpr int BACKDROP_WORLD = 11;
// Views narrower than this (units) stack the tournament button under the difficulty row.
constexpr double NARROW_VIEW_WIDTH = 1000;
// Below this view width (a phone held upright at a larger interface scale) the header wraps its
// subtitle so that the indicator pill stays in view.
constexpr double COMPACT_HEADER_WIDTH = 700;
const Color SHADE(0.15, 0.08, 0.12, 0.25);
// The colour multiplier of a card one card width or more from the centre; nearer cards blend
// towards white, which leaves the picture unchanged.
const Color TINT_FAR(0.8, 0.8, 0.84, 1);
const Color GRADIENT(0.1, 0.05, 0.05, 1);

// Formats printf-style into a fixed buffer: a result of 160 bytes or more is cut to 159. The
// arguments go through C varargs, so they must match the format exactly, which is why callers cast
// counters to int.
std::string fmt(const char* f, auto... a) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a...);
  return buf;
}

engine::Control* full_rect(engine::Control* c) {
  c->set_anchors_preset(engine::LayoutPreset::FullRect);
  return c;
}

// Lets presses pass through a purely visual control to the button below it. It returns its
// argument so that it can be nested with full_rect.
engine::Control* ignore(engine::Control* c) {
  c->mouse_filter = engine::MouseFilter::Ignore;
  return c;
}

std::unique_ptr<engine::Label> title_text(std::string_view s, int size, Color c) {
  auto l = UIKit::label(s, {}, size, c);
  l->add_theme_font_override("font", DS::title_font());
  return l;
}

// The darkening gradient over the lower 55 % of a card.
class CardShade : public engine::Control {
 public:
  CardShade() : Control("Shade") { mouse_filter = engine::MouseFilter::Ignore; }
  void draw() override {
    const Vec2 s = size();
    // For a card 400 units high the shade starts at 180 and covers the lower 220.
    const double top = s.y * 0.45;
    const Vec2 pts[] = {{0, top}, {s.x, top}, {s.x, s.y}, {0, s.y}};
    // The colours pair with the corners in order, top left, top right, bottom right, bottom left.
    // The top edge is therefore transparent and the bottom edge 85 % opaque, with a smooth blend
    // between them.
    const Color cols[] = {GRADIENT.with_alpha(0), GRADIENT.with_alpha(0), GRADIENT.with_alpha(0.85),
                          GRADIENT.with_alpha(0.85)};
    draw_polygon(pts, cols);
  }
};

}  // namespace

// Looks the key up in OBST_LABEL and falls back to the key itself, so an obstacle without an entry
// still gets a readable chip. In that case the returned view points into the caller's string and
// must not outlive it; _add_card copies it at once.
std::string_view obstacle_label(std::string_view key) {
  for (const auto& o : OBST_LABEL)
    if (o.key == key) return o.label;
  return key;
}

// One map for all instances of the screen, living until the program ends. A picture rendered on
// one visit is therefore there at once on the next, without running another preview match.
std::map<std::string, std::shared_ptr<engine::Texture>>& ArenaSelectScreen::preview_cache() {
  static std::map<std::string, std::shared_ptr<engine::Texture>> cache;
  return cache;
}

ArenaSelectScreen::ArenaSelectScreen() : ScreenBase("ArenaSelect") {}

ArenaSelectScreen::~ArenaSelectScreen() = default;

// The focus counts from 0 and the text from 1, so focus 0 of six cards reads "Arena 1 / 6".
std::string ArenaSelectScreen::indicator_text() const {
  if (_cards.empty()) return "Arena 0 / 0";
  return fmt("Arena %d / %d", _focus + 1, static_cast<int>(_cards.size()));
}

// The guard keeps a second entry into the tree from building a second set of controls.
void ArenaSelectScreen::enter_tree() {
  ScreenBase::enter_tree();
  if (_built) return;
  _built = true;
  _build();
}

void ArenaSelectScreen::exit_tree() {
  // Leaving mid-render: the views go with their matches and nothing is cached.
  for (View& v : _views)
    if (v.viewport) v.viewport->queue_free();
  // Once the list is empty, a late "rendered" signal from a viewport still waiting to be freed
  // finds no entry in _view_rendered and does nothing.
  _views.clear();
  ScreenBase::exit_tree();
}

void ArenaSelectScreen::_build() {
  if (AudioHub* a = AudioHub::get(*tree())) a->play_music("menu");
  auto backdrop = std::make_unique<WorldBackdrop>();
  backdrop->setup(BACKDROP_WORLD);
  backdrop->set_fx_enabled(false);
  full_rect(ignore(add_child(std::move(backdrop))));
  full_rect(ignore(make_child<engine::ColorRect>(SHADE, "Shade")));

  const ArenaProgress& prog = ArenaData::load_progress();
  auto* margin = make_child<engine::MarginContainer>("Margin");
  full_rect(ignore(margin));
  apply_safe_area(margin);
  auto* col = margin->make_child<engine::VBoxContainer>("Layout");
  col->add_theme_constant_override("separation", 10);

  auto top = std::make_unique<TopBar>();
  top->title = "Dezor Idozaz";
  top->subtitle = fmt("Trofi %d  •  Menang %d  •  Podium %d  •  Main %d",
                      static_cast<int>(prog.counter("trophies")), static_cast<int>(prog.counter("wins")),
                      static_cast<int>(prog.counter("podiums")), static_cast<int>(prog.counter("matches")));
  top->show_wallet = false;
  top->set_compact(view_size().x < COMPACT_HEADER_WIDTH);
  TopBar* bar = _bar = col->add_child(std::move(top));
  auto* pill = bar->make_child<engine::PanelContainer>("IndicatorPill");
  pill->add_theme_stylebox_override("panel", DS::panel(DS::c(DS::INK).with_alpha(0.78), 26, Color(0, 0, 0, 0), 0, 0));
  pill->mouse_filter = engine::MouseFilter::Ignore;
  pill->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  _indicator = pill->add_child(title_text("Arena 1 / 6", 26, Color(1, 1, 1)));
  _indicator->set_name("Indicator");

  _area = col->make_child<engine::Control>("CarouselArea");
  _area->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _area->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  _area->mouse_filter = engine::MouseFilter::Ignore;
  _scroll = _area->make_child<SwipeScroll>("Carousel");
  full_rect(_scroll);
  _scroll->axis = SwipeScroll::Axis::HORIZONTAL;
  _scroll->snap_to_children = true;
  _scroll->show_indicator = false;
  _row = _scroll->make_child<engine::HBoxContainer>("Cards");
  _row->add_theme_constant_override("separation", 26);
  _row->mouse_filter = engine::MouseFilter::Ignore;
  const auto& arenas = ArenaData::arenas();
  // The index given to each card is also its position in _cards, which tap_card relies on. Adding
  // cards in another order or removing one would break that link.
  for (size_t i = 0; i < arenas.size(); ++i) _add_card(arenas[i], static_cast<int>(i));
  // Without arenas the carousel stays in place but empty. The methods that need a card return
  // early in that case, so the arrows and the tournament button do nothing.
  if (_cards.empty()) {
    auto empty = title_text(EMPTY_TEXT, 34, Color(1, 1, 1));
    empty->set_name("Empty");
    empty->set_horizontal_alignment(engine::HAlign::Center);
    empty->set_vertical_alignment(engine::VAlign::Center);
    full_rect(_area->add_child(std::move(empty)));
  }
  // Two signals keep the focus in step: "scrolled" restyles the cards and moves the focus while
  // the row is in motion, and "snapped" sets it to the card on which the row settles.
  _scroll->scrolled.connect(this, [this](double) { _on_scroll(); });
  _scroll->snapped.connect(this, [this](int i) { _set_focus(i); });
  if (GestureRouter* g = GestureRouter::get(*tree())) g->add_area(this, _scroll);
  const Color arrow = DS::c(DS::ERROR);
  auto left = DS::round_button("back", arrow, [this] { go_to(_focus - 1); }, 88);
  left->set_name("ArrowLeft");
  auto* l = _area->add_child(std::move(left));
  l->set_anchors_and_offsets_preset(engine::LayoutPreset::CenterLeft, 8);
  auto right = DS::round_button("right", arrow, [this] { go_to(_focus + 1); }, 88);
  right->set_name("ArrowRight");
  auto* r = _area->add_child(std::move(right));
  r->set_anchors_and_offsets_preset(engine::LayoutPreset::CenterRight, 8);

  _layout = col;
  _build_bottom();

  // A "focus" that is missing or not an integer means the first card. The number is only stored
  // here, because the cards have no size to scroll to yet; process() applies it later and clamps
  // it, so 9 with six cards ends at index 5.
  const engine::Json& f = params()["focus"];
  _wanted = f.is_number_integer() ? static_cast<int>(f.get<int64_t>()) : 0;
  _focus = 0;
  if (_indicator) _indicator->set_text(indicator_text());
  // The first frame drawn by the main viewport proves that there is a display. Until then
  // request_picture starts no preview matches, so the requests made earlier are repeated here for
  // the focused card and its neighbours. Later frames return at the flag.
  if (auto* vp = engine::CanvasViewport::main_viewport_of(this))
    vp->rendered.connect(this, [this] {
      if (_display_seen) return;
      _display_seen = true;
      for (int i = _focus - 1; i <= _focus + 1; ++i) request_picture(i);
    });
}

// Packs the two breakpoints into bits: 1 for the stacked bottom area, 2 for the compact header. A
// width of 1280 gives 0, 800 gives 1 and 600 gives 3; 2 alone cannot occur, since a view under 700
// is also under 1000.
int ArenaSelectScreen::arrangement_class(engine::Vec2 view) const {
  return (view.x < NARROW_VIEW_WIDTH ? 1 : 0) | (view.x < COMPACT_HEADER_WIDTH ? 2 : 0);
}

void ArenaSelectScreen::rearrange() {
  // Only the difficulty row and the tournament button change place; the carousel re-lays itself.
  if (!_layout) return;
  if (_bar) _bar->set_compact(view_size().x < COMPACT_HEADER_WIDTH);
  // The old row has to be gone before the new one is made, and the button pointers are cleared
  // because they point into it. The chosen difficulty survives in _diff, from which _build_bottom
  // presses the right button again.
  if (_bottom) _bottom->free_now();
  _bottom = nullptr;
  _diff_buttons.clear();
  _build_bottom();
}

// Called by _build and again by rearrange, so it takes its state from members and adds its
// controls at the end of the layout column. _bottom is set to the outermost node made here, the
// column when narrow and the row otherwise, so that freeing that one node removes everything.
void ArenaSelectScreen::_build_bottom() {
  // A narrow view (held upright) puts the tournament button under the difficulty row.
  const bool narrow = (arrangement_class(view_size()) & 1) != 0;
  engine::VBoxContainer* col = _layout;
  engine::BoxContainer* bottom_col = nullptr;
  if (narrow) {
    bottom_col = col->make_child<engine::VBoxContainer>("BottomColumn");
    _bottom = bottom_col;
    bottom_col->add_theme_constant_override("separation", 10);
  }
  auto* bottom = (narrow ? static_cast<engine::Node*>(bottom_col) : col)
                     ->make_child<engine::HBoxContainer>("BottomRow");
  if (!narrow) _bottom = bottom;
  bottom->add_theme_constant_override("separation", 12);
  bottom->alignment = engine::BoxAlignment::Center;
  bottom->add_child(UIKit::label("Bot:", {}, 22, Color(1, 1, 1)))->size_flags_vertical =
      engine::SizeFlags::SHRINK_CENTER;
  auto group = std::make_shared<engine::ButtonGroup>();
  for (const auto& d : DIFFICULTIES) {
    auto b = UIKit::button(d.caption, "TabButton", {}, {}, Vec2(150, 72));
    b->set_name("Diff_" + std::string(d.id));
    b->toggle_mode = true;
    b->focus_mode = engine::FocusMode::None;
    b->set_button_group(group);
    // Sets the state without a signal, so restoring the choice does not count as a press.
    b->set_pressed_no_signal(d.id == _diff);
    b->pressed.connect(b.get(), [this, id = std::string(d.id)] { choose_difficulty(id); });
    _diff_buttons.push_back(bottom->add_child(std::move(b)));
  }
  if (!narrow) bottom->add_child(UIKit::spacer());
  auto tour = UIKit::button("Turnamen 3 Ronde", "AccentButton", [this] { tournament(); }, "trophy", Vec2(320, 84));
  tour->set_name("Tournament");
  tour->focus_mode = engine::FocusMode::None;
  if (narrow) tour->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  (narrow ? static_cast<engine::Node*>(bottom_col) : bottom)->add_child(std::move(tour));
}

// Makes one card as a button with its layers added from back to front: clipped picture and shade,
// frame, then texts and chips. The layers over the button ignore the mouse so that a tap reaches
// the card, while the start button inside takes its own presses. The raw pointers kept in Card
// point to nodes owned by the tree.
void ArenaSelectScreen::_add_card(const LocalArenaDef& def, int index) {
  Card card;
  card.def = def;
  auto btn = std::make_unique<engine::Button>(std::string(), "Card_" + def.id);
  btn->flat = true;
  btn->focus_mode = engine::FocusMode::None;
  btn->add_theme_stylebox_override("normal", std::make_shared<engine::StyleBoxEmpty>());
  btn->add_theme_stylebox_override("hover", std::make_shared<engine::StyleBoxEmpty>());
  btn->add_theme_stylebox_override("pressed", std::make_shared<engine::StyleBoxEmpty>());
  btn->pressed.connect(btn.get(), [this, index] { tap_card(index); });
  engine::Button* b = _row->add_child(std::move(btn));
  card.button = b;

  auto* clip = b->make_child<RoundedClip>();
  full_rect(ignore(clip));
  clip->set_radius(DS::RADIUS_L);
  auto* stack = ignore(clip->make_child<engine::Control>("Stack"));
  full_rect(ignore(stack->make_child<engine::ColorRect>(Color::hex("8fc7e8"), "Placeholder")));
  auto pic = std::make_unique<engine::TextureRect>(nullptr, "Picture");
  pic->expand = true;
  pic->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCovered;
  pic->mouse_filter = engine::MouseFilter::Ignore;
  card.picture = stack->add_child(std::move(pic));
  full_rect(card.picture);
  full_rect(stack->add_child(std::make_unique<CardShade>()));
  auto* frame = full_rect(ignore(b->make_child<engine::Panel>("Frame")));
  auto fsb = DS::panel(Color(0, 0, 0, 0), DS::RADIUS_L, Color(1, 1, 1), 6, 0);
  // The frame lies over the picture, so only its border may be drawn.
  fsb->draw_center = false;
  frame->add_theme_stylebox_override("panel", fsb);

  auto* m = b->make_child<engine::MarginContainer>("Margin");
  full_rect(ignore(m));
  m->set_margins(28, 20, 28, 22);
  auto* col = ignore(m->make_child<engine::VBoxContainer>("Column"));
  col->add_theme_constant_override("separation", 6);
  auto* toprow = ignore(col->make_child<engine::HBoxContainer>("TopRow"));
  toprow->add_theme_constant_override("separation", 8);
  const bool race = def.is_race();
  toprow->add_child(DS::chip(race ? "flag" : "heart", race ? "BALAPAN" : "BERTAHAN",
                             Color::hex(race ? "5aa9e6" : "ef6f6c"), Color(1, 1, 1), 20));
  toprow->add_child(DS::chip("people", "8 peserta", DS::c(DS::INK).with_alpha(0.8), Color(1, 1, 1), 20));
  toprow->add_child(UIKit::spacer());
  const auto best = ArenaData::progress().best(def.id);
  // The chip appears only for a recorded place above 0; without one, best_chip is not set here.
  if (best && *best > 0) {
    auto chip = DS::chip("trophy", fmt("Terbaik: #%d", static_cast<int>(*best)), DS::c(DS::INK).with_alpha(0.8),
                         DS::c(DS::STAR), 20);
    chip->set_name("BestChip");
    card.best_chip = toprow->add_child(std::move(chip));
  }
  // The expanding spacer takes the spare height, which keeps the chips at the top and pushes name,
  // tagline and start button to the bottom edge.
  ignore(col->add_child(UIKit::spacer(false)))->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  auto name = title_text(def.name, 48, Color(1, 1, 1));
  name->add_theme_color_override("font_outline_color", Color(0.18, 0.1, 0.05, 0.85));
  name->add_theme_constant_override("outline_size", 10);
  name->set_name("Name");
  col->add_child(std::move(name));
  auto tag = UIKit::label(def.tagline, {}, 20, Color(1, 0.97, 0.9));
  tag->set_autowrap_mode(engine::AutowrapMode::Word);
  tag->set_name("Tagline");
  col->add_child(std::move(tag));
  auto* brow = ignore(col->make_child<engine::HBoxContainer>("BottomRow"));
  brow->add_theme_constant_override("separation", 8);
  auto* flow = ignore(brow->make_child<engine::FlowContainer>("Chips"));
  flow->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  flow->add_theme_constant_override("h_separation", 8);
  flow->add_theme_constant_override("v_separation", 8);
  for (const auto& key : def.chips) {
    const std::string label(obstacle_label(key));
    card.chip_texts.push_back(label);
    flow->add_child(DS::chip("gate", label, Color(0.25, 0.18, 0.12, 0.85), Color(1, 1, 1), 17));
  }
  // Starts this arena directly, whether or not the card has the focus. The id is captured by
  // value, so the handler does not depend on `def`.
  auto start_btn = UIKit::button("MULAI", "PrimaryButton", [this, id = def.id] { start({id}); }, "play", Vec2(220, 84));
  start_btn->set_name("Start");
  start_btn->focus_mode = engine::FocusMode::None;
  start_btn->size_flags_vertical = engine::SizeFlags::SHRINK_END;
  brow->add_child(std::move(start_btn));
  _cards.push_back(std::move(card));
}

// Sizes the cards and pads both ends so that the first and the last card can also reach the
// centre. A carousel 1200 wide gives cards of 672 and a padding of 264; at 500 the least width of
// 560 is cut back to 500 and the padding is 0. The width is remembered so that process() can
// notice a change.
void ArenaSelectScreen::layout_cards() {
  if (!_scroll || _cards.empty()) return;
  const Vec2 s = _scroll->size();
  // A carousel narrower than the least card width gives the card all of it.
  const double cw = std::min(std::clamp(0.56 * s.x, 560.0, 880.0), s.x);
  for (Card& c : _cards) {
    c.button->set_custom_minimum_size(Vec2(cw, std::max(0.0, s.y - 8)));
    c.button->pivot_offset = Vec2(cw, s.y - 8) / 2;
  }
  _scroll->edge_padding = (s.x - cw) / 2;
  _scroll->queue_sort();
  _laid_width = s.x;
}

// A negative _laid_width marks the first layout. The order there is fixed: size the cards, flush
// so that they have real positions, jump without animation, then restyle them for the new offset.
// After that, only a change of the carousel's width lays the cards out again.
void ArenaSelectScreen::process(double dt) {
  ScreenBase::process(dt);
  if (!_scroll) return;
  if (_layout_wait > 0) {
    // One frame after the build: the cards are laid out and the carousel jumps to "focus".
    --_layout_wait;
    return;
  }
  if (_laid_width < 0) {
    layout_cards();
    flush_layout();
    go_to(_wanted, false);
    _set_focus(std::clamp(_wanted, 0, std::max(0, static_cast<int>(_cards.size()) - 1)));
    _on_scroll();
  } else if (_scroll->size().x != _laid_width) {
    layout_cards();
  }
}

// Clamps the index, so the arrows stay put at either end. The focus changes at once instead of
// waiting for the scroll signals, and with reduced motion the carousel jumps even if animation was
// asked for.
void ArenaSelectScreen::go_to(int i, bool animate) {
  if (_cards.empty()) return;
  i = std::clamp(i, 0, static_cast<int>(_cards.size()) - 1);
  const bool motion = animate && !UIKit::reduced_motion(this);
  _scroll->scroll_to_index(i, motion);
  _set_focus(i);
}

void ArenaSelectScreen::_set_focus(int i) {
  if (_cards.empty()) return;
  _focus = std::clamp(i, 0, static_cast<int>(_cards.size()) - 1);
  if (_indicator) _indicator->set_text(indicator_text());
  // At either end one neighbour is out of range; request_picture ignores such an index.
  for (int k = _focus - 1; k <= _focus + 1; ++k) request_picture(k);
}

// Shrinks and tints each card by its distance from the centre and focuses the nearest one, the
// earlier on a tie. The effect grows up to one card width: at half a width the scale is 0.95, from
// a full width on it stays at 0.9.
void ArenaSelectScreen::_on_scroll() {
  if (_cards.empty() || !_scroll) return;
  // Card positions do not count the padding, so it is taken off. With a width of 1200, a padding
  // of 264 and offset 0 the centre is 336, the middle of a first card 672 wide.
  const double centre = _scroll->offset() + _scroll->size().x / 2 - _scroll->edge_padding;
  int best = -1;
  double best_d = 0;
  for (size_t i = 0; i < _cards.size(); ++i) {
    engine::Button* b = _cards[i].button;
    const double w = std::max(1.0, b->size().x);
    const double dist = std::abs(b->position().x + w / 2 - centre);
    const double tt = std::clamp(dist / w, 0.0, 1.0);
    b->scale = Vec2(1 - 0.1 * tt, 1 - 0.1 * tt);
    b->pivot_offset = b->size() / 2;
    b->modulate = Color(1, 1, 1).lerp(TINT_FAR, tt);
    if (best < 0 || dist < best_d) {
      best = static_cast<int>(i);
      best_d = dist;
    }
  }
  // This runs on every scroll step, so the indicator and the picture requests are touched only
  // when the nearest card changes.
  if (best >= 0 && best != _focus) _set_focus(best);
}

// Stores the id for the next session and presses the matching button without a signal. An id that
// is not in DIFFICULTIES is stored too, but leaves no button pressed.
void ArenaSelectScreen::choose_difficulty(std::string_view diff) {
  _diff = std::string(diff);
  for (size_t i = 0; i < _diff_buttons.size(); ++i)
    _diff_buttons[i]->set_pressed_no_signal(DIFFICULTIES[i].id == _diff);
}

// A tap on a card at the side only brings it to the centre; a tap on the focused card starts it.
void ArenaSelectScreen::tap_card(int i) {
  if (i < 0 || i >= static_cast<int>(_cards.size())) return;
  if (i != _focus)
    go_to(i);
  else
    start({_cards[static_cast<size_t>(i)].def.id});
}

// Opens a session with the playlist, the difficulty and the player's look, then goes to the match
// screen with the first arena. The session comes first so that it is in place when the route
// changes. Without a GameState the default look is used, and without a Router only the session is
// made.
void ArenaSelectScreen::start(const std::vector<std::string>& playlist) {
  if (playlist.empty()) return;
  PlayerLook look;
  if (GameState* gs = tree() ? GameState::get(*tree()) : nullptr) look = {gs->active_skin(), gs->active_hero().id};
  ArenaData::new_session(playlist, _diff, look);
  if (Router* r = tree() ? Router::get(*tree()) : nullptr) r->go("arena_match", {{"arena", playlist.front()}});
}

// Shuffles the ids of all cards and plays the first three. With six cards the loop swaps index 5
// with a random one of 0 to 5, then index 4 with one of 0 to 4, down to index 1, which makes each
// order equally likely given an even generator. With fewer than three cards the tournament is just
// shorter.
void ArenaSelectScreen::tournament() {
  if (_cards.empty()) return;
  std::vector<std::string> ids;
  for (const Card& c : _cards) ids.push_back(c.def.id);
  auto& rng = ArenaData::rng();
  for (size_t i = ids.size(); i > 1; --i)
    std::swap(ids[i - 1], ids[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(i) - 1))]);
  if (ids.size() > 3) ids.resize(3);
  start(ids);
}

void ArenaSelectScreen::_show_picture(size_t i, const std::shared_ptr<engine::Texture>& t) {
  if (i < _cards.size() && _cards[i].picture) _cards[i].picture->set_texture(t);
}

// Gives card i its picture by the cheapest way: nothing if it already has one, else the cached
// texture, else a new preview match. Any index may be passed, which spares callers the range
// check.
void ArenaSelectScreen::request_picture(int i) {
  if (i < 0 || i >= static_cast<int>(_cards.size())) return;
  Card& c = _cards[static_cast<size_t>(i)];
  if (c.picture->texture()) return;
  const std::string& id = c.def.id;
  if (auto it = preview_cache().find(id); it != preview_cache().end()) {
    _show_picture(static_cast<size_t>(i), it->second);
    return;
  }
  // Display-less (nothing ever drawn): the placeholder stays.
  if (!_display_seen || !tree()) return;
  // A preview already running for this arena will deliver the picture, so a second request must
  // not start another match.
  for (const View& v : _views)
    if (v.id == id) return;
  auto vp = std::make_unique<engine::CanvasViewport>("Preview_" + id);
  vp->set_size(Vec2(PREVIEW_W, PREVIEW_H));
  vp->clear_color = Color::hex("8fc7e8");
  // The viewport has to redraw each frame, because _view_rendered counts frames before it takes
  // the picture.
  vp->update_mode = engine::CanvasViewport::UpdateMode::Always;
  auto match = std::make_unique<ArenaManager>();
  match->setup({{"arena", id}, {"preview", true}});
  match->view_size = Vec2(PREVIEW_W, PREVIEW_H);
  match->backdrop_maker = make_match_backdrop;
  // The viewport owns the match, so freeing the viewport ends the match as well.
  vp->add_child(std::move(match));
  engine::CanvasViewport* raw = add_child(std::move(vp));
  // The id is captured by value and the entry is looked up again on each frame, since _views can
  // change between frames and an index or a pointer into it would go stale.
  raw->rendered.connect(this, [this, id] { _view_rendered(id); });
  _views.push_back({id, raw, 0});
}

// Counts the frames of one preview and, at PREVIEW_FRAMES, takes its texture, retires the viewport
// and hands the picture to the cache and the card. Earlier frames let the match get going before
// the picture is kept.
void ArenaSelectScreen::_view_rendered(const std::string& id) {
  auto it = std::find_if(_views.begin(), _views.end(), [&](const View& v) { return v.id == id; });
  if (it == _views.end() || ++it->frames < PREVIEW_FRAMES) return;
  engine::CanvasViewport* vp = it->viewport;
  // Holding the shared pointer keeps the texture alive after its viewport is gone.
  std::shared_ptr<engine::Texture> tex = vp->texture();
  vp->update_mode = engine::CanvasViewport::UpdateMode::Disabled;
  // The free is queued because this runs inside the viewport's own "rendered" signal; destroying
  // it here would pull the object away from under its caller.
  vp->queue_free();
  _views.erase(it);
  // The entry is already erased at this point and nothing is cached, so a later request for the
  // same arena can try again.
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return;  // an empty picture is dropped
  preview_cache()[id] = tex;
  for (size_t i = 0; i < _cards.size(); ++i)
    if (_cards[i].def.id == id) _show_picture(i, tex);
}

}  // namespace tumblo::arena
