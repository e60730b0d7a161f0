// The prebuilt kitty faces on the generated assets: eye sets, coats, the one-eyed layout, the
// masked cat, the assets themselves and the fallback when one is missing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "src/characters/animal_model.hpp"
#include "src/characters/legacy_face.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using engine::Json;
using Part = LegacyKittyFace::Part;

engine::MeshInstance3D* part(AnimalModel* m, const char* name) {
  return m->head->get_node_as<engine::MeshInstance3D>(name);
}

// Each case builds one cat in its own root with an empty outfit and compares mesh handles with the
// shared ones from LegacyKittyFace::mesh, so an equal copy would fail.
TEST(KittyFace, EyeSetsCoatsAndParts) {
  test::SwitchGuard guard;
  // Without the assets a kitty skin gets no legacy_face and the dereferences below would crash, so
  // the test stops here.
  ASSERT_TRUE(LegacyKittyFace::assets_ok());
  struct Case {
    int skin, row;
    Part eyes;
    bool tabby;
  } cases[] = {{2, 0, Part::EYES, false},       {3, 2, Part::HIGH_EYES, false},
               {4, 1, Part::EYES, false},       {5, 0, Part::SINGLE_EYE, true},
               {6, 2, Part::EYES, false},       {8, 0, Part::EYES, true},
               {9, 1, Part::EYES, false},       {10, 1, Part::EYES, false},
               {12, 2, Part::HIGH_EYES, false}, {14, 0, Part::EYES, true},
               {16, 2, Part::EYES, false}};
  for (const Case& c : cases) {
    engine::Node3D root;
    auto* m = test::built(root, c.skin, Json::object());
    ASSERT_TRUE(dynamic_cast<LegacyKittyFace*>(m->legacy_face.get())) << c.skin;
    auto* eyes = part(m, "KittyEyes");
    ASSERT_NE(eyes, nullptr);
    EXPECT_EQ(eyes->mesh, LegacyKittyFace::mesh(c.eyes)) << c.skin;
    // A cell is a quarter of the sheet and its margin 1/32, so row 2 starts at 2 * 0.25 + 0.03125
    // = 0.53125. The scale is the cell less both margins: 0.25 - 0.0625 = 0.1875.
    EXPECT_NEAR(eyes->material_override->uv1_offset.y, c.row * 0.25 + 0.03125, 1e-12) << c.skin;
    EXPECT_NEAR(eyes->material_override->uv1_scale.x, 0.1875, 1e-12);
    EXPECT_EQ(m->legacy_face->eye_parts().size(), 1u);
    EXPECT_EQ(part(m, "KittyTabby") != nullptr, c.tabby) << c.skin;
    auto* head = part(m, "LegacyHead");
    EXPECT_EQ(head->mesh, LegacyKittyFace::mesh(c.skin == 3 ? Part::MASKED_HEAD : Part::HEAD));
    const auto [col, row] = LegacyKittyFace::coat_tile(c.skin);
    EXPECT_NEAR(head->material_override->uv1_offset.x, col * 0.25, 1e-12);
    EXPECT_NEAR(head->material_override->uv1_offset.y, row * 0.25, 1e-12);
    EXPECT_EQ(head->material_override->filter, engine::TextureFilter::Linear);
    EXPECT_NE(m->tail->get_node("KittyTail"), nullptr);
    EXPECT_EQ(m->ears.size(), 2u);
    // Skin 3 has its own head mesh and no mouth nodes, yet base_mouth keeps the usual name, so
    // code reading that name must not assume that a node exists.
    EXPECT_EQ(m->mouths.size(), c.skin == 3 ? 0u : 3u);
    EXPECT_EQ(m->base_mouth, "card_soft");
  }
  // Coat tiles by skin: 7 is (1, 1), 16 is (2, 3).
  EXPECT_EQ(LegacyKittyFace::coat_tile(7), std::make_pair(1, 1));
  // Both tiles fit a count from skin 2 over four columns: 16 - 2 = 14, so column 14 % 4 = 2 and
  // row 14 / 4 = 3.
  EXPECT_EQ(LegacyKittyFace::coat_tile(16), std::make_pair(2, 3));
  engine::Node3D root;
  auto* a = test::built(root, 7, Json::object());
  auto* b = test::built(root, 7, Json::object());
  // Cats of one skin hold the same material object, so editing it through one cat would recolour
  // the other.
  EXPECT_EQ(part(a, "LegacyHead")->material_override, part(b, "LegacyHead")->material_override);
}

