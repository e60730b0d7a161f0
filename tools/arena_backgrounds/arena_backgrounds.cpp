/*
 * Paints a calm backdrop for an arena map in code, as one opaque picture. make_arena_background
 * picks a colour theme by map id or mode, then lays sky, glow, clouds, a far ridge, the theme's
 * motif, two nearer ridges and a vignette over each other on a Canvas of float colours. Later
 * layers cover earlier ones, so the order of the calls is the depth of the scene. One random
 * generator, seeded from the id, runs through all the steps; adding or removing a draw therefore
 * shifts everything placed after it. Sizes are multiplied by a factor k so that the scene scales
 * with the picture's height.
 */
#include "tools/arena_backgrounds/arena_backgrounds.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/math_util.hpp"
#include "engine/math/rng.hpp"
#include "engine/math/string_hash.hpp"

namespace tumblo {

using engine::Color;

namespace {

/// What stands in the middle distance of a theme.
enum class Motif { Blocks, Volcano, Islands, Windmills, Trees, Peaks, Castle, Cliffs };

struct Theme {
  std::string_view id;  // map id, or a mode name for the fallbacks
  // The colours are hex digits without a leading #, and the drawing code reads them through
  // calm().
  const char* sky_top;
  const char* sky_bottom;
  // far colours the distant ridge, mid the motif, and near both front ridges, the foremost a
  // little darker.
  const char* far;
  const char* mid;
  const char* near;
  const char* glow;  // sun or lava glow
  Motif motif;
};

// One row per packaged map, then one per mode for ids without a row.
constexpr std::array<Theme, 12> THEMES = {{
    {"block_panic", "7cc8f2", "d8f1ff", "a9d6e8", "8cc5a0", "6fae7c", "fff4c2", Motif::Blocks},
    {"lava_tower", "4a2a4f", "f08a55", "7a4a5c", "5c3a48", "46303c", "ffb15a", Motif::Volcano},
    {"sky_dash", "5fb4f0", "e6f6ff", "c4e6f7", "a8d8ee", "8fcde6", "fff7d6", Motif::Islands},
    {"windy_ridge", "86c4e8", "f3eccd", "b5ccc0", "93b98c", "7ba774", "fff2c0", Motif::Windmills},
    {"ball_meadow", "8ad0f0", "eaf8e4", "a8d6b0", "84c27e", "6bb068", "fff6c8", Motif::Trees},
    {"ball_ice", "8fb8e8", "eef6ff", "c9dcf0", "aac8e6", "9ab8da", "ffffff", Motif::Peaks},
    {"crown_castle", "5a4c9a", "f5b4a4", "8a78b4", "6f5f9e", "5a4c86", "ffd6a0", Motif::Castle},
    {"crown_cliffs", "f0a070", "fbe2b0", "c9967c", "a97a68", "8e6458", "fff0b0", Motif::Cliffs},
    {"survival", "7cc8f2", "d8f1ff", "a9d6e8", "8cc5a0", "6fae7c", "fff4c2", Motif::Blocks},
    {"race", "5fb4f0", "e6f6ff", "c4e6f7", "a8d8ee", "8fcde6", "fff7d6", Motif::Islands},
    {"team_ball", "8ad0f0", "eaf8e4", "a8d6b0", "84c27e", "6bb068", "fff6c8", Motif::Trees},
    {"crown_hold", "5a4c9a", "f5b4a4", "8a78b4", "6f5f9e", "5a4c86", "ffd6a0", Motif::Castle},
}};

// Share of the theme colours kept against a soft grey: keeps the scene calm behind the play.
constexpr double CALM = 0.82;
// With CALM at 0.82, a white theme colour gets a red value of 0.72 + 0.28 * 0.82 = 0.95.
const Color CALM_GREY(0.72, 0.74, 0.78);

// The id is tried on all rows before the mode, so a map's own row wins over its mode's row. An
// unknown map in mode "race" gets the race row, and if neither name is found the first row is
// used. The result refers to the constant table and stays valid.
const Theme& theme_for(std::string_view id, std::string_view mode) {
  for (const Theme& t : THEMES)
    if (t.id == id) return t;
  for (const Theme& t : THEMES)
    if (t.id == mode) return t;
  return THEMES[0];
}

Color calm(const char* hex) {
  return CALM_GREY.lerp(Color::hex(hex), CALM);
}

// A float picture painted layer by layer, written to RGBA8 at the end.
class Canvas {
 public:
  // The cast comes before the multiplication, so the pixel count is computed in size_t and not in
  // int.
  Canvas(int w, int h) : w(w), h(h), px(static_cast<size_t>(w) * h) {}
  int w, h;
  std::vector<Color> px;

