/*
 * Turns run events into short-lived stamps and paints them from a single atlas row. emit fills
 * particle records with a start offset, velocity, gravity and lifetime; draw later asks
 * size_and_cell and alpha how a record looks at its present age. Those two derive age from life
 * against duration, so they hold no state, and the remaining life must be counted down between
 * draws for a stamp to animate.
 */
#include "src/race/feedback.hpp"

#include <algorithm>
#include <cmath>

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "engine/math/math_util.hpp"

namespace tumblo {

void Feedback::emit(std::vector<ParticleRecord>& pool, engine::Vec2 at, FeedbackEvent event,
                    int tier, int space, bool motion) {
  const bool minimal = tier < 0;
  // At minimal level a star or checkpoint leaves one stamp, and index 0 of both is a ring, so it
  // shows at fixed size and full alpha.
  if (minimal && event != FeedbackEvent::STAR && event != FeedbackEvent::CHECKPOINT) return;
  const int e = static_cast<int>(event);
  int count = std::min(minimal ? 1 : COUNTS[e][std::clamp(tier, 0, 2)], space);
  for (int i = 0; i < count; ++i) {
    // The index fans stamps out in mirrored pairs: s alternates left and right, k widens every
    // second stamp. A jump at tier 2 starts them at x -5, +5 and -10.
    const double s = i % 2 == 0 ? -1 : 1;
    const int k = i / 2, j = i % 2, m = i % 3;
    int shape = GLINT;
    engine::Vec2 off, vel;
    double gravity = 0, radius = 7, life = 0.38;
    switch (event) {
      case FeedbackEvent::JUMP:
      case FeedbackEvent::LAND: {
        bool jump = event == FeedbackEvent::JUMP;
        shape = PUFF;
        off = engine::Vec2(count == 1 ? 0 : s * (5 + 5 * k), -5 - j);
        vel = engine::Vec2(count == 1 ? 0 : s * (28 + 16 * k), -12 - 9 * j);
        radius = jump ? 8 : 10.5;
        life = jump ? 0.25 : 0.31;
        break;
      }
      case FeedbackEvent::COIN:
      case FeedbackEvent::STAR:
      case FeedbackEvent::CHECKPOINT: {
        life = event == FeedbackEvent::COIN ? 0.31 : 0.44;
        if (i == 0) {
          shape = RING;
          radius = event == FeedbackEvent::COIN ? 12 : event == FeedbackEvent::STAR ? 18 : 22;
        } else {
          off = engine::Vec2(s * (5 + 6 * k), -3 - 5 * k);
          vel = engine::Vec2(s * (18 + 18 * k), -54 + 9 * m);
          gravity = 64;
          radius = 7.5 - k;
        }
        break;
      }
      case FeedbackEvent::HIT:
        shape = i == 0 ? RING : PUFF;
        // Multiplying by i leaves the ring at the point of impact, while puffs 1 and 2 start at x
        // +6 and -12.
        off = engine::Vec2(6 * s * i, 0);
        vel = engine::Vec2(22 * s * i, -12.0 * i);
        radius = i == 0 ? 11 : 7;
        life = 0.23;
        break;
      case FeedbackEvent::CLEAR:
        off = engine::Vec2(s * (10 + 7 * k), -14 - 8 * k);
        vel = engine::Vec2(s * (29 + 16 * k), -89 - 12 * m);
        gravity = 108;
        radius = 8 - m;
        life = 0.64 + 0.06 * k;
        break;
    }
    ParticleRecord r;
    r.p = at + off;
    r.v = vel;
    r.life = r.duration = life;
    r.color = engine::Color::hex(COLORS[e]);
    r.gravity = gravity;
    r.radius = radius;
    r.shape = shape;
    r.motion = motion && !minimal;
    pool.push_back(r);
  }
}

double Feedback::alpha(const ParticleRecord& bit) {
  if (!bit.motion) return 1.0;
  double u = bit.duration > 0 ? 1 - bit.life / bit.duration : 1;
  // Opaque for the first quarter of its life, then eased to nothing: at u = 0.625 the ramp is at
  // 0.5 and so is the alpha.
  return 1 - engine::smoothstep(0, 1, std::clamp((u - 0.25) / 0.75, 0.0, 1.0));
}

std::pair<double, int> Feedback::size_and_cell(const ParticleRecord& bit) {
  double u = bit.duration > 0 ? 1 - bit.life / bit.duration : 1;
  switch (bit.shape) {
    case PUFF:
      return {bit.radius * 1.19 * (0.64 + 0.52 * u), PUFF};
    case RING:
      if (!bit.motion) return {bit.radius * 1.18, RING};
      return {bit.radius * 1.18 * (0.7 + 0.66 * u), u < 0.42 ? 3 : RING};
    default:
      // The sine swells a glint from 0.55 to 1.25 at mid-life and back again, whereas puffs and
      // moving rings grow steadily.
      return {bit.radius * 1.18 * (0.55 + 0.7 * std::sin(engine::PI * u)), GLINT};
  }
}

const std::shared_ptr<engine::Texture>& Feedback::atlas() {
  // The static runs the load once, so a failed load stays null and is not tried again.
  static const std::shared_ptr<engine::Texture> tex = []() -> std::shared_ptr<engine::Texture> {
    auto img = engine::load_png(engine::asset_path("assets/gameplay/feedback_atlas.png"));
    return img ? engine::Texture::from_image(std::move(*img)) : nullptr;
  }();
  return tex;
}

void Feedback::draw(engine::CanvasItem& canvas, const ParticleRecord& bit) {
  if (bit.shape < 0) return;
  const auto& tex = atlas();
  if (!tex) return;
  auto [r, cell] = size_and_cell(bit);
  engine::Color c = bit.color;
  c.a = alpha(bit);
  canvas.draw_texture_rect_region(tex, engine::Rect2(bit.p.x - r, bit.p.y - r, 2 * r, 2 * r),
                                  engine::Rect2(cell * CELL, 0, CELL, CELL), c);
}

}  // namespace tumblo
