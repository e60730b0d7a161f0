// Off-screen renders of the models in the runner view's scene (512 × 640, 4× multisampling),
// written under test-output/characters for a person and checked for what must be visible.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

#include "engine/core/scene_tree.hpp"
#include "engine/render3d/gl_context.hpp"
#include "engine/render3d/gl_viewport_backend.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"
#include "src/characters/animal_model.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using engine::Color;
using engine::Image;
using engine::Json;
using engine::Vec3;

constexpr int W = 512, H = 640;
constexpr double SIZE = 3.25;  // orthographic width (units)
constexpr double DEG = std::numbers::pi / 180;

engine::OffscreenGlContext* gl() {
  static engine::OffscreenGlContext* ctx = engine::OffscreenGlContext::create().release();
  if (ctx) ctx->make_current();
  return ctx;
}

struct RunnerStage {
  engine::SceneTree tree;
  std::unique_ptr<engine::GlViewport3DBackend> backend;
  engine::SubViewport* vp = nullptr;
  engine::Camera3D* cam = nullptr;
  engine::Node3D* stage = nullptr;

  RunnerStage() {
    tree.use_fake_clock();
    backend = std::make_unique<engine::GlViewport3DBackend>();
    vp = tree.root()->make_child<engine::SubViewport>("view");
    vp->set_size(W, H);
    vp->transparent_bg = true;
    vp->msaa = engine::Msaa::X4;
    vp->update_mode = engine::UpdateMode::Disabled;
    stage = vp->make_child<engine::Node3D>("stage");
    auto* env = stage->make_child<engine::WorldEnvironment>();
    env->environment.background = Color(0, 0, 0, 0);
    env->environment.ambient_color = Color::hex("f3e6ef");
    env->environment.ambient_energy = 0.55;
    env->environment.tone_map = engine::ToneMap::Linear;
    struct L {
      Vec3 rot;
      const char* colour;
      double energy;
    } lights[] = {{{-35, -35, 0}, "fff0d8", 1.05},
                  {{-15, 145, 0}, "a8e8ff", 0.45},
                  {{-12, 172, 0}, "ffd9ef", 0.8}};
    for (const L& l : lights) {
      auto* d = stage->make_child<engine::DirectionalLight3D>();
      d->rotation = l.rot * DEG;
      d->color = Color::hex(l.colour);
      d->energy = l.energy;
    }
    cam = stage->make_child<engine::Camera3D>();
    cam->set_orthogonal(SIZE, 0.05, 100);
    cam->keep = engine::KeepAspect::Width;
    engine::Transform3D t = engine::Transform3D::looking_at({0, 1.65, 6}, {0, 1.3, 0});
    t.origin = t.origin + t.basis.column(1) * (SIZE * (1.25 - 1) * 0.5);
    cam->set_transform(t);
    cam->make_current();
  }
  ~RunnerStage() {
    gl();
    vp->free_now();
  }
  Image render() {
    vp->request_render();
    engine::render_sub_viewports(tree, *backend);
    return vp->get_image();
  }
  // Pixel of a world point.
  engine::Vec2 project(Vec3 p) const {
    const Vec3 c = cam->global_transform().affine_inverse().xform(p);
    const double k = W / SIZE;
    return {W / 2.0 + c.x * k, H / 2.0 - c.y * k};
  }
};

void save(const Image& img, const std::string& name) {
  const auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "characters";
  std::filesystem::create_directories(dir);
  engine::save_png((dir / (name + ".png")).string(), img);
}

