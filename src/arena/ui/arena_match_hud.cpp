/*
 * Shows the in-match interface over a match that it reads through manager, and turns button
 * presses into calls on that manager or screen changes through the Router. The widgets are built
 * once, when the node first enters the tree; calls that need them return early until then. While
 * the match runs, process() refreshes the texts, lays everything out again when the view size has
 * changed and runs the banner's timers. The touch pads are not widgets: layout() gives them
 * rectangles, draw() paints them and control_at() hit-tests them. Pause and result panels share
 * one overlay, and _panel names the one that is open so that layout() can rebuild it.
 */
#include "src/arena/ui/arena_match_hud.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/style_box.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/shell/router.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_art.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/match/arena_runner.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/settings.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/design_tokens.hpp"
#include "src/ui/icon_paint.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/world_art/world_backdrop.hpp"

namespace tumblo::arena {

using engine::Color;
using engine::Rect2;
using engine::Vec2;

namespace {

constexpr double TAU = 2 * std::numbers::pi;
const Color HUD_PANEL(0.18, 0.12, 0.08, 0.72);
const Color DIM(0.1, 0.06, 0.03, 0.55);
const Color COOL_DISC(0.1, 0.07, 0.05, 0.45);
const Color FACE_INK = Color::hex("2a1d14");
const Color GREEN_GO = Color::hex("9be36b");

// A drawn icon for a pad whose picture is missing.
struct PadIcon {
  std::string_view action, icon;
};
// Looked up by action name in draw(); an action without an entry here would get the plain disc
// with no icon on it.
constexpr PadIcon PAD_ICONS[] = {{"left", "left"}, {"right", "right"}, {"jump", "jump"},
                                 {"kick", "star"}, {"dash", "play"},   {"banana", "gift"}};

// Podium columns left to right: place shown, block height, block colour.
struct PodiumColumn {
  // Counted from 1, so Podium reads the runner at index place - 1.
  int place;
  double height;
  std::string_view color;
};
// The winner takes the middle column. With two runners the third column is left empty and the
// other two keep their positions.
constexpr PodiumColumn PODIUM[] = {{2, 110, "c0c7d1"}, {1, 150, "ffd23f"}, {3, 80, "d9a066"}};
constexpr Vec2 PODIUM_SIZE{620, 250};
// Least room (units) a panel's card keeps to the view's sides, and the top bar's slack before
// it lays its panels side by side again.
constexpr double PANEL_MARGIN = 24;
constexpr double BAR_SLACK = 40;
constexpr double PAUSE_SIZE = 76;
// Least gap (units at button scale 1) between the move pads and the kick pad.
constexpr double PAD_GAP = 16;

// Detaches `n` now and frees it with the frame's deferred calls (the HUD may be mid-process).
void discard(engine::Node* n) {
  // A null or parentless node is ignored, so callers may pass a pointer that was never set.
  if (!n || !n->parent()) return;
  // Read before the detach, while the node still belongs to the tree.
  engine::SceneTree* t = n->tree();
  // A lambda that captured the unique_ptr itself could not be copied; the shared holder keeps it
  // copyable. Without a tree nothing is deferred and the node is freed on return.
  auto held = std::make_shared<std::unique_ptr<engine::Node>>(n->parent()->remove_child(n));
  if (t) t->call_deferred([held] { held->reset(); });
}

std::shared_ptr<engine::StyleBoxFlat> card_box() {
  return DS::panel(DS::c(DS::CARD), DS::RADIUS_L, Color(1, 1, 1), 5, 12);
}

// Formats through a fixed buffer: snprintf cuts a longer result at 159 bytes. The arguments pass
// through C varargs, so strings must be given as c_str() and numbers must match their format
// letters.
std::string fmt(const char* f, auto... a) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a...);
  return buf;
}

engine::Control* full_rect(engine::Control* c) {
  c->set_anchors_preset(engine::LayoutPreset::FullRect);
  return c;
}

// A HUD panel: dark brown, radius 22, 8 px top and bottom, never taking touches.
std::shared_ptr<engine::StyleBoxFlat> hud_box(Color bg = HUD_PANEL) {
  auto sb = DS::panel(bg, 22, Color(0, 0, 0, 0), 0, 0);
  sb->set_content_margins(DS::PAD, 8, DS::PAD, 8);
  return sb;
}

// With title false the label keeps the font that UIKit::label gave it.
std::unique_ptr<engine::Label> text(std::string_view s, int size, Color c, bool title = true) {
  auto l = UIKit::label(s, {}, size, c);
  if (title) l->add_theme_font_override("font", DS::title_font());
  return l;
}

// The node is named after its caption, for example Button_Keluar, so changing a caption also
// changes the name by which the node can be found.
std::unique_ptr<engine::Control> nav_button(std::string_view caption, std::string_view variation,
                                            std::string_view icon, Vec2 size, std::function<void()> cb) {
  auto b = UIKit::button(caption, variation, std::move(cb), icon, size);
  b->set_name("Button_" + std::string(caption));
  b->focus_mode = engine::FocusMode::None;
  return b;
}

// May return null when there is no such picture; draw() then paints a disc and an icon instead.
std::shared_ptr<engine::Texture> control_picture(std::string_view action) {
  return ArenaArt::tex("ui/controls/" + std::string(action));
}

