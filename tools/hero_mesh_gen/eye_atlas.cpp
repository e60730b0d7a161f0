/*
 * Paints a hero's six eye frames into an atlas of three columns and two rows on a transparent
 * ground. Each frame is a list of layers, pairs of functions that tell whether a point is covered
 * and in which colour, with later layers lying over earlier ones. The painter tests 4 × 4 points
 * per pixel against that list and averages the hits. The frame number sets both the drawing and
 * the cell, so code that uses the atlas depends on that order.
 */
#include "tools/hero_mesh_gen/eye_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/math_util.hpp"

namespace hero_gen {

namespace {

using engine::PI;

// Frame coordinates: x right, y down, both 0..1 across the frame.
struct Layer {
  std::function<bool(Vec2)> inside;
  std::function<Color(Vec2)> colour;
};

const Color OUTLINE = Color::hex("2a1b18");
const Color PUPIL = Color::hex("140c0a");
const Color WHITE = Color(1, 1, 1);

const Vec2 EYE_C = {0.5, 0.5};
const Vec2 EYE_R = {0.32, 0.37};

bool in_ellipse(Vec2 p, Vec2 c, Vec2 r) {
  Vec2 d = (p - c) / 1.0;
  return (d.x / r.x) * (d.x / r.x) + (d.y / r.y) * (d.y / r.y) <= 1.0;
}

// Distance from p to the polyline through pts.
double polyline_distance(Vec2 p, const std::vector<Vec2>& pts) {
  // Stays this large when there are fewer than two points, so such a stroke covers nothing.
  double best = 1e9;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    Vec2 a = pts[i], b = pts[i + 1], ab = b - a;
    // Projects p onto the segment and clamps to its ends, which gives strokes round caps. The
    // lower bound on the divisor avoids dividing by zero when two points coincide.
    double t = std::clamp((p - a).dot(ab) / std::max(1e-12, ab.dot(ab)), 0.0, 1.0);
    best = std::min(best, (a + ab * t - p).length());
  }
  return best;
}

// The points are moved into the closure, so the layer does not depend on the caller's list.
Layer stroke(std::vector<Vec2> pts, double half_width, Color c) {
  return {[pts = std::move(pts), half_width](Vec2 p) {
            return polyline_distance(p, pts) <= half_width;
          },
          [c](Vec2) { return c; }};
}

// Gives n + 1 points, both ends included.
std::vector<Vec2> curve(const std::function<Vec2(double)>& f, int n = 40) {
  std::vector<Vec2> pts;
  for (int i = 0; i <= n; ++i) pts.push_back(f(static_cast<double>(i) / n));
  return pts;
}

struct Style {
  Color iris;
  bool rim = false;  // a white ring around the eye (dark eye patches)
};

// `lid_cut` is the height of the lid's edge, with y growing downwards; 0 means no lid. `mirror`
// swaps only the sides of the highlights.
std::vector<Layer> open_eye(const Style& st, bool mirror, double lid_cut) {
  std::vector<Layer> ls;
  // The lowered lid's edge arches over the eye.
  auto lid_y = [lid_cut](double x) { return lid_cut + 0.07 * std::pow((x - 0.5) / 0.34, 2); };
  // Applied to each part of the eye, so the lid hides them all alike. With lid_cut = 0.43 the edge
  // is at 0.43 in the middle and 0.50 at x = 0.84. Captured by value, because the layers outlive
  // this call.
  auto cut = [=](Vec2 p) { return lid_cut <= 0 || p.y >= lid_y(p.x); };
  Vec2 c = EYE_C, r = EYE_R;
  if (st.rim) {
    ls.push_back({[=](Vec2 p) { return cut(p) && in_ellipse(p, c, r + Vec2(0.04, 0.04)); },
                  [](Vec2) { return WHITE; }});
  }
  ls.push_back(
      {[=](Vec2 p) { return cut(p) && in_ellipse(p, c, r); }, [](Vec2) { return OUTLINE; }});
  Color iris = st.iris;
  ls.push_back({[=](Vec2 p) { return cut(p) && in_ellipse(p, c, r - Vec2(0.05, 0.05)); },
                [=](Vec2 p) {
                  // t runs from 0 at the top of the eye to 1 at the bottom, so the iris goes from
                  // 0.35 darker to 0.25 lighter.
                  double t = std::clamp((p.y - (c.y - r.y)) / (2 * r.y), 0.0, 1.0);
                  return iris.darkened(0.35 * (1 - t)).lightened(0.25 * t * t);
                }});
  ls.push_back({[=](Vec2 p) {
                  return cut(p) && in_ellipse(p, c + Vec2(0, 0.03), {0.165, 0.2});
                },
                [](Vec2) { return PUPIL; }});
  double sx = mirror ? -1 : 1;
  Vec2 big = {0.5 - sx * 0.12, 0.34}, small = {0.5 + sx * 0.11, 0.66};
  ls.push_back({[=](Vec2 p) {
                  return cut(p) && in_ellipse(p, big, {0.1, 0.11});
                },
                [](Vec2) { return WHITE; }});
  ls.push_back({[=](Vec2 p) {
                  return cut(p) && in_ellipse(p, small, {0.05, 0.05});
                },
                [](Vec2) { return WHITE; }});
  // Added last so that the lid's line covers the cut edge. It runs from x = 0.16 to 0.84, slightly
  // past the eye on both sides.
  if (lid_cut > 0) {
    ls.push_back(stroke(curve([&](double t) {
                          double x = c.x - r.x - 0.02 + (2 * r.x + 0.04) * t;
                          return Vec2(x, lid_y(x) + 0.012);
                        }),
                        0.032, OUTLINE));
  }
  return ls;
}

std::vector<Layer> frame_layers(int frame, const Style& st) {
  std::vector<Layer> ls;
  auto outlined = [&](std::vector<Vec2> pts, double w) {
    // The white stroke goes in first and is 0.035 wider on each side, so it shows as a border
    // round the dark one.
    if (st.rim) ls.push_back(stroke(pts, w + 0.035, WHITE));
    ls.push_back(stroke(std::move(pts), w, OUTLINE));
  };
  switch (frame) {
    case 0:  // OPEN
      return open_eye(st, false, 0);
    case 5:  // RIGHT_OPEN: the catch-light mirrored
      return open_eye(st, true, 0);
    case 3:  // SQUINT: the upper part hidden by the lid
      return open_eye(st, false, 0.43);
    case 1:  // WINK: a chevron pointing to the nose
      outlined({{0.3, 0.3}, {0.7, 0.5}, {0.3, 0.7}}, 0.055);
      return ls;
    case 2:  // BLINK: the closed lid, curving down, with two lashes
      outlined(curve([](double t) { return Vec2(0.2 + 0.6 * t, 0.5 + 0.14 * std::sin(PI * t)); }),
               0.045);
      outlined({{0.24, 0.56}, {0.15, 0.66}}, 0.03);
      outlined({{0.76, 0.56}, {0.85, 0.66}}, 0.03);
      return ls;
    case 4:  // HAPPY: an upturned arc
      outlined(curve([](double t) { return Vec2(0.2 + 0.6 * t, 0.62 - 0.26 * std::sin(PI * t)); }),
               0.058);
      return ls;
    default:
      return ls;
  }
}

}  // namespace

