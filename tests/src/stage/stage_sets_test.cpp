// Stage sets: rebuild queueing, grades, seeds, detail levels, exclusion zones, the sign layout,
// shadows and the animated props.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/scene_tree.hpp"
#include "src/stage/hero_stage.hpp"
#include "src/stage/village_props.hpp"

namespace tumblo {
namespace {

// Counts the node itself as well as its whole subtree. The name must match exactly, so "Tree"
// leaves out the "Pine" nodes and callers that want both add two counts.
int count_named(const engine::Node& n, std::string_view name) {
  int c = n.name() == name;
  for (const auto& ch : n.children()) c += count_named(*ch, name);
  return c;
}

// Depth first, parent before children. Nodes that are no mesh are still descended into, so meshes
// nested in plain group nodes reach fn too.
void each_mesh(const engine::Node& n, const std::function<void(const engine::MeshInstance3D&)>& fn) {
  if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(&n)) fn(*mi);
  for (const auto& c : n.children()) each_mesh(*c, fn);
}

// The tree owns the props that make() returns, so the raw pointers are good only as long as the
// SetWorld lives.
struct SetWorld {
  engine::SceneTree tree;
  SetWorld() { tree.use_fake_clock(); }
  // The setters run before add_child because entering the tree builds the set at once. Set
  // afterwards, the same values would queue a second build and leave the default set standing
  // until the end of a frame.
  VillageProps* make(std::string variant = "village", int detail = 2, int seed = 12, int grade = 0) {
    auto p = std::make_unique<VillageProps>();
    p->set_variant(std::move(variant));
    p->set_detail(detail);
    p->set_layout_seed(seed);
    p->set_visual_grade(grade);
    return tree.root()->add_child(std::move(p));
  }
};

TEST(VillageProps, ChangesInOneFrameRebuildOnceAtItsEnd) {
  SetWorld w;
  VillageProps* p = w.make();
  EXPECT_EQ(p->rebuild_count(), 1);  // entering the tree builds once
  p->set_detail(1);
  p->set_visual_grade(3);
  p->set_layout_seed(99);
  // Setters only mark the set as stale, so the count stays at 1 until a frame has run, and the
  // three changes then share one rebuild.
  EXPECT_EQ(p->rebuild_count(), 1);
  w.tree.advance(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(p->rebuild_count(), 2);
  // About six further frames show that the queue was emptied by the rebuild and does not fire
  // again.
  w.tree.advance(0.1, 1.0 / 60);
  EXPECT_EQ(p->rebuild_count(), 2);
  // Unchanged values queue nothing.
  p->set_detail(1);
  p->set_visual_grade(3);
  w.tree.advance(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(p->rebuild_count(), 2);
  // Grades are clamped to 0 to 4, so 7 reads back as 4 and -2 as 0. The clamped value is readable
  // at once, before any rebuild.
  p->set_visual_grade(7);
  EXPECT_EQ(p->visual_grade(), 4);
  p->set_visual_grade(-2);
  EXPECT_EQ(p->visual_grade(), 0);
}

TEST(VillageProps, PremiumDecorationCount) {
  SetWorld w;
  VillageProps* p = w.make();
  // For a base of 40 the grades add 0, 6, 10, 16 and 20, so the top grade gives half as many
  // again.
  const int want[] = {40, 46, 50, 56, 60};
  for (int g = 0; g <= 4; ++g) {
    p->set_visual_grade(g);
    EXPECT_EQ(p->premium_decoration_count(40), want[g]) << g;
  }
}

TEST(VillageProps, SeedsDecideTheLayout) {
  SetWorld w;
  // All three sets stand in one tree, so equal output for seed 12 also shows that a build takes
  // nothing from the sets built before it.
  const auto a = w.make("village", 2, 12)->describe();
  const auto b = w.make("village", 2, 12)->describe();
  const auto c = w.make("village", 2, 13)->describe();
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // The houses, the windmill and the fence stay where they are.
  auto fixed = [](const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    // rfind with position 0 tests for a prefix only, so each kept line starts with one of the
    // three fixed names.
    for (const auto& l : lines)
      if (l.rfind("Walls", 0) == 0 || l.rfind("Tower", 0) == 0 || l.rfind("FencePost", 0) == 0)
        out.push_back(l);
    return out;
  };
  EXPECT_EQ(fixed(a), fixed(c));
  // Two empty lists would compare equal, so this keeps the check above from passing on nothing.
  EXPECT_FALSE(fixed(a).empty());
}

TEST(VillageProps, DetailLevelsGrowTheVillage) {
  // The trees column adds up both kinds: at detail 2 its 8 are 6 "Tree" nodes and 2 "Pine" nodes.
  struct Case {
    int detail;
    int houses, trees, clouds, fence, ponds, grass, butterflies, signs;
  } cases[] = {{0, 2, 4, 2, 0, 0, 0, 0, 0}, {1, 3, 6, 5, 9, 1, 0, 0, 1}, {2, 4, 8, 5, 9, 1, 1, 3, 1}};
  SetWorld w;
  for (const Case& c : cases) {
    // Earlier villages stay in the tree, but the counts start at this set's own node and do not
    // see them.
    VillageProps* p = w.make("village", c.detail);
    EXPECT_EQ(count_named(*p, "House"), c.houses) << c.detail;
    EXPECT_EQ(count_named(*p, "Tree") + count_named(*p, "Pine"), c.trees) << c.detail;
    EXPECT_EQ(count_named(*p, "Pine"), c.detail == 0 ? 1 : 2) << c.detail;
    EXPECT_EQ(int(p->clouds.size()), c.clouds) << c.detail;
    EXPECT_EQ(count_named(*p, "FencePost"), c.fence) << c.detail;
    EXPECT_EQ(count_named(*p, "Pond"), c.ponds) << c.detail;
    EXPECT_EQ(count_named(*p, "Grass"), c.grass) << c.detail;
    EXPECT_EQ(int(p->flyers.size()), c.butterflies) << c.detail;
    EXPECT_EQ(count_named(*p, "Signpost"), c.signs) << c.detail;
    EXPECT_EQ(p->spinners.size(), 1u);
    if (c.detail == 2) {
      auto* grass = p->find_as<engine::MultiMeshInstance3D>("Grass");
      ASSERT_NE(grass, nullptr);
      // The grass column says 1 because all tufts share a single multimesh node; their number is
      // the instance count.
      EXPECT_EQ(grass->multimesh->instance_count(), 420u);
      for (const auto& t : grass->multimesh->transforms)
        EXPECT_GE(std::hypot(t.origin.x, t.origin.z), 1.9 - 1e-9);
      EXPECT_EQ(count_named(*p, "Balloon"), 3);
    }
    // No prop casts a shadow; at detail 0 none uses a detail texture.
    each_mesh(*p, [&](const engine::MeshInstance3D& m) {
      EXPECT_FALSE(m.cast_shadow);
      // Blob shadows are left out here because blob_shadow() gives its mesh a texture for the soft
      // edge.
      if (c.detail == 0 && m.name() != "BlobShadow") {
        EXPECT_EQ(m.material_override->albedo_texture, nullptr) << m.name();
      }
    });
  }
}

TEST(VillageProps, StonesAndBushesKeepClearOfSquarePathAndPond) {
  for (int seed = 1; seed <= 25; ++seed)
    for (int detail = 0; detail <= 2; ++detail) {
      // A new world for each of the 75 seed and detail pairs, so a failure concerns one layout
      // alone.
      SetWorld w;
      VillageProps* p = w.make("village", detail, seed);
      // Only direct children are checked, whose positions are in the set's own space. Distances
      // run to a prop's origin, not to its edge.
      for (const auto& ch : p->children()) {
        auto* m = dynamic_cast<engine::MeshInstance3D*>(ch.get());
        if (!m || (m->name() != "Rock" && m->name() != "Bush")) continue;
        const engine::Vec3 q = m->position;
        // Three zones are kept free: a circle of radius 2.4 around the origin, a strip 2.4 wide
        // that starts at z 1.5, and a circle of radius 2.2 around x -6.8, z 1.2. The last one also
        // holds at detail 0, where no pond is built.
        EXPECT_GE(std::hypot(q.x, q.z), 2.4) << seed;
        EXPECT_FALSE(std::abs(q.x) < 1.2 && q.z > 1.5) << seed;
        EXPECT_GE(std::hypot(q.x + 6.8, q.z - 1.2), 2.2) << seed << " detail " << detail;
      }
    }
}

TEST(VillageProps, StudioAndPodiums) {
  SetWorld w;
  // Unlike the village, the studio has the same props at each detail level.
  for (int detail = 0; detail <= 2; ++detail) {
    VillageProps* s = w.make("studio", detail);
    EXPECT_EQ(count_named(*s, "Tree"), 2);
    EXPECT_EQ(count_named(*s, "Bush"), 2);
    EXPECT_EQ(count_named(*s, "Mushroom"), 2);
    EXPECT_EQ(count_named(*s, "Heart"), 10);
    EXPECT_EQ(count_named(*s, "Backdrop"), 1);
  }
  VillageProps* pod = w.make("podium");
  EXPECT_EQ(pod->child_count(), 2);
  EXPECT_TRUE(pod->blobs.empty());
  VillageProps* v3 = w.make("podium_v3");
  EXPECT_EQ(v3->bulbs.size(), 14u);
  EXPECT_EQ(v3->blobs.size(), 1u);
  EXPECT_EQ(count_named(*v3, "Board"), 4);
  EXPECT_EQ(count_named(*v3, "Toe"), 4);
  VillageProps* other = w.make("moon");
  EXPECT_EQ(count_named(*other, "Windmill"), 1);  // unknown variants build the village
}

TEST(VillageProps, BulbsRunAroundTheRim) {
  for (bool calm : {false, true}) {
    SetWorld w;
    VillageProps* p = w.make("podium_v3");
    p->animate(0.5, calm);
    // Calm mode slows the clock to 0.35 of real time, so half a second counts as 0.175.
    const double c = calm ? 0.5 * 0.35 : 0.5;
    EXPECT_NEAR(p->clock(), c, 1e-12);
    const engine::Color dim = engine::Color::hex("ffa726"), bright = engine::Color::hex("fffde8");
    for (int i = 0; i < 14; ++i) {
      // Each bulb lags the one before by 0.9 radians, which makes the light travel. At clock 0.5
      // bulb 0 has u = 0.5 + 0.5 * sin(2), about 0.95, and is nearly at its bright colour.
      const double u = 0.5 + 0.5 * std::sin(4 * c - 0.9 * i);
      // Green is compared because red is ff in both colours and would match whatever u is.
      EXPECT_NEAR(p->bulbs[size_t(i)]->albedo.g, dim.lerp(bright, u).g, 1e-9) << i;
    }
  }
}

TEST(VillageProps, ShadowsToggleWithoutARebuild) {
  SetWorld w;
  VillageProps* p = w.make("village", 2);
  ASSERT_GT(p->blobs.size(), 5u);
  const int builds = p->rebuild_count();
  p->set_shadows(false);
  for (auto* b : p->blobs) EXPECT_FALSE(b->visible);
  // rebuild() acts at once and fills blobs anew, so the list is read again below instead of
  // keeping the earlier pointers. The hidden state has to be carried over to the new meshes.
  p->rebuild();
  ASSERT_GT(p->blobs.size(), 5u);
  for (auto* b : p->blobs) EXPECT_FALSE(b->visible);  // rebuilt, still hidden
  EXPECT_EQ(p->rebuild_count(), builds + 1);
}

TEST(VillageProps, AnimationMovesTheProps) {
  SetWorld w;
  VillageProps* p = w.make("village", 2);
  const double cloud_x = p->clouds[0]->position.x;
  p->animate(1.0, false);
  // The condition covers the whole sum: a cloud drifts 0.35 per second and starts again at -28
  // once it would pass 28.
  EXPECT_NEAR(p->clouds[0]->position.x, cloud_x + 0.35 > 28 ? -28 : cloud_x + 0.35, 1e-9);
  EXPECT_NEAR(p->spinners[0].node->rotation.z, -0.9, 1e-9);
  EXPECT_NEAR(p->swayers[0].node->rotation.z, 0.035 * std::sin(1.3 + p->swayers[0].phase), 1e-12);
  // Each flag is 0.7 radians ahead of the one before it, so index 3 adds 2.1 to the phase.
  EXPECT_NEAR(p->flags[3].node->rotation.x, 0.22 * std::sin(2.6 + 0.7 * 3), 1e-12);
  const auto& f = p->flyers[1];
  EXPECT_NEAR(f.node->position.y, 1.4 + 0.4 * std::sin(1.7 + 2.1), 1e-12);
  // 27.9 + 0.35 is 28.25, past the limit, so the cloud lands on -28 exactly and the excess is
  // dropped.
  p->clouds[0]->position.x = 27.9;
  p->animate(1.0, true);  // clouds drift at full speed under reduced motion too
  EXPECT_EQ(p->clouds[0]->position.x, -28);
  // Calm spinners turn 0.25 per second instead of 0.9. This is a rate of its own, as the 0.35
  // clock factor would give 0.315.
  EXPECT_NEAR(p->spinners[0].node->rotation.z, -0.9 - 0.25, 1e-9);
}

TEST(VillageProps, SignLayout) {
  struct Case {
    double text_px, line_px;
    // The pixel size is the smaller of two limits, 0.32 / line_px for the height and 1.292 /
    // text_px for the width, where 1.292 is 0.76 of the widest board, 1.7. With 200 by 80 the
    // height gives 0.004 and the width 0.00646, so the text is 0.8 wide and the board 0.8 / 0.76,
    // about 1.05.
    double pixel, text_w, board_w;
  } cases[] = {
      {200, 80, 0.004, 0.8, 0.8 / 0.76},          // height-bound
      {1000, 80, 1.292 / 1000, 1.292, 1.7},       // width-bound, the widest board
      {0, 80, 0, 0, 1.7},                         // no text: no division by zero
      {300, 0, 0, 0, 1.7},
  };
  for (const Case& c : cases) {
    const auto l = VillageProps::sign_layout(c.text_px, c.line_px);
    EXPECT_NEAR(l.pixel_size, c.pixel, 1e-12);
    EXPECT_NEAR(l.text_w, c.text_w, 1e-12);
    EXPECT_NEAR(l.board_w, c.board_w, 1e-12);
    EXPECT_LE(l.board_w, 1.7);
    if (l.pixel_size > 0) {
      EXPECT_LE(l.text_w, 0.76 * l.board_w + 1e-12);
      EXPECT_LE(c.line_px * l.pixel_size, 0.64 * 0.5 + 1e-12);
    }
  }
  // On the real font the sign carries its label.
  SetWorld w;
  VillageProps* p = w.make("village", 1);
  ASSERT_NE(p->sign_label, nullptr);
  EXPECT_EQ(p->sign_label->text, "TUMBLO");
  EXPECT_LE(p->sign_label->meta("board_w")->get<double>(), 1.7);
  // Without the font: the widest board and no label.
  auto q = std::make_unique<VillageProps>();
  // The path has to be set before add_child, since the build on entering the tree decides whether
  // there is a label. Detail 1 is needed because detail 0 has no sign.
  q->font_path = "/nonexistent/font.ttf";
  q->set_detail(1);
  VillageProps* none = w.tree.root()->add_child(std::move(q));
  EXPECT_EQ(none->sign_label, nullptr);
  auto* board = none->find("Signpost")->find_as<engine::MeshInstance3D>("Board");
  ASSERT_NE(board, nullptr);
  EXPECT_DOUBLE_EQ(board->scale.x, 1.7);
}

TEST(VillageProps, MaterialsAreCachedPerColourKindAndRoughness) {
  SetWorld w;
  VillageProps* p = w.make("podium", 1);
  auto a = p->mat("ff0000", "wood");
  // Equal arguments give back the same object, so a change made to one prop's material shows on
  // each prop that shares it.
  EXPECT_EQ(p->mat("ff0000", "wood"), a);
  EXPECT_NE(p->mat("ff0000", "wood", 0.5), a);
  EXPECT_NE(p->mat("ff0000"), a);
  EXPECT_NEAR(a->specular, 0.25, 1e-12);
  p->set_visual_grade(2);
  // The grade affects the materials, 0.25 specular at grade 0 and 0.3 at grade 2, so a rebuild
  // must not reuse the cached ones.
  p->rebuild();
  auto b = p->mat("ff0000", "wood");
  EXPECT_NE(b, a);  // the cache starts afresh
  EXPECT_NEAR(b->specular, 0.3, 1e-12);
  if (b->albedo_texture) {
    EXPECT_TRUE(b->uv1_triplanar);
    EXPECT_EQ(b->filter, engine::TextureFilter::LinearMipmapAnisotropic);
    EXPECT_NEAR(b->uv1_scale.x, 0.9, 1e-12);
    EXPECT_GT(b->albedo.r, 0.99);
  }
  auto shadow = VillageProps::blob_shadow(1.0, 0.5);
  EXPECT_NEAR(shadow->material_override->albedo.a, 0.5, 1e-12);
  // The shadow is a see-through quad; writing depth would let its transparent corners hide what is
  // drawn behind them later.
  EXPECT_FALSE(shadow->material_override->depth_write);
  const auto& tex = *shadow->material_override->albedo_texture;
  EXPECT_EQ(tex.width, 64);
  // Clear in the corner and nearly solid in the middle: the texture gives the round shape, while
  // the strength of 0.5 sits in the albedo alpha.
  EXPECT_LT(tex.get_pixel(0, 0).a, 0.01);
  EXPECT_GT(tex.get_pixel(32, 32).a, 0.9);
}

}  // namespace
}  // namespace tumblo
