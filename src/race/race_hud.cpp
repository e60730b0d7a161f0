/*
 * Builds the overlay of a run as a tree of controls (top bar, float texts, toast, panels) and
 * paints the three touch pads itself in draw(). rebuild() creates the tree from the game's state,
 * so the game pointer has to be set before it; most other methods update their stored state or
 * return early while the tree is absent. refresh() copies lives, stars and coins from the game,
 * tick() advances the clock, toast, objective and pads, and process() runs the countdown that
 * starts the run. Panels open through _open_panel() and close through hide_panels(), which share a
 * serial number so that delayed callbacks can tell whether their panel is still up. Control flows
 * back to the game through button callbacks and begin().
 */
#include "src/race/race_hud.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/style_box.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/core/progress_store.hpp"
#include "src/race/level_objective.hpp"
#include "src/race/race_game.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

namespace {
constexpr double TAU = 6.283185307179586;
constexpr double TOP_MARGIN = 12, SIDE_MARGIN = 18;
// Views narrower than this (units) shorten the top bar's title instead of overflowing.
constexpr double NARROW_VIEW_WIDTH = 1000;
// The pause and result panels: this wide, but never closer than PANEL_MARGIN to the view's
// sides (an upright view at a larger "ui_scale" is 600 units wide).
constexpr double PANEL_WIDTH = 620, PANEL_TEXT_WIDTH = 560, PANEL_MARGIN = 12;
// The objective line is composed again four times a second instead of on each tick.
constexpr double OBJECTIVE_PERIOD = 0.25;
constexpr double TOAST_FADE = 0.25;
constexpr double STAR_STEP = 0.35;
const Color HEART_ON = Color::hex("ff6b6b");
const Color HEART_OFF = Color(1, 1, 1, 0.25);
const Color STAR_OFF = Color(1, 1, 1, 0.3);
const Color RESULT_STAR_OFF = Color(0.4, 0.3, 0.2, 0.25);
const Color DIM = Color(0.1, 0.06, 0.03, 0.55);
const Color CONTRAST_PANEL = Color(0.15, 0.09, 0.04, 0.88);
// show_result() compares the campaign key with this one to offer the map instead of a next level.
constexpr const char* CAMPAIGN_LAST = "W30-L10";

// Drops the fraction and turns negative times into 00:00. Minutes are not split into hours, so
// 3725.9 s gives 62:05.
std::string clock_text(double seconds) {
  int whole = std::max(0, static_cast<int>(seconds));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", whole / 60, whole % 60);
  return buf;
}

// Hands the same pointer back so that creating and anchoring fit in one expression; ownership
// stays with the parent.
engine::Control* full_rect(engine::Control* c) {
  c->set_anchors_preset(engine::LayoutPreset::FullRect);
  return c;
}

std::unique_ptr<engine::Control> separator() {
  auto s = std::make_unique<engine::ColorRect>(Color(1, 1, 1, 0.3), "Separator");
  s->set_custom_minimum_size(Vec2(2, 26));
  s->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  s->mouse_filter = engine::MouseFilter::Ignore;
  return s;
}

// A switch for a boolean setting, stored at once.
std::unique_ptr<engine::CheckButton> setting_switch(Settings* st, const std::string& text,
                                                    const std::string& key) {
  auto sw = std::make_unique<engine::CheckButton>(text, "Switch_" + key);
  sw->toggle_mode = true;
  // A missing settings service or a stored value that is not a boolean shows the switch as on.
  bool on = true;
  if (st) {
    engine::Json v = st->get_value(key, true);
    on = !v.is_boolean() || v.get<bool>();
  }
  // Sets the starting state without emitting toggled, so opening the panel does not write the
  // setting back.
  sw->set_pressed_no_signal(on);
  // The callback keeps the raw settings pointer, so the settings object has to outlive the switch.
  sw->toggled.connect(sw.get(), [st, key](bool value) {
    if (st) st->set_value(key, value);
  });
  return sw;
}
}  // namespace

RaceHud::RaceHud(std::string name) : Node2D(std::move(name)) {}

bool RaceHud::_reduced() const {
  return UIKit::reduced_motion(this);
}

// Arms process() by setting _count to 0; a negative value means idle. The timer and text are set
// before the check for _root, so the run still starts on time when no tree has been built.
void RaceHud::countdown(double delay) {
  _count_total = delay;
  _count = 0;
  _countdown_text = "SIAP?";
  if (!_root) return;
  if (_count_label) _count_label->queue_free();
  auto* box = _root->make_child<engine::CenterContainer>("Countdown");
  box->mouse_filter = engine::MouseFilter::Ignore;
  // Anchored to the HUD's own area, so it stays centred in portrait and after a resize.
  box->set_anchor(engine::Side::Left, 0.5);
  box->set_anchor(engine::Side::Right, 0.5);
  box->set_anchor(engine::Side::Top, 0.42);
  box->set_anchor(engine::Side::Bottom, 0.42);
  // The left and right anchors coincide, as do the top and bottom ones, so the offsets alone give
  // the box its size: 400 by 100 around the anchor point.
  box->set_offset(engine::Side::Left, -200);
  box->set_offset(engine::Side::Right, 200);
  box->set_offset(engine::Side::Top, -50);
  box->set_offset(engine::Side::Bottom, 50);
  auto l = UIKit::label("SIAP?", "TitleLabel", 72);
  l->set_horizontal_alignment(engine::HAlign::Center);
  _count_label = box->add_child(std::move(l));
  // The middle of the 400 by 100 box, so the pop in process() scales around the text's centre.
  box->pivot_offset = Vec2(200, 50);
}

