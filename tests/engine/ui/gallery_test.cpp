/*
 * Renders the widget gallery page off screen at 1280 × 720 and judges the picture by its pixels,
 * without comparing it to a stored image. Listed regions must show a minimum number of distinct
 * colours, the title needs enough fill and outline pixels, and a toggle must change colour after a
 * synthetic click. The page is rendered again after the input events, because the colours are read
 * from the finished picture and not from the controls.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/render/gl_render_device.hpp"
#include "tools/engine_gallery/gallery.hpp"
#include "ui_fixture.hpp"

namespace engine {
namespace {

std::string out_path(const std::string& name) {
  std::string dir = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/ui";
  // An existing directory is accepted; one that cannot be made throws, so a bad output path ends
  // the test here.
  std::filesystem::create_directories(dir);
  return dir + "/" + name;
}

// Alpha is ignored, and a difference of exactly tol still counts as close.
bool close(const Color& a, const Color& b, double tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Distinct colours in a rectangle (a blank area has one or two).
int variety(const Image& img, const Rect2& r) {
  std::vector<uint32_t> seen;
  for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.end().y); y += 2)
    for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x); x += 2) {
      auto p = img.get_rgba8(x, y);
      // Only the top four bits of each channel count, so slight shading merges into one colour:
      // (255, 128, 0) gives 15 | 8 << 4 | 0 = 143.
      uint32_t k = (p[0] >> 4) | ((p[1] >> 4) << 4) | ((p[2] >> 4) << 8);
      if (std::find(seen.begin(), seen.end(), k) == seen.end()) seen.push_back(k);
      // The 65th colour ends the scan, which caps the answer at 64 and keeps the linear search
      // short. A min_variety above 64 could never be met.
      if (seen.size() > 64) return 64;
    }
  return static_cast<int>(seen.size());
}

TEST(EngineGallery, RendersEveryPartAndShowsAPressedToggle) {
  const char* data = std::getenv("TUMBLO_DATA_DIR");
  auto fonts = gallery::load_fonts(data ? data : ".");
  ASSERT_TRUE(fonts.body && fonts.display);
  auto device = GlRenderDevice::create_offscreen(1280, 720);
  ASSERT_NE(device, nullptr) << GlRenderDevice::last_error();
  SceneTree tree;
  tree.use_fake_clock();
  auto* vp = tree.root()->make_child<GuiViewport>("Gallery");
  vp->set_size(Vec2(1280, 720));
  gallery::GalleryPage page = gallery::build_page(*vp, fonts);
  vp->render(*device);
  Image img = device->read_pixels(nullptr);
  save_png(out_path("gallery.png"), img);
  EXPECT_LE(device->last_draw_calls(), 20u);

  struct Region {
    const char* name;
    Control* control;
    int min_variety;
  };
  const Region regions[] = {
      {"widgets", page.widgets, 20},       {"text", page.text_samples, 12},
      {"primitives", page.primitives, 20}, {"nine-slice", page.nine_slice, 6},
      {"particles", page.particles, 6},
  };
  for (const Region& r : regions) {
    ASSERT_NE(r.control, nullptr) << r.name;
    Rect2 g = r.control->global_rect();
    EXPECT_GT(g.size.x, 50) << r.name;
    EXPECT_GE(variety(img, g), r.min_variety) << r.name;
  }

  // The title's ink: white fill and dark outline both inside its rectangle.
  Rect2 t = page.title->global_rect();
  int white = 0, dark = 0;
  for (int y = static_cast<int>(t.position.y); y < static_cast<int>(t.end().y); ++y)
    for (int x = static_cast<int>(t.position.x); x < static_cast<int>(t.end().x); ++x) {
      Color c = img.get_pixel(x, y);
      if (c.r > 0.95 && c.g > 0.95 && c.b > 0.95) ++white;
      if (close(c, Color::hex("5e3a1c"), 0.06)) ++dark;
    }
  EXPECT_GT(white, 1500);
  EXPECT_GT(dark, 1500);

  // A synthetic click presses the toggle: its fill turns to the pressed colour.
  Rect2 b = page.toggle->global_rect();
  // The same point, 18 pixels in from the left edge at mid height, is read before and after the
  // click.
  Vec2 probe(b.position.x + 18, b.center().y);
  Color before = img.get_pixel(static_cast<int>(probe.x), static_cast<int>(probe.y));
  EXPECT_TRUE(close(before, Color::hex("6cc24a"), 0.03)) << before.to_hex();
  vp->gui_input_event(test::UiFixture::press(b.center(), true));
  vp->gui_input_event(test::UiFixture::press(b.center(), false));
  // Moves the pointer from the toggle's centre to the page's lower left before the second render,
  // so the colour is not sampled with the pointer resting there.
  vp->gui_input_event(test::UiFixture::motion(Vec2(5, 700)));
  EXPECT_TRUE(page.toggle->is_pressed());
  EXPECT_TRUE(page.toggle->has_focus());
  vp->render(*device);
  Image pressed = device->read_pixels(nullptr);
  save_png(out_path("gallery_pressed.png"), pressed);
  Color after = pressed.get_pixel(static_cast<int>(probe.x), static_cast<int>(probe.y));
  EXPECT_TRUE(close(after, Color::hex("6cc24a").darkened(0.08), 0.03)) << after.to_hex();
}

}  // namespace
}  // namespace engine
