// Off-screen renders of the dressed skins in the runner view's scene: the sheet of skins 0 to 62
// for a person, and checks on fur, shirts, headpieces, wings, hats, glows and painted eyes.

#include <gtest/gtest.h>

#include <set>

#include "src/characters/hero_models.hpp"
#include "src/characters/legacy_face.hpp"
#include "src/core/seasonal_visuals.hpp"
#include "tests/src/characters/render_stage.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using namespace test_render;
using engine::Json;

// Each test gets its own stage, while the GL context behind gl() is shared. The generator restarts
// from seed 3 for each test and is handed to the models by pointer, so TearDown drops the stage,
// and the models in it, while the generator still exists.
struct LooksRender : ::testing::Test {
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test touches the null stage.
    // The call to gl() makes the context current as well, which has to happen before the stage
    // creates its backend.
    if (!gl()) GTEST_SKIP() << "no GL: " << engine::OffscreenGlContext::last_error();
    stage = std::make_unique<RunnerStage>();
    ASSERT_TRUE(stage->backend->ok());
  }
  void TearDown() override {
    // The context must be current again while the stage goes, and after a skip there is nothing to
    // drop.
    if (gl()) stage.reset();
  }
  // Built through the class rule with its base skin, then dressed when seasonal.
  AnimalModel* hero(int skin, const char* outfit = "{}") {
    AnimalModel* m = stage->stage->add_child(make_model(skin, &rng));
    // The outfit must be valid JSON, because the parse result is dereferenced without a check. The
    // body is built as the base skin, and the seasonal dressing below goes on top of that finished
    // tree.
    m->build(SeasonalVisuals::base_skin(skin), *engine::parse_json(outfit));
    if (SeasonalVisuals::base_skin(skin) != skin) {
      // EXPECT rather than ASSERT, since the ASSERT macros can only be used in functions that
      // return void.
      EXPECT_TRUE(SeasonalVisuals::attach(m, skin));
    }
    return m;
  }
  // Goes from the node's own space to the world and then to a pixel. It reads the transform as it
  // is now, so call it after posing and before the model is freed.
  engine::Vec2 at(engine::Node3D* node, Vec3 local) const {
    return stage->project(node->global_transform().xform(local));
  }
  Color pixel(const Image& img, engine::Vec2 p) const { return img.get_pixel(int(p.x), int(p.y)); }
  std::unique_ptr<RunnerStage> stage;
  engine::Rng rng{3};
};

TEST_F(LooksRender, SheetOfSkinsZeroToSixtyTwo) {
  // Nine by seven gives 63 cells of 128 × 160 pixels, exactly enough for skins 0 to 62. Skin 62
  // lands in column 8, row 6, with its corner at (1024, 960).
  constexpr int COLS = 9, ROWS = 7, CW = W / 4, CH = H / 4;
  Image sheet(COLS * CW, ROWS * CH, Color(0.93, 0.95, 0.98, 1));
  for (int skin = 0; skin <= 62; ++skin) {
    AnimalModel* m = hero(skin);
    m->pose(0.4, "idle");
    const Image img = stage->render();
    const Box b = silhouette(img);
    // The limits are 102 pixels across and 213 down. An empty picture fails too, because its box
    // keeps x1 = -1 and x0 = 512.
    EXPECT_GT(b.x1 - b.x0, W / 5) << skin;
    EXPECT_GT(b.y1 - b.y0, H / 3) << skin;
    paste_shrunk(sheet, img, 4, (skin % COLS) * CW, (skin / COLS) * CH);
    // The stage is reused, so a model left here would also appear in the next skin's picture.
    m->free_now();
  }
  save(sheet, "looks_sheet");
}

TEST_F(LooksRender, ClassicHeadsShowTheirFur) {
  for (int skin : {0, 2, 4, 6, 9, 15, 18, 19, 22, 23}) {
    AnimalModel* m = hero(skin);
    ASSERT_NE(m->legacy_face, nullptr) << skin;
    const Image img = stage->render();
    const Color fur = Color::hex(AnimalModel::FURS[skin]);
    // The cheek beside the −x eye, on the head's front.
    const double x = -0.6, y = -0.02;
    // The point has to lie on the front of the head, because the camera looks slightly down: a
    // depth wrong by 0.5 units would move the pixel by about 5 rows. Skins from 18 up take their
    // depth from the other face class.
    const double z = skin >= 18 ? LegacySpeciesFace::front_depth(skin, x, y)
                                : LegacyFace::front_depth(skin, x, y);
    const Color c = pixel(img, at(m->head, {x, y, z}));
    // The distance sums three channels, so 0.5 leaves room for the lights to shift the colour.
    EXPECT_LT(dist(c, fur), 0.5) << skin << " " << c.to_hex() << " fur " << fur.to_hex();
    m->free_now();
  }
}

