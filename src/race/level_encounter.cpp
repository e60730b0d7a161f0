/*
 * Runs a level's hazards: a chasing monster, a swinging ball or a timed jet. configure must come
 * before the node enters the tree, because enter_tree reads the record to decide whether a monster
 * view is needed, then calls reset. Each physics step advances the clock and hands the runner's
 * box to the routine for that kind, which moves the piece, tests contact and reports to the game.
 * The flags set there, such as warning, hot and spent, tell draw what to show.
 */
#include "src/race/level_encounter.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/canvas/node2d.hpp"
#include "engine/math/math_util.hpp"
#include "src/level/level_data.hpp"
#include "src/race/race_game.hpp"
#include "src/race/ruvu_player.hpp"

namespace tumblo {

using engine::Color;
using engine::Rect2;
using engine::Vec2;

namespace {
constexpr const char* MSG_WAKE = "Monster bangun! Terus lari atau injak kepalanya.";
constexpr const char* MSG_STOMPED = "Kena! Jalannya aman lagi.";
constexpr const char* MSG_PURSUER = "Monster menyusul! Lari atau injak dari atas.";
constexpr const char* MSG_PENDULUM = "Tunggu bandul lewat, lalu seberangi bawahnya.";
constexpr const char* MSG_GEYSER = "Semburan menyala setelah lampu berkedip. Tunggu reda.";
constexpr double WAKE_TOAST = 3.5;
constexpr double CLIMB_SPEED = 75;
constexpr double STOMP_FALL = 70;
constexpr double STOMP_BOUNCE = -490;
constexpr double LOST_DEPTH = 740;
constexpr double PURSUER_W = 48, PURSUER_H = 46;
constexpr double SWING = 0.9, SWING_RATE = 1.65;
constexpr double BALL_REACH = 19;
constexpr double GEYSER_CYCLE = 4.4, GEYSER_QUIET = 2.3, GEYSER_HOT = 3.2;
const Color GOLD = Color::hex("ffd28a");
const Color DARK = Color::hex("263b4b");

double toward(double from, double to, double step) {
  // Landing exactly on the target when it lies within one step prevents overshoot and jitter: from
  // 0 towards 2 with step 3 gives 2, not 3.
  if (std::abs(to - from) <= step) return to;
  return from + (to > from ? step : -step);
}
}  // namespace

LevelEncounter::LevelEncounter(std::string name) : Node2D(std::move(name)) {}

void LevelEncounter::configure(const engine::Json& rec, RaceGame* run) {
  // Anything but an object becomes an empty one, so the record is built from its defaults.
  info = rec.is_object() ? rec : engine::Json::object();
  game = run;
  record = EncounterRecord::from_json(info);
  kind = record.kind_text;
  origin = Vec2(record.x, record.y);
  position = origin;
}

void LevelEncounter::enter_tree() {
  Node2D::enter_tree();
  // The null check keeps a node that re-enters the tree from building a second view and sprite.
  if (record.kind == EncounterKind::Pursuer && !_view) {
    std::unique_ptr<MonsterView> v =
        view_factory ? view_factory() : std::make_unique<MonsterView>();
    _view = add_child(std::move(v));
    int world = game ? std::clamp(level_world(game->current), 0, 4) : 0;
    _view->setup(world);
    _view->msaa = engine::Msaa::Off;
    _view->update_mode = engine::UpdateMode::Disabled;
    _view->request_render();
    _sprite = make_child<engine::Sprite2D>("MonsterSprite");
    _sprite->set_texture(_view->texture());
    _sprite->scale = Vec2(SPRITE_SCALE, SPRITE_SCALE);
  }
  reset();
}

void LevelEncounter::reset() {
  position = origin;
  t = phase = 0;
  armed = spent = warning = hot = false;
  visual_clock = 0;
  // Same formula as the swing step at t = 0, so the ball is already in place before the first
  // step.
  bob = record.kind == EncounterKind::Pendulum
            ? Vec2(PENDULUM_LENGTH * std::sin(SWING * std::sin(record.phase)),
                   PENDULUM_LENGTH * std::cos(SWING * std::sin(record.phase)))
            : Vec2();
  if (_sprite) {
    _sprite->set_visible(true);
    _sprite->modulate.a = 1;
  }
  queue_redraw();
}

Rect2 LevelEncounter::piece_rect() const {
  switch (record.kind) {
    case EncounterKind::Pursuer:
      return Rect2(position.x - PURSUER_W / 2, position.y - PURSUER_H / 2, PURSUER_W, PURSUER_H);
    case EncounterKind::Pendulum:
      return Rect2(position.x + bob.x - 27, position.y + bob.y - 27, 54, 54);
    default:
      // The jet rises from the node, its bottom edge at position.y. The rectangle is the same
      // whether or not the jet is on; the step checks hot separately.
      return Rect2(position.x - GEYSER_JET_W / 2, position.y - GEYSER_JET_H, GEYSER_JET_W,
                   GEYSER_JET_H);
  }
}

void LevelEncounter::physics_process(double dt) {
  // The clock stops along with play, so a pause or a frozen runner does not use up a warning or
  // shift a cycle.
  if (!game || !game->playing || game->paused || !game->player || game->player->frozen) return;
  RuvuPlayer* p = game->player;
  t += dt;
  Vec2 feet = p->global_position();
  Rect2 box = p->runner_box();
  switch (record.kind) {
    case EncounterKind::Pursuer:
      _step_pursuer(dt, box, feet);
      break;
    case EncounterKind::Pendulum:
      _step_pendulum(box);
      break;
    case EncounterKind::Geyser:
      _step_geyser(box);
      break;
    default:
      break;
  }
  if (std::abs(feet.x - position.x) < REDRAW_RANGE) queue_redraw();
}

void LevelEncounter::_step_pursuer(double dt, const Rect2& box, Vec2 feet) {
  RuvuPlayer* p = game->player;
  if (_view) {
    visual_clock += dt;
    const double frame = 1.0 / MONSTER_FPS;
    if (spent || std::abs(feet.x - position.x) >= RENDER_RANGE) {
      _view->update_mode = engine::UpdateMode::Disabled;
    } else if (visual_clock >= frame - 0.0001) {
      _view->pose(t, armed, feet.x - position.x < 0 ? -1 : 1);
      _view->request_render();
      ++monster_renders;
      // Drops whole frames that piled up while the runner was out of range, so coming back costs
      // one render rather than a run of them.
      visual_clock = std::fmod(visual_clock, frame);
    }
  }
  if (spent) return;
  if (!armed && feet.x > record.trigger_x && feet.x < record.end_x) {
    armed = true;
    phase = 0;
    game->toast(MSG_WAKE, WAKE_TOAST);
    game->sound("trap");
  }
  if (!armed) return;
  phase += dt;
  warning = phase < WAKE_WARNING;
  // Returning here skips both the movement and the contact test, so touching the monster during
  // the 1.2 s warning does no harm.
  if (warning) return;
  position.x = toward(position.x, feet.x, record.speed * dt);
  // Aims 28 px above the feet, at the runner's body, with its own vertical speed limit.
  position.y = toward(position.y, feet.y - 28, CLIMB_SPEED * dt);
  if (box.intersects(piece_rect())) {
    // Y grows downwards, so a stomp needs a fall faster than 70 and feet more than 3 px above the
    // monster's centre. With the centre at 300, feet at 296 stomp and feet at 298 are a kill.
    if (p->velocity.y > STOMP_FALL && feet.y < position.y - 3) {
      spent = true;
      if (_sprite) _sprite->set_visible(false);
      game->stomp(position);
      p->velocity.y = STOMP_BOUNCE;
      game->burst(position, Color::hex("f9cf83"));
      game->sound("trap");
      game->toast(MSG_STOMPED);
    } else {
      game->kill_player(MSG_PURSUER);
    }
    return;
  }
  // Passing the end point or sinking too deep ends the chase for good until reset. The sprite is
  // faded here, not hidden as after a stomp.
  if (feet.x > record.end_x || position.y > LOST_DEPTH) {
    spent = true;
    if (_sprite) _sprite->modulate.a = 0.25;
  }
}

void LevelEncounter::_step_pendulum(const Rect2& box) {
  // The angle stays within 0.9 rad either side of straight down, and a full swing takes about 3.8
  // s (2π / 1.65).
  double angle = SWING * std::sin(SWING_RATE * t + record.phase);
  bob = Vec2(PENDULUM_LENGTH * std::sin(angle), PENDULUM_LENGTH * std::cos(angle));
  // Growing the box and testing the ball's centre gives a reach of 19 px, less than the drawn
  // radius of 27, so grazing the rim does not kill.
  if (box.grow(BALL_REACH).has_point(position + bob)) game->kill_player(MSG_PENDULUM);
}

void LevelEncounter::_step_geyser(const Rect2& box) {
  // Each 4.4 s cycle is quiet until 2.3, warns until 3.2 and is hot for the remaining 1.2 s. The
  // positive modulo also handles negative phases: -1 at t = 0 gives 3.4, already hot.
  double c = engine::fposmod(t + record.phase, GEYSER_CYCLE);
  warning = c >= GEYSER_QUIET && c < GEYSER_HOT;
  hot = c >= GEYSER_HOT;
  if (hot && box.intersects(piece_rect())) game->kill_player(MSG_GEYSER);
}

void LevelEncounter::draw() {
  if (record.kind == EncounterKind::Pursuer) {
    if (spent) return;
    // Flattens the circle into a ground shadow. The transform has to be put back before the
    // warning sign, or that would be squashed too.
    draw_set_transform(Vec2(0, 29), 0, Vec2(1, 0.2));
    draw_circle(Vec2(), 26, Color(0.03, 0.08, 0.12, 0.3));
    draw_set_transform(Vec2(), 0, Vec2(1, 1));
    if (warning) {
      draw_circle(Vec2(0, -49), 17, GOLD);
      draw_line(Vec2(0, -59), Vec2(0, -49), DARK, 4);
      draw_circle(Vec2(0, -42), 2.5, DARK);
    }
    return;
  }
  if (record.kind == EncounterKind::Pendulum) {
    draw_line(Vec2(), bob, Color::hex("bac4b8"), 7);
    for (int i = 0; i < 9; ++i) draw_circle(bob * (i / 9.0), 4, Color::hex("52727b"));
    draw_circle(Vec2(), 14, DARK);
    draw_circle(Vec2(), 7, GOLD);
    draw_circle(bob + Vec2(3, 5), 29, Color(0.03, 0.06, 0.1, 0.35));
    draw_circle(bob, 27, Color::hex("b47b63"));
    draw_circle(bob - Vec2(5, 5), 20, Color::hex("dca27e"));
    draw_arc(bob, 21, -0.95 * engine::PI, -0.15 * engine::PI, 12, GOLD, 4);
    draw_circle(bob, 8, DARK);
    return;
  }
  // Unknown kinds also end up here; their warning and hot flags stay false, so they show the base
  // with its calm lamp.
  draw_rect(Rect2(-37, -5, 74, 20), DARK);
  draw_rect(Rect2(-29, -4, 58, 8), Color::hex("ae8970"));
  for (double x : {-21.0, -7.0, 7.0, 21.0}) draw_line(Vec2(x, -3), Vec2(x, 6), DARK, 4);
  draw_circle(Vec2(-43, 0), 6, warning || hot ? Color::hex("ef9970") : Color::hex("9acbaf"));
  if (warning)
    for (int i = 0; i < 3; ++i)
      draw_circle(Vec2(13 * std::sin(12 * t + i), -15 - 17 * i), 7 + 3 * i,
                  Color(0.98, 0.78, 0.5, 0.35));
  if (hot)
    for (int i = 0; i < 7; ++i) {
      // Blobs stack 20 px apart and shrink upwards, from radius 25 at y -12 to 14.2 at y -132.
      double y = -12 - 20 * i;
      draw_circle(Vec2(8 * std::sin(18 * t + i), y), 25 - 1.8 * i, Color::hex("ef9c60"));
      draw_circle(Vec2(7 * std::sin(18 * t + i), y), 15 - i, Color::hex("ffe1a2"));
    }
}

}  // namespace tumblo
