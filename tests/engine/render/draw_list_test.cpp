#include "engine/render/draw_list.hpp"

#include <gtest/gtest.h>

#include "engine/render/style_box.hpp"

namespace engine {
namespace {

double tri_area(const DrawList& l) {
  double a = 0;
  const auto& v = l.vertices();
  const auto& ix = l.indices();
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
    EXPECT_NEAR(tri_area(list), c.area, 1e-6) << c.name;
  }
}

TEST(DrawList, RecordsCommandsWithBoundsAndDrawTransform) {
  DrawList list;
  list.add_rect(Rect2(1, 2, 3, 4), Color(1, 0, 0));
  list.set_transform(Vec2(100, 0), 0, Vec2(2, 2));
  list.add_circle(Vec2(0, 0), 5, Color(0, 1, 0));
  ASSERT_EQ(list.commands().size(), 3u);
  EXPECT_EQ(list.commands()[0].op, DrawOp::Rect);
  EXPECT_EQ(list.commands()[0].rect, Rect2(1, 2, 3, 4));
  EXPECT_EQ(list.commands()[1].op, DrawOp::Transform);
  EXPECT_EQ(list.commands()[2].op, DrawOp::Circle);
  Rect2 b = list.bounds();
  EXPECT_NEAR(b.end().x, 110, 1e-3);  // the circle went through the transform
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
  EXPECT_NEAR(tiles.vertices()[9].u, 0.5, 1e-6);
}

TEST(StyleBox, ContentMarginsDefaultToBordersOrTextureMargins) {
  StyleBoxFlat flat;
  flat.border_width = {2, 3, 4, 9};
  EXPECT_EQ(flat.minimum_size(), Vec2(6, 12));
  flat.set_content_margins(16, 10, 16, 10);
  EXPECT_EQ(flat.content_rect(Rect2(0, 0, 100, 50)), Rect2(16, 10, 68, 30));
  StyleBoxTexture tex;
  tex.set_texture_margins(20, 20, 20, 27);
  EXPECT_EQ(tex.content_margin(Side::Bottom), 27);
  tex.set_content_margin(Side::Bottom, 17);
  EXPECT_EQ(tex.content_margin(Side::Bottom), 17);
}

}  // namespace
}  // namespace engine