TEST_F(LooksRender, SeasonalShirtsAndHeadpieces) {
  for (const auto& s : SeasonalVisuals::SKINS) {
    AnimalModel* plain = hero(s.base);
    const Image base_img = stage->render();
    // Rows count downwards, so y0 is the highest solid row. It is taken from the undressed base
    // skin as the reference for the headpiece.
    const int base_top = silhouette(base_img).y0;
    plain->free_now();
    AnimalModel* m = hero(s.id);
    const Image img = stage->render();
    save(img, "seasonal_" + std::to_string(s.id));
    std::string_view body;
    for (const auto& [id, c] : SeasonalVisuals::BODY_COLORS)
      if (id == s.id) body = c;
    // The shirt on the belly and the chest beside the centre line (a scarf may cover one).
    int shirt = 0;
    for (Vec3 p :
         {Vec3{-0.3, 0.72, 0}, Vec3{0.3, 0.72, 0}, Vec3{-0.2, 0.62, 0}, Vec3{0.2, 0.62, 0}}) {
      // The listed points have z = 0, inside the body; this moves each one out to the front
      // surface at its x and y.
      p.z = m->_body_surface_z(p.x, p.y, 0.3, 0);
      const Color c = pixel(img, at(m->rig, p));
      // Adds one for each point near the shirt colour. Two hits out of four are enough.
      shirt += dist(c, Color::hex(body)) < 0.55;
    }
    EXPECT_GE(shirt, 2) << s.id;
    // The headpiece raises the top of the silhouette and shows its colours there.
    const Box b = silhouette(img);
    // Higher means a smaller row, so the top must rise by more than 8 pixels, about 0.05 units.
    EXPECT_LT(b.y0, base_top - 8) << s.id;
    // Looked up by node name under the head, so the name is part of what this test fixes.
    auto* root = m->head->get_node_as<engine::Node3D>("SeasonalSkinVisual");
    ASSERT_NE(root, nullptr);
    const engine::Vec2 crown = stage->project(root->global_position());
    const engine::Vec2 head_centre = stage->project(m->head->global_position());
    EXPECT_LT(crown.y, head_centre.y) << s.id;
    m->free_now();
  }
}

TEST_F(LooksRender, WingsWidenAndHatsRaiseTheSilhouette) {
  AnimalModel* plain = hero(1);
  const Image a = stage->render();
  // The shoulder row comes from the plain model and is used again for the winged ones, which share
  // its skin and so its proportions.
  const int shoulder = int(at(plain->rig, {0, 1.2, 0}).y);
  int plain_width = 0;
  for (int y = int(at(plain->head, {0, 0, 0}).y); y <= shoulder; ++y)
    plain_width = std::max(plain_width, row_width(a, y));
  const int plain_top = silhouette(a).y0;
  plain->free_now();
  for (const char* wings : {"angel", "bat", "fairy", "phoenix"}) {
    // The raw string stops inside the value, and the closing quote and brace are added after the
    // name, giving {"wings":"angel"}. The temporary string lives until the call to hero returns,
    // so the pointer stays valid for the parse.
    AnimalModel* m = hero(1, (std::string(R"({"wings":")") + wings + "\"}").c_str());
    const Image img = stage->render();
    save(img, std::string("wings_") + wings);
    // Widest row from the shoulders up to the head's middle.
    const int head = int(at(m->head, {0, 0, 0}).y);
    int widest = 0;
    for (int y = head; y <= shoulder; ++y) widest = std::max(widest, row_width(img, y));
    // 40 pixels are about a quarter of a unit. Only rows between the head's middle and the
    // shoulders count, so a wide part lower down cannot satisfy the check.
    EXPECT_GT(widest, plain_width + 40) << wings;
    m->free_now();
  }
  for (const char* hat : {"wizard", "crown"}) {
    AnimalModel* m = hero(1, (std::string(R"({"hat":")") + hat + "\"}").c_str());
    const Image img = stage->render();
    EXPECT_LT(silhouette(img).y0, plain_top - 5) << hat;
    m->free_now();
  }
}

TEST_F(LooksRender, LavaCracksStayBrightOnTheShadedSide) {
  AnimalModel* m = hero(53);
  const Image img = stage->render();
  save(img, "lava_53");
  // Body cracks on both sides of the body, and one on the head.
  for (Vec3 p : {Vec3{0.2, 0.8, 0.38}, Vec3{-0.22, 0.58, 0.35}, Vec3{-0.3, 0.98, 0.27}}) {
    const Color c = pixel(img, at(m->rig, p));
    // Strong red with blue at least 0.4 below it means a glowing orange: with red at 0.9, blue
    // must stay under 0.5. A crack that darkened with the shading would miss the first limit.
    EXPECT_GT(c.r, 0.85) << p.x << " " << c.to_hex();
    EXPECT_GT(c.r, c.b + 0.4) << c.to_hex();
  }
}

