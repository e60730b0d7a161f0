#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/control.hpp"

namespace tumblo {

/// The spin's burst of paper bits in the wheel's colours: thrown up from the control's position,
/// falling back and spinning, gone after LIFE seconds.
class SpinConfetti : public engine::Control {
 public:
  /// Seconds one burst lasts.
  static constexpr double LIFE = 2.2;
  /// One paper bit.
  struct Bit {
    engine::Vec2 pos, vel;  ///< px and px per second.
    double angle, spin;     ///< radians and radians per second.
    int color;              ///< Index into the wheel's colours.
  };
  /// An idle emitter named "Confetti".
  SpinConfetti();
  /// Bits per burst.
  int amount = 60;
  /// Throws a new burst of `amount` bits (seeded, so a burst is repeatable).
  void restart(uint64_t seed);
  /// True while bits are in the air.
  bool emitting() const { return _left > 0; }
  /// The bits in the air.
  const std::vector<Bit>& bits() const { return _bits; }

  void process(double dt) override;
  void draw() override;

 private:
  std::vector<Bit> _bits;
  double _left = 0.0;
};

}  // namespace tumblo
