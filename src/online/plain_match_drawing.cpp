/*
 * Draws an online match with flat shapes and a few labels and buttons. build hangs a stage node, a
 * spark node and the HUD controls on the layers of the arena screen, and has to run before the
 * result can be shown. Events, flashes and toasts are recorded in lists and, where the labels
 * exist, also shown with a countdown. update_particles ages the sparks and countdowns, while the
 * redraw methods pass the current state on to the nodes. The stage keeps no copy of the world: it
 * reads the screen's latest snapshot at each draw.
 */
#include "src/online/plain_match_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/canvas/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/math/math_util.hpp"
#include "engine/render/style_box.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "src/online/online_arena_screen.hpp"
#include "src/online/online_runner_view.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;

namespace {

const Color PLATFORM = Color::hex("6b4f3a");
const Color PLATFORM_TOP = Color::hex("8fd16a");
const Color PLATFORM_TOUCHED = Color::hex("e0b050");
const Color HAZARD(0.9, 0.2, 0.25, 0.75);
const Color WARN(1.0, 0.8, 0.2, 0.25);
const Color BALL = Color::hex("ffffff");
const Color CROWN = Color::hex("ffd23f");
const Color FINISH = Color::hex("ffffff");
const Color PEEL = Color::hex("ffe15a");
constexpr double PLATFORM_H = 26;
constexpr int SPARKS_PER_BURST = 10;

// A key that is missing or holds something other than a number gives the fallback.
double num(const Json& o, const char* k, double fallback = 0) {
  auto it = o.find(k);
  return it != o.end() && it->is_number() ? it->get<double>() : fallback;
}

// Platforms, hazards, peels, ball, crown and finish of the latest snapshot in world px.
class PlainStage : public engine::Node2D {
 public:
  explicit PlainStage(OnlineArenaScreen* s) : engine::Node2D("PlainStage"), screen(s) {}
  OnlineArenaScreen* screen;
  void draw() override {
    const sim::ArenaDef& a = screen->arena();
    const Json& snap = screen->latest();
    // Until a snapshot with "p" has come, nothing of the stage is drawn, not even the fixed
    // platforms.
    if (!snap.contains("p")) return;
    if (a.mode == sim::ArenaMode::Race && a.finish_x > 0)
      draw_rect(engine::Rect2(a.finish_x - 6, -40, 12, a.height + 40), FINISH.with_alpha(0.8));
    const Json* pl = snap.contains("pl") ? &snap["pl"] : nullptr;
    for (size_t i = 0; i < a.platforms.size(); ++i) {
      const sim::PlatformDef& d = a.platforms[i];
      double x = d.x, y = d.y;
      int flags = 0;
      // Snapshot rows [x, y, flags] belong to the platform definitions by index. A platform beyond
      // the end of the list is drawn where its definition puts it, with no flags set.
      if (pl && i < pl->size()) {
        x = (*pl)[i][0].get<double>();
        y = (*pl)[i][1].get<double>();
        flags = static_cast<int>((*pl)[i][2].get<double>());
      }
      if (flags & 1) continue;  // gone
      // A definition without a positive height gets 26 px.
      const double h = d.h > 0 ? d.h : PLATFORM_H;
      draw_rect(engine::Rect2(x, y, d.w, h), PLATFORM);
      // An 8 px strip along the top edge, recoloured when bit 2 is set.
      draw_rect(engine::Rect2(x, y, d.w, 8), (flags & 2) ? PLATFORM_TOUCHED : PLATFORM_TOP);
    }
    if (snap.contains("hz"))
      for (const Json& o : snap["hz"]) {
        const std::string k = o["k"].get<std::string>();
        // The shape follows from the keys a hazard carries, tested in this order: "r" is a circle,
        // "w" a box, "y0" a band across the full width and "x0" a pair of side bands. An entry
        // with both "r" and "w" is therefore a circle.
        if (o.contains("r")) {
          draw_circle(Vec2(num(o, "x"), num(o, "y")), num(o, "r", 20), HAZARD);
        } else if (o.contains("w")) {
          draw_rect(engine::Rect2(num(o, "x"), num(o, "y"), num(o, "w"), num(o, "h")), HAZARD);
        } else if (o.contains("y0")) {
          draw_rect(engine::Rect2(0, num(o, "y0"), a.width, num(o, "y1") - num(o, "y0")), WARN);
        } else if (o.contains("x0")) {
          // Two bands cover what lies outside x0 to x1. In an arena 2000 px wide with x0 = 300 and
          // x1 = 1700 they span 0 to 300 and 1700 to 2000, and the gap between them stays clear.
          draw_rect(engine::Rect2(0, -TOP, num(o, "x0"), a.height + TOP), WARN);
          draw_rect(engine::Rect2(num(o, "x1"), -TOP, a.width - num(o, "x1"), a.height + TOP),
                    WARN);
        }
      }
    if (snap.contains("peels"))
      for (const Json& q : snap["peels"]) draw_circle(Vec2(q[0], q[1]), 12, PEEL);
    if (snap.contains("ball")) draw_circle(Vec2(snap["ball"][0], snap["ball"][1]), a.ball.r, BALL);
    if (snap.contains("crown")) draw_circle(Vec2(snap["crown"][0], snap["crown"][1]), 18, CROWN);
  }

