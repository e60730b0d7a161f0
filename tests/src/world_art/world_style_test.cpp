// The style table: rows, clamping, label lookups and the kind vocabulary.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/world_art/world_style.hpp"

namespace tumblo {
namespace {

// Pins sample rows of the style table field by field, so a shifted row or swapped columns show up
// under the world number they belong to. An empty water kind is a valid value and marks a dry
// world, as in rows 12 and 30.
TEST(WorldStyle, RowsCarryTheirWorldsArtDirection) {
  struct Case {
    int world;
    const char* sky_top;
    bool night;
    const char* celestial;
    const char* landmark;
    const char* props;
    const char* water;
    const char* ground;
  };
  const Case cases[] = {
      {1, "0d1838", true, "moon", "ruin_arch", "pillar", "waterfall", "3b5a5a"},
      {4, "2a0c0c", false, "none", "volcano", "basalt", "lava", "3a1f1a"},
      {12, "0e4f6e", false, "rays", "coral_castle", "coral", "", "d9b48a"},
      {25, "081a33", true, "moon_big", "jelly_moon", "kelp", "sea_night", "1d3d5a"},
      {28, "0b1b33", true, "aurora", "ice_arch", "ice", "ice_sea", "cfe8f2"},
      {30, "3a4f8a", false, "sun_crown", "crown_castle", "banner", "", "f4ce87"},
  };
  for (const Case& c : cases) {
    // Row lookups take the world number counted from 1, while `STYLES` is indexed from 0.
    const WorldStyleRow& r = WorldStyle::get_style(c.world);
    EXPECT_EQ(r.sky[0], c.sky_top) << c.world;
    EXPECT_EQ(r.night, c.night) << c.world;
    EXPECT_EQ(r.celestial, c.celestial) << c.world;
    EXPECT_EQ(r.landmark, c.landmark) << c.world;
    EXPECT_EQ(r.props, c.props) << c.world;
    EXPECT_EQ(r.water, c.water) << c.world;
    EXPECT_EQ(r.ground, c.ground) << c.world;
  }
}

TEST(WorldStyle, GetStyleClampsTheWorldNumber) {
  // Comparing addresses shows that the lookup hands out the table's own row, not a copy. Numbers
  // below 1 land on index 0 and numbers above 30 on index 29.
  for (int w : {0, -5, 1}) EXPECT_EQ(&WorldStyle::get_style(w), &WorldStyle::STYLES[0]) << w;
  for (int w : {30, 99}) EXPECT_EQ(&WorldStyle::get_style(w), &WorldStyle::STYLES[29]) << w;
}

TEST(WorldStyle, DistinctKindCountsAndTheDryWorlds) {
  // Sets drop repeats, so their sizes count distinct kinds. Thirty landmarks and thirty props mean
  // that no two worlds share either, and reusing one in a new row fails here.
  std::set<std::string> far, mid, landmark, props, fx, water;
  std::set<int> dry;
  for (int w = 1; w <= 30; ++w) {
    const WorldStyleRow& r = WorldStyle::get_style(w);
    far.insert(r.far);
    mid.insert(r.mid);
    landmark.insert(r.landmark);
    props.insert(r.props);
    fx.insert(r.fx);
    // Dry worlds are kept out of `water`, or the empty string would count as an eleventh kind.
    // With eighteen dry worlds, the other twelve share ten kinds.
    if (r.water.empty())
      dry.insert(w);
    else
      water.insert(r.water);
  }
  EXPECT_EQ(far.size(), 18u);
  EXPECT_EQ(mid.size(), 24u);
  EXPECT_EQ(landmark.size(), 30u);
  EXPECT_EQ(props.size(), 30u);
  EXPECT_EQ(fx.size(), 18u);
  EXPECT_EQ(water.size(), 10u);
  EXPECT_EQ(dry, (std::set<int>{2, 3, 6, 9, 10, 11, 12, 13, 14, 15, 17, 18, 20, 21, 22, 26, 27, 30}));
  std::set<int> night;
  for (int w = 1; w <= 30; ++w)
    if (WorldStyle::get_style(w).night) night.insert(w);
  EXPECT_EQ(night, (std::set<int>{1, 3, 10, 15, 18, 25, 28}));
}

TEST(WorldStyle, LabelsInTableOrderAndMissingIds) {
  EXPECT_EQ(WorldStyle::mechanic_label("crumbling_tiles"), "Lantai batu runtuh");
  EXPECT_EQ(WorldStyle::mechanic_label("finale_portals"), "Portal antarsegmen");
  EXPECT_EQ(WorldStyle::hazard_label("moon_shadows"), "Bayangan rembulan");
  EXPECT_EQ(WorldStyle::hazard_label("master_gauntlet"), "Master gauntlet");
  // Lookups by id don't notice a reordering, so these two positions pin the table order; a row
  // inserted ahead of them shifts the index and fails.
  EXPECT_EQ(WorldStyle::MECHANIC_LABEL[13].first, "ice_slides");
  EXPECT_EQ(WorldStyle::HAZARD_LABEL[26].second, "Pilar runtuh");
  // An unknown id gives an empty label and not the id itself, so a caller that needs visible text
  // has to handle the empty case.
  EXPECT_EQ(WorldStyle::mechanic_label("no_such_thing"), "");
  EXPECT_EQ(WorldStyle::hazard_label(""), "");
}

}  // namespace
}  // namespace tumblo
