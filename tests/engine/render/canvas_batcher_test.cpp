/*
 * Records draw lists, passes them through CanvasBatcher and checks how many calls, passes and
 * vertices land in the frame. A batch runs from begin through any number of adds to end, and
 * neighbouring items share a call while their state allows it. The last test checks the device
 * that answers without drawing.
 */
#include "engine/render/canvas_batcher.hpp"

#include <gtest/gtest.h>

#include "engine/render/font.hpp"
#include "engine/render/render_device.hpp"
#include "engine/render/style_box.hpp"
#include "render_test_util.hpp"

namespace engine {
namespace {

TEST(CanvasBatcher, UntexturedGeometryJoinsTexturedCalls) {
  TextureAtlas atlas(256);
  auto a = atlas.add(Image(8, 8, Color(1, 1, 1)));
  auto b = atlas.add(Image(8, 8, Color(1, 0, 0)));
  ASSERT_TRUE(a && b);
  // A call holds one texture page, so the single call expected below needs both images on the same
  // one.
  EXPECT_EQ(a->page(), b->page());
  DrawList list;
  list.add_rect(Rect2(0, 0, 10, 10), Color(1, 0, 0));
  list.add_texture(a, Vec2(0, 0));
  StyleBoxFlat box;
  box.set_corner_radius_all(4);
  list.add_style_box(box, Rect2(0, 0, 40, 40));
  list.add_texture(b, Vec2(20, 0));
  CanvasFrame frame;
  CanvasBatcher batcher;
  batcher.begin(frame, Vec2(100, 100));
  batcher.add(list, {});
  batcher.add(list, {});
  batcher.end();
  ASSERT_EQ(frame.calls.size(), 1u);
  EXPECT_EQ(frame.calls[0].page.get(), a->page());
  // The list was added twice, and no index may be lost in the merge.
  EXPECT_EQ(frame.calls[0].index_count, 2 * list.indices().size());
}

TEST(CanvasBatcher, StateChangesSplitCalls) {
  DrawList list;
  list.add_rect(Rect2(0, 0, 10, 10), Color(1, 1, 1));
  auto t1 = Texture::from_image(Image(4, 4, Color(1, 1, 1)));
  auto t2 = Texture::from_image(Image(4, 4, Color(1, 1, 1)));
  DrawList l1, l2;
  l1.add_texture(t1, Vec2());
  l2.add_texture(t2, Vec2());
  CanvasItemState clipped;
  clipped.clip = Rect2(0, 0, 5, 5);
  CanvasItemState added;
  added.blend = BlendMode::Add;
  CanvasFrame frame;
  CanvasBatcher batcher;
  batcher.begin(frame, Vec2(100, 100));
  batcher.add(l1, {});
  batcher.add(list, {});  // joins t1
  batcher.add(l2, {});    // new texture
  batcher.add(list, clipped);
  batcher.add(list, added);
  batcher.begin_pass(1);
  batcher.add(list, added);  // new layer: new pass
  batcher.end();
  // The six adds give five calls, because only the plain rectangle after t1 can join. The clip,
  // the blend mode and the new pass each start another.
  ASSERT_EQ(frame.calls.size(), 5u);
  EXPECT_EQ(frame.calls[0].page, t1);
  EXPECT_EQ(frame.calls[1].page, t2);
  EXPECT_TRUE(frame.calls[2].clip);
  EXPECT_EQ(frame.calls[3].blend, BlendMode::Add);
  ASSERT_EQ(frame.passes.size(), 2u);
  EXPECT_EQ(frame.passes[1].layer, 1);
  EXPECT_EQ(frame.passes[1].call_count, 1u);
}

TEST(CanvasBatcher, ItemsWithZeroAlphaOrEmptyClipAreSkipped) {
  DrawList list;
  list.add_rect(Rect2(0, 0, 10, 10), Color(1, 1, 1));
  CanvasItemState hidden;
  hidden.modulate = Color(1, 1, 1, 0);
  CanvasItemState empty_clip;
  empty_clip.clip = Rect2(5, 5, 0, 0);
  CanvasFrame frame;
  CanvasBatcher batcher;
  batcher.begin(frame, Vec2(100, 100));
  batcher.add(list, hidden);
  batcher.add(list, empty_clip);
  batcher.end();
  EXPECT_TRUE(frame.calls.empty());
  // A skipped item must leave no vertices behind, not just no call.
  EXPECT_TRUE(frame.vertices.empty());
}

TEST(CanvasBatcher, TransformAndModulateReachVertices) {
  DrawList list;
  list.add_rect(Rect2(0, 0, 10, 10), Color(1, 1, 1));
  CanvasItemState st;
  st.transform = Transform2D::from_parts(Vec2(5, 7), 0, Vec2(2, 2));
  st.modulate = Color(1, 0, 0, 0.5);
  CanvasFrame frame;
  CanvasBatcher batcher;
  batcher.begin(frame, Vec2(100, 100));
  batcher.add(list, st);
  // Read before end, so the vertices are written by add itself.
  ASSERT_EQ(frame.vertices.size(), 4u);
  // The far corner (10, 10) is scaled by 2 and then moved by (5, 7), giving (25, 27).
  EXPECT_FLOAT_EQ(frame.vertices[2].x, 25);
  EXPECT_FLOAT_EQ(frame.vertices[2].y, 27);
  // Red is in the lowest byte and alpha in the highest. Half alpha gives about 128 in both, since
  // the red is already multiplied by it.
  uint32_t c = frame.vertices[0].color;
  EXPECT_NEAR(c & 0xff, 128, 1);  // premultiplied red
  EXPECT_EQ((c >> 8) & 0xff, 0u);
  EXPECT_NEAR(c >> 24, 128, 1);
}

TEST(NullRenderDevice, AnswersSizesAndCountsFrames) {
  NullRenderDevice dev(320, 200);
  EXPECT_TRUE(dev.headless());
  EXPECT_EQ(dev.screen_size(), Vec2(320, 200));
  CanvasFrame frame;
  dev.render_canvas(frame, nullptr, Color(0, 0, 0));
  EXPECT_EQ(dev.frames_rendered(), 1u);
  // The image takes the size of the target, 30 by 20, not that of the 320 by 200 screen.
  Image img = dev.read_pixels(Texture::render_target(30, 20));
  EXPECT_EQ(img.width, 30);
  EXPECT_EQ(img.height, 20);
}

}  // namespace
}  // namespace engine
