#pragma once

#include <string>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/io/json.hpp"
#include "engine/physics2d/physics_body2d.hpp"
#include "src/race/race_piece.hpp"

namespace tumblo {

class RaceGame;

/// One trap of a level, built from its TrapRecord: spikes that wake, vanishing and revealed
/// platforms, a moving block, zones, springs, teleports, saws, falling ceilings, disguised
/// enemies, a chasing wall and a timed door. Unknown kinds act as hidden spikes.
class LevelTrap : public engine::Node2D, public RacePiece {
 public:
  /// Horizontal distance from the starting centre at which the runner is near (px).
  static constexpr double NEAR_RANGE = 145.0;
  /// The trap redraws while the runner is this close horizontally (px).
  static constexpr double REDRAW_RANGE = 1100.0;

  /// A trap (configure it before it enters the level).
  explicit LevelTrap(std::string name = "LevelTrap");

  /// The run screen.
  RaceGame* game = nullptr;
  /// The record.
  engine::Json info = engine::Json::object();
  /// The record's kind ("hidden_spike" by default).
  std::string kind = "hidden_spike";
  /// Rectangle size (px).
  engine::Vec2 size{64, 32};
  /// The record's point; the trap returns there on reset.
  engine::Vec2 origin;
  /// Clock since the last reset, teleport or launch (s).
  double t = 0;
  /// Time since arming (s).
  double phase = 0;
  /// Set off.
  bool armed = false;
  /// Used up, or (by kind) cooling or open.
  bool spent = false;
  /// The warning sign is shown.
  bool warning = false;
  /// How long the runner has stood still near a reveal platform (s).
  double still_time = 0;
  /// A challenge fake finish has armed its partners.
  bool challenge_sent = false;
  /// One bullet of a shooter (px, px/s, s).
  struct Bullet {
    engine::Vec2 p;  ///< Position.
    engine::Vec2 v;  ///< Velocity.
    double life;     ///< Time left.
  };
  /// A shooter's bullets.
  std::vector<Bullet> bullets;
  /// Bullets fired since arming.
  int shots = 0;
  /// Boss hit points.
  int hp = 3;
  /// Boss invincibility left (s).
  double invincible = 0;

  /// Keeps the record and the run screen, places the trap at the record's point.
  void configure(const engine::Json& record, RaceGame* run);
  /// Sets the trap off once until its next reset.
  void activate();
  /// The solid body of the four solid kinds (null for the others).
  engine::PhysicsBody2D* body() const { return _body; }
  /// True while the spikes (or the deadly part) would kill.
  bool hot() const;
  /// The trap's rectangle now (world px).
  engine::Rect2 rect() const { return engine::Rect2(position, size); }

  void reset() override;
  void on_collect(const std::string& collected, int index) override;
  std::string piece_kind() const override { return kind; }
  engine::Rect2 piece_rect() const override { return rect(); }
  void set_hp(int v) override { hp = v; }

  void enter_tree() override;
  void physics_process(double dt) override;
  void draw() override;

 private:
  double num(const char* key, double def) const;
  std::string text(const char* key, const std::string& def) const;
  bool spike_family() const;
  void kill(const std::string& message);
  void step_spikes(double dt, const engine::Rect2& box);
  void step_enemy(double dt, const engine::Rect2& box, engine::Vec2 feet);
  void step_boss(const engine::Rect2& box);
  engine::Rect2 boss_zone(int i) const;

  engine::PhysicsBody2D* _body = nullptr;
};

}  // namespace tumblo