// Skin and outfit decide together: skin 5 has one eye by default but shows both under sunglasses,
// and the eyepatch turns the ordinary eyes of skin 2 and the high eyes of skin 12 into the same
// single-eye mesh.
TEST(KittyFace, TheEyePatchShowsOneEye) {
  test::SwitchGuard guard;
  struct Case {
    int skin;
    const char* outfit;
    Part eyes;
  } cases[] = {{5, "{}", Part::SINGLE_EYE},
               {5, R"({"glasses":"sunglasses"})", Part::EYES},
               {2, R"({"glasses":"eyepatch"})", Part::SINGLE_EYE},
               {12, R"({"glasses":"eyepatch"})", Part::SINGLE_EYE}};
  for (const Case& c : cases) {
    engine::Node3D root;
    auto* m = test::built(root, c.skin, *engine::parse_json(c.outfit));
    EXPECT_EQ(part(m, "KittyEyes")->mesh, LegacyKittyFace::mesh(c.eyes)) << c.skin << c.outfit;
  }
  // The single eye is the +x one (the patch sits on −x).
  for (const engine::Vec3& p : LegacyKittyFace::mesh(Part::SINGLE_EYE)->surface_arrays(0).positions)
    EXPECT_GT(p.x, 0);
  // High eyes sit above the ordinary ones.
  EXPECT_GT(LegacyKittyFace::mesh(Part::HIGH_EYES)->aabb().center().y,
            LegacyKittyFace::mesh(Part::EYES)->aabb().center().y + 0.03);
}

TEST(KittyFace, MaskedCatHasNoMouthToSwitch) {
  test::SwitchGuard guard;
  engine::Node3D root;
  auto* m = test::built(root, 3, Json::object());
  // The states run on one model for twenty 1/60 s frames each, so each later state starts from the
  // pose the last one left, and the mouth switch has to cope with an empty map.
  for (const char* state : {"win", "fall", "momo_tap", "idle"}) {
    for (int i = 1; i <= 20; ++i) m->pose(i / 60.0, state, 0, 0, 1.0 / 60);
    EXPECT_TRUE(m->mouths.empty());
    EXPECT_EQ(m->base_mouth, "card_soft");
  }
  EXPECT_EQ(m->head->get_node("KittyMouth_card_soft"), nullptr);
}

