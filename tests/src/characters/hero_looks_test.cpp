// Outfit slots, classic costumes, hero looks, wings and accessories.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "src/characters/animal_model.hpp"
#include "src/characters/hero_models.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using engine::Json;
using engine::Vec3;

constexpr double PI = std::numbers::pi;

// Visits the node itself and then its children, depth first, so a search may start at the whole
// model, at one limb or at the orbit node.
void each_mesh(const engine::Node& n, const std::function<void(const engine::MeshInstance3D&)>& f) {
  if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(&n)) f(*mi);
  for (const auto& c : n.children()) each_mesh(*c, f);
}

// Albedo colours of every visible piece with a material of its own.
std::set<std::string> colours(const engine::Node& model) {
  // A set keeps no counts, so it tells whether a colour is there and not how many pieces have it.
  // The painted colours of a baked part are in its vertices, not in an albedo, so such parts are
  // looked for by node name instead.
  std::set<std::string> out;
  each_mesh(model, [&](const engine::MeshInstance3D& mi) {
    if (mi.material_override && mi.is_visible_in_tree())
      out.insert(mi.material_override->albedo.to_hex());
  });
  return out;
}

// Counts exact names in the whole subtree, the starting node included.
int count_named(const engine::Node& n, std::string_view name) {
  int c = n.name() == name ? 1 : 0;
  for (const auto& ch : n.children()) c += count_named(*ch, name);
  return c;
}

// One outfit and the colours it must and must not leave on the model. The colours are written as
// to_hex gives them, six lower-case digits, because they are compared as text.
struct SlotCase {
  const char* label;
  int skin;
  const char* outfit;
  std::vector<const char*> present, absent;
};

TEST(OutfitSlots, ClassicDefaultsAndEquippedItems) {
  test::SwitchGuard guard;
  AnimalModel::legacy_models = true;  // the primitive head: pieces at the ordinary numbers
  // Several rows pair an item with the default it replaces, so a piece built on top of the old one
  // would show up as an absent colour. Values the builder does not know go different ways by slot:
  // unknown wings become angel wings, an unknown body becomes the hoodie, and an unknown hat
  // builds nothing.
  const SlotCase cases[] = {
      {"dino cat keeps its default hat", 4, R"({"hat":"none"})", {"76a15f", "648e75"}, {}},
      {"crown replaces the dino spikes", 4, R"({"hat":"crown"})", {"dfad47", "648e75"}, {"76a15f"}},
      {"pirate patch and strap", 5, "{}", {"293c4d", "b48c64", "354557", "f5ead0"}, {"c69363"}},
      {"round glasses replace the patch", 5, R"({"glasses":"round"})", {"c69363"}, {"293c4d"}},
      {"space cat rocket pack", 7, "{}", {"8ba1ab", "bbcaca", "d1dee1", "cbd7d7"}, {"a87950"}},
      {"adventure pack has no boosters",
       7,
       R"({"backpack":"adventure"})",
       {"a87950"},
       {"8ba1ab", "bbcaca"}},
      {"gamer pack is plain", 0, R"({"backpack":"gamer"})", {"8ba1ab"}, {"bbcaca", "a87950"}},
      {"heart glasses pink rims", 0, R"({"glasses":"heart"})", {"c78293", "b48c64"}, {"293c4d"}},
      {"bat cat horns and wings", 9, "{}", {"915c79", "3d1e4d", "8c3b7a", "d96299"}, {}},
      {"angel cat halo and wings", 10, "{}", {"f9dc7e", "fffaf0", "ffe599"}, {}},
      {"unknown wings are angel wings", 0, R"({"wings":"dragon"})", {"fffaf0"}, {"3d1e4d"}},
      {"fairy wings", 1, R"({"wings":"fairy"})", {"7df9ff", "c98bff", "fff3a1"}, {"fffaf0"}},
      {"phoenix wings", 1, R"({"wings":"phoenix"})", {"ff5e36", "fff07c", "ffcf4a"}, {}},
      {"headphones cat", 11, "{}", {"364e68", "7dc8b1", "648e75"}, {}},
      {"samurai cat", 12, "{}", {"c19751", "617689", "b36268"}, {}},
      {"unknown body takes the hoodie colour", 0, R"({"body":"tuxedo"})", {"648e75"}, {}},
      {"royal cloak", 0, R"({"body":"royal"})", {"b27372"}, {"dfcf9f"}},
      {"flower pin", 0, R"({"head":"flower"})", {"de9e9b", "f3d784"}, {}},
      {"wizard hat", 0, R"({"hat":"wizard"})", {"555389", "7772af", "f6d37b"}, {}},
      {"unknown hat builds nothing", 0, R"({"hat":"sombrero"})", {}, {"555389", "354557"}},
  };
  for (const SlotCase& c : cases) {
    // A root for each row; colours sees only the subtree of the model it is given.
    engine::Node3D root;
    auto* m = test::built(root, c.skin, *engine::parse_json(c.outfit));
    const std::set<std::string> got = colours(*m);
    for (const char* col : c.present) EXPECT_TRUE(got.count(col)) << c.label << ": no " << col;
    for (const char* col : c.absent) EXPECT_FALSE(got.count(col)) << c.label << ": has " << col;
  }
}

