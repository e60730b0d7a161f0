/*
 * Checks the triangles, commands and bounds that a DrawList records, with no renderer involved,
 * and the margins that style boxes work out. Geometry is judged by area, vertex count and texture
 * coordinates, so most tests do not depend on the order in which triangles are cut.
 */
#include "engine/render/draw_list.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/style_box.hpp"

namespace engine {
namespace {

// Adds up triangle areas without their sign, so winding does not matter. A gap makes the sum too
// small and an overlap makes it too large.
double tri_area(const DrawList& l) {
  double a = 0;
  const auto& v = l.vertices();
  const auto& ix = l.indices();
  // Adding 2 to the index, rather than subtracting from the unsigned size, keeps an empty list
  // from wrapping round.
  for (size_t i = 0; i + 2 < ix.size(); i += 3) {
    Vec2 p(v[ix[i]].x, v[ix[i]].y), q(v[ix[i + 1]].x, v[ix[i + 1]].y),
        r(v[ix[i + 2]].x, v[ix[i + 2]].y);
    a += std::abs((q - p).cross(r - p)) * 0.5;
  }
  return a;
}

TEST(TriangulatePolygon, CoversConcaveShapesInEitherWinding) {
  struct Case {
    const char* name;
    std::vector<Vec2> pts;
    double area;
  };
  const Case cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100},
      {"square reversed", {{0, 10}, {10, 10}, {10, 0}, {0, 0}}, 100},
      {"L shape", {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}, 64},
      {"arrow", {{0, 0}, {10, 5}, {0, 10}, {3, 5}}, 35},
      {"degenerate", {{0, 0}, {5, 0}, {10, 0}}, 0},
  };
  for (const Case& c : cases) {
    DrawList list;
    list.add_colored_polygon(c.pts, Color(1, 1, 1));
    // The L is a 10 × 10 square less a 6 × 6 corner, which is 64. The arrow is a triangle of 50
    // less a notch of 15. Points on one line must give no area.
    EXPECT_NEAR(tri_area(list), c.area, 1e-6) << c.name;
  }
}

TEST(DrawList, RecordsCommandsWithBoundsAndDrawTransform) {
  DrawList list;
  list.add_rect(Rect2(1, 2, 3, 4), Color(1, 0, 0));
  list.set_transform(Vec2(100, 0), 0, Vec2(2, 2));
  list.add_circle(Vec2(0, 0), 5, Color(0, 1, 0));
  // Setting the transform is recorded as a command of its own, between the two shapes.
  ASSERT_EQ(list.commands().size(), 3u);
  EXPECT_EQ(list.commands()[0].op, DrawOp::Rect);
  EXPECT_EQ(list.commands()[0].rect, Rect2(1, 2, 3, 4));
  EXPECT_EQ(list.commands()[1].op, DrawOp::Transform);
  EXPECT_EQ(list.commands()[2].op, DrawOp::Circle);
  Rect2 b = list.bounds();
  EXPECT_NEAR(b.end().x, 110, 1e-3);  // the circle went through the transform
  // Radius 5 at scale 2 reaches 10 px up. The tolerance is there because the circle is made of
  // straight edges.
  EXPECT_NEAR(b.position.y, -10, 0.05);
}

TEST(DrawList, ArcPointCountAndTiledTextureQuads) {
  DrawList arc;
  arc.add_arc(Vec2(0, 0), 10, 0, 1.5707963267948966, 5, Color(1, 1, 1), 2);
  EXPECT_EQ(arc.vertices().size(), 10u);  // two per point
  auto tex = Texture::from_image(Image(10, 10, Color(1, 1, 1)));
  DrawList tiles;
  tiles.add_texture_rect(tex, Rect2(0, 0, 25, 10), true);
  EXPECT_EQ(tiles.vertices().size(), 12u);  // 10 + 10 + 5 px wide quads
  // Vertex 9 is the second of the third quad, which shows 5 of the texture's 10 px, so u ends at
  // 0.5.
  EXPECT_NEAR(tiles.vertices()[9].u, 0.5, 1e-6);
}