// Amber iris pixels inside a box around a head-plane eye centre.
int amber_pixels(const Image& img, engine::Vec2 centre, int half) {
  // The box is 2 × half + 1 pixels on a side, so a half of 18 scans 37 × 37 pixels. It must lie
  // inside the picture.
  int n = 0;
  for (int y = int(centre.y) - half; y <= int(centre.y) + half; ++y)
    for (int x = int(centre.x) - half; x <= int(centre.x) + half; ++x) {
      const Color c = img.get_pixel(x, y);
      // Amber needs red over green over blue with a gap at each step: (0.8, 0.5, 0.1) counts,
      // while white or grey fails because its channels are equal.
      n += c.a > 0.5 && c.r > 0.45 && c.r > c.g + 0.12 && c.g > c.b + 0.05;
    }
  return n;
}

TEST_F(LooksRender, EyePatchLeavesOneAmberEye) {
  AnimalModel* both = hero(2);
  const Image two = stage->render();
  // The sign s picks the eye on the −x or +x side. The head's transform is read on each call, so
  // both points are taken before the model is freed.
  const auto eye_at = [&](AnimalModel* m, int s) { return at(m->head, {s * 0.27, 0.02, 0.5}); };
  const int l2 = amber_pixels(two, eye_at(both, -1), 18),
            r2 = amber_pixels(two, eye_at(both, 1), 18);
  both->free_now();
  AnimalModel* one = hero(2, R"({"glasses":"eyepatch"})");
  const Image patched = stage->render();
  save(patched, "kitty_2_eyepatch");
  const int l1 = amber_pixels(patched, eye_at(one, -1), 18),
            r1 = amber_pixels(patched, eye_at(one, 1), 18);
  EXPECT_GT(l2, 20);
  EXPECT_GT(r2, 20);
  EXPECT_GT(r1, 20);
  // The patch sits over the −x eye. One or two stray amber pixels at its rim are allowed.
  EXPECT_LT(l1, 3);
}

TEST_F(LooksRender, PaintedEyesShowIrisOpenAndInkClosed) {
  for (int skin : {1, 18}) {
    AnimalModel* m = hero(skin);
    // One point serves all the states of a skin, because only the eyes are switched between the
    // renders and the head is not posed again.
    const engine::Vec2 eye = at(m->head, {0.27, 0.04, 0.52});
    m->legacy_face->set_eyes("open");
    const Image open = stage->render();
    save(open, "painted_eyes_open_" + std::to_string(skin));
    EXPECT_GT(amber_pixels(open, eye, 16), 15) << skin;
    for (const char* state : {"blink", "happy"}) {
      m->legacy_face->set_eyes(state);
      const Image closed = stage->render();
      save(closed, std::string("painted_eyes_") + state + "_" + std::to_string(skin));
      // Not one amber pixel may remain. The ink count below then tells a closed eye from one that
      // has simply vanished.
      EXPECT_EQ(amber_pixels(closed, eye, 16), 0) << skin << " " << state;
      // Some dark ink stroke remains.
      int ink = 0;
      for (int y = int(eye.y) - 16; y <= int(eye.y) + 16; ++y)
        for (int x = int(eye.x) - 16; x <= int(eye.x) + 16; ++x) {
          const Color c = closed.get_pixel(x, y);
          ink += c.r + c.g + c.b < 0.6;
        }
      EXPECT_GT(ink, 20) << skin << " " << state;
    }
    m->free_now();
  }
}

TEST_F(LooksRender, SculptedPartsRenderTheSameWithoutCulling) {
  for (int skin : {0, 1, 5, 17, 18, 19, 20, 22, 23}) {
    AnimalModel* m = hero(skin);
    const Image culled = stage->render();
    static const std::set<std::string> SCULPTED = {"LegacyHead", "LegacyEar", "LegacyTail",
                                                   "SpeciesEar", "KittyEar",  "KittyTail"};
    // The culled picture must be taken first, since this changes the model's materials for the
    // rest of its life.
    disable_culling(*m, [](const engine::Node& n) { return SCULPTED.count(n.name()) > 0; });
    const Image open = stage->render();
    const Box s = silhouette(culled);
    const int area = (s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1);
    // At most half a percent of the silhouette's box may differ: a box of 200 × 400 pixels allows
    // fewer than 400. A part with reversed or missing faces would show its inside and exceed that.
    EXPECT_LT(colour_diff(culled, open, 0, 0, W, H, 0.02), area / 200) << skin;
    m->free_now();
  }
}

}  // namespace
}  // namespace tumblo