struct Box {
  int x0 = W, y0 = H, x1 = -1, y1 = -1;
};
Box silhouette(const Image& img) {
  Box b;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.get_pixel(x, y).a > 0.5) {
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x), b.y0 = std::min(b.y0, y),
        b.y1 = std::max(b.y1, y);
      }
  return b;
}
int row_width(const Image& img, int y) {
  int x0 = -1, x1 = -1;
  for (int x = 0; x < img.width; ++x)
    if (img.get_pixel(x, y).a > 0.5) {
      if (x0 < 0) x0 = x;
      x1 = x;
    }
  return x0 < 0 ? 0 : x1 - x0 + 1;
}
int mask_diff(const Image& a, const Image& b) {
  int n = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) n += (a.get_pixel(x, y).a > 0.5) != (b.get_pixel(x, y).a > 0.5);
  return n;
}
int colour_diff(const Image& a, const Image& b, int x0, int y0, int w, int h, double tol = 0.04) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
      n += std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol ||
           std::abs(p.a - q.a) > tol;
    }
  return n;
}
double dist(Color a, Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// World box of every visible mesh of the model.
engine::AABB world_box(const engine::Node& n) {
  bool any = false;
  Vec3 lo, hi;
  std::function<void(const engine::Node&)> walk = [&](const engine::Node& node) {
    if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(&node);
        mi && mi->mesh && mi->is_visible_in_tree()) {
      const engine::AABB b = mi->mesh->aabb();
      const engine::Transform3D g = mi->global_transform();
      for (int c = 0; c < 8; ++c) {
        const Vec3 p = g.xform(
            b.position + Vec3(c & 1 ? b.size.x : 0, c & 2 ? b.size.y : 0, c & 4 ? b.size.z : 0));
        if (!any) lo = hi = p, any = true;
        lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
      }
    }
    for (const auto& c : node.children()) walk(*c);
  };
  walk(n);
  return engine::AABB(lo, hi - lo);
}

struct ModelRender : ::testing::Test {
  void SetUp() override {
    if (!gl()) GTEST_SKIP() << "no GL: " << engine::OffscreenGlContext::last_error();
    stage = std::make_unique<RunnerStage>();
    ASSERT_TRUE(stage->backend->ok());
  }
  void TearDown() override {
    if (gl()) stage.reset();
  }
  template <class T = AnimalModel, class... A>
  T* model(int skin, A&&... a) {
    T* m = stage->stage->make_child<T>(std::forward<A>(a)...);
    m->build(skin, Json::object());
    return m;
  }
  std::unique_ptr<RunnerStage> stage;
  engine::Rng rng{3};
};

TEST_F(ModelRender, SilhouetteMatchesTheBoxAndStandsOnTheGround) {
  for (int skin : {0, 20, 24, 42}) {
    AnimalModel* m = model(skin, &rng);
    const Image img = stage->render();
    save(img, "model_" + std::to_string(skin));
    // No rig yaw: the box is measured for the posed tree as drawn.
    const engine::AABB b = world_box(*m);
    engine::Vec2 lo(1e9, 1e9), hi(-1e9, -1e9);
    for (int c = 0; c < 8; ++c) {
      const engine::Vec2 p = stage->project(
          b.position + Vec3(c & 1 ? b.size.x : 0, c & 2 ? b.size.y : 0, c & 4 ? b.size.z : 0));
      lo = engine::Vec2(std::min(lo.x, p.x), std::min(lo.y, p.y));
      hi = engine::Vec2(std::max(hi.x, p.x), std::max(hi.y, p.y));
    }
    const Box s = silhouette(img);
    ASSERT_GE(s.x1, 0) << skin;
    // The box encloses the silhouette; rounded shapes fill most of it.
    EXPECT_GE(s.x0, std::min(lo.x, hi.x) - 3) << skin;
    EXPECT_LE(s.x1, std::max(lo.x, hi.x) + 3) << skin;
    EXPECT_GE(s.y0, std::min(lo.y, hi.y) - 3) << skin;
    EXPECT_LE(s.y1, std::max(lo.y, hi.y) + 3) << skin;
    EXPECT_GT(s.y1 - s.y0, 0.85 * std::abs(hi.y - lo.y)) << skin;
    // Feet on the ground line (y = 0), about 2.5 units to the top of the head.
    const double ground = stage->project({0, 0, 0}).y;
    EXPECT_NEAR(s.y1, ground, 10) << skin;
    EXPECT_NEAR((s.y1 - s.y0) / (W / SIZE), 2.5, 0.45) << skin;
    m->free_now();
  }
}

