/*
 * Calls paint_icon on fresh draw lists and checks the geometry it records: bounds, vertices,
 * colours and commands. Nothing is rendered, so the tests compare lists and not pixels. Shape
 * kinds are drawn straight from their name and tint, while currency kinds need a texture lookup
 * and are tested apart.
 */
#include "src/ui/icon_paint.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using engine::Color;
using engine::Rect2;

TEST(IconPaint, EveryKindDrawsInsideItsCentredSquare) {
  for (std::string_view kind : tumblo::ICON_KINDS) {
    // Currency kinds draw a looked-up picture; no lookup is passed here, so they would leave the
    // list empty and fail the assert below.
    if (tumblo::is_currency_kind(kind)) continue;
    engine::DrawList dl;
    tumblo::paint_icon(dl, kind, Rect2(0, 0, 128, 64), Color(1, 1, 1, 1));
    ASSERT_FALSE(dl.empty()) << kind;
    const Rect2 b = dl.bounds();
    // The box is the 64 px square in the middle of the 128 px wide control (a 2 px aa fringe).
    EXPECT_GE(b.position.x, 32 - 2.5) << kind;
    EXPECT_LE(b.end().x, 96 + 2.5) << kind;
    EXPECT_GE(b.position.y, -2.5) << kind;
    EXPECT_LE(b.end().y, 64 + 2.5) << kind;
    // A shape shrunk to a dot would pass the four edge checks, so a least width is asked too.
    EXPECT_GT(b.size.x, 12) << kind;
  }
}

TEST(IconPaint, UnknownAndEmptyKindsDrawNothing) {
  // "Star" pins that the match is case-sensitive, since "star" is a kind that draws.
  for (const char* kind : {"", "dragon", "Star"}) {
    engine::DrawList dl;
    tumblo::paint_icon(dl, kind, Rect2(0, 0, 32, 32), Color(1, 1, 1, 1));
    EXPECT_TRUE(dl.empty()) << kind;
  }
  EXPECT_FALSE(tumblo::is_icon_kind("dragon"));
  EXPECT_EQ(tumblo::ICON_KINDS.size(), 35u);
}

TEST(IconPaint, BackAndLeftAreTheSamePicture) {
  engine::DrawList a, b;
  tumblo::paint_icon(a, "back", Rect2(0, 0, 40, 40), Color(1, 0, 0, 1));
  tumblo::paint_icon(b, "left", Rect2(0, 0, 40, 40), Color(1, 0, 0, 1));
  // Must stop the test on a mismatch: the loop indexes b by the size of a.
  ASSERT_EQ(a.vertices().size(), b.vertices().size());
  for (size_t i = 0; i < a.vertices().size(); ++i) {
    EXPECT_EQ(a.vertices()[i].x, b.vertices()[i].x);
    EXPECT_EQ(a.vertices()[i].color, b.vertices()[i].color);
  }
}

TEST(IconPaint, FixedColourKindsIgnoreTheTint) {
  struct Case {
    const char* kind;
    bool follows_tint;
  };
  const Case cases[] = {{"chest", false}, {"gift", false}, {"star", true},
                        {"wheel", true},  {"clock", true}, {"lock", true}};
  for (const Case& c : cases) {
    engine::DrawList red, blue;
    tumblo::paint_icon(red, c.kind, Rect2(0, 0, 32, 32), Color(1, 0, 0, 1));
    tumblo::paint_icon(blue, c.kind, Rect2(0, 0, 32, 32), Color(0, 0, 1, 1));
    bool differ = false;
    // One differing vertex is enough to follow the tint, so a kind may mix tinted and fixed parts;
    // a fixed kind needs every vertex equal.
    for (size_t i = 0; i < red.vertices().size(); ++i)
      differ |= red.vertices()[i].color != blue.vertices()[i].color;
    EXPECT_EQ(differ, c.follows_tint) << c.kind;
  }
}

TEST(IconPaint, CurrencyKindsDrawTheirPictureOnly) {
  engine::Image img;
  img.width = img.height = 4;
  // 4 x 4 pixels of 4 bytes each make 64, all opaque white.
  img.pixels.assign(64, 255);
  auto tex = engine::Texture::from_image(img);
  std::set<std::string> asked;
  tumblo::CurrencyTextureFn lookup = [&](std::string_view k) -> std::shared_ptr<engine::Texture> {
    asked.insert(std::string(k));
    return tex;
  };
  engine::DrawList dl;
  tumblo::paint_icon(dl, "diamond", Rect2(0, 0, 50, 30), Color(1, 0, 0, 1), lookup);
  // A single command with the looked-up texture means no shape is drawn under or over the picture.
  ASSERT_EQ(dl.commands().size(), 1u);
  EXPECT_EQ(dl.commands()[0].texture, tex);
  EXPECT_EQ(asked, std::set<std::string>({"diamond"}));
  engine::DrawList none;
  tumblo::paint_icon(none, "coin", Rect2(0, 0, 50, 30), Color(1, 0, 0, 1));
  EXPECT_TRUE(none.empty());
}

}  // namespace
