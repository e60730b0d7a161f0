/*
 * Advances a 64-bit linear congruential state and scrambles the old state into 32 output bits,
 * from which the real and ranged draws are built. Every draw moves the generator's state, so the
 * number and order of calls decide what later calls return.
 */
#include "engine/math/rng.hpp"

namespace engine {

void Rng::seed(uint64_t s) {
  // The increment must be odd for the state to run through its full period.
  _inc = DEFAULT_STREAM | 1ULL;
  _state = 0;
  randi();
  _state += s;
  randi();
}

uint32_t Rng::randi() {
  uint64_t old = _state;
  _state = old * 6364136223846793005ULL + _inc;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a left shift by 32, undefined for 32 bits, into 0 when rot is 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::randf() { return static_cast<double>(randi()) / 4294967295.0; }

double Rng::randf_range(double a, double b) {
  double u = randf();
  double span = b - a;
  double scaled = u * span;  // kept as two operations: no fused multiply-add
  return a + scaled;
}

int64_t Rng::randi_range(int64_t a, int64_t b) {
  if (a > b) {
    int64_t t = a;
    a = b;
    b = t;
  }
  uint64_t span = static_cast<uint64_t>(b - a) + 1u;
  if (span == 0 || span > 0xFFFFFFFFull) {
    uint64_t hi = randi();
    uint64_t v = (hi << 32) | randi();
    return span == 0 ? static_cast<int64_t>(v) : a + static_cast<int64_t>(v % span);
  }
  uint32_t bound = static_cast<uint32_t>(span);
  // Rejection sampling keeps the draw unbiased; the threshold is 2^32 mod bound.
  uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
  // With bound 6 the threshold is 4: rejecting 0 to 3 leaves 4294967292 values, a multiple of 6.
  for (;;) {
    uint32_t r = randi();
    if (r >= threshold) return a + static_cast<int64_t>(r % bound);
  }
}

}  // namespace engine
