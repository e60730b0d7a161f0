// The generated hero files of the build tree: every file reads, fits its budget, its anchors agree
// with its meshes, and every face path of the model runs on real data.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/math/rng.hpp"
#include "src/characters/animal_model.hpp"
#include "src/characters/baked_mesh.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using engine::Json;
using engine::Vec3;
using test::built;

constexpr const char* BASE_FILES[] = {"data/models/dizo_v126.json", "data/models/momo_v126.json",
                                      "data/models/pao_v126.json", "data/models/kiko_v126.json",
                                      "data/models/boba_v126.json"};
// Pairs a file with the first skin of its hero group (cat, bunny, panda, fox, bear), because a
// FileModel build needs both a skin id and a path.
struct ClassFile {
  const char* path;
  int skin;
};
constexpr ClassFile CLASS_FILES[] = {{"data/models/dizo_reference_m1.json", 24},
                                     {"data/models/momo_cp8.json", 30},
                                     {"data/models/pao_cp9.json", 36},
                                     {"data/models/kiko_cp10.json", 42},
                                     {"data/models/boba_cp11.json", 48}};

// Nearest hit along −z of a ray from (x, y, 10) through the meshes; the depth z of the front.
std::optional<double> front_z(const std::vector<const engine::ArrayMesh*>& meshes, double x,
                              double y) {
  // Stays empty when no triangle covers the point, so callers can tell a miss from a surface at
  // depth 0.
  std::optional<double> best;
  for (const engine::ArrayMesh* m : meshes) {
    const engine::MeshArrays& a = m->surface_arrays(0);
    // Written as `i + 2 < size` so that an empty or incomplete index list ends the loop without
    // reading past the end.
    for (size_t i = 0; i + 2 < a.indices.size(); i += 3) {
      const Vec3 p0 = a.positions[a.indices[i]], p1 = a.positions[a.indices[i + 1]],
                 p2 = a.positions[a.indices[i + 2]];
      // 2D point-in-triangle in x-y, then the plane's depth.
      const double d = (p1.y - p2.y) * (p0.x - p2.x) + (p2.x - p1.x) * (p0.y - p2.y);
      // `d` is twice the signed area of the triangle seen from the front. Near zero the triangle
      // is edge-on to the ray and the division below would blow up.
      if (std::abs(d) < 1e-12) continue;
      // Weights of the three corners at the point. For corners (0,0), (1,0), (0,1) and the point
      // (0.25, 0.25), d is 1 and the weights are 0.5, 0.25 and 0.25.
      const double l0 = ((p1.y - p2.y) * (x - p2.x) + (p2.x - p1.x) * (y - p2.y)) / d;
      const double l1 = ((p2.y - p0.y) * (x - p2.x) + (p0.x - p2.x) * (y - p2.y)) / d;
      const double l2 = 1 - l0 - l1;
      // The small negative allowance keeps a point on a shared edge inside both triangles; without
      // it, rounding could drop it from both and leave a hole.
      if (l0 < -1e-9 || l1 < -1e-9 || l2 < -1e-9) continue;
      const double z = l0 * p0.z + l1 * p1.z + l2 * p2.z;
      // The largest z is the surface nearest the front. Winding is ignored, so back faces count as
      // well but lose to anything before them.
      if (!best || z > *best) best = z;
    }
  }
  return best;
}

// Largest x where the line (·, y, z) crosses the meshes: the side of the head at that height.
std::optional<double> side_x(const std::vector<const engine::ArrayMesh*>& meshes, double y,
                             double z) {
  // The same method as `front_z` with the axes exchanged: y and z locate the point in the triangle
  // and x is interpolated. Taking the largest x measures the positive side only.
  std::optional<double> best;
  for (const engine::ArrayMesh* m : meshes) {
    const engine::MeshArrays& a = m->surface_arrays(0);
    for (size_t i = 0; i + 2 < a.indices.size(); i += 3) {
      const Vec3 p0 = a.positions[a.indices[i]], p1 = a.positions[a.indices[i + 1]],
                 p2 = a.positions[a.indices[i + 2]];
      const double d = (p1.z - p2.z) * (p0.y - p2.y) + (p2.y - p1.y) * (p0.z - p2.z);
      if (std::abs(d) < 1e-12) continue;
      const double l0 = ((p1.z - p2.z) * (y - p2.y) + (p2.y - p1.y) * (z - p2.z)) / d;
      const double l1 = ((p2.z - p0.z) * (y - p2.y) + (p0.y - p2.y) * (z - p2.z)) / d;
      const double l2 = 1 - l0 - l1;
      if (l0 < -1e-9 || l1 < -1e-9 || l2 < -1e-9) continue;
      const double x = l0 * p0.x + l1 * p1.x + l2 * p2.x;
      if (!best || x > *best) best = x;
    }
  }
  return best;
}