// The drawn podium of the result panel: three columns with blocks, numbers, names and faces.
class Podium : public engine::Control {
 public:
  // At least 620 × 250, narrower only where `room` (the card's inside) is less.
  Podium(std::vector<const ArenaRunner*> top, double room) : Control("Podium"), _top(std::move(top)) {
    // A room of 500 gives a width of 500, a room of 900 gives 620, and a negative room on a tiny
    // view gives 0.
    set_custom_minimum_size(Vec2(std::clamp(room, 0.0, PODIUM_SIZE.x), PODIUM_SIZE.y));
    mouse_filter = engine::MouseFilter::Ignore;
  }
  void draw() override {
    const Vec2 s = size();
    const auto font = DS::title_font();
    for (int col = 0; col < 3; ++col) {
      const PodiumColumn& c = PODIUM[col];
      // Fewer than three runners leave the columns of the missing places blank, and the index
      // below stays in range.
      if (c.place > static_cast<int>(_top.size())) continue;
      const ArenaRunner* r = _top[static_cast<size_t>(c.place - 1)];
      // Blocks stand on the control's bottom edge with 14 units free on both sides. At 620 × 250 a
      // column is about 206.7 wide and its block about 178.7, and the winner's block starts at y =
      // 250 - 150 = 100.
      const Rect2 block(col * s.x / 3 + 14, s.y - c.height, s.x / 3 - 28, c.height);
      auto box = DS::panel(Color::hex(c.color), 16, Color(1, 1, 1), 4, 4);
      draw_style_box(*box, block);
      if (font) {
        draw_string(*font, block.position + Vec2(block.size.x / 2 - 12, 52), std::to_string(c.place), 44,
                    Color(1, 1, 1));
        // A name wider than its column is shortened, so that neighbours never run together.
        const std::string name =
            font->shortened(r->is_player ? "KAMU" : r->display_name, 22, s.x / 3 - 8);
        const double w = font->string_size(name, 22).x;
        // The name's line is centred 92 px above the block.
        const double baseline = block.position.y - 92 + (font->ascent(22) - font->descent(22)) / 2;
        // For the winner's block at y 100 the line is centred at y 8, almost at the control's top
        // edge, so a taller first block needs a taller PODIUM_SIZE too.
        draw_string(*font, Vec2(block.center().x - w / 2, baseline), name, 22, DS::c(DS::INK));
      }
      // The head has radius 30 and its centre is 30 above the feet, so it rests exactly on this
      // point, 8 above the block.
      const Vec2 feet(block.center().x, block.position.y - 8);
      const Vec2 head = feet + Vec2(0, -30);
      // The darker disc is 4 units larger than the one drawn over it and shows as an outline.
      draw_circle(head, 30, r->body_color.darkened(0.45));
      draw_circle(head, 26, r->body_color);
      draw_circle(feet + Vec2(-9, -34), 4, FACE_INK);
      draw_circle(feet + Vec2(9, -34), 4, FACE_INK);
      // With y growing downward, angles from 0.3 to pi - 0.3 run through the lower half of the
      // circle, which makes a smile.
      draw_arc(feet + Vec2(0, -26), 8, 0.3, std::numbers::pi - 0.3, 12, FACE_INK, 3);
    }
  }

 private:
  // Borrowed pointers: the runners must outlive this control, because draw() reads their names and
  // colours each time it paints.
  std::vector<const ArenaRunner*> _top;
};

}  // namespace

ArenaMatchHud::ArenaMatchHud(std::string name) : Node2D(std::move(name)) {
  // layout() matches pads and rectangles by index, so ACTIONS must keep the order in which
  // layout_pads() returns them. The rectangles start empty, and control_at() skips such pads until
  // the first layout.
  for (const char* a : ACTIONS) _pads.push_back({a, {}, true});
}

ArenaMatchHud::~ArenaMatchHud() = default;

// Places the six pads from the bottom corners: the two move pads on one side, the jump pad and the
// three around it on the other. The insets come as left, top, right, bottom; the top one has no
// effect, since everything is measured from the bottom edge.
std::array<Rect2, 6> ArenaMatchHud::layout_pads(Vec2 view, double sc, double m,
                                                const std::array<double, 4>& in, bool swap) {
  const double d = 148 * sc, dj = 176 * sc, da = 128 * sc;
  const double vb = view.y - m - in[3], left = m + in[0], right = view.x - m - in[2];
  std::array<Rect2, 6> r;
  if (!swap) {
    r[0] = Rect2(left, vb - d, d, d);
    r[1] = Rect2(left + 1.12 * d, vb - d, d, d);
    r[2] = Rect2(right - dj, vb - dj, dj, dj);
    r[3] = Rect2(right - dj - 1.05 * da, vb - 0.9 * da, da, da);
    // Centred above the jump pad: in the same example the jump pad's centre is at x 1168 and this
    // pad starts at 1256 - 88 - 64 = 1104, 14 units above it.
    r[4] = Rect2(right - 0.5 * dj - 0.5 * da, vb - dj - da - 14, da, da);
    r[5] = Rect2(r[4].position.x - 1.12 * da, r[4].position.y + 0.32 * da, 0.9 * da, 0.9 * da);
  } else {
    // The groups change sides, but the first move pad stays to the left of the second: it ends at
    // right - 1.12 d, which leaves a gap of 0.12 d before the other.
    r[0] = Rect2(right - 2.12 * d, vb - d, d, d);
    r[1] = Rect2(right - d, vb - d, d, d);
    r[2] = Rect2(left, vb - dj, dj, dj);
    r[3] = Rect2(left + 1.05 * dj, vb - 0.9 * da, da, da);
    r[4] = Rect2(left + 8, vb - dj - da, da, da);
    r[5] = Rect2(r[4].position.x + 1.12 * da, r[4].position.y + 0.32 * da, 0.9 * da, 0.9 * da);
  }
  return r;
}

