#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tools/detail_textures/detail_textures.hpp"

namespace tumblo {
namespace {

// Mean absolute grey step between two columns (or rows) of a picture.
double step(const engine::Image& img, int a, int b, bool columns) {
  double sum = 0;
  for (int i = 0; i < img.height; ++i) {
    int xa = columns ? a : i, ya = columns ? i : a, xb = columns ? b : i, yb = columns ? i : b;
    sum += std::abs(img.get_pixel(xa, ya).r - img.get_pixel(xb, yb).r);
  }
  return sum / img.height;
}

TEST(DetailTextures, SeamlessLightAndDistinct) {
  std::vector<engine::Image> tiles;
  for (std::string_view m : DETAIL_MATERIALS) {
    engine::Image img = make_detail_texture(m);
    ASSERT_EQ(img.width, DETAIL_SIZE);
    ASSERT_EQ(img.height, DETAIL_SIZE);
    // Opposite edges meet as the middle columns and rows do (the patterns repeat across the
    // middle as across the edge).
    const int mid = DETAIL_SIZE / 2;
    EXPECT_LE(step(img, DETAIL_SIZE - 1, 0, true), step(img, mid - 1, mid, true) * 1.5 + 0.03) << m;
    EXPECT_LE(step(img, DETAIL_SIZE - 1, 0, false), step(img, mid - 1, mid, false) * 1.5 + 0.03)
        << m;
    // Light enough to take the tint.
    double mean = 0;
    for (int y = 0; y < img.height; y += 4)
      for (int x = 0; x < img.width; x += 4) mean += img.get_pixel(x, y).r;
    mean /= (img.width / 4) * (img.height / 4);
    EXPECT_GT(mean, 0.7) << m;
    EXPECT_LT(mean, 0.95) << m;
    tiles.push_back(std::move(img));
  }
  for (size_t i = 0; i < tiles.size(); ++i)
    for (size_t j = i + 1; j < tiles.size(); ++j)
      EXPECT_NE(tiles[i].pixels, tiles[j].pixels) << i << " " << j;
}

TEST(DetailTextures, FeedbackAtlasCells) {
  engine::Image atlas = make_feedback_atlas();
  ASSERT_EQ(atlas.width, 4 * FEEDBACK_CELL);
  ASSERT_EQ(atlas.height, FEEDBACK_CELL);
  const int h = FEEDBACK_CELL / 2;
  auto a = [&](int cell, int x, int y) { return atlas.get_pixel(cell * FEEDBACK_CELL + x, y).a; };
  EXPECT_GT(a(0, h, h), 0.9);               // the puff's centre
  EXPECT_LT(a(0, 2, 2), 0.02);              // its corners clear
  EXPECT_GT(a(1, h, 14), 0.2);              // a glint arm
  EXPECT_LT(a(1, 12, 12), 0.1);             // between the arms
  EXPECT_GT(a(2, h + 24, h), 0.8);          // the ring
  EXPECT_LT(a(2, h, h), 0.02);              // its hole
  EXPECT_LT(a(3, h, h - 24), 0.05);         // the opening at the top
  EXPECT_GT(a(3, h, h + 24), 0.8);          // the ring below
  EXPECT_EQ(atlas.get_pixel(h, h).r, 1.0);  // white
}

}  // namespace
}  // namespace tumblo