// Returns bare pointers into the set, so the BakedSet must outlive the list. Parts whose names
// begin with "hd_" belong to the head surface too and can be the frontmost one.
std::vector<const engine::ArrayMesh*> head_meshes(const BakedSet& s) {
  std::vector<const engine::ArrayMesh*> out;
  for (const BakedSet::Part& p : s.parts)
    if (p.name == "head" || p.name.rfind("hd_", 0) == 0) out.push_back(p.mesh.get());
  return out;
}

TEST(BakedFiles, EveryFileReadsWithinItsBudget) {
  std::vector<std::string> paths(std::begin(BASE_FILES), std::end(BASE_FILES));
  for (const ClassFile& c : CLASS_FILES) paths.push_back(c.path);
  for (const std::string& path : paths) {
    BakedSetPtr s = BakedMeshes::load(path);
    ASSERT_NE(s, nullptr) << path << ": " << BakedMeshes::failure(path);
    // Totals over all parts of one file, so a larger head leaves less room for the body.
    size_t verts = 0, tris = 0;
    for (const BakedSet::Part& p : s->parts) {
      verts += p.mesh->surface_arrays(0).vertex_count();
      tris += p.mesh->triangle_count();
    }
    EXPECT_LE(verts, 24000u) << path;
    EXPECT_LE(tris, 40000u) << path;
    for (const char* part : {"body", "head", "armL", "armR", "footL", "footR", "tail"})
      EXPECT_NE(s->part(part), nullptr) << path << " " << part;
  }
}

TEST(BakedFiles, AnchorsAgreeWithTheMeshes) {
  std::vector<std::string> paths(std::begin(BASE_FILES), std::end(BASE_FILES));
  for (const ClassFile& c : CLASS_FILES) paths.push_back(c.path);
  for (const std::string& path : paths) {
    BakedSetPtr s = BakedMeshes::load(path);
    ASSERT_NE(s, nullptr) << path;
    const Json& a = s->anchors;
    const auto head = head_meshes(*s);
    // The reference file's separate belly is part of the front it measures.
    std::vector<const engine::ArrayMesh*> body = {s->mesh("body").get()};
    if (s->part("belly")) body.push_back(s->mesh("belly").get());
    // Each anchor is a stored depth, checked against the surface measured at a fixed x and y on
    // the head. An anchor that no longer fits the mesh would let a face piece float or sink in.
    struct Point {
      const char* key;
      double x, y;
    } points[] = {{"eye_z", 0.27, 0.03},
                  {"brow_z", 0.28, 0.31},
                  {"mouth_z", 0, -0.34},
                  {"goggle_z", 0.25, 0.43},
                  {"bandage_z", 0.45, -0.04}};
    for (const Point& p : points) {
      ASSERT_TRUE(a.contains(p.key)) << path << " " << p.key;
      // An empty result means the head has no surface at that spot, which fails here before the
      // depth is read.
      auto z = front_z(head, p.x, p.y);
      ASSERT_TRUE(z) << path << " " << p.key;
      EXPECT_NEAR(a[p.key].get<double>(), *z, 0.01) << path << " " << p.key;
    }
    // The key names carry the height: 042 is y = 0.42 and m036 is y = -0.36. Both are measured at
    // z = 0.
    for (auto [key, y] : {std::pair{"head_rx_042", 0.42}, std::pair{"head_rx_m036", -0.36}}) {
      auto x = side_x(head, y, 0);
      ASSERT_TRUE(x) << path << " " << key;
      EXPECT_NEAR(a[key].get<double>(), *x, 0.01) << path << " " << key;
    }
    auto chest = front_z(body, 0, 0.88);
    ASSERT_TRUE(chest);
    EXPECT_NEAR(a["chest_z"].get<double>(), *chest, 0.01) << path;
    // The two arrays run in parallel, height and depth of the front along x = 0. Equal length is
    // asserted first because one index reads both.
    ASSERT_EQ(a["front_y"].size(), a["front_z"].size());
    for (size_t i = 0; i < a["front_y"].size(); ++i) {
      auto z = front_z(body, 0, a["front_y"][i].get<double>());
      ASSERT_TRUE(z);
      EXPECT_NEAR(a["front_z"][i].get<double>(), *z, 0.01) << path << " front " << i;
    }
    // This anchor is optional and holds x, y and z together, so the ray is sent through its own x
    // and y.
    if (a.contains("cp21c_r1_brow")) {
      auto z =
          front_z(head, a["cp21c_r1_brow"][0].get<double>(), a["cp21c_r1_brow"][1].get<double>());
      ASSERT_TRUE(z);
      // The brow anchor stands 0.01 in front of the surface. With the tolerance, a surface at 0.50
      // accepts a stored depth from 0.50 to 0.52.
      EXPECT_NEAR(a["cp21c_r1_brow"][2].get<double>(), *z + 0.01, 0.01) << path;
    }
  }
}

