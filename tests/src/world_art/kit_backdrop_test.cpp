// The kit backdrop's variants, star bake and foreground band; the living props; the dressing
// plan; the kit effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/core/scene_tree.hpp"
#include "engine/render/draw_list.hpp"
#include "kit_fixture.hpp"
#include "src/world_art/kit_backdrop.hpp"
#include "src/world_art/kit_dressing.hpp"
#include "src/world_art/kit_fx.hpp"
#include "src/world_art/kit_living.hpp"

namespace tumblo {
namespace {

using engine::Vec2;

TEST(KitBackdrop, World1VariantsAndHashedPanoramas) {
  const auto v7 = KitBackdrop::variant_for(1, 7);
  EXPECT_EQ(v7.falls, 3);
  EXPECT_DOUBLE_EQ(v7.fog, 0.85);
  EXPECT_EQ(KitBackdrop::variant_for(1, 1).falls, 0);
  EXPECT_TRUE(KitBackdrop::variant_for(1, 10).warm);
  // Stage 0 must give the same zoom as stage 1.
  EXPECT_EQ(KitBackdrop::variant_for(1, 0).sky_zoom, KitBackdrop::variant_for(1, 1).sky_zoom);
  // The seeds are built from world 5 and stage 3, 13 * 5 + 3 = 68 and 7 * 5 + 3 = 38, so the same
  // stage gets the same panorama on each run. h1 sets the zoom, the vertical anchor and the flies;
  // h2 sets the horizontal anchor and the fog.
  const double h1 = WorldKit::_h(13 * 5 + 3, 1), h2 = WorldKit::_h(7 * 5 + 3, 2);
  const auto v = KitBackdrop::variant_for(5, 3);
  EXPECT_DOUBLE_EQ(v.sky_zoom, 1 + 0.08 * h1);
  EXPECT_DOUBLE_EQ(v.sky_anchor.x, 0.3 * h2);
  EXPECT_DOUBLE_EQ(v.sky_anchor.y, 0.1 + 0.35 * h1);
  EXPECT_DOUBLE_EQ(v.fog, 0.25 + 0.4 * h2);
  EXPECT_DOUBLE_EQ(v.flies, 0.7 + 0.6 * h1);
  EXPECT_EQ(v.falls, 0);
  EXPECT_EQ(v.rays, 0);
}

TEST(KitBackdrop, ForegroundBandClamping) {
  struct Case {
    int world;
    double height, band, expect;
  };
  // In world 2 a negative band means the default of 0.58 of the height. Other values are held
  // between 0.4 of the height and 8 px above the bottom: at 720 that is 288 to 712, so 100 rises
  // to 288, 719 drops to 712 and 500 stays. At height 72 the limits are 28.8 and 64, so 30 passes.
  // World 1 answers 420 where world 2 gives 288.
  const Case cases[] = {{1, 720, 100, 420},    {2, 720, -1, 0.58 * 720}, {2, 720, 100, 288},
                        {2, 720, 719, 712},    {2, 720, 500, 500},       {3, 72, 30, 30}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(KitBackdrop::fg_band(c.world, c.height, c.band), c.expect) << c.world << " " << c.band;
}

TEST(KitBackdrop, StarBakePixels) {
  // Each star is x, y and size, with x and y as fractions of the picture. The expected centres fit
  // 2 + 636 * x and 2 + 356 * y cut to whole pixels: star 1 gives 161 and 37.6, hence (161, 37),
  // and star 2 at the origin lands on (2, 2).
  const std::vector<KitBackdrop::Star> stars = {{0.5, 0.5, 1.5}, {0.25, 0.1, 0.8}, {0.0, 0.0, 1.6}};
  const auto pics = KitBackdrop::bake_stars(stars);
  for (const auto& p : pics) {
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 360);
  }
  // Star 0 (big) in picture 0 at (320, 180): white core, 0.55 neighbours, 0.3 two away.
  EXPECT_EQ(pics[0].get_rgba8(320, 180)[3], 255);
  // Alpha is stored in 8 bits, where 0.55 becomes 140 / 255 = 0.549, hence the tolerance.
  EXPECT_NEAR(pics[0].get_pixel(321, 180).a, 0.55, 0.01);
  EXPECT_NEAR(pics[0].get_pixel(320, 179).a, 0.55, 0.01);
  EXPECT_NEAR(pics[0].get_pixel(322, 180).a, 0.3, 0.01);
  // Star 1 (small) in picture 1 at (161, 37): 0.25 neighbours, nothing two away.
  EXPECT_EQ(pics[1].get_rgba8(161, 37)[3], 255);
  EXPECT_NEAR(pics[1].get_pixel(160, 37).a, 0.25, 0.01);
  EXPECT_EQ(pics[1].get_rgba8(163, 37)[3], 0);
  // Star 2 (big, x = 2) in picture 2: no far side pixels that close to the edge.
  EXPECT_EQ(pics[2].get_rgba8(2, 2)[3], 255);
  EXPECT_EQ(pics[2].get_rgba8(4, 2)[3], 0);
}

TEST(KitLiving, KindOfOrder) {
  using M = KitLiving::Motion;
  // Several names contain more than one telling word, so the order of the tests inside kind_of
  // matters. A plain lantern swings, but star_lantern and moon_lantern must be caught as glowing
  // first, and gear_palm must spin.
  const std::map<std::string, M> cases = {
      {"star_lantern", M::GLOW}, {"crystals", M::GLOW},   {"foliage_alt", M::SWAY},
      {"column", M::STILL},      {"pine_tree", M::SWAY},  {"lantern", M::SWING},
      {"moon_lantern", M::GLOW}, {"gear_palm", M::SPIN},  {"flag_banner", M::WAVE},
      {"balloon", M::BOB},       {"boulder", M::STILL},   {"cactus", M::SWAY}};
  for (const auto& [name, kind] : cases) EXPECT_EQ(KitLiving::kind_of(name), kind) << name;
}

TEST(KitLiving, RowsCloudsBirdsAndFish) {
  test::KitFixture fx;
  for (int world : {3, 12, 18}) {
    // Writing the manifest also empties the kit cache, so the next for_world reads this file. The
    // fixture's pictures lie under world 3 only, so worlds 12 and 18 have to load from the
    // manifest alone.
    fx.write_manifest(fx.manifest, world);
    auto kit = WorldKit::for_world(world);
    ASSERT_TRUE(kit);
    KitLiving l;
    l.setup(kit, 2, 2);
    ASSERT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(l.rows[0].items.size(), 8u);
    EXPECT_EQ(l.rows[1].items.size(), 10u);
    if (world == 3) {
      EXPECT_EQ(l.clouds.size(), 8u);
      EXPECT_TRUE(l.birds.empty());  // a night world
    } else {
      EXPECT_TRUE(l.clouds.empty()) << world;
      EXPECT_TRUE(l.birds.empty()) << world;
    }
    EXPECT_EQ(l.fish.size(), world == 12 ? 7u : 0u);
  }
  // The entry is erased from a copy, which leaves the fixture's manifest whole. Without props
  // there are no rows, yet the clouds and birds must still appear.
  engine::Json m = fx.manifest;
  m.erase("props");
  fx.write_manifest(m, 5);
  KitLiving none;
  none.setup(WorldKit::for_world(5), 1, 1);
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(none.clouds.size(), 6u);
  EXPECT_EQ(none.birds.size(), 4u);
}

KitDressing::Level level_of(std::vector<KitDressing::Platform> plats, double finish) {
  KitDressing::Level l;
  l.platforms = std::move(plats);
  l.finish_x = finish;
  return l;
}

TEST(KitDressing, RecipeWeightsAndPicks) {
  test::KitFixture fx;
  KitDressing d;
  // setup can be called again on the same object, and the weights follow the new stage: the 5 sits
  // on the first entry at stage 2 and on the third at stage 3.
  d.setup({}, fx.kit(), 2);
  const auto r2 = d.recipe();
  ASSERT_EQ(r2.size(), 3u);
  EXPECT_EQ(r2[0].second, 5);
  EXPECT_EQ(r2[1].second, 1);
  EXPECT_EQ(r2[2].second, 3);
  d.setup({}, fx.kit(), 3);
  EXPECT_EQ(d.recipe()[0].second, 1);
  EXPECT_EQ(d.recipe()[2].second, 5);
  // The weights add up to 4, so a covers the first quarter, its end included: 0.25 * 4 = 1 still
  // picks a, 0.26 * 4 = 1.04 picks b. A value past the end falls to the last entry.
  const std::vector<KitDressing::Entry> rec = {{"a", 1}, {"b", 3}};
  EXPECT_EQ(KitDressing::pick(rec, 0.0), "a");
  EXPECT_EQ(KitDressing::pick(rec, 0.25), "a");
  EXPECT_EQ(KitDressing::pick(rec, 0.26), "b");
  EXPECT_EQ(KitDressing::pick(rec, 1.5), "b");
}

TEST(KitDressing, SlotsSidesAndBlockedPlaces) {
  test::KitFixture fx;
  // Only flat resting plain platforms of 90 px or more take props; two levels of two platforms
  // add no landmark.
  struct Case {
    KitDressing::Platform p;
    size_t most;
  };
  const Case cases[] = {{{{0, 0}, 150, false, ""}, 1},
                        {{{0, 0}, 260, false, ""}, 2},
                        {{{0, 0}, 300, true, ""}, 0},
                        {{{0, 0}, 300, false, "ice"}, 0},
                        {{{0, 0}, 80, false, ""}, 0}};
  for (const Case& c : cases) {
    // The number of props varies with the stage, so the largest of ten stages is compared. The
    // second platform is only 60 px long and takes none, and the finish at 9000 is far away, so
    // each prop counted belongs to c.p.
    size_t most = 0;
    for (int stage = 1; stage <= 10; ++stage) {
      KitDressing d;
      d.setup(level_of({c.p, {{5000, 0}, 60, false, ""}}, 9000), fx.kit(), stage);
      d.plan();
      most = std::max(most, d.props().size());
    }
    EXPECT_EQ(most, c.most) << c.p.span;
  }
  // A finish right on the platform blocks every slot.
  for (int stage = 1; stage <= 10; ++stage) {
    KitDressing d;
    // With the finish at 9000 this same 150 px platform does take a prop, so the empty plan comes
    // from finish_x = 0.
    d.setup(level_of({{{0, 0}, 150, false, ""}, {{5000, 0}, 60, false, ""}}, 0), fx.kit(), stage);
    d.plan();
    EXPECT_TRUE(d.props().empty());
  }
}

TEST(KitFx, CountsCapAndSilence) {
  KitFx fx;
  struct Case {
    FeedbackEvent e;
    int level;
    size_t n;
  };
  const Case cases[] = {{FeedbackEvent::LAND, 2, 6},       {FeedbackEvent::HIT, 2, 12},
                        {FeedbackEvent::CHECKPOINT, 2, 12}, {FeedbackEvent::CLEAR, 2, 23},
                        {FeedbackEvent::COIN, 1, 5},        {FeedbackEvent::COIN, 2, 7},
                        {FeedbackEvent::JUMP, 2, 0},        {FeedbackEvent::CLEAR, 0, 0}};
  // A new KitFx per case keeps earlier bits out of the count. Level 0 silences even CLEAR, JUMP
  // makes no bits at level 2, and COIN drops from 7 to 5 at level 1.
  for (const Case& c : cases) {
    KitFx f;
    f.spawn({0, 0}, c.e, c.level, false);
    EXPECT_EQ(f.bits().size(), c.n) << static_cast<int>(c.e) << " " << c.level;
  }
  // Five clears ask for 5 * 23 = 115 bits, and the list must end exactly at the cap.
  for (int i = 0; i < 5; ++i) fx.spawn({0, 0}, FeedbackEvent::CLEAR, 2, false);
  EXPECT_EQ(fx.bits().size(), KitFx::MAX_BITS);
  // Reduced motion slows the checkpoint sparks to 0.4 of their speed.
  KitFx calm;
  calm.spawn({0, 0}, FeedbackEvent::CHECKPOINT, 1, true);
  // Upward speed is negative y, hence the sign. The full range of 60 to 120 becomes 24 to 48.
  for (const auto& b : calm.bits()) {
    EXPECT_LE(-b.v.y, 120 * 0.4 + 1e-9);
    EXPECT_GE(-b.v.y, 60 * 0.4 - 1e-9);
  }
  // Bits age and die.
  KitFx f;
  f.spawn({0, 0}, FeedbackEvent::LAND, 1, false);
  // Age adds up over the steps: the four bits are alive at 0.3 s and gone at 0.5 s.
  f.step(0.3);
  EXPECT_EQ(f.bits().size(), 4u);
  f.step(0.2);
  EXPECT_TRUE(f.bits().empty());
}

}  // namespace
}  // namespace tumblo