  // The shape methods below all paint through this one. It drops pixels outside the canvas, so
  // shapes may hang over the borders, and it caps the opacity at 1.
  void blend(int x, int y, const Color& c, double a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    Color& d = px[static_cast<size_t>(y) * w + x];
    d = d.lerp(c, std::min(1.0, a));
  }
  // A disc with a one-pixel soft edge, or a soft blob when `soft` > 1 px.
  void disc(double cx, double cy, double r, const Color& c, double a, double soft = 1.0) {
    const int x0 = static_cast<int>(std::floor(cx - r - soft)),
              x1 = static_cast<int>(cx + r + soft);
    const int y0 = static_cast<int>(std::floor(cy - r - soft)),
              y1 = static_cast<int>(cy + r + soft);
    for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x) {
        // Measured from the pixel's centre, hence the 0.5.
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        // The opacity falls from full at r - soft / 2 to nothing at r + soft / 2. With r = 140 and
        // soft = 160 it is full up to 60, half at 140 and gone at 220.
        blend(x, y, c, a * std::clamp((r + soft * 0.5 - d) / soft, 0.0, 1.0));
      }
  }
  // Corners are cut to whole pixels and the right and lower ends are left out, so edges are hard
  // and a rectangle from x = 10.2 to 10.9 paints nothing.
  void rect(double x0, double y0, double x1, double y1, const Color& c, double a) {
    for (int y = std::max(0, static_cast<int>(y0)); y < std::min(h, static_cast<int>(y1)); ++y)
      for (int x = std::max(0, static_cast<int>(x0)); x < std::min(w, static_cast<int>(x1)); ++x)
        blend(x, y, c, a);
  }
  // A triangle with its apex at (ax, ay) and its base from bx0 to bx1 at height by.
  void peak(double ax, double ay, double bx0, double bx1, double by, const Color& c, double a) {
    for (int y = std::max(0, static_cast<int>(ay)); y < std::min(h, static_cast<int>(by)); ++y) {
      // t goes from 0 at the apex to 1 at the base. The lower limit of 1 avoids a division by zero
      // when the apex and the base have the same height.
      const double t = (y - ay) / std::max(1.0, by - ay);
      const double l = ax + (bx0 - ax) * t, r = ax + (bx1 - ax) * t;
      for (int x = std::max(0, static_cast<int>(l)); x < std::min(w, static_cast<int>(r) + 1); ++x)
        blend(x, y, c, a * std::clamp(std::min(x + 1 - l, r - x), 0.0, 1.0));
    }
  }
  // Fills below a ridge line from `top(x)` to the bottom, its edge softened by a pixel.
  template <class F>
  void ridge(F top, const Color& c, double a) {
    for (int x = 0; x < w; ++x) {
      // The row that holds the line is only partly covered: with t = 100.3, row 100 gets 0.7 of
      // the opacity and the rows below get all of it.
      const double t = top(static_cast<double>(x));
      for (int y = std::max(0, static_cast<int>(t)); y < h; ++y)
        blend(x, y, c, a * std::clamp(y + 1 - t, 0.0, 1.0));
    }
  }
  // Alpha is set to 1 for each pixel, whatever the blending left in it, so the picture is opaque.
  engine::Image image() const {
    engine::Image img(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        img.set_pixel(x, y, px[static_cast<size_t>(y) * w + x].with_alpha(1));
    return img;
  }
};

// A rolling line: a sum of three sines with seeded phases.
struct Wave {
  double base, amp, scale;
  std::array<double, 3> phase;
  double at(double x) const {
    // The three weights add up to 1, so the line stays within amp of base. The shorter waves have
    // smaller weights and only roughen the long one.
    return base + amp * (0.55 * std::sin(x / scale + phase[0]) +
                         0.3 * std::sin(x / (scale * 0.43) + phase[1]) +
                         0.15 * std::sin(x / (scale * 0.19) + phase[2]));
  }
};

// Takes three draws from the generator. Values in a braced list are evaluated from left to right,
// so the phases get them in a fixed order.
Wave wave(engine::Rng& rng, double base, double amp, double scale) {
  return {base,
          amp,
          scale,
          {rng.randf_range(0, engine::TAU), rng.randf_range(0, engine::TAU),
           rng.randf_range(0, engine::TAU)}};
}

// How many numbers a motif draws differs from case to case, and the front ridge is seeded after
// it, so changing a motif's draws also changes that ridge.
void paint_motif(Canvas& c, const Theme& t, engine::Rng& rng, double k, const Wave& ground) {
  const Color mid = calm(t.mid), glow = calm(t.glow);
  const Color light = mid.lightened(0.25), dark = mid.darkened(0.12);
  const double W = c.w, H = c.h;
  switch (t.motif) {
    case Motif::Blocks:
      for (int i = 0; i < 9; ++i) {
        const double s = rng.randf_range(70, 150) * k, x = rng.randf_range(0, W);
        const double y = rng.randf_range(0.18, 0.5) * H;
        c.rect(x, y + 8 * k, x + s, y + s + 8 * k, dark, 0.35);
        c.rect(x, y, x + s, y + s, light, 0.55);
        c.rect(x, y, x + s, y + s * 0.18, Color(1, 1, 1), 0.18);
      }
      break;
    case Motif::Volcano: {
      const double cx = W * rng.randf_range(0.35, 0.65);
      // The glow goes down first, so the mountain covers its lower part and it seems to shine from
      // behind the summit.
      c.disc(cx, H * 0.36, 260 * k, glow, 0.35, 220 * k);
      c.peak(cx, H * 0.34, cx - 900 * k, cx + 900 * k, H, mid, 0.9);
      c.rect(cx - 70 * k, H * 0.34, cx + 70 * k, H * 0.37, glow, 0.6);
      for (int i = 0; i < 40; ++i)
        c.disc(rng.randf_range(0, W), rng.randf_range(0.05, 0.7) * H, rng.randf_range(2, 5) * k,
               glow, 0.5);
      break;
    }
    case Motif::Islands:
      for (int i = 0; i < 6; ++i) {
        // Each island gets its own sixth of the width and moves only inside it, which spreads them
        // out. With W = 1200, island 2 lands between x = 420 and 580.
        const double x = (i + rng.randf_range(0.1, 0.9)) * W / 6, y = rng.randf_range(0.3, 0.6) * H;
        const double s = rng.randf_range(110, 200) * k;
        // A rocky underside hanging to a point, a grassy top.
        for (int row = 0; row < static_cast<int>(s * 1.3); ++row) {
          // The rows shrink evenly to a point: with s = 100 the underside is 130 rows deep and row
          // 65 is 50 px wide to either side.
          const double half = s * (1 - row / (s * 1.3));
          c.rect(x - half, y + row, x + half, y + row + 1, dark, 0.55);
        }
        c.rect(x - s, y - 14 * k, x + s, y + 4 * k, light, 0.6);
        c.disc(x - s * 0.45, y - 24 * k, 22 * k, light, 0.5, 3 * k);
        c.disc(x + s * 0.3, y - 30 * k, 30 * k, light, 0.5, 3 * k);
      }
      break;
    case Motif::Windmills:
      for (int i = 0; i < 4; ++i) {
        const double x = (i + rng.randf_range(0.2, 0.8)) * W / 4;
        // The foot is set a little below the ground line, so the near ridge painted later covers
        // it and the mill seems to stand behind the hill.
        const double base = ground.at(x) + 6 * k, top = base - rng.randf_range(260, 360) * k;
        c.rect(x - 10 * k, top, x + 10 * k, base, dark, 0.6);
        const double a0 = rng.randf_range(0, engine::TAU);
        for (int b = 0; b < 3; ++b) {
          const double a = a0 + b * engine::TAU / 3;
          // A blade is a row of closely spaced discs. They overlap, so their opacities add up to a
          // nearly solid bar.
          for (double r = 0; r < 130 * k; r += 2)
            c.disc(x + std::cos(a) * r, top + std::sin(a) * r, 7 * k, light, 0.6);
        }
        c.disc(x, top, 14 * k, dark, 0.8);
      }
      break;
    case Motif::Trees:
      for (int i = 0; i < 14; ++i) {
        const double x = rng.randf_range(0, W), base = ground.at(x) + 20 * k;
        const double s = rng.randf_range(60, 110) * k;
        c.rect(x - 9 * k, base - s * 1.6, x + 9 * k, base, dark, 0.6);
        c.disc(x, base - s * 1.8, s, mid, 0.75, 3 * k);
        c.disc(x - s * 0.3, base - s * 2.05, s * 0.55, light, 0.35, 3 * k);
      }
      break;
    case Motif::Peaks:
      for (int i = 0; i < 7; ++i) {
        const double x = (i + rng.randf_range(0, 1)) * W / 7, top = rng.randf_range(0.2, 0.42) * H;
        const double half = rng.randf_range(260, 420) * k;
        c.peak(x, top, x - half, x + half, H, mid, 0.85);
        c.peak(x, top, x - half * 0.3, x + half * 0.3, top + (H * 0.5 - top) * 0.3, Color(1, 1, 1),
               0.8);
      }
      break;
    case Motif::Castle: {
      const double cx = W * rng.randf_range(0.4, 0.6), base = H * 0.78;
      c.disc(cx + 500 * k, H * 0.2, 80 * k, glow, 0.8, 4 * k);
      for (int i = -3; i <= 3; ++i) {
        // The middle tower is 520 high and the others get lower outwards: 300, 270 and 240, all
        // times k.
        const double x = cx + i * 150 * k, top = base - (i == 0 ? 520 : 330 - std::abs(i) * 30) * k;
        c.rect(x - 60 * k, top, x + 60 * k, base, mid, 0.9);
        c.peak(x, top - 120 * k, x - 75 * k, x + 75 * k, top, dark, 0.9);
        c.rect(x - 12 * k, top + 60 * k, x + 12 * k, top + 100 * k, glow, 0.7);
      }
      // Drawn after the towers, so the wall covers their feet and ties them together.
      c.rect(cx - 500 * k, base - 180 * k, cx + 500 * k, base, mid, 0.9);
      break;
    }
    case Motif::Cliffs:
      for (int i = 0; i < 5; ++i) {
        const double x = (i + rng.randf_range(0.1, 0.9)) * W / 5,
                     top = rng.randf_range(0.3, 0.5) * H;
        const double half = rng.randf_range(140, 240) * k;
        c.rect(x - half, top, x + half, H, mid, 0.85);
        c.rect(x - half, top, x + half, top + 24 * k, light, 0.7);
        // Shades the right 30% of the cliff below its light top, as if lit from the left.
        c.rect(x + half * 0.4, top + 24 * k, x + half, H, dark, 0.35);
      }
      break;
  }
}

}  // namespace

engine::Image make_arena_background(std::string_view id, std::string_view mode, int width,
                                    int height) {
  const Theme& t = theme_for(id, mode);
  // The seed is the map id even when the colours come from the mode, so two maps that share a
  // fallback row still differ in layout.
  engine::Rng rng(engine::string_hash(id));
  // A size of at least 1 by 1 keeps the divisions by width and height below valid for zero or
  // negative requests.
  Canvas c(std::max(1, width), std::max(1, height));
  const double k = c.h / static_cast<double>(ARENA_BG_HEIGHT);
  const Color top = calm(t.sky_top), bottom = calm(t.sky_bottom);
  for (int y = 0; y < c.h; ++y) {
    const double f = std::pow(y / static_cast<double>(c.h), 0.8);
    // The factor 1.15 makes the sky reach its lower colour early, at about 84% of the height.
    // Halfway down the mix is already 0.66.
    const Color row = top.lerp(bottom, std::min(1.0, f * 1.15));
    for (int x = 0; x < c.w; ++x) c.px[static_cast<size_t>(y) * c.w + x] = row;
  }
  const Color glow = calm(t.glow);
  c.disc(c.w * rng.randf_range(0.15, 0.85), c.h * rng.randf_range(0.12, 0.3), 140 * k, glow, 0.45,
         160 * k);
  for (int i = 0; i < 10; ++i) {
    const double x = rng.randf_range(0, c.w), y = rng.randf_range(0.05, 0.4) * c.h;
    const double s = rng.randf_range(50, 110) * k;
    // A cloud is five overlapping discs in a row. The middle one is the largest, and the second
    // and fourth sit slightly lower.
    for (int p = 0; p < 5; ++p)
      c.disc(x + (p - 2) * s * 0.8, y + (p % 2) * s * 0.2, s * (p == 2 ? 1.0 : 0.7), Color(1, 1, 1),
             0.3, 12 * k);
  }
  const Wave far = wave(rng, c.h * 0.55, 90 * k, 420 * k);
  c.ridge([&](double x) { return far.at(x); }, calm(t.far), 0.9);
  // Made before the motif, which needs it to place mills and trees, but painted after it so that
  // it hides their feet.
  const Wave ground = wave(rng, c.h * 0.78, 50 * k, 520 * k);
  paint_motif(c, t, rng, k, ground);
  c.ridge([&](double x) { return ground.at(x); }, calm(t.near), 0.95);
  const Wave front = wave(rng, c.h * 0.9, 30 * k, 300 * k);
  c.ridge([&](double x) { return front.at(x); }, calm(t.near).darkened(0.1), 0.9);
  // A light vignette keeps the edges quiet.
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      // dx and dy run from -1 to 1 across the picture. The sum of squares is near 0 in the middle,
      // 1 at the middle of a side and 2 in a corner, giving opacities of 0, 0.072 and 0.18.
      const double dx = (x - c.w / 2.0) / (c.w / 2.0), dy = (y - c.h / 2.0) / (c.h / 2.0);
      c.blend(x, y, Color(0.1, 0.1, 0.16), 0.18 * std::clamp(dx * dx + dy * dy - 0.6, 0.0, 1.0));
    }
  return c.image();
}

}  // namespace tumblo
