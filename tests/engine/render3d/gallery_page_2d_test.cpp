// The engine gallery's 3D page: the 3D gallery scene rendered once into a SubViewport on the 2D
// device's context and shown through a SubViewportContainer; both pictures are written under
// test-output/render3d for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/scene_tree.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render3d/sub_viewport_renderer.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/ui/sub_viewport_container.hpp"
#include "tools/engine_gallery/gallery.hpp"

using namespace engine;

namespace {

std::string out_path(const std::string& name) {
  const auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "render3d";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Largest difference of the colour channels.
double diff(const Color& a, const Color& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST(EngineGallery3DPage, ShowsTheRenderedSceneOnThePage) {
  const char* data = std::getenv("TUMBLO_DATA_DIR");
  auto fonts = gallery::load_fonts(data ? data : ".");
  ASSERT_TRUE(fonts.body && fonts.display);
  auto device = GlRenderDevice::create_offscreen(1280, 720);
  ASSERT_NE(device, nullptr) << GlRenderDevice::last_error();
  Image raw, screen;
  Rect2 view;
  {
    SceneTree tree;
    tree.use_fake_clock();
    auto* gui = tree.root()->make_child<GuiViewport>("Gallery");
    gui->set_size(Vec2(1280, 720));
    gallery::Gallery3DPage page = gallery::build_3d_page(*gui, fonts);
    ASSERT_NE(page.viewport, nullptr);
    ASSERT_NE(page.container, nullptr);
    SubViewportRenderer step(*device);
    ASSERT_TRUE(step.draws()) << step.error();
    EXPECT_EQ(step.render(tree), 1);
    gui->render(*device);
    EXPECT_EQ(step.render(tree), 0);  // rendered once, then left alone
    raw = page.viewport->get_image();
    screen = device->read_pixels(nullptr);
    view = page.container->global_rect();
    ASSERT_TRUE(page.viewport->save_png(out_path("gallery_3d_raw.png")));
    ASSERT_TRUE(save_png(out_path("gallery_3d_page.png"), screen));
    EXPECT_EQ(page.viewport->texture()->size(), Vec2(512, 512));
    EXPECT_TRUE(page.viewport->texture()->is_render_target());
  }
  ASSERT_EQ(raw.width, 512);
  ASSERT_EQ(raw.height, 512);
  EXPECT_EQ(view.size, Vec2(512, 512));

  // The raw picture: a silhouette of a good part of the frame, nothing behind it, blended edges.
  int solid = 0, partial = 0, empty_top = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      uint8_t a = raw.get_rgba8(x, y)[3];
      solid += a == 255;
      partial += a > 0 && a < 255;
      if (y < 100) empty_top += a == 0;
    }
  EXPECT_GT(solid, 512 * 512 / 4);
  EXPECT_LT(solid, 512 * 512 * 9 / 10);
  EXPECT_GT(partial, 1000);
  EXPECT_EQ(empty_top, 512 * 100);             // the sky above the scene is transparent
  EXPECT_EQ(raw.get_rgba8(256, 420)[3], 255);  // the floor in front

  // On the page, each picture pixel is the picture over the dark frame, premultiplied.
  const int ox = static_cast<int>(std::lround(view.position.x));
  const int oy = static_cast<int>(std::lround(view.position.y));
  const Color frame = gallery::GALLERY_3D_FRAME;
  int checked = 0, wrong = 0;
  for (int y = 0; y < 512; y += 3)
    for (int x = 0; x < 512; x += 3) {
      Color p = raw.get_pixel(x, y);
      Color expected(p.r * p.a + frame.r * (1 - p.a), p.g * p.a + frame.g * (1 - p.a),
                     p.b * p.a + frame.b * (1 - p.a));
      ++checked;
      if (diff(screen.get_pixel(ox + x, oy + y), expected) > 0.03) ++wrong;
    }
  EXPECT_LT(wrong, checked / 200) << "of " << checked;
  EXPECT_LT(diff(screen.get_pixel(ox + 20, oy + 20), frame), 0.01);
}

}  // namespace
