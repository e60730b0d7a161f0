/*
 * Plays a one-shot burst whose bits are fixed at construction. Only the clock changes afterwards:
 * process advances it and frees the control at the end, while draw and offset_of derive every
 * position, size and alpha from it.
 */
#include "src/ui/tap_burst.hpp"

#include <array>
#include <cmath>
#include <random>

namespace tumblo {

using engine::Color;
using engine::Vec2;

TapBurst::TapBurst(int count, uint64_t seed) : engine::Control("TapBurst") {
  mouse_filter = engine::MouseFilter::Ignore;
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> angle(-2.6, -0.5), speed(140, 260), size(0.8, 1.3);
  for (int i = 0; i < count; ++i) {
    const double a = angle(rng);
    const double s = speed(rng);
    _bits.push_back({a, s, size(rng)});
  }
}

Vec2 TapBurst::offset_of(size_t i) const {
  // The speed is the distance covered over the whole life, not per second. At half life a bit of
  // speed 200 is 100 px along its direction plus 60 * 0.25 = 15 px down.
  const double k = std::min(1.0, _t / LIFE);
  const Bit& b = _bits[i];
  return Vec2(std::cos(b.angle), std::sin(b.angle)) * (b.speed * k) + Vec2(0, 60 * k * k);
}

void TapBurst::process(double dt) {
  _t += dt;
  if (_t >= LIFE) {
    queue_free();
    return;
  }
  queue_redraw();
}

void TapBurst::draw() {
  const double k = std::min(1.0, _t / LIFE);
  for (size_t i = 0; i < _bits.size(); ++i) {
    // Swells from 0.6 to 1.2 times the bit's size at half life, then shrinks back.
    const double s = _bits[i].size * (0.6 + 0.6 * std::sin(M_PI * k));
    const Vec2 p = offset_of(i);
    const double alpha = 1 - k;
    // Even bits are hearts and odd ones sparkles, so 5 bits give 3 hearts and 2 sparkles.
    if (i % 2 == 0) {
      const Color c(1, 0.42, 0.55, alpha);
      draw_circle(p + Vec2(-5, -3) * s, 6 * s, c);
      draw_circle(p + Vec2(5, -3) * s, 6 * s, c);
      const std::array<Vec2, 3> tri = {p + Vec2(-10.5, -1) * s, p + Vec2(10.5, -1) * s,
                                       p + Vec2(0, 11) * s};
      draw_colored_polygon(tri, c, true);
    } else {
      const Color c(1, 0.85, 0.25, alpha);
      for (int j = 0; j < 4; ++j) {
        const double a = 3 * k + j * M_PI / 2;
        draw_line(p, p + Vec2(std::cos(a), std::sin(a)) * (11 * s), c, 3.5, true);
      }
    }
  }
}

}  // namespace tumblo