TEST(OutfitSlots, ChoiceFallsBackToTheDefault) {
  engine::Node3D root;
  // Holds each kind of value in turn: "none", a real choice, a key that is no slot, and a number
  // where a text belongs.
  auto* m = test::built(root, 5, *engine::parse_json(R"({"hat":"none","glasses":"round","x":3,
                                                         "head":7})"));
  // "none" counts as no choice, so the default passed in is used. It cannot take a default hat
  // off.
  EXPECT_EQ(m->choice("hat", "pirate"), "pirate");
  EXPECT_EQ(m->choice("glasses", "eyepatch"), "round");
  // Without a second argument the default is "none".
  EXPECT_EQ(m->choice("wings"), "none");
  EXPECT_EQ(m->choice("head", "headband"), "headband");  // not a text: absent
  // default_for takes its answer from the skin and not from the outfit, which has round glasses
  // here.
  EXPECT_EQ(m->default_for("glasses"), "eyepatch");
  EXPECT_EQ(m->default_for("body"), "none");
  EXPECT_EQ(m->_body_choice(), "none");
}

TEST(OutfitSlots, TwoDimensionalSlotsAndHeroesWithNothingEquipped) {
  test::SwitchGuard guard;
  AnimalModel::legacy_models = true;
  engine::Node3D a, b;
  auto* plain = test::built(a, 3, Json::object());
  auto* trail = test::built(b, 3, *engine::parse_json(R"({"trail":"stars","jump_fx":"puff"})"));
  // A trail and a jump effect are not worn, so equipping them must add no coloured piece to the
  // model.
  EXPECT_EQ(colours(*plain), colours(*trail));
  EXPECT_TRUE(colours(*plain).count("344557"));  // the ninja mask without a sculpted face
  // Every slot colour stays away from a hero with nothing equipped.
  const char* slot_colours[] = {"555389", "dfad47", "354557", "4f9391", "76a15f", "d1dee1",
                                "648e75", "6e658f", "293c4d", "c69363", "364e68", "b36268",
                                "de9e9b", "fffaf0", "3d1e4d", "a87950", "8ba1ab"};
  // The first skin of each hero block, still with legacy_models on, so a stray classic piece would
  // show as an albedo colour.
  for (int skin : {24, 30, 36, 42, 48}) {
    engine::Node3D root;
    const auto got = colours(*test::built(root, skin, Json::object()));
    for (const char* col : slot_colours) EXPECT_FALSE(got.count(col)) << skin << " " << col;
  }
}

TEST(OutfitSlots, FrogHatFitOnlyWithAHatAndASculptedHead) {
  test::SwitchGuard guard;
  AnimalModel::legacy_models = true;
  engine::Node3D root;
  auto* frog = test::built(root, 22, *engine::parse_json(R"({"hat":"crown"})"));
  // The hat is there but the sculpted head is not, and one without the other must not call for the
  // fitted hat.
  EXPECT_FALSE(frog->_fitted_frog());
  EXPECT_EQ(count_named(*frog, "FrogHatFit"), 0);
}