TEST(BakedFiles, EverySkinBuildsWithinItsBudget) {
  engine::Node3D root;
  std::printf("skin  visible meshes  vertices\n");
  for (int id = 0; id <= 53; ++id) {
    auto* m = built(root, id, Json::object());
    // Holds both ways: hero skins from 24 on must have a baked set, and classic skins must not.
    EXPECT_EQ(m->v126 != nullptr, id >= 24) << id;
    int visible = 0;
    size_t verts = 0;
    // A std::function, because the lambda calls itself by name and has to be captured by reference
    // for that.
    std::function<void(const engine::Node*)> walk = [&](const engine::Node* n) {
      if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(n);
          mi && mi->mesh && mi->is_visible_in_tree()) {
        ++visible;
        // A mesh shared by several nodes is counted once for each node, since the limit concerns
        // what is shown and not what is stored.
        verts += mi->mesh->surface_arrays(0).vertex_count();
      }
      for (const auto& c : n->children()) walk(c.get());
    };
    walk(m);
    std::printf("%4d  %14d  %8zu\n", id, visible, verts);
    EXPECT_LE(visible, 64) << id;
    EXPECT_LE(verts, 40000u) << id;
    // The root lives through the whole loop, so without this 54 models would pile up under it.
    m->free_now();
  }
}

TEST(BakedFiles, BaseFilesUsePrimitiveFaces) {
  engine::Node3D root;
  for (int id : {24, 30, 36, 42, 48}) {
    auto* m = built(root, id, Json::object());
    ASSERT_NE(m->v126, nullptr) << id;
    // These files supply the body but no atlas eyes, so the face has the five mouths and two lids
    // of the primitive version.
    EXPECT_FALSE(m->uses_atlas_eyes());
    EXPECT_EQ(m->mouths.size(), 5u);
    EXPECT_EQ(m->lids.size(), 2u);
    EXPECT_TRUE(m->ear_tips.empty());
    EXPECT_NE(m->head->find("head"), nullptr);
    EXPECT_EQ(m->ears.size(), 2u) << id;
  }
}

TEST(BakedFiles, HeroClassFilesUseAtlasEyesAndTheirFaces) {
  engine::Node3D root;
  for (const ClassFile& c : CLASS_FILES) {
    auto* m = built<test::FileModel>(root, c.skin, Json::object(), c.path);
    ASSERT_NE(m->v126, nullptr) << c.path;
    EXPECT_TRUE(m->uses_atlas_eyes()) << c.path;
    // An atlas with its own open picture for the right eye has six materials; the others have five
    // and use the same open frame for both eyes.
    const bool six = m->v126->anchors.contains("cp21c_right_open");
    EXPECT_EQ(m->atlas_eye_materials.size(), six ? 6u : 5u);
    EXPECT_EQ(m->eyes[0]->name(), "AtlasEyeL");
    EXPECT_EQ(m->brow_pivots.size(), 2u);
    // A seated face starts from the grin and has seven mouths, two more than a primitive face, so
    // code must not rely on five.
    if (m->_has_seated_face()) {
      EXPECT_EQ(m->base_mouth, "grin");
      EXPECT_EQ(m->mouths.size(), 7u);
    }
    if (c.skin == 30) {
      EXPECT_EQ(m->ear_tips.size(), 2u);
    }
  }
  // The atlas materials are shared by every model of that atlas.
  auto* a = built<test::FileModel>(root, 31, Json::object(), "data/models/momo_cp8.json");
  // Different skins on the same atlas must hold the very same materials, so changing one of them
  // would alter every model that uses it.
  auto* b = built<test::FileModel>(root, 32, Json::object(), "data/models/momo_cp8.json");
  EXPECT_EQ(a->atlas_eye_materials, b->atlas_eye_materials);
}

