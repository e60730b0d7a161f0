/*
 * Turns the match's goal point and world queries into the axis, jump and ability calls of one
 * runner. think() runs on each step but only counts clocks down; when the decision clock runs out,
 * _decide() picks a goal, checks for danger, pits, walls and stalling, and writes the input, which
 * then stands until the next decision. _abilities() follows with the chosen direction. Chance
 * comes from the match's random source when the runner has an arena, so that source also drives
 * the bots' mistakes.
 */
#include "src/arena/match/arena_bot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/math_util.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/match/arena_runner.hpp"

namespace tumblo::arena {

using engine::Rect2;
using engine::Vec2;

namespace {
// Within this x distance the bot counts as at its goal (px).
constexpr double AT_GOAL = 26;
// Survival: no ground this far below the look-ahead point means a pit (px).
constexpr double PIT_DEPTH = 700;
// Reach of a launch point when stalled (px).
constexpr double STALL_REACH = 700;
}  // namespace

ArenaBot::ArenaBot(ArenaRunner* runner, BotProfile profile) : _r(runner), _p(profile) {
  _clock = std::max(0.0, _p.reaction) * _rand();
  if (_r) {
    _last_x = _r->position.x;
    _goal = _r->position;
  }
}

double ArenaBot::_rand() {
  return _r && _r->arena ? _r->arena->random().randf() : ArenaData::rng().randf();
}

void ArenaBot::think(double delta) {
  if (!_r || !_r->arena) return;
  // The hold is counted on each step, not per decision, so a jump is released on time even when
  // the reaction time is long.
  if (_hold > 0) {
    _hold -= delta;
    _r->jump_held = _hold > 0;
  }
  _mistake_left = std::max(0.0, _mistake_left - delta);
  _clock -= delta;
  if (_clock > 0) return;
  // The factor lies between 0.7 and 1.3: a reaction of 0.2 s gives the next decision after 0.14 to
  // 0.26 s.
  const double f = 0.7 + 0.6 * _rand();
  _clock = std::max(0.0, _p.reaction) * f;
  _decide();
}

void ArenaBot::_jump(double hold) {
  // Half the mistake chance drops the jump altogether: a mistake value of 0.2 loses one jump in
  // ten.
  if (_rand() < _p.mistake * 0.5) return;
  _r->press_jump();
  _hold = hold;
  _r->jump_held = true;
}

void ArenaBot::_decide() {
  ArenaManager& m = *_r->arena;
  ++_decisions;
  const Vec2 pos = _r->position;
  const bool race = m.mode == "race";
  Vec2 goal = m.bot_goal(*_r);

  const Rect2 here = m.danger_in(Rect2(pos + Vec2(-50, -130), Vec2(100, 140)), true);
  const bool own_danger = here.size.x > 0 && here.size.y > 0;
  if (own_danger && _rand() > _p.mistake) {
    double away = engine::sign(pos.x - here.center().x);
    if (away == 0) away = _rand() < 0.5 ? -1 : 1;
    // Fleeing replaces the goal only when there is ground 160 px away on that side; otherwise the
    // mode's goal stands.
    if (m.ground_below(pos + Vec2(away * 160, -20), 400)) goal = Vec2(pos.x + away * 220, pos.y);
  }

  const double dx = goal.x - pos.x;
  double axis = std::abs(dx) < AT_GOAL ? 0 : engine::sign(dx);
  if (_mistake_left > 0) {
    axis = _mistake_axis;
  } else if (_rand() < _p.mistake * 0.25) {
    _mistake_left = MISTAKE_TIME;
    _mistake_axis = axis != 0 ? -axis : (_rand() < 0.5 ? -1 : 1);
  }

  // Stall time grows by one reaction time per decision that moved the runner under 6 px. With a
  // reaction of 0.25 s the fifth such decision in a row reaches 1.25 and passes the 1.0 limit
  // below.
  if (std::abs(pos.x - _last_x) < 6 && axis != 0)
    _stall += _p.reaction;
  else
    _stall = 0;
  _last_x = pos.x;

  bool wait = false;
  if (_r->is_on_floor() && axis != 0) {
    const Rect2 ahead(Vec2(axis > 0 ? pos.x + 30 : pos.x - 190, pos.y - 150), Vec2(160, 150));
    const Rect2 d = m.danger_in(ahead, false);
    if (d.size.x > 0 && d.size.y > 0) {
      const double near = std::abs(d.center().x - pos.x);
      // A low danger close by is jumped; a tall one, or one a little further off, is waited out.
      if (d.size.y < 190 && near < 150)
        _jump();
      else if (near < 210)
        wait = true;
    }
    // Survival looks further ahead at speed, since the input stays fixed until the next decision:
    // 400 px/s with a reaction of 0.3 s probes 170 px ahead.
    const double look = race ? 70 : std::max(70.0, std::abs(_r->velocity.x) * _p.reaction + 50);
    const Vec2 probe = pos + Vec2(axis * look, -20);
    const bool ground = m.ground_below(probe, 300);
    if (!race && !ground && !m.ground_below(probe, PIT_DEPTH) && !own_danger) {
      axis = 0;
      _stall = 0;  // standing at the edge by choice is no stall: a stall jump would go over it
    }
    // The axis is tested again because the pit check above may just have cleared it.
    if (!ground && axis != 0) {
      if (m.landing_reachable(pos, axis)) {
        _jump(0.4);
      } else if (auto l = m.nearest_launcher(pos)) {
        goal = *l;
        axis = std::abs(l->x - pos.x) < 20 ? 0 : engine::sign(l->x - pos.x);
      } else {
        wait = true;
      }
    }
    if (m.wall_ahead(pos, axis)) _jump(0.4);
    if (goal.y < pos.y - 90 && std::abs(dx) < 330) _jump(0.4);
    if (_stall > 1.0) {
      auto l = m.nearest_launcher(pos);
      if (l && std::abs(l->x - pos.x) <= STALL_REACH) {
        goal = *l;
        const double lx = std::abs(l->x - pos.x);
        axis = lx < 20 ? 0 : engine::sign(l->x - pos.x);
        if (lx < 170) _jump(0.3);
      } else {
        _jump(0.4);
      }
    }
  }
  _goal = goal;
  // Waiting clears only the written input; the abilities still get the direction the bot wants to
  // go.
  _r->input_axis = wait ? 0 : axis;
  if (_r->can_act()) _abilities(axis, dx);
}

void ArenaBot::_abilities(double axis, double dx) {
  ArenaManager& m = *_r->arena;
  const Vec2 pos = _r->position;
  const bool race = m.mode == "race";
  for (ArenaRunner* o : m.runners) {
    if (o == _r || !o->alive || o->finished) continue;
    const Vec2 d = o->position - pos;
    if (std::abs(d.x) < 130 && std::abs(d.y) < 70 && d.x * _r->facing > 0) {
      if (_rand() < _p.aggression * _p.ability_chance * (race ? 0.6 : 0.2)) _r->abilities.use("kick");
      break;
    }
  }
  const bool floor = _r->is_on_floor();
  if (race && floor && std::abs(dx) > 500 && m.ground_below(pos + Vec2(axis * 330, -20), 200) &&
      _rand() < 0.05 * _p.ability_chance)
    _r->abilities.use("dash");
  if (floor && _r->abilities.ready("banana")) {
    for (ArenaRunner* o : m.runners) {
      if (o == _r || !o->alive || o->finished) continue;
      const Vec2 d = o->position - pos;
      if (d.x * _r->facing < 0 && std::abs(d.x) > 60 && std::abs(d.x) < 260 && std::abs(d.y) < 40) {
        if (_rand() < _p.ability_chance * 0.35) _r->abilities.use("banana");
        break;
      }
    }
  }
  // A direction of 0 means no escape is needed; because it is tested first, no random number is
  // drawn in that case.
  if (const double dir = m.bot_escape_dash(*_r); dir != 0 && _rand() < _p.ability_chance) {
    _r->facing = dir;
    _r->abilities.use("dash");
  }
}

}  // namespace tumblo::arena