// Two thresholds split the countdown: at READY_SHARE of the delay the text changes and the run
// begins, and at the full delay the timer goes idle. A long frame that crosses both runs both
// blocks in order, so begin() is not skipped.
void RaceHud::process(double dt) {
  if (_count < 0) return;
  _count += dt;
  // The text doubles as a latch: once it reads "MULAI!" this block cannot run again until
  // countdown() resets it, so begin() is called once per countdown.
  if (_count >= _count_total * READY_SHARE && _countdown_text == "SIAP?") {
    _countdown_text = "MULAI!";
    if (_count_label) {
      _count_label->set_text("MULAI!");
      // The cast relies on countdown() having put the label directly inside its CenterContainer.
      auto* box = static_cast<engine::Control*>(_count_label->parent());
      if (!_reduced()) {
        box->scale = Vec2(0.6, 0.6);
        box->create_tween()
            .tween_property(&box->scale, Vec2(1, 1), 0.25)
            .set_trans(engine::Trans::Back)
            .set_ease(engine::Ease::Out);
      }
      // A second tween beside the pop, so both run together: hold 0.6 s, fade 0.3 s, wait 0.35 s,
      // then free the box after 1.25 s in all.
      engine::Tween& fade = box->create_tween();
      fade.tween_interval(0.6);
      fade.tween_property(&box->modulate.a, 0.0, 0.3);
      fade.tween_interval(0.35);
      fade.tween_callback([box] { box->queue_free(); });
      // The tween now owns the end of the box, so the pointer is dropped here to keep a later
      // countdown() from touching a freed label.
      _count_label = nullptr;
    }
    // Runs even when there is no label to animate, since the start of the run must not depend on
    // the visuals.
    if (game) game->begin();
  }
  if (_count >= _count_total) {
    _count = -1;
    _countdown_text.clear();
  }
}

// A new toast replaces the one on show and restarts its time; nothing is queued. Empty text is
// ignored, and the log entry is made even when the plank does not exist yet.
void RaceHud::toast(const std::string& text, double seconds) {
  if (text.empty()) return;
  _toast = text;
  _toast_time = seconds;
  _toast_left = seconds;
  _toast_log.push_back(text);
  if (!_toast_plank) return;
  _toast_label->set_text(text);
  _toast_plank->set_visible(true);
  // Drops the size left by the previous text before the layout pass, so a short message does not
  // keep a long one's plank.
  _toast_plank->set_size(Vec2(0, 0));
  _toast_plank->flush_layout();
  _place_toast(game ? game->view_size : Vec2(1280, 720));
  _toast_plank->modulate.a = 0;
  _toast_plank->create_tween().tween_property(&_toast_plank->modulate.a, 1.0, 0.15);
}

// Converts the world point to the screen once, at creation. The label then moves in screen space
// and does not follow later camera movement.
void RaceHud::float_text(Vec2 world_point, const std::string& text, Color color) {
  if (!_floats) return;
  Vec2 screen = world_point;
  if (game && game->world_camera)
    screen = game->world_camera->world_to_screen(world_point, game->view_size);
  auto l = UIKit::label(text, "ValueLabel", 22, color.lightened(0.3));
  l->set_position(screen + Vec2(-60, -20));
  engine::Label* label = _floats->add_child(std::move(l));
  double rise = _reduced() ? 20 : 60;
  engine::Tween& tw = label->create_tween();
  // Move and fade run side by side: the move ends at 0.9 s, the fade starts at 0.3 s and ends at
  // 1.2 s. The chained callback waits for both, so the label is freed after it has become
  // invisible.
  tw.set_parallel(true);
  Vec2 to = label->position() - Vec2(0, rise);
  // The position is tweened through a getter and setter, so each step goes through set_position()
  // instead of writing a field.
  tw.tween_property([label] { return label->position(); },
                    [label](const Vec2& v) { label->set_position(v); }, to, 0.9);
  tw.tween_property(&label->modulate.a, 0.0, 0.9).set_delay(0.3);
  tw.chain().tween_callback([label] { label->queue_free(); });
}

// Counts labels still in the tree, including those already fading.
int RaceHud::float_count() const {
  return _floats ? static_cast<int>(_floats->child_count()) : 0;
}

// The order of the checks matters: a daily run also has endless set, so it must be recognised
// before the stage number is used.
std::string RaceHud::title_text() const {
  if (!game) return "";
  std::string name = engine::str_of(game->current, "name");
  // snprintf cuts a title that does not fit in 255 bytes instead of overrunning the buffer.
  char buf[256];
  if (game->daily) return "TANTANGAN HARIAN • " + name;
  if (!game->campaign_id.empty()) {
    std::snprintf(buf, sizeof buf, "%s  •  %s", game->campaign_id.c_str(), name.c_str());
    return buf;
  }
  // Endless indexes start at 1000 and shown numbers at 1, so index 1000 reads "STAGE 1" and
  // classic index 0 reads "LV 1".
  if (game->endless)
    std::snprintf(buf, sizeof buf, "STAGE %d • %s", game->level_index - 999, name.c_str());
  else
    std::snprintf(buf, sizeof buf, "LV %d • %s", game->level_index + 1, name.c_str());
  return buf;
}