// Lowers the scale until the bottom row fits the width left between margins and insets, and never
// raises it above sc.
double ArenaMatchHud::fit_pad_scale(double width, double sc) {
  // Along the bottom line: both move pads (2.12 d), the kick pad (1.05 da), the jump pad (dj)
  // and a gap between the groups.
  const double row = 2.12 * 148 + 1.05 * 128 + 176 + PAD_GAP;
  // The row is 640.16 units long at scale 1. A width of 1232 keeps a scale of 1, while 480 reduces
  // it to about 0.75. A negative width counts as 0 and gives pads of no size, which control_at()
  // passes over.
  return std::min(sc, std::max(0.0, width) / row);
}

Vec2 ArenaMatchHud::_view() const {
  // The HUD's layer draws in units: the pads and panels lay out in the visible size.
  if (auto* vp = engine::CanvasViewport::main_viewport_of(this)) return vp->visible_size();
  // Without a viewport the manager's view size stands in, and without a manager a fixed 1280 ×
  // 720.
  return manager ? manager->view_size : Vec2(1280, 720);
}

// Reads the settings anew on each call. process() calls this just for a changed view size, so a
// new button scale, margin or swap setting takes effect only once something calls layout() again.
void ArenaMatchHud::layout() {
  Settings* st = tree() ? Settings::get(*tree()) : nullptr;
  const double sc = st ? st->button_scale() : 1.0, m = st ? st->control_margin() : 24.0;
  bool swap = false;
  if (st) {
    const engine::Json v = st->get_value("swap_controls", false);
    // get<bool>() throws on a value of another type, so the type is tested first and anything but
    // a boolean counts as not swapped.
    swap = v.is_boolean() && v.get<bool>();
  }
  const SafeInsets in = UIKit::safe_insets(viewport());
  // The width passed for fitting loses the same margins and side insets that layout_pads() takes
  // off, so the scale matches the space the pads really get.
  const auto rects = layout_pads(_view(), fit_pad_scale(_view().x - 2 * m - in.left - in.right, sc), m,
                                 {in.left, in.top, in.right, in.bottom}, swap);
  for (size_t i = 0; i < _pads.size(); ++i) _pads[i].rect = rects[i];
  // Compared before _laid_for is overwritten. Storing the new size is also what stops process()
  // from calling layout() again on the next frame.
  const bool changed = _laid_for != _view();
  _laid_for = _view();
  // A new view (a turn, a new interface scale) re-makes what was arranged for the old one.
  if (changed && _overlay) {
    // Both calls go through _open_panel(), which clears the old content first. The result can be
    // rebuilt because show_result() kept its placements and place.
    if (_panel == "pause") show_pause(true);
    else if (_panel == "result") _build_result();
    if (_spectator) _build_spectator();
  }
  queue_redraw();
}

void ArenaMatchHud::enter_tree() {
  Node2D::enter_tree();
  // A node can enter a tree more than once; the test keeps a second entry from building a second
  // set of widgets.
  if (!_root) _build();
}