 private:
  static constexpr double TOP = OnlineArenaScreen::TOP_PAD;
};

// The burst sparks, in world px.
class SparkLayer : public engine::Node2D {
 public:
  // Holds no motion of its own: redraw_effects refills dots from the live sparks and then queues
  // the draw.
  SparkLayer() : engine::Node2D("PlainEffects") {}
  std::vector<std::pair<Vec2, Color>> dots;
  void draw() override {
    for (const auto& [at, c] : dots) draw_circle(at, 6, c);
  }
};

}  // namespace

// The stage, effects and HUD parts go on separate layers of the screen. Flash, toast and spectator
// button start hidden and appear when something calls for them. The button callbacks capture this
// object and use _screen, so both must outlive the buttons.
void PlainMatchDrawing::build(OnlineArenaScreen& screen) {
  _screen = &screen;
  _stage = screen.stage_layer()->make_child<PlainStage>(&screen);
  _fx = screen.effects_layer()->make_child<SparkLayer>();
  engine::Control* hud = screen.hud_layer();
  _timer = hud->make_child<engine::Label>("", "Timer");
  _timer->set_anchors_preset(engine::LayoutPreset::TopLeft);
  _timer->set_position(Vec2(24, 16));
  _timer->add_theme_font_size_override("font_size", 26);
  _timer->add_theme_color_override("font_color", Color(1, 1, 1, 1));
  _flash = hud->make_child<engine::Label>("", "Flash");
  _flash->set_anchors_preset(engine::LayoutPreset::FullRect);
  _flash->set_horizontal_alignment(engine::HAlign::Center);
  _flash->set_vertical_alignment(engine::VAlign::Center);
  _flash->add_theme_font_size_override("font_size", 72);
  _flash->set_visible(false);
  _toast_label = hud->make_child<engine::Label>("", "Toast");
  _toast_label->set_anchors_preset(engine::LayoutPreset::TopWide);
  _toast_label->set_position(Vec2(0, 90));
  _toast_label->set_horizontal_alignment(engine::HAlign::Center);
  _toast_label->add_theme_font_size_override("font_size", 24);
  _toast_label->add_theme_color_override("font_color", Color(1, 1, 1, 1));
  _toast_label->set_visible(false);
  _next = hud->make_child<engine::Button>(TEXT_NEXT, "SpectateNext");
  _next->set_anchors_preset(engine::LayoutPreset::CenterBottom);
  _next->set_position(Vec2(0, 0));
  _next->pressed.connect(hud, [this] { _screen->spectate_next(); });
  _next->set_visible(false);
}

void PlainMatchDrawing::_event(const Json& ev) {
  // Recorded first, so that events without a visual effect are kept too.
  _events.push_back(ev);
  const std::string e = engine::str_of(ev, "e");
  if (e == "goal") _flash_center("GOL!", Color::hex("ffd23f"));
  if (e == "elim" && _screen) {
    // A burst where the runner was last seen.
    const Json& match = _screen->match_info();
    // Roster entry i and view i are taken as the same runner, so the loop ends with the shorter of
    // the two lists. An id that is not in the roster gives no burst.
    const std::string id = engine::str_of(ev, "id");
    if (match.contains("roster") && match["roster"].is_array())
      for (size_t i = 0; i < match["roster"].size() && i < _screen->views().size(); ++i)
        if (match["roster"][i].is_object() && engine::str_of(match["roster"][i], "id") == id)
          _burst(_screen->views()[i]->position, Color::hex("ff6a5a"));
  }
}

void PlainMatchDrawing::_flash_center(const std::string& text, const Color& color) {
  // The text is recorded even before build has made the label. With a label, a new flash replaces
  // the one showing and starts the full time again.
  _flashes.push_back(text);
  if (!_flash) return;
  _flash->set_text(text);
  _flash->add_theme_color_override("font_color", color);
  _flash->set_visible(true);
  _flash_left = FLASH_S;
}

void PlainMatchDrawing::_toast(const std::string& text) {
  // Works like the centre flash: recorded in any case, and a newer toast takes over the label and
  // its countdown.
  _toasts.push_back(text);
  if (!_toast_label) return;
  _toast_label->set_text(text);
  _toast_label->set_visible(true);
  _toast_left = TOAST_S;
}

void PlainMatchDrawing::_burst(Vec2 world, const Color& color) {
  for (int i = 0; i < SPARKS_PER_BURST; ++i) {
    // Ten directions 36 degrees apart, the first to the right. The sparks start 46 px above the
    // given point, as a runner's position is at its feet, and leave at 260 px/s with 0.6 s to
    // live.
    const double a = i * engine::TAU / SPARKS_PER_BURST;
    _sparks.push_back({world + Vec2(0, -46), Vec2(std::cos(a), std::sin(a)) * 260, color, 0.6});
  }
}