std::string RaceHud::time_text() const {
  return clock_text(game ? game->elapsed : 0);
}

std::string RaceHud::coin_text() const {
  return UIKit::fmt(coins);
}

// Pulls values rather than receiving them, so it has to be called after the game changes lives,
// stars or coins. Campaign runs show the run's own count and other runs the saved coin balance; if
// no game state is found, coins keeps its previous value.
void RaceHud::refresh() {
  ++_refreshes;
  if (!game) return;
  lives = game->lives;
  stars = game->stars;
  if (!game->campaign_id.empty()) {
    coins = game->campaign_run_coins();
  } else if (tree()) {
    if (GameState* gs = GameState::get(*tree())) coins = gs->balance("coin");
  }
  const bool reduced = _reduced();
  // Stars are turned gold here but not dimmed again; a new run's dim stars come from rebuild().
  for (int i = 0; i < static_cast<int>(_star_icons.size()); ++i) {
    UiIcon* icon = _star_icons[static_cast<size_t>(i)];
    bool gold = i < stars;
    // The icon's own colour serves as the memory of whether it was lit, so the pop plays when a
    // star turns gold and not on later refreshes.
    bool was_gold = icon->color == Color::hex(ThemeBuilder::GOLD);
    if (!gold) continue;
    icon->set_color(Color::hex(ThemeBuilder::GOLD));
    if (!was_gold && !reduced) {
      icon->pivot_offset = icon->size() / 2;
      engine::Tween& tw = icon->create_tween();
      tw.tween_property(&icon->scale, Vec2(1.5, 1.5), 0.12);
      tw.tween_property(&icon->scale, Vec2(1, 1), 0.2);
    }
  }
  // Unlike the stars, hearts are recoloured both ways. With 2 lives, icons 0 and 1 are lit and the
  // rest are faded.
  for (int i = 0; i < static_cast<int>(_heart_icons.size()); ++i)
    _heart_icons[static_cast<size_t>(i)]->set_color(i < lives ? HEART_ON : HEART_OFF);
  if (_coin_label) {
    std::string text = coin_text();
    // Compares the formatted texts, so a refresh that leaves the shown amount unchanged gives no
    // bump. This must be read before set_text() overwrites the old text.
    bool bump = !_coin_label->text().empty() && _coin_label->text() != text && !reduced;
    _coin_label->set_text(text);
    if (bump) {
      _coin_label->pivot_offset = _coin_label->size() / 2;
      engine::Tween& tw = _coin_label->create_tween();
      tw.tween_property(&_coin_label->scale, Vec2(1.25, 1.25), 0.07);
      tw.tween_property(&_coin_label->scale, Vec2(1, 1), 0.15);
    }
  }
}

void RaceHud::tick(double dt) {
  if (!game) return;
  if (_time_label) _time_label->set_text(time_text());
  if (_toast_left > 0) {
    // Clamping to exactly 0 makes the equality test below reliable, and the outer check for time
    // left keeps the fade-out from starting again on the next tick.
    _toast_left = std::max(0.0, _toast_left - dt);
    if (_toast_left == 0 && _toast_plank) {
      auto* plank = _toast_plank;
      engine::Tween& tw = plank->create_tween();
      tw.tween_property(&plank->modulate.a, 0.0, TOAST_FADE);
      tw.tween_callback([plank] { plank->set_visible(false); });
    }
  }
  // The first tick after rebuild() composes the text at once through _objective_started; later
  // ones wait for the period to run out.
  _objective_clock -= dt;
  if (!_objective_started || _objective_clock <= 0) {
    _objective_started = true;
    _objective_clock = OBJECTIVE_PERIOD;
    // A gate objective takes precedence over the boss text; the boss flag is consulted when there
    // is no objective.
    if (game->objective)
      _objective_text = game->objective->is_open() ? "✔ Gerbang terbuka — ke finis!"
                                                   : "Tujuan: " + game->objective->status();
    else
      _objective_text = game->boss_defeated ? "Capai garis finis!" : "Kalahkan Raja Troll!";
    if (_objective_label) _objective_label->set_text(_objective_text);
  }
  bool changed = false;
  for (TouchPad& p : _pads) {
    bool held = false;
    // A pad counts as held while at least one pointer maps to its action, so lifting one of two
    // fingers from the same pad does not release it.
    for (const auto& [id, action] : game->touch) held = held || action == p.action;
    // Restarts the ring on the step where the pad goes down, not while it stays held.
    if (held && !p.held) p.press_t = 0;
    // Tested before press_t advances, so the step that reaches 1 still asks for a redraw and the
    // finished ring is cleared from the screen.
    changed = changed || held != p.held || p.press_t < 1;
    p.held = held;
    // At 3.5 per second the ring takes about 0.29 s to go from 0 to 1.
    p.press_t = std::min(1.0, p.press_t + 3.5 * dt);
  }
  if (changed) queue_redraw();
}

