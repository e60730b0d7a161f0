/*
 * Scatters a fixed set of motes from a seeded generator on first entry, then works out each
 * position at draw time from the elapsed time, so no mote stores any movement. step() gathers time
 * each frame and asks for a redraw at a throttled rate. draw() maps the motes' view fractions onto
 * the camera's current view. biome selects colours and motion on each draw, but it reaches the
 * seed only when layout() runs.
 */
#include "src/level/art/ambient_particles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/math/rng.hpp"
#include "src/level/art/art_view.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Vec2;

constexpr const char* COLORS[5][2] = {{"fff27a", "b8ff8a"},
                                      {"ffd34d", "ffffff"},
                                      {"c9a0ff", "8fe9ff"},
                                      {"ff8a3c", "ffd84a"},
                                      {"ff9ee2", "ffffff"}};

double frac(double u) {
  return u - std::floor(u);
}

Color with_alpha(Color c, double a) {
  return Color(c.r, c.g, c.b, a);
}

}  // namespace

AmbientParticles::AmbientParticles(std::string name) : engine::Node2D(std::move(name)) {
  z_index = 6;
}

void AmbientParticles::layout() {
  // The motes take their numbers from one sequence, so reordering the draws in the loop or adding
  // one changes the whole layout for a given seed.
  engine::Rng rng(static_cast<uint64_t>(23 + biome));
  for (Mote& m : _motes) {
    m.x = rng.randf();
    m.y = rng.randf();
    m.s = rng.randf_range(0.6, 1.4);
    m.phi = rng.randf() * 2 * std::numbers::pi;
    m.pick = static_cast<int>(rng.randi() % 2);
  }
  _laid = true;
}

void AmbientParticles::enter_tree() {
  engine::Node2D::enter_tree();
  if (!_laid) layout();
}

void AmbientParticles::step(double dt) {
  _time += dt;
  _clock += dt;
  if (_clock >= (std::min(amount, MOTES) > 16 ? 1.0 / 30 : 1.0 / 15)) {
    _clock = 0;
    queue_redraw();
  }
}

void AmbientParticles::draw() {
  if (!game || !game->camera) return;
  const engine::Camera2D& cam = *game->camera;
  // World units covered by the view: a 1280 px width at zoom 2 gives 640. The 0.01 floor prevents
  // a division by zero.
  const Vec2 v = game->size / std::max(0.01, cam.zoom.x);
  const Vec2 origin = cam.view_center(game->size) - v * 0.5;
  const int world = std::clamp(biome, 0, 4);
  // Out-of-range worlds hover too, while their colours come from the clamped row: biome 7 hovers
  // in the colours of row 4.
  const bool hover = biome < 3 || biome > 4;
  const double t = _time;
  const int n = std::clamp(amount, 0, MOTES);
  for (int i = 0; i < n; ++i) {
    const Mote& m = _motes[static_cast<size_t>(i)];
    double x, y;
    if (hover) {
      x = frac(m.x + 0.03 * std::sin(0.4 * m.s * t + m.phi));
      y = frac(m.y + 0.03 * std::cos(0.5 * m.s * t + m.phi));
    } else if (biome == 3) {
      x = frac(m.x + 0.02 * std::sin(0.7 * t + m.phi));
      // frac() uses floor, so negative values wrap as well: 0.1 - 0.3 = -0.2 becomes 0.8, and a
      // mote leaving the top re-enters at the bottom of the band.
      y = frac(m.y - 0.06 * m.s * t);
    } else {
      x = frac(m.x + 0.03 * m.s * t);
      y = frac(m.y + 0.05 * m.s * t);
    }
    // The 0.8 keeps the motes in the upper four fifths of the view.
    const Vec2 p = origin + Vec2(x * v.x, 0.8 * y * v.y);
    const Color c = Color::hex(COLORS[world][m.pick]);
    const double g = 0.55 + 0.45 * std::sin(3 * m.s * t + m.phi);
    if (hover) {
      draw_circle(p, 6 * m.s, with_alpha(c, 0.12 * g));
      draw_circle(p, 2 * m.s, with_alpha(c, 0.85 * g));
    } else if (biome == 3) {
      draw_circle(p, 2.4 * m.s, with_alpha(c, 0.75 * g));
      draw_circle(p, 5.5 * m.s, with_alpha(c, 0.15 * g));
    } else {
      const double a = 2 * m.s * t + m.phi;
      const Vec2 u(std::cos(a), std::sin(a));
      const Vec2 nrm(-u.y, u.x);
      const Vec2 quad[4] = {p - u * 4, p + nrm * 2.4, p + u * 4, p - nrm * 2.4};
      draw_colored_polygon(quad, with_alpha(c, 0.7));
    }
  }
}

}  // namespace tumblo
