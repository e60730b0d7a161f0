#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/canvas/node2d.hpp"
#include "engine/io/json.hpp"
#include "src/level/encounter_record.hpp"
#include "src/stage/monster_view.hpp"
#include "src/race/race_piece.hpp"

namespace engine {
class Sprite2D;
}  // namespace engine

namespace tumblo {

class RaceGame;

/// One encounter of a level, built from its EncounterRecord: a pursuer (a winged monster that
/// wakes past a point and chases until outrun or stomped), a swinging pendulum or a geyser that
/// erupts on a cycle. Unknown kinds are a harmless geyser base.
class LevelEncounter : public engine::Node2D, public RacePiece {
 public:
  /// Encounters redraw while the runner is this close horizontally (px).
  static constexpr double REDRAW_RANGE = 1100;
  /// Monster renders per second at most.
  static constexpr double MONSTER_FPS = 30;
  /// The monster view renders only while the runner is closer than this (px).
  static constexpr double RENDER_RANGE = 850;
  /// Seconds an awake pursuer warns before it moves.
  static constexpr double WAKE_WARNING = 1.2;
  /// Scale of the monster sprite.
  static constexpr double SPRITE_SCALE = 0.58;

  /// An encounter (configure it before it enters the level).
  explicit LevelEncounter(std::string name = "Encounter");
  /// The run screen.
  RaceGame* game = nullptr;
  /// The record.
  engine::Json info = engine::Json::object();
  /// The record with its defaults.
  EncounterRecord record;
  /// The record's kind text ("pursuer" by default).
  std::string kind = "pursuer";
  /// The record's point; the node returns there on reset.
  engine::Vec2 origin;
  /// Clock since the last reset (s).
  double t = 0;
  /// Pursuer: time since waking (s).
  double phase = 0;
  /// Pursuer: awake.
  bool armed = false;
  /// Pursuer: stomped or left behind.
  bool spent = false;
  /// Pursuer waking up; geyser about to erupt.
  bool warning = false;
  /// Geyser erupting.
  bool hot = false;
  /// Pendulum: the ball relative to the pivot (px).
  engine::Vec2 bob;
  /// Pursuer: time since the last monster render (s).
  double visual_clock = 0;
  /// Pursuer: monster renders asked for so far.
  int monster_renders = 0;
  /// Makes the pursuer's monster view (null: a MonsterView).
  std::function<std::unique_ptr<MonsterView>()> view_factory;

  /// Keeps the record and the run screen, takes the kind and places the node at its point.
  void configure(const engine::Json& rec, RaceGame* run);
  /// Back to the origin with the clocks at 0, asleep, visible.
  void reset() override;
  /// The record's kind.
  std::string piece_kind() const override { return kind; }
  /// The pursuer's hit box, the geyser's jet or the pendulum ball's box (px).
  engine::Rect2 piece_rect() const override;
  /// The pursuer's monster view (null for other kinds).
  MonsterView* view() const { return _view; }
  /// The pursuer's sprite (null for other kinds).
  engine::Sprite2D* sprite() const { return _sprite; }

  void enter_tree() override;
  void physics_process(double dt) override;
  void draw() override;

 private:
  void _step_pursuer(double dt, const engine::Rect2& box, engine::Vec2 feet);
  void _step_pendulum(const engine::Rect2& box);
  void _step_geyser(const engine::Rect2& box);
  MonsterView* _view = nullptr;
  engine::Sprite2D* _sprite = nullptr;
};

}  // namespace tumblo