TEST(KittyFace, GeneratedAssets) {
  ASSERT_TRUE(LegacyKittyFace::assets_ok());
  // The meshes sit at the sculpted cat's proportions, so kitty cats match skins 0 and 1.
  const auto sculpted = LegacyFace::make_profile(1, "e7e7ef", "b5c5c9");
  EXPECT_TRUE(
      LegacyKittyFace::mesh(Part::HEAD)->aabb().is_equal_approx(sculpted->head->aabb(), 1e-4));
  EXPECT_TRUE(
      LegacyKittyFace::mesh(Part::EAR)->aabb().is_equal_approx(sculpted->ear->aabb(), 1e-4));
  // UVs span 0 to 1; head, ear and tail stay half a coat texel inside.
  for (Part p : {Part::HEAD, Part::EAR, Part::TAIL, Part::MASKED_HEAD}) {
    // With linear filtering, a sample nearer the tile edge than half a texel would blend in the
    // neighbouring coat. At 256 texels that limit is 0.5 / 256, about 0.00195, and the 1e-6
    // absorbs rounding.
    for (engine::Vec2 uv : LegacyKittyFace::mesh(p)->surface_arrays(0).uvs) {
      EXPECT_GE(uv.x, 0.5 / 256 - 1e-6);
      EXPECT_LE(uv.x, 1 - 0.5 / 256 + 1e-6);
      EXPECT_GE(uv.y, 0.5 / 256 - 1e-6);
      EXPECT_LE(uv.y, 1 - 0.5 / 256 + 1e-6);
    }
  }
  // Expressions: transparent in every cell's margin, art inside it.
  auto expressions =
      engine::load_png(engine::asset_path(std::string(LegacyKittyFace::EXPRESSIONS)));
  ASSERT_TRUE(expressions);
  // This is the layout behind the eye UV numbers: a cell is a quarter of the width and a margin an
  // eighth of a cell.
  const int cell = expressions->width / 4, margin = expressions->width / 32;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      int inside = 0, outside = 0;
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
          const double a = expressions->get_pixel(col * cell + x, row * cell + y).a;
          const bool in_art = x >= margin && y >= margin && x < cell - margin && y < cell - margin;
          (in_art ? inside : outside) += a > 0.37;
        }
      EXPECT_EQ(outside, 0) << col << "," << row;
      EXPECT_GT(inside, 150) << col << "," << row;
    }
  // Open eyes of the three sets: amber, green and cool blue irises.
  auto iris = [&](int row) {
    // The column and the offsets 48 and 74 are fixed pixels, so this probe holds only for the
    // sheet's present size and eye placement.
    const engine::Color c = expressions->get_pixel(48 + margin, row * cell + margin + 74);
    return c;
  };
  EXPECT_GT(iris(0).r, iris(0).b + 0.2);
  EXPECT_GT(iris(1).g, iris(1).r + 0.1);
  EXPECT_GT(iris(2).b, iris(2).r + 0.2);
  // Coats: each tile in its skin's fur with a cream muzzle.
  auto coats = engine::load_png(engine::asset_path(std::string(LegacyKittyFace::COATS)));
  ASSERT_TRUE(coats);
  const int tile = coats->width / 4;
  for (int skin = 2; skin <= 16; ++skin) {
    const auto [col, row] = LegacyKittyFace::coat_tile(skin);
    // A quarter of the way into the tile is plain fur, clear of the muzzle. Skin 7, tile (1, 1),
    // is read at 1.25 tiles both ways.
    const engine::Color side = coats->get_pixel(col * tile + tile / 4, row * tile + tile / 4);
    const engine::Color fur = engine::Color::hex(AnimalModel::FURS[skin]);
    EXPECT_LT(std::abs(side.r - fur.r) + std::abs(side.g - fur.g) + std::abs(side.b - fur.b), 0.05)
        << skin;
  }
}

// The geometry copy stays valid while one image cannot be decoded and the other is absent, so the
// fallback has to come from the images.
TEST(KittyFace, MissingAssetFallsBackToThePrimitiveHead) {
  test::SwitchGuard guard;
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(engine::asset_path("test-output/characters/kitty_missing"));
  fs::create_directories(dir / "assets/legacy_kitty");
  fs::copy_file(engine::asset_path(std::string(LegacyKittyFace::GEOMETRY)),
                dir / "assets/legacy_kitty/geometry", fs::copy_options::overwrite_existing);
  ASSERT_TRUE(engine::write_file((dir / "assets/legacy_kitty/coats.png").string(), "not a png"));
  // Removing a file that is not there is no error, so a first run works too.
  fs::remove(dir / "assets/legacy_kitty/expressions.png");
  ::setenv("TUMBLO_ASSET_DIR", dir.c_str(), 1);
  // Assets kept from earlier tests would hide the new directory, so the reset has to follow the
  // setenv and precede the first build.
  LegacyKittyFace::reset_assets_for_tests();
  {
    engine::LogCapture log;
    engine::Node3D root;
    auto* m = test::built(root, 5, Json::object());
    auto* n = test::built(root, 9, Json::object());
    EXPECT_EQ(m->legacy_face, nullptr);
    EXPECT_EQ(n->legacy_face, nullptr);
    EXPECT_FALSE(m->eyes.empty());  // the primitive head and tail
    EXPECT_GT(m->tail->child_count(), 0);
    int named = 0;
    for (const std::string& line : log.lines())
      named += line.find("expressions.png") != std::string::npos;
    // Two cats were built but one line is expected: the failed load is reported once, not per cat.
    EXPECT_EQ(named, 1);
  }
  ::unsetenv("TUMBLO_ASSET_DIR");
  // The variable is cleared first and the kept assets second, so later tests in this process load
  // the real ones again. Both models are already gone, since their block has ended.
  LegacyKittyFace::reset_assets_for_tests();
  EXPECT_TRUE(LegacyKittyFace::assets_ok());
}

}  // namespace
}  // namespace tumblo
