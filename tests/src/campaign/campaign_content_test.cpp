/*
 * Checks the campaign's generated content against the rules that keep it playable. One shared
 * Campaign hands out worlds and levels as data, and the tests measure gaps, rises, coins, traps
 * and waiting time against the runner's limits. A stored digest then catches any change in the
 * layouts, including ones that break no rule. Platform positions are in level units and become
 * pixels through Campaign::UNIT, while the reach limits and trap positions are already in pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/math/string_hash.hpp"
#include "src/campaign/campaign.hpp"

namespace tumblo {
namespace {

using engine::Json;

// The runner's jump envelope measured on the controller (px), less a margin.
constexpr double REACH_UP = 124.0 - 20.0;
constexpr double REACH_ACROSS = 245.0 - 25.0;
constexpr double RUN_SPEED = 320.0;     // px/s
constexpr double WAIT_PER_TIMED = 3.0;  // one cycle of the theme
constexpr double RUN_LIMIT = 70.0;      // s, inside the replay's 6,000 frames

// Trap kinds that stand on their platform's top.
// Mechanic kinds whose tiles keep a rhythm the runner may wait for.
const std::set<std::string> RHYTHM = {
    "phase_walls",     "rotating_gears",  "troll_bridges",   "bubble_lifts", "rotating_clouds",
    "lightning_marks", "swinging_cranes", "jellyfish_lifts", "cloud_steps",  "aurora_bridges"};

// These kinds must fit wholly on one platform; other trap kinds skip that check.
const std::set<std::string> STANDING = {"hidden_spike", "bait_coin", "trap_button",
                                        "fake_checkpoint", "mimic_block"};

// The campaign is built once for the whole suite and shared, so tests should only read from it. A
// change made by one test would show up in the next.
class CampaignContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    campaign = new Campaign(engine::Args({"--campaign-save=/nonexistent/x.json"}));
  }
  static void TearDownTestSuite() {
    delete campaign;
    campaign = nullptr;
  }
  static Campaign* campaign;
};
Campaign* CampaignContent::campaign = nullptr;

TEST_F(CampaignContent, CatalogueHasThirtyWorlds) {
  const auto& w = campaign->worlds();
  // Stops the test here on a wrong count, because the fixed index 29 below would otherwise read
  // past the end.
  ASSERT_EQ(w.size(), 30u);
  EXPECT_EQ(w[0].name, "Moonlit Ruins");
  EXPECT_EQ(w[29].name, "Crown of Divividi");
  std::set<std::string> slugs, names;
  for (size_t i = 0; i < w.size(); ++i) {
    EXPECT_EQ(w[i].world_id, static_cast<int>(i + 1));
    // The second part of an insert result is false for a value already present, so this line and
    // the next fail on duplicates.
    EXPECT_TRUE(slugs.insert(w[i].slug).second);
    EXPECT_TRUE(names.insert(w[i].name).second);
    EXPECT_EQ(w[i].accent.size(), 6u);
    EXPECT_EQ(w[i].base.size(), 6u);
    EXPECT_EQ(w[i].light.size(), 6u);
    EXPECT_FALSE(w[i].primary_mechanic.empty());
    EXPECT_LE(std::count(w[i].tagline.begin(), w[i].tagline.end(), '\n'), 1) << "two lines at most";
    const Json theme =
        Campaign::read_json(campaign->root() + "scenes/campaign/worlds/" + w[i].slug + ".json");
    EXPECT_FALSE(engine::str_of(theme, "surface").empty()) << w[i].slug;
  }
}

TEST_F(CampaignContent, OverridesNameExistingLevels) {
  const Json o = Campaign::read_json(campaign->root() + "layout_overrides.json");
  ASSERT_FALSE(o.empty());
  std::set<std::string> keys;
  // Collects the key of every level, so an override entry with a mistyped or outdated id fails
  // instead of silently matching no level.
  for (int n = 1; n <= Campaign::TOTAL; ++n) keys.insert(Campaign::key(n));
  for (const char* list : {"gentle", "blueprint", "traps_light", "traps_off"})
    for (const Json& id : engine::arr_of(o, list))
      EXPECT_TRUE(keys.count(id.get<std::string>())) << id;
}

TEST_F(CampaignContent, EveryLevelIsCrossable) {
  std::set<std::string> names;
  std::set<int64_t> seeds;
  for (int n = 1; n <= Campaign::TOTAL; ++n) {
    const Json lvl = campaign->level(n);
    SCOPED_TRACE(Campaign::key(n));
    ASSERT_FALSE(lvl.empty());
    // Ten levels make a world. Level 10 is the tenth of world 1, level 11 is the first of world 2,
    // and level 300 is the tenth of world 30.
    const int world = 1 + (n - 1) / 10;
    EXPECT_EQ(engine::str_of(lvl, "level_id"), Campaign::key(n));
    EXPECT_EQ(engine::int_of(lvl, "world_id"), world);
    EXPECT_EQ(engine::int_of(lvl, "level_in_world"), 1 + (n - 1) % 10);
    EXPECT_TRUE(names.insert(engine::str_of(lvl, "name")).second) << "unique names";
    EXPECT_TRUE(seeds.insert(engine::int_of(lvl, "random_seed")).second) << "distinct seeds";
    EXPECT_EQ(engine::str_of(lvl, "secondary_hazard"),
              campaign->worlds()[static_cast<size_t>(world - 1)].primary_hazard);

    const Json& p = lvl["platforms"];
    const double U = Campaign::UNIT;
    // Counts the things the runner may have to wait for: moving platforms, timed hazards and
    // encounters. The total feeds the time estimate at the end.
    int timed = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      const bool moving = engine::bool_of(p[i], "moving");
      const double w = engine::num_of(p[i], "width");
      timed += moving;
      if (!moving) {
        // A still platform may not be from 4.0 up to just under 5.1 units wide: 3.9 and 5.1 pass,
        // 4.5 fails. Moving ones are exempt.
        EXPECT_TRUE(w < 4.0 || w >= 5.1) << "still platform " << i << " is " << w << " wide";
      }
      if (i == 0) continue;
      // Left edge of this platform minus right edge of the one before. With centres 10 and 2 and
      // both widths 4, the gap is 8 - 4 = 4 units. Overlapping platforms give a negative gap,
      // which passes.
      const double gap =
          (engine::num_of(p[i], "center_x") - w / 2) -
          (engine::num_of(p[i - 1], "center_x") + engine::num_of(p[i - 1], "width") / 2);
      double rise = engine::num_of(p[i], "height") - engine::num_of(p[i - 1], "height");
      // A moving neighbour at its worst phase.
      if (moving) rise += engine::num_of(p[i], "motion_distance");
      // Worst case is this platform at its highest and the previous one at its lowest. A rise of 1
      // with 0.5 of motion on each side counts as 2.
      if (engine::bool_of(p[i - 1], "moving")) rise += engine::num_of(p[i - 1], "motion_distance");
      EXPECT_LE(gap * U, REACH_ACROSS) << "gap before platform " << i;
      EXPECT_LE(rise * U, REACH_UP) << "rise to platform " << i;
    }
    // Coins hang within a jump of a platform top.
    for (const Json& c : lvl["coin_spawns"]) {
      const double x = engine::num_of(c, "x"), y = engine::num_of(c, "y");
      // The huge start value stays if no platform is near enough sideways, so a stray coin fails
      // the check below.
      double best = 1e9;
      for (const Json& q : p) {
        // A coin may hang up to 3.5 units beyond either end of a platform and still count as
        // reachable from it.
        const double half = engine::num_of(q, "width") / 2 + 3.5;
        if (std::fabs(engine::num_of(q, "center_x") - x) <= half)
          best = std::min(best, std::fabs(y - engine::num_of(q, "height")));
      }
      EXPECT_LE(best * U, REACH_UP) << "coin at " << x;
    }
    // Hazards name their platform by its "index" field, so the spawn's own value is read instead
    // of assuming zero.
    const int first = static_cast<int>(engine::int_of(p[0], "index"));
    const double spawn_right =
        (engine::num_of(p[0], "center_x") + engine::num_of(p[0], "width") / 2) * U;
    for (const Json& h : lvl["hazards"]) {
      EXPECT_NE(engine::int_of(h, "platform_index"), first) << "hazard on the spawn";
      // Spikes stand still; rhythm tiles and timed hazards each cost one wait.
      const std::string kind = engine::str_of(h, "kind");
      // The level's primary mechanic costs a wait only if it is listed in RHYTHM. Any other kind
      // except spikes always costs one.
      if (kind != "spikes" &&
          (kind != engine::str_of(lvl, "primary_mechanic") || RHYTHM.count(kind)))
        ++timed;
    }
    for (const Json& t : lvl["troll_traps"]) {
      EXPECT_GE(engine::num_of(t, "x"), spawn_right) << "trap on the spawn";
      if (!STANDING.count(engine::str_of(t, "kind"))) continue;
      const double x = engine::num_of(t, "x"), tw = engine::num_of(t, "w");
      bool inside = false;
      for (const Json& q : p) {
        const double l = (engine::num_of(q, "center_x") - engine::num_of(q, "width") / 2) * U;
        const double r = (engine::num_of(q, "center_x") + engine::num_of(q, "width") / 2) * U;
        // Both ends must lie on the same platform, so a trap bridging two neighbours fails. The
        // small tolerance absorbs rounding for traps flush with an edge.
        if (x >= l - 1e-6 && x + tw <= r + 1e-6) inside = true;
      }
      EXPECT_TRUE(inside) << engine::str_of(t, "kind") << " at " << x << " overhangs its platform";
    }
    timed += static_cast<int>(lvl["encounters"].size());
    // Running time plus waits. 9600 px take 30 s, and ten waits add 30 s, so 60 s passes; fourteen
    // waits would make 72 s and fail.
    const double run =
        engine::num_of(lvl, "estimated_track_length") * U / RUN_SPEED + timed * WAIT_PER_TIMED;
    EXPECT_LT(run, RUN_LIMIT) << "straight run with waits";
  }
}

// A digest of all levels as they are handed out; TUMBLO_UPDATE_GOLDEN=1 rewrites it.
TEST_F(CampaignContent, LayoutDigestIsStable) {
  // The levels are joined in order, so a swap of two levels changes the digest as well. The byte
  // count stored next to the hash makes a chance match less likely.
  std::string all;
  for (int n = 1; n <= Campaign::TOTAL; ++n) all += engine::dump_json(campaign->level(n)) + "\n";
  const std::string digest =
      std::to_string(engine::string_hash(all)) + " " + std::to_string(all.size()) + "\n";
  const std::string path = std::string(TUMBLO_FIXTURE_DIR) + "/campaign/levels_300.digest";
  // Only the exact value "1" rewrites the stored digest. That run returns without comparing, so it
  // cannot show whether the layouts changed.
  if (const char* up = std::getenv("TUMBLO_UPDATE_GOLDEN"); up && std::string(up) == "1") {
    ASSERT_TRUE(engine::write_file(path, digest));
    return;
  }
  auto expected = engine::read_file(path);
  // Must stop the test when the file is missing, because the next line dereferences the optional.
  ASSERT_TRUE(expected.has_value()) << "missing " << path;
  EXPECT_EQ(digest, *expected) << "the 300 layouts changed";
}

TEST_F(CampaignContent, LevelsOutsideTheCampaignAreEmpty) {
  // Levels count from 1 to 300. A number just outside gives an empty result instead of the nearest
  // level.
  EXPECT_TRUE(campaign->level(0).empty());
  EXPECT_TRUE(campaign->level(301).empty());
  EXPECT_FALSE(campaign->level(300).empty());
}

}  // namespace
}  // namespace tumblo
