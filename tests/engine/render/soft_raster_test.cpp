// CPU rasterising of draw lists: coverage, colour interpolation, source-over blending and the
// transform.
#include <gtest/gtest.h>

#include "engine/render/draw_list.hpp"
#include "engine/render/soft_raster.hpp"

using namespace engine;

TEST(SoftRaster, FillsRectsBlendsAndTransforms) {
  DrawList dl;
  dl.add_rect(Rect2(2, 2, 4, 4), Color(1, 0, 0, 1));
  // The red rect covers pixels 2 to 5 on both axes and this one 4 to 7. So (5, 5) sees both, (3,
  // 3) only red and (7, 7) only blue.
  dl.add_rect(Rect2(4, 4, 4, 4), Color(0, 0, 1, 0.5));
  Image img(10, 10);
  rasterize_draw_list(dl, img);
  EXPECT_EQ(img.get_rgba8(0, 0)[3], 0);
  EXPECT_EQ(img.get_rgba8(3, 3), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  // Half blue over red.
  const Color over = img.get_pixel(5, 5);
  EXPECT_NEAR(over.r, 0.5, 0.01);
  EXPECT_NEAR(over.b, 0.5, 0.01);
  EXPECT_NEAR(over.a, 1.0, 0.01);
  // Half blue alone stays half transparent blue.
  const Color alone = img.get_pixel(7, 7);
  EXPECT_NEAR(alone.b, 1.0, 0.01);
  EXPECT_NEAR(alone.a, 0.5, 0.01);
  Image moved(10, 10);
  rasterize_draw_list(dl, moved, Transform2D::translation(Vec2(-2, -2)));
  // Moved by −2, the red rect covers pixels 0 to 3, so this pixel shows what (3, 3) showed before.
  // Without the transform it would be empty.
  EXPECT_EQ(moved.get_rgba8(1, 1), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST(SoftRaster, InterpolatesVertexColours) {
  DrawList dl;
  const Vec2 p[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Color c[4] = {Color(0, 0, 0, 1), Color(0, 0, 0, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1)};
  dl.add_polygon(p, c);
  Image img(10, 10);
  rasterize_draw_list(dl, img);
  EXPECT_LT(img.get_pixel(5, 0).r, 0.1);
  // The centre of row 5 lies at y = 5.5 of 10, so black to white has reached 0.55.
  EXPECT_NEAR(img.get_pixel(5, 5).r, 0.55, 0.06);
  EXPECT_GT(img.get_pixel(5, 9).r, 0.9);
}