TEST_F(ModelRender, ClosedPartsLookTheSameWithoutCulling) {
  for (int skin : {0, 24}) {
    AnimalModel* m = model(skin, &rng);
    const Image culled = stage->render();
    std::function<void(engine::Node&)> two_sided = [&](engine::Node& n) {
      if (auto* mi = dynamic_cast<engine::MeshInstance3D*>(&n); mi && mi->material_override) {
        auto copy = std::make_shared<engine::Material>(*mi->material_override);
        copy->cull = engine::CullMode::Disabled;
        mi->material_override = copy;
      }
      for (const auto& c : n.children()) two_sided(*c);
    };
    two_sided(*m);
    const Image open = stage->render();
    const Box s = silhouette(culled);
    const int area = (s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1);
    EXPECT_LT(colour_diff(culled, open, 0, 0, W, H, 0.02), area / 200) << skin;
    m->free_now();
  }
}

TEST_F(ModelRender, BodyNearTheFurBellyNearTheCream) {
  AnimalModel* m = model(0, &rng);
  const Image img = stage->render();
  const Color fur = Color::hex("eda34f"), cream = Color::hex("fff0cd");
  const engine::Vec2 side = stage->project(m->rig->global_transform().xform({-0.36, 0.62, 0.2}));
  const engine::Vec2 belly = stage->project(m->rig->global_transform().xform({0, 0.62, 0.41}));
  const Color a = img.get_pixel(int(side.x), int(side.y)),
              b = img.get_pixel(int(belly.x), int(belly.y));
  EXPECT_LT(dist(a, fur), dist(a, cream)) << a.to_hex();
  EXPECT_LT(dist(b, cream), dist(b, fur)) << b.to_hex();
  EXPECT_LT(dist(a, fur), 0.45) << a.to_hex();
  EXPECT_LT(dist(b, cream), 0.45) << b.to_hex();
}

TEST_F(ModelRender, TintChangesTheBodyNotTheEyes) {
  engine::Rng r1(8), r2(8);
  AnimalModel* a = model(30, &r1);
  const Image ia = stage->render();
  const engine::Vec2 eye = stage->project(a->eyes[0]->global_position());
  const engine::Vec2 body = stage->project(a->rig->global_transform().xform({0.3, 0.75, 0.3}));
  a->free_now();
  AnimalModel* b = model(35, &r2);
  const Image ib = stage->render();
  save(ia, "tint_30");
  save(ib, "tint_35");
  EXPECT_GT(colour_diff(ia, ib, int(body.x) - 4, int(body.y) - 4, 9, 9, 0.02), 40);
  EXPECT_EQ(colour_diff(ia, ib, int(eye.x) - 3, int(eye.y) - 3, 7, 7, 0.02), 0);
  b->free_now();
}

TEST_F(ModelRender, StatesHaveTheirOwnSilhouettes) {
  const char* states[] = {"idle", "run", "jump", "win", "death"};
  std::vector<Image> shots;
  std::vector<int> shoulder_rows;
  for (const char* st : states) {
    engine::Rng r(4);
    AnimalModel* m = model(17, &r);  // a classic bunny cheers with both arms
    for (int i = 1; i <= 40; ++i) m->pose(0.35 + i / 60.0, st, 0, 0, 1.0 / 60);
    shots.push_back(stage->render());
    save(shots.back(), std::string("state_") + st);
    shoulder_rows.push_back(int(stage->project(m->arms[1]->global_position()).y));
    m->free_now();
  }
  for (size_t i = 0; i < shots.size(); ++i)
    for (size_t j = i + 1; j < shots.size(); ++j)
      EXPECT_GT(mask_diff(shots[i], shots[j]), 300) << states[i] << " vs " << states[j];
  // Width at the height of the shoulders as posed.
  auto widest = [&](int shot) {
    int w = 0;
    for (int y = shoulder_rows[shot] - 6; y <= shoulder_rows[shot] + 6; ++y)
      w = std::max(w, row_width(shots[shot], y));
    return w;
  };
  EXPECT_GT(widest(3), widest(0) + 40);
}

