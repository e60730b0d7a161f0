// The lobby's hero in its tallest outfit stays whole inside its stage and the view: the hero's
// drawn box (its mesh vertices through the stage camera) lies inside the stage control at every size.
// A picture per size lands in test-output/fit/.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/io/image.hpp"
#include "src/data/catalog.hpp"
#include "src/stage/menu_stage_view.hpp"
#include "src/ui/lobby_screen.hpp"
#include "tests/src/app/screen_rig.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Rect2;
using engine::Vec2;
using engine::Vec3;

// Calls `f` with every vertex of every shown mesh under `n`, in world space.
template <class F>
void each_vertex(const engine::Node* n, const F& f) {
  if (const auto* n3 = dynamic_cast<const engine::Node3D*>(n); n3 && !n3->visible) return;
  if (const auto* m = dynamic_cast<const engine::MeshInstance3D*>(n); m && m->mesh) {
    const engine::Transform3D t = m->global_transform();
    for (int i = 0; i < m->mesh->surface_count(); ++i)
      for (const Vec3& p : m->mesh->surface_arrays(i).positions) f(t.xform(p));
  }
  for (const auto& c : n->children()) each_vertex(c.get(), f);
}

// Highest world point of the hero's meshes (m).
double hero_top(const HeroActor* hero) {
  double top = -std::numeric_limits<double>::infinity();
  each_vertex(hero, [&](const Vec3& p) { top = std::max(top, p.y); });
  return top;
}

// The hero's drawn box in units of the view.
Rect2 hero_on_screen(MenuStageView* s) {
  const Rect2 box = s->view()->hero_box();
  return Rect2(s->view()->global_rect().position + box.position, box.size);
}

// The stage's hero with `outfit` after it settled.
void dress(MenuStage* stage, const Json& outfit, ScreenRig& r) {
  stage->show_skin(stage->skin(), outfit);
  r.frames(0.2);
}

// The tallest item of every 3D slot on the lobby's hero, measured on the hero itself.
Json tallest_outfit(ScreenRig& r, MenuStageView* stage) {
  Json outfit = Json::object();
  for (const char* slot : {"hat", "body", "glasses", "head", "wings", "backpack"}) {
    double best = -std::numeric_limits<double>::infinity();
    std::string tallest = "none";
    for (const CatalogItem& item : Catalog::items_for_slot(slot)) {
      dress(stage, Json{{slot, item.id}}, r);
      const double top = hero_top(stage->view()->hero());
      if (top > best + 1e-6) {
        best = top;
        tallest = item.id;
      }
    }
    if (tallest != "none") outfit[slot] = tallest;
  }
  return outfit;
}

struct HeadroomSize {
  const char* name;
  Vec2 window;  // px
};

class LobbyHeroHeadroom : public ::testing::TestWithParam<HeadroomSize> {};

TEST_P(LobbyHeroHeadroom, TallestOutfitInsideTheStageAndTheView) {
  const HeadroomSize& size = GetParam();
  ScreenRig r(size.window, {}, true);
  r.to_lobby();
  r.host->set_wipe(0);
  auto* lobby = dynamic_cast<LobbyScreen*>(r.router().current());
  ASSERT_NE(lobby, nullptr);
  auto* stage = dynamic_cast<MenuStageView*>(lobby->stage());
  if (!stage) GTEST_SKIP() << "no 3D stage on this machine";
  ASSERT_TRUE(stage->has_hero());

  const Json outfit = tallest_outfit(r, stage);
  // The tall hats stand well above the bare head.
  ASSERT_TRUE(outfit.contains("hat"));
  EXPECT_EQ(outfit["hat"], "wizard");
  dress(stage, Json::object(), r);
  const double bare = hero_top(stage->view()->hero());
  r.game().data()["outfit"] = outfit;
  dress(stage, outfit, r);
  EXPECT_GT(hero_top(stage->view()->hero()), bare + 0.5);

  const Rect2 view(Vec2(), r.gui->visible_size());
  // Over a few seconds of idling and waving the whole hero stays inside.
  Rect2 reach = hero_on_screen(stage);
  for (int i = 0; i < 30; ++i) {
    r.frames(0.1);
    reach = reach.merge(hero_on_screen(stage));
  }
  r.gui->update_layout();
  const Rect2 box = stage->view()->global_rect();
  SCOPED_TRACE(std::string("hero reach ") + std::to_string(reach.position.x) + "," +
               std::to_string(reach.position.y) + " to " + std::to_string(reach.end().x) + "," +
               std::to_string(reach.end().y) + "; stage " + std::to_string(box.position.x) + "," +
               std::to_string(box.position.y) + " to " + std::to_string(box.end().x) + "," +
               std::to_string(box.end().y));
  EXPECT_GE(reach.position.y, box.position.y) << "the hero's top is cut by the stage at " << size.name;
  EXPECT_GE(reach.position.y, view.position.y) << "the hero's top is off the view at " << size.name;
  EXPECT_GE(reach.position.x, std::max(box.position.x, view.position.x)) << size.name;
  EXPECT_LE(reach.end().x, std::min(box.end().x, view.end().x)) << size.name;
  EXPECT_LE(reach.end().y, std::min(box.end().y, view.end().y)) << size.name;
  // The hero stays large: at least a third of the stage's height.
  EXPECT_GT(reach.size.y, box.size.y / 3) << size.name;
  // The hat's tip stays clear of the arena banner (upright, the banner sits above the stage).
  auto* banner = dynamic_cast<engine::Control*>(lobby->find("ArenaBanner"));
  ASSERT_NE(banner, nullptr);
  const Rect2 b = banner->global_rect();
  const bool apart = reach.position.y >= b.end().y || reach.end().x <= b.position.x ||
                     reach.position.x >= b.end().x || reach.end().y <= b.position.y;
  EXPECT_TRUE(apart) << "the hero is drawn under the arena banner at " << size.name;

  if (r.device) {
    EXPECT_TRUE(r.shot(std::string("lobby_tall_hat_") + size.name, "fit"));
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LobbyHeroHeadroom,
                         ::testing::Values(HeadroomSize{"1280x720", {1280, 720}},
                                           HeadroomSize{"960x540", {960, 540}},
                                           HeadroomSize{"1600x720", {1600, 720}},
                                           HeadroomSize{"720x1280", {720, 1280}},
                                           HeadroomSize{"720x1600", {720, 1600}}),
                         [](const ::testing::TestParamInfo<HeadroomSize>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace tumblo::test
