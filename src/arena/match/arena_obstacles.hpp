#pragma once

#include <string>
#include <vector>

#include "engine/core/weak_ref.hpp"
#include "engine/physics2d/physics_body2d.hpp"
#include "src/arena/match/arena_art.hpp"
#include "src/arena/match/obstacle_base.hpp"

namespace tumblo::arena {

/// Draw layers of the world (z index): runners use RUNNER_Z and RUNNER_Z + 1 (the player).
inline constexpr int SLIME_Z = 1, RUNNER_Z = 9, PUSH_WALL_Z = 11, BALL_Z = 12, LAVA_Z = 13,
                     GEYSER_Z = 13, WATER_Z = 14;

/// A spinning ball picture in the world (cannon and roller balls).
class BallPicture : public ArenaPicture {
 public:
  using ArenaPicture::ArenaPicture;
  /// Turn rate (rad/s; negative turns anticlockwise).
  double spin = 0;
  /// Advances the turn by `delta` seconds.
  void turn(double delta) { rotation += spin * delta; }
};

/// Where a cannon ball will land: a shrinking ring and a cross, drawn every frame.
class TargetMarker : public engine::Node2D {
 public:
  using engine::Node2D::Node2D;
  /// Seconds until the ball lands.
  double life = 1;
  /// Age (s).
  double tt = 0;
  /// Ring radius now (px): 70 shrinking to 34 over `life`.
  double radius() const;
  /// Ring opacity now: 0.4 rising to 0.9 over `life`.
  double opacity() const;
  void process(double delta) override;
  void draw() override;
};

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
  bool hint = false;    ///< Not blowing, in the last 15 % of the period: the steam shows faintly.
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
    engine::Vec2 pos, vel, target;         ///< World position, velocity and target.
    engine::WeakRef<BallPicture> picture;  ///< Its picture in the world (none without).
    engine::WeakRef<TargetMarker> marker;  ///< Its target marker (none without a world).
  };
  /// Seconds the gun takes to return from its squash.
  static constexpr double SQUASH_TIME = 0.25;
  double fire_clock = 0;     ///< Seconds to the next shot.
  double squash_left = 0;    ///< Seconds left of the gun's squash after a shot.
  std::vector<Ball> balls;   ///< Balls in flight.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
  engine::Rect2 danger_rect() const override;
  /// Fires one ball at `target`.
  void fire(engine::Vec2 target);
  /// The gun's scale now: (1.15, 0.9) right after a shot, back to 1 over SQUASH_TIME.
  engine::Vec2 gun_scale() const;
};

/// Releases balls that roll along x to `to_x`.
class Roller : public ObstacleBase {
 public:
  using ObstacleBase::ObstacleBase;
  void draw() override;
  std::vector<engine::Vec2> rolls;  ///< Positions of the rolling balls.
  std::vector<engine::WeakRef<BallPicture>> roll_pictures;  ///< Their pictures (or none).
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
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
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
  /// Seconds the picture takes to slide open or shut.
  static constexpr double SLIDE_TIME = 0.25;
  bool is_open = false;                  ///< Passable.
  double slide = 0;                      ///< Picture between shut (0) and open (1).
  engine::StaticBody2D* body = nullptr;  ///< The door's solid body.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  /// Centre y of the picture now (px): −0.5 H shut, −1.6 H open.
  double picture_centre() const;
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
  double broken_t = 0;                   ///< Seconds since it was smashed.
  engine::StaticBody2D* body = nullptr;  ///< Its solid body.
  /// Opacity of the picture: 1, fading over 0.4 s from 1.0 s after the smash.
  double opacity() const;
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
  /// True while the box is shown (no cooldown).
  bool shown() const { return cooldown <= 0; }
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
  /// Horizontal scale of coin `i` now (its spin).
  double coin_scale_x(size_t i) const;
};

}  // namespace tumblo::arena