engine::PanelContainer* RaceHud::_hud_panel(engine::Node* parent, const std::string& name) {
  auto* panel = parent->make_child<engine::PanelContainer>(name);
  panel->set_theme_type_variation("HudPanel");
  panel->mouse_filter = engine::MouseFilter::Ignore;
  // High contrast is read when the panel is made, so a changed setting shows in these panels after
  // the next rebuild(). A value that is not a boolean counts as off.
  Settings* st = tree() ? Settings::get(*tree()) : nullptr;
  engine::Json hc = st ? st->get_value("high_contrast", false) : engine::Json(false);
  if (hc.is_boolean() && hc.get<bool>()) {
    auto box = std::make_shared<engine::StyleBoxFlat>();
    box->bg_color = CONTRAST_PANEL;
    box->set_corner_radius_all(20);
    box->set_content_margins(16, 6, 16, 6);
    panel->add_theme_stylebox_override("panel", box);
  }
  return panel;
}

void RaceHud::_build_top_bar() {
  SafeInsets in = UIKit::safe_insets(viewport());
  auto* margin = _root->make_child<engine::MarginContainer>("TopBar");
  margin->set_anchors_preset(engine::LayoutPreset::TopWide);
  margin->mouse_filter = engine::MouseFilter::Ignore;
  margin->set_margins(static_cast<int>(SIDE_MARGIN + in.left),
                      static_cast<int>(TOP_MARGIN + in.top),
                      static_cast<int>(SIDE_MARGIN + in.right), 0);
  auto* row = margin->make_child<engine::HBoxContainer>("Row");
  row->add_theme_constant_override("separation", 10);
  row->mouse_filter = engine::MouseFilter::Ignore;

  // The button keeps this copy of the pointer, so setting another game later has no effect on a
  // bar that is already built.
  RaceGame* g = game;
  auto pause = UIKit::button(
      "", "IconButton",
      [g] {
        if (g) g->pause_game();
      },
      "pause", Vec2(64, 64));
  pause->set_name("PauseButton");
  // Without keyboard focus the button cannot be triggered by keys meant for the runner.
  pause->focus_mode = engine::FocusMode::None;
  pause->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  row->add_child(std::move(pause));

  auto* info = _hud_panel(row, "InfoPanel");
  auto* col = info->make_child<engine::VBoxContainer>("Info");
  col->mouse_filter = engine::MouseFilter::Ignore;
  _title_label = col->add_child(UIKit::label(title_text(), "ValueLabel", 20));
  _title_label->set_name("Title");
  _objective_label = col->add_child(UIKit::label(_objective_text, "BadgeLabel", 16));
  _objective_label->set_name("Objective");
  _info_panel = info;
  _title_spacer = row->add_child(UIKit::spacer());
  _arrange_top_bar();
  // The bar follows the view (a turn, a resize, the UI scale); bound to the panel, the
  // connection goes with the bar when the HUD is rebuilt.
  if (engine::CanvasViewport* vp = viewport())
    vp->size_changed.connect(info, [this] { _arrange_top_bar(); });

  auto* stats_panel = _hud_panel(row, "StatsPanel");
  auto* stats = stats_panel->make_child<engine::HBoxContainer>("Stats");
  stats->add_theme_constant_override("separation", 6);
  stats->mouse_filter = engine::MouseFilter::Ignore;
  // These vectors hold plain pointers to icons owned by the tree; entries from the previous bar
  // must go before new ones are added.
  _star_icons.clear();
  for (int i = 0; i < 3; ++i) {
    UiIcon* s = stats->add_child(UIKit::icon("star", STAR_OFF, 30));
    s->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    _star_icons.push_back(s);
  }
  stats->add_child(separator());
  auto coin = std::make_unique<engine::TextureRect>(UIKit::currency_texture("coin"), "Coin");
  coin->expand = true;
  coin->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
  coin->set_custom_minimum_size(Vec2(30, 30));
  coin->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  coin->mouse_filter = engine::MouseFilter::Ignore;
  stats->add_child(std::move(coin));
  _coin_label = stats->add_child(UIKit::label("0", "ValueLabel", 22));
  _coin_label->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  _coin_label->set_name("Coins");
  // A minimum width keeps the neighbouring stats from shifting while the number is short.
  _coin_label->set_custom_minimum_size(Vec2(56, 0));
  stats->add_child(separator());
  UiIcon* clock = stats->add_child(UIKit::icon("clock", Color(1, 1, 1, 1), 28));
  clock->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  _time_label = stats->add_child(UIKit::label("00:00", "ValueLabel", 22));
  _time_label->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  _time_label->set_name("Time");
  _time_label->set_custom_minimum_size(Vec2(70, 0));
  stats->add_child(separator());
  _heart_icons.clear();
  // An endless run may enter with more than three lives, so its row grows to fit: 5 lives give 5
  // hearts, 2 lives still give 3. The number of icons is fixed until the next rebuild().
  int hearts = game && game->endless ? std::max(3, game->lives) : 3;
  for (int i = 0; i < hearts; ++i) {
    UiIcon* h = stats->add_child(UIKit::icon("heart", HEART_ON, 28));
    h->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    _heart_icons.push_back(h);
  }
}

// Centres by the plank's minimum size, not its current one. A 560 wide plank in a 1280 view starts
// at 640 - 280 = 360.
void RaceHud::_place_toast(Vec2 view) {
  const Vec2 sz = _toast_plank->combined_minimum_size();
  _toast_plank->set_rect(engine::Rect2(view.x / 2 - sz.x / 2, 96, sz.x, sz.y));
}