TEST(Wings, FeatherTipsAndMembraneTriangles) {
  engine::Node3D root;
  auto* m = test::built(root, 0, Json::object());
  struct Case {
    double k;
    int side;
    Vec3 tip;
  } cases[] = {
      {0, 1, {0, 1, 0}}, {PI / 2, 1, {1, 0, 0}}, {PI / 2, -1, {-1, 0, 0}}, {PI, 1, {0, -1, 0}}};
  // _feather answers the tip of the feather. The angle k runs from straight up towards the given
  // side: for length 1 the tip is (side * sin k, cos k, 0), so pi/2 with side -1 points along -x.
  for (const Case& c : cases) {
    const Vec3 tip = m->_feather(m->rig, {0, 0, 0}, 1, 0.2, c.k, c.side, "ffffff");
    EXPECT_TRUE(tip.is_equal_approx(c.tip, 1e-9)) << c.k << " " << c.side;
  }
  // A membrane of n corners is filled with n - 2 triangles: one for three points, three for five.
  auto* tri = m->membrane(m->rig, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, "8c3b7a");
  auto* five = m->membrane(m->rig, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5, 1.5, 0}, {0, 1, 0}},
                           "8c3b7a", 0.15);
  EXPECT_EQ(tri->mesh->surface_arrays(0).triangle_count(), 1u);
  EXPECT_EQ(five->mesh->surface_arrays(0).triangle_count(), 3u);
  EXPECT_NE(tri->mesh, five->mesh);
  // The sheet is flat, so all its normals are +z; it shows from behind only because culling is
  // off.
  for (Vec3 n : five->mesh->surface_arrays(0).normals) EXPECT_EQ(n, Vec3(0, 0, 1));
  EXPECT_EQ(five->material_override->cull, engine::CullMode::Disabled);
  auto* bar = m->bone(m->rig, {0, 0, 0}, {0.3, 0.4, 0.2}, 0.05, "3d1e4d");
  // The bar lies midway between its two ends and turns about z only. Its length is measured in the
  // xy plane, sqrt(0.09 + 0.16) = 0.5; with the 0.2 of depth it would be about 0.54.
  EXPECT_NEAR(bar->rotation.z, std::atan2(0.4, 0.3), 1e-12);
  EXPECT_TRUE(bar->position.is_equal_approx({0.15, 0.2, 0.1}, 1e-12));
  EXPECT_NEAR(bar->mesh->aabb().size.x, 0.5, 1e-9);
}

TEST(Wings, PivotsOnlyWithWings) {
  test::SwitchGuard guard;
  AnimalModel::legacy_models = true;
  struct Case {
    int skin;
    const char* outfit;
    size_t pivots;
  } cases[] = {{9, "{}", 2}, {10, "{}", 2}, {0, "{}", 0}, {1, R"({"wings":"fairy"})", 2}};
  for (const Case& c : cases) {
    engine::Node3D root;
    auto* m = test::built(root, c.skin, *engine::parse_json(c.outfit));
    // An ASSERT, because the loop below indexes the pivots by the expected number.
    ASSERT_EQ(m->wing_pivots.size(), c.pivots) << c.skin;
    for (size_t i = 0; i < c.pivots; ++i) {
      // Pivot 0 is on the -x side and pivot 1 mirrors it.
      const double s = i == 0 ? -1 : 1;
      EXPECT_TRUE(m->wing_pivots[i]->position.is_equal_approx({s * 0.34, 0.96, -0.32}, 1e-9));
      EXPECT_GT(m->wing_pivots[i]->child_count(), 0);
    }
    m->pose(0.5, "run");  // flaps without a fault, with or without pivots
  }
}