TEST_F(ModelRender, ForcedBlinkCoversTheEye) {
  AnimalModel* m = model<test::PrimitiveHead>(0, &rng);
  m->_next_blink = 1e9;
  m->pose(0.2, "idle");
  const Image open = stage->render();
  const engine::Vec2 eye = stage->project(m->eyes[1]->global_position() + Vec3(0, 0, 0.1));
  m->_blink_t = 0.13;
  for (int i = 0; i < 6; ++i) m->pose(0.2 + i / 60.0, "idle", 0, 0, 1.0 / 60);
  const Image shut = stage->render();
  save(shut, "blink");
  const Color before = open.get_pixel(int(eye.x), int(eye.y)),
              after = shut.get_pixel(int(eye.x), int(eye.y));
  const Color fur = Color::hex("eda34f");
  EXPECT_LT(dist(after, fur), dist(before, fur)) << before.to_hex() << " " << after.to_hex();
  EXPECT_LT(dist(after, fur), 0.5) << after.to_hex();
}

TEST_F(ModelRender, AtlasFrameChangesTheEyePixels) {
  auto* m = model<test::FileModel>(25, "data/models/dizo_reference_m1.json", &rng);
  ASSERT_TRUE(m->uses_atlas_eyes());
  m->_next_blink = 1e9;
  m->pose(0.3, "idle");
  const Image open = stage->render();
  m->_show_atlas_eye(0, EyeFrame::BLINK);
  m->_show_atlas_eye(1, EyeFrame::BLINK);
  const Image shut = stage->render();
  save(open, "atlas_open");
  save(shut, "atlas_blink");
  const engine::AABB lens = world_box(*m->eyes[0]);
  const engine::Vec2 a = stage->project(lens.position), b = stage->project(lens.end());
  const int x0 = int(std::min(a.x, b.x)), y0 = int(std::min(a.y, b.y));
  EXPECT_GT(
      colour_diff(open, shut, x0, y0, int(std::abs(b.x - a.x)) + 1, int(std::abs(b.y - a.y)) + 1),
      30);
  // A second render of the same pose is bit-identical.
  EXPECT_EQ(stage->render().pixels, shut.pixels);
}

TEST_F(ModelRender, SheetOfAllTenFiles) {
  struct Entry {
    int skin;
    const char* file;  // null: the base model's own file
  } entries[] = {{24, nullptr},
                 {30, nullptr},
                 {36, nullptr},
                 {42, nullptr},
                 {48, nullptr},
                 {24, "data/models/dizo_reference_m1.json"},
                 {30, "data/models/momo_cp8.json"},
                 {36, "data/models/pao_cp9.json"},
                 {42, "data/models/kiko_cp10.json"},
                 {48, "data/models/boba_cp11.json"}};
  Image sheet(5 * W / 2, 2 * H / 2, Color(0.93, 0.95, 0.98, 1));
  int k = 0;
  for (const Entry& e : entries) {
    AnimalModel* m = e.file
                         ? static_cast<AnimalModel*>(model<test::FileModel>(e.skin, e.file, &rng))
                         : model(e.skin, &rng);
    ASSERT_NE(m->v126, nullptr) << k;
    const Image img = stage->render();
    EXPECT_GT(silhouette(img).x1, 0);
    const int ox = (k % 5) * W / 2, oy = (k / 5) * H / 2;
    for (int y = 0; y < H / 2; ++y)
      for (int x = 0; x < W / 2; ++x) {
        Color acc(0, 0, 0, 0);
        for (int d = 0; d < 4; ++d) {
          const Color p = img.get_pixel(2 * x + (d & 1), 2 * y + (d >> 1));
          acc = Color(acc.r + p.r * p.a / 4, acc.g + p.g * p.a / 4, acc.b + p.b * p.a / 4,
                      acc.a + p.a / 4);
        }
        const Color bg = sheet.get_pixel(ox + x, oy + y);
        sheet.set_pixel(ox + x, oy + y,
                        Color(acc.r + bg.r * (1 - acc.a), acc.g + bg.g * (1 - acc.a),
                              acc.b + bg.b * (1 - acc.a), 1));
      }
    m->free_now();
    ++k;
  }
  save(sheet, "hero_sheet");
}

}  // namespace
}  // namespace tumblo