TEST(BakedFiles, AtlasFramesFollowTheSmoothedLid) {
  engine::Node3D root;
  auto frame_of = [](AnimalModel& m, int eye) {
    // When the eyeball is hidden, the picture sits on the happy arc instead. The cast relies on
    // atlas models using mesh instances for those arcs.
    auto* shown = m.eyeballs[eye]->visible
                      ? m.eyeballs[eye]
                      : static_cast<engine::MeshInstance3D*>(m.happy_arcs[eye]);
    for (size_t i = 0; i < m.atlas_eye_materials.size(); ++i)
      if (shown->material_override == m.atlas_eye_materials[i]) return static_cast<int>(i);
    // No atlas material matched, which fails every expectation below, as valid frames start at 0.
    return -1;
  };
  struct Case {
    // Eye 1 shows its own open frame, 5, in idle and also keeps it in "win", where only eye 0
    // changes. In "recover" and "death" both show frame 3.
    const char* state;
    int eye0, eye1;
  } cases[] = {{"idle", 0, 5}, {"recover", 3, 3}, {"death", 3, 3}, {"win", 1, 5}};
  for (const Case& c : cases) {
    auto* m =
        built<test::FileModel>(root, 25, Json::object(), "data/models/dizo_reference_m1.json");
    // Moves the next blink out of reach, since a blink during the run would change the lid and
    // with it the frame.
    m->_next_blink = 1e9;
    // Two seconds of advancing clock give the smoothed lid time to arrive before the frame is
    // read.
    for (int i = 0; i < 120; ++i) m->pose(i / 60.0, c.state, 0, 0, 1.0 / 60);
    EXPECT_EQ(frame_of(*m, 0), c.eye0) << c.state;
    EXPECT_EQ(frame_of(*m, 1), c.eye1) << c.state;
  }
  // Momo's atlas has five frames: OPEN on both eyes; HAPPY in "win".
  auto* momo = built<test::FileModel>(root, 30, Json::object(), "data/models/momo_cp8.json");
  momo->_next_blink = 1e9;
  momo->pose(0.1, "idle");
  EXPECT_EQ(frame_of(*momo, 1), 0);
  for (int i = 0; i < 120; ++i) momo->pose(i / 60.0, "win", 0, 0, 1.0 / 60);
  EXPECT_EQ(frame_of(*momo, 0), 4);
  EXPECT_TRUE(momo->happy_arcs[0]->visible);
  // In "angry" (lid 0.34, the squint threshold) the eye squints settling from above, opens from
  // below.
  auto* angry = built<test::FileModel>(root, 30, Json::object(), "data/models/momo_cp8.json");
  angry->_next_blink = 1e9;
  // The lid nears 0.34 without crossing it. Starting from 1 it stays on the squint side, frame 3;
  // starting from 0 it stays on the open side, frame 0.
  angry->_face.lid = 1;
  for (int i = 0; i < 200; ++i) angry->pose(1 + i / 60.0, "angry", 0, 0, 1.0 / 60);
  EXPECT_EQ(frame_of(*angry, 0), 3);
  angry->_face.lid = 0;
  // The clock restarts at 5, later than the roughly 4.3 reached by the loop above, so time never
  // runs backwards for the model.
  for (int i = 0; i < 200; ++i) angry->pose(5 + i / 60.0, "angry", 0, 0, 1.0 / 60);
  EXPECT_EQ(frame_of(*angry, 0), 0);
}

