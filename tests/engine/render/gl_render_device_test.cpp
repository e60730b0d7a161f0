/*
 * Draws small scenes with a real OpenGL device off screen, reads the pixels back and compares
 * chosen points with the expected colours. The fixture makes a new 200 by 120 device for each
 * test, and its render helper takes a draw list through batching, drawing and reading back. Points
 * are picked just inside and just outside an edge, so a shape in the wrong place or of the wrong
 * size fails. Some tests also save their image as a PNG to look at.
 */
#include "engine/render/gl_render_device.hpp"

#include <gtest/gtest.h>

#include "engine/render/canvas_batcher.hpp"
#include "engine/render/font.hpp"
#include "engine/render/gradient.hpp"
#include "engine/render/style_box.hpp"
#include "engine/render/text_paragraph.hpp"
#include "render_test_util.hpp"

namespace engine {
namespace {

using test::ink;
using test::near;
using test::out_path;

class GlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = GlRenderDevice::create_offscreen(200, 120);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the device
    // without checking it.
    ASSERT_NE(device, nullptr) << GlRenderDevice::last_error();
  }
  // A null target means the device's own screen. The frame must be given the size of whatever is
  // drawn to, which is why it depends on the target.
  Image render(const DrawList& list, const CanvasItemState& st = {},
               Color clear = Color(0, 0, 0, 1), std::shared_ptr<Texture> target = nullptr) {
    CanvasFrame frame;
    CanvasBatcher b;
    b.begin(frame, target ? target->size() : device->screen_size());
    b.add(list, st);
    b.end();
    device->render_canvas(frame, target, clear);
    return device->read_pixels(target);
  }
  std::unique_ptr<GlRenderDevice> device;
};

TEST_F(GlDeviceTest, DrawsRectsAndReadsBackWithTopLeftOrigin) {
  DrawList list;
  list.add_rect(Rect2(10, 10, 30, 20), Color(1, 0, 0));
  list.add_rect(Rect2(100, 80, 50, 30), Color(0, 0, 1, 0.5));
  Image img = render(list);
  save_png(out_path("rects.png"), img);
  // With the rows upside down the red rectangle would lie at y = 90 to 110 and this point would be
  // black.
  EXPECT_TRUE(near(img.get_pixel(20, 15), Color(1, 0, 0)));
  EXPECT_TRUE(near(img.get_pixel(5, 5), Color(0, 0, 0)));
  // Blue at half alpha over opaque black leaves half the blue.
  EXPECT_TRUE(near(img.get_pixel(120, 100), Color(0, 0, 0.5)));
  EXPECT_FALSE(device->adapter_name().empty());
}

TEST_F(GlDeviceTest, ModulateAndTransformApplyPerItem) {
  DrawList list;
  list.add_rect(Rect2(0, 0, 10, 10), Color(1, 1, 1));
  CanvasItemState st;
  st.transform = Transform2D::from_parts(Vec2(50, 50), 0, Vec2(3, 2));
  st.modulate = Color(0, 1, 0);
  Image img = render(list, st);
  // Scaling by 3 and 2 makes the rectangle cover x 50 to 80 and y 50 to 70, so x = 75 is inside
  // and x = 85 is outside.
  EXPECT_TRUE(near(img.get_pixel(75, 65), Color(0, 1, 0)));
  EXPECT_TRUE(near(img.get_pixel(85, 65), Color(0, 0, 0)));
}

TEST_F(GlDeviceTest, ScissorClipsAnItem) {
  DrawList list;
  list.add_rect(Rect2(0, 0, 200, 120), Color(1, 1, 0));
  CanvasItemState st;
  st.clip = Rect2(20, 30, 40, 10);
  Image img = render(list, st);
  // The clip covers x 20 to 60 and y 30 to 40. The three points lie inside it, below it and to its
  // right.
  EXPECT_TRUE(near(img.get_pixel(25, 35), Color(1, 1, 0)));
  EXPECT_TRUE(near(img.get_pixel(25, 45), Color(0, 0, 0)));
  EXPECT_TRUE(near(img.get_pixel(65, 35), Color(0, 0, 0)));
}