// Runs while the bar is being built and again on each size change of the viewport. Without a
// viewport the wide arrangement is used.
void RaceHud::_arrange_top_bar() {
  if (!_info_panel) return;
  const engine::CanvasViewport* vp = viewport();
  // A narrow (portrait) view: the title panel takes the room the stats leave and shortens its
  // lines with "…", so the timer and hearts stay on screen.
  const bool narrow = vp && vp->visible_size().x < NARROW_VIEW_WIDTH;
  // In a wide view the spacer takes the spare room and pushes the stats to the right edge. In a
  // narrow one the spacer is hidden and this panel expands instead.
  _info_panel->size_flags_horizontal = narrow ? engine::SizeFlags::EXPAND_FILL : engine::SizeFlags::FILL;
  _title_label->set_ellipsis(narrow);
  _objective_label->set_ellipsis(narrow);
  _title_spacer->set_visible(!narrow);
  // The size flags were set directly on the panel, so the row is asked to lay out its children
  // again.
  if (auto* row = engine::as_control(_info_panel->parent())) row->queue_sort();
  // A toast on show stays centred under the bar.
  if (vp && _toast_plank && _toast_plank->visible()) _place_toast(vp->visible_size());
}

// Replaces the whole tree, which also discards an open panel and a running countdown label. The
// objective state is reset so that the next tick() fills the new, empty label.
void RaceHud::rebuild() {
  if (_root) {
    _root->queue_free();
    _root = nullptr;
  }
  _panel_node = nullptr;
  _count_label = nullptr;
  _objective_text.clear();
  _objective_started = false;
  _objective_clock = 0;
  _root = full_rect(make_child<engine::Control>("Root"));
  _root->mouse_filter = engine::MouseFilter::Ignore;
  _build_top_bar();
  _floats = full_rect(_root->make_child<engine::Control>("Floats"));
  _floats->mouse_filter = engine::MouseFilter::Ignore;

  _toast_plank = _root->make_child<engine::PanelContainer>("Toast");
  _toast_plank->set_theme_type_variation("PlankPanel");
  _toast_plank->mouse_filter = engine::MouseFilter::Ignore;
  _toast_plank->set_visible(false);
  auto tl = UIKit::label("", {}, 19, Color(1, 1, 1, 1));
  tl->set_horizontal_alignment(engine::HAlign::Center);
  tl->set_autowrap_mode(engine::AutowrapMode::Word);
  tl->set_custom_minimum_size(Vec2(520, 0));
  _toast_label = _toast_plank->add_child(std::move(tl));

  // The index order is a contract with layout_controls(), which places pads 0, 1 and 2 as left,
  // right and jump. Other code finds a pad by its action.
  _pads.assign(3, TouchPad{});
  _pads[0].action = "left";
  _pads[1].action = "right";
  _pads[2].action = "jump";
  _pads_visible = true;
  // Created after the bar, floats and toast, so panels lie above them and can block their input.
  _panel_layer = full_rect(_root->make_child<engine::Control>("Panels"));
  _panel_layer->mouse_filter = engine::MouseFilter::Ignore;
  layout_controls();
  // Has to follow _build_top_bar(), whose new icons and coin label start with placeholder values.
  refresh();
}

// Must be called again when the view size or a control setting changes, because the computed
// centres are stored. With a 1280 by 720 view, scale 1, margin 24 and no insets, the pad centres
// are left (94, 626), right (255, 626) and jump (1172, 612).
void RaceHud::layout_controls() {
  if (_pads.size() != 3) return;
  Settings* st = tree() ? Settings::get(*tree()) : nullptr;
  double s = st ? st->button_scale() : 1.0;
  double m = st ? st->control_margin() : 24.0;
  bool swap = false;
  if (st) {
    engine::Json v = st->get_value("swap_controls", false);
    swap = v.is_boolean() && v.get<bool>();
  }
  SafeInsets in = UIKit::safe_insets(viewport());
  double ml = m + in.left, mr = m + in.right, mb = m + in.bottom;
  Vec2 view = game ? game->view_size : Vec2(1280, 720);
  double d = 140 * s, dj = 168 * s;
  // Each top is measured up from the same bottom margin by the pad's own diameter, so the larger
  // jump pad shares its lower edge with the other two.
  double move_top = view.y - mb - d, jump_top = view.y - mb - dj;
  double left_x, right_x, jump_x;
  // The movement pair spans 2.15 diameters, two pads and a gap of 0.15. Swapping sides moves the
  // pair as a block and keeps left to the left of right.
  if (swap) {
    jump_x = ml;
    left_x = view.x - mr - 2.15 * d;
    right_x = view.x - mr - d;
  } else {
    left_x = ml;
    right_x = ml + 1.15 * d;
    jump_x = view.x - mr - dj;
  }
  _pads[0].centre = Vec2(left_x + d / 2, move_top + d / 2);
  _pads[0].width = d;
  _pads[1].centre = Vec2(right_x + d / 2, move_top + d / 2);
  _pads[1].width = d;
  _pads[2].centre = Vec2(jump_x + dj / 2, jump_top + dj / 2);
  _pads[2].width = dj;
  queue_redraw();
}