TEST(BakedFiles, AtlasWithoutLensesOrPictureFallsBackOnce) {
  engine::LogCapture log;
  BakedSetPtr real = BakedMeshes::load("data/models/kiko_cp10.json");
  ASSERT_NE(real, nullptr);
  struct Case {
    const char* atlas;
    bool drop_lens;
  } cases[] = {{"no_such_atlas", false}, {"kiko_cp10", true}};
  for (const Case& c : cases) {
    // Hands the build a prepared set in place of a loaded file. `set` has to be filled before
    // `build`, which asks for it through `_v126_for`.
    class Fake : public AnimalModel {
     public:
      BakedSetPtr set;
      BakedSetPtr _v126_for(const Json&) override { return set; }
    };
    // Works on a copy, so that the edits below do not reach the loaded set that the next case
    // starts from.
    auto s = std::make_shared<BakedSet>(*real);
    s->anchors["cp21c_atlas"] = c.atlas;
    if (c.drop_lens)
      std::erase_if(s->parts, [](const BakedSet::Part& p) { return p.name == "eyeLensR"; });
    engine::Node3D root;
    // Built twice on purpose: both models must fall back to lids, but the reason may be logged
    // only once for each atlas.
    for (int i = 0; i < 2; ++i) {
      auto* m = root.make_child<Fake>();
      m->set = s;
      m->build(42, Json::object());
      EXPECT_FALSE(m->uses_atlas_eyes()) << c.atlas;
      EXPECT_EQ(m->lids.size(), 2u);
    }
    int lines = 0;
    // The captured log covers both cases, so lines are matched by prefix and atlas name to keep
    // them apart.
    for (const std::string& l : log.lines())
      if (l.rfind("[V12.6] ", 0) == 0 && l.find(c.atlas) != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1) << c.atlas;
  }
}

TEST(BakedFiles, DamagedCopiesOfARealFileNeverCrashTheBuild) {
  const std::optional<std::string> text =
      engine::read_file(engine::asset_path("data/models/momo_cp8.json"));
  ASSERT_TRUE(text);
  const std::optional<Json> doc = engine::parse_json(*text);
  ASSERT_TRUE(doc);
  // A fixed seed produces the same damage on each run, so a failing round can be repeated.
  engine::Rng rng(99);
  engine::Node3D root;
  // Twenty-four rounds give eight of each kind of damage: cut short, flipped bits, and valid JSON
  // with values in the wrong places.
  for (int i = 0; i < 24; ++i) {
    std::string copy;
    if (i % 3 == 0) {
      // The length is at most one less than the original, so the copy is never complete.
      copy = text->substr(0, rng.randi_range(0, static_cast<int64_t>(text->size()) - 1));
    } else if (i % 3 == 1) {
      copy = *text;
      for (int k = 0; k < 16; ++k)
        copy[rng.randi_range(0, copy.size() - 1)] ^= static_cast<char>(1 << rng.randi_range(0, 7));
    } else {
      // Keys moved between parts and anchors: arrays under the wrong names, parts out of order.
      Json d = *doc;
      std::vector<std::string> names;
      for (auto& [k, v] : d["parts"].items()) names.push_back(k);
      for (int k = 0; k < 6; ++k) {
        const std::string a = names[rng.randi_range(0, names.size() - 1)];
        const std::string b = names[rng.randi_range(0, names.size() - 1)];
        const char* keys[] = {"v", "n", "c", "i", "u", "m", "count"};
        const char* ka = keys[rng.randi_range(0, 6)];
        const char* kb = keys[rng.randi_range(0, 6)];
        // Both values are read before either is written; otherwise the second write would copy the
        // first and not swap. A missing key reads as null, which is then stored under the other
        // key.
        const Json va = d["parts"][a].value(ka, Json()), vb = d["parts"][b].value(kb, Json());
        d["parts"][a][ka] = vb;
        d["parts"][b][kb] = va;
      }
      const std::string anchor_keys[] = {"cp21c_atlas", "ear_pivot", "front_y", "cp21c_r1_brow"};
      // Gives one anchor the value of the next. In round 2, "front_y" receives the value of
      // "cp21c_r1_brow", so an anchor can have the wrong type or length.
      d["anchors"][anchor_keys[i % 4]] = d["anchors"].value(anchor_keys[(i + 1) % 4], Json());
      copy = engine::dump_json(d);
    }
    // Every round has its own path, so no round can pick up data already loaded for another.
    const std::string path =
        "test-output/characters/models/real_fuzz_" + std::to_string(i) + ".json";
    const std::string full = engine::asset_path(path);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    ASSERT_TRUE(engine::write_file_atomic(full, copy));
    auto* m = built<test::FileModel>(root, 30 + i % 6, Json::object(), path);
    // Whether the damaged file is accepted or refused, the build must still leave a rig, because
    // the poses below run on the model in both cases.
    ASSERT_NE(m->rig, nullptr);
    for (const char* st : {"idle", "run", "win", "death"}) m->pose(0.4, st);
    m->free_now();
  }
}

}  // namespace
}  // namespace tumblo
