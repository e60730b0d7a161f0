// 3D pictures in 2D drawing: the GL device's textures drawn into by the 3D renderer on the same
// context, premultiplied blending over the page, resizes, visibility and the copy fallback.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/scene_tree.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render3d/sub_viewport_renderer.hpp"
#include "engine/scene3d/primitive_meshes.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "engine/ui/simple_controls.hpp"
#include "engine/ui/sub_viewport_container.hpp"
#include "gl_test_context.hpp"

using namespace engine;

namespace {

const Color PAGE(0, 0, 1);  // the 2D page behind the container

std::shared_ptr<Material> flat(const Color& c) {
  auto m = std::make_shared<Material>();
  m->unshaded = true;
  m->albedo = c;
  if (c.a < 1) m->transparency = Transparency::Alpha;
  return m;
}

bool near(const Color& a, const Color& b, double tol = 0.02) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
         std::abs(a.a - b.a) <= tol;
}

// A 128 × 128 page on the GL device with a container at (32, 32) showing a 64 × 64 viewport whose
// orthographic camera sees 4 units across: picture pixel p looks at (p − 32) / 16 units.
struct ViewportTexture2D : ::testing::Test {
  void SetUp() override {
    device = GlRenderDevice::create_offscreen(128, 128);
    ASSERT_NE(device, nullptr) << GlRenderDevice::last_error();
    tree = std::make_unique<SceneTree>();
    tree->use_fake_clock();
    gui = tree->root()->make_child<GuiViewport>("gui");
    gui->set_size(Vec2(128, 128));
    gui->clear_color = PAGE;
    container = gui->make_child<SubViewportContainer>("view");
    container->set_position(Vec2(32, 32));
    vp = container->make_child<SubViewport>("vp");
    vp->set_size(64, 64);
    vp->transparent_bg = true;
    vp->msaa = Msaa::X4;
    vp->update_mode = UpdateMode::WhenVisible;
    auto* cam = vp->make_child<Camera3D>();
    cam->set_orthogonal(4.0, 0.1, 100);
    cam->keep = KeepAspect::Width;
    cam->set_transform(Transform3D::looking_at({0, 0, 10}, {0, 0, 0}, {0, 1, 0}));
    cam->make_current();
    step = std::make_unique<SubViewportRenderer>(*device);
    ASSERT_TRUE(step->draws()) << step->error();
  }
  void TearDown() override {
    tree.reset();  // GPU storage of the viewports goes while the device's context exists
    step.reset();
    device.reset();
  }

  // One frame: the 3D step, then the page; answers the screen.
  Image frame(int* rendered = nullptr) {
    int n = step->render(*tree);
    if (rendered) *rendered = n;
    gui->render(*device);
    return device->read_pixels(nullptr);
  }
  MeshInstance3D* box(Vec3 at, Vec3 size, const Color& c) {
    auto* m = vp->make_child<MeshInstance3D>("box", PrimitiveCache::shared().box(size));
    m->position = at;
    m->material_override = flat(c);
    return m;
  }
  static void save(const Image& img, const std::string& name) {
    const auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "render3d";
    std::filesystem::create_directories(dir);
    save_png((dir / name).string(), img);
  }

  std::unique_ptr<GlRenderDevice> device;
  std::unique_ptr<SceneTree> tree;
  std::unique_ptr<SubViewportRenderer> step;
  GuiViewport* gui = nullptr;
  SubViewportContainer* container = nullptr;
  SubViewport* vp = nullptr;
};

