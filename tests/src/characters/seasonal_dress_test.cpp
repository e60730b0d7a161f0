// Seasonal skins dressed onto built heroes: headpiece, shirt, re-dressing and clearing.

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "engine/scene3d/primitive_meshes.hpp"
#include "src/characters/hero_models.hpp"
#include "src/core/seasonal_visuals.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using engine::Json;

// Adds the node itself to the sum over its children, so the starting node is tested too. The
// predicate runs once per node, parents first, which also lets a caller use it as a plain tree
// walk with side effects.
int count_if(const engine::Node& n, const std::function<bool(const engine::Node&)>& f) {
  int c = f(n) ? 1 : 0;
  for (const auto& ch : n.children()) c += count_if(*ch, f);
  return c;
}

// Searches the whole model rather than just the head, so a leftover root shows up as 2 wherever it
// hangs.
int roots(const AnimalModel& m) {
  return count_if(m, [](const engine::Node& n) { return n.name() == SeasonalVisuals::ROOT_NAME; });
}

// Shirt pieces are told by their meta key, since they may hang from different body parts.
int shirt_pieces(const AnimalModel& m) {
  return count_if(m, [](const engine::Node& n) { return n.has_meta(SeasonalVisuals::BODY_META); });
}

// Builds the ordinary body behind a seasonal id, such as skin 24 for id 54, with an empty outfit.
// The build has to come before attach, because an unbuilt model has no head to dress. The tree
// under root owns the model, so the pointer must not outlive root.
AnimalModel* dressed(engine::Node3D& root, int id) {
  AnimalModel* m = root.add_child(make_model(id));
  m->build(SeasonalVisuals::base_skin(id), Json::object());
  return m;
}

// A stand-in that has a head with a mesh but cannot put on a shirt.
class Shirtless : public engine::Node3D, public HeadHolder {
 public:
  // The sphere gives the head a mesh to measure, which leaves the missing shirt as the reason
  // attach fails.
  Shirtless() : engine::Node3D("Shirtless") {
    _head = make_child<engine::Node3D>("head");
    auto mesh = std::make_shared<engine::ArrayMesh>();
    mesh->add_surface(engine::sphere_arrays(0.5, 1.0, 8, 4));
    _head->make_child<engine::MeshInstance3D>("shell", mesh);
  }
  engine::Node3D* head_node() const override { return _head; }

 private:
  // Not owned: the node belongs to this object's child list and lives as long as it does.
  engine::Node3D* _head;
};

TEST(SeasonalDress, EverySkinGetsItsHeadpieceAndShirt) {
  // The loop below writes a static switch. The guard's destructor restores it even when an ASSERT
  // leaves the test early, so later tests start from the same state.
  test::SwitchGuard guard;
  for (const auto& s : SeasonalVisuals::SKINS) {
    for (bool legacy : {false, true}) {
      // Set before the model is made, so that building and dressing both run under the same
      // setting.
      AnimalModel::legacy_models = legacy;
      engine::Node3D root;
      AnimalModel* m = dressed(root, s.id);
      ASSERT_TRUE(SeasonalVisuals::attach(m, s.id)) << s.id << " legacy " << legacy;
      auto* hp = m->head->get_node_as<engine::Node3D>("SeasonalSkinVisual");
      ASSERT_NE(hp, nullptr);
      EXPECT_EQ(hp->meta("seasonal_skin_id")->get<int>(), s.id);
      EXPECT_GT(hp->child_count(), 2);
      EXPECT_GT(hp->scale.x, 0.5);  // in head widths
      EXPECT_GT(shirt_pieces(*m), 0);
      for (const auto& c : hp->children()) {
        auto* mi = dynamic_cast<engine::MeshInstance3D*>(c.get());
        // Stops here on a piece that is not a mesh, before the pointer is used below.
        ASSERT_TRUE(mi);
        EXPECT_FALSE(mi->cast_shadow);
        EXPECT_NEAR(mi->material_override->roughness, 0.76, 1e-12);
      }
    }
  }
}

