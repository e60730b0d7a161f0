/*
 * Checks two ways to make an image: SVG text rasterised at a requested size, and colour gradients
 * sampled or drawn. The SVG functions return optionals, so a result is asserted to hold a value
 * before it is read. Expected colours use straight alpha.
 */
#include <gtest/gtest.h>

#include "engine/render/gradient.hpp"
#include "engine/render/svg.hpp"

namespace engine {
namespace {

const char* SQUARE =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
<rect x="0" y="0" width="10" height="10" fill="#ff0000"/><rect x="10" y="0" width="10" height="10" fill="#0000ff" fill-opacity="0.5"/>
</svg>)";

TEST(Svg, RasterisesAtAnySizeWithStraightAlpha) {
  auto size = svg_size(SQUARE);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(*size, Vec2(20, 10));
  auto img = rasterize_svg(SQUARE, 80, 40);
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->width, 80);
  // At four times the size the two rects meet at x = 40, so these samples lie well inside the red
  // and the blue half.
  Color left = img->get_pixel(10, 20), right = img->get_pixel(70, 20);
  EXPECT_NEAR(left.r, 1.0, 0.01);
  EXPECT_NEAR(left.a, 1.0, 0.01);
  EXPECT_NEAR(right.b, 1.0, 0.02);  // un-premultiplied
  EXPECT_NEAR(right.a, 0.5, 0.02);
  auto half = rasterize_svg_scaled(SQUARE, 0.5);
  ASSERT_TRUE(half.has_value());
  EXPECT_EQ(half->width, 10);
  EXPECT_FALSE(rasterize_svg("not svg", 10, 10).has_value());
  EXPECT_FALSE(rasterize_svg(SQUARE, 0, 10).has_value());
}

TEST(Gradient, SamplesStopsAndFillsLinearAndRadial) {
  Gradient g({{0.0, Color(1, 0, 0)}, {0.5, Color(0, 1, 0)}, {1.0, Color(0, 0, 1)}});
  EXPECT_EQ(g.sample(-1), Color(1, 0, 0));
  EXPECT_EQ(g.sample(0.5), Color(0, 1, 0));
  // Halfway between the stops at 0.5 and 1.0, so green and blue contribute half each.
  EXPECT_EQ(g.sample(0.75), Color(0, 0.5, 0.5));
  EXPECT_EQ(g.sample(2), Color(0, 0, 1));
  Image radial = gradient_image(Gradient(Color(1, 1, 1), Color(0, 0, 0)), 21, 21,
                                GradientFill::Radial, Vec2(0.5, 0.5), Vec2(1, 0.5));
  EXPECT_GT(radial.get_pixel(10, 10).r, 0.95);
  EXPECT_LT(radial.get_pixel(0, 10).r, 0.1);
  // The corner is about 0.71 from the centre, past the radius of 0.5, so it takes the last stop's
  // colour.
  EXPECT_LT(radial.get_pixel(0, 0).r, 0.01);
  Image vertical = gradient_image(g, 2, 100, GradientFill::Linear, Vec2(0, 0), Vec2(0, 1));
  EXPECT_GT(vertical.get_pixel(0, 0).r, 0.95);
  EXPECT_GT(vertical.get_pixel(0, 99).b, 0.95);
}

}  // namespace
}  // namespace engine
