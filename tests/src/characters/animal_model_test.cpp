/*
 * Builds animal models under a throwaway root node and checks the finished tree: pivot positions,
 * mouths, ears, colours, shared caches, mesh batching and the number of visible meshes. Models
 * come from `built`, and most checks then walk the tree with `count_meshes` or `has_colour`, which
 * identify a piece by the hex value of its material override. The tests that set the static
 * `legacy_models` switch declare a SwitchGuard first. The mesh and material caches are static too,
 * so cache checks compare sizes before and after a build instead of expecting exact totals.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene3d/visual_nodes_3d.hpp"
#include "src/characters/animal_model.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using test::built;

// Counts `n` itself as well as all its descendants, whether visible or hidden; a predicate that
// cares about visibility has to ask for it. `n` must not be null, because its children are read
// even when the cast fails.
int count_meshes(const engine::Node* n,
                 const std::function<bool(const engine::MeshInstance3D&)>& pred) {
  int c = 0;
  if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(n); mi && pred(*mi)) ++c;
  for (const auto& ch : n->children()) c += count_meshes(ch.get(), pred);
  return c;
}

// Passes the wanted colour through Color and back, so both sides of the comparison have the same
// hex formatting. Meshes without a material override never match, and hidden meshes do.
bool has_colour(const engine::Node* n, std::string_view hex) {
  const engine::Color want = engine::Color::hex(hex);
  return count_meshes(n, [&](const engine::MeshInstance3D& m) {
           return m.material_override && m.material_override->albedo.to_hex() == want.to_hex();
         }) > 0;
}

// A piece of that colour directly under `n`.
bool has_direct_colour(const engine::Node* n, std::string_view hex) {
  // Looks one level down only. Cream is used for several pieces of a model, so a recursive search
  // from the rig could not tell a belly from, say, a tail tip. The hex is compared as text and
  // must be written exactly as to_hex writes it.
  for (const auto& c : n->children())
    if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(c.get());
        mi && mi->material_override && mi->material_override->albedo.to_hex() == hex)
      return true;
  return false;
}

TEST(AnimalModelBuild, ClampsIdsAndKeepsItsOwnOutfitCopy) {
  engine::Node3D root;
  engine::Json outfit = {{"hat", "none"}};
  struct Case {
    int id, built;
  } cases[] = {{54, 53}, {-5, 0}, {200, 53}, {24, 24}};
  // Ids outside 0 to 53 are clamped to the nearest end: 54 and 200 become 53, and -5 becomes 0.
  for (const Case& c : cases) {
    auto* m = built(root, c.id, outfit);
    EXPECT_EQ(m->skin_id, c.built) << c.id;
    // Changes the caller's outfit after the build. A model that held a reference would now read
    // "changed". The value is put back below so that the next case starts from "none".
    outfit["hat"] = "changed";
    EXPECT_EQ(m->outfit["hat"], "none");
    outfit["hat"] = "none";
  }
}

TEST(AnimalModelBuild, HeadHeightAndScale) {
  engine::Node3D root;
  // Ids 23 and 24 sit on either side of the step in head scale from 1.18 to 1.27; 0 and 53 are the
  // ends of the range.
  for (int id : {0, 17, 23, 24, 42, 53}) {
    auto* m = built(root, id, engine::Json::object());
    const double s = id >= 24 ? 1.27 : 1.18;
    EXPECT_NEAR(m->head->position.y, 1.66, 1e-12) << id;
    EXPECT_NEAR(m->head->position.z, 0.02, 1e-12) << id;
    EXPECT_NEAR(m->head->scale.x, s, 1e-12) << id;
    EXPECT_NEAR(m->head->scale.z, s, 1e-12) << id;
  }
}

TEST(AnimalModelBuild, PivotsStandWhereTheTreeSays) {
  engine::Node3D root;
  auto* m = built<test::PrimitiveHead>(root, 0, engine::Json::object());
  EXPECT_EQ(m->rig->parent(), m);
  // Index 0 is the limb at negative x and index 1 its mirror at positive x, for feet and arms
  // alike.
  EXPECT_NEAR(m->feet[0]->position.x, -0.27, 1e-12);
  EXPECT_NEAR(m->feet[1]->position.x, 0.27, 1e-12);
  EXPECT_NEAR(m->feet[0]->position.y, 0.29, 1e-12);
  EXPECT_NEAR(m->arms[0]->position.x, -0.43, 1e-12);
  EXPECT_NEAR(m->arms[1]->position.y, 0.97, 1e-12);
  EXPECT_NEAR(m->tail->position.x, -0.38, 1e-12);
  EXPECT_NEAR(m->tail->position.z, -0.25, 1e-12);
  EXPECT_EQ(m->head->parent(), m->rig);
}

TEST(AnimalModelBuild, MouthsAndFangs) {
  engine::Node3D root;
  struct Case {
    int id;
    const char* shown;
    bool fang;
    const char* mood;
  } cases[] = {
      {0, "smile", false, "happy"}, {24, "grin", false, "happy"}, {26, "open", false, "happy"},
      {27, "grin", true, "angry"},  {28, "grin", true, "smug"},   {34, "smile", false, "calm"},
      {39, "grin", true, "angry"},  {42, "grin", true, "smug"},
  };
  test::SwitchGuard guard;
  AnimalModel::legacy_models = true;
  for (const Case& c : cases) {
    auto* m = built(root, c.id, engine::Json::object());
    // An assertion that stops the test, since the loop below indexes five entries. The order
    // matters as well as the keys, because `mouths` is a sequence of pairs.
    ASSERT_EQ(m->mouths.size(), 5u) << c.id;
    const char* order[] = {"smile", "grin", "open", "wide", "o"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m->mouths[i].first, order[i]);
    EXPECT_EQ(m->base_mouth, c.shown) << c.id;
    EXPECT_EQ(m->_mouth_now, c.shown) << c.id;
    EXPECT_EQ(m->has_fang, c.fang) << c.id;
    EXPECT_EQ(m->mood, c.mood) << c.id;
    int visible = 0;
    // One visible mouth in total, together with the check that the expected one is visible, proves
    // that the other four are hidden.
    for (auto& [k, n] : m->mouths) visible += n->visible ? 1 : 0;
    EXPECT_EQ(visible, 1) << c.id;
    EXPECT_TRUE(m->mouth(c.shown)->visible);
    // The grin, open and wide family carries a white fang exactly when has_fang.
    for (const char* key : {"grin", "open", "wide"})
      EXPECT_EQ(has_colour(m->mouth(key), "ffffff"), c.fang) << c.id << key;
  }
}

TEST(AnimalModelBuild, SpeciesWithoutMouthSets) {
  engine::Node3D root;
  for (int id : {20, 21, 22}) {
    auto* m = built<test::PrimitiveHead>(root, id, engine::Json::object());
    EXPECT_TRUE(m->mouths.empty()) << id;
  }
  auto* duck = built<test::PrimitiveHead>(root, 20, engine::Json::object());
  // This orange is also the toe colour of a duck, so the search starts at the head and not at the
  // whole model.
  EXPECT_TRUE(has_colour(duck->head, "f39a3b"));
  EXPECT_TRUE(has_colour(duck->head, "e07f2c"));
  EXPECT_EQ(duck->brow_pivots.size(), 2u);
  EXPECT_TRUE(has_colour(duck->rig, "a57da9"));
  auto* frog = built<test::PrimitiveHead>(root, 22, engine::Json::object());
  // The duck has two brow pivots and the frog none, so code that indexes `brow_pivots` has to
  // allow for an empty list.
  EXPECT_TRUE(frog->brow_pivots.empty());
  EXPECT_TRUE(has_colour(frog->head, "3d6b3a"));
}

TEST(AnimalModelBuild, EarCounts) {
  engine::Node3D root;
  struct Case {
    int id;
    // Cat, bunny and fox skins have two ear pivots here; panda, duck, penguin, frog, koala and
    // bear skins have none, so `ears` may be empty.
    size_t ears;
  } cases[] = {{0, 2},  {17, 2}, {18, 0}, {19, 2}, {20, 0},
               {21, 0}, {22, 0}, {23, 0}, {53, 0}, {42, 2}};
  test::SwitchGuard guard;
  AnimalModel::legacy_models = true;
  for (const Case& c : cases) {
    auto* m = built(root, c.id, engine::Json::object());
    EXPECT_EQ(m->ears.size(), c.ears) << c.id;
    EXPECT_TRUE(m->ear_tips.empty());
  }
}

TEST(AnimalModelBuild, ClassicCatOnPrimitives) {
  engine::Node3D root;
  auto* m = built<test::PrimitiveHead>(root, 0, engine::Json::object());
  EXPECT_EQ(m->legacy_face, nullptr);
  EXPECT_EQ(m->v126, nullptr);
  EXPECT_TRUE(has_colour(m->rig, "427e78"));         // collar and scarf
  EXPECT_TRUE(has_colour(m->head, "ba743e"));        // tabby stripes
  EXPECT_TRUE(has_colour(m->head, "a46b40"));        // whiskers
  EXPECT_TRUE(has_colour(m->head, "e6a299"));        // inner ears
  EXPECT_TRUE(has_colour(m->tail, "fff0cd"));        // cream tip of the curl
  EXPECT_TRUE(has_direct_colour(m->rig, "fff0cd"));  // belly (no top)
  EXPECT_EQ(m->mouth("smile")->visible, true);
  // Skin 1 is a cat as well but has no stripes, which shows that the stripe colour belongs to skin
  // 0 and not to the species.
  auto* plain = built<test::PrimitiveHead>(root, 1, engine::Json::object());
  EXPECT_FALSE(has_colour(plain->head, "ba743e"));
  EXPECT_TRUE(has_colour(plain->rig, "a57da9"));
}

TEST(AnimalModelBuild, LookTopsTakeTheBellyAwayAndShoesOrPaws) {
  engine::Node3D root;
  test::SwitchGuard guard;
  AnimalModel::legacy_models = true;
  auto* dressed = built(root, 24, engine::Json::object());  // jersey, shoes e8433f / ffffff
  // A top replaces the belly piece that would otherwise hang directly under the rig. Skin 24 uses
  // the same cream for its toes, so only direct children are examined.
  EXPECT_FALSE(has_direct_colour(dressed->rig, "fff0d8"));
  EXPECT_TRUE(has_colour(dressed->feet[0], "e8433f"));
  EXPECT_TRUE(has_colour(dressed->feet[1], "fbfbf7"));
  auto* bare = built(root, 42, engine::Json::object());  // no top, shoes
  EXPECT_TRUE(has_direct_colour(bare->rig, "fff3e3"));
  auto* robe = built(root, 34, engine::Json::object());  // shoes []: bare paws
  // This off-white was found on the shod foot of skin 24, so its absence marks a bare paw, which
  // shows its cream toe colour instead.
  EXPECT_FALSE(has_colour(robe->feet[0], "fbfbf7"));
  EXPECT_TRUE(has_colour(robe->feet[0], "fff6f6"));
}

TEST(AnimalModelBuild, CachesShareMeshesAndMaterials) {
  engine::Node3D root;
  built<test::PrimitiveHead>(root, 5, engine::Json::object());
  // Sizes are taken after the first build, so whatever earlier tests left in the static caches
  // does not matter; an identical second build must add nothing.
  const size_t mats = AnimalModel::mats.size(), geo = AnimalModel::geometry.size();
  built<test::PrimitiveHead>(root, 5, engine::Json::object());
  EXPECT_EQ(AnimalModel::mats.size(), mats);
  EXPECT_EQ(AnimalModel::geometry.size(), geo);
  AnimalModel m;
  EXPECT_EQ(m.mat("eda34f"), m.mat("eda34f"));
  EXPECT_NE(m.mat("eda34f"), m.mat("eda34f", 0.25));
  // The cache key is the hex followed directly by the number, and the default is written as "0",
  // not "0.0". A change in number formatting would change the keys.
  EXPECT_TRUE(AnimalModel::mats.count("eda34f0"));
  EXPECT_TRUE(AnimalModel::mats.count("eda34f0.25"));
  EXPECT_NE(m.glow("eda34f", 0.55), m.mat("eda34f"));
  EXPECT_EQ(m.glow("eda34f", 0.55, true)->cull, engine::CullMode::Disabled);
  EXPECT_TRUE(m.mat("eda34f")->rim_enabled);
  EXPECT_FALSE(m.mat("eda34f", 0.25)->rim_enabled);
  EXPECT_TRUE(AnimalModel::geometry.count("sphere"));
}

TEST(AnimalModelBuild, BatchingMergesSameMaterialSiblingsOnly) {
  engine::Node3D root;
  auto* m = root.make_child<AnimalModel>();
  // Two spheres share a material and merge, the third differs and stays, and the box under `sub`
  // stays even though its colour matches, because it has another parent.
  auto* bone = m->make_child<engine::Node3D>("bone");
  m->sphere(bone, {0, 0, 0}, {0.5, 0.5, 0.5}, "123456");
  m->sphere(bone, {1, 0, 0}, {0.5, 0.5, 0.5}, "123456");
  m->sphere(bone, {0, 1, 0}, {0.5, 0.5, 0.5}, "654321");
  auto* sub = bone->make_child<engine::Node3D>("sub");
  m->box(sub, {0, 0, 0}, {1, 1, 1}, "123456");
  m->_batch_static_meshes(bone);
  int merged = 0, single = 0;
  for (const auto& c : bone->children()) {
    if (c->name() == "batch") ++merged;
    if (c->name() == "sphere") ++single;
  }
  EXPECT_EQ(merged, 1);
  EXPECT_EQ(single, 1);
  EXPECT_EQ(sub->child_count(), 1);  // a group of one stays
  auto* batch = bone->find_as<engine::MeshInstance3D>("batch");
  ASSERT_NE(batch, nullptr);
  // Spheres 0.5 wide centred at x 0 and 1 reach from -0.25 to 1.25, hence 1.5. The vector passed
  // to `sphere` is therefore a full size, not a radius.
  EXPECT_NEAR(batch->mesh->aabb().size.x, 1.5, 1e-6);
  // An eyeball and its lid skin never merge.
  auto* cat = built<test::PrimitiveHead>(root, 1, engine::Json::object());
  // A merged piece would be gone as a node of its own, so keeping the name "sphere" shows that
  // eyeball and lid skin can still be moved or hidden separately.
  for (size_t i = 0; i < cat->eyeballs.size(); ++i) {
    EXPECT_EQ(cat->eyeballs[i]->name(), "sphere");
    EXPECT_EQ(cat->lids[i].skin->name(), "sphere");
  }
}

TEST(AnimalModelBuild, EveryClassicAndHeroSkinBuildsOnPrimitives) {
  test::SwitchGuard guard;
  AnimalModel::legacy_models = true;
  for (int id = 0; id <= 53; ++id) {
    engine::Node3D root;
    auto* m = built(root, id, engine::Json::object());
    EXPECT_EQ(m->eyes.size(), 2u) << id;
    EXPECT_EQ(m->species, AnimalModel::species_for_skin(id));
    // Counts only what is visible through all its ancestors, so alternatives such as the four
    // unused mouths do not use up the limit of 64.
    const int visible =
        count_meshes(m, [](const engine::MeshInstance3D& mi) { return mi.is_visible_in_tree(); });
    EXPECT_LE(visible, 64) << id;
  }
}

}  // namespace
}  // namespace tumblo
