#pragma once

#include <string>
#include <vector>

#include "engine/physics2d/physics_body2d.hpp"
#include "src/arena/match/obstacle_base.hpp"

namespace tumblo::arena {

/// A pendulum hammer hanging from its pivot.
class SwingHammer : public ObstacleBase {
 public:
  void draw() override;
  using ObstacleBase::ObstacleBase;
  engine::Vec2 tip;      ///< World position of the head.
  engine::Vec2 tip_vel;  ///< Its velocity (px/s).
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
  engine::Rect2 danger_rect() const override;
  /// The swing angle at time `at` (radians; 0 hangs straight down).
  double angle_at(double at) const;
};

/// A bar turning round its hub.
class RotatingBar : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  engine::Vec2 a0, a1;  ///< World positions of the two ends.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
  engine::Rect2 danger_rect() const override;
};

/// A solid platform easing between two ends; runners ride it.
class MovingPlatform : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  engine::Vec2 from, to;                     ///< World positions of the ends.
  engine::AnimatableBody2D* body = nullptr;  ///< The moving solid body.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  /// Where the body stands at time `at`; at `from` when the period is 0 or less.
  engine::Vec2 position_at(double at) const;
};

/// A static belt whose surface carries runners along x.
class Conveyor : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  engine::StaticBody2D* body = nullptr;  ///< The belt's solid body.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
};

/// A vent that blows runners upward during the first `active` seconds of every period.
class SteamVent : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  bool active = false;  ///< Blowing now.
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
};

/// Spikes raised during the first `up` seconds of every period.
class SpikeTrap : public ObstacleBase {
 public:
  void draw() override;
  using ObstacleBase::ObstacleBase;
  bool up = false;    ///< Raised.
  bool warn = false;  ///< Warning before rising.
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
  engine::Rect2 danger_rect() const override;
};

/// A beam firing `on` seconds, then off for `off`, with a warning flicker.
class Laser : public ObstacleBase {
 public:
  void draw() override;
  using ObstacleBase::ObstacleBase;
  bool on = false;    ///< Firing.
  bool warn = false;  ///< Warning flicker.
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
  engine::Rect2 danger_rect() const override;
};

/// A gun firing balls on a parabola at random targets on row 7.
class Cannon : public ObstacleBase {
 public:
  void draw() override;
  using ObstacleBase::ObstacleBase;
  /// One ball in flight.
  struct Ball {
    engine::Vec2 pos, vel, target;  ///< World position, velocity and target.
  };
  double fire_clock = 0;     ///< Seconds to the next shot.
  std::vector<Ball> balls;   ///< Balls in flight.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
  engine::Rect2 danger_rect() const override;
  /// Fires one ball at `target`.
  void fire(engine::Vec2 target);
};

/// Releases balls that roll along x to `to_x`.
class Roller : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  std::vector<engine::Vec2> rolls;  ///< Positions of the rolling balls.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
  engine::Rect2 danger_rect() const override;
  /// Direction of travel (±1).
  double direction() const;
};

/// A pad that launches runners landing on it.
class BounceJelly : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  engine::Vec2 jelly_scale{1, 1};  ///< The squash shown.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
};

/// Sticky syrup: runners on it run at 45 %.
class Slime : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  void affect(ArenaRunner& r) override;
};

/// Water whose line counts across the whole map.
class Water : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void affect(ArenaRunner& r) override;
};

/// A flag each runner takes once; it moves the runner's respawn point.
class Checkpoint : public ObstacleBase {
 public:
  void draw() override;
  using ObstacleBase::ObstacleBase;
  std::vector<const ArenaRunner*> reached;  ///< Runners that took it.
  bool active_for_player = false;           ///< The player took it (flag raised).
  void affect(ArenaRunner& r) override;
};

/// The finish gate.
class Finish : public ObstacleBase {
 public:
  void draw() override;
  using ObstacleBase::ObstacleBase;
  void affect(ArenaRunner& r) override;
};

/// A door that a switch opens.
class Door : public ObstacleBase {
 public:
  void draw() override;
  using ObstacleBase::ObstacleBase;
  bool is_open = false;                  ///< Passable.
  engine::StaticBody2D* body = nullptr;  ///< The door's solid body.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  /// Opens or closes the door (nothing when already so).
  void set_open(bool v);
  /// True while closed.
  bool is_blocking() const { return !is_open; }
};

/// A floor button that holds its door open for `open_time` after the last runner leaves it.
class Switch : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  double open_left = 0;  ///< Seconds the door stays open.
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
};

/// A crate that dashes, kicks and cannon balls break once.
class BreakableBox : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  bool broken = false;                   ///< Smashed.
  engine::StaticBody2D* body = nullptr;  ///< Its solid body.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  /// Breaks the box once.
  void smash();
};

/// A box that gives a shield and refills the abilities, then rests 8 s.
class Powerup : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  double cooldown = 0;  ///< Seconds until it can be taken again.
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
};

/// A row of coins to pick up.
class Coins : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  std::vector<bool> taken;  ///< Per coin.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void affect(ArenaRunner& r) override;
  /// Centre of coin `i` in world px.
  engine::Vec2 coin_pos(size_t i) const;
};

}  // namespace tumblo::arena
