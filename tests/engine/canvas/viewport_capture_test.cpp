// A viewport with its own render target can read its picture back after rendering into it.
#include <gtest/gtest.h>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/canvas/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/gl_render_device.hpp"

using namespace engine;

namespace {
class Square : public Node2D {
 public:
  // Covers one quarter of the 16×16 target, so the rest can show the untouched background.
  void draw() override { canvas().add_rect(Rect2(0, 0, 8, 8), Color(0, 1, 0, 1)); }
};
}  // namespace

TEST(ViewportCapture, ReadsTheTargetBackAfterEachRenderIntoIt) {
  auto device = GlRenderDevice::create_offscreen(32, 32);
  // A machine without GL skips this test instead of failing it.
  if (!device) GTEST_SKIP() << "no off-screen GL";
  SceneTree tree;
  auto* screen = tree.root()->make_child<CanvasViewport>("Screen");
  screen->set_size(Vec2(32, 32));
  auto* vp = screen->make_child<CanvasViewport>("Target");
  vp->set_size(Vec2(16, 16));
  vp->transparent_bg = true;
  vp->update_mode = CanvasViewport::UpdateMode::Disabled;
  vp->make_child<Square>();
  screen->render(*device);
  EXPECT_TRUE(vp->captured().pixels.empty());  // not rendered: Disabled
  // Capture is switched on before the render whose picture is wanted; captured() is filled during
  // that render.
  vp->capture = true;
  vp->request_render();
  screen->render(*device);
  const Image& img = vp->captured();
  ASSERT_EQ(img.width, 16);
  EXPECT_EQ(img.get_rgba8(2, 2), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  // This pixel is outside the 8×8 square, so the transparent background leaves its alpha at 0.
  EXPECT_EQ(img.get_rgba8(12, 12)[3], 0);
  // The request was good for one render and did not turn regular updates back on.
  EXPECT_EQ(vp->update_mode, CanvasViewport::UpdateMode::Disabled);
}