void ArenaMatchHud::_build() {
  _root = full_rect(make_child<engine::Control>("Root"));
  // Ignore here and on the bar's containers lets touches that miss a button fall through to the
  // game.
  _root->mouse_filter = engine::MouseFilter::Ignore;
  const SafeInsets in = UIKit::safe_insets(viewport());

  auto* bar = _root->make_child<engine::MarginContainer>("TopBar");
  bar->set_anchors_preset(engine::LayoutPreset::TopWide);
  bar->mouse_filter = engine::MouseFilter::Ignore;
  bar->set_margins(static_cast<int>(20 + in.left), 14, static_cast<int>(20 + in.right), 0);
  auto* row = bar->make_child<engine::HBoxContainer>("Row");
  row->add_theme_constant_override("separation", 12);
  row->mouse_filter = engine::MouseFilter::Ignore;
  // The manager must be set before the HUD enters the tree: the pause button captures the pointer
  // as it is now, and the arena name and mode are written here once and not refreshed.
  ArenaManager* m = manager;
  auto pause = DS::round_button("pause", Color::hex("fff3e0"), [m] { if (m) m->set_paused(true); }, PAUSE_SIZE,
                                DS::c(DS::INK));
  pause->set_name("PauseButton");
  row->add_child(std::move(pause));
  // Holds the info panel at all times, and takes the stats panel below it when _fit_bar() finds
  // the bar too narrow.
  auto* stack = row->make_child<engine::VBoxContainer>("Panels");
  stack->add_theme_constant_override("separation", 8);
  stack->mouse_filter = engine::MouseFilter::Ignore;
  stack->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  _bar_stack = stack;
  auto* info = stack->make_child<engine::PanelContainer>("InfoPanel");
  info->size_flags_horizontal = engine::SizeFlags::SHRINK_BEGIN;
  info->add_theme_stylebox_override("panel", hud_box());
  info->mouse_filter = engine::MouseFilter::Ignore;
  info->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  const std::string mode = m && m->data.is_race() ? "BALAPAN" : "BERTAHAN";
  _info = info->add_child(text(fmt("%s  •  %s", m ? m->data.name.c_str() : "", mode.c_str()), 22, Color(1, 1, 1)));
  _info->set_name("Info");
  _bar_row = row;
  // The spacer takes up the free width and so pushes the stats panel to the right edge.
  row->add_child(UIKit::spacer());
  auto* stats = row->make_child<engine::PanelContainer>("StatsPanel");
  _stats_panel = stats;
  stats->add_theme_stylebox_override("panel", hud_box());
  stats->mouse_filter = engine::MouseFilter::Ignore;
  stats->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  stats->size_flags_horizontal = engine::SizeFlags::SHRINK_BEGIN;
  auto* srow = stats->make_child<engine::HBoxContainer>("Stats");
  srow->add_theme_constant_override("separation", 18);
  srow->mouse_filter = engine::MouseFilter::Ignore;
  _status = srow->add_child(text("", 24, Color(1, 1, 1)));
  _status->set_name("Status");
  _clock = srow->add_child(text("", 24, Color::hex("ffe7a8")));
  _clock->set_name("Clock");
  _round = srow->add_child(text("", 20, Color(1, 1, 1)));
  _round->set_name("Round");

  auto count = text("3", 150, Color(1, 1, 1));
  count->add_theme_color_override("font_outline_color", DS::c(DS::INK));
  count->add_theme_constant_override("outline_size", 22);
  count->set_horizontal_alignment(engine::HAlign::Center);
  count->set_vertical_alignment(engine::VAlign::Center);
  _count = _root->add_child(std::move(count));
  _count->set_name("Countdown");
  // The offsets make a 600 × 200 box whose middle lies 20 above the centre of the view. The pivot
  // set below, (300, 100), is the middle of that box, so scaling grows the number in place.
  _count->set_anchors_preset(engine::LayoutPreset::Center);
  _count->set_offset(engine::Side::Left, -300);
  _count->set_offset(engine::Side::Right, 300);
  _count->set_offset(engine::Side::Top, -120);
  _count->set_offset(engine::Side::Bottom, 80);
  _count->pivot_offset = Vec2(300, 100);

  _banner = _root->make_child<engine::PanelContainer>("Banner");
  _banner->add_theme_stylebox_override("panel", hud_box(Color::hex("ef6f6c")));
  _banner->mouse_filter = engine::MouseFilter::Ignore;
  _banner->set_anchors_preset(engine::LayoutPreset::CenterTop);
  _banner->set_offset(engine::Side::Top, 108);
  _banner->set_visible(false);
  _banner_label = _banner->add_child(text("", 28, Color(1, 1, 1)));
  _banner_label->set_name("BannerText");

  _overlay = full_rect(_root->make_child<engine::Control>("Overlay"));
  // An empty overlay covers the whole view, so it must let touches pass; _open_panel() switches it
  // to Stop and _close_panel() back.
  _overlay->mouse_filter = engine::MouseFilter::Ignore;
  if (m && m->autopilot) _set_pads_visible(false);
  // Last, because both calls use the widgets made above: the bar's parts for fitting and the
  // labels for their texts.
  layout();
  _refresh();
}

// A hidden pad is neither painted by draw() nor found by control_at().
void ArenaMatchHud::_set_pads_visible(bool v) {
  for (Pad& p : _pads) p.visible = v;
  queue_redraw();
}

bool ArenaMatchHud::_held(const std::string& action) const {
  if (!manager) return false;
  // The manager maps fingers to pad names, so a pad counts as held while at least one finger is on
  // it.
  for (const auto& [finger, pad] : manager->touches)
    if (pad == action) return true;
  return false;
}

// Finds the pad nearest to a touch, measured in half widths of that pad, so PAD_REACH is a
// multiple of the pad's radius. A point 60 from the centre of a 128 pad scores 0.94 and one 70
// from a 176 pad 0.80, so the larger pad wins although it is farther away.
std::optional<std::string> ArenaMatchHud::control_at(Vec2 point) const {
  const Pad* best = nullptr;
  double best_d = PAD_REACH;
  for (const Pad& p : _pads) {
    // The size test also keeps the division below from dividing by zero.
    if (!p.visible || p.rect.size.x <= 0) continue;
    const double d = (point - p.rect.center()).length() / (p.rect.size.x / 2);
    // A touch exactly at PAD_REACH still counts. After the first match a pad must be strictly
    // nearer to replace it, so a tie goes to the earlier pad.
    if (d <= best_d && (!best || d < best_d)) {
      best = &p;
      best_d = d;
    }
  }
  if (!best) return std::nullopt;
  return best->action;
}

std::string ArenaMatchHud::status_text() const {
  if (!manager) return "";
  const int n = static_cast<int>(manager->runners.size());
  const int done = static_cast<int>(manager->finish_order.size());
  if (manager->data.is_race()) return fmt("Finis %d/%d", done, manager->data.qualify);
  // Runners in finish_order count as remaining: 5 active and 1 finished out of 8 read "Tersisa
  // 6/8".
  return fmt("Tersisa %d/%d", manager->active_count() + done, n);
}

std::string ArenaMatchHud::clock_text() const {
  if (!manager) return "";
  // Cut to whole seconds and held at zero: 65.9 seconds left show as 1:05, the last 0.9 as 0:00,
  // and time past the limit stays at 0:00.
  const int left = static_cast<int>(std::max(0.0, manager->data.time - manager->elapsed));
  return fmt("%d:%02d", left / 60, left % 60);
}

std::string ArenaMatchHud::round_text() const {
  const auto& s = ArenaData::session();
  // A playlist of one arena or none has no rounds to show, and _refresh() hides the label for the
  // empty text. The session counts rounds from 0, so the first reads 1.
  if (s.playlist.size() <= 1) return "";
  return fmt("Ronde %d/%d", s.round + 1, static_cast<int>(s.playlist.size()));
}

