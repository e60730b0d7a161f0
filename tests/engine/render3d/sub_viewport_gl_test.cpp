/*
 * Runs viewports in a scene tree through the GL backend and checks the pictures that come back. A
 * test builds a SubViewport with its own camera, adds mesh or label nodes and asks for a render; a
 * pass over the tree then draws what is due and the image is read back. The tree and the backend
 * are built anew for each test on a GL context shared by the program. In the 64 px viewports one
 * world unit is 16 px, which the expected positions rely on.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/scene_tree.hpp"
#include "engine/math/math_util.hpp"
#include "engine/render/font.hpp"
#include "engine/render3d/gl_viewport_backend.hpp"
#include "engine/scene3d/label_3d.hpp"
#include "engine/scene3d/primitive_meshes.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"
#include "gl_test_context.hpp"

using namespace engine;

namespace {

struct GlViewportTest : ::testing::Test {
  void SetUp() override {
    // The context must be current before the backend below is created, since that sets up its GL
    // renderer.
    ASSERT_TRUE(test::shared_gl_context()) << OffscreenGlContext::last_error();
    tree = std::make_unique<SceneTree>();
    tree->use_fake_clock();
    backend = std::make_unique<GlViewport3DBackend>();
    ASSERT_TRUE(backend->ok()) << backend->renderer().error();
  }
  void TearDown() override {
    tree.reset();  // viewports free their GPU storage while the context is current
    backend.reset();
  }

  // A 64 × 64 viewport with an orthographic camera 4 units across at `eye` looking at the origin.
  SubViewport* make_viewport(Vec3 eye = {0, 0, 10}, Vec3 up = {0, 1, 0}) {
    auto* vp = tree->root()->make_child<SubViewport>("vp");
    vp->set_size(64, 64);
    vp->transparent_bg = true;
    // Passes over the tree draw nothing until a test requests a render, so frame counts follow the
    // requests.
    vp->update_mode = UpdateMode::Disabled;
    auto* cam = vp->make_child<Camera3D>();
    cam->set_orthogonal(4.0, 0.1, 100);
    cam->keep = KeepAspect::Width;
    // The up vector must not run along the viewing direction, which is why the views from above
    // pass −z instead of the default +y.
    cam->set_transform(Transform3D::looking_at(eye, {0, 0, 0}, up));
    cam->make_current();
    return vp;
  }

  // The request is needed each time because the viewport is otherwise disabled. The pass covers
  // the whole tree, so other viewports that are due would be drawn too.
  Image render(SubViewport* vp) {
    vp->request_render();
    render_sub_viewports(*tree, *backend);
    return vp->get_image();
  }

  static void save(const Image& img, const std::string& name) {
    std::filesystem::create_directories(TUMBLO_TEST_OUTPUT_DIR);
    save_png(std::string(TUMBLO_TEST_OUTPUT_DIR) + "/" + name, img);
  }

  std::unique_ptr<SceneTree> tree;
  std::unique_ptr<GlViewport3DBackend> backend;
};

// A picture of w × h texels with the given colours, row by row.
std::shared_ptr<const Image> texels(int w, int h, std::initializer_list<Color> colours) {
  auto img = std::make_shared<Image>(w, h);
  int i = 0;
  for (const Color& c : colours) {
    // Index i becomes a column and a row: in a picture 3 wide, i = 4 lands on (1, 1).
    img->set_pixel(i % w, i / w, c);
    ++i;
  }
  return img;
}

// The cast cuts off the fraction, so 0.5 becomes 127. Channels of exactly 0 or 1, as in the
// colours below, convert without loss.
std::array<uint8_t, 4> rgba(const Color& c) {
  return {static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255), static_cast<uint8_t>(c.b * 255),
          static_cast<uint8_t>(c.a * 255)};
}

const Color RED(1, 0, 0), GREEN(0, 1, 0), BLUE(0, 0, 1), WHITE(1, 1, 1), YELLOW(1, 1, 0), CYAN(0, 1, 1);

}  // namespace

TEST_F(GlViewportTest, RenderOnceDrawsExactlyOneFrameAndResizeKeepsTheTexture) {
  SubViewport* vp = make_viewport();
  vp->make_child<MeshInstance3D>("ball", PrimitiveCache::shared().sphere(1, 2, 32, 16));
  vp->update_mode = UpdateMode::Once;
  // Only the first of the five passes may draw.
  for (int i = 0; i < 5; ++i) render_sub_viewports(*tree, *backend);
  EXPECT_EQ(vp->render_count(), 1u);
  EXPECT_EQ(backend->renderer().frames_rendered(), 1u);
  ASSERT_TRUE(vp->gpu);
  // Kept to compare after the resize: whoever holds the texture's name must be able to go on using
  // it when the size changes.
  unsigned tex = vp->gpu->gl_texture();
  EXPECT_NE(tex, 0u);
  vp->set_size(150, 188);
  Image img = render(vp);
  EXPECT_EQ(vp->gpu->gl_texture(), tex);
  EXPECT_EQ(img.width, 150);
  EXPECT_EQ(img.height, 188);
  EXPECT_EQ(backend->renderer().frames_rendered(), 2u);
  // One request pays for one frame, so further passes leave the count at 2.
  for (int i = 0; i < 3; ++i) render_sub_viewports(*tree, *backend);
  EXPECT_EQ(backend->renderer().frames_rendered(), 2u);
  // Four units across 150 px make the ball's radius 37.5 px around (75, 94), which leaves (2, 2)
  // outside it.
  EXPECT_EQ(img.get_rgba8(75, 94)[3], 255);  // the ball in the middle
  EXPECT_EQ(img.get_rgba8(2, 2)[3], 0);
}

TEST_F(GlViewportTest, UvScaleAndOffsetPickOneAtlasCell) {
  SubViewport* vp = make_viewport();
  auto atlas = texels(3, 2, {RED, GREEN, BLUE, WHITE, YELLOW, CYAN});
  auto mat = std::make_shared<Material>();
  mat->unshaded = true;
  mat->albedo_texture = atlas;
  // Nearest filtering keeps neighbouring cells from mixing, which the exact colour comparison
  // below depends on.
  mat->filter = TextureFilter::Nearest;
  mat->texture_repeat = false;
  // Scaled this way, coordinates from 0 to 1 span one cell of the 3 × 2 atlas. An offset of (1/3,
  // 0.5) moves that span to u 0.33 to 0.67 and v 0.5 to 1, the yellow texel.
  mat->uv1_scale = {1.0 / 3, 0.5, 1};
  struct Case {
    Vec3 offset;
    Color expected;
  } cases[] = {{{0, 0, 0}, RED}, {{1.0 / 3, 0, 0}, GREEN}, {{2.0 / 3, 0, 0}, BLUE},
               {{0, 0.5, 0}, WHITE}, {{1.0 / 3, 0.5, 0}, YELLOW}, {{2.0 / 3, 0.5, 0}, CYAN}};
  auto* face = vp->make_child<MeshInstance3D>("face", PrimitiveCache::shared().box({3, 3, 0.1}));
  for (const Case& c : cases) {
    // Each case changes a copy, so the shared settings stay as they were for the next one.
    auto m = std::make_shared<Material>(*mat);
    m->uv1_offset = c.offset;
    face->material_override = m;
    Image img = render(vp);
    // The 3 unit face covers pixels 8 to 55, so these points are its middle and places just inside
    // three of its corners.
    for (auto [x, y] : {std::pair{32, 32}, std::pair{10, 10}, std::pair{53, 53}, std::pair{10, 53}}) {
      EXPECT_EQ(img.get_rgba8(x, y), rgba(c.expected)) << c.offset.x << "," << c.offset.y << " at " << x << "," << y;
    }
  }
}

TEST_F(GlViewportTest, WorldTriplanarMappingSamplesByWorldPosition) {
  // Red and green form the top row, blue and white the bottom one. So u .28, v .78 falls in column
  // 0, row 1, which is blue.
  auto checker = texels(2, 2, {RED, GREEN, BLUE, WHITE});
  auto mat = std::make_shared<Material>();
  mat->unshaded = true;
  mat->albedo_texture = checker;
  mat->filter = TextureFilter::Nearest;
  mat->uv1_triplanar = true;
  mat->uv1_triplanar_sharpness = 4.0;
  auto box = PrimitiveCache::shared().box({3.9, 3.9, 3.9});
  // Pixel (px, py) of the 64 px, 4 unit picture sees the world at (p + 0.5 − 32) / 16 from the centre.
  struct Case {
    const char* name;
    Vec3 eye;
    Vec3 up;
    Vec3 scale;
    int px, py;
    Color expected;
  } cases[] = {
      // Front face: u = x, v = −y, both scaled by uv1_scale.
      {"front x+ y+", {0, 0, 10}, {0, 1, 0}, {1, 1, 1}, 36, 28, BLUE},    // x 0.28, y 0.22 → u .28, v .78
      {"front x+ y-", {0, 0, 10}, {0, 1, 0}, {1, 1, 1}, 36, 36, RED},     // y −0.28 → v .28
      {"front x+ y- far", {0, 0, 10}, {0, 1, 0}, {1, 1, 1}, 44, 36, GREEN},  // x 0.78
      {"front scaled", {0, 0, 10}, {0, 1, 0}, {0.5, 0.5, 0.5}, 44, 36, RED},  // x 0.78 · 0.5 → u .39
      // Top face seen from above with −z up on screen: u = x, v = z.
      {"top", {0, 10, 0}, {0, 0, -1}, {1, 1, 1}, 44, 36, GREEN},  // x 0.78, z 0.28
      {"top z-", {0, 10, 0}, {0, 0, -1}, {1, 1, 1}, 36, 20, RED},    // z −0.72 → v .28 (repeat)
      {"top z+", {0, 10, 0}, {0, 0, -1}, {1, 1, 1}, 36, 44, BLUE},   // z 0.78
  };
  for (const Case& c : cases) {
    // The camera differs between cases, so each one gets its own viewport, freed at the end of the
    // loop so that later passes do not meet it again.
    SubViewport* vp = make_viewport(c.eye, c.up);
    auto m = std::make_shared<Material>(*mat);
    m->uv1_scale = c.scale;
    auto* inst = vp->make_child<MeshInstance3D>("box", box);
    inst->material_override = m;
    Image img = render(vp);
    // Cases seen from the same side write to the same file, so the last of each side is the one
    // that stays on disk.
    save(img, std::string("render3d_triplanar_") + (c.eye.y > 0 ? "top" : "front") + ".png");
    EXPECT_EQ(img.get_rgba8(c.px, c.py), rgba(c.expected)) << c.name;
    vp->free_now();
  }
}

TEST_F(GlViewportTest, FourHundredTwentyInstancesAreOneDrawCall) {
  SubViewport* vp = make_viewport({0, 0, 10});
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = PrimitiveCache::shared().cylinder(0, 0.035, 0.2, 3);
  mm->use_colors = true;
  // Must come before the loop, which writes transforms and colours by index.
  mm->resize(420);
  for (int i = 0; i < 420; ++i) {
    // Integer division lays the instances out in 20 rows of 21, 0.18 apart, within the 4 unit
    // view. For example, i = 50 is column 8 of row 2, at (−0.36, −1.44).
    mm->transforms[i] = Transform3D(Basis::from_scale({3, 3, 3}), {(i % 21) * 0.18 - 1.8, (i / 21) * 0.18 - 1.8, 0});
    mm->colors[i] = Color(0.3, 0.66 + (i % 5) * 0.05, 0.25);
  }
  auto* grass = vp->make_child<MultiMeshInstance3D>("grass");
  grass->multimesh = mm;
  auto mat = std::make_shared<Material>();
  mat->unshaded = true;
  mat->vertex_color_use_as_albedo = true;
  grass->material_override = mat;
  Image img = render(vp);
  save(img, "render3d_multimesh.png");
  EXPECT_EQ(backend->renderer().last_stats().draw_calls, 1);
  // Triangles are counted for every instance, 2520 in total, even though they go out in a single
  // draw call.
  EXPECT_EQ(backend->renderer().last_stats().triangles, 420u * 6);
  // The instance colour shows: green dominates where a blade stands.
  int green = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      auto p = img.get_rgba8(x, y);
      // The weakest instance green, 0.66 against a red of 0.3, is about 92 steps ahead, so the
      // margin of 50 holds for each of the five shades.
      if (p[3] == 255 && p[1] > p[0] + 50) ++green;
    }
  }
  EXPECT_GT(green, 100);
}

TEST_F(GlViewportTest, Label3DDrawsItsTextCentredAtThePixelSize) {
  const char* data = std::getenv("TUMBLO_DATA_DIR");
  auto font = Font::load(std::string(data ? data : ".") + "/assets/fonts/lilitaone.ttf");
  ASSERT_TRUE(font) << "the display font is fetched by scripts/setup";
  SubViewport* vp = make_viewport();
  auto* label = vp->make_child<Label3D>("SignLabel");
  label->text = "TUMBLO";
  label->font = font;
  label->font_size = 64;
  // The measured width depends on the text, the font and the font size, so those are set first. A
  // text 300 px wide would get 0.01 units per pixel.
  label->pixel_size = 3.0 / label->text_size().x;  // three units wide
  label->modulate = Color::hex("5e3a1c");
  Image img = render(vp);
  save(img, "render3d_label.png");
  // The starting values lie outside the picture, so the first covered pixel replaces both. If
  // nothing is drawn they stay at 64 and −1, and the range checks fail as well.
  int minx = 64, maxx = -1, covered = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      auto p = img.get_rgba8(x, y);
      // Skips the faint edge pixels, so the extent and the colour are judged on well covered ones.
      if (p[3] > 128) {
        ++covered;
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        EXPECT_NEAR(p[0], 0x5e, 8);
      }
    }
  }
  EXPECT_GT(covered, 100);
  EXPECT_NEAR(minx, 8, 3);  // 3 of the 4 visible units, centred: 8 px to 56 px
  EXPECT_NEAR(maxx, 55, 3);
  label->billboard = true;  // facing the camera along +z changes nothing here
  Image again = render(vp);
  // Every pixel must match exactly, since turning the label toward this camera leaves it where it
  // was.
  EXPECT_EQ(again.pixels, img.pixels);
}
