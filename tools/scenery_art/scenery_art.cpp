/*
 * Builds one world's background as an SVG document and rasterizes it into an image. A table row
 * supplies the colours, positions and strengths, and one builder turns any row into markup, so a
 * world differs by its data and a few cloud settings. The builder first declares gradients and
 * blur filters, then paints from back to front: sky, glow, clouds, mist, then the land bands with
 * light and more mist between them. Shapes find their gradient or filter by id, so a renamed id
 * must change in both places.
 */
#include "tools/scenery_art/scenery_art.hpp"

#include <array>
#include <cmath>
#include <cstdio>

#include "engine/render/svg.hpp"
#include "tools/common/svg_text.hpp"

namespace tumblo {

namespace {

/// One soft band of distant land: fill, base line, height of its swell, wave seed and blur.
struct Band {
  // Hex digits without the leading #, which the format strings add.
  const char* fill;
  // SVG y grows downward, so the crest lies above base by 0.10 to 1.00 of amp: base 470 with amp
  // 60 keeps it between y 410 and 464.
  double base, amp, seed, blur, opacity;
};

/// A soft glow: colour, centre, radii and strength.
struct Glow {
  const char* color;
  // The opacity holds at the centre and fades to nothing at the radii.
  double cx, cy, rx, ry, opacity;
};

/// The mood of one world's picture.
struct Mood {
  const char* sky_top;
  const char* sky_mid;
  const char* horizon;  // the lightest colour, low in the sky
  Glow glow;
  // Ordered far to near, because later bands are painted over earlier ones.
  std::array<Band, 3> bands;
  const char* mist;
  double mist_y, mist_opacity;
  // With 0 the cloud loop does not run and the cloud colour goes unused.
  int clouds;  // soft clouds drifting in the sky
  const char* cloud;
  Glow low;  // light lying over the far land
};

// 0 moonlit ruins, 1 clockwork, 2 haunted catacombs, 3 lava, 4 troll kingdom.
const std::array<Mood, SCENERY_WORLDS> MOODS = {{
    {"16324f",
     "2f6683",
     "8ec3cc",
     {"d8f1ee", 1150, 170, 420, 260, 0.35},
     {{{"6d9fb0", 470, 60, 0.4, 10, 0.85},
       {"557f95", 548, 46, 2.1, 8, 0.9},
       {"44687f", 628, 36, 3.7, 6, 0.95}}},
     "c4e4e4",
     505,
     0.45,
     0, "ffffff", {"a8e0e0", 420, 520, 560, 110, 0.22}},
    {"5b3626",
     "a86a3a",
     "f6cf8a",
     {"ffe2a6", 760, 470, 620, 200, 0.55},
     {{{"d29a62", 478, 52, 1.2, 10, 0.85},
       {"b47d4e", 552, 44, 2.8, 8, 0.9},
       {"93623e", 630, 34, 0.3, 6, 0.95}}},
     "ffe0b0",
     500,
     0.4,
     0, "ffffff", {"ffd08a", 900, 540, 640, 120, 0.3}},
    {"1b1230",
     "3a2a63",
     "6f62a2",
     {"7ff0b4", 520, 600, 520, 220, 0.32},
     {{{"54498a", 476, 58, 2.6, 10, 0.85},
       {"43386f", 552, 48, 0.9, 8, 0.9},
       {"352b5a", 632, 38, 4.2, 6, 0.95}}},
     "9fe8c8",
     540,
     0.22,
     0, "ffffff", {"7ff0b0", 980, 500, 560, 120, 0.42}},
    {"2e1416",
     "7a2e22",
     "f09a58",
     {"ffb25a", 700, 640, 720, 200, 0.55},
     {{{"a8503a", 482, 54, 3.3, 10, 0.85},
       {"86392c", 556, 46, 1.6, 8, 0.9},
       {"6a2a24", 634, 36, 0.7, 6, 0.95}}},
     "c07a62",
     430,
     0.3,
     5, "8a4a44", {"ff7a30", 520, 560, 700, 130, 0.38}},
    {"a98ad8",
     "d3a9e4",
     "ffe1ef",
     {"fff3e0", 700, 380, 700, 240, 0.45},
     {{{"e7b2dc", 476, 50, 0.8, 10, 0.85},
       {"d79acb", 552, 42, 2.4, 8, 0.9},
       {"c486bd", 630, 34, 3.9, 6, 0.95}}},
     "fff0f6",
     520,
     0.35,
     7, "ffffff", {"ffffff", 700, 520, 700, 100, 0.0}},
}};

using tools::fmt;

// A rolling outline from the left edge to the right, closed along the bottom.
std::string band_path(const Band& b) {
  // Starts 40 px outside the picture at the lower left, so the blurred sides and bottom of the
  // shape fall out of view.
  std::string d = fmt("M-40 %d", SCENERY_H + 40);
  for (int x = -40; x <= SCENERY_W + 40; x += 20) {
    // Three sines of about 1530, 570 and 230 px wavelength give a long swell with smaller bumps.
    // Their weights add up to 0.45, less than the 0.55 offset, so the crest stays above base. The
    // seed shifts each sine differently, which gives every band its own outline.
    double y = b.base - b.amp * (0.55 + 0.25 * std::sin(0.0041 * x + b.seed) +
                                 0.15 * std::sin(0.011 * x + 2.3 * b.seed) +
                                 0.05 * std::sin(0.027 * x + b.seed * 5));
    d += fmt(" L%d %.1f", x, y);
  }
  d += fmt(" L%d %d Z", SCENERY_W + 40, SCENERY_H + 40);
  return d;
}

}  // namespace

std::string scenery_svg(int world) {
  // The second modulo brings negative numbers into the table too, since % keeps the sign in C++:
  // -1 gives 4 and 7 gives 2.
  const Mood& m =
      MOODS[static_cast<size_t>(((world % SCENERY_WORLDS) + SCENERY_WORLDS) % SCENERY_WORLDS)];
  std::string s = fmt(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">",
      SCENERY_W, SCENERY_H, SCENERY_W, SCENERY_H);
  s += "<defs>";
  // The horizon colour fills the last two stops, so the sky is flat from 66% of the height (about
  // y 535) down.
  s +=
      fmt("<linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" "
          "stop-color=\"#%s\"/>"
          "<stop offset=\"0.42\" stop-color=\"#%s\"/><stop offset=\"0.66\" stop-color=\"#%s\"/>"
          "<stop offset=\"1\" stop-color=\"#%s\"/></linearGradient>",
          m.sky_top, m.sky_mid, m.horizon, m.horizon);
  s += fmt(
      "<radialGradient id=\"glow\"><stop offset=\"0\" stop-color=\"#%s\" stop-opacity=\"%.2f\"/>"
      "<stop offset=\"1\" stop-color=\"#%s\" stop-opacity=\"0\"/></radialGradient>",
      m.glow.color, m.glow.opacity, m.glow.color);
  s += fmt(
      "<radialGradient id=\"low\"><stop offset=\"0\" stop-color=\"#%s\" stop-opacity=\"%.2f\"/>"
      "<stop offset=\"1\" stop-color=\"#%s\" stop-opacity=\"0\"/></radialGradient>",
      m.low.color, m.low.opacity, m.low.color);
  // One filter per band, numbered to match the soft%d reference used when the band is drawn.
  for (int i = 0; i < 3; ++i)
    s +=
        fmt("<filter id=\"soft%d\" x=\"-10%%\" y=\"-30%%\" width=\"120%%\" "
            "height=\"160%%\"><feGaussianBlur stdDeviation=\"%.1f\"/></filter>",
            i, m.bands[static_cast<size_t>(i)].blur);
  // Appended without fmt, so its percent signs are single. The tall region leaves room for a 22 px
  // blur to spread beyond a thin strip, which would otherwise be cut off.
  s += "<filter id=\"haze\" x=\"-20%\" y=\"-100%\" width=\"140%\" height=\"300%\"><feGaussianBlur "
       "stdDeviation=\"22\"/></filter>";
  s += "</defs>";
  s += fmt("<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"url(#sky)\"/>", SCENERY_W,
           SCENERY_H);
  s += fmt("<ellipse cx=\"%.0f\" cy=\"%.0f\" rx=\"%.0f\" ry=\"%.0f\" fill=\"url(#glow)\"/>",
           m.glow.cx, m.glow.cy, m.glow.rx, m.glow.ry);
  for (int i = 0; i < m.clouds; ++i) {
    // Sine and fraction scatter the clouds the same way on every run. Cloud 0 sits at (110, 130);
    // cloud 1 at about (355, 260) in world 3, where the vertical spread is widest.
    double cx = 110 + 205.0 * i + 40 * std::sin(i * 1.7),
           cy = 130 + 70 * std::fmod(i * 0.618, 1.0) * (world == 3 ? 3 : 1.6);
    s += fmt("<g filter=\"url(#haze)\" fill=\"#%s\" fill-opacity=\"%.2f\">", m.cloud,
             world == 3 ? 0.35 : 0.55);
    // Both ellipses share one blurred group, so they melt into a single puff.
    s += fmt("<ellipse cx=\"%.0f\" cy=\"%.0f\" rx=\"%.0f\" ry=\"%.0f\"/>", cx, cy, 95.0, 26.0);
    s += fmt("<ellipse cx=\"%.0f\" cy=\"%.0f\" rx=\"%.0f\" ry=\"%.0f\"/>", cx + 38, cy - 16, 55.0,
             24.0);
    s += "</g>";
  }
  s +=
      fmt("<rect x=\"-60\" y=\"%.0f\" width=\"%d\" height=\"70\" fill=\"#%s\" "
          "fill-opacity=\"%.2f\" filter=\"url(#haze)\"/>",
          m.mist_y - 35, SCENERY_W + 120, m.mist, m.mist_opacity);
  // Array order is painting order here: each band covers part of what was drawn before it.
  for (int i = 0; i < 3; ++i) {
    const Band& b = m.bands[static_cast<size_t>(i)];
    s += fmt("<path d=\"%s\" fill=\"#%s\" fill-opacity=\"%.2f\" filter=\"url(#soft%d)\"/>",
             band_path(b).c_str(), b.fill, b.opacity, i);
    // Drawn after the farthest band only, so the two nearer bands still cover the light.
    if (i == 0 && m.low.opacity > 0)
      s += fmt("<ellipse cx=\"%.0f\" cy=\"%.0f\" rx=\"%.0f\" ry=\"%.0f\" fill=\"url(#low)\"/>",
               m.low.cx, m.low.cy, m.low.rx, m.low.ry);
    // Mist settling in front of each band but the nearest.
    if (i < 2)
      s +=
          fmt("<rect x=\"-60\" y=\"%.0f\" width=\"%d\" height=\"50\" fill=\"#%s\" "
              "fill-opacity=\"%.2f\" filter=\"url(#haze)\"/>",
              b.base + 10, SCENERY_W + 120, m.mist, m.mist_opacity * 0.6);
  }
  s += "</svg>";
  return s;
}

std::optional<engine::Image> make_scenery(int world) {
  // The raster size equals the viewBox, so one SVG unit is one pixel.
  return engine::rasterize_svg(scenery_svg(world), SCENERY_W, SCENERY_H);
}

}  // namespace tumblo