TEST_F(ViewportTexture2D, PictureIsTheDevicesTextureUprightWithoutCopies) {
  box({-1, 1, 0}, {1, 1, 1}, Color(1, 0, 0));                                 // top left
  box({1, -1, 0}, {1, 1, 1}, Color(0, 1, 0));                                 // bottom right
  box({-1, -1, 0}, {0.8, 0.8, 0.8}, Color(1, 1, 0))->rotation = {0, 0, 0.5};  // slanted edges
  Image screen = frame();
  save(screen, "viewport_on_page.png");
  ASSERT_TRUE(vp->gpu);
  const std::shared_ptr<Texture>& tex = vp->texture();
  EXPECT_TRUE(tex->is_render_target());
  EXPECT_EQ(vp->gpu->gl_texture(), device->gl_texture_name(tex));
  EXPECT_NE(vp->gpu->gl_texture(), 0u);
  EXPECT_TRUE(image_empty(tex->image()));  // nothing went through the CPU
  struct Case {
    int x, y;
    Color screen;
  } cases[] = {
      {32 + 16, 32 + 16, Color(1, 0, 0)},
      {32 + 48, 32 + 48, Color(0, 1, 0)},
      {32 + 48, 32 + 16, PAGE},
      {32 + 16, 32 + 48, Color(1, 1, 0)},
      {32 + 2, 32 + 62, PAGE},
      {10, 10, PAGE},
      {120, 120, PAGE},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(near(screen.get_pixel(c.x, c.y), c.screen))
        << c.x << "," << c.y << " " << screen.get_pixel(c.x, c.y).to_hex();
  // The read-back of the shared texture is upright too, with a transparent background.
  Image raw = vp->get_image();
  EXPECT_EQ(raw.get_rgba8(16, 16), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(raw.get_rgba8(48, 48), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(raw.get_rgba8(48, 16)[3], 0);
  // Multisampled edges are blended in the shared texture: the straight edges of the upright boxes
  // lie on pixel borders, the turned box's edges cover pixels partly.
  int upright = 0, turned = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t a = raw.get_rgba8(x, y)[3];
      if (a == 0 || a == 255) continue;
      ++(x < 32 && y >= 32 ? turned : upright);
    }
  EXPECT_EQ(upright, 0);
  EXPECT_GT(turned, 20);
}

TEST_F(ViewportTexture2D, HalfTransparentPixelsBlendPremultipliedOverThePage) {
  box({0, 0, 0}, {8, 8, 0.1}, Color(1, 0, 0, 0.5));
  Image screen = frame();
  // 3D stores (0.5, 0, 0, 0.5); over blue that is (0.5, 0, 0.5), not (0.25, 0, 0.5).
  EXPECT_TRUE(near(screen.get_pixel(64, 64), Color(0.5, 0, 0.5), 0.03))
      << screen.get_pixel(64, 64).to_hex();
  Image raw = vp->get_image();
  Color straight = raw.get_pixel(32, 32);
  EXPECT_TRUE(near(straight, Color(1, 0, 0, 0.5), 0.03)) << straight.to_hex();
}

TEST_F(ViewportTexture2D, StretchedResizeKeepsTheTextureObjectAndItsGlName) {
  box({0, 0, 0}, {8, 8, 0.1}, Color(1, 0, 0));
  container->stretch = true;
  container->update_minimum_size();  // no longer the picture's size
  container->set_rect(Rect2(Vec2(32, 32), Vec2(64, 64)));
  frame();
  const std::shared_ptr<Texture> tex = vp->texture();
  const unsigned name = device->gl_texture_name(tex);
  container->set_rect(Rect2(Vec2(8, 20), Vec2(100, 60)));
  Image screen = frame();
  EXPECT_EQ(vp->width(), 100);
  EXPECT_EQ(vp->height(), 60);
  EXPECT_EQ(vp->texture(), tex);
  EXPECT_EQ(device->gl_texture_name(tex), name);
  EXPECT_EQ(vp->gpu->gl_texture(), name);
  EXPECT_EQ(vp->get_image().width, 100);
  EXPECT_EQ(device->read_pixels(tex).height, 60);
  for (auto [x, y] : {std::pair{9, 21}, std::pair{106, 78}, std::pair{58, 50}})
    EXPECT_TRUE(near(screen.get_pixel(x, y), Color(1, 0, 0))) << x << "," << y;
  for (auto [x, y] : {std::pair{6, 50}, std::pair{58, 18}, std::pair{58, 82}})
    EXPECT_TRUE(near(screen.get_pixel(x, y), PAGE)) << x << "," << y;
}

TEST_F(ViewportTexture2D, HiddenContainerStopsWhenVisibleRenders) {
  box({0, 0, 0}, {1, 1, 1}, Color(1, 0, 0));
  GlViewport3DBackend* gl = step->gl_backend();
  ASSERT_NE(gl, nullptr);
  int rendered = 0;
  frame(&rendered);
  EXPECT_EQ(rendered, 1);
  container->hide();
  frame(&rendered);
  EXPECT_EQ(rendered, 0);
  EXPECT_EQ(gl->renderer().frames_rendered(), 1u);
  container->show();
  frame(&rendered);
  EXPECT_EQ(rendered, 1);
  EXPECT_EQ(gl->renderer().frames_rendered(), 2u);
}

TEST_F(ViewportTexture2D, RendererOnAnotherContextCopiesThePictureIntoTheTexture) {
  box({-1, 1, 0}, {1, 1, 1}, Color(1, 0, 0));
  OffscreenGlContext* own = test::shared_gl_context();
  ASSERT_NE(own, nullptr) << OffscreenGlContext::last_error();
  {
    GlViewport3DBackend separate;  // on `own`, current now
    ASSERT_TRUE(separate.ok());
    vp->texture();  // shown in 2D: copies are wanted
    render_sub_viewports(*tree, separate);
    ASSERT_TRUE(vp->has_texture());
    EXPECT_FALSE(vp->texture()->is_render_target());
    gui->render(*device);
    Image screen = device->read_pixels(nullptr);
    EXPECT_TRUE(near(screen.get_pixel(48, 48), Color(1, 0, 0)))
        << screen.get_pixel(48, 48).to_hex();
    EXPECT_TRUE(near(screen.get_pixel(80, 48), PAGE));
    own->make_current();
    vp->free_now();  // its GPU storage belongs to `own`
  }
  device->make_current();
}

TEST(SubViewportRendererNull, HeadlessDeviceDrawsNothingAndCompletesAwaits) {
  NullRenderDevice device(64, 64);
  SubViewportRenderer step(device);
  EXPECT_FALSE(step.draws());
  EXPECT_EQ(step.gl_backend(), nullptr);
  EXPECT_TRUE(step.error().empty());
  SceneTree tree;
  auto* vp = tree.root()->make_child<SubViewport>("vp");
  vp->update_mode = UpdateMode::Disabled;
  bool done = false;
  auto body = [](SubViewport* v, bool& d) -> Task {
    v->request_render();
    co_await v->rendered();
    d = true;
  };
  vp->start(body(vp, done));
  EXPECT_EQ(step.render(tree), 1);
  EXPECT_TRUE(done);
  EXPECT_EQ(step.render(tree), 0);
  EXPECT_EQ(vp->gpu, nullptr);
  // Without any device, the same.
  SubViewportRenderer bare;
  EXPECT_FALSE(bare.draws());
  vp->request_render();
  EXPECT_EQ(bare.render(tree), 1);
}

}  // namespace

// The studio intro's use: a viewport rendered once on request, its texture shown by a TextureRect
// (the viewport a child of a plain control) and by a container, both on the device's context.
TEST_F(ViewportTexture2D, RenderedOnceShowsThroughATextureRectAndAContainer) {
  struct Case {
    bool through_rect;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    SubViewport* shown = vp;
    if (c.through_rect) {
      container->set_visible(false);
      auto* holder = gui->make_child<Control>("holder");
      shown = holder->make_child<SubViewport>("film");
      // The picture is asked for before the viewport gets its size, as the intro does.
      auto* rect = holder->make_child<TextureRect>(shown->texture(), "rect");
      rect->set_position(Vec2(32, 32));
      rect->set_size(Vec2(64, 64));
      shown->set_size(64, 64);
      shown->transparent_bg = true;
      auto* cam = shown->make_child<Camera3D>();
      cam->set_orthogonal(4.0, 0.1, 100);
      cam->keep = KeepAspect::Width;
      cam->set_transform(Transform3D::looking_at({0, 0, 10}, {0, 0, 0}, {0, 1, 0}));
      cam->make_current();
    }
    shown->msaa = Msaa::Off;
    shown->update_mode = UpdateMode::Disabled;
    auto* m = shown->make_child<MeshInstance3D>("box", PrimitiveCache::shared().box({4, 4, 1}));
    m->material_override = flat(Color(1, 0, 0));
    gui->render(*device);  // a first page before the picture exists
    shown->request_render();
    int rendered = 0;
    frame(&rendered);
    EXPECT_EQ(rendered, 1);
    EXPECT_EQ(shown->render_count(), 1u);
    Image screen = frame(&rendered);  // not rendered again; the picture stays
    EXPECT_EQ(rendered, 0);
    save(screen, c.through_rect ? "render_once_rect.png" : "render_once_container.png");
    EXPECT_TRUE(near(screen.get_pixel(64, 64), Color(1, 0, 0)))
        << c.through_rect << " " << screen.get_pixel(64, 64).to_hex();
    EXPECT_TRUE(near(screen.get_pixel(10, 10), PAGE));
    // A resize blanks the texture: the viewport renders once more by itself, then rests.
    shown->set_size(48, 48);
    screen = frame(&rendered);
    EXPECT_EQ(rendered, 1);
    EXPECT_TRUE(near(screen.get_pixel(64, 64), Color(1, 0, 0)))
        << c.through_rect << " after resize " << screen.get_pixel(64, 64).to_hex();
    frame(&rendered);
    EXPECT_EQ(rendered, 0);
  }
}