std::string ArenaMatchHud::countdown_text() const { return _count ? _count->text() : ""; }

std::string ArenaMatchHud::banner_text() const { return _banner_label ? _banner_label->text() : ""; }

void ArenaMatchHud::_refresh() {
  if (!_status) return;
  _status->set_text(status_text());
  _clock->set_text(clock_text());
  const std::string rt = round_text();
  _round->set_text(rt);
  _round->set_visible(!rt.empty());
  // After the texts, because the panel widths measured there depend on them.
  _fit_bar();
}

// Moves the stats panel between the bar's row and the stack under the info panel, depending on the
// width at hand.
void ArenaMatchHud::_fit_bar() {
  if (!_bar_row || !_stats_panel || !_info) return;
  const SafeInsets in = UIKit::safe_insets(viewport());
  // The 40 is the top bar's own margin of 20 on both sides, as set in _build().
  const double room = _view().x - 40 - in.left - in.right;
  const auto* info = engine::as_control(_info->parent());
  // Side by side: the pause button, both panels and the row's three gaps (the spacer is empty).
  const double sep = _bar_row->get_theme_constant("separation");
  // Summed from minimum sizes, not from the sizes the panels have now, so the figure means the
  // same whether they are stacked or not.
  const double side = PAUSE_SIZE + info->combined_minimum_size().x +
                      _stats_panel->combined_minimum_size().x + 3 * sep;
  // Once stacked the panels go side by side again only with some room to spare, so that a
  // changing count does not make them jump back and forth.
  const bool stacked = _bar_stacked ? side + BAR_SLACK > room : side > room;
  // With a side-by-side width of 700 the panels stack once the room drops below 700 and separate
  // again at 740 or more. Returning here when nothing changes avoids moving the panel on every
  // frame.
  if (stacked == _bar_stacked) return;
  _bar_stacked = stacked;
  // remove_child() hands over ownership and add_child() takes it, so it is the same panel that
  // moves and _stats_panel stays valid.
  if (stacked)
    _bar_stack->add_child(_bar_row->remove_child(_stats_panel));
  else
    _bar_row->add_child(_bar_stack->remove_child(_stats_panel));
}

double ArenaMatchHud::_panel_room() const {
  // The width left for a card's content: the view less the outer margins and less the space the
  // card's own style takes up.
  return _view().x - 2 * PANEL_MARGIN - card_box()->minimum_size().x;
}

void ArenaMatchHud::process(double dt) {
  Node2D::process(dt);
  _refresh();
  if (_laid_for != _view()) layout();
  if (_banner && _banner_left > 0) {
    // The banner stays fully opaque for BANNER_TIME, then fades over BANNER_FADE. The frame that
    // uses up the time just arms the fade, which the other branch carries on from the next frame.
    _banner_left -= dt;
    if (_banner_left <= 0) _banner_fade = BANNER_FADE;
  } else if (_banner && _banner_fade > 0) {
    _banner_fade = std::max(0.0, _banner_fade - dt);
    // Falls evenly from 1 to 0: with half of BANNER_FADE left the alpha is 0.5.
    _banner->modulate.a = _banner_fade / BANNER_FADE;
    if (_banner_fade <= 0) _banner->set_visible(false);
  }
  // The pads are painted by draw(), so held pads and running cooldowns need a repaint each frame.
  queue_redraw();
}

void ArenaMatchHud::countdown_tick(double left) {
  if (!_count) return;
  // Rounded up, so 2.4 seconds left still show 3, and 0 or less shows "GO!".
  const int n = static_cast<int>(std::ceil(left));
  const std::string t = n > 0 ? std::to_string(n) : "GO!";
  // The caller may pass the time left as often as it likes; the pop and the sound come only when
  // the shown text changes.
  if (t == _count->text()) return;
  _count->set_text(t);
  _count->set_visible(true);
  _count->modulate.a = 1;
  _count->scale = Vec2(1.6, 1.6);
  _count->create_tween().tween_property(&_count->scale, Vec2(1, 1), 0.3).set_trans(engine::Trans::Back).set_ease(
      engine::Ease::Out);
  // The second argument rises as the count falls: 1.0 at 3, 1.1 at 2, 1.2 at 1 and 1.3 at "GO!".
  if (AudioHub* a = tree() ? AudioHub::get(*tree()) : nullptr) a->sfx("ui", 1 + (3 - std::max(0, n)) * 0.1);
}

void ArenaMatchHud::go() {
  if (!_count) return;
  _count->set_text("GO!");
  _count->add_theme_color_override("font_color", GREEN_GO);
  auto& tw = _count->create_tween();
  tw.tween_property(&_count->scale, Vec2(1.3, 1.3), 0.2);
  // The label ends fully transparent but still visible; countdown_tick() sets the alpha back to 1
  // when it next changes the text.
  tw.tween_property(&_count->modulate, Color(1, 1, 1, 0), 0.35);
}

void ArenaMatchHud::banner(const std::string& msg, bool important) {
  if (!_banner) return;
  _banner_label->set_text(msg);
  _banner->add_theme_stylebox_override(
      "panel", hud_box(important ? Color::hex("ff9a3c") : Color(0.18, 0.12, 0.08, 0.8)));
  _banner->set_visible(true);
  _banner->modulate.a = 1;
  // The offsets and the pivot below are taken from size(), so the layout must first catch up with
  // the new text. A width of 300 then gives offsets of -150 and 150 around the centre anchor.
  _banner->flush_layout();
  _banner->set_offset(engine::Side::Left, -_banner->size().x / 2);
  _banner->set_offset(engine::Side::Right, _banner->size().x / 2);
  _banner->pivot_offset = _banner->size() / 2;
  _banner->scale = Vec2(0.85, 0.85);
  _banner->create_tween().tween_property(&_banner->scale, Vec2(1, 1), 0.2).set_trans(engine::Trans::Back).set_ease(
      engine::Ease::Out);
  // Restarting the time and clearing the fade lets a new message replace one that is still showing
  // or half faded.
  _banner_left = BANNER_TIME;
  _banner_fade = 0;
}