// Settings are read on each draw, so a contrast or motion change appears with the next redraw.
void RaceHud::draw() {
  if (!_pads_visible) return;
  Settings* st = tree() ? Settings::get(*tree()) : nullptr;
  bool contrast = false;
  if (st) {
    engine::Json v = st->get_value("high_contrast", false);
    contrast = v.is_boolean() && v.get<bool>();
  }
  const bool reduced = _reduced();
  for (const TouchPad& p : _pads) {
    double r = p.width / 2 * (p.held ? 0.93 : 1.0);
    Vec2 c = p.centre;
    // The press ring grows from the pad's edge to 1.35 times its radius while its opacity falls to
    // 0.
    if (p.press_t < 1 && !reduced)
      draw_arc(c, r * (1 + 0.35 * p.press_t), 0, TAU, 48, Color(1, 1, 1, 0.55 * (1 - p.press_t)),
               4);
    draw_circle(c + Vec2(0, 5), r, Color(0.2, 0.12, 0.05, 0.25));
    bool jump = p.action == "jump";
    Color face =
        jump ? (p.held ? Color(0.55, 0.88, 0.4, 0.98)
                       : Color(0.42, 0.76, 0.29, contrast ? 0.9 : 0.72))
             : (p.held ? Color(1, 0.86, 0.45, 0.95) : Color(1, 0.97, 0.9, contrast ? 0.85 : 0.62));
    draw_circle(c, r, face);
    draw_arc(c, r - 2, 0, TAU, 48, Color(1, 1, 1, 0.9), 3);
    double g = 0.55 * r;
    if (jump) {
      // The jump arrow is a triangle whose base lies 0.2 g below the centre, exactly where the
      // stem rectangle begins.
      const std::array<Vec2, 3> head = {c + Vec2(0, -g), c + Vec2(0.85 * g, 0.2 * g),
                                        c + Vec2(-0.85 * g, 0.2 * g)};
      draw_colored_polygon(head, Color(1, 1, 1, 1));
      draw_rect(engine::Rect2(c.x - 0.35 * g, c.y + 0.2 * g, 0.7 * g, 0.6 * g), Color(1, 1, 1, 1));
    } else {
      // One shape serves both directions: the sign mirrors it, putting the tip at -0.75 g for left
      // and +0.75 g for right.
      double side = p.action == "left" ? -1 : 1;
      const std::array<Vec2, 3> tri = {c + Vec2(side * 0.75 * g, 0),
                                       c + Vec2(-side * 0.45 * g, -0.75 * g),
                                       c + Vec2(-side * 0.45 * g, 0.75 * g)};
      draw_colored_polygon(tri, Color::hex(ThemeBuilder::INK));
    }
  }
}

// Returns null and leaves *column untouched when rebuild() has not made the panel layer, so
// callers must check the result before using the column. The panel kind is recorded even then.
engine::Control* RaceHud::_open_panel(const std::string& kind, const std::string& title,
                                      const std::string& subtitle, engine::Node** column) {
  hide_panels();
  // Must come after hide_panels(), which clears the kind and makes the pads visible again.
  _panel = kind;
  ++_panel_serial;
  _pads_visible = false;
  // Clears the pressed look, so a pad held when the panel opened is not drawn as pressed when the
  // pads return.
  for (TouchPad& p : _pads) p.held = false;
  queue_redraw();
  if (!_panel_layer) return nullptr;
  // Stops clicks on the layer, so the pause button beneath cannot be pressed while a panel is
  // open.
  _panel_layer->mouse_filter = engine::MouseFilter::Stop;
  auto* holder = full_rect(_panel_layer->make_child<engine::Control>("Panel_" + kind));
  holder->mouse_filter = engine::MouseFilter::Stop;
  auto* dim = full_rect(holder->make_child<engine::ColorRect>(DIM, "Dim"));
  dim->mouse_filter = engine::MouseFilter::Ignore;
  auto* center = full_rect(holder->make_child<engine::CenterContainer>("Center"));
  center->mouse_filter = engine::MouseFilter::Ignore;
  const engine::CanvasViewport* vp = viewport();
  // In a 600 wide view the panel is min(620, 600 - 24) = 576 wide, and the subtitle keeps the same
  // 60 units of slack, so it wraps at 516.
  const double panel_w =
      vp ? std::min(PANEL_WIDTH, vp->visible_size().x - 2 * PANEL_MARGIN) : PANEL_WIDTH;
  auto* panel = center->make_child<engine::PanelContainer>("Panel");
  panel->set_custom_minimum_size(Vec2(panel_w, 0));
  auto* col = panel->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 12);
  col->alignment = engine::BoxAlignment::Center;
  auto t = UIKit::label(title, "TitleLabel", 46);
  t->set_name("Title");
  t->set_horizontal_alignment(engine::HAlign::Center);
  col->add_child(std::move(t));
  if (!subtitle.empty()) {
    auto sub = UIKit::label(subtitle, "CaptionLabel", 17);
    sub->set_name("Subtitle");
    sub->set_horizontal_alignment(engine::HAlign::Center);
    sub->set_autowrap_mode(engine::AutowrapMode::Word);
    sub->set_custom_minimum_size(Vec2(panel_w - (PANEL_WIDTH - PANEL_TEXT_WIDTH), 0));
    col->add_child(std::move(sub));
  }
  if (!_reduced()) {
    // The size is known only after a layout pass, and the pivot for the pop needs it.
    center->flush_layout();
    panel->pivot_offset = panel->size() / 2;
    panel->scale = Vec2(0.85, 0.85);
    panel->create_tween()
        .tween_property(&panel->scale, Vec2(1, 1), 0.28)
        .set_trans(engine::Trans::Back)
        .set_ease(engine::Ease::Out);
  }
  _panel_node = holder;
  *column = col;
  return holder;
}

