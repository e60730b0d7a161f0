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
#include "tests/src/characters/render_stage.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using engine::Color;
using engine::Image;
using engine::Json;
using engine::Vec3;

using namespace test_render;

struct ModelRender : ::testing::Test {
  void SetUp() override {
    if (!gl()) GTEST_SKIP() << "no GL: " << engine::OffscreenGlContext::last_error();
    stage = std::make_unique<RunnerStage>();
    ASSERT_TRUE(stage->backend->ok());
  }
  void TearDown() override {
    if (gl()) stage.reset();
  }
  // The skin goes to build, and the other arguments go to the constructor of T. So
  // model<test::FileModel>(25, file, &rng) creates a FileModel from the file and the generator as
  // a child of the stage, then builds it as skin 25 with an empty outfit.
  template <class T = AnimalModel, class... A>
  T* model(int skin, A&&... a) {
    T* m = stage->stage->make_child<T>(std::forward<A>(a)...);
    m->build(skin, Json::object());
    return m;
  }
  // Owns the scene and so the models in it; the pointers that model() returns are only borrowed
  // and end with free_now or with the stage.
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
    // Starts inside out, so the first projected corner sets both ends.
    engine::Vec2 lo(1e9, 1e9), hi(-1e9, -1e9);
    // The three bits of c choose the low or high side on x, y and z: c = 5 is the high x, low y,
    // high z corner. All eight are needed because the camera is tilted.
    for (int c = 0; c < 8; ++c) {
      const engine::Vec2 p = stage->project(
          b.position + Vec3(c & 1 ? b.size.x : 0, c & 2 ? b.size.y : 0, c & 4 ? b.size.z : 0));
      lo = engine::Vec2(std::min(lo.x, p.x), std::min(lo.y, p.y));
      hi = engine::Vec2(std::max(hi.x, p.x), std::max(hi.y, p.y));
    }
    const Box s = silhouette(img);
    // The box keeps x1 = -1 when no pixel is solid, so an empty picture stops the test here.
    ASSERT_GE(s.x1, 0) << skin;
    // The box encloses the silhouette; rounded shapes fill most of it.
    EXPECT_GE(s.x0, std::min(lo.x, hi.x) - 3) << skin;
    // Three pixels of slack cover rounding and smoothed edges.
    EXPECT_LE(s.x1, std::max(lo.x, hi.x) + 3) << skin;
    EXPECT_GE(s.y0, std::min(lo.y, hi.y) - 3) << skin;
    EXPECT_LE(s.y1, std::max(lo.y, hi.y) + 3) << skin;
    EXPECT_GT(s.y1 - s.y0, 0.85 * std::abs(hi.y - lo.y)) << skin;
    // Feet on the ground line (y = 0), about 2.5 units to the top of the head.
    const double ground = stage->project({0, 0, 0}).y;
    // Rows grow downwards, so y1 is the lowest solid row, where the feet are.
    EXPECT_NEAR(s.y1, ground, 10) << skin;
    // W / SIZE is about 157.5 pixels per unit, so the height must fall between roughly 323 and 465
    // pixels.
    EXPECT_NEAR((s.y1 - s.y0) / (W / SIZE), 2.5, 0.45) << skin;
    m->free_now();
  }
}

