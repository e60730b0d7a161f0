/*
 * Checks the painted eye pictures, one sheet per hero, by reading their texels. A small view type
 * addresses one frame of the sheet, and the tests use it to check the clear border, count iris and
 * white texels, and compare outline heights between columns and frames. These measures tell the
 * six expressions apart without a stored reference picture. A last test paints the same sheet
 * twice and compares the pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "tools/hero_mesh_gen/eye_atlas.hpp"
#include "tools/hero_mesh_gen/hero_models.hpp"

namespace hero_test {
namespace {

using hero_gen::ATLAS_CELL;
using hero_gen::ATLAS_INSET;

// The order is the layout of the sheet, three frames to a row: SQUINT is 3, so it sits at column 0
// of row 1.
enum Frame { OPEN, WINK, BLINK, SQUINT, HAPPY, RIGHT_OPEN };

// A view of one frame with its own coordinates. It keeps a reference, so the picture must outlive
// it.
struct Cell {
  const engine::Image& img;
  int frame;
  std::array<uint8_t, 4> at(int x, int y) const {
    return img.get_rgba8((frame % 3) * ATLAS_CELL + x, (frame / 3) * ATLAS_CELL + y);
  }
  // The threshold is 107.1, so alpha 108 is the lowest value that counts as solid.
  bool solid(int x, int y) const { return at(x, y)[3] >= 0.42 * 255; }
  // Topmost solid row of column x, or -1.
  int top(int x) const {
    for (int y = 0; y < ATLAS_CELL; ++y) {
      if (solid(x, y)) return y;
    }
    return -1;
  }
  int count(const std::function<bool(std::array<uint8_t, 4>)>& pred) const {
    int n = 0;
    for (int y = 0; y < ATLAS_CELL; ++y) {
      for (int x = 0; x < ATLAS_CELL; ++x) n += pred(at(x, y));
    }
    return n;
  }
};

bool near_colour(std::array<uint8_t, 4> p, engine::Color c, int tol) {
  // Faint texels are left out first, since the colour of an almost clear texel says little about
  // what is seen.
  return p[3] >= 107 && std::abs(p[0] - c.r * 255) <= tol && std::abs(p[1] - c.g * 255) <= tol &&
         std::abs(p[2] - c.b * 255) <= tol;
}

TEST(EyeAtlas, FramesAreLaidOutInsetAndReadAsTheirExpressions) {
  for (const hero_gen::HeroDef& hero : hero_gen::heroes()) {
    SCOPED_TRACE(hero.atlas);
    auto img = engine::load_png(
        engine::asset_path(std::string("assets/cp21c_eyes/") + hero.atlas + ".png"));
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 3 * ATLAS_CELL);
    ASSERT_EQ(img->height, 2 * ATLAS_CELL);
    // Panda eyes may show white texels even when closed, so the check for no white is skipped for
    // them.
    bool rim = std::string(hero.species) == "panda";
    engine::Color iris = engine::Color::hex(hero.iris);
    auto is_white = [](std::array<uint8_t, 4> p) {
      return p[3] > 200 && p[0] > 245 && p[1] > 245 && p[2] > 245;
    };
    // The corner texel lies in the clear border and gives the colour that all fully transparent
    // texels of the sheet must share.
    std::array<uint8_t, 4> clear = img->get_rgba8(0, 0);
    for (int f = 0; f < 6; ++f) {
      SCOPED_TRACE(f);
      Cell c{*img, f};
      for (int y = 0; y < ATLAS_CELL; ++y) {
        for (int x = 0; x < ATLAS_CELL; ++x) {
          auto p = c.at(x, y);
          bool border = x < ATLAS_INSET || y < ATLAS_INSET || x >= ATLAS_CELL - ATLAS_INSET ||
                        y >= ATLAS_CELL - ATLAS_INSET;
          if (border) {
            ASSERT_EQ(p[3], 0) << x << "," << y;
          }
          // Fully transparent texels carry the edge colour, so filtering brings in no dark fringe.
          if (p[3] == 0) {
            ASSERT_TRUE(p == clear) << x << "," << y;
          }
        }
      }
      EXPECT_GT(c.count([](auto p) { return p[3] >= 107; }), 600);
      bool open = f == OPEN || f == SQUINT || f == RIGHT_OPEN;
      int iris_px = c.count([&](auto p) { return near_colour(p, iris, 24); });
      if (open) {
        EXPECT_GT(iris_px, 300);
        EXPECT_GT(c.count(is_white), 80);
      } else {
        // A closed eye must hide the iris completely: not one texel may come within 24 of its
        // colour in all three channels.
        EXPECT_EQ(iris_px, 0);
        if (!rim) {
          EXPECT_EQ(c.count(is_white), 0);
        }
      }
    }
    Cell open{*img, OPEN}, right{*img, RIGHT_OPEN}, squint{*img, SQUINT};
    int asymmetric = 0, unmirrored = 0;
    for (int y = 0; y < ATLAS_CELL; ++y) {
      for (int x = 0; x < ATLAS_CELL; ++x) {
        // Here m is the open frame's own mirror image, and r is the right frame read from its
        // other side. Matching r proves the mirroring, and differing from m proves that the
        // mirroring matters.
        auto a = open.at(x, y), m = open.at(ATLAS_CELL - 1 - x, y),
             r = right.at(ATLAS_CELL - 1 - x, y);
        for (int k = 0; k < 4; ++k) {
          // Both counters count channels, so one texel can add up to 4. Differences of up to 2 are
          // taken as rounding.
          if (std::abs(a[k] - r[k]) > 2) ++unmirrored;
          if (std::abs(a[k] - m[k]) > 2) ++asymmetric;
        }
      }
    }
    EXPECT_EQ(unmirrored, 0) << "RIGHT_OPEN is OPEN mirrored";
    EXPECT_GT(asymmetric, 100) << "the catch-light sits off centre";
    // The squint hides the upper part of the eye.
    int mid = ATLAS_CELL / 2;
    // Rows are numbered downward, so a larger top row means the eye starts lower.
    EXPECT_GT(squint.top(mid), open.top(mid) + 25);
    // Happy arcs up, blink curves down.
    Cell happy{*img, HAPPY}, blink{*img, BLINK}, wink{*img, WINK};
    // The middle of the arc must start more than 15 rows above its side.
    EXPECT_LT(happy.top(mid) + 15, happy.top(ATLAS_CELL / 4));
    EXPECT_GT(blink.top(mid), blink.top(ATLAS_CELL / 4 + 4) + 8);
    // The wink's chevron points inward: its tip reaches furthest right at mid height.
    auto rightmost = [&](const Cell& c, int y) {
      for (int x = ATLAS_CELL - 1; x >= 0; --x) {
        if (c.solid(x, y)) return x;
      }
      return -1;
    };
    // The tip must reach more than 15 columns beyond the edge found 20 rows higher up.
    EXPECT_GT(rightmost(wink, mid), rightmost(wink, mid - 20) + 15);
  }
}

TEST(EyeAtlas, PaintingIsRepeatable) {
  const hero_gen::HeroDef& hero = hero_gen::heroes().front();
  // Comparing two fresh paintings would reveal randomness or state carried from one call to the
  // next.
  EXPECT_TRUE(hero_gen::paint_eye_atlas(hero).pixels == hero_gen::paint_eye_atlas(hero).pixels);
}

}  // namespace
}  // namespace hero_test
