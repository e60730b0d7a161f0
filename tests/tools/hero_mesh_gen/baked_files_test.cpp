/*
 * Checks the baked hero mesh files as a whole: which parts and anchors each kind of file holds,
 * whether the meshes are closed and wound the right way, and whether colours, anchors and rest
 * placement agree with the geometry. The tests loop over the same file cases and fetch each
 * decoded file by name. Geometry questions go through the generator's own mesh and surface
 * helpers, while placement comes from the reader's rest transforms. File kind and species decide
 * which rules apply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/math/aabb.hpp"
#include "engine/math/color.hpp"
#include "tests/tools/hero_mesh_gen/test_files.hpp"

namespace hero_test {
namespace {

using engine::Json;

// Parts that must be present whatever the file kind. Names found only in some files, such as the
// signature parts, are kept apart in SIGNATURES.
const std::vector<std::string> EVERY_FILE_PARTS = {
    "body",    "head",         "earL",        "earR",       "armL",      "armR",
    "footL",   "footR",        "legL",        "legR",       "shoeL",     "shoeR",
    "soleL",   "soleR",        "trimL",       "trimR",      "tail",      "shirt",
    "sleeveL", "sleeveR",      "pocket",      "vestPanels", "coatTails", "coatFront",
    "shorts",  "shortsStripe", "pantL",       "pantR",      "cape",      "crate",
    "capBill", "parcel",       "parcelFlaps", "parcelTape", "visor",     "face_bandage"};

const std::vector<std::string> NUMBER_ANCHORS = {"eye_z",     "brow_z",      "mouth_z",
                                                 "goggle_z",  "head_rx_042", "head_rx_m036",
                                                 "bandage_z", "chest_z"};

// Parts drawn in cloth that the look colours through the material.
const std::set<std::string> CLOTH = {
    "shirt",     "sleeveL", "sleeveR",      "pocket",      "vestPanels", "coatTails",
    "coatFront", "shorts",  "shortsStripe", "pantL",       "pantR",      "cape",
    "crate",     "capBill", "parcel",       "parcelFlaps", "parcelTape", "visor",
    "shoeL",     "shoeR",   "trimL",        "trimR"};

// Parts that a hero's class file must have on top of the common list. A hero without a row gets no
// such check.
struct SignatureCase {
  const char* hero;
  std::vector<std::string> parts;
};
const std::vector<SignatureCase> SIGNATURES = {
    {"Dizo", {"sig_scarf", "sig_padsL", "sig_padsR", "belly"}},
    {"Momo", {"sig_padsL", "sig_padsR", "sig_headband", "earTipL", "earTipR"}},
    {"Pao", {"sig_padsL", "sig_padsR"}},
    {"Kiko", {"sig_scarf"}},
    {"Boba", {"sig_cap"}},
};

// The type is tested before the value is read, and the length must be exactly six, so "#ff0000"
// with its seven characters is refused.
bool is_hex(const Json& v) {
  return v.is_string() && v.get<std::string>().size() == 6 &&
         engine::Color::parse_hex(v.get<std::string>());
}

TEST(BakedFiles, EveryFileDecodesWithinTheLimits) {
  for (const FileCase& fc : FILE_CASES) {
    SCOPED_TRACE(fc.file);
    const DecodedFile& f = built_file(fc.file);
    ASSERT_FALSE(f.parts.empty());
    EXPECT_TRUE(is_hex(f.doc["base_fur"]));
    EXPECT_TRUE(is_hex(f.doc["base_cream"]));
    // The limits apply to the sum over all parts of a file, not to each part.
    size_t verts = 0, tris = 0;
    for (const DecodedPart& p : f.parts) {
      verts += p.positions.size();
      tris += p.indices.size() / 3;
    }
    EXPECT_LE(verts, 24000u);
    EXPECT_LE(tris, 40000u);
  }
}

TEST(BakedFiles, PartsPerFileKind) {
  // The seated face is optional in a single file, so this flag gathers over the loop that at least
  // one file has it.
  bool seated = false;
  for (const FileCase& fc : FILE_CASES) {
    SCOPED_TRACE(fc.file);
    const DecodedFile& f = built_file(fc.file);
    for (const std::string& name : EVERY_FILE_PARTS) {
      EXPECT_TRUE(f.find(name)) << name;
    }
    for (const DecodedPart& p : f.parts) {
      // The face_ prefix alone does not mark a class part, because face_bandage is required in
      // every file. The part must be an open sheet as well.
      bool class_only = p.name.rfind("eyeLens", 0) == 0 || p.name.rfind("sig_", 0) == 0 ||
                        p.name.rfind("earTip", 0) == 0 ||
                        (open_sheet(p.name) && p.name.rfind("face_", 0) == 0);
      if (!fc.hero_class) {
        EXPECT_FALSE(class_only) << p.name;
      }
    }
    if (!fc.hero_class) continue;
    for (const char* lens : {"eyeLensL", "eyeLensR"}) {
      const DecodedPart* p = f.find(lens);
      ASSERT_TRUE(p) << lens;
      // One texture coordinate per vertex; the reader leaves the list empty when the part has
      // none, and that fails here.
      EXPECT_EQ(p->uvs.size(), p->positions.size()) << lens;
      for (const engine::Vec2& uv : p->uvs) {
        EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1);
      }
    }
    for (const SignatureCase& sc : SIGNATURES) {
      if (std::string(sc.hero) != fc.hero) continue;
      for (const std::string& name : sc.parts) {
        EXPECT_TRUE(f.find(name)) << name;
      }
    }
    // One face sheet implies the whole set: a file with the smile must carry all seven.
    if (f.find("face_smile")) {
      seated = true;
      for (const char* key : {"smile", "grin", "open", "wide", "o", "card_soft", "happy_soft"}) {
        EXPECT_TRUE(f.find(std::string("face_") + key)) << key;
      }
    }
  }
  EXPECT_TRUE(seated) << "no hero class file has a seated face";
}

TEST(BakedFiles, AnchorsPerFileKind) {
  bool right_open = false;
  for (const FileCase& fc : FILE_CASES) {
    SCOPED_TRACE(fc.file);
    const Json a = engine::obj_of(built_file(fc.file).doc, "anchors");
    EXPECT_TRUE(is_hex(a["iris"]));
    for (const std::string& k : NUMBER_ANCHORS) {
      EXPECT_TRUE(a.contains(k) && a[k].is_number()) << k;
    }
    // The two arrays are read as pairs by index, so their lengths must match. The heights must
    // rise strictly, which also rules out duplicates.
    Json ys = engine::arr_of(a, "front_y"), zs = engine::arr_of(a, "front_z");
    ASSERT_GE(ys.size(), 2u);
    EXPECT_EQ(ys.size(), zs.size());
    for (size_t i = 1; i < ys.size(); ++i) {
      EXPECT_LT(ys[i - 1].get<double>(), ys[i].get<double>());
    }
    // Cat ears have a fixed rest placement in rest_transform, so their files must not carry a
    // pivot; the other species must.
    bool cat = std::string(fc.species) == "cat";
    EXPECT_EQ(a.contains("ear_pivot"), !cat);
    if (!cat) {
      EXPECT_EQ(engine::arr_of(a, "ear_pivot").size(), 3u);
      EXPECT_TRUE(a["ear_rot"].is_number());
    }
    bool momo_class = fc.hero_class && std::string(fc.hero) == "Momo";
    // This is the offset of the ear tip along the ear. It belongs to the one class file whose
    // signature list includes ear tips.
    EXPECT_EQ(a.contains("ear_tip_y"), momo_class);
    if (!fc.hero_class) {
      // Files that are not for a hero class must be free of all keys with this prefix, and the
      // checks below do not apply to them.
      for (const auto& [k, v] : a.items()) {
        EXPECT_NE(k.rfind("cp21c_", 0), 0u) << k;
      }
      continue;
    }
    ASSERT_TRUE(a["cp21c_atlas"].is_string());
    std::string atlas = "assets/cp21c_eyes/" + a["cp21c_atlas"].get<std::string>() + ".png";
    EXPECT_TRUE(engine::is_file(engine::asset_path(atlas))) << atlas;
    Json brow = engine::arr_of(a, "cp21c_r1_brow");
    ASSERT_EQ(brow.size(), 6u);
    // Entries 0 to 4 are numbers, the first three being the x, y and z that
    // AnchorsAgreeWithTheMeshes compares with the head. Entry 5 is a colour.
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(brow[i].is_number());
    }
    EXPECT_TRUE(is_hex(brow[5]));
    right_open = right_open || a.contains("cp21c_right_open");
  }
  EXPECT_TRUE(right_open) << "no hero class file has the mirrored open frame";
}

TEST(BakedFiles, ClosedPartsAreClosedAndFaceOutward) {
  for (const FileCase& fc : FILE_CASES) {
    SCOPED_TRACE(fc.file);
    for (const DecodedPart& p : built_file(fc.file).parts) {
      if (open_sheet(p.name)) continue;
      hero_gen::PartMesh m = kit_mesh(p);
      // The sign of the volume below means something only for a closed mesh, so open edges are
      // ruled out first. Open sheets have their own test.
      EXPECT_EQ(hero_gen::open_edge_count(m), 0) << p.name;
      // Clockwise fronts facing out give a negative right-handed volume.
      EXPECT_LT(hero_gen::signed_volume(m), 0.0) << p.name;
    }
  }
}

TEST(BakedFiles, OpenSheetsFaceTheViewer) {
  for (const FileCase& fc : FILE_CASES) {
    SCOPED_TRACE(fc.file);
    for (const DecodedPart& p : built_file(fc.file).parts) {
      if (!open_sheet(p.name)) continue;
      for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        const engine::Vec3 &a = p.positions[p.indices[t]], &b = p.positions[p.indices[t + 1]],
                           &c = p.positions[p.indices[t + 2]];
        // Clockwise seen from the front: the right-handed normal points into the surface.
        engine::Vec3 n = p.normals[p.indices[t]];
        // The viewer looks from +z, so a normal needs a clear positive z part. It is taken from
        // the triangle's first corner.
        ASSERT_GT(n.z, 0.2) << p.name << " faces away from the viewer";
        // With a = (0,0,0), b = (0,1,0) and c = (1,0,0), clockwise from +z, the cross product is
        // (0,0,-1). Its dot product with the normal (0,0,1) is -1, so the triangle passes.
        ASSERT_LT((b - a).cross(c - a).dot(n), 0.0) << p.name << " triangle " << t / 3;
      }
    }
  }
}

TEST(BakedFiles, ColoursFollowTheirWeights) {
  for (const FileCase& fc : FILE_CASES) {
    SCOPED_TRACE(fc.file);
    const DecodedFile& f = built_file(fc.file);
    engine::Color fur = engine::Color::hex(f.doc["base_fur"].get<std::string>());
    engine::Color cream = engine::Color::hex(f.doc["base_cream"].get<std::string>());
    // The stored colours are floats read back from the file, so they are compared with a tolerance
    // smaller than one 8-bit step, which is about 0.004.
    auto same = [](const std::array<float, 4>& c, engine::Color k) {
      return std::abs(c[0] - k.r) < 1e-3 && std::abs(c[1] - k.g) < 1e-3 &&
             std::abs(c[2] - k.b) < 1e-3;
    };
    int fur_vertices = 0, cream_vertices = 0;
    for (const DecodedPart& p : f.parts) {
      for (size_t k = 0; k < p.colors.size(); ++k) {
        const auto& c = p.colors[k];
        // The fur weight travels as the fourth colour component. A part without cream weights
        // counts as cream 0 at each vertex.
        float w = c[3], m = p.cream.empty() ? 0.0f : p.cream[k];
        ASSERT_TRUE(w == 0.0f || w == 1.0f) << p.name;
        ASSERT_TRUE(m == 0.0f || m == 1.0f) << p.name;
        // A vertex cannot be both fur and cream, since it would have to match two base colours at
        // once.
        ASSERT_FALSE(w == 1.0f && m == 1.0f) << p.name;
        if (w == 1.0f) {
          ASSERT_TRUE(same(c, fur)) << p.name;
        }
        if (m == 1.0f) {
          ASSERT_TRUE(same(c, cream)) << p.name;
        }
        // Cloth takes its colour from the material, so its vertices must carry no weight and no
        // tint: equal channels, and light enough not to darken the look much.
        if (CLOTH.count(p.name)) {
          ASSERT_TRUE(w == 0.0f && m == 0.0f) << p.name;
          ASSERT_TRUE(c[0] == c[1] && c[1] == c[2] && c[0] >= 0.7f)
              << p.name << " is not a light neutral";
        }
        fur_vertices += w == 1.0f;
        cream_vertices += m == 1.0f;
      }
    }
    // These counts guard against a file where the weights are all 0, which would pass the checks
    // in the loop without testing any colour.
    EXPECT_GT(fur_vertices, 1000);
    EXPECT_GT(cream_vertices, 100);
    // Belly and muzzle carry cream.
    EXPECT_FALSE(
        f.find(fc.hero_class && std::string(fc.hero) == "Dizo" ? "belly" : "body")->cream.empty());
    EXPECT_FALSE(f.find("hd_muzzle")->cream.empty());
  }
}

// Head-frame surface of the head and its hd_ parts.
hero_gen::Surface head_surface(const DecodedFile& f) {
  // The head and its hd_ parts share one frame, so their meshes can be joined without a transform.
  hero_gen::Surface s;
  for (const DecodedPart& p : f.parts) {
    if (p.name == "head" || p.name.rfind("hd_", 0) == 0) s.add(kit_mesh(p));
  }
  return s;
}

TEST(BakedFiles, AnchorsAgreeWithTheMeshes) {
  // Each depth anchor is tied to one x, y spot on the head; the stored number must match the front
  // surface found there.
  struct Probe {
    const char* anchor;
    double x, y;
  };
  const Probe probes[] = {{"eye_z", 0.27, 0.03},
                          {"brow_z", 0.28, 0.31},
                          {"mouth_z", 0, -0.34},
                          {"goggle_z", 0.25, 0.43},
                          {"bandage_z", 0.45, -0.04}};
  for (const FileCase& fc : FILE_CASES) {
    SCOPED_TRACE(fc.file);
    const DecodedFile& f = built_file(fc.file);
    const Json a = engine::obj_of(f.doc, "anchors");
    hero_gen::Surface head = head_surface(f);
    for (const Probe& pr : probes) {
      auto z = head.front_z(pr.x, pr.y);
      ASSERT_TRUE(z) << pr.anchor;
      EXPECT_NEAR(a[pr.anchor].get<double>(), *z, 0.01) << pr.anchor;
    }
    // The ray starts on the head's axis at the given height and runs along +x, so the x of the
    // outermost hit is the half width there. The two heights are 0.42 and -0.36.
    for (auto [key, y] : {std::pair{"head_rx_042", 0.42}, std::pair{"head_rx_m036", -0.36}}) {
      auto hit = head.outer({0, y, 0}, {1, 0, 0});
      ASSERT_TRUE(hit);
      EXPECT_NEAR(a[key].get<double>(), hit->first.x, 0.01) << key;
    }
    hero_gen::Surface body;
    body.add(kit_mesh(*f.find("body")));
    // A separate belly can lie in front of the body, so it has to be part of the surface that the
    // chest depths are measured on.
    if (const DecodedPart* belly = f.find("belly")) body.add(kit_mesh(*belly));
    // A miss is compared as -1 instead of reading an empty result.
    EXPECT_NEAR(a["chest_z"].get<double>(), body.front_z(0, 0.88).value_or(-1), 0.01);
    Json ys = a["front_y"], zs = a["front_z"];
    for (size_t i = 0; i < ys.size(); ++i) {
      EXPECT_NEAR(zs[i].get<double>(), body.front_z(0, ys[i].get<double>()).value_or(-1), 0.01);
    }
    if (fc.hero_class) {
      Json brow = a["cp21c_r1_brow"];
      // With the tolerance, the brow may lie from 0 to 0.02 in front of this depth.
      double z = head.front_z(brow[0].get<double>(), brow[1].get<double>()).value_or(-1);
      // The brow sits on the head, just in front of it.
      EXPECT_NEAR(brow[2].get<double>(), z + 0.01, 0.01);
    }
  }
}

engine::AABB bounds_at_rest(const DecodedFile& f, const std::vector<std::string>& parts, bool cat) {
  engine::AABB box;
  // The box starts at the first vertex and not at the origin. Otherwise points at y = 2 and y = 3
  // would give a box reaching down to 0.
  bool first = true;
  for (const std::string& name : parts) {
    const DecodedPart* p = f.find(name);
    // Missing parts are passed over, so callers may list optional ones such as the ear tips.
    if (!p) continue;
    engine::Transform3D xf = rest_transform(f, name, cat);
    for (const engine::Vec3& v : p->positions) {
      engine::Vec3 w = xf.xform(v);
      if (first)
        box = engine::AABB(w, {});
      else
        box = box.expanded(w);
      first = false;
    }
  }
  return box;
}

TEST(BakedFiles, HeroStandsOnTheGroundAboutTwoAndAHalfUnitsTall) {
  for (const FileCase& fc : FILE_CASES) {
    SCOPED_TRACE(fc.file);
    const DecodedFile& f = built_file(fc.file);
    bool cat = std::string(fc.species) == "cat";
    for (const auto& feet :
         {std::vector<std::string>{"footL", "footR"}, std::vector<std::string>{"soleL", "soleR"}}) {
      // Bare feet and shoe soles are measured apart, because each pair has to reach the ground by
      // itself.
      engine::AABB b = bounds_at_rest(f, feet, cat);
      EXPECT_NEAR(b.position.y, 0.0, 0.012) << feet[0];
    }
    engine::AABB head = bounds_at_rest(f, {"head"}, cat);
    // The top of the head may lie between 2.33 and 2.57.
    EXPECT_NEAR(head.end().y, 2.45, 0.12);
    // Big head: wider than the body.
    engine::AABB body = bounds_at_rest(f, {"body"}, cat);
    EXPECT_GT(head.size.x, body.size.x * 1.6);
    EXPECT_GT(body.position.y, 0.15);
    engine::AABB ears = bounds_at_rest(f, {"earL", "earR", "earTipL", "earTipR"}, cat);
    EXPECT_GT(ears.end().y, head.end().y - 0.35);
    EXPECT_LT(ears.end().y, 3.6);
  }
}

// Smallest distance between the vertices of two parts placed at rest.
double gap(const DecodedFile& f, const std::string& a, const std::string& b, bool cat) {
  const DecodedPart *pa = f.find(a), *pb = f.find(b);
  // A missing part gives a huge distance, so a pair whose second part is absent fails the limit
  // instead of passing unnoticed.
  if (!pa || !pb) return 1e9;
  engine::Transform3D xa = rest_transform(f, a, cat), xb = rest_transform(f, b, cat);
  // The second part is placed once, up front, since its points are compared with each sampled
  // point of the first.
  std::vector<engine::Vec3> wb;
  for (const auto& v : pb->positions) wb.push_back(xb.xform(v));
  double best = 1e9;
  // Every third vertex of the first part is sampled to save time. The result can therefore be
  // larger than the true smallest distance, never smaller, and swapping the parts can change it.
  for (size_t i = 0; i < pa->positions.size(); i += 3) {
    engine::Vec3 w = xa.xform(pa->positions[i]);
    for (const auto& q : wb) best = std::min(best, w.distance_to(q));
  }
  return best;
}

TEST(BakedFiles, PartsMeetTheirNeighboursAtRest) {
  struct Pair {
    const char* a;
    const char* b;
  };
  const Pair pairs[] = {{"head", "body"},    {"armL", "body"},  {"armR", "body"},
                        {"footL", "body"},   {"footR", "body"}, {"legL", "shoeL"},
                        {"tail", "body"},    {"earL", "head"},  {"earR", "head"},
                        {"earTipL", "earL"}, {"shirt", "body"}, {"shorts", "body"},
                        {"sleeveL", "armL"}, {"pantL", "legL"}, {"hd_nose", "hd_muzzle"}};
  for (const FileCase& fc : FILE_CASES) {
    SCOPED_TRACE(fc.file);
    const DecodedFile& f = built_file(fc.file);
    bool cat = std::string(fc.species) == "cat";
    for (const Pair& p : pairs) {
      // Only the first part of a pair is optional, as with earTipL, which some files lack.
      if (!f.find(p.a)) continue;
      EXPECT_LT(gap(f, p.a, p.b, cat), 0.06) << p.a << " - " << p.b;
    }
  }
}

}  // namespace
}  // namespace hero_test
