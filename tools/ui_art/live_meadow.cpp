/*
 * Builds the animated meadow backdrop as a seamless loop and packs its frames into atlas pages.
 * For each frame, overlay() writes the moving layers as SVG for that loop phase, and
 * live_meadow_frame() lays them over the still scene at half scale. live_meadow() then rasterises
 * the document, has place() copy it into a cell, and passes each finished page to the caller's
 * writer. The overlay uses the still scene's coordinates, so falls and lamp must stay aligned with
 * that drawing.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/render/svg.hpp"
#include "tools/ui_art/menu_art.hpp"
#include "tools/ui_art/svg_kit.hpp"

namespace tumblo::ui_art {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int FRAME_W = 640, FRAME_H = 360;
// A cell is the frame plus the inset on both sides: 640 + 2 * 2 = 644 and 360 + 2 * 2 = 364.
constexpr int CELL_W = 644, CELL_H = 364, INSET = 2;
constexpr int COLS = 4, ROWS = 5, PER_PAGE = COLS * ROWS;
// Rounds up, so a partly filled last page counts: 41 frames would need 3 pages of 20.
constexpr int PAGES = (LIVE_FRAMES + PER_PAGE - 1) / PER_PAGE;

// The moving layers at loop phase p (0 … 1, periodic), in the still scene's 1280 × 720 units.
// Every motion is a whole number of cycles per loop, so the last frame leads into the first.
std::string overlay(double p) {
  const double a = 2 * PI * p;
  std::string b;
  // Sun rays turning slowly and breathing.
  for (int i = 0; i < 9; ++i) {
    // Nine thin wedges, 0.13 rad apart, fan down and to the left from the sun, each swaying by at
    // most 0.05 rad.
    const double ang = PI * 0.52 + i * 0.13 + 0.05 * std::sin(a + i);
    const double op = 0.10 + 0.06 * std::sin(a * 2 + i * 0.7);
    b += fmt(
        "<path d=\"M1190 -20 L%.1f %.1f L%.1f %.1f Z\" fill=\"#fff6c8\" fill-opacity=\"%.3f\"/>",
        1190 + 900 * std::cos(ang - 0.025), -20 + 900 * std::sin(ang - 0.025),
        1190 + 900 * std::cos(ang + 0.025), -20 + 900 * std::sin(ang + 0.025), op);
  }
  // Water streaks running down the three falls.
  struct Fall {
    double x, y, w, h;
  };
  // These rectangles repeat the water shapes of the still scene; move both together.
  const std::array<Fall, 3> falls = {
      {{264, 352, 56, 128}, {320, 446, 52, 72}, {1002, 378, 78, 134}}};
  for (const Fall& f : falls) {
    const double step = 24;
    for (int k = -1; k < f.h / step + 1; ++k) {
      // Streaks fall four steps per loop. When the fraction wraps to 0, each row stands where the
      // row below it began, so no jump shows.
      const double y = f.y + k * step + step * std::fmod(p * 4, 1.0);
      if (y < f.y || y > f.y + f.h - 8) continue;
      for (int c = 0; c < 3; ++c) {
        const double x = f.x + 8 + c * (f.w - 16) / 2;
        b +=
            fmt("<rect x=\"%.1f\" y=\"%.1f\" width=\"4\" height=\"12\" rx=\"2\" fill=\"#ffffff\" "
                "fill-opacity=\"0.7\"/>",
                x, y);
      }
    }
    // Foam at the foot.
    b +=
        fmt("<ellipse cx=\"%.1f\" cy=\"%.1f\" rx=\"%.1f\" ry=\"%.1f\" fill=\"#ffffff\" "
            "fill-opacity=\"%.2f\"/>",
            f.x + f.w / 2, f.y + f.h, f.w * (0.62 + 0.06 * std::sin(a * 3)), 9.0, 0.75);
  }
  // The lamp's glow.
  b += circle(186, 155, 34 + 5 * std::sin(a * 2), "#ffe08a", 0.28 + 0.08 * std::sin(a * 2));
  // Butterflies on small loops, wings beating.
  struct Fly {
    double cx, cy, rx, ry, phase;
    const char* color;
  };
  const std::array<Fly, 3> flies = {{{520, 460, 70, 26, 0.0, "ff8fb1"},
                                     {760, 430, 90, 30, 0.33, "ffd23f"},
                                     {900, 560, 60, 22, 0.66, "b48cf0"}}};
  for (const Fly& f : flies) {
    const double t = a + f.phase * 2 * PI;
    // One cycle across and two up and down trace a figure of eight that closes with the loop.
    const double x = f.cx + f.rx * std::sin(t), y = f.cy + f.ry * std::sin(2 * t);
    const double beat = 0.35 + 0.65 * std::abs(std::cos(a * 6 + f.phase * 9));
    for (int side : {-1, 1})
      b += fmt("<ellipse cx=\"%.1f\" cy=\"%.1f\" rx=\"%.1f\" ry=\"7\" fill=\"#%s\"/>",
               x + side * 6 * beat, y - 2, 7 * beat, f.color);
    b += fmt("<rect x=\"%.1f\" y=\"%.1f\" width=\"3\" height=\"12\" rx=\"1.5\" fill=\"#4a3426\"/>",
             x - 1.5, y - 8);
  }
  // Leaves drifting across once per loop and tumbling.
  for (int i = 0; i < 5; ++i) {
    const double u = std::fmod(p + i / 5.0, 1.0);
    // A leaf wraps from x = 1320 back to -40, both outside the 1280 wide scene, so the jump is
    // unseen.
    const double x = -40 + u * 1360, y = 220 + i * 55 + 30 * std::sin(a * 2 + i);
    const double rot = 360 * u * 2 + i * 40;
    b +=
        fmt("<ellipse cx=\"%.1f\" cy=\"%.1f\" rx=\"9\" ry=\"4.5\" fill=\"#7fc04e\" "
            "transform=\"rotate(%.1f %.1f %.1f)\"/>",
            x, y, rot, x, y);
  }
  // The field's stalks leaning in the wind.
  for (int i = 0; i < 30; ++i) {
    const double x = 345 + i * 22.0;
    // The lag of 0.21 rad per stalk makes the lean travel along the row as a wave.
    const double lean = 5 * std::sin(a - i * 0.21);
    b +=
        fmt("<path d=\"M%.1f 622 q%.1f -30 %.1f -62\" stroke=\"#e8bc4a\" stroke-width=\"2.5\" "
            "fill=\"none\"/>",
            x, 3 + lean * 0.5, 6 + lean);
  }
  return b;
}

// Copies `frame` into a cell of `page` and bleeds its edge pixels into the 2 px inset.
void place(engine::Image& page, const engine::Image& frame, int slot) {
  const int ox = (slot % COLS) * CELL_W, oy = (slot / COLS) * CELL_H;
  for (int y = 0; y < CELL_H; ++y)
    for (int x = 0; x < CELL_W; ++x) {
      // Clamping repeats the border pixels: columns 0 and 1 read source column 0, and 642 and 643
      // read 639. Filtered sampling at a frame's edge then meets its own colours, not a
      // neighbour's.
      const int sx = std::clamp(x - INSET, 0, FRAME_W - 1),
                sy = std::clamp(y - INSET, 0, FRAME_H - 1);
      const uint8_t* src = &frame.pixels[(static_cast<size_t>(sy) * frame.width + sx) * 4];
      uint8_t* dst = &page.pixels[(static_cast<size_t>(oy + y) * page.width + ox + x) * 4];
      for (int c = 0; c < 4; ++c) dst[c] = src[c];
    }
}

}  // namespace

std::string live_meadow_frame(const std::string& scene, int frame) {
  const double p = static_cast<double>(frame) / LIVE_FRAMES;
  return svg_doc(FRAME_W, FRAME_H, "<g transform=\"scale(0.5)\">" + scene + overlay(p) + "</g>");
}

void live_meadow(const PageWriter& write, const std::string& scene) {
  for (int page = 0; page < PAGES; ++page) {
    engine::Image img(COLS * CELL_W, ROWS * CELL_H);
    for (int slot = 0; slot < PER_PAGE; ++slot) {
      const int frame = page * PER_PAGE + slot;
      if (frame >= LIVE_FRAMES) break;
      auto f = engine::rasterize_svg(live_meadow_frame(scene, frame), FRAME_W, FRAME_H);
      // A frame that fails to rasterise leaves its cell unfilled; later frames keep the slot that
      // matches their number.
      if (!f) continue;
      place(img, *f, slot);
    }
    char rel[80];
    std::snprintf(rel, sizeof rel, "assets/ui/v3/bg/live_meadow/atlas_%d.png", page);
    write(rel, img);
  }
}

}  // namespace tumblo::ui_art
