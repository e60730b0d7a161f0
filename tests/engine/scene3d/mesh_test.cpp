/*
 * Checks the CPU side of meshes: generated primitive arrays, the cache that shares them, meshes of
 * several surfaces, merging, and material keys. Two helpers walk the index list in threes. One
 * compares each triangle's winding with its vertex normals, the other adds up the volume the
 * triangles enclose. The primitive table passes each shape through both, so a flipped face shows
 * up as a count and a gap as a wrong volume. The merge test uses the winding helper again, because
 * a mirroring transform turns triangles over.
 */
#include "engine/scene3d/mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math_util.hpp"
#include "engine/scene3d/material.hpp"
#include "engine/scene3d/primitive_meshes.hpp"

using namespace engine;

namespace {

// Every triangle must be wound clockwise seen from the side its normals face, i.e. its right-handed
// face normal points against the vertex normals.
int count_front_facing_errors(const MeshArrays& m) {
  // For (0,0,0), (0,1,0), (1,0,0) the cross product is (0,0,-1). Against three normals of (0,0,1)
  // the dot product is -3, so that triangle counts as correct.
  int bad = 0;
  // Adding 2 to k, rather than subtracting from the unsigned size, keeps an empty index list from
  // wrapping around.
  for (size_t k = 0; k + 2 < m.indices.size(); k += 3) {
    uint32_t a = m.indices[k], b = m.indices[k + 1], c = m.indices[k + 2];
    Vec3 face = (m.positions[b] - m.positions[a]).cross(m.positions[c] - m.positions[a]);
    Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
    // Zero counts as an error too, so a degenerate triangle without area is reported along with
    // the flipped ones.
    if (face.dot(n) >= 0) ++bad;
  }
  return bad;
}

// Signed volume by the divergence theorem; clockwise front faces give a negative sum.
double enclosed_volume(const MeshArrays& m) {
  // Each term is the signed volume of the tetrahedron between the origin and one triangle. The
  // parts outside the shape cancel only if the surface is closed, so the result means nothing for
  // an open mesh such as a plane.
  double v = 0;
  for (size_t k = 0; k + 2 < m.indices.size(); k += 3) {
    const Vec3 &a = m.positions[m.indices[k]], &b = m.positions[m.indices[k + 1]], &c = m.positions[m.indices[k + 2]];
    v += a.dot(b.cross(c)) / 6.0;
  }
  return -v;
}

}  // namespace

TEST(PrimitiveArrays, AreValidClockwiseClosedAndOfTheExpectedSize) {
  // The volumes come from the exact formulas. The torus, for example, has a ring radius of 1.0 and
  // a tube radius of 0.2, giving 2π² · 1.0 · 0.04.
  struct Case {
    const char* name;
    MeshArrays arrays;
    AABB box;
    double volume;
    // A fraction of the volume, not an absolute amount. Flat facets cut inside a curved surface,
    // so round shapes need room that shrinks with more segments, while the box and the prism are
    // exact.
    double tolerance;
  } cases[] = {
      {"sphere", sphere_arrays(0.5, 1.0, 20, 10), AABB({-0.5, -0.5, -0.5}, {1, 1, 1}), PI / 6, 0.05},
      {"ellipsoid", sphere_arrays(1.0, 4.0, 32, 16), AABB({-1, -2, -1}, {2, 4, 2}), 4.0 / 3 * PI * 2, 0.02},
      {"box", box_arrays({2, 1, 3}), AABB({-1, -0.5, -1.5}, {2, 1, 3}), 6.0, 1e-9},
      {"cylinder", cylinder_arrays(0.5, 0.5, 2, 64), AABB({-0.5, -1, -0.5}, {1, 2, 1}), PI * 0.25 * 2, 0.01},
      {"cone", cylinder_arrays(0.0, 1.0, 3, 64), AABB({-1, -1.5, -1}, {2, 3, 2}), PI * 3 / 3, 0.01},
      {"taper", cylinder_arrays(0.32, 0.5, 1, 48, 3), AABB({-0.5, -0.5, -0.5}, {1, 1, 1}),
       PI / 3 * (0.32 * 0.32 + 0.32 * 0.5 + 0.25), 0.01},
      {"torus", torus_arrays(0.8, 1.2, 64, 32), AABB({-1.2, -0.2, -1.2}, {2.4, 0.4, 2.4}),
       2 * PI * PI * 1.0 * 0.04, 0.01},
      {"prism", prism_arrays({1, 2, 3}), AABB({-0.5, -1, -1.5}, {1, 2, 3}), 3.0, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.arrays.valid());
    EXPECT_EQ(count_front_facing_errors(c.arrays), 0);
    EXPECT_TRUE(c.arrays.aabb().is_equal_approx(c.box, 1e-6));
    EXPECT_NEAR(enclosed_volume(c.arrays), c.volume, c.volume * c.tolerance + 1e-9);
    for (const Vec3& n : c.arrays.normals) EXPECT_TRUE(n.is_normalized());
  }
  // A plane encloses nothing, so it stays out of the table and only its winding and its upward
  // normal are checked.
  MeshArrays plane = plane_arrays({2, 4});
  EXPECT_EQ(plane.triangle_count(), 2u);
  EXPECT_EQ(count_front_facing_errors(plane), 0);
  EXPECT_EQ(plane.normals[0], Vec3(0, 1, 0));
}

