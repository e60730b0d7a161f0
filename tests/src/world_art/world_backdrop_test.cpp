// The backdrop node: set-up clamping, the layer stack and placement, the particle freeze and
// the particles-only overlay.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/world_art/world_backdrop.hpp"

namespace tumblo {
namespace {

using engine::Vec2;

// Puts a backdrop into a real scene on a fake clock, so time moves only through `tree.advance` and
// the results don't depend on how fast the test runs. The node passed to `add` is owned by the
// viewport, so the returned pointer is good only while this `Tree` lives.
struct Tree {
  engine::SceneTree tree;
  engine::GuiViewport* vp;
  Tree() {
    tree.use_fake_clock();
    vp = tree.root()->make_child<engine::GuiViewport>("Gui");
    vp->set_size(Vec2(1280, 720));
  }
  // Members are set before entry, as callers do.
  WorldBackdrop* add(int world) {
    auto made = std::make_unique<WorldBackdrop>();
    // World 0 means that `setup` is not called at all, which exercises the unset default;
    // `setup(0)` would exercise the clamp instead.
    if (world) made->setup(world);
    made->bake = false;
    auto* b = vp->add_child(std::move(made));
    tree.advance(1.0 / 60);
    return b;
  }
};

TEST(WorldBackdrop, SetupClampsAndUnsetShowsWorld1) {
  WorldBackdrop a, b, c;
  EXPECT_EQ(a.setup(0).world_no(), 1);
  EXPECT_EQ(b.setup(99).world_no(), 30);
  EXPECT_EQ(&c.setup(7), &c);
  Tree t;
  auto* none = t.add(0);
  EXPECT_EQ(none->world_no(), 1);
  EXPECT_EQ(none->style().landmark, "ruin_arch");
  EXPECT_EQ(none->layers().size(), 7u);
  ASSERT_TRUE(none->water());
}

TEST(WorldBackdrop, PlacementByParallaxFactor) {
  Tree t;
  auto* b = t.add(5);
  EXPECT_EQ(b->water() != nullptr, true);
  struct Case {
    double cam;
  };
  for (double cam : {0.0, 1000.0, -777.0, 123456.0}) {
    // The camera's y of 999 must leave every layer at y 0, since only x scrolls.
    b->set_camera(Vec2(cam, 999));
    const double factors[7] = {0, 0.05, 0.1, 0.18, 0.28, 0, 0.46};
    for (size_t i = 0; i < 7; ++i) {
      const BackdropLayer* l = b->layers()[i];
      EXPECT_EQ(l->factor, factors[i]);
      const double x = l->position.x;
      EXPECT_LE(x, 0.0);
      EXPECT_GT(x, -1920.0);
      EXPECT_EQ(l->position.y, 0.0);
      if (!l->tiled) {
        EXPECT_EQ(x, 0.0);
      } else {
        // Offsets wrap into (-1920, 0]. Camera 1000 at factor 0.46 gives -460; camera -777 at 0.05
        // gives +38.85, which the next line turns into -1881.15.
        double expect = -std::fmod(cam * factors[i], 1920.0);
        if (expect > 0) expect -= 1920;
        // A tiny positive offset minus 1920 can round to exactly -1920, which is outside the
        // half-open range, so it goes back to 0.
        if (expect <= -1920) expect += 1920;
        EXPECT_NEAR(x, expect == -0.0 ? 0.0 : expect, 1e-9) << cam << " " << i;
      }
    }
  }
}

TEST(WorldBackdrop, FrozenParticlesAndMovingWater) {
  Tree t;
  auto* b = t.add(25);
  b->set_fx_enabled(false);
  // `auto` drops any reference, so this is a snapshot to compare with after the clock has moved.
  const auto before = b->particles();
  ASSERT_EQ(before.size(), 46u);
  t.tree.advance(1.0);
  ASSERT_EQ(b->particles().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(b->particles()[i].x, before[i].x);
  // Turning the effects off stops the particles but not the node's clock.
  EXPECT_GT(b->time(), 0.9);
  b->set_fx_enabled(true);
  t.tree.advance(0.2);
  EXPECT_NE(b->particles()[0].x, before[0].x);
}

TEST(WorldBackdrop, ParticlesOnlyOverlayAndDryWorlds) {
  Tree t;
  auto made = std::make_unique<WorldBackdrop>();
  made->setup(14);
  // The switches are set before the node enters the tree, so no layers or water are there after
  // the first frame, while the particles still are.
  made->layers_enabled = false;
  made->quality = 1;
  auto* card = t.vp->add_child(std::move(made));
  t.tree.advance(1.0 / 60);
  EXPECT_TRUE(card->layers().empty());
  EXPECT_EQ(card->water(), nullptr);
  EXPECT_EQ(card->particles().size(), 24u);
  auto* dry = t.add(2);
  EXPECT_EQ(dry->water(), nullptr);
  EXPECT_GE(dry->view_w(), 1280);
}

}  // namespace
}  // namespace tumblo
