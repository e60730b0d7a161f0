// The kitty assets: deterministic bytes, the nine library parts and the atlas sizes.

#include <gtest/gtest.h>

#include "tools/hero_mesh_gen/kitty_assets.hpp"

namespace {

// Fixes the order of the outputs as well as their bytes, since each path is compared at its own
// index.
TEST(KittyAssets, TwoRunsGiveIdenticalBytes) {
  const auto first = hero_gen::kitty_outputs();
  const auto second = hero_gen::kitty_outputs();
  ASSERT_EQ(first.size(), 3u);
  const char* paths[] = {"assets/legacy_kitty/geometry", "assets/legacy_kitty/expressions.png",
                         "assets/legacy_kitty/coats.png"};
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].path, paths[i]);
    EXPECT_TRUE(first[i].bytes == second[i].bytes) << paths[i];
    // Two empty outputs would also compare equal, so a minimum size is required.
    EXPECT_GT(first[i].bytes.size(), 1000u);
  }
}

// Fixes the part order too: the vertex count check below picks its meshes by index, 3 for EYES and
// 5 for SINGLE_EYE.
TEST(KittyAssets, NineMeshesWithUvsAndFourByFourAtlases) {
  const hero_gen::BakedFile geometry = hero_gen::build_kitty_geometry();
  const char* names[] = {"HEAD",       "EAR",   "TAIL",     "EYES",       "HIGH_EYES",
                         "SINGLE_EYE", "MOUTH", "MARKINGS", "MASKED_HEAD"};
  ASSERT_EQ(geometry.parts.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    const hero_gen::PartMesh& m = geometry.parts[i].mesh;
    EXPECT_EQ(geometry.parts[i].name, names[i]);
    EXPECT_EQ(m.uvs.size(), m.positions.size()) << names[i];
    // Stops at the first index past the vertex list, as a single bad index already makes the mesh
    // unusable.
    for (uint32_t idx : m.indices) ASSERT_LT(idx, m.positions.size());
    for (const auto& uv : m.uvs) {
      EXPECT_GE(uv.x, 0);
      EXPECT_LE(uv.x, 1);
      EXPECT_GE(uv.y, 0);
      EXPECT_LE(uv.y, 1);
    }
  }
  // The single eye has half the vertices of the pair.
  EXPECT_EQ(geometry.parts[5].mesh.positions.size() * 2, geometry.parts[3].mesh.positions.size());
  const engine::Image expressions = hero_gen::paint_kitty_expressions();
  const engine::Image coats = hero_gen::paint_kitty_coats();
  // A multiple of 128 splits into four equal cells of at least 32 pixels per side.
  EXPECT_EQ(expressions.width % 128, 0);
  EXPECT_EQ(expressions.width, expressions.height);
  EXPECT_EQ(coats.width, coats.height);
  // Four columns need a width divisible by 4; the height follows, being equal to it.
  EXPECT_EQ(coats.width % 4, 0);
}

}  // namespace
