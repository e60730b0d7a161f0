// The generated scenery pictures: size, a sky lightest near the horizon, soft edges and five
// worlds that differ.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/scenery_art/scenery_art.hpp"

namespace tumblo {
namespace {

using engine::Color;

double luma(const Color& c) {
  return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// Mean colour of a horizontal strip.
Color strip(const engine::Image& img, int y0, int y1) {
  double r = 0, g = 0, b = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < img.width; x += 8) {
      Color c = img.get_pixel(x, y);
      r += c.r, g += c.g, b += c.b, ++n;
    }
  return Color(r / n, g / n, b / n);
}

TEST(SceneryArt, FivePicturesInTheirMoods) {
  // The dominant hue of each world's sky, as which channel leads at mid height.
  struct Case {
    int world;
    bool (*mood)(const Color&);
  } cases[] = {
      {0, [](const Color& c) { return c.b > c.r && c.g > c.r; }},              // teal-blue night
      {1, [](const Color& c) { return c.r > c.g && c.g > c.b; }},              // amber dusk
      {2, [](const Color& c) { return c.b > c.g && c.r > c.g; }},              // violet gloom
      {3, [](const Color& c) { return c.r > 1.6 * c.g && c.r > 1.6 * c.b; }},  // smoky red-orange
      {4,
       [](const Color& c) { return c.r > c.g && c.b > c.g && luma(c) > 0.6; }},  // pink-lilac day
  };
  std::vector<Color> skies;
  for (const Case& c : cases) {
    auto img = make_scenery(c.world);
    ASSERT_TRUE(img) << c.world;
    ASSERT_EQ(img->width, SCENERY_W);
    ASSERT_EQ(img->height, SCENERY_H);
    const Color top = strip(*img, 0, 40), mid = strip(*img, 200, 260),
                horizon = strip(*img, 400, 440);
    EXPECT_TRUE(c.mood(mid)) << c.world << " " << mid.r << "," << mid.g << "," << mid.b;
    EXPECT_GT(luma(horizon), luma(top) + 0.1) << c.world;  // lightest low in the sky
    EXPECT_GT(luma(horizon), luma(strip(*img, 700, 760))) << c.world;
    // Soft: no neighbouring pixels far apart anywhere on a coarse grid.
    double worst = 0;
    for (int y = 0; y + 1 < img->height; y += 3)
      for (int x = 0; x + 1 < img->width; x += 3) {
        Color a = img->get_pixel(x, y), r = img->get_pixel(x + 1, y), d = img->get_pixel(x, y + 1);
        worst = std::max({worst, std::abs(luma(a) - luma(r)), std::abs(luma(a) - luma(d))});
      }
    EXPECT_LT(worst, 0.06) << c.world;
    skies.push_back(mid);
  }
  for (size_t i = 0; i < skies.size(); ++i)
    for (size_t j = i + 1; j < skies.size(); ++j) {
      double d = std::abs(skies[i].r - skies[j].r) + std::abs(skies[i].g - skies[j].g) +
                 std::abs(skies[i].b - skies[j].b);
      EXPECT_GT(d, 0.25) << i << " vs " << j;
    }
  EXPECT_EQ(scenery_svg(7), scenery_svg(2));
}

}  // namespace
}  // namespace tumblo