TEST(PrimitiveArrays, SegmentCountsSetTheTessellation) {
  // A 20 × 10 sphere: two pole fans of 20 triangles and 8 bands of 40.
  EXPECT_EQ(sphere_arrays(0.5, 1, 20, 10).triangle_count(), 20u * 2 + 8u * 40);
  EXPECT_EQ(sphere_arrays(0.5, 1, 16, 8).triangle_count(), 16u * 2 + 6u * 32);
  EXPECT_EQ(torus_arrays(0.3, 0.5, 24, 8).triangle_count(), 24u * 8 * 2);
  // A pointed cone has no top cap and a side of single triangles.
  EXPECT_EQ(cylinder_arrays(0, 1, 1, 20).triangle_count(), 20u + 20u);
  // The last argument splits the side into 2 rings of 20 quads, which is 80 triangles, and the two
  // caps add 20 each.
  EXPECT_EQ(cylinder_arrays(1, 1, 1, 20, 2).triangle_count(), 20u * 2 * 2 + 40u);
  EXPECT_EQ(box_arrays({1, 1, 1}).triangle_count(), 12u);
  // Two triangular ends and three quads of two triangles each.
  EXPECT_EQ(prism_arrays({1, 1, 1}).triangle_count(), 8u);
}

TEST(PrimitiveCacheMeshes, SameParametersShareOneMesh) {
  PrimitiveCache cache;
  auto a = cache.sphere(0.5, 1.0, 20, 10);
  EXPECT_EQ(a, cache.sphere(0.5, 1.0, 20, 10));
  EXPECT_NE(a, cache.sphere(0.5, 1.0, 16, 8));
  EXPECT_EQ(cache.box({0.3, 0.2, 0.1}), cache.box({0.3, 0.2, 0.1}));
  EXPECT_NE(cache.box({0.3, 0.2, 0.1}), cache.box({0.3, 0.2, 0.1000001}));
  // Swapping the two radii turns the cone upside down, so the cache key has to respect their
  // order.
  EXPECT_NE(cache.cylinder(0, 0.5, 1, 20), cache.cylinder(0.5, 0, 1, 20));
  EXPECT_EQ(cache.torus(0.3, 0.5, 24, 8), cache.torus(0.3, 0.5, 24, 8));
  // Two spheres, two boxes, two cylinders and one torus; the repeated requests added nothing.
  EXPECT_EQ(cache.size(), 7u);
  EXPECT_EQ(a->surface_count(), 1);
  EXPECT_EQ(&PrimitiveCache::shared(), &PrimitiveCache::shared());
}

TEST(ArrayMeshSurfaces, ReadBackRefuseBadArraysAndBoundEverySurface) {
  ArrayMesh mesh;
  MeshArrays tri;
  tri.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  tri.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  tri.colors = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)};
  tri.indices = {0, 1, 2};
  auto mat = std::make_shared<Material>();
  EXPECT_EQ(mesh.add_surface(tri, mat), 0);
  MeshArrays far = box_arrays({1, 1, 1});
  for (Vec3& p : far.positions) p += Vec3(5, 0, 0);
  EXPECT_EQ(mesh.add_surface(far), 1);
  MeshArrays broken = tri;
  // With three vertices the last valid index is 2, so 3 points just past the end.
  broken.indices = {0, 1, 3};
  EXPECT_EQ(mesh.add_surface(broken), -1);
  broken = tri;
  // Optional arrays must be empty or match the vertex count; two colours for three vertices are
  // refused.
  broken.colors.pop_back();
  EXPECT_EQ(mesh.add_surface(broken), -1);
  EXPECT_EQ(mesh.surface_count(), 2);
  EXPECT_EQ(mesh.surface_arrays(0).colors[1], Color(0, 1, 0));
  EXPECT_EQ(mesh.surface_material(0), mat);
  EXPECT_EQ(mesh.surface_material(1), nullptr);
  // The triangle covers x 0 to 1 and y 0 to 1, the moved box x 4.5 to 5.5 and y -0.5 to 0.5.
  // Together that is 5.5 wide and 1.5 high.
  EXPECT_TRUE(mesh.aabb().is_equal_approx(AABB({0, -0.5, -0.5}, {5.5, 1.5, 1})));
  EXPECT_EQ(mesh.triangle_count(), 13u);
  ArrayMesh other;
  EXPECT_NE(mesh.id(), other.id());
}