TEST_F(GlDeviceTest, RenderTargetIsTransparentAndDrawableAsTexture) {
  auto rt = Texture::render_target(40, 40);
  DrawList inner;
  inner.add_circle(Vec2(20, 20), 15, Color(1, 0, 0), true, 1, true);
  // Cleared to full transparency, so the pixels around the circle keep alpha 0 and let the blue
  // background show when the target is drawn later.
  Image rtimg = render(inner, {}, Color(0, 0, 0, 0), rt);
  EXPECT_TRUE(near(rtimg.get_pixel(20, 20), Color(1, 0, 0, 1)));
  EXPECT_EQ(rtimg.get_pixel(1, 1).a, 0.0);
  DrawList outer;
  outer.add_texture_rect(rt, Rect2(100, 10, 80, 80));
  CanvasItemState st;
  // The target's pixels already hold colour multiplied by alpha; ordinary alpha blending would
  // multiply it a second time and darken soft edges.
  st.blend = BlendMode::PremultipliedAlpha;
  Image img = render(outer, st, Color(0, 0, 1, 1));
  EXPECT_TRUE(near(img.get_pixel(140, 50), Color(1, 0, 0)));
  EXPECT_TRUE(near(img.get_pixel(102, 12), Color(0, 0, 1)));
}

TEST_F(GlDeviceTest, CustomShaderReadsUniforms) {
  auto shader = std::make_shared<CanvasShader>(R"(
uniform vec4 tint;
uniform float cut;
vec4 shade(vec2 uv, vec4 color) {
  if (screen_position().x < cut) return vec4(0.0);
  return tint;
}
)");
  auto mat = std::make_shared<CanvasMaterial>(shader);
  mat->set_uniform("tint", Color(0, 1, 1, 1));
  mat->set_uniform("cut", 100.0f);
  DrawList list;
  list.add_rect(Rect2(0, 0, 200, 120), Color(1, 1, 1));
  CanvasItemState st;
  st.material = mat;
  Image img = render(list, st);
  // Left of the cut the shader returns zero for colour and alpha, so the black clear colour stays.
  EXPECT_TRUE(near(img.get_pixel(50, 50), Color(0, 0, 0)));
  EXPECT_TRUE(near(img.get_pixel(150, 50), Color(0, 1, 1)));
}

TEST_F(GlDeviceTest, StyleBoxFlatRoundsCornersDrawsBordersAndShadow) {
  StyleBoxFlat box;
  box.bg_color = Color(1, 1, 1);
  box.border_color = Color(1, 0, 0);
  box.border_width = {3, 3, 3, 9};
  box.set_corner_radius_all(16);
  box.corner_detail = 6;
  box.shadow_size = 6;
  box.shadow_offset = Vec2(0, 4);
  box.shadow_color = Color(0, 0, 0, 0.5);
  DrawList list;
  list.add_style_box(box, Rect2(20, 20, 160, 80));
  Image img = render(list, {}, Color(0, 0, 1, 1));
  save_png(out_path("style_box_flat.png"), img);
  // The box ends at y = 100 and its bottom border is 9 px thick, so red starts at 91: y = 96 is
  // border and y = 89 is still fill.
  EXPECT_TRUE(near(img.get_pixel(100, 50), Color(1, 1, 1)));
  EXPECT_TRUE(near(img.get_pixel(21, 60), Color(1, 0, 0), 0.1));
  EXPECT_TRUE(near(img.get_pixel(100, 96), Color(1, 0, 0)));  // thick bottom lip
  EXPECT_TRUE(near(img.get_pixel(100, 89), Color(1, 1, 1)));
  EXPECT_TRUE(near(img.get_pixel(21, 21), Color(0, 0, 1)));  // rounded corner left clear
  Color below = img.get_pixel(100, 103);                     // shadow under the box
  // This point is 3 px below the box. The shadow, moved down by 4 and 6 px wide, reaches it and
  // darkens the blue.
  EXPECT_LT(below.b, 0.95);
}