TEST(DrawList, TiledPolygonRepeatsInItsOwnFrame) {
  auto tex = Texture::from_image(Image(8, 8, Color(1, 1, 1)));
  // A 250 × 40 rectangle with a 100 px repeat starting 30 px into a repeat: cells cut at
  // x = 70 and 170, and its area is kept.
  const std::vector<Vec2> rect = {Vec2(0, 0), Vec2(250, 0), Vec2(250, 40), Vec2(0, 40)};
  DrawList list;
  list.add_tiled_polygon(rect, tex, Color(1, 1, 1), Vec2(100, 100), Vec2(30, 0));
  ASSERT_EQ(list.commands().size(), 1u);
  EXPECT_EQ(list.commands()[0].op, DrawOp::Polygon);
  EXPECT_NEAR(tri_area(list), 250 * 40, 1e-6);
  for (const CanvasVertex& v : list.vertices()) {
    EXPECT_GE(v.u, -1e-6);
    EXPECT_LE(v.u, 1 + 1e-6);
    // u is where the point lies in its repeat.
    const double want = std::fmod(v.x + 30, 100.0) / 100.0;
    // At a cut such as x = 70 the remainder is 0, but the cell on the left ends there with u = 1,
    // so both values are right.
    EXPECT_TRUE(std::abs(v.u - want) < 1e-4 || std::abs(v.u - 1) < 1e-4) << v.x << " " << v.u;
  }
  // Two rectangles side by side, each offset by its own position, meet with the same u.
  const std::vector<Vec2> right = {Vec2(0, 0), Vec2(60, 0), Vec2(60, 40), Vec2(0, 40)};
  DrawList a, b;
  a.add_tiled_polygon(rect, tex, Color(1, 1, 1), Vec2(100, 100), Vec2(30, 0));
  b.add_tiled_polygon(right, tex, Color(1, 1, 1), Vec2(100, 100), Vec2(280, 0));
  double a_end = -1, b_start = -1;
  for (const CanvasVertex& v : a.vertices())
    if (std::abs(v.x - 250) < 1e-4) a_end = v.u;
  for (const CanvasVertex& v : b.vertices())
    if (std::abs(v.x) < 1e-4) b_start = v.u;
  // The left rectangle ends at (250 + 30) mod 100 = 80, and the right one starts at 280 mod 100 =
  // 80, so both have u = 0.8 at the seam.
  EXPECT_NEAR(a_end, 0.8, 1e-4);
  EXPECT_NEAR(b_start, 0.8, 1e-4);
  // Nothing without a texture, a period or three points.
  DrawList none;
  none.add_tiled_polygon(rect, nullptr, Color(1, 1, 1), Vec2(100, 100));
  none.add_tiled_polygon(rect, tex, Color(1, 1, 1), Vec2(0, 100));
  none.add_tiled_polygon(std::span(rect).first(2), tex, Color(1, 1, 1), Vec2(100, 100));
  // Each refused call must record nothing at all, not even a command without vertices.
  EXPECT_TRUE(none.empty());
}

TEST(StyleBox, ContentMarginsDefaultToBordersOrTextureMargins) {
  StyleBoxFlat flat;
  flat.border_width = {2, 3, 4, 9};
  // Widths go left, top, right, bottom, so the minimum is 2 + 4 by 3 + 9.
  EXPECT_EQ(flat.minimum_size(), Vec2(6, 12));
  flat.set_content_margins(16, 10, 16, 10);
  EXPECT_EQ(flat.content_rect(Rect2(0, 0, 100, 50)), Rect2(16, 10, 68, 30));
  StyleBoxTexture tex;
  tex.set_texture_margins(20, 20, 20, 27);
  EXPECT_EQ(tex.content_margin(Side::Bottom), 27);
  tex.set_content_margin(Side::Bottom, 17);
  // A margin set by hand wins even when it is smaller than the texture's own 27.
  EXPECT_EQ(tex.content_margin(Side::Bottom), 17);
}

}  // namespace
}  // namespace engine
