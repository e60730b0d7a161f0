// Off-screen runner views: target sizes, the model class under the switches, seasonal dressing,
// render requests, the monster's pose and offscreen renders checked on their pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/scene_tree.hpp"
#include "engine/render3d/gl_viewport_backend.hpp"
#include "src/characters/hero_models.hpp"
#include "src/core/seasonal_visuals.hpp"
#include "src/stage/cat_view.hpp"
#include "src/stage/gameplay_skin_fx.hpp"
#include "src/stage/monster_view.hpp"
#include "src/stage/premium_fx.hpp"
#include "tests/src/services/settings_test_support.hpp"
#include "tests/src/stage/stage_render.hpp"

namespace tumblo {
namespace {

using engine::Json;

// Restores the process-wide model switches.
struct Switches {
  // Resetting at both ends gives a test the defaults and restores them even when an ASSERT leaves
  // the test early.
  Switches() { reset(); }
  ~Switches() { reset(); }
  // The switches are static members, so a value left behind would reach later tests in the same
  // process.
  static void reset() {
    AnimalModel::user_args.clear();
    AnimalModel::legacy_models = false;
    AnimalModel::v126_enabled = true;
  }
  // Only `--legacy-models` also raises a flag; other arguments are just stored in `user_args`. The
  // flag is never lowered here, so a caller must `reset` before trying the next set.
  static void set(std::vector<std::string> args) {
    AnimalModel::user_args = std::move(args);
    for (const auto& a : AnimalModel::user_args)
      if (a == "--legacy-models") AnimalModel::legacy_models = true;
  }
};

struct RunnerWorld {
  engine::SceneTree tree;
  engine::NullViewport3DBackend null;
  engine::Rng rng{5};
  // Time moves only when a test advances it.
  RunnerWorld() { tree.use_fake_clock(); }
  CatView* view(int id, const Json& outfit = Json::object(), int px = 256) {
    auto* v = tree.root()->make_child<CatView>();
    // Assigned before `setup`, so whatever the build draws from it comes from the fixed seed 5.
    v->rng = &rng;
    v->setup(id, outfit, px);
    return v;
  }
};

TEST(CatView, TargetSizesKeepTheHeadroom) {
  // Height is 1.25 times the width, rounded: 256 gives 320, and 150 gives 187.5, which becomes
  // 188.
  const std::pair<int, int> cases[] = {{256, 320}, {192, 240}, {150, 188}, {128, 160}, {112, 140}};
  RunnerWorld w;
  for (const auto& [px, high] : cases) {
    EXPECT_EQ(CatView::height_for(px), high) << px;
    CatView* v = w.view(0, Json::object(), px);
    EXPECT_EQ(v->width(), px);
    EXPECT_EQ(v->height(), high);
    EXPECT_TRUE(v->transparent_bg);
    EXPECT_EQ(v->msaa, engine::Msaa::X2);
    EXPECT_EQ(v->update_mode, engine::UpdateMode::Disabled);
    // Each view leaves the tree before the next size is built.
    v->free_now();
  }
}

TEST(CatView, SceneHasItsLightsAndShiftedCamera) {
  RunnerWorld w;
  CatView* v = w.view(24);
  auto* env = v->stage->get_node_as<engine::WorldEnvironment>("Environment");
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->environment.tone_map, engine::ToneMap::Linear);
  EXPECT_NEAR(env->environment.ambient_energy, 0.55, 1e-12);
  // Zero alpha here goes with `transparent_bg`: the picture holds the runner and no backdrop.
  EXPECT_EQ(env->environment.background.a, 0);
  struct L {
    const char* name;
    const char* colour;
    double energy;
  } lights[] = {{"KeyLight", "fff0d8", 1.05}, {"FillLight", "a8e8ff", 0.45}, {"RimLight", "ffd9ef", 0.8}};
  for (const L& l : lights) {
    auto* d = v->stage->get_node_as<engine::DirectionalLight3D>(l.name);
    ASSERT_NE(d, nullptr) << l.name;
    // Comparing hex text compares the colours at 8 bits per channel, so float noise does not
    // matter.
    EXPECT_EQ(d->color.to_hex(), engine::Color::hex(l.colour).to_hex());
    EXPECT_DOUBLE_EQ(d->energy, l.energy);
  }
  ASSERT_NE(v->camera, nullptr);
  EXPECT_TRUE(v->camera->current);
  EXPECT_EQ(v->camera->projection, engine::Projection::Orthographic);
  // The size of 3.25 is the visible width. The visible height follows from the target: 3.25 * 1.25
  // = 4.0625.
  EXPECT_EQ(v->camera->keep, engine::KeepAspect::Width);
  EXPECT_DOUBLE_EQ(v->camera->size, 3.25);
  // Moved 0.40625 along its own up axis from (0, 1.65, 6).
  const engine::Transform3D t = v->camera->global_transform();
  // The target is 0.8125 units taller than a square one, and half of that is 0.40625. Raising the
  // camera by this half keeps the lower edge where a square picture has it and puts the whole gain
  // above the head.
  const engine::Vec3 moved = t.origin - engine::Vec3(0, 1.65, 6);
  EXPECT_NEAR(moved.length(), 0.40625, 1e-9);
  // The component along the up axis equals the full length, so the shift has no sideways or
  // forward part.
  EXPECT_NEAR(moved.dot(t.basis.column(1)), 0.40625, 1e-9);
  EXPECT_EQ(v->cat->parent(), v->stage);
}

TEST(CatView, ModelClassFollowsTheSwitches) {
  Switches guard;
  enum Kind { Base, Reference, Momo, Pao, Kiko, Boba, Rumi };
  // The first match wins, and a `dynamic_cast` also accepts derived classes, so the order of these
  // lines matters if one model class extends another.
  auto kind_of = [](const AnimalModel* m) {
    if (dynamic_cast<const RumiModel*>(m)) return Rumi;
    if (dynamic_cast<const ReferenceModel*>(m)) return Reference;
    if (dynamic_cast<const MomoModel*>(m)) return Momo;
    if (dynamic_cast<const PaoModel*>(m)) return Pao;
    if (dynamic_cast<const KikoModel*>(m)) return Kiko;
    if (dynamic_cast<const BobaModel*>(m)) return Boba;
    return Base;
  };
  struct Case {
    std::vector<std::string> args;
    int skin;
    Kind kind;
    int built;  // skin the model was built as
  } cases[] = {
      {{}, 29, Reference, 29},   {{}, 33, Momo, 33},        {{}, 36, Pao, 36},
      {{}, 47, Kiko, 47},        {{}, 53, Boba, 53},        {{}, 59, Rumi, 42},
      {{}, 54, Reference, 24},   {{}, 55, Momo, 30},        {{}, 61, Pao, 36},
      {{}, 3, Base, 3},          {{}, 99, Base, 53},
      {{"--legacy-models"}, 29, Base, 29}, {{"--legacy-models"}, 47, Base, 47},
      {{"--cp7-momo"}, 31, Base, 31}, {{"--cp7-momo"}, 29, Reference, 29},
      {{"--cp7-momo"}, 40, Pao, 40},
  };
  // Class and built skin are checked separately because they can disagree. Skin 54 is a Reference
  // built as 24, and 59 is a Rumi built as 42. Skin 99 ends up as 53 yet stays Base, although
  // asking for 53 itself gives Boba.
  for (const Case& c : cases) {
    // Must come before `view`, since the model class is chosen during `setup`.
    Switches::set(c.args);
    RunnerWorld w;
    CatView* v = w.view(c.skin);
    ASSERT_NE(v->cat, nullptr);
    EXPECT_EQ(kind_of(v->cat), c.kind) << c.skin;
    EXPECT_EQ(v->cat->skin_id, c.built) << c.skin;
    Switches::reset();
  }
}

TEST(CatView, SwitchTable) {
  Switches guard;
  struct Case {
    std::vector<std::string> args;
    // One column per approved model. The table shows that each `--cp` argument switches off
    // exactly one of them, while `--legacy-models` switches off all five.
    bool dizo, momo, pao, kiko, boba;
  } cases[] = {
      {{}, true, true, true, true, true},
      {{"--legacy-models"}, false, false, false, false, false},
      {{"--cp4-niko"}, false, true, true, true, true},
      {{"--cp7-momo"}, true, false, true, true, true},
      {{"--cp8-pao"}, true, true, false, true, true},
      {{"--cp9-kiko"}, true, true, true, false, true},
      {{"--cp10-boba"}, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    Switches::set(c.args);
    EXPECT_EQ(CatView::approved_dizo_enabled(), c.dizo);
    EXPECT_EQ(CatView::approved_momo_enabled(), c.momo);
    EXPECT_EQ(CatView::approved_pao_enabled(), c.pao);
    EXPECT_EQ(CatView::approved_kiko_enabled(), c.kiko);
    EXPECT_EQ(CatView::approved_boba_enabled(), c.boba);
    Switches::reset();
  }
  // Turned off without any argument, this flag alone disables the approved models; the first and
  // last of them stand for the rest. The guard turns it on again.
  AnimalModel::v126_enabled = false;
  EXPECT_FALSE(CatView::approved_dizo_enabled());
  EXPECT_FALSE(CatView::approved_boba_enabled());
}

TEST(CatView, SeasonalSkinsAreDressedOthersNot) {
  RunnerWorld w;
  // 59 is left out on purpose: it lies inside this range of numbers but carries no seasonal
  // dressing, so it is tested below with the plain skin 24.
  for (int id : {54, 55, 56, 57, 58, 60, 61, 62}) {
    CatView* v = w.view(id);
    EXPECT_NE(v->cat->find(std::string(SeasonalVisuals::ROOT_NAME)), nullptr) << id;
    // The dressing is added to a base model, and the model keeps reporting the base skin's id, not
    // the seasonal one.
    EXPECT_EQ(v->cat->skin_id, SeasonalVisuals::base_skin(id));
    v->free_now();
  }
  for (int id : {24, 59}) {
    CatView* v = w.view(id);
    EXPECT_EQ(v->cat->find(std::string(SeasonalVisuals::ROOT_NAME)), nullptr) << id;
    v->free_now();
  }
}

TEST(CatView, RendersOnlyWhenAsked) {
  RunnerWorld w;
  CatView* v = w.view(24);
  EXPECT_TRUE(v->render_due());  // the frame after setup
  // The return value is the number of views drawn in this pass. The null backend lets the request
  // logic run without GL.
  EXPECT_EQ(engine::render_sub_viewports(w.tree, w.null), 1);
  EXPECT_EQ(v->render_count(), 1u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(engine::render_sub_viewports(w.tree, w.null), 0);
  v->cat->pose(1.0, "run", 0, 1, 1.0 / 30);
  v->request_render();
  // One request buys one picture: this pass draws 1, the next 0, and the count reaches 2 together
  // with the picture due after `setup`.
  EXPECT_EQ(engine::render_sub_viewports(w.tree, w.null), 1);
  EXPECT_EQ(engine::render_sub_viewports(w.tree, w.null), 0);
  EXPECT_EQ(v->render_count(), 2u);
}

TEST(CatView, SyncViewReadsTheSettings) {
  testing::SettingsWorld sw(false);
  // Fixes the preset, so the expected quality of 2 does not depend on the defaults.
  sw.settings->set_graphics("graphics_quality", "high");
  ASSERT_EQ(sw.settings->effective_preset(), "high");
  auto* v = sw.tree.root()->make_child<CatView>();
  v->setup(29);
  GameplaySkinFX::sync_view(v, 29, true);
  auto* fx = v->cat->get_node_as<PremiumFX>(GameplaySkinFX::EFFECT_NAME);
  ASSERT_NE(fx, nullptr);
  // The signature reads skin, quality, animated. Here it is skin 29, quality 2 for "high", and
  // motion on.
  EXPECT_EQ(fx->meta(GameplaySkinFX::SIGNATURE_META)->get<std::string>(), "29:2:true");
  sw.settings->set_value("motion", false);
  GameplaySkinFX::sync_view(v, 29, true);
  // Read through the old `fx` pointer, so this also relies on the node being reused when the
  // settings change.
  EXPECT_EQ(fx->meta(GameplaySkinFX::SIGNATURE_META)->get<std::string>(), "29:2:false");
  GameplaySkinFX::sync_view(v, 29, false);
  // The same view treated as a remote runner drops to quality 0, although the preset is still
  // "high".
  EXPECT_EQ(fx->meta(GameplaySkinFX::SIGNATURE_META)->get<std::string>(), "29:0:false");
  // A view whose model is gone is left alone.
  v->cat->free_now();
  // `free_now` leaves the pointer dangling, so it is cleared before `sync_view` looks at it.
  v->cat = nullptr;
  GameplaySkinFX::sync_view(v, 29, true);
}

TEST(MonsterView, BuildsTheMonsterForTheWorld) {
  engine::SceneTree tree;
  // Worlds outside 0 to 4 are clamped: -2 builds world 0 and 9 builds world 4. The stored `world`
  // can then index `BODY_COLORS` directly.
  for (int world : {-2, 0, 3, 4, 9}) {
    auto* m = tree.root()->make_child<MonsterView>();
    m->setup(world);
    EXPECT_EQ(m->world, std::clamp(world, 0, 4));
    EXPECT_EQ(m->width(), 160);
    EXPECT_EQ(m->height(), 160);
    EXPECT_TRUE(m->transparent_bg);
    EXPECT_EQ(m->msaa, engine::Msaa::X2);
    ASSERT_NE(m->kit, nullptr);
    EXPECT_EQ(m->rig->parent(), m->kit);
    ASSERT_NE(m->wings[0], nullptr);
    EXPECT_LT(m->wings[0]->position.x, 0);  // left first
    EXPECT_GT(m->wings[1]->position.x, 0);
    auto* body = m->rig->get_node_as<engine::MeshInstance3D>("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->material_override->albedo.to_hex(),
              engine::Color::hex(MonsterView::BODY_COLORS[size_t(m->world)]).to_hex());
    // Body, belly, six pieces per side and four per wing.
    EXPECT_EQ(m->rig->child_count(), 2 + 12 + 2);
    // Wing parts hang under the wing node, so turning that node moves all four; the rig counts
    // each wing as one child.
    EXPECT_EQ(m->wings[1]->child_count(), 4);
    m->free_now();
  }
}

TEST(MonsterView, PoseBobsTurnsAndBeatsInMirror) {
  engine::SceneTree tree;
  auto* m = tree.root()->make_child<MonsterView>();
  m->setup(1);
  m->pose(0.3, false, 1);
  // The bob is sin(5 * 0.3) * 0.06, taken straight from the time, so it does not depend on earlier
  // calls.
  EXPECT_NEAR(m->rig->position.y, std::sin(1.5) * 0.06, 1e-12);
  // The turn does depend on earlier calls. Each one covers a tenth of the way to 0.3 * facing, so
  // the first gives 0.03.
  EXPECT_NEAR(m->rig->rotation.y, 0.03, 1e-12);
  EXPECT_NEAR(m->wings[0]->rotation.z, std::sin(5 * 0.3) * 0.55, 1e-12);
  EXPECT_NEAR(m->wings[1]->rotation.z, -m->wings[0]->rotation.z, 1e-12);
  m->pose(0.3, true, 1);
  // The second call adds a tenth of what is left: 0.1 * (0.3 - 0.03) = 0.027, making 0.057.
  EXPECT_NEAR(m->rig->rotation.y, 0.03 + 0.027, 1e-12);
  // The flag raises the beat from 5 to 16 radians per second and leaves the 0.55 swing unchanged.
  EXPECT_NEAR(m->wings[0]->rotation.z, std::sin(16 * 0.3) * 0.55, 1e-12);
  EXPECT_NEAR(m->wings[1]->rotation.z, -m->wings[0]->rotation.z, 1e-12);
  // After 200 steps the remaining error is 0.9 to the power 200, below 1e-9 of the start, so 1e-6
  // is a wide margin.
  for (int i = 0; i < 200; ++i) m->pose(i / 30.0, true, 0);
  EXPECT_NEAR(m->rig->rotation.y, 0, 1e-6);  // facing 0 turns back
  for (int i = 0; i < 200; ++i) m->pose(i / 30.0, true, -1);
  EXPECT_NEAR(m->rig->rotation.y, -0.3, 1e-6);
}

// --- offscreen renders ---

struct RunnerRender : ::testing::Test {
  void SetUp() override {
    // Without a GL context the tests are skipped, not failed, and the backend is never created.
    if (!test::gl()) GTEST_SKIP() << "no GL: " << engine::OffscreenGlContext::last_error();
    backend = std::make_unique<engine::GlViewport3DBackend>();
    ASSERT_TRUE(backend->ok());
  }
  void TearDown() override {
    if (test::gl()) {
      // The world goes first, so its views are destroyed while the backend that drew them still
      // exists.
      world.reset();
      backend.reset();
    }
  }
  int draw(engine::SceneTree& tree) { return engine::render_sub_viewports(tree, *backend); }
  std::unique_ptr<engine::GlViewport3DBackend> backend;
  std::unique_ptr<testing::SettingsWorld> world = std::make_unique<testing::SettingsWorld>(false);
};

// Pixel of a world point in a CatView picture.
engine::Vec2 project(const CatView& v, engine::Vec3 p) {
  // In camera space x and y can be used as they are, because an orthographic picture does not
  // shrink with depth.
  const engine::Vec3 c = v.camera->global_transform().affine_inverse().xform(p);
  // The camera size spans the width, so one scale serves both axes: 256 / 3.25 is about 78.8
  // pixels per unit. Image y grows downwards, hence the minus sign below.
  const double k = v.width() / CatView::CAMERA_SIZE;
  return {v.width() / 2.0 + c.x * k, v.height() / 2.0 - c.y * k};
}

TEST_F(RunnerRender, LocalPremiumRunnerShowsItsRingAndKeepsItsTexture) {
  world->settings->set_graphics("graphics_quality", "high");
  engine::Rng rng(11);
  auto* v = world->tree.root()->make_child<CatView>();
  v->rng = &rng;
  v->setup(29, Json::object(), 256);
  // Without multisampling, edge pixels are not blended, which keeps the pixel counts and colour
  // checks simple.
  v->msaa = engine::Msaa::Off;
  GameplaySkinFX::sync_view(v, 29, true);
  const auto& tex = v->texture();
  // Twelve poses queue no pictures of their own: the next pass draws once and the one after it
  // draws nothing.
  for (int i = 0; i < 12; ++i) v->cat->pose(0.5 + i / 30.0, "run", 0, 0, 1.0 / 30);
  EXPECT_EQ(draw(world->tree), 1);  // the frame after setup
  EXPECT_EQ(draw(world->tree), 0);
  v->request_render();
  EXPECT_EQ(draw(world->tree), 1);
  EXPECT_EQ(v->render_count(), 2u);
  const engine::Image img = v->get_image();
  test::save(img, "runner_29_run");
  ASSERT_EQ(img.width, 256);
  ASSERT_EQ(img.height, 320);
  EXPECT_EQ(img.get_pixel(0, 0).a, 0);
  EXPECT_EQ(img.get_pixel(255, 319).a, 0);
  // At least a twelfth of the picture, 6826 of 81920 pixels, must be covered, so an almost empty
  // render fails.
  EXPECT_GT(test::opaque_count(img), 256 * 320 / 12);
  // The ring lies round the feet: its side points show the theme colours.
  const engine::Color purple = engine::Color::hex("9A38FF");
  for (double side : {-1.0, 1.0}) {
    // 0.85 is the radius of the first ring and 0.055 its height, so the two points lie at its left
    // and right.
    const engine::Vec2 p = project(*v, {side * 0.85, 0.055, 0.3});
    EXPECT_LT(test::nearest(img, int(p.x), int(p.y), 4, purple), 0.35) << side;
  }
  // A resize keeps the texture object and changes only the pixel density.
  const auto* first = v->texture().get();
  v->set_size(150, CatView::height_for(150));
  // Needed because a resize is not relied on to draw; the new size shows in the picture taken
  // after this request.
  v->request_render();
  EXPECT_EQ(draw(world->tree), 1);
  const engine::Image small = v->get_image();
  test::save(small, "runner_29_small");
  EXPECT_EQ(small.width, 150);
  EXPECT_EQ(small.height, 188);
  EXPECT_EQ(v->texture().get(), first);
  // Height follows width, so the covered pixels scale with the square of the width: (150 / 256)²
  // is about 0.34.
  EXPECT_NEAR(double(test::opaque_count(small)) / test::opaque_count(img), 150.0 * 150 / (256 * 256),
              0.08);
  (void)tex;
}

TEST_F(RunnerRender, FirstRenderShowsTheIdleHero) {
  engine::Rng rng(2);
  auto* v = world->tree.root()->make_child<CatView>();
  v->rng = &rng;
  v->setup(0);
  // Neither a pose nor a request comes before this, so the very first picture must already show a
  // posed hero.
  EXPECT_EQ(draw(world->tree), 1);
  const engine::Image img = v->get_image();
  test::save(img, "runner_0_first");
  // Feet on the ground line, head below the top edge.
  int lowest = -1, highest = img.height;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.get_pixel(x, y).a > 0.5) lowest = std::max(lowest, y), highest = std::min(highest, y);
  ASSERT_GE(lowest, 0);
  EXPECT_NEAR(lowest, project(*v, {0, 0, 0}).y, 8);
  EXPECT_GT(highest, 10);
}

TEST_F(RunnerRender, MonsterShowsItsWorldColour) {
  auto* m = world->tree.root()->make_child<MonsterView>();
  m->setup(3);
  // With automatic updates off, the single picture comes from the request made after the pose.
  m->update_mode = engine::UpdateMode::Disabled;
  m->pose(0.2, true, 1);
  m->request_render();
  EXPECT_EQ(draw(world->tree), 1);
  const engine::Image img = m->get_image();
  test::save(img, "monster_3");
  EXPECT_EQ(img.get_pixel(0, 0).a, 0);
  // The body's side, away from the eyes and belly, is near df8660.
  EXPECT_LT(test::nearest(img, 80 - 45, 80, 8, engine::Color::hex("df8660"), 0.9), 0.2);
}

}  // namespace
}  // namespace tumblo