void ArenaMatchHud::set_spectating(bool v) {
  // Under autopilot the pads stay hidden whether or not the HUD is spectating.
  _set_pads_visible(!v && !(manager && manager->autopilot));
  // An existing bar is kept, so repeated calls are harmless, and none is made once the match has
  // reached END, where the result panel takes over.
  if (!v || _spectator || !_root || (manager && manager->state == MatchState::END)) return;
  _build_spectator();
}

// Also called by layout() to fit the bar to a new view, so it first discards the old one. The
// finish or elimination text is chosen from the player's state at the time of building.
void ArenaMatchHud::_build_spectator() {
  discard(_spectator);
  _spectator = nullptr;
  const bool finished = manager && manager->player && manager->player->finished;
  ArenaManager* m = manager;
  // The text and the two buttons in a row; where the view is too narrow for the row, the text
  // over the buttons.
  auto make = [&](bool stacked) {
    auto* bar = _root->make_child<engine::PanelContainer>("SpectatorBar");
    bar->add_theme_stylebox_override("panel", hud_box(Color(0.18, 0.12, 0.08, 0.82)));
    // Unlike the other HUD panels this one stops touches, so a tap beside its buttons does not
    // reach what lies behind.
    bar->mouse_filter = engine::MouseFilter::Stop;
    engine::BoxContainer* row = nullptr;
    engine::BoxContainer* buttons = nullptr;
    if (stacked) {
      row = bar->make_child<engine::VBoxContainer>("Column");
      row->add_theme_constant_override("separation", 10);
    } else {
      row = bar->make_child<engine::HBoxContainer>("Row");
      row->add_theme_constant_override("separation", 14);
    }
    auto l = text(finished ? "Kamu finis! Menonton yang lain..." : "Kamu tereliminasi — menonton", 22,
                  Color(1, 1, 1), false);
    l->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    if (stacked) l->set_horizontal_alignment(engine::HAlign::Center);
    row->add_child(std::move(l));
    if (stacked) {
      buttons = row->make_child<engine::HBoxContainer>("Row");
      buttons->add_theme_constant_override("separation", 14);
      buttons->alignment = engine::BoxAlignment::Center;
    } else {
      buttons = row;
    }
    buttons->add_child(
        nav_button("Percepat", "AccentButton", "play", Vec2(0, 64), [m] { if (m) m->skip_spectate(); }));
    buttons->add_child(nav_button("Keluar", "WoodButton", "exit", Vec2(0, 64), [this] { leave(); }));
    return bar;
  };
  // The width depends on fonts and captions, so the one-row form is really built and measured,
  // then thrown away for the stacked form if it does not fit.
  engine::PanelContainer* bar = make(false);
  if (bar->combined_minimum_size().x > _view().x - 2 * PANEL_MARGIN) {
    discard(bar);
    bar = make(true);
  }
  bar->set_anchors_preset(engine::LayoutPreset::CenterBottom);
  bar->flush_layout();
  const Vec2 s = bar->combined_minimum_size();
  // Centres the bar and leaves 24 units under it: a height of 80 spans from -104 to -24 relative
  // to the bottom edge.
  bar->set_offset(engine::Side::Left, -s.x / 2);
  bar->set_offset(engine::Side::Right, s.x / 2);
  bar->set_offset(engine::Side::Top, -24 - s.y);
  bar->set_offset(engine::Side::Bottom, -24);
  _spectator = bar;
}

// Replaces whatever panel is open with an empty titled card and returns its column for the caller
// to fill.
engine::Control* ArenaMatchHud::_open_panel(const std::string& kind, const std::string& title) {
  _close_panel();
  // Must follow _close_panel(), which clears the name.
  _panel = kind;
  _overlay->mouse_filter = engine::MouseFilter::Stop;
  auto* dim = full_rect(_overlay->make_child<engine::ColorRect>(DIM, "Dim"));
  dim->mouse_filter = engine::MouseFilter::Stop;
  auto* center = full_rect(_overlay->make_child<engine::CenterContainer>("Center"));
  center->mouse_filter = engine::MouseFilter::Ignore;
  auto* card = center->make_child<engine::PanelContainer>("Card");
  card->add_theme_stylebox_override("panel", card_box());
  auto* col = card->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 14);
  auto t = text(title, 46, DS::c(DS::INK));
  t->set_name("Title");
  t->set_horizontal_alignment(engine::HAlign::Center);
  col->add_child(std::move(t));
  // This is the content column inside the card, not the card's panel itself.
  _card = col;
  return col;
}

void ArenaMatchHud::_close_panel() {
  if (!_overlay) return;
  UIKit::clear(_overlay);
  _overlay->mouse_filter = engine::MouseFilter::Ignore;
  // It pointed into the children just cleared.
  _card = nullptr;
  _panel.clear();
}