TEST(SeasonalDress, RedressingTwiceAndClearing) {
  test::SwitchGuard guard;
  engine::Node3D root;
  AnimalModel* m = dressed(root, 54);
  ASSERT_TRUE(SeasonalVisuals::attach(m, 54));
  // Reference count from the first dressing. Swapping to 56 twice must give the same number, so
  // pieces that piled up would show.
  const int pieces = shirt_pieces(*m);
  ASSERT_TRUE(SeasonalVisuals::attach(m, 56));
  ASSERT_TRUE(SeasonalVisuals::attach(m, 56));
  EXPECT_EQ(roots(*m), 1);
  EXPECT_EQ(shirt_pieces(*m), pieces);
  EXPECT_EQ(m->head->get_node("SeasonalSkinVisual")->meta("seasonal_skin_id")->get<int>(), 56);
  // A non-seasonal id takes the old pieces off and answers false.
  EXPECT_FALSE(SeasonalVisuals::attach(m, 24));
  EXPECT_EQ(roots(*m), 0);
  EXPECT_EQ(shirt_pieces(*m), 0);
  ASSERT_TRUE(SeasonalVisuals::attach(m, 57));
  SeasonalVisuals::clear(m);
  EXPECT_EQ(roots(*m), 0);
  EXPECT_EQ(shirt_pieces(*m), 0);
  // Null is accepted by both calls: clear does nothing and attach answers false.
  SeasonalVisuals::clear(nullptr);
  EXPECT_FALSE(SeasonalVisuals::attach(nullptr, 54));
}

TEST(SeasonalDress, NothingWithoutAVisibleHeadMeshOrAShirt) {
  test::SwitchGuard guard;
  engine::Node3D root;
  AnimalModel* m = dressed(root, 55);
  // Held in a std::function because the lambda calls itself by name, which an auto variable would
  // not allow.
  std::function<void(engine::Node*)> hide = [&](engine::Node* n) {
    if (auto* mi = dynamic_cast<engine::MeshInstance3D*>(n)) mi->visible = false;
    for (const auto& c : n->children()) hide(c.get());
  };
  // The head meshes still exist but are invisible, and attach must refuse them. It must not leave
  // a shirt behind on a model that got no headpiece.
  hide(m->head);
  EXPECT_FALSE(SeasonalVisuals::attach(m, 55));
  EXPECT_EQ(roots(*m), 0);
  EXPECT_EQ(shirt_pieces(*m), 0);
  // Unbuilt: no head.
  AnimalModel* bare = root.add_child(make_model(55));
  EXPECT_FALSE(SeasonalVisuals::attach(bare, 55));
  // A model without a shirt keeps no headpiece either.
  auto* stand_in = root.make_child<Shirtless>();
  // The head alone would do, so a false answer here comes from the shirt, and the headpiece must
  // be gone again afterwards.
  EXPECT_FALSE(SeasonalVisuals::attach(stand_in, 54));
  EXPECT_EQ(stand_in->head_node()->get_node("SeasonalSkinVisual"), nullptr);
}

TEST(SeasonalDress, CrownPointsAndShirtColours) {
  test::SwitchGuard guard;
  engine::Node3D root;
  AnimalModel* m = dressed(root, 62);
  ASSERT_TRUE(SeasonalVisuals::attach(m, 62));
  auto* hp = m->head->get_node_as<engine::Node3D>("SeasonalSkinVisual");
  std::vector<double> rises;
  for (const auto& c : hp->children()) {
    auto* mi = dynamic_cast<engine::MeshInstance3D*>(c.get());
    // The points are picked out by colour alone, so another headpiece part in this colour would
    // change the count. Their heights are kept in child order.
    if (mi->material_override->albedo.to_hex() == "ffc967")
      rises.push_back(mi->mesh->aabb().size.y);
  }
  // Must stop the test on a wrong count, since the loop below indexes five entries.
  ASSERT_EQ(rises.size(), 5u);
  // Symmetric about the middle point, losing 0.1392 per step outwards: 0.56, then 0.4208, then
  // 0.2816.
  const double want[] = {0.2816, 0.4208, 0.56, 0.4208, 0.2816};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(rises[i], want[i], 1e-9) << i;
  // The shirt pieces wear the body colour.
  bool coloured = false;
  // Used as a walk: the count is dropped and the answer comes back through the captured flag. One
  // shirt piece in the expected colour is enough to set it.
  count_if(*m, [&](const engine::Node& n) {
    if (!n.has_meta(SeasonalVisuals::BODY_META)) return false;
    if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(&n))
      coloured = coloured || mi->material_override->albedo.to_hex() == "231945";
    return true;
  });
  EXPECT_TRUE(coloured);
  // The headpiece sits on the top of the head.
  EXPECT_GT(hp->position.y, 0.3);
}

}  // namespace
}  // namespace tumblo
