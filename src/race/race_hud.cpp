#include "src/race/race_hud.hpp"

#include <array>
#include <cmath>

#include "src/core/progress_store.hpp"
#include "src/race/race_game.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"

#include "engine/core/scene_tree.hpp"

namespace tumblo {

namespace {
constexpr double engine_tau() {
  return 6.283185307179586;
}
}  // namespace

RaceHud::RaceHud(std::string name) : Node2D(std::move(name)) {}

void RaceHud::countdown(double delay) {
  _count_total = delay;
  _count = 0;
  _countdown_text = "SIAP?";
}

void RaceHud::process(double dt) {
  if (_count < 0) return;
  _count += dt;
  if (_count >= _count_total * READY_SHARE && _countdown_text == "SIAP?") {
    _countdown_text = "MULAI!";
    if (game) game->begin();
  }
  if (_count >= _count_total) {
    _count = -1;
    _countdown_text.clear();
  }
}

void RaceHud::toast(const std::string& text, double seconds) {
  _toast = text;
  _toast_time = seconds;
  _toast_log.push_back(text);
}

void RaceHud::refresh() {
  ++_refreshes;
  if (!game) return;
  lives = game->lives;
  stars = game->stars;
  if (tree())
    if (GameState* gs = GameState::get(*tree())) {
      const engine::Json& c = gs->data()["coins"];
      coins = c.is_number_integer() ? c.get<int64_t>() : 0;
    }
}

void RaceHud::tick(double dt) {
  if (!game) return;
  for (TouchPad& p : _pads) {
    bool held = false;
    for (const auto& [id, action] : game->touch) held = held || action == p.action;
    if (held && !p.held) p.press_t = 0;
    p.held = held;
    p.press_t = std::min(1.0, p.press_t + 3.5 * dt);
  }
  queue_redraw();
}

void RaceHud::rebuild() {
  _pads.assign(3, TouchPad{});
  _pads[0].action = "left";
  _pads[1].action = "right";
  _pads[2].action = "jump";
  layout_controls();
  refresh();
}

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
  engine::Vec2 view = game ? game->view_size : engine::Vec2(1280, 720);
  double d = 140 * s, dj = 168 * s;
  double move_top = view.y - m - d, jump_top = view.y - m - dj;
  double left_x, right_x, jump_x;
  if (swap) {
    jump_x = m;
    left_x = view.x - m - 2.15 * d;
    right_x = view.x - m - d;
  } else {
    left_x = m;
    right_x = m + 1.15 * d;
    jump_x = view.x - m - dj;
  }
  _pads[0].centre = engine::Vec2(left_x + d / 2, move_top + d / 2);
  _pads[0].width = d;
  _pads[1].centre = engine::Vec2(right_x + d / 2, move_top + d / 2);
  _pads[1].width = d;
  _pads[2].centre = engine::Vec2(jump_x + dj / 2, jump_top + dj / 2);
  _pads[2].width = dj;
  queue_redraw();
}

void RaceHud::draw() {
  using engine::Color;
  using engine::Vec2;
  for (const TouchPad& p : _pads) {
    double r = p.width / 2 * (p.held ? 0.93 : 1.0);
    Vec2 c = p.centre;
    if (p.press_t < 1)
      draw_arc(c, r * (1 + 0.35 * p.press_t), 0, engine_tau(), 48,
               Color(1, 1, 1, 0.55 * (1 - p.press_t)), 4);
    draw_circle(c + Vec2(0, 5), r, Color(0.2, 0.12, 0.05, 0.25));
    bool jump = p.action == "jump";
    Color face = jump ? (p.held ? Color(0.55, 0.88, 0.4, 0.98) : Color(0.42, 0.76, 0.29, 0.72))
                      : (p.held ? Color(1, 0.86, 0.45, 0.95) : Color(1, 0.97, 0.9, 0.62));
    draw_circle(c, r, face);
    draw_arc(c, r - 2, 0, engine_tau(), 48, Color(1, 1, 1, 0.9), 3);
    double g = 0.55 * r;
    if (jump) {
      const std::array<Vec2, 3> head = {c + Vec2(0, -g), c + Vec2(0.85 * g, 0.2 * g),
                                        c + Vec2(-0.85 * g, 0.2 * g)};
      draw_colored_polygon(head, Color(1, 1, 1, 1));
      draw_rect(engine::Rect2(c.x - 0.35 * g, c.y + 0.2 * g, 0.7 * g, 0.6 * g), Color(1, 1, 1, 1));
    } else {
      double side = p.action == "left" ? -1 : 1;
      const std::array<Vec2, 3> tri = {c + Vec2(side * 0.75 * g, 0),
                                       c + Vec2(-side * 0.45 * g, -0.75 * g),
                                       c + Vec2(-side * 0.45 * g, 0.75 * g)};
      draw_colored_polygon(tri, Color::hex("4a3426"));
    }
  }
}
void RaceHud::show_pause() {
  _panel = "pause";
  for (TouchPad& p : _pads) p.held = false;
}
void RaceHud::show_game_over() {
  _panel = "game_over";
  refresh();
}
void RaceHud::show_result(const engine::Json& result) {
  _panel = "result";
  _result = result;
}
void RaceHud::hide_panels() {
  _panel.clear();
}
std::string RaceHud::control_at(engine::Vec2 point) const {
  std::string best;
  double best_ratio = 1.35;
  for (const TouchPad& p : _pads) {
    double ratio = point.distance_to(p.centre) / (p.width / 2);
    if (ratio <= best_ratio && (best.empty() || ratio < best_ratio)) {
      best = p.action;
      best_ratio = ratio;
    }
  }
  return best;
}

}  // namespace tumblo
