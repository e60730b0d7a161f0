#pragma once

#include <cstdint>

namespace engine {

/// Seedable PCG32 (XSH-RR) generator; the same seed gives the same draws on every device and build.
class Rng {
 public:
  /// Default increment stream of the generator.
  static constexpr uint64_t DEFAULT_STREAM = 1442695040888963407ULL;

  /// A generator seeded with 0.
  Rng() { seed(0); }
  /// A generator seeded with `s`.
  explicit Rng(uint64_t s) { seed(s); }

  /// Restarts the sequence from seed `s`.
  void seed(uint64_t s);
  /// Current internal state (for saving and restoring a sequence).
  uint64_t state() const { return _state; }
  /// Restores a state read with state().
  void set_state(uint64_t st) { _state = st; }

  /// Uniform unsigned 32-bit integer.
  uint32_t randi();
  /// Uniform real in [0, 1] (both ends reachable).
  double randf();
  /// a + u × (b − a) with u = randf().
  double randf_range(double a, double b);
  /// Uniform integer in the closed range [a, b] (a > b swaps them).
  int64_t randi_range(int64_t a, int64_t b);

 private:
  uint64_t _state = 0;
  uint64_t _inc = DEFAULT_STREAM;
};

}  // namespace engine
