/*
 * Throws up, moves and paints a short shower of paper bits. restart fills the list and sets the
 * countdown, process advances the bits and the countdown, and draw turns that shared state into
 * fading quads. Once the countdown reaches zero the list is emptied and process returns at once
 * until the next restart.
 */
#include "src/ui/spin_confetti.hpp"

#include <array>
#include <cmath>
#include <random>

#include "src/ui/spin_wheel.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

namespace {

constexpr double GRAVITY = 620;

}  // namespace

SpinConfetti::SpinConfetti() : engine::Control("Confetti") {
  mouse_filter = engine::MouseFilter::Ignore;
}

void SpinConfetti::restart(uint64_t seed) {
  std::mt19937_64 rng(seed);
  // With y pointing down, negative angles send the bits upwards, at least 27 degrees above the
  // horizontal on either side.
  std::uniform_real_distribution<double> ang(-M_PI * 0.85, -M_PI * 0.15), speed(260, 620),
      turn(-9, 9), phase(0, 2 * M_PI);
  std::uniform_int_distribution<int> col(0, SpinWheel::SEGMENTS - 1);
  _bits.clear();
  for (int i = 0; i < amount; ++i) {
    const double a = ang(rng);
    _bits.push_back(
        {Vec2(), Vec2(std::cos(a), std::sin(a)) * speed(rng), phase(rng), turn(rng), col(rng)});
  }
  _left = LIFE;
  queue_redraw();
}

void SpinConfetti::process(double dt) {
  if (_left <= 0) return;
  _left -= dt;
  for (Bit& b : _bits) {
    b.vel.y += GRAVITY * dt;
    b.vel = b.vel * (1 - 0.6 * dt);
    b.pos = b.pos + b.vel * dt;
    b.angle += b.spin * dt;
  }
  // Emptied before the redraw request, so the next draw paints no bits.
  if (_left <= 0) _bits.clear();
  queue_redraw();
}

void SpinConfetti::draw() {
  // Opaque until 0.6 s remain, then a linear fade: 0.3 s left gives alpha 0.5.
  const double alpha = std::clamp(_left / 0.6, 0.0, 1.0);
  for (const Bit& b : _bits) {
    Color c = Color::hex(SpinWheel::SEG_COLORS[static_cast<size_t>(b.color)]);
    c.a = alpha;
    // A paper bit seen turning: its width follows the cosine of its spin.
    const double w = 5 * std::abs(std::cos(b.angle * 1.3)) + 1.5;
    const Vec2 u(std::cos(b.angle), std::sin(b.angle));
    const Vec2 v(-u.y, u.x);
    const std::array<Vec2, 4> q = {b.pos - u * w - v * 4, b.pos + u * w - v * 4,
                                   b.pos + u * w + v * 4, b.pos - u * w + v * 4};
    draw_colored_polygon(q, c, true);
  }
}

}  // namespace tumblo
