#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/control.hpp"

namespace tumblo {

/// Hearts and sparkles thrown up from a point when the hero is tapped; frees itself after LIFE.
class TapBurst : public engine::Control {
 public:
  /// Seconds the burst lives.
  static constexpr double LIFE = 0.9;
  /// Bits thrown, and under reduced motion.
  static constexpr int BITS = 10;
  /// Bits thrown under reduced motion.
  static constexpr int BITS_REDUCED = 5;

  /// One bit: its direction, speed and size.
  struct Bit {
    double angle;  ///< Radians, upper half (y down).
    double speed;  ///< px per second of life.
    double size;   ///< Scale 0.8 … 1.3.
  };

  /// A burst of `count` bits from a generator seeded with `seed`, centred on the control's
  /// position.
  TapBurst(int count, uint64_t seed);
  /// The bits.
  const std::vector<Bit>& bits() const { return _bits; }
  /// Seconds since the start.
  double elapsed() const { return _t; }
  /// Position of bit i at the current time, px from the centre.
  engine::Vec2 offset_of(size_t i) const;

  void process(double dt) override;
  void draw() override;

 private:
  std::vector<Bit> _bits;
  double _t = 0.0;
};

}  // namespace tumblo
