/*
 * Draws a picture and procedural weather in fixed frame coordinates, and redraws only when step()
 * finds a visible change. step() polls the depot for the current world's picture, accepts camera
 * shifts above a threshold and advances the weather clock in coarse ticks. draw() uses the
 * accepted camera position rather than the live one, so picture and weather agree. Weather
 * elements hold no state: each position is a function of its index, the clock and that camera
 * position.
 */
#include "src/level/art/classic_backdrop.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "src/level/art/art_view.hpp"
#include "src/level/art/texture_depot.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Vec2;

constexpr Color PICTURE_TINT(0xf4 / 255.0, 0xf7 / 255.0, 1.0);
// Element counts by world (the two weathers of worlds 0 and 1 listed apart).
constexpr int FIREFLIES = 22, LEAVES = 9, COGS = 6, PUFFS = 12, WISPS = 16, EMBERS = 30,
              TWINKLES = 24;

Color rgba(double r, double g, double b, double a) {
  return Color(r, g, b, a);
}

}  // namespace

ClassicBackdrop::ClassicBackdrop(std::string name) : engine::Node2D(std::move(name)) {
  z_index = -100;
}

// Camera x 1000 gives 35 px, and the cap of 120 is reached near 3429. At the cap the picture
// starts at -150 and ends at 1290, so it still covers the 1280 px frame; a larger cap needs a
// wider picture.
double ClassicBackdrop::drift(double x) {
  return std::clamp(0.035 * x, 0.0, MAX_DRIFT);
}

int ClassicBackdrop::shown_world(int index) {
  // C++ remainders keep the sign of the dividend, hence the second step: -1 gives -1, then 4.
  return ((index % 5) + 5) % 5;
}

void ClassicBackdrop::step(double dt) {
  bool changed = _first;
  _first = false;
  // Until the texture is ready this asks again on each step. _held changes only together with
  // _picture, which lets draw() tell whether the picture belongs to the current world.
  if (_held != world_index && depot) {
    char path[64];
    std::snprintf(path, sizeof path, PICTURE, shown_world(world_index));
    if (auto tex = depot->texture_ready(path)) {
      _picture = std::move(tex);
      _held = world_index;
      changed = true;
    }
  }
  // Compared with the last accepted position, not the last frame's, so a slow pan adds up until it
  // passes the threshold.
  if (std::abs(camera_x - _drawn_x) > SHIFT) {
    _drawn_x = camera_x;
    changed = true;
  }
  // draw() records the level it drew, so this keeps requesting a redraw until one has happened. It
  // also clears the weather after the level drops to 0.
  if (weather_level != _drawn_level) changed = true;
  if (weather_level > 0 && !reduced_motion && !static_menu) {
    _gathered += dt;
    // Ticks at about 10 Hz for level 1 and 20 Hz above it. The whole gathered time goes into the
    // clock, so a late tick does not slow the weather down.
    if (_gathered >= (weather_level == 1 ? 0.1 : 0.05)) {
      _time += _gathered;
      _gathered = 0;
      changed = true;
    }
  }
  if (changed) queue_redraw();
}

void ClassicBackdrop::draw() {
  _drawn_level = weather_level;
  // After a world change the old picture is still held but not drawn; only the weather shows until
  // the new one arrives.
  if (_picture && _held == world_index)
    draw_texture_rect(_picture, engine::Rect2(-30 - drift(_drawn_x), -10, PICTURE_W, PICTURE_H),
                      false, PICTURE_TINT);
  if (weather_level <= 0) return;
  // Stride 2 draws elements 0, 2, 4 and so on. Formulas use the index itself, so the remaining
  // elements keep their places when the level changes.
  _draw_weather(shown_world(world_index), weather_level >= 2 ? 1 : 2);
}