// Each entry gives text, style, icon and the game method to call. Calls go through a member
// pointer, so overrides of the virtual methods are honoured.
void RaceHud::_add_buttons(
    engine::Node* column,
    const std::vector<std::tuple<std::string, std::string, std::string, void (RaceGame::*)()>>&
        buttons) {
  auto* row = column->make_child<engine::HBoxContainer>("Buttons");
  row->add_theme_constant_override("separation", 12);
  row->alignment = engine::BoxAlignment::Center;
  RaceGame* g = game;
  for (const auto& [text, variation, icon, op] : buttons) {
    // op is copied into the callback, which runs long after the loop's binding is gone.
    auto b = UIKit::button(
        text, variation,
        [g, op = op] {
          if (g) (g->*op)();
        },
        icon, Vec2(170, 70));
    b->set_name("Button_" + text);
    row->add_child(std::move(b));
  }
}

void RaceHud::show_pause() {
  engine::Node* col = nullptr;
  if (!_open_panel("pause", "JEDA", "Progres koin & checkpoint tetap aman.", &col)) return;
  // With no settings service the switches still appear, shown as on, and toggling them stores
  // nothing.
  Settings* st = tree() ? Settings::get(*tree()) : nullptr;
  auto* row = col->make_child<engine::HBoxContainer>("Switches");
  row->add_theme_constant_override("separation", 24);
  row->alignment = engine::BoxAlignment::Center;
  row->add_child(setting_switch(st, "Musik", "music"));
  row->add_child(setting_switch(st, "Suara", "sound"));
  row->add_child(setting_switch(st, "Getar", "vibration"));
  _add_buttons(col, {{"Keluar", "DangerButton", "exit", &RaceGame::exit_to_menu},
                     {"Ulangi", "WoodButton", "retry", &RaceGame::restart},
                     {"Lanjut", "PrimaryButton", "play", &RaceGame::resume_game}});
}

void RaceHud::show_game_over() {
  // Brings the hearts and coins behind the panel up to date before it opens.
  refresh();
  engine::Node* col = nullptr;
  if (!_open_panel("game_over", "NYAWA HABIS",
                   "Bangkit lewat iklan belum tersedia di build ini (SDK iklan resmi belum "
                   "dipasang).",
                   &col))
    return;
  if (game && game->endless) {
    // Stays 0 if no game state is available, and the record line then shows stage 0.
    int64_t best = 0;
    if (tree())
      if (GameState* gs = GameState::get(*tree()))
        best = engine::int_of(gs->data(), "endless_best");
    char buf[128];
    std::snprintf(buf, sizeof buf, "Kamu sampai stage %d. Rekor: stage %lld.",
                  game->level_index - 999, static_cast<long long>(best));
    auto l = UIKit::label(buf, {}, 19);
    l->set_name("Record");
    l->set_horizontal_alignment(engine::HAlign::Center);
    l->set_autowrap_mode(engine::AutowrapMode::Word);
    l->set_custom_minimum_size(Vec2(560, 0));
    col->add_child(std::move(l));
  }
  _add_buttons(col, {{"Keluar", "DangerButton", "exit", &RaceGame::exit_to_menu},
                     {"Coba Lagi", "PrimaryButton", "retry", &RaceGame::restart}});
}

