#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/canvas/node2d.hpp"
#include "engine/io/json.hpp"
#include "engine/math/rect2.hpp"

namespace tumblo::arena {

class ArenaManager;
class ArenaRunner;

/// Everything in a map that moves, strikes, carries, rewards or ends a run. The match steps it
/// once per tick, then lets it affect every runner in play; bots ask for its danger area.
class ObstacleBase : public engine::Node2D {
 public:
  using engine::Node2D::Node2D;

  ArenaManager* arena = nullptr;            ///< The match that built it (not owned).
  engine::Json cfg = engine::Json::object();  ///< The record it was built from.
  double t = 0;                             ///< Seconds of play since it was made.

  /// Keeps the record and the match and places the node at (x, y) tiles. Kinds extend it.
  virtual ObstacleBase* setup(const engine::Json& c, ArenaManager* a);
  /// Advances `t`. Kinds add their motion and timing.
  virtual void step(double delta) {
    t += delta;
    queue_redraw();
  }
  /// Applies the obstacle to one runner (nothing by default).
  virtual void affect(ArenaRunner& r) { (void)r; }
  /// Where it is dangerous now (world px); a zero size means nowhere.
  virtual engine::Rect2 danger_rect() const { return {}; }
  /// True for falling tiles (left out of some danger queries).
  virtual bool is_floor_tile() const { return false; }

  /// A number of the record, `def` when absent.
  double num(std::string_view key, double def = 0.0) const { return engine::num_of(cfg, key, def); }
  /// The runner's body centre: its position + (0, −46).
  static engine::Vec2 body(const ArenaRunner& r);
  /// Distance from `p` to the segment `a`-`b`.
  static double dist_to_segment(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b);
  /// Frees the obstacle at the end of the frame; the match's list drops it at its next pass.
  void free_self();
  /// True once free_self ran.
  bool gone() const { return _gone; }

 private:
  bool _gone = false;
};

/// The obstacle factory: makes the kind named by a record's `type`.
class ArenaObstacles {
 public:
  /// The obstacle of `c.type`, set up for match `a`; none for an unknown type.
  static std::unique_ptr<ObstacleBase> create(const engine::Json& c, ArenaManager* a);
};

}  // namespace tumblo::arena
