/*
 * Computes and draws the particles a runner leaves behind while running and fans out while
 * jumping. animate stores the runner's state and queues a redraw; draw then asks particles for the
 * list and paints it. No particle lives from frame to frame: position and colour follow from the
 * clock, the index and the outfit, so the same state gives the same picture.
 */
#include "src/stage/cosmetic_fx.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace tumblo {

namespace {

constexpr double PI = std::numbers::pi;

struct Look {
  CosmeticFX::Shape shape;
  double radius;
  engine::Color color;
};

// Any other name, known or not, gets the golden star. Callers rule out "none" beforehand. The
// white of "rainbow" is a placeholder that tinted replaces.
Look look_for(std::string_view item) {
  if (item == "hearts") return {CosmeticFX::Shape::Heart, 3.2, {0.98, 0.49, 0.64}};
  if (item == "rainbow") return {CosmeticFX::Shape::Sparkle, 3.1, {1, 1, 1}};
  if (item == "sparkles") return {CosmeticFX::Shape::Sparkle, 3.4, {0.65, 1, 0.79}};
  return {CosmeticFX::Shape::Star, 3.4, {1, 0.83, 0.4}};
}

// An outfit that is no object, a missing slot and a value that is no string all count as "none",
// which draws nothing.
std::string item_of(const engine::Json& outfit, const char* slot) {
  if (!outfit.is_object()) return "none";
  auto it = outfit.find(slot);
  if (it == outfit.end() || !it->is_string()) return "none";
  return it->get<std::string>();
}

engine::Color tinted(const Look& look, std::string_view item, double clock, int i, double alpha) {
  engine::Color c = look.color;
  if (item == "rainbow") {
    // Neighbouring particles are 0.16 of the colour circle apart and the whole row drifts with the
    // clock: at 2 s, particle 3 has 0.6 + 0.48 = 1.08, so hue 0.08. fmod keeps the sign, hence the
    // correction for a negative clock.
    double hue = std::fmod(0.3 * clock + 0.16 * i, 1.0);
    if (hue < 0) hue += 1.0;
    c = engine::Color::from_hsv(hue, 0.55, 1.0);
  }
  c.a = alpha;
  return c;
}

}  // namespace

void CosmeticFX::animate(double t, bool run, bool jump, double direction) {
  clock = t;
  running = run;
  jumping = jump;
  facing = direction;
  queue_redraw();
}

// Trail and jump are independent and can both be present, which is why the array holds the sum of
// both counts. Entries past the returned number are not set.
int CosmeticFX::particles(Particles& out) const {
  int n = 0;
  const std::string trail = item_of(outfit, "trail");
  if (running && trail != "none") {
    const Look look = look_for(trail);
    // The row lies behind the runner, opposite to facing, from 15 to 55 px away. Each particle
    // bobs 4 px around a height of 5 px, one radian after the one before it, and alpha falls from
    // 0.8 to 0.25.
    for (int i = 0; i < TRAIL_COUNT; ++i)
      out[size_t(n++)] = {look.shape,
                          {-facing * (15 + 8 * i), -5 + 4 * std::sin(7 * clock - i)},
                          look.radius,
                          tinted(look, trail, clock, i, 0.8 - 0.11 * i)};
  }
  const std::string jump = item_of(outfit, "jump_fx");
  if (jumping && jump != "none") {
    const Look look = look_for(jump);
    // The phase comes from the running clock and not from the start of the jump, so a jump can
    // begin in mid-cycle. At 2.1 s it is 0.7 / 1.4 = 0.5.
    double phase = std::fmod(clock, JUMP_CYCLE);
    if (phase < 0) phase += JUMP_CYCLE;
    phase /= JUMP_CYCLE;
    for (int i = 0; i < JUMP_COUNT; ++i) {
      // Seven angles from PI to 2 PI in steps of 30 degrees; with y down this is the upper half
      // circle.
      const double angle = PI + i * PI / 6;
      // The fan widens from 12 to 44 px while its centre sinks from 12 to 30 px and the colour
      // fades out. At phase 0.5 the distance is 28, the centre 21 and the alpha 0.425.
      const double d = 12 + 32 * phase;
      out[size_t(n++)] = {look.shape,
                          {std::cos(angle) * d, std::sin(angle) * d + 12 + 18 * phase},
                          look.radius,
                          tinted(look, jump, clock, i, (1 - phase) * 0.85)};
    }
  }
  return n;
}

// The count must be even, so that tips and notches alternate all the way round, and at most 10,
// the size of the array.
int CosmeticFX::star_points(engine::Vec2 at, double radius, int count,
                            std::array<engine::Vec2, 10>& out) {
  for (int k = 0; k < count; ++k) {
    // Starts straight up. Ten points are 36 degrees apart and make five tips; eight are 45 degrees
    // apart and make four.
    const double a = -PI / 2 + k * 2 * PI / count;
    const double r = k % 2 == 0 ? radius : 0.38 * radius;
    out[size_t(k)] = at + engine::Vec2(std::cos(a), std::sin(a)) * r;
  }
  return count;
}

void CosmeticFX::draw() {
  Particles list;
  const int n = particles(list);
  std::array<engine::Vec2, 10> pts;
  for (int i = 0; i < n; ++i) {
    const Particle& p = list[size_t(i)];
    const double r = p.radius;
    if (p.shape == Shape::Heart) {
      // Two overlapping circles form the lobes and a triangle pointing down forms the tip, all
      // scaled by the radius.
      draw_circle(p.at + engine::Vec2(-0.4 * r, -0.2 * r), 0.55 * r, p.color);
      draw_circle(p.at + engine::Vec2(0.4 * r, -0.2 * r), 0.55 * r, p.color);
      const std::array<engine::Vec2, 3> tri = {p.at + engine::Vec2(-0.88 * r, 0),
                                               p.at + engine::Vec2(0.88 * r, 0),
                                               p.at + engine::Vec2(0, r)};
      draw_colored_polygon(tri, p.color);
    } else {
      const int k = star_points(p.at, r, p.shape == Shape::Star ? 10 : 8, pts);
      draw_colored_polygon(std::span<const engine::Vec2>(pts.data(), size_t(k)), p.color);
    }
  }
}

}  // namespace tumblo
