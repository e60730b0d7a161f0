/*
 * Renders small scenes off screen with ForwardRenderer3D and checks the pixels read back. A test
 * fills a RenderScene with a camera, an environment and items, configures a RenderTarget3D with a
 * size and a sample count, renders, then reads the image and in some cases the draw statistics.
 * The orthographic camera turns world distances into pixels by a plain scale, so expected
 * positions can be worked out by hand.
 */
#include "engine/render3d/forward_renderer.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/image.hpp"
#include "engine/math/math_util.hpp"
#include "engine/render3d/gl_context.hpp"
#include "engine/scene3d/primitive_meshes.hpp"
#include "gl_test_context.hpp"

using namespace engine;

namespace {

class ForwardRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This call also makes the shared context current, which has to happen before the renderer is
    // built and makes GL calls.
    ASSERT_TRUE(test::shared_gl_context()) << OffscreenGlContext::last_error();
    renderer = std::make_unique<ForwardRenderer3D>();
    ASSERT_TRUE(renderer->ok()) << renderer->error();
  }
  void TearDown() override { renderer.reset(); }

  // An orthographic camera 4 units across at z = 10 looking down −z.
  static RenderScene ortho_scene(double size = 4.0) {
    RenderScene s;
    s.camera.projection = Projection::Orthographic;
    s.camera.size = size;
    s.camera.keep = KeepAspect::Width;
    s.camera.transform = Transform3D::translation({0, 0, 10});
    // Zero alpha lets the tests tell uncovered pixels from drawn ones, even black ones.
    s.environment.background = Color(0, 0, 0, 0);
    s.environment.ambient_color = Color(1, 1, 1);
    s.environment.ambient_energy = 1.0;
    return s;
  }

  static void save(const Image& img, const std::string& name) {
    std::filesystem::create_directories(TUMBLO_TEST_OUTPUT_DIR);
    save_png(std::string(TUMBLO_TEST_OUTPUT_DIR) + "/" + name, img);
  }

  std::unique_ptr<ForwardRenderer3D> renderer;
};

// The mesh is passed as a bare pointer, so the caller keeps its owner alive until the scene has
// been rendered.
DrawItem item(const ArrayMesh* mesh, const Transform3D& t, std::shared_ptr<Material> m) {
  DrawItem d;
  d.mesh = mesh;
  d.transform = t;
  d.material_override = std::move(m);
  return d;
}

// Lighting does not change such a material, so a covered pixel can be compared directly with the
// albedo.
std::shared_ptr<Material> unshaded(Color c) {
  auto m = std::make_shared<Material>();
  m->albedo = c;
  m->unshaded = true;
  return m;
}

}  // namespace

TEST_F(ForwardRendererTest, SphereSilhouetteCoversItsDiscAndLeavesTheBackgroundTransparent) {
  PrimitiveCache cache;
  auto sphere = cache.sphere(1.0, 2.0, 64, 32);
  RenderScene s = ortho_scene();
  s.items.push_back(item(sphere.get(), Transform3D(), unshaded(Color(1, 0, 0))));
  RenderTarget3D target;
  target.configure(64, 64, 1);
  renderer->render(s, target);
  Image img = target.read_back();
  save(img, "render3d_sphere_silhouette.png");
  ASSERT_EQ(img.width, 64);
  // 4 units over 64 px: the unit-radius disc has a radius of 16 px around the centre.
  int inside = 0, outside = 0, wrong = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Distances are measured from pixel centres, hence the 0.5; the picture's centre lies on the
      // corner between pixels 31 and 32.
      double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
      auto px = img.get_rgba8(x, y);
      // Pixels between 15 and 17 from the centre are left unjudged, because the edge at 16 may
      // fall either way there.
      if (d < 15.0) {
        ++inside;
        if (px[3] != 255 || px[0] < 250 || px[1] > 5) ++wrong;
      } else if (d > 17.0) {
        ++outside;
        if (px[3] != 0) ++wrong;
      }
    }
  }
  // These two counts guard against a test that passes by checking nothing. A disc of radius 15
  // holds about 707 pixels, and about 3188 of the 4096 lie beyond radius 17.
  EXPECT_GT(inside, 600);
  EXPECT_GT(outside, 3000);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(renderer->last_stats().draw_calls, 1);
}