// Hero looks on the primitive body ("--legacy-models") and on the baked files.
TEST(HeroLooks, DispatchRules) {
  // Each row sets its own legacy_models, as the same look is built from coloured primitives on one
  // path and from named baked parts on the other.
  test::SwitchGuard guard;
  struct Case {
    const char* label;
    int skin;
    bool legacy;
    const char* outfit;
    // Albedo colours, which find the primitive pieces.
    std::vector<const char*> present, absent;
    // Node names, which find the baked parts and the pieces that are given a name.
    std::vector<const char*> named, unnamed;
  };
  // An equipped item replaces only the part of the look in its own slot: the wizard hat removes
  // the cap, and the cape costume removes the jersey and its sleeves but not the shorts.
  const Case cases[] = {
      {"25 with the wizard hat has no backwards cap",
       25,
       true,
       R"({"hat":"wizard"})",
       {"555389"},
       {"26324f"},
       {},
       {}},
      {"25 wears its cap", 25, true, "{}", {"26324f", "1fb5a5"}, {}, {}, {}},
      {"24 with the cape costume: no jersey, shorts and stripes stay",
       24,
       false,
       R"({"body":"cape"})",
       {"6e658f"},
       {},
       {"shorts", "shortsStripe"},
       {"shirt", "sleeveL"}},
      {"34 robe: no trousers", 34, true, "{}", {"f4eee2", "7a5bc7"}, {}, {}, {}},
      {"42 primitive: scarf and cape", 42, true, "{}", {"d63a3a"}, {}, {}, {}},
      {"24 base file: baked jersey shorts and stripes",
       24,
       false,
       "{}",
       {},
       {},
       {"shirt", "shorts", "shortsStripe", "CheekBandage"},
       {"SignatureScarf"}},
      {"29 base file: the hood, no folded hood",
       29,
       false,
       "{}",
       {"47f0ff"},
       {},
       {"pocket", "visor", "fx_orbit"},
       {}},
      {"27 box hat on the baked parcel",
       27,
       false,
       "{}",
       {},
       {},
       {"parcel", "parcelFlaps", "parcelTape", "cape", "pantL", "pantR", "vestPanels"},
       {}},
  };
  for (const Case& c : cases) {
    AnimalModel::legacy_models = c.legacy;
    engine::Node3D root;
    auto* m = test::built(root, c.skin, *engine::parse_json(c.outfit));
    const auto got = colours(*m);
    for (const char* col : c.present) EXPECT_TRUE(got.count(col)) << c.label << ": no " << col;
    for (const char* col : c.absent) EXPECT_FALSE(got.count(col)) << c.label << ": has " << col;
    // More than zero rather than one, since a name may occur several times in the subtree.
    for (const char* n : c.named) EXPECT_GT(count_named(*m, n), 0) << c.label << ": no " << n;
    for (const char* n : c.unnamed) EXPECT_EQ(count_named(*m, n), 0) << c.label << ": has " << n;
  }
}

TEST(HeroLooks, HoodHidesTheBakedEars) {
  test::SwitchGuard guard;
  engine::Node3D root;
  auto* m = test::built(root, 29, Json::object());
  // Both must hold first: without baked parts the hood rule does not apply, and with no ears the
  // loop would pass without checking anything.
  ASSERT_TRUE(m->v126);
  ASSERT_FALSE(m->ears.empty());
  for (engine::Node3D* e : m->ears) EXPECT_FALSE(e->visible);
  // The first model is already built, so changing the switch here affects only the second.
  AnimalModel::legacy_models = true;
  engine::Node3D root2;
  auto* p = test::built(root2, 29, Json::object());
  for (engine::Node3D* e : p->ears) EXPECT_TRUE(e->visible);  // primitive ears stay
}