// Chooses stars, table rows and buttons by run type, then schedules the star sequence. The time,
// deaths and stars come from the game, while the coins, the campaign best time and the repeat flag
// come from the result.
void RaceHud::show_result(const engine::Json& result) {
  // Anything but an object becomes an empty one, so the lookups below fall back to their defaults.
  _result = result.is_object() ? result : engine::Json::object();
  const bool endless = game && game->endless;
  const bool daily = game && game->daily;
  const bool campaign = game && !game->campaign_id.empty();
  std::string name = game ? engine::str_of(game->current, "name") : "";
  engine::Node* col = nullptr;
  if (!_open_panel("result", endless ? "STAGE BERES!" : "LEVEL SELESAI!", name, &col)) return;
  _result_star_icons.clear();
  _result_lit = 0;
  _result_chimes = 0;
  _result_clock = 0;
  if (!endless) {
    auto* row = col->make_child<engine::HBoxContainer>("Stars");
    row->add_theme_constant_override("separation", 10);
    row->alignment = engine::BoxAlignment::Center;
    for (int i = 0; i < 3; ++i)
      _result_star_icons.push_back(row->add_child(UIKit::icon("star", RESULT_STAR_OFF, 70)));
  }
  auto* grid = col->make_child<engine::GridContainer>("Table");
  grid->columns = 2;
  grid->add_theme_constant_override("h_separation", 40);
  grid->add_theme_constant_override("v_separation", 4);
  grid->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  auto row = [grid](const std::string& k, const std::string& v) {
    grid->add_child(UIKit::label(k, {}, 20))->set_name("Name_" + k);
    auto value = UIKit::label(v, "HeaderLabel", 22);
    value->set_name("Value_" + k);
    value->set_horizontal_alignment(engine::HAlign::Right);
    grid->add_child(std::move(value));
  };
  row("Waktu", time_text());
  row("Koin didapat", "+" + std::to_string(engine::int_of(_result, "coins", 0)));
  row("Jatuh / kena", std::to_string(game ? game->run_deaths : 0));
  if (!endless) {
    // Campaign runs take the best time from the result, classic levels from the saved progress. A
    // value of 0 or below is shown as "-".
    double best = -1;
    if (campaign)
      best = engine::num_of(_result, "best_time", -1);
    else if (tree() && game)
      if (GameState* gs = GameState::get(*tree())) best = gs->best_time(game->level_index);
    row("Waktu terbaik", best > 0 ? clock_text(best) : "-");
  }
  auto line = [col](const std::string& text) {
    auto l = UIKit::label(text, "CaptionLabel", 17);
    l->set_name("Line");
    l->set_horizontal_alignment(engine::HAlign::Center);
    l->set_autowrap_mode(engine::AutowrapMode::Word);
    l->set_custom_minimum_size(Vec2(560, 0));
    col->add_child(std::move(l));
  };
  // Daily is tested before endless because a daily run has both flags set and must not offer a
  // next stage.
  if (daily) {
    if (engine::bool_of(_result, "repeat")) line("Hadiah Tantangan Harian sudah diambil hari ini.");
    _add_buttons(col, {{"Selesai", "PrimaryButton", "flag", &RaceGame::exit_to_menu}});
  } else if (campaign && game->campaign_id == CAMPAIGN_LAST) {
    line("Mahkota Tumblo milikmu. Semua dunia telah terbuka!");
    _add_buttons(col, {{"Peta Dunia", "PrimaryButton", "map", &RaceGame::exit_to_menu}});
  } else if (endless) {
    _add_buttons(col, {{"Keluar", "DangerButton", "exit", &RaceGame::exit_to_menu},
                       {"Stage Berikut", "PrimaryButton", "play", &RaceGame::next_stage}});
  } else {
    _add_buttons(col, {{"Peta", "WoodButton", "map", &RaceGame::exit_to_menu},
                       {"Ulangi", "", "retry", &RaceGame::restart},
                       {"Lanjut", "PrimaryButton", "play", &RaceGame::next_stage}});
  }
  // The stars light one by one, 0.35 s apart, while this panel stays.
  const int serial = _panel_serial;
  const int count = std::min(game ? game->stars : 0, 3);
  // With 2 stars the callbacks fire at 0.35 s and 0.7 s, after which no further star is lit.
  engine::Tween& tw = _panel_node->create_tween();
  for (int i = 0; i < count; ++i) {
    tw.tween_interval(STAR_STEP);
    tw.tween_callback([this, serial] {
      if (serial == _panel_serial && _panel == "result") _light_result_star();
    });
  }
}

// The second argument to sfx() rises with each star: 1, 1.12, 1.24. The sound goes straight to the
// hub, so it is also added to the game's sound list here.
void RaceHud::_light_result_star() {
  const int i = _result_chimes++;
  if (tree())
    if (AudioHub* a = AudioHub::get(*tree())) a->sfx("star", 1 + 0.12 * i);
  if (game) game->sounds.push_back("star");
  // Endless results have no star row, so the chime plays and the method ends here; _result_chimes
  // then counts up while _result_lit stays 0.
  if (i >= static_cast<int>(_result_star_icons.size())) return;
  UiIcon* icon = _result_star_icons[static_cast<size_t>(i)];
  icon->set_color(Color::hex(ThemeBuilder::GOLD));
  ++_result_lit;
  if (!_reduced()) {
    icon->pivot_offset = icon->size() / 2;
    icon->scale = Vec2(1.6, 1.6);
    icon->create_tween()
        .tween_property(&icon->scale, Vec2(1, 1), 0.3)
        .set_trans(engine::Trans::Back)
        .set_ease(engine::Ease::Out);
  }
}

// Also the first step of opening a panel, and works when none is open. Changing the serial cancels
// pending star callbacks, and the icon list is emptied because its icons belong to the panel being
// freed.
void RaceHud::hide_panels() {
  _panel.clear();
  ++_panel_serial;
  if (_panel_node) _panel_node->queue_free();
  _panel_node = nullptr;
  _result_star_icons.clear();
  // Lets input through to the bar and the game again, undoing the Stop set by _open_panel().
  if (_panel_layer) _panel_layer->mouse_filter = engine::MouseFilter::Ignore;
  _pads_visible = true;
  queue_redraw();
}

// Returns the action of the nearest pad within reach, or an empty string if the point is too far
// from all of them.
std::string RaceHud::control_at(Vec2 point) const {
  std::string best;
  // Distances are measured in pad radii, so a touch may land up to 35% outside the edge. A pad 140
  // wide reaches 94.5 units from its centre.
  double best_ratio = 1.35;
  for (const TouchPad& p : _pads) {
    double ratio = point.distance_to(p.centre) / (p.width / 2);
    // Reaches of neighbouring pads overlap, so the smaller ratio wins. With pads 140 wide centred
    // at x 94 and 255, a touch at x 170 on their line gives 1.09 and 1.21, so left is chosen. An
    // exact tie stays with the earlier pad.
    if (ratio <= best_ratio && (best.empty() || ratio < best_ratio)) {
      best = p.action;
      best_ratio = ratio;
    }
  }
  return best;
}

}  // namespace tumblo
