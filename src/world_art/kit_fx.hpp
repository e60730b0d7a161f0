#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/math/rng.hpp"
#include "engine/math/vec2.hpp"
#include "src/world_art/feedback_event.hpp"

namespace tumblo {

class WorldKit;

/// Kit-coloured particle bursts at the runner's moments in a campaign run with a texture kit.
class KitFx : public engine::Node2D {
 public:
  /// Most bits alive at once.
  static constexpr size_t MAX_BITS = 90;
  /// Kinds of bit.
  enum class Kind { Spark, Ring, Dust, Shard, Flash };
  /// One bit.
  struct Bit {
    engine::Vec2 p;    ///< Position (world px).
    engine::Vec2 v;    ///< Velocity (px/s).
    double life = 0;   ///< Seconds left.
    double max = 1;    ///< Life at birth.
    Kind kind = Kind::Spark;  ///< Kind.
    double g = 0;      ///< Gravity (px/s², negative pulls up).
    double s = 1;      ///< Size (px).
    double rot = 0;    ///< Turn (radians).
  };

  /// A fresh instance with the defaults.
  KitFx();
  /// Stores the kit; answers itself.
  KitFx& setup(std::shared_ptr<const WorldKit> kit);
  /// Spawns the burst of `event` at `point` with the settings' effects level and reduced motion.
  void emit(engine::Vec2 point, FeedbackEvent event);
  /// Spawns the burst of `event` at effects `level`; `calm` under reduced motion.
  void spawn(engine::Vec2 point, FeedbackEvent event, int level, bool calm);
  /// Moves and ages the bits by `dt` seconds, dropping the dead.
  void step(double dt);
  /// The live bits, oldest first.
  const std::vector<Bit>& bits() const { return _bits; }

  /// The per-frame step.
  void process(double dt) override;
  /// Paints into the draw list.
  void draw() override;

 private:
  std::shared_ptr<const WorldKit> _kit;
  std::vector<Bit> _bits;
  engine::Rng _rng;
};

}  // namespace tumblo
