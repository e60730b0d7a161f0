/*
 * Checks the mesh generator end to end and its geometry kit piece by piece. The first test
 * compares two in-process runs with each other and with the asset files on disk, so it catches
 * both unstable output and files that no longer match the code. The kit tests build small shapes
 * and check the properties that culling and lighting depend on: no open edges, clockwise winding
 * and unit normals.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "tools/hero_mesh_gen/hero_mesh_gen.hpp"
#include "tools/hero_mesh_gen/mesh_kit.hpp"

namespace hero_test {
namespace {

TEST(HeroMeshGen, TwoRunsGiveTheSameBytesAsTheBuild) {
  auto first = hero_gen::generate_outputs();
  auto second = hero_gen::generate_outputs();
  ASSERT_EQ(first.size(), 15u);
  // Equal sizes are asserted before the loop because it indexes both lists with the same i.
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(first[i].path);
    EXPECT_EQ(first[i].path, second[i].path);
    EXPECT_TRUE(first[i].bytes == second[i].bytes);
    auto on_disk = engine::read_file(engine::asset_path(first[i].path));
    ASSERT_TRUE(on_disk);
    EXPECT_TRUE(*on_disk == first[i].bytes);
  }
}

TEST(MeshKit, ShellsAreClosedAndClockwise) {
  using namespace hero_gen;
  struct Case {
    const char* name;
    PartMesh mesh;
  };
  Paint p = fixed("ffffff");
  Case cases[] = {
      {"ellipsoid", ellipsoid({0, 1, 0}, {0.5, 0.3, 0.2}, 10, 16, solid(p))},
      {"rounded box", rounded_box({1, 0, 0}, {0.3, 0.2, 0.1}, 0.3, 8, 12, solid(p))},
      {"sweep",
       sweep([](double t) { return Vec3(0, t, 0.2 * t * t); },
             [](double t) { return Vec2(0.1, 0.05) * round_ends(t, 0.2); }, 10, 12, solid(p))},
      {"loop",
       loop_sweep(
           [](double u) { return Vec3(std::sin(6.2831853 * u), 0, std::cos(6.2831853 * u)); },
           [](double) { return Vec2(0.1, 0.2); }, 20, 8, {0, 1, 0}, solid(p))},
      {"sheet",
       thick_sheet(
           6, 4, [](double u, double v) { return std::make_pair(Vec3(u, v, 0), Vec3(0, 0, 1)); },
           [](double, double) { return 0.05; }, solid(p))},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(open_edge_count(c.mesh), 0);
    // A closed shell whose fronts are wound clockwise has a negative signed volume.
    EXPECT_LT(signed_volume(c.mesh), 0.0);
    // A reflection alone would turn clockwise triangles counter-clockwise, so the mirrored copy
    // keeps a negative volume only if its index order is reversed too.
    PartMesh mirrored = c.mesh.mirrored_x();
    EXPECT_EQ(open_edge_count(mirrored), 0);
    EXPECT_LT(signed_volume(mirrored), 0.0);
    for (const Vec3& n : c.mesh.normals) {
      EXPECT_NEAR(n.length(), 1.0, 1e-9);
    }
  }
}

TEST(MeshKit, LaidSheetFollowsTheSurfaceAndFacesForward) {
  using namespace hero_gen;
  Surface s;
  s.add(ellipsoid({0, 0, 0}, {0.5, 0.5, 0.5}, 16, 24, solid(fixed("ffffff"))));
  Shape2D q = quad_grid2d({-0.1, -0.1}, {0.1, 0.1}, 4, 4, fixed("000000"));
  PartMesh m = lay_on(q, s, 0.01);
  EXPECT_FALSE(m.closed);
  ASSERT_EQ(m.uvs.size(), m.positions.size());
  for (const Vec3& p : m.positions) {
    // Radius 0.5 plus the 0.01 offset gives 0.51; the tolerance leaves room for the flat facets of
    // the ellipsoid, which dip below the true sphere.
    EXPECT_NEAR(p.length(), 0.51, 0.01);
  }
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]],
               &c = m.positions[m.indices[t + 2]];
    // The patch lies on the +z side, so a triangle that is clockwise from the front has a cross
    // product pointing to -z.
    EXPECT_LT((b - a).cross(c - a).z, 0.0);
  }
}

}  // namespace
}  // namespace hero_test