TEST_F(ModelRender, ClosedPartsLookTheSameWithoutCulling) {
  for (int skin : {0, 24}) {
    AnimalModel* m = model(skin, &rng);
    const Image culled = stage->render();
    // Accepts every node, so all overridden materials lose culling. In closed parts the back faces
    // stay hidden behind the front ones and the picture hardly changes; a hole or a flipped face
    // would show.
    disable_culling(*m, [](const engine::Node&) { return true; });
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
  // Both points are in the rig's space and differ in where they sit on the body: one to the side,
  // one in the middle and further forward, where the cream patch is expected.
  const engine::Vec2 side = stage->project(m->rig->global_transform().xform({-0.36, 0.62, 0.2}));
  const engine::Vec2 belly = stage->project(m->rig->global_transform().xform({0, 0.62, 0.41}));
  const Color a = img.get_pixel(int(side.x), int(side.y)),
              b = img.get_pixel(int(belly.x), int(belly.y));
  // The first pair of checks tells the two colours apart whatever the lighting does; the second
  // pair limits how far each may drift from its own colour.
  EXPECT_LT(dist(a, fur), dist(a, cream)) << a.to_hex();
  EXPECT_LT(dist(b, cream), dist(b, fur)) << b.to_hex();
  EXPECT_LT(dist(a, fur), 0.45) << a.to_hex();
  EXPECT_LT(dist(b, cream), 0.45) << b.to_hex();
}

TEST_F(ModelRender, TintChangesTheBodyNotTheEyes) {
  // Equal seeds give both models the same random draws, so a difference between the pictures comes
  // from the skin and not from the pose.
  engine::Rng r1(8), r2(8);
  AnimalModel* a = model(30, &r1);
  const Image ia = stage->render();
  // The points are measured on the first model, before it is freed, and used for both pictures.
  const engine::Vec2 eye = stage->project(a->eyes[0]->global_position());
  const engine::Vec2 body = stage->project(a->rig->global_transform().xform({0.3, 0.75, 0.3}));
  a->free_now();
  AnimalModel* b = model(35, &r2);
  const Image ib = stage->render();
  save(ia, "tint_30");
  save(ib, "tint_35");
  // More than 40 of the 81 pixels on the body must change, while none of the 49 around the eye may
  // differ by more than 0.02 in a channel.
  EXPECT_GT(colour_diff(ia, ib, int(body.x) - 4, int(body.y) - 4, 9, 9, 0.02), 40);
  EXPECT_EQ(colour_diff(ia, ib, int(eye.x) - 3, int(eye.y) - 3, 7, 7, 0.02), 0);
  b->free_now();
}

TEST_F(ModelRender, StatesHaveTheirOwnSilhouettes) {
  const char* states[] = {"idle", "run", "jump", "win", "death"};
  std::vector<Image> shots;
  std::vector<int> shoulder_rows;
  for (const char* st : states) {
    // Reseeded for each state, so the states differ by their pose and not by their place in the
    // list.
    engine::Rng r(4);
    AnimalModel* m = model(17, &r);  // a classic bunny cheers with both arms
    // Forty steps of 1/60 second carry the pose from 0.35 to about 1.02 seconds, so that the
    // springs have moved away from their starting values before the picture is taken.
    for (int i = 1; i <= 40; ++i) m->pose(0.35 + i / 60.0, st, 0, 0, 1.0 / 60);
    shots.push_back(stage->render());
    save(shots.back(), std::string("state_") + st);
    // Kept for each shot because the model is gone by the time the widths are compared.
    shoulder_rows.push_back(int(stage->project(m->arms[1]->global_position()).y));
    m->free_now();
  }
  // Compares each pair once, ten in all. More than 300 pixels must be solid in one picture and
  // clear in the other.
  for (size_t i = 0; i < shots.size(); ++i)
    for (size_t j = i + 1; j < shots.size(); ++j)
      EXPECT_GT(mask_diff(shots[i], shots[j]), 300) << states[i] << " vs " << states[j];
  // Width at the height of the shoulders as posed.
  auto widest = [&](int shot) {
    int w = 0;
    // Takes the widest of 13 rows around the shoulder, so a slightly raised or lowered arm is
    // still caught.
    for (int y = shoulder_rows[shot] - 6; y <= shoulder_rows[shot] + 6; ++y)
      w = std::max(w, row_width(shots[shot], y));
    return w;
  };
  // The indices follow the order of the states above: 3 is win and 0 is idle.
  EXPECT_GT(widest(3), widest(0) + 40);
}

TEST_F(ModelRender, ForcedBlinkCoversTheEye) {
  AnimalModel* m = model<test::PrimitiveHead>(0, &rng);
  // Puts the next blink out of reach, so the open picture cannot catch one by chance.
  m->_next_blink = 1e9;
  m->pose(0.2, "idle");
  const Image open = stage->render();
  // Moved 0.1 forward from the eye's centre. The point is taken once, and both pictures are
  // sampled there.
  const engine::Vec2 eye = stage->project(m->eyes[1]->global_position() + Vec3(0, 0, 0.1));
  m->_blink_t = 0.13;
  // Six steps of 1/60 second add up to 0.1, less than the 0.13 set above.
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
  // Without atlas eyes the frame switch below would have nothing to show, so the test stops here.
  ASSERT_TRUE(m->uses_atlas_eyes());
  m->_next_blink = 1e9;
  m->pose(0.3, "idle");
  const Image open = stage->render();
  // Sets the frames directly after the last pose. No pose follows, so nothing but the eyes changes
  // between the two pictures.
  m->_show_atlas_eye(0, EyeFrame::BLINK);
  m->_show_atlas_eye(1, EyeFrame::BLINK);
  const Image shut = stage->render();
  save(open, "atlas_open");
  save(shut, "atlas_blink");
  const engine::AABB lens = world_box(*m->eyes[0]);
  const engine::Vec2 a = stage->project(lens.position), b = stage->project(lens.end());
  // Projection turns y over, so the box's low corner is not the top left one; the minimum and the
  // absolute size put the rectangle in order.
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
  // Five columns and two rows of half-size pictures, 1280 × 640 in all. Entry 7 goes to column 2,
  // row 1, at (512, 320), so each file in the second row sits below the base model of its hero.
  Image sheet(5 * W / 2, 2 * H / 2, Color(0.93, 0.95, 0.98, 1));
  int k = 0;
  for (const Entry& e : entries) {
    AnimalModel* m = e.file
                         ? static_cast<AnimalModel*>(model<test::FileModel>(e.skin, e.file, &rng))
                         : model(e.skin, &rng);
    // Checked before rendering, so that an entry which did not load its model data stops the test
    // with its index.
    ASSERT_NE(m->v126, nullptr) << k;
    const Image img = stage->render();
    EXPECT_GT(silhouette(img).x1, 0);
    paste_shrunk(sheet, img, 2, (k % 5) * W / 2, (k / 5) * H / 2);
    m->free_now();
    ++k;
  }
  save(sheet, "hero_sheet");
}

}  // namespace
}  // namespace tumblo
