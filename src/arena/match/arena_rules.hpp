#pragma once

#include <string>
#include <vector>

#include "engine/physics2d/physics_body2d.hpp"
#include "src/arena/match/obstacle_base.hpp"

namespace tumblo::arena {

/// A floor tile that shakes, falls and may come back.
class FallingTile : public ObstacleBase {
 public:
  void draw() override;
  /// Tile states.
  enum class State { IDLE, SHAKE, FALL, GONE };
  using ObstacleBase::ObstacleBase;
  State state = State::IDLE;             ///< Current state.
  double timer = 0;                      ///< Seconds left in the state.
  std::string trigger = "step";          ///< "step", "rule" or "hit".
  double respawn = -1;                   ///< Seconds gone before returning (≤ 0 never).
  double dwell = 0;                      ///< Standing needed before it shakes.
  double stand_t = 0;                    ///< Standing credit.
  engine::StaticBody2D* body = nullptr;  ///< Its solid box.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
  engine::Rect2 danger_rect() const override;
  bool is_floor_tile() const override { return true; }
  /// Starts the shake when idle.
  void set_trigger();
  /// True when `r` stands on the tile.
  bool stands_on(const ArenaRunner& r) const;
  /// The picture's tint now: (1, 0.85, 0.8) once set off, fading over the last second of the fall.
  engine::Color tint() const;
};

/// A wall of blocks pushed across the floor.
class PushWall : public ObstacleBase {
 public:
  void draw() override;
  using ObstacleBase::ObstacleBase;
  double dir = 1;            ///< +1 moves right.
  double speed = 0;          ///< px/s.
  std::string pattern;       ///< One character per row from the floor up ("X" a block).
  std::vector<engine::Rect2> blocks;  ///< Block rectangles relative to the position.
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
  engine::Rect2 danger_rect() const override;
};

/// Lava rising to its cap.
class Lava : public ObstacleBase {
 public:
  void draw() override;
  using ObstacleBase::ObstacleBase;
  double level = 0;  ///< y of the surface (px).
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
  engine::Rect2 danger_rect() const override;
};

/// A magma column that warns, erupts and frees itself.
class Geyser : public ObstacleBase {
 public:
  void draw() override;
  using ObstacleBase::ObstacleBase;
  double warn = 0, active = 0, height = 0;  ///< Warning and eruption (s), column (tiles).
  ObstacleBase* setup(const engine::Json& c, ArenaManager* a) override;
  void step(double delta) override;
  void affect(ArenaRunner& r) override;
  engine::Rect2 danger_rect() const override;
  /// True while erupting.
  bool erupting() const { return warn < t && t < warn + active; }
  /// Opacity of the base: blinking at 0.4 + 0.6 |sin 14 t| during the warning, then opaque.
  double base_opacity() const;
};

}  // namespace tumblo::arena