TEST_F(GlDeviceTest, NineSliceKeepsCornersAndStretchesCentre) {
  Image src(9, 9, Color(0, 1, 0));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      if (x < 3 || y < 3 || x >= 6 || y >= 6) src.set_pixel(x, y, Color(1, 0, 0));
  auto tex = Texture::from_image(src);
  // Without this, filtering would mix red and green where the slices meet and blur the colours
  // checked near the edge.
  tex->filter = false;
  StyleBoxTexture box;
  box.texture = tex;
  box.set_texture_margins(3, 3, 3, 3);
  DrawList list;
  list.add_style_box(box, Rect2(10, 10, 100, 60));
  Image img = render(list);
  EXPECT_TRUE(near(img.get_pixel(11, 11), Color(1, 0, 0)));
  EXPECT_TRUE(near(img.get_pixel(60, 11), Color(1, 0, 0)));
  EXPECT_TRUE(near(img.get_pixel(60, 40), Color(0, 1, 0)));
  // The left slice covers x 10 to 13, so 14 is already centre. Plain stretching would have made
  // the red edge about 33 px wide.
  EXPECT_TRUE(near(img.get_pixel(14, 40), Color(0, 1, 0)));  // edge slice stays 3 px wide
}

TEST_F(GlDeviceTest, NineSliceTintAboveOneBrightens) {
  auto tex = Texture::from_image(Image(8, 8, Color(0.5, 0.5, 0.5)));
  StyleBoxTexture box;
  box.texture = tex;
  box.set_texture_margins(2, 2, 2, 2);
  box.modulate = Color(1.04, 1.04, 1.04, 1);
  DrawList list;
  list.add_style_box(box, Rect2(0, 0, 100, 100));
  Image img = render(list);
  // 0.5 × 1.04 = 0.52. A tint cut off at 1 would give 0.5, which the tolerance of 0.01 does not
  // accept.
  EXPECT_NEAR(img.get_pixel(50, 50).r, 0.52, 0.01);
  box.modulate = Color(0.5, 0.5, 0.5, 1);
  // The tint is changed after the first list was recorded, so the box is added to a new list: 0.5
  // × 0.5 = 0.25.
  DrawList darker;
  darker.add_style_box(box, Rect2(0, 0, 100, 100));
  EXPECT_NEAR(render(darker).get_pixel(50, 50).r, 0.25, 0.01);
}

TEST_F(GlDeviceTest, TextLeavesInkInBothFontsWithOutline) {
  auto body = Font::load(test::font_path("Nunito-Regular.ttf"));
  auto display = Font::load(test::font_path("LilitaOne-Regular.ttf"));
  ASSERT_TRUE(body && display);
  DrawList list;
  body->with_embolden(0.55)->draw_string(list, Vec2(10, 40), "Halo dunia • 123", 20,
                                         Color(1, 1, 1));
  display->draw_string(list, Vec2(10, 90), "Menang!", 32, Color(1, 0.8, 0.2), 6,
                       Color(0.3, 0.1, 0));
  Image img = render(list, {}, Color(0, 0, 0, 1));
  save_png(out_path("text.png"), img);
  EXPECT_GT(ink(img, 10, 20, 190, 45, Color(0, 0, 0)), 100);
  EXPECT_GT(ink(img, 10, 60, 190, 100, Color(0, 0, 0)), 300);
  // The strip under the second text must stay empty, which catches text or outline placed too low.
  EXPECT_EQ(ink(img, 0, 100, 200, 120, Color(0, 0, 0)), 0);
}

TEST_F(GlDeviceTest, GradientTextureInterpolatesEnds) {
  auto tex = gradient_texture(Gradient(Color(1, 0, 0), Color(0, 0, 1)), 64, 4);
  DrawList list;
  list.add_texture_rect(tex, Rect2(0, 0, 200, 120));
  Image img = render(list);
  EXPECT_GT(img.get_pixel(2, 60).r, 0.9);
  EXPECT_GT(img.get_pixel(197, 60).b, 0.9);
  Color mid = img.get_pixel(100, 60);
  // x = 100 is the middle of the stretched texture, where red has dropped to half. The tolerance
  // leaves room for the 64 steps and for rounding.
  EXPECT_NEAR(mid.r, 0.5, 0.08);
}

}  // namespace
}  // namespace engine