void ArenaMatchHud::show_pause(bool on) {
  if (!_overlay) return;
  if (!on) {
    // Closes the pause panel alone, so unpausing cannot take away a result that is already
    // showing.
    if (_panel == "pause") _close_panel();
    return;
  }
  engine::Control* col = _open_panel("pause", "Jeda");
  // The three buttons in a row; on a view too narrow for it, "Lanjut" over the other two.
  const bool stacked = 220 + 200 + 200 + 2 * 16 > _panel_room();
  // The row needs 220 + 200 + 200 + 32 = 652 units inside the card.
  engine::BoxContainer* row = nullptr;
  engine::BoxContainer* rest = nullptr;
  if (stacked) {
    row = col->make_child<engine::VBoxContainer>("Buttons");
    rest = row->make_child<engine::HBoxContainer>("Row");
    rest->add_theme_constant_override("separation", 16);
    rest->alignment = engine::BoxAlignment::Center;
  } else {
    // Both names mean the same container here, so the last two buttons simply follow the first.
    row = rest = col->make_child<engine::HBoxContainer>("Buttons");
  }
  row->add_theme_constant_override("separation", 16);
  row->alignment = engine::BoxAlignment::Center;
  ArenaManager* m = manager;
  auto go_on = nav_button("Lanjut", "PrimaryButton", "play", Vec2(220, 88), [m] { if (m) m->set_paused(false); });
  if (stacked) go_on->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  auto* first = row->add_child(std::move(go_on));
  // The inner row was added to the column before this button, so the button has to be moved in
  // front of it.
  if (stacked) row->move_child(first, 0);
  rest->add_child(nav_button("Ulangi", "", "retry", Vec2(200, 88), [this] { replay(); }));
  rest->add_child(nav_button("Keluar", "WoodButton", "exit", Vec2(200, 88), [this] { leave(); }));
}

void ArenaMatchHud::show_result(const std::vector<ArenaRunner*>& placements, int place) {
  if (!_overlay) return;
  if (_spectator) {
    _spectator->queue_free();
    // Cleared at once, although the node is freed later, so that layout() does not rebuild the bar
    // under the result.
    _spectator = nullptr;
  }
  _set_pads_visible(false);
  // Kept for _build_result(), which layout() runs again after a view change. The list holds
  // borrowed pointers, so the runners must live as long as the panel can be rebuilt.
  _result_placements = placements;
  _result_place = place;
  _build_result();
}

void ArenaMatchHud::_build_result() {
  const std::vector<ArenaRunner*>& placements = _result_placements;
  const int place = _result_place;
  const auto& s = ArenaData::session();
  const bool tournament = s.playlist.size() > 1;
  // Also true for a single arena or an empty playlist, which therefore offer "Main Lagi" and not a
  // next round.
  const bool last = s.round + 1 >= static_cast<int>(s.playlist.size());
  const std::string title = place == 1 ? "JUARA 1!" : place == 2 || place == 3 ? fmt("Juara %d!", place)
                                                                                 : fmt("Peringkat %d", place);
  engine::Control* col = _open_panel("result", title);
  const ArenaRunner* me = manager ? manager->player : nullptr;
  // Surviving counts only outside a race and is tested before finishing, so a runner who is both
  // alive and finished there reads "kamu bertahan!".
  const bool survived = manager && !manager->data.is_race() && me && me->alive;
  const char* how = survived ? "kamu bertahan!" : me && me->finished ? "kamu finis!" : "coba lagi, pasti bisa!";
  auto line = text(fmt("%s — %s", manager ? manager->data.name.c_str() : "", how), 22, DS::c(DS::INK_SOFT), false);
  line->set_name("Line");
  line->set_horizontal_alignment(engine::HAlign::Center);
  col->add_child(std::move(line));
  std::vector<const ArenaRunner*> top;
  for (size_t i = 0; i < placements.size() && i < 3; ++i) top.push_back(placements[i]);
  col->add_child(std::make_unique<Podium>(std::move(top), _panel_room()));
  // Only displays the number of trophies; nothing is awarded here. Autopilot matches leave the
  // line out.
  if (place >= 1 && place <= 3 && !(manager && manager->autopilot)) {
    auto tl = text(fmt("+%d trofi arena", static_cast<int>(ArenaData::cfg().trophies_for_place(place))), 24,
                   Color::hex("d9921a"));
    tl->set_name("Trophies");
    tl->set_horizontal_alignment(engine::HAlign::Center);
    col->add_child(std::move(tl));
  }
  if (tournament) {
    // The player's points are stored under "you"; a missing entry shows as 0.
    const auto it = s.points.find("you");
    auto pl = text(fmt("Poin turnamen: %d", static_cast<int>(it == s.points.end() ? 0 : it->second)), 22,
                   DS::c(DS::INK), false);
    pl->set_name("Points");
    pl->set_horizontal_alignment(engine::HAlign::Center);
    col->add_child(std::move(pl));
  }
  // The two buttons side by side, one over the other on a view too narrow for that.
  const bool stacked = (last ? 230 : 260) + 16 + 230 > _panel_room();
  // Side by side the buttons need 260 + 16 + 230 = 506 units, or 476 after the last round, where
  // the first one is narrower.
  engine::BoxContainer* row = nullptr;
  if (stacked)
    row = col->make_child<engine::VBoxContainer>("Buttons");
  else
    row = col->make_child<engine::HBoxContainer>("Buttons");
  row->add_theme_constant_override("separation", 16);
  row->alignment = engine::BoxAlignment::Center;
  std::unique_ptr<engine::Control> again =
      !last ? nav_button("Ronde Berikut", "PrimaryButton", "play", Vec2(260, 88), [this] { next_round(); })
            : nav_button("Main Lagi", "PrimaryButton", "retry", Vec2(230, 88), [this] { replay(); });
  std::unique_ptr<engine::Control> pick = nav_button("Pilih Arena", "", "map", Vec2(230, 88), [this] { leave(); });
  if (stacked) {
    again->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
    pick->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  }
  row->add_child(std::move(again));
  row->add_child(std::move(pick));
  // The champion is named only after a tournament's last round: the first entry of the standings,
  // with "you" shown as "KAMU!" and other ids by their roster name. Empty standings leave the name
  // blank.
  if (tournament && last) {
    const auto st = ArenaData::standings();
    std::string who;
    if (!st.empty()) who = st.front() == "you" ? "KAMU!" : ArenaData::roster_entry(st.front()).name;
    auto ch = text(fmt("Juara turnamen: %s", who.c_str()), 26, DS::c(DS::CAMPAIGN));
    ch->set_name("Champion");
    ch->set_horizontal_alignment(engine::HAlign::Center);
    col->add_child(std::move(ch));
  }
}

