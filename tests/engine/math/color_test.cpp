/*
 * Checks hex parsing and printing, then the colour mixes, with alpha checked apart because
 * lightening and darkening keep it while lerp blends it.
 */
#include "engine/math/color.hpp"

#include <gtest/gtest.h>

using engine::Color;

TEST(ColorHex, ParsesSixAndEightDigitsAndRejectsTheRest) {
  auto c = Color::parse_hex("ff8000");
  ASSERT_TRUE(c);
  EXPECT_DOUBLE_EQ(c->r, 1.0);
  EXPECT_NEAR(c->g, 128 / 255.0, 1e-12);
  EXPECT_DOUBLE_EQ(c->b, 0.0);
  EXPECT_DOUBLE_EQ(c->a, 1.0);
  EXPECT_NEAR(Color::parse_hex("#00000080")->a, 128 / 255.0, 1e-12);
  for (const char* bad : {"", "fff", "gg0000", "12345", "1234567", "#"}) EXPECT_FALSE(Color::parse_hex(bad)) << bad;
  // Text that does not parse gives the fallback colour.
  EXPECT_EQ(Color::hex("zz", Color(0, 0, 1)), Color(0, 0, 1));
  EXPECT_EQ(Color::hex("1a2b3c").to_hex(), "1a2b3c");
}

TEST(ColorOps, LightenDarkenMixFollowTheInterfaceRules) {
  Color c(0.2, 0.4, 0.6, 0.5);
  Color l = c.lightened(0.5);
  // Lightening covers part of the way to white: 0.2 + 0.8 * 0.5 = 0.6.
  EXPECT_DOUBLE_EQ(l.r, 0.6);
  EXPECT_DOUBLE_EQ(l.g, 0.7);
  EXPECT_DOUBLE_EQ(l.b, 0.8);
  EXPECT_DOUBLE_EQ(l.a, 0.5);
  Color d = c.darkened(0.25);
  // Darkening scales towards black: 0.2 * 0.75 = 0.15.
  EXPECT_NEAR(d.r, 0.15, 1e-12);
  EXPECT_NEAR(d.b, 0.45, 1e-12);
  EXPECT_DOUBLE_EQ(d.a, 0.5);
  Color m = c.lerp(Color(1, 0, 0, 1), 0.5);
  EXPECT_DOUBLE_EQ(m.r, 0.6);
  EXPECT_DOUBLE_EQ(m.g, 0.2);
  EXPECT_DOUBLE_EQ(m.a, 0.75);
}