void ClassicBackdrop::_draw_weather(int world, int stride) {
  const double t = _time;
  const double d = 0.07 * _drawn_x;
  using std::sin;
  switch (world) {
    case 0:
      for (int i = 0; i < FIREFLIES; i += stride) {
        // The wrap gives x from -40 up to 1340, wider than the 1280 px frame, so a firefly jumps
        // from one side to the other out of sight.
        double x = art_wrap(173.7 * i - d + 30 * sin(0.5 * t + i), 1380) - 40;
        double y = 120 + art_wrap(79.2 * i, 500) + 18 * sin(0.8 * t + 2 * i);
        double b = std::clamp(sin(2.2 * t + 1.7 * i), 0.0, 1.0);
        draw_circle(Vec2(x, y), 7, rgba(0.75, 1, 0.45, 0.1 * b));
        draw_circle(Vec2(x, y), 2.2, rgba(0.9, 1, 0.55, 0.25 + 0.6 * b));
      }
      for (int i = 0; i < LEAVES; i += stride) {
        double f = art_wrap(t * (28 + 3 * i) + 90 * i, 820) - 60;
        double x = art_wrap(151 * i - 1.4 * d + 0.45 * f, 1380) - 40;
        // The uneven scale flattens the 6 px circle to a 6 by 2.7 ellipse, which makes the
        // rotation visible.
        draw_set_transform(Vec2(x, f), 1.6 * t + i, Vec2(1, 0.45));
        draw_circle(Vec2(), 6, rgba(0.45, 0.78, 0.45, 0.55));
      }
      // The transform stays in force for later draw calls, so it is put back after the last leaf.
      draw_set_transform(Vec2());
      break;
    case 1:
      for (int i = 0; i < COGS; i += stride) {
        Vec2 c(art_wrap(260 * i - 0.6 * d, 1440) - 80, 140 + 170 * (i % 3));
        double r = 26 + 12 * (i % 3);
        double turn = (i % 2 == 0 ? 0.4 : -0.5) * t;
        Color col = rgba(1, 0.92, 0.75, 0.1);
        for (int k = 0; k < 8; ++k) {
          Vec2 u = Vec2(1, 0).rotated(turn + k * std::numbers::pi / 4);
          draw_line(c + u * (0.8 * r), c + u * (1.25 * r), col, 0.3 * r);
        }
        draw_circle(c, r, rgba(1, 0.92, 0.75, 0.12), false, 0.35 * r);
      }
      for (int i = 0; i < PUFFS; i += stride) {
        double rise = art_wrap(24 * t + 61 * i, 600);
        double x = art_wrap(113 * i - d, 1360) - 40 + 10 * sin(t + i);
        // A puff grows from 10 to 40 px in radius while its alpha falls from 0.16 to 0, so it has
        // vanished when the wrap sends it back down.
        draw_circle(Vec2(x, 720 - rise), 10 + 0.05 * rise, rgba(1, 1, 1, 0.16 * (1 - rise / 600)));
      }
      break;
    case 2:
      for (int i = 0; i < WISPS; i += stride) {
        double rise = art_wrap(t * (30 + 6 * (i % 4)) + 47 * i, 800);
        double y = 760 - rise;
        double x = art_wrap(89 * i - d, 1360) - 40 + 26 * sin(0.025 * rise + i);
        Color c = i % 2 == 0 ? rgba(0.72, 0.5, 1, 1) : rgba(0.45, 0.95, 1, 1);
        // The tail hangs below the head: radii 5, 4, 3, 2 at 9 px steps, with alpha falling from
        // 0.18 to 0.06.
        for (int k = 0; k < 4; ++k)
          draw_circle(Vec2(x - 4 * sin(0.025 * (rise + 9 * k) + i), y + 9 * k), 5 - k,
                      Color(c.r, c.g, c.b, 0.18 - 0.04 * k));
        draw_circle(Vec2(x, y), 9, Color(c.r, c.g, c.b, 0.12));
        draw_circle(Vec2(x, y), 4, Color(c.r, c.g, c.b, 0.75));
      }
      break;
    case 3:
      for (int i = 0; i < EMBERS; i += stride) {
        double rise = art_wrap(t * (70 + 18 * (i % 5)) + 37 * i, 780);
        double x = art_wrap(67 * i - d + 14 * sin(1.5 * t + i), 1360) - 40;
        double l = 1 - rise / 780;
        draw_circle(Vec2(x, 740 - rise), 6, rgba(1, 0.4, 0.1, 0.12 * l));
        draw_circle(Vec2(x, 740 - rise), 2.2, rgba(1, 0.55 + 0.3 * l, 0.2, 0.9 * l));
      }
      break;
    default:
      for (int i = 0; i < TWINKLES; i += stride) {
        Vec2 p(art_wrap(157 * i - d, 1380) - 40, 80 + art_wrap(83 * i, 540));
        // Negative sine values are cut to 0, so the cross is invisible for half of each cycle
        // while the centre dot stays at alpha 0.4.
        double w = std::max(0.0, sin(2.6 * t + 1.9 * i));
        Color c = i % 2 == 0 ? rgba(1, 0.85, 0.35, 0.75 * w) : rgba(1, 0.6, 0.85, 0.75 * w);
        double h = 3 + 6 * w;
        draw_line(p - Vec2(h, 0), p + Vec2(h, 0), c, 2);
        draw_line(p - Vec2(0, h), p + Vec2(0, h), c, 2);
        draw_circle(p, 1.8, Color(c.r, c.g, c.b, 0.4 + 0.5 * w));
      }
      break;
  }
}

}  // namespace tumblo