// These pieces come from the hero classes, so the models are made with make_model instead of
// test::built.
TEST(HeroLooks, SignaturePiecesOfTheCommonGrades) {
  test::SwitchGuard guard;
  struct Case {
    const char* label;
    int skin;
    const char* outfit;
    std::vector<const char*> named, unnamed;
    std::vector<const char*> absent_colours;
  };
  // The rows follow what makes a signature piece give way: the cape costume takes the scarf, a hat
  // takes the headband, wings take the cape, and glasses take the aviator cap.
  const Case cases[] = {
      {"Dizo 24 unclothed with scarf and pads",
       24,
       "{}",
       {"SignatureScarf", "SignaturePawPads"},
       {"shirt"},
       {}},
      {"Dizo 24 in the cape costume loses the scarf",
       24,
       R"({"body":"cape"})",
       {"SignaturePawPads"},
       {"SignatureScarf"},
       {}},
      {"Momo 30 plaster and headband",
       30,
       "{}",
       {"SignatureBandage", "SignatureHeadband", "SignaturePawPads"},
       {"CheekBandage"},
       {}},
      {"Momo 30 with a hat: no headband, no bandana",
       30,
       R"({"hat":"cap"})",
       {"SignatureBandage"},
       {"SignatureHeadband"},
       {}},
      {"Pao 36 pads", 36, "{}", {"SignaturePawPads"}, {"SignatureScarf"}, {}},
      {"Kiko 42 signature scarf and cape", 42, "{}", {"SignatureScarf", "cape"}, {}, {}},
      {"Kiko 42 with wings drops the cape",
       42,
       R"({"wings":"bat"})",
       {"SignatureScarf"},
       {"cape"},
       {}},
      {"Boba 48 aviator cap, no goggles", 48, "{}", {"SignatureAviator"}, {}, {"5fd6e6"}},
      {"Boba 48 with glasses: neither",
       48,
       R"({"glasses":"round"})",
       {},
       {"SignatureAviator"},
       {"5fd6e6"}},
  };
  for (const Case& c : cases) {
    engine::Node3D root;
    std::unique_ptr<AnimalModel> owned = make_model(c.skin);
    // root owns the model from here on; m only points to it.
    AnimalModel* m = root.add_child(std::move(owned));
    m->build(c.skin, *engine::parse_json(c.outfit));
    // True even for rows that lose a piece: the outfit decides which pieces are built, not whether
    // the class has a signature.
    EXPECT_TRUE(m->_has_signature()) << c.label;
    for (const char* n : c.named) EXPECT_GT(count_named(*m, n), 0) << c.label << ": no " << n;
    for (const char* n : c.unnamed) EXPECT_EQ(count_named(*m, n), 0) << c.label << ": has " << n;
    const auto got = colours(*m);
    for (const char* col : c.absent_colours) EXPECT_FALSE(got.count(col)) << c.label << " " << col;
  }
  // Skin 42 on its base file has no signature: the look's scarf and cape are both built.
  engine::Node3D root;
  auto* base = test::built(root, 42, Json::object());
  EXPECT_FALSE(base->_has_signature());
  EXPECT_GT(count_named(*base, "cape"), 0);
}