void ArenaMatchHud::replay() {
  // The time scale belongs to the tree and not to this HUD, so it would outlast the screen if it
  // were not put back.
  if (tree()) tree()->set_time_scale(1.0);
  auto& s = ArenaData::session();
  // The session outlives the screen too: round and points are reset before current_arena_id() is
  // asked for the arena to open.
  s.round = 0;
  s.points.clear();
  if (Router* r = tree() ? Router::get(*tree()) : nullptr)
    r->replace("arena_match", {{"arena", ArenaData::current_arena_id()}});
}

void ArenaMatchHud::next_round() {
  // Raised before the arena id is read below; the points stay, so they add up over the tournament.
  ArenaData::session().round += 1;
  if (Router* r = tree() ? Router::get(*tree()) : nullptr)
    r->replace("arena_match", {{"arena", ArenaData::current_arena_id()}});
}

void ArenaMatchHud::leave() {
  if (tree()) tree()->set_time_scale(1.0);
  if (Router* r = tree() ? Router::get(*tree()) : nullptr) r->replace("arena_select");
}

void ArenaMatchHud::draw() {
  const ArenaRunner* me = manager ? manager->player : nullptr;
  const auto font = DS::title_font();
  for (const Pad& p : _pads) {
    if (!p.visible) continue;
    const double w = p.rect.size.x;
    const Vec2 c = p.rect.center();
    const bool held = _held(p.action);
    const double k = held ? 0.9 : 1.0;
    // A held pad shrinks to 90 percent around its centre: a 148 pad is drawn 133.2 wide. The hit
    // area in control_at() does not change.
    const Rect2 pic(c - p.rect.size * (k / 2), p.rect.size * k);
    const Color tint(1, 1, 1, held ? 0.95 : 0.82);
    if (held) draw_circle(c, 0.52 * w, Color(1, 1, 1, 0.18));
    if (auto t = control_picture(p.action)) {
      draw_texture_rect(t, pic, false, tint);
    } else {
      // Counts paints without a picture, not pads, so it keeps growing while such a pad is on
      // screen.
      ++_missing;
      draw_circle(c, 0.46 * w * k, Color(1, 0.97, 0.9, 0.62 * tint.a));
      draw_arc(c, 0.46 * w * k, 0, TAU, 40, Color(1, 1, 1, 0.9), 3);
      for (const PadIcon& pi : PAD_ICONS)
        if (pi.action == p.action)
          paint_icon(canvas(), pi.icon, Rect2(c - Vec2(0.25, 0.25) * w, Vec2(0.5, 0.5) * w),
                     DS::c(DS::INK));
    }
    // Moving and jumping show no cooldown, and without a player there is none to read.
    if (!me || p.action == "left" || p.action == "right" || p.action == "jump") continue;
    const double ratio = me->abilities.ratio(p.action);
    if (ratio <= 0) continue;
    draw_circle(c, 0.44 * w, COOL_DISC);
    // Starts at the top and runs clockwise: a ratio of 0.25 covers the quarter from the top to the
    // right.
    draw_arc(c, 0.46 * w, -TAU / 4, -TAU / 4 + TAU * ratio, 40, Color(1, 1, 1), 0.06 * w);
    // find() leaves the cooldown map unchanged; without an entry the ring is drawn with no number.
    const auto it = me->abilities.cd.find(p.action);
    if (font && it != me->abilities.cd.end())
      draw_string(*font, c + Vec2(-14, 12), fmt("%.1f", it->second), static_cast<int>(0.2 * w), Color(1, 1, 1));
  }
}

ArenaManager::Backdrop make_match_backdrop(ArenaManager& m) {
  auto b = std::make_unique<WorldBackdrop>();
  b->setup(m.data.backdrop_world);
  b->set_fx_enabled(!m.preview);
  b->set_anchors_preset(engine::LayoutPreset::FullRect);
  b->set_size(m.view_size);
  b->mouse_filter = engine::MouseFilter::Ignore;
  // Taken before the move below, as the callback needs the address after ownership has passed on.
  // The callback does not keep the backdrop alive and must not be called once that is destroyed.
  WorldBackdrop* raw = b.get();
  return {std::move(b), [raw](Vec2 c) { raw->set_camera(c); }};
}

std::unique_ptr<engine::Node> make_match_hud(ArenaManager& m) {
  auto h = std::make_unique<ArenaMatchHud>();
  // Set before the HUD enters a tree, because _build() reads it then. The pointer is borrowed, so
  // the manager must outlive the HUD.
  h->manager = &m;
  return h;
}

}  // namespace tumblo::arena