TEST(MergeMeshes, TransformsPartsKeepsFrontFacesAndFillsMissingArrays) {
  PrimitiveCache cache;
  auto box = cache.box({1, 1, 1});
  ArrayMesh coloured;
  MeshArrays tri;
  tri.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  tri.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  tri.colors = {Color(1, 0, 0), Color(1, 0, 0), Color(1, 0, 0)};
  coloured.add_surface(tri);
  // The negative x scale mirrors the box, which reverses its winding. The merge has to swap the
  // index order back, or the 12 triangles would face inwards.
  Transform3D mirrored(Basis::from_scale({-1, 2, 1}), {3, 0, 0});
  auto merged = merge_meshes({{box.get(), Transform3D::translation({0, 1, 0})},
                              {box.get(), mirrored},
                              {nullptr, Transform3D()},
                              {&coloured, Transform3D(Basis::from_euler({0, PI / 2, 0}), {})}});
  ASSERT_EQ(merged->surface_count(), 1);
  const MeshArrays& m = merged->surface_arrays(0);
  // The null entry is skipped; each box brings 24 vertices because its faces don't share corners.
  EXPECT_EQ(m.vertex_count(), 24u * 2 + 3);
  EXPECT_EQ(m.triangle_count(), 12u * 2 + 1);
  EXPECT_EQ(count_front_facing_errors(m), 0);
  // Only the last part has colours. Once one part has them the merged array must cover every
  // vertex, so the boxes are filled with white.
  ASSERT_EQ(m.colors.size(), m.vertex_count());
  EXPECT_EQ(m.colors[0], Color(1, 1, 1, 1));
  EXPECT_EQ(m.colors.back(), Color(1, 0, 0));
  // The quarter turn about y sends the triangle's corner (1,0,0) to (0,0,-1), which is why z
  // starts at -1 and not at -0.5.
  EXPECT_TRUE(merged->aabb().is_equal_approx(AABB({-0.5, -1, -1}, {4, 2.5, 1.5})));
  // The turned triangle's normal turned with it.
  EXPECT_TRUE(m.normals.back().is_equal_approx({1, 0, 0}));
  EXPECT_TRUE(m.uvs.size() == m.vertex_count());
  EXPECT_EQ(merge_meshes({})->surface_count(), 0);
}

TEST(MaterialKey, EqualMaterialsShareAKeyAndEveryFlagChangesIt) {
  Material base;
  EXPECT_EQ(base.key(), Material().key());
  // Each copy differs from the base in one property, so an equal key points straight at the
  // property left out of it.
  std::vector<Material> variants(12, base);
  variants[0].albedo = Color(1, 0, 0);
  variants[1].roughness = 0.58;
  variants[2].metallic = 0.25;
  variants[3].rim_enabled = true;
  variants[4].emission_enabled = true;
  variants[5].unshaded = true;
  variants[6].transparency = Transparency::AlphaScissor;
  variants[7].depth_write = false;
  variants[8].cull = CullMode::Disabled;
  variants[9].uv1_offset = {1.0 / 3, 0.5, 0};
  variants[10].uv1_triplanar = true;
  variants[11].texture_repeat = false;
  for (size_t i = 0; i < variants.size(); ++i) {
    EXPECT_NE(variants[i].key(), base.key()) << i;
    // Comparing the variants with each other also catches two properties that land in the same
    // place in the key.
    for (size_t j = i + 1; j < variants.size(); ++j) EXPECT_NE(variants[i].key(), variants[j].key());
  }
  Material blended, scissored;
  blended.transparency = Transparency::Alpha;
  scissored.transparency = Transparency::AlphaScissor;
  EXPECT_TRUE(blended.is_transparent());
  EXPECT_FALSE(scissored.is_transparent());
}
