// The stage's detail textures: packaged, 256 px, bright, low in contrast and seamless.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"

namespace tumblo {
namespace {

double lum(engine::Color c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }

TEST(DetailTextures, SeamlessBrightAndCalm) {
  for (const char* kind : {"wood", "plaster", "roof", "bark", "leaves"}) {
    const auto img = engine::load_png(engine::asset_path(std::string("assets/textures/detail_") + kind + ".png"));
    ASSERT_TRUE(img) << kind;
    ASSERT_EQ(img->width, 256) << kind;
    ASSERT_EQ(img->height, 256) << kind;
    double sum = 0, lo = 1, hi = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const double l = lum(img->get_pixel(x, y));
        sum += l;
        lo = std::min(lo, l);
        hi = std::max(hi, l);
      }
    EXPECT_GT(sum / 65536, 0.8) << kind;  // bright: the albedo tables carry the colour
    EXPECT_LT(hi - lo, 0.4) << kind;      // low contrast
    // Opposite edges meet like neighbouring pixels do.
    double seam_x = 0, seam_y = 0, inner_x = 0, inner_y = 0;
    for (int i = 0; i < 256; ++i) {
      seam_x += std::abs(lum(img->get_pixel(0, i)) - lum(img->get_pixel(255, i)));
      seam_y += std::abs(lum(img->get_pixel(i, 0)) - lum(img->get_pixel(i, 255)));
      inner_x += std::abs(lum(img->get_pixel(127, i)) - lum(img->get_pixel(128, i)));
      inner_y += std::abs(lum(img->get_pixel(i, 127)) - lum(img->get_pixel(i, 128)));
    }
    EXPECT_LT(seam_x, 3 * inner_x + 2.0) << kind;
    EXPECT_LT(seam_y, 3 * inner_y + 2.0) << kind;
  }
}

}  // namespace
}  // namespace tumblo