TEST(HeroLooks, AccessoriesOrbitAndColourFallbacks) {
  test::SwitchGuard guard;
  AnimalModel::legacy_models = true;
  engine::Node3D root;
  auto* m41 = test::built(root, 41, Json::object());
  ASSERT_NE(m41->fx_node, nullptr);
  // The orbit pieces before the static batching, on a model without an orbit.
  auto* m1 = test::built(root, 1, Json::object());
  ASSERT_EQ(m1->fx_node, nullptr);
  // An entry is a kind followed by up to two colours. "cubes" needs an orbit node, and this model
  // has none, so the call has to make one.
  m1->_chaos_extra(*engine::parse_json(R"(["cubes","ff9ee2","c7a8ff"])"));
  ASSERT_NE(m1->fx_node, nullptr);
  ASSERT_EQ(m1->fx_node->child_count(), 10);
  // The heights climb by 0.37 for four pieces, then start again 0.08 higher: 0.45 to 1.56, 0.53 to
  // 1.64, then 0.61 and 0.98.
  const double heights[] = {0.45, 0.82, 1.19, 1.56, 0.53, 0.9, 1.27, 1.64, 0.61, 0.98};
  for (int i = 0; i < 10; ++i) {
    auto* piece = dynamic_cast<engine::MeshInstance3D*>(m1->fx_node->children()[i].get());
    ASSERT_TRUE(piece);
    EXPECT_NEAR(piece->position.y, heights[i], 1e-9) << i;
    // The two colours alternate, the first one on even pieces.
    EXPECT_EQ(piece->material_override->albedo.to_hex(), i % 2 ? "c7a8ff" : "ff9ee2");
    EXPECT_TRUE(piece->material_override->emission_enabled);
  }
  EXPECT_TRUE(colours(*m41).count("2b2d36"));  // ink blots
  EXPECT_TRUE(colours(*m41->fx_node).count("c7a8ff"));
  // Skin 53: lava on body, head and arms, the glowing marshmallow, the flames orbit.
  auto* m53 = test::built(root, 53, Json::object());
  ASSERT_NE(m53->fx_node, nullptr);
  // The check sits in a callback that may never meet the colour, so the flag is needed to prove
  // the piece was found at all.
  bool marshmallow = false;
  each_mesh(*m53->arms[1], [&](const engine::MeshInstance3D& mi) {
    if (mi.material_override->albedo.to_hex() == "ffd9a8") {
      marshmallow = true;
      EXPECT_NEAR(mi.material_override->emission_energy, 0.35, 1e-12);
    }
  });
  EXPECT_TRUE(marshmallow);
  EXPECT_FALSE(colours(*m53).count("fff7ee"));  // the entry's colour is replaced
  for (engine::Node3D* part : {m53->rig, m53->head, m53->arms[0], m53->arms[1]}) {
    // Looks at direct children only, so lava on the head or an arm cannot stand in for lava on the
    // rig they hang from.
    bool lava = false;
    for (const auto& c : part->children())
      if (auto* mi = dynamic_cast<engine::MeshInstance3D*>(c.get()))
        lava =
            lava || (mi->material_override && mi->material_override->albedo.to_hex() == "ff7a1a");
    EXPECT_TRUE(lava) << part->name();
  }
  // Entries without colours and colour 2 falling back to colour 1.
  auto* m0 = test::built(root, 0, Json::object());
  // Counted before the call, because the rig already holds the model's other parts.
  const int before = m0->rig->child_count();
  m0->_chaos_extra(*engine::parse_json(R"(["belt","6a3fb0"])"));
  // The belt adds two pieces, and the last child is the buckle. It would take the second colour;
  // the entry has only one, so it uses the first.
  ASSERT_EQ(m0->rig->child_count(), before + 2);
  auto* buckle = dynamic_cast<engine::MeshInstance3D*>(m0->rig->children().back().get());
  EXPECT_EQ(buckle->material_override->albedo.to_hex(), "6a3fb0");
  EXPECT_TRUE(buckle->material_override->emission_enabled);
  m0->_chaos_extra(*engine::parse_json(R"(["bowtie"])"));
  // With no colours in the entry, the piece is white.
  auto* knot = dynamic_cast<engine::MeshInstance3D*>(m0->rig->children().back().get());
  EXPECT_EQ(knot->material_override->albedo.to_hex(), "ffffff");
  // Rig and head together, since body pieces and hats hang from different nodes. An unknown kind,
  // an empty entry and an unknown hat must all leave the sum as it was.
  const int kids = m0->rig->child_count() + m0->head->child_count();
  m0->_chaos_extra(*engine::parse_json(R"(["jetpack","ff0000"])"));
  m0->_chaos_extra(Json::array());
  m0->_chaos_hat("fez", "ff0000", "00ff00");
  EXPECT_EQ(m0->rig->child_count() + m0->head->child_count(), kids);
}

TEST(HeroLooks, BandageStripsOrTheBakedLayer) {
  test::SwitchGuard guard;
  engine::Node3D root;
  auto* baked = test::built(root, 24, Json::object());
  // The plaster is either one baked layer or a few coloured strips, never both. Both models hang
  // from one root, so each search starts at a model's own head.
  EXPECT_EQ(count_named(*baked->head, "CheekBandage"), 1);
  EXPECT_FALSE(colours(*baked).count("f7e1c0"));
  AnimalModel::legacy_models = true;
  auto* prim = test::built(root, 24, Json::object());
  EXPECT_EQ(count_named(*prim->head, "CheekBandage"), 0);
  EXPECT_TRUE(colours(*prim->head).count("f7e1c0"));
}

}  // namespace
}  // namespace tumblo