void PlainMatchDrawing::_show_result(const Json& result) {
  if (!_screen) return;
  std::string text = TEXT_RESULT;
  std::vector<std::pair<int64_t, std::string>> rows;
  // When there is no array of names, an empty one stands in and its life is extended by the
  // reference, so the loop below needs no special case.
  const Json& names =
      result.contains("names") && result["names"].is_array() ? result["names"] : Json::array();
  if (result.contains("results") && result["results"].is_array())
    for (const Json& r : result["results"]) {
      if (!r.is_object()) continue;
      // The id is the fallback text for a runner that has no entry in names.
      std::string name = engine::str_of(r, "id");
      for (const Json& n : names)
        if (n.is_object() && engine::str_of(n, "id") == name) name = engine::str_of(n, "name");
      rows.emplace_back(engine::int_of(r, "place"), name);
    }
  // Pairs sort by place first and by name second, so runners sharing a place are listed
  // alphabetically whatever order the results came in.
  std::sort(rows.begin(), rows.end());
  for (const auto& [place, name] : rows) text += "\n" + std::to_string(place) + ". " + name;
  _result_text = text;
  engine::Control* hud = _screen->hud_layer();
  _panel = hud->make_child<engine::PanelContainer>("ResultPanel");
  auto box = std::make_shared<engine::StyleBoxFlat>();
  box->bg_color = Color(0.12, 0.08, 0.25, 0.92);
  box->set_corner_radius_all(18);
  box->set_content_margins(28, 20, 28, 20);
  _panel->add_theme_stylebox_override("panel", box);
  _panel->set_anchors_preset(engine::LayoutPreset::Center);
  auto* col = _panel->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 14);
  auto* label = col->make_child<engine::Label>(text, "ResultText");
  label->add_theme_font_size_override("font_size", 26);
  label->add_theme_color_override("font_color", Color(1, 1, 1, 1));
  _back = col->make_child<engine::Button>(TEXT_BACK, "BackToParty");
  _back->pressed.connect(hud, [this] { _screen->leave(); });
  // Takes a flash that is still showing off the screen so that it does not overlap the result
  // panel.
  _flash->set_visible(false);
}

void PlainMatchDrawing::update_particles(double delta) {
  for (Spark& s : _sparks) {
    // The spark moves with its old speed before gravity of 900 px/s² changes it. One thrown
    // straight up at 260 px/s turns after about 0.29 s, halfway through its life.
    s.at = s.at + s.v * delta;
    s.v = s.v + Vec2(0, 900) * delta;
    s.life -= delta;
  }
  // Removed in the same step in which life runs out, so redraw_effects does not work out a
  // negative alpha.
  std::erase_if(_sparks, [](const Spark& s) { return s.life <= 0; });
  _flash_left = std::max(0.0, _flash_left - delta);
  _toast_left = std::max(0.0, _toast_left - delta);
  // A non-null _flash implies a non-null _screen, since build sets both. While a result is shown,
  // this step leaves the label alone.
  if (_flash && _flash_left <= 0 && !_screen->result_shown()) _flash->set_visible(false);
  if (_toast_label && _toast_left <= 0) _toast_label->set_visible(false);
}

void PlainMatchDrawing::set_spectator_visible(bool on) {
  if (_next) _next->set_visible(on);
}

bool PlainMatchDrawing::spectator_visible() const {
  // False before build, when there is no button yet.
  return _next && _next->visible();
}

void PlainMatchDrawing::redraw_stage() {
  if (_stage) _stage->queue_redraw();
}

void PlainMatchDrawing::redraw_effects() {
  // The cast leaves a null pointer null, so the check after it covers a call before build. _fx
  // must hold a SparkLayer, which is what build puts there.
  auto* layer = static_cast<SparkLayer*>(_fx);
  if (!layer) return;
  layer->dots.clear();
  // Alpha is twice the life left, capped at 1: a spark is opaque until 0.5 s remain, then fades
  // evenly, with 0.25 s giving 0.5.
  for (const Spark& s : _sparks)
    layer->dots.emplace_back(s.at, s.c.with_alpha(std::min(1.0, s.life * 2)));
  layer->queue_redraw();
}

void PlainMatchDrawing::redraw_hud() {
  if (!_timer || !_screen) return;
  const Json& snap = _screen->latest();
  // Without a numeric time in the snapshot the clock shows the full match length.
  const double t =
      snap.contains("time") && snap["time"].is_number() ? snap["time"].get<double>() : 0.0;
  // Rounded up, so 0:00 appears only once the time is really used up, and held at 0 after that.
  // With a cap of 180 s and t = 59.2 the 120.8 s left become 121, shown as 2:01.
  const int left = std::max(0, static_cast<int>(std::ceil(_screen->arena().cap_s - t)));
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%d:%02d", left / 60, left % 60);
  _timer->set_text(_screen->arena().title + "  " + buf);
}

}  // namespace tumblo
