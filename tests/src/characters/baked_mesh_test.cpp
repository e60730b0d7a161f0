/*
 * Puts baked hero files through reading, tinting and model building, mostly on documents from
 * mini_hero that are written under the asset root and read back. Text goes through
 * BakedMeshes::parse, which answers a set or a reason; load does the same from a path and
 * remembers the answer for the rest of the process. Because that memory goes by path, a test that
 * counts log lines or damages a file needs a file name no other test loads. Tinted sets are shared
 * in the same way, so many checks compare pointers rather than contents. The model tests then look
 * at what a built model takes from a set: parts, anchors, materials, or primitives when the file
 * is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/math/rng.hpp"
#include "src/characters/animal_model.hpp"
#include "src/characters/baked_mesh.hpp"
#include "tests/src/characters/baked_fixture.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using engine::Json;
using test::built;

// Reads from the fixture directory fixed at build time, while put_asset writes under the asset
// root; the two are separate places.
std::string fixture(const std::string& name) {
  return *engine::read_file(std::string(TUMBLO_FIXTURE_DIR) + "/characters/" + name);
}

// Each row breaks one thing in an otherwise good document and names the exact reason expected. A
// bad header or root gives one general reason; a bad part gives a reason that ends in the part's
// key.
TEST(BakedMeshReader, RejectsDamagedFiles) {
  const Json good = test::mini_hero();
  // 252 floats make 84 triples, but part_record writes four floats per vertex (red, green, blue,
  // fur weight), so the length no longer fits the body.
  const std::string body_c3 = test::words(std::vector<float>(3 * 84, 0.5f));
  struct Case {
    const char* name;
    // A std::function rather than a plain function pointer, because the colour_triples row
    // captures body_c3.
    std::function<void(Json&)> damage;
    std::string reason;
  } cases[] = {
      {"wrong_format", [](Json& d) { d["format"] = "pelmora-mesh-2"; }, "format tidak dikenal"},
      {"wrong_winding", [](Json& d) { d["winding"] = "ccw"; }, "format tidak dikenal"},
      {"no_parts", [](Json& d) { d.erase("parts"); }, "format tidak dikenal"},
      {"parts_array", [](Json& d) { d["parts"] = Json::array(); }, "format tidak dikenal"},
      {"not_object",
       [](Json& d) {
         // Still valid JSON once dumped, so it is the type of the root that is refused, not the
         // syntax.
         d = Json::array({1, 2});
       },
       "format tidak dikenal"},
      {"colour_triples", [&](Json& d) { d["parts"]["body"]["c"] = body_c3; }, "bagian rusak: body"},
      {"normals_short",
       [](Json& d) {
         // Three floats are one normal, far fewer than the head has positions.
         d["parts"]["head"]["n"] = test::words({0, 0, 1});
       },
       "bagian rusak: head"},
      {"empty_indices",
       [](Json& d) {
         d["parts"]["tail"]["i"] = "";
         d["parts"]["tail"]["count"] = 0;
       },
       "bagian rusak: tail"},
      {"count_mismatch", [](Json& d) { d["parts"]["armL"]["count"] = 3; }, "bagian rusak: armL"},
      {"index_range",
       [](Json& d) {
         d["parts"]["armR"]["i"] = test::int_words({0, 1, 99999});
         // The count is set to match the three new indices; otherwise the row would fail as a
         // count mismatch and never test the range.
         d["parts"]["armR"]["count"] = 3;
       },
       "bagian rusak: armR"},
      {"negative_index",
       [](Json& d) {
         // int_words copies the bits unchanged, so -1 reaches the reader as ff ff ff ff, which
         // read as unsigned would be 4294967295.
         d["parts"]["armR"]["i"] = test::int_words({0, -1, 2});
         d["parts"]["armR"]["count"] = 3;
       },
       "bagian rusak: armR"},
      {"v_not_triples",
       [](Json& d) {
         // Four floats are one whole point and a stray number, so the list does not divide into
         // triples.
         d["parts"]["earL"]["v"] = test::words({0, 0, 0, 1});
       },
       "bagian rusak: earL"},
      {"bad_base64", [](Json& d) { d["parts"]["body"]["v"] = "@@@@"; }, "bagian rusak: body"},
      {"missing_key", [](Json& d) { d["parts"]["body"].erase("n"); }, "bagian rusak: body"},
      {"mistyped_count", [](Json& d) { d["parts"]["body"]["count"] = "84"; }, "bagian rusak: body"},
      {"part_not_object", [](Json& d) { d["parts"]["head"] = 5; }, "bagian rusak: head"},
      {"bad_uvs",
       [](Json& d) {
         // mini_hero writes no "u" at all, so this adds one pair for a body of many vertices. Bad
         // UVs have a reason of their own, unlike the other part faults.
         d["parts"]["body"]["u"] = test::words({0, 0});
       },
       "UV tidak valid: body"},
  };
  for (const Case& c : cases) {
    // A new copy for each row keeps the damage of one case out of the next.
    Json doc = good;
    c.damage(doc);
    std::string reason;
    // The document is dumped to text first, so parse sees what it would read from a file.
    EXPECT_EQ(BakedMeshes::parse(engine::dump_json(doc), "p", reason), nullptr) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
  std::string reason;
  // Text that is not JSON gets the same reason as a wrong format or winding.
  EXPECT_EQ(BakedMeshes::parse("{not json", "p", reason), nullptr);
  EXPECT_EQ(reason, "format tidak dikenal");
  // The undamaged document must pass, or every refusal above could come from mini_hero itself.
  EXPECT_NE(BakedMeshes::parse(engine::dump_json(good), "p", reason), nullptr);
}

// Checks the reader against a file that part_record did not write, so a mistake shared by the
// fixture writer and the reader would still show.
TEST(BakedMeshReader, ReadsTheHandWrittenTriangle) {
  std::string reason;
  BakedSetPtr set = BakedMeshes::parse(fixture("one_triangle.json"), "tri", reason);
  ASSERT_NE(set, nullptr) << reason;
  ASSERT_EQ(set->parts.size(), 1u);
  const engine::MeshArrays& a = set->parts[0].mesh->surface_arrays(0);
  EXPECT_EQ(a.vertex_count(), 3u);
  EXPECT_EQ(a.indices, (std::vector<uint32_t>{0, 1, 2}));  // kept as written: clockwise
  EXPECT_FLOAT_EQ(a.colors[1].b, 0.6f);
  EXPECT_FLOAT_EQ(a.colors[1].a, 0.0f);
  EXPECT_EQ(set->parts[0].creams.size(), 1u);  // short "m": the rest counts 0
  EXPECT_EQ(set->base_cream, "");
  EXPECT_TRUE(set->anchors.empty());
  // Tinting a short "m" part and an upper-case base fur.
  EXPECT_EQ(BakedMeshes::tinted(set, "eda34f"), set);
  BakedSetPtr red = BakedMeshes::tinted(set, "ff0000");
  const engine::MeshArrays& t = red->parts[0].mesh->surface_arrays(0);
  const engine::Color base = engine::Color::hex("eda34f");
  // Tinting multiplies the paint by new fur over base fur, per channel. Red here is 0.5 * 1.0 /
  // (237 / 255), about 0.538; green is multiplied by 0 and vanishes.
  EXPECT_NEAR(t.colors[0].r, std::min(1.0, 0.5f * 1.0 / base.r), 1e-6);
  EXPECT_NEAR(t.colors[0].g, 0.0, 1e-6);
  EXPECT_FLOAT_EQ(t.colors[1].b, 0.6f);  // weight 0 keeps its paint
  EXPECT_DOUBLE_EQ(t.colors[2].r, 1.0);  // clamped
  EXPECT_FLOAT_EQ(t.colors[2].a, 1.0f);
}

// Covers three remembered answers: a good set, a file that does not exist and a damaged file.
TEST(BakedMeshReader, LoadCachesSuccessAndFailureOncePerProcess) {
  engine::LogCapture log;
  const std::string good = test::put_model("cache_good", test::mini_hero());
  BakedSetPtr a = BakedMeshes::load(good);
  ASSERT_NE(a, nullptr);
  // Pointer equality: the second load hands back the same set, not an equal one.
  EXPECT_EQ(BakedMeshes::load(good), a);
  // Only the text around the load time is compared, since the milliseconds differ from run to run.
  // The 13 parts are those of mini_hero with both ear tips.
  int loaded_lines = 0;
  for (const std::string& l : log.lines())
    if (l.rfind("[V12.6] model cache_good.json dimuat: 13 bagian, ", 0) == 0 &&
        l.find(" ms (sekali per sesi, lalu di-cache)") != std::string::npos)
      ++loaded_lines;
  EXPECT_EQ(loaded_lines, 1);
  EXPECT_EQ(BakedMeshes::load("test-output/characters/models/none_such.json"), nullptr);
  EXPECT_EQ(BakedMeshes::failure("test-output/characters/models/none_such.json"),
            "file tidak ada di paket (cek filter ekspor *.json)");
  // A damaged file is read once: mending it afterwards changes nothing in this process.
  Json bad = test::mini_hero();
  // One index cannot match the body's real list, so the file is refused with the body named.
  bad["parts"]["body"]["count"] = 1;
  const std::string broken = test::put_model("cache_broken", bad);
  EXPECT_EQ(BakedMeshes::load(broken), nullptr);
  // Overwrites the same path with a good document, so only a remembered failure can explain the
  // null that follows.
  test::put_model("cache_broken", test::mini_hero());
  EXPECT_EQ(BakedMeshes::load(broken), nullptr);
  EXPECT_EQ(BakedMeshes::failure(broken), "bagian rusak: body");
}

TEST(BakedMeshReader, DamagedFileFallsBackToPrimitivesWithOneLine) {
  engine::LogCapture log;
  Json bad = test::mini_hero();
  bad["parts"]["head"]["i"] = "%%%";
  const std::string path = test::put_model("fallback_once", bad);
  engine::Node3D root;
  // Three models ask for the same damaged file. Each must get its primitive face, but the fallback
  // may be reported once only.
  for (int i = 0; i < 3; ++i) {
    auto* m = built<test::FileModel>(root, 30, Json::object(), path);
    EXPECT_EQ(m->v126, nullptr);
    EXPECT_EQ(m->mouths.size(), 5u);  // primitive mouth set
  }
  const std::string line =
      "[V12.6] UNEXPECTED fallback to legacy model: gagal memuat " + path + ": bagian rusak: head";
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), line), 1);
  // The same line has to be among the errors too, which sets this fallback apart from one chosen
  // by a switch.
  EXPECT_EQ(std::count(log.errors().begin(), log.errors().end(), line), 1);
}

// Turns the baked models off in two ways, first with legacy_models and then with v126_enabled, and
// expects a notice that is not an error.
TEST(BakedMeshReader, SwitchedOffLineAndMissingBaseFile) {
  test::SwitchGuard guard;
  engine::LogCapture log;
  engine::Node3D root;
  AnimalModel::legacy_models = true;
  built(root, 24, Json::object());
  AnimalModel::legacy_models = false;
  AnimalModel::v126_enabled = false;
  auto* m = built(root, 30, Json::object());
  EXPECT_EQ(m->v126, nullptr);
  const std::string line =
      "[V12.6] INTENTIONAL legacy model: dimatikan (--legacy-models / v126_enabled=false)";
  // At most one, not exactly one: an earlier test in the same process may already have caused the
  // line, before this capture began.
  EXPECT_LE(std::count(log.lines().begin(), log.lines().end(), line), 1);
  EXPECT_TRUE(log.errors().empty() ||
              std::find(log.errors().begin(), log.errors().end(), line) == log.errors().end());
}

TEST(BakedMeshTint, SharingAndCreamSets) {
  const std::string path = test::put_model("tint_share", test::mini_hero());
  BakedSetPtr loaded = BakedMeshes::load(path);
  ASSERT_NE(loaded, nullptr);
  // Asking for the base fur returns the loaded set itself, and the case of the hex digits does not
  // matter.
  EXPECT_EQ(BakedMeshes::tinted(loaded, "EDA34F"), loaded);
  EXPECT_EQ(BakedMeshes::tinted(loaded, "eda34f", "FFF0D8"), loaded);
  BakedSetPtr a = BakedMeshes::tinted(loaded, "f08a3c", "fff0d8");
  EXPECT_NE(a, loaded);
  // Leaving out the cream means the file's base cream, so this finds the set made with "fff0d8"
  // above.
  EXPECT_EQ(BakedMeshes::tinted(loaded, "F08A3C"), a);
  BakedSetPtr c = BakedMeshes::tinted(loaded, "f08a3c", "ffe6cf");
  EXPECT_NE(c, a);
  // Belly: cream weight 1, fur weight 0 follows the cream only.
  const engine::Color belly = c->part("belly")->mesh->surface_arrays(0).colors[0];
  EXPECT_NEAR(belly.r, 1.0, 1e-6);
  // The base blue cancels out: d8 * (cf / d8) leaves cf, or 207 / 255, about 0.812.
  EXPECT_NEAR(belly.b,
              std::min(1.0, engine::Color::hex("fff0d8").b *
                                (engine::Color::hex("ffe6cf").b / engine::Color::hex("fff0d8").b)),
              1e-6);
  // Nose: both weights 0 keeps its paint.
  EXPECT_EQ(c->part("hd_nose")->mesh->surface_arrays(0).colors[0].to_hex(), "2b2d36");
  // Models of the same fur share one set and its meshes.
  engine::Node3D root;
  auto* m1 = built<test::FileModel>(root, 29, Json::object(), path);
  auto* m2 = built<test::FileModel>(root, 29, Json::object(), path);
  EXPECT_EQ(m1->v126, m2->v126);
  EXPECT_EQ(m1->rig->find("body"), m1->rig->find("body"));
  // Sharing goes down to the mesh pointer, so changing one model's body mesh in place would change
  // the other's as well.
  EXPECT_EQ(static_cast<engine::MeshInstance3D*>(m1->rig->find("body"))->mesh,
            static_cast<engine::MeshInstance3D*>(m2->rig->find("body"))->mesh);
}

TEST(BakedMeshModel, PartsAnchorsAndMaterials) {
  const std::string path = test::put_model("anchors_model", test::mini_hero());
  engine::Node3D root;
  auto* m = built<test::FileModel>(root, 41, Json::object(), path);  // Pao: panda, no shoes
  ASSERT_NE(m->v126, nullptr);
  EXPECT_NE(m->rig->find("body"), nullptr);
  EXPECT_NE(m->head->find("hd_nose"), nullptr);
  EXPECT_NE(m->feet[0]->find("footL"), nullptr);
  ASSERT_EQ(m->ears.size(), 2u);
  // The file gives one ear pivot, at x 0.4; ear 0 takes it mirrored and ear 1 as written.
  EXPECT_NEAR(m->ears[0]->position.x, -0.4, 1e-12);
  EXPECT_NEAR(m->ears[1]->rotation.z, 0.2, 1e-12);
  EXPECT_NEAR(m->ear_tips[0]->position.y, 0.3, 1e-12);
  // The features sit a little off their anchors: eyes 0.52 + 0.005, brows 0.55 - 0.004, mouth 0.6
  // - 0.012.
  EXPECT_NEAR(m->eyes[0]->position.z, 0.525, 1e-12);
  EXPECT_NEAR(m->brow_pivots[0]->position.z, 0.546, 1e-12);
  EXPECT_NEAR(m->mouth("smile")->parent_3d()->position.z, 0.588, 1e-12);
  // mini_hero has no "chest_z", so the fallback 0.42 comes back as it is; the 0.01 is added only
  // to an anchor that exists.
  EXPECT_NEAR(m->_az("chest_z", 0.42, 0.01), 0.42, 1e-12);
  // front_y and front_z form a table read by height, with straight lines between points and the
  // end values held outside. Below 0.3 gives 0.4 + 0.01; 0.55 lies halfway from 0.3 to 0.8 and
  // gives 0.45 + 0.01; 1.0 gives 0.475; 5.0 stays at 0.45. The 9 is the fallback and must not
  // appear.
  EXPECT_NEAR(m->_front_z(0.0, 9, 0.01), 0.41, 1e-12);
  EXPECT_NEAR(m->_front_z(0.55, 9, 0.01), 0.46, 1e-12);
  EXPECT_NEAR(m->_front_z(1.0, 9, 0.0), 0.475, 1e-12);
  EXPECT_NEAR(m->_front_z(5.0, 9, 0.0), 0.45, 1e-12);
  // A model that was never built has no anchors, so both helpers return their fallbacks without
  // the offset.
  AnimalModel plain;
  EXPECT_EQ(plain._front_z(0.5, 9, 0.01), 9);
  EXPECT_EQ(plain._az("eye_z", 0.443, 0.005), 0.443);
  // Baked parts are marked and left out of batching; their material is the baked one.
  auto* body = static_cast<engine::MeshInstance3D*>(m->rig->find("body"));
  EXPECT_TRUE(body->has_meta("v126_baked"));
  EXPECT_TRUE(body->material_override->vertex_color_use_as_albedo);
  // The untinted baked material is one shared entry in the static mats table, so editing it would
  // alter other baked parts too.
  EXPECT_EQ(body->material_override, AnimalModel::mats.at("v126_ffffff"));
  // A Dizo and a Momo asking for the same tint get different materials.
  auto* dizo = built<test::FileModel>(root, 24, Json::object(), path);
  auto* momo = built<test::FileModel>(root, 30, Json::object(), path);
  EXPECT_NE(dizo->_v126_mat("e8433f"), momo->_v126_mat("e8433f"));
  EXPECT_NEAR(dizo->_v126_mat("e8433f")->roughness, 0.76, 1e-12);
  EXPECT_FALSE(momo->_v126_mat("e8433f", 1.5)->rim_enabled);
  // The second argument is part of a material's identity: 1.5 gives a separate one without a rim
  // rather than changing the shared one.
  EXPECT_NE(momo->_v126_mat("e8433f", 1.5), momo->_v126_mat("e8433f"));
  // Malformed anchors count as absent.
  Json odd = test::mini_hero();
  odd["anchors"]["eye_z"] = "deep";
  odd["anchors"]["ear_pivot"] = Json::array({1, "x", 0});
  // One height against three depths in front_z, so the table cannot be used and _front_z falls
  // back to 9.
  odd["anchors"]["front_y"] = Json::array({0.1});
  auto* o = built<test::FileModel>(root, 36, Json::object(), test::put_model("anchors_odd", odd));
  EXPECT_NEAR(o->eyes[0]->position.z, 0.443, 1e-12);
  // A pivot with a text in it costs the model its ears; they are not placed at some default.
  EXPECT_TRUE(o->ears.empty());
  EXPECT_EQ(o->_front_z(0.5, 9, 0), 9);
}

TEST(BakedMeshFuzz, DamagedCopiesNeverCrashTheBuild) {
  const std::string text = engine::dump_json(test::mini_hero());
  // The fixed seed repeats the same damage on each run, so a failing round can be found again by
  // its file number.
  engine::Rng rng(2027);
  engine::Node3D root;
  for (int i = 0; i < 60; ++i) {
    std::string copy = text;
    const int kind = i % 3;
    if (kind == 0) {
      // The new length is at most one less than the old, so the text is really cut; 0 leaves an
      // empty file.
      copy.resize(rng.randi_range(0, static_cast<int64_t>(text.size()) - 1));
    } else if (kind == 1) {
      for (int k = 0; k < 8; ++k)
        copy[rng.randi_range(0, copy.size() - 1)] ^= static_cast<char>(1 << rng.randi_range(0, 7));
    } else {
      Json doc = test::mini_hero();
      Json& parts = doc["parts"];
      std::vector<std::string> keys;
      for (auto& [k, v] : parts.items()) keys.push_back(k);
      // Swap the arrays of two keys inside random parts.
      for (int k = 0; k < 4; ++k) {
        Json& p = parts[keys[rng.randi_range(0, keys.size() - 1)]];
        const char* names[] = {"v", "n", "c", "i", "m", "count"};
        const char* a = names[rng.randi_range(0, 5)];
        const char* b = names[rng.randi_range(0, 5)];
        // A key the part lacks, such as "m" on the arms, reads as null, and the swap then stores
        // that null under the other key. Both values are copied before either is written. If a and
        // b are the same key, nothing changes.
        const Json va = p.value(a, Json()), vb = p.value(b, Json());
        p[a] = vb;
        p[b] = va;
      }
      copy = engine::dump_json(doc);
    }
    // A path for each round; with a reused one, load would repeat its first answer and ignore the
    // new damage.
    const std::string path =
        test::put_asset("test-output/characters/models/fuzz_" + std::to_string(i) + ".json", copy);
    auto* m = built<test::FileModel>(root, 24 + (i % 30), Json::object(), path);
    // Some rounds may leave a readable file, for instance after swapping equal keys, so nothing is
    // said about v126. The model must have a rig and take both poses, baked or not.
    ASSERT_NE(m->rig, nullptr);
    m->pose(0.5, "run");
    m->pose(0.6, "win");
    m->free_now();
  }
}

}  // namespace
}  // namespace tumblo
