#include "src/race/race_hud.hpp"

#include "src/core/progress_store.hpp"
#include "src/race/race_game.hpp"
#include "src/services/game_state.hpp"

#include "engine/core/scene_tree.hpp"

namespace tumblo {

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

void RaceHud::tick(double dt) { (void)dt; }
void RaceHud::rebuild() { refresh(); }
void RaceHud::layout_controls() {}
void RaceHud::show_pause() { _panel = "pause"; }
void RaceHud::show_game_over() {
  _panel = "game_over";
  refresh();
}
void RaceHud::show_result(const engine::Json& result) {
  _panel = "result";
  _result = result;
}
void RaceHud::hide_panels() { _panel.clear(); }
std::string RaceHud::control_at(engine::Vec2 point) const {
  (void)point;
  return "";
}

}  // namespace tumblo