TEST_F(ForwardRendererTest, MultisampledEdgesAreBlendedAndSingleSampledAreNot) {
  PrimitiveCache cache;
  auto box = cache.box({2, 2, 2});
  RenderScene s = ortho_scene();
  // A box turned about the view axis gives slanted edges.
  s.items.push_back(item(box.get(), Transform3D(Basis::from_euler({0, 0, 0.5}), {}),
                             unshaded(Color(1, 1, 1))));
  // Renders the same scene into a new target with the given sample count and counts the pixels
  // that are neither empty nor fully covered.
  auto count_partial = [&](int samples) {
    RenderTarget3D target;
    target.configure(64, 64, samples);
    renderer->render(s, target);
    Image img = target.read_back();
    save(img, "render3d_msaa_" + std::to_string(samples) + ".png");
    int partial = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        uint8_t a = img.get_rgba8(x, y)[3];
        if (a > 0 && a < 255) ++partial;
      }
    }
    return partial;
  };
  // A single sample either hits the box or misses it, so alpha is 0 or 255. With more samples the
  // four edges, 32 px each, leave well over 40 partly covered pixels.
  EXPECT_EQ(count_partial(1), 0);
  EXPECT_GT(count_partial(4), 40);
  EXPECT_GT(count_partial(2), 40);
}

TEST_F(ForwardRendererTest, LightingShadesTowardAndAwayFromTheLight) {
  PrimitiveCache cache;
  auto sphere = cache.sphere(1.0, 2.0, 64, 32);
  RenderScene s = ortho_scene();
  // Keeps the ambient share low so that the directional light makes most of the difference between
  // the two sides.
  s.environment.ambient_energy = 0.1;
  s.lights.push_back(LightParams{Vec3(1, 0, 0), Color(1, 1, 1), 1.0});  // travelling toward +x: lights the −x side
  auto lit = std::make_shared<Material>();
  lit->albedo = Color(0.8, 0.8, 0.8);
  s.items.push_back(item(sphere.get(), Transform3D(), lit));
  RenderTarget3D target;
  target.configure(64, 64, 1);
  renderer->render(s, target);
  Image img = target.read_back();
  save(img, "render3d_lit_sphere.png");
  // Both samples lie about 12 px from the centre, well inside the 16 px radius, one on each side.
  int left = img.get_rgba8(20, 32)[0], right = img.get_rgba8(44, 32)[0];
  EXPECT_GT(left, right + 80);
  EXPECT_GT(right, 0);  // ambient keeps the dark side visible
}

TEST_F(ForwardRendererTest, TransparentSurfacesBlendOverOpaqueAndBackground) {
  PrimitiveCache cache;
  // Fills the whole 4 unit view, so the corner pixel sees the glass with nothing behind it.
  auto plane = cache.box({4, 4, 0.01});
  RenderScene s = ortho_scene();
  auto back = unshaded(Color(0, 0, 1));
  auto glass = unshaded(Color(1, 0, 0, 0.5));
  glass->transparency = Transparency::Alpha;
  glass->depth_write = false;
  auto small = cache.box({1, 1, 0.01});
  // The listing order is the trap: drawn in that order, the opaque box would overwrite the glass,
  // which writes no depth. The renderer has to draw opaque items first.
  s.items.push_back(item(plane.get(), Transform3D::translation({0, 0, 2}), glass));  // nearer, listed first
  s.items.push_back(item(small.get(), Transform3D::translation({0, 0, 0}), back));
  RenderTarget3D target;
  target.configure(32, 32, 1);
  renderer->render(s, target);
  Image img = target.read_back();
  // At 8 px per unit the small box covers pixels 12 to 19, so it lies under the centre sample but
  // not under the corner.
  auto centre = img.get_rgba8(16, 16), corner = img.get_rgba8(1, 1);
  EXPECT_EQ(centre[3], 255);
  EXPECT_NEAR(centre[0], 128, 2);  // half red over blue, blended in the output's sRGB values
  EXPECT_NEAR(centre[2], 128, 2);
  EXPECT_NEAR(corner[3], 128, 2);  // over the transparent background only half covered
  EXPECT_NEAR(corner[0], 255, 2);  // straight alpha after read back
  EXPECT_EQ(renderer->last_stats().transparent_items, 1);
}