engine::Image paint_eye_atlas(const HeroDef& hero) {
  constexpr int W = ATLAS_CELL * 3, H = ATLAS_CELL * 2, SS = 4;
  Style st{Color::hex(hero.iris), std::string(hero.species) == "panda"};
  Color edge = st.rim ? WHITE : OUTLINE;
  engine::Image img(W, H, Color(0, 0, 0, 0));
  for (int frame = 0; frame < 6; ++frame) {
    std::vector<Layer> layers = frame_layers(frame, st);
    // Frame 4, for example, lands in column 1 of row 1.
    int ox = (frame % 3) * ATLAS_CELL, oy = (frame / 3) * ATLAS_CELL;
    for (int py = 0; py < ATLAS_CELL; ++py) {
      for (int px = 0; px < ATLAS_CELL; ++px) {
        double r = 0, g = 0, b = 0, a = 0;
        for (int sy = 0; sy < SS; ++sy) {
          for (int sx = 0; sx < SS; ++sx) {
            Vec2 p((px + (sx + 0.5) / SS) / ATLAS_CELL, (py + (sy + 0.5) / SS) / ATLAS_CELL);
            // Nothing is drawn in the inset border.
            double lo = static_cast<double>(ATLAS_INSET) / ATLAS_CELL;
            if (p.x < lo || p.y < lo || p.x > 1 - lo || p.y > 1 - lo) continue;
            const Layer* top = nullptr;
            for (const Layer& l : layers) {
              // No early exit: the last layer that covers the point is the visible one.
              if (l.inside(p)) top = &l;
            }
            if (!top) continue;
            Color c = top->colour(p);
            r += c.r;
            g += c.g;
            b += c.b;
            a += 1;
          }
        }
        // Empty pixels keep the edge colour at zero alpha, so filtering the texture does not bleed
        // black into the outline.
        Color out = edge.with_alpha(0);
        // The colour is divided by the covered samples alone, which keeps it undimmed, and alpha
        // by all 16: 4 hits give the full colour at alpha 0.25.
        if (a > 0) out = Color(r / a, g / a, b / a, a / (SS * SS));
        img.set_pixel(ox + px, oy + py, out);
      }
    }
  }
  return img;
}

}  // namespace hero_gen
