/*
 * Checks the two stages that turn a level file into a playable layout: LevelEnricher moves the
 * platforms and what stands on them, then TrapDirector plans traps and encounters on the result.
 * Both draw from the level's seed, so the tests sweep many seeds and check limits, redo the first
 * draw by hand, or compare with stored fixtures. Layouts are in level units, while trap positions
 * are in pixels at 36 to the unit. The planner tests skip the enricher and use planned, which
 * fills in the track length first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/io/files.hpp"
#include "engine/math/rng.hpp"
#include "src/campaign/level_enricher.hpp"
#include "src/campaign/trap_director.hpp"

namespace tumblo {
namespace {

using engine::Json;

std::string fixture(const std::string& name) {
  return std::string(TUMBLO_FIXTURE_DIR) + "/campaign/" + name;
}

// A level of platforms laid left to right, 1.5 units apart, all at height 0.
Json make_level(int world, int stage, int64_t seed, const std::vector<double>& widths,
                std::string id = "X") {
  // Widths of 8, 8 and 8 put the centres at 4, 13.5 and 23, numbers that later tests rely on. The
  // index field counts from 1, as do the checkpoint and hazard references, while the array counts
  // from 0: checkpoint 4 is p[3].
  Json plats = Json::array();
  double x = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    plats.push_back(Json{{"index", i + 1},
                         {"center_x", x + widths[i] / 2},
                         {"width", widths[i]},
                         {"height", 0.0},
                         {"moving", false}});
    x += widths[i] + 1.5;
  }
  return Json{{"level_id", id},
              {"world_id", world},
              {"level_in_world", stage},
              {"random_seed", seed},
              {"primary_mechanic", "m"},
              {"platforms", plats},
              {"hazards", Json::array()},
              {"checkpoint_platform_indices", Json::array()},
              {"coin_spawns", Json::array()}};
}

double right_edge(const Json& p) {
  return engine::num_of(p, "center_x") + engine::num_of(p, "width") / 2;
}
double left_edge(const Json& p) {
  return engine::num_of(p, "center_x") - engine::num_of(p, "width") / 2;
}

TEST(LevelEnricher, Difficulty) {
  struct Case {
    int world, stage;
    double d;
  } cases[] = {
      {1, 1, 0.0}, {1, 10, 0.72}, {30, 1, 0.28}, {30, 10, 1.0}, {15, 5, 0.32 + 14.0 / 29 * 0.28}};
  for (const Case& c : cases)
    EXPECT_NEAR(LevelEnricher::difficulty(Json{{"world_id", c.world}, {"level_in_world", c.stage}}),
                c.d, 1e-12);
  // A level without world and stage counts as the easiest.
  EXPECT_EQ(LevelEnricher::difficulty(Json::object()), 0.0);
}

// The letters of an id tell which lists hold it, except that l is in both trap lists. Blueprint
// beats gentle for the mode. For the intensity, traps_off wins with 0, then traps_light with 0.5,
// then either mode with 0.6, and a level in no list gets 1.
TEST(LevelEnricher, ModesAndIntensities) {
  LevelEnricher e(LayoutOverrides::from_json(Json::parse(
      R"({"gentle":["g","gb","gl","go"],"blueprint":["b","gb"],"traps_light":["gl","l"],"traps_off":["go","l"]})")));
  struct Case {
    const char* id;
    const char* mode;
    double intensity;
  } cases[] = {{"none", "full", 1.0},    {"g", "gentle", 0.6},  {"b", "blueprint", 0.6},
               {"gb", "blueprint", 0.6}, {"gl", "gentle", 0.5}, {"go", "gentle", 0.0},
               {"l", "full", 0.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(e.mode(c.id), c.mode) << c.id;
    EXPECT_EQ(e.trap_intensity(c.id), c.intensity) << c.id;
  }
  // Anything but an object of lists gives empty lists.
  for (const char* bad : {"[]", "3", R"({"gentle":"g"})"}) {
    LevelEnricher b(LayoutOverrides::from_json(Json::parse(bad)));
    EXPECT_EQ(b.mode("g"), "full");
  }
}

// One platform row that isn't an object is enough to hand back the whole level as read, without
// even the layout fields added.
TEST(LevelEnricher, UnusableLevelsComeBackUnchanged) {
  LevelEnricher e;
  Json base = make_level(1, 2, 5, {8, 8, 8});
  Json no_list = base, empty = base, missing = base, odd_row = base;
  no_list["platforms"] = Json::object();
  empty["platforms"] = Json::array();
  missing.erase("platforms");
  odd_row["platforms"].push_back(3);
  for (const Json& in : {Json::object(), Json(Json::array()), no_list, empty, missing, odd_row})
    EXPECT_EQ(e.enrich(in), in);
}

// The same enricher serves all the levels and repeats each call, so random state carried over from
// one level to the next would show up here.
TEST(LevelEnricher, InputUntouchedAndOutputRepeats) {
  LevelEnricher e;
  for (const char* f : {"w01_l01.json", "w16_l04.json", "w30_l10.json"}) {
    const Json in = *engine::read_json(fixture(f));
    const Json copy = in;
    const Json a = e.enrich(in);
    EXPECT_EQ(in, copy) << f;
    EXPECT_EQ(e.enrich(in), a) << f;
    EXPECT_EQ(a["layout_version"], 2);
    EXPECT_EQ(a["layout_mode"], "full");
  }
}

// Compares with a committed fixture; TUMBLO_UPDATE_GOLDEN=1 rewrites it instead.
TEST(LevelEnricher, GoldenFixtures) {
  // One of the three levels is set to gentle, so the stored results cover that mode as well as
  // full.
  LevelEnricher e(LayoutOverrides::from_json(Json::parse(R"({"gentle":["W16-L04"]})")));
  for (const char* f : {"w01_l01", "w16_l04", "w30_l10"}) {
    const Json out = e.enrich(*engine::read_json(fixture(std::string(f) + ".json")));
    const std::string golden = fixture(std::string(f) + ".enriched.json");
    // Only the exact value 1 rewrites the files. Nothing is compared in such a run, so a second
    // run without the variable is needed to test anything.
    if (const char* up = std::getenv("TUMBLO_UPDATE_GOLDEN"); up && std::string(up) == "1") {
      ASSERT_TRUE(engine::write_file(golden, engine::dump_json(out, 1) + "\n"));
      continue;
    }
    auto expected = engine::read_json(golden);
    ASSERT_TRUE(expected.has_value()) << "missing fixture " << golden;
    EXPECT_EQ(out, *expected) << "layout changed for " << f;
  }
}

// The first platform change follows the first draw of the seeded generator in every mode.
TEST(LevelEnricher, FirstStepSnapsTheScaledDraw) {
  LevelEnricher e(LayoutOverrides::from_json(Json::parse(R"({"gentle":["g"],"blueprint":["b"]})")));
  for (int64_t seed = 1; seed <= 40; ++seed) {
    // k is the mode's share of the height change: all of it in full, half in gentle, none in
    // blueprint.
    for (auto [id, k] : {std::pair{"f", 1.0}, {"g", 0.5}, {"b", 0.0}}) {
      Json lvl = make_level(5, 3, seed, {8, 8, 8, 8}, id);
      const double d = LevelEnricher::difficulty(lvl);
      // Repeats the enricher's own seeding and first draw. A new draw placed ahead of the height
      // would shift this result and those that follow.
      engine::Rng rng(static_cast<uint64_t>(seed * 7 + 13));
      const double raw = rng.randf_range(-(1.2 + 1.8 * d), 0.8 + 1.2 * d) * k;
      // Rounds to the nearest half unit, then limits the height to 0 to 4.5. A draw of 1.3 gives
      // floor(2.6 + 0.5) * 0.5 = 1.5. The first platform is at 0, so a clearly negative draw ends
      // at 0 too.
      const double expect = std::clamp(std::floor(raw / 0.5 + 0.5) * 0.5, 0.0, 4.5);
      EXPECT_DOUBLE_EQ(engine::num_of(e.enrich(lvl)["platforms"][1], "height"), expect)
          << seed << id;
    }
  }
}

TEST(LevelEnricher, TrackStaysInsideItsBounds) {
  LevelEnricher e;
  for (int64_t seed = 1; seed <= 60; ++seed) {
    // Stage and world both follow the seed, and stage 1 comes up for seeds 10, 20 and so on up to
    // 60.
    const int stage = 1 + static_cast<int>(seed % 10), world = 1 + static_cast<int>(seed % 30);
    Json lvl = make_level(world, stage, seed, {9, 7, 6, 12, 8, 10, 6, 9, 11, 7});
    lvl["checkpoint_platform_indices"] = Json::array({4});
    const Json out = e.enrich(lvl);
    const Json& p = out["platforms"];
    for (size_t i = 0; i < p.size(); ++i) {
      const double h = engine::num_of(p[i], "height");
      EXPECT_GE(h, 0.0);
      EXPECT_LE(h, 4.5);
      if (i == 0) continue;
      const double gap = left_edge(p[i]) - right_edge(p[i - 1]);
      EXPECT_GE(gap, 0.4 - 0.011) << "seed " << seed << " platform " << i;
      const double step = h - engine::num_of(p[i - 1], "height");
      // The step up or down onto the checkpoint, platform 4, and onto the last platform is kept to
      // one unit.
      if (i == 3 || i == p.size() - 1) {
        EXPECT_LE(std::fabs(step), 1.0 + 1e-9);
      }
      // The first stage of a world also has an upper limit on its gaps.
      if (stage == 1) {
        EXPECT_LE(gap, 1.6 + 0.011);
      }
    }
    EXPECT_EQ(out["spawn"]["y"], 0.0);
    // The track ends two units past the last platform. TrapDirector reads this length, so planned
    // computes it the same way.
    EXPECT_NEAR(out["estimated_track_length"].get<double>(), right_edge(p.back()) + 2.0, 1e-9);
  }
}

// Blueprint mode keeps the authored heights and gaps, apart from the gaps on either side of a
// moving platform, which come out at 1.2. With p[3] moving, those are the gaps before p[3] and
// p[4]. An authored teaching goal is kept as well.
TEST(LevelEnricher, BlueprintKeepsTheAuthoredTrack) {
  LevelEnricher e(LayoutOverrides::from_json(Json::parse(R"({"blueprint":["b"]})")));
  Json lvl = make_level(3, 5, 77, {8, 8, 8, 8, 8, 8}, "b");
  lvl["platforms"][3]["moving"] = true;
  lvl["teaching_goal"] = "x";
  const Json out = e.enrich(lvl);
  const Json& p = out["platforms"];
  for (size_t i = 1; i < p.size(); ++i) {
    EXPECT_EQ(engine::num_of(p[i], "height"), 0.0);
    const double gap = left_edge(p[i]) - right_edge(p[i - 1]);
    const bool near_moving = i == 3 || i == 4;
    EXPECT_NEAR(gap, near_moving ? 1.2 : 1.5, 0.011) << i;
  }
  EXPECT_EQ(out["teaching_goal"], "x");
  EXPECT_EQ(out["layout_mode"], "blueprint");
}

// The hazard's kind equals the level's primary_mechanic, which ties platform 3 to its neighbours.
// Its authored rise of 2 and the 1.5 gaps on both sides survive, although the seed moves the
// platform before it. The height limit still applies: 3 + 2 would end at 4.5.
TEST(LevelEnricher, MechanicPairsKeepTheirAuthoredStep) {
  LevelEnricher e;
  Json lvl = make_level(2, 6, 9, {8, 8, 8, 8});
  lvl["platforms"][2]["height"] = 2.0;
  lvl["hazards"] = Json::array({Json{{"kind", "m"}, {"platform_index", 3}, {"position_x", 23.0}}});
  const Json out = e.enrich(lvl);
  const Json& p = out["platforms"];
  EXPECT_DOUBLE_EQ(engine::num_of(p[2], "height"),
                   std::clamp(engine::num_of(p[1], "height") + 2.0, 0.0, 4.5));
  EXPECT_NEAR(left_edge(p[2]) - right_edge(p[1]), 1.5, 0.011);
  EXPECT_NEAR(left_edge(p[3]) - right_edge(p[2]), 1.5, 0.011);
  // The authored hazard moved with its platform.
  EXPECT_NEAR(out["hazards"][0]["position_x"].get<double>(), engine::num_of(p[2], "center_x"),
              1e-9);
}

TEST(LevelEnricher, StageOneTeachesAndGetsOneSpike) {
  LevelEnricher e;
  const Json out = e.enrich(*engine::read_json(fixture("w01_l01.json")));
  EXPECT_EQ(out["teaching_goal"], std::string(LevelEnricher::TEACHING_GOAL));
  int extra = 0;
  // The added flag separates the enricher's hazards from the authored ones. Each true counts as 1.
  for (const Json& h : out["hazards"]) extra += engine::bool_of(h, "added");
  EXPECT_LE(extra, 1);
}

TEST(LevelEnricher, ExtraHazardsAndArcs) {
  LevelEnricher e;
  for (int64_t seed = 1; seed <= 40; ++seed) {
    // Runs through stages 3 to 10.
    const int stage = 3 + static_cast<int>(seed % 8);
    Json lvl = make_level(20, stage, seed, {8, 6, 9, 5, 12, 7, 14, 6, 10, 8});
    lvl["platforms"][4]["moving"] = true;
    const Json out = e.enrich(lvl);
    const Json& p = out["platforms"];
    std::set<int> seen;
    int extra = 0;
    for (const Json& h : out["hazards"]) {
      if (!engine::bool_of(h, "added")) continue;
      ++extra;
      const int pi = static_cast<int>(engine::int_of(h, "platform_index"));
      // insert reports false for a platform already in the set, which exposes a second extra
      // hazard on it.
      EXPECT_TRUE(seen.insert(pi).second) << "one extra per platform";
      // Out of ten platforms, the first two and the last stay free of extra hazards.
      EXPECT_GE(pi, 3);
      EXPECT_LE(pi, 9);
      EXPECT_NE(pi, 5) << "never on a moving platform";
      const Json& plat = p[static_cast<size_t>(pi - 1)];
      EXPECT_GE(engine::num_of(plat, "width"), 6.0);
      const double x = h["position_x"].get<double>();
      EXPECT_GE(x, left_edge(plat) + 3.5 - 1e-9);
      // Fairness: before a risky jump the spike leaves the run-up.
      const Json& next = p[static_cast<size_t>(pi)];
      const bool risky = engine::num_of(next, "height") > engine::num_of(plat, "height") ||
                         left_edge(next) - right_edge(plat) > 1.0;
      if (risky && h["kind"] == "spikes") {
        // A spike must keep 3.5 from the left edge and 5.4 from the right one before a risky jump.
        // Together that takes a width of 8.9, so a risky platform of 8 units can't hold an extra
        // spike at all.
        EXPECT_LE(x, right_edge(plat) - 5.4 + 1e-9);
      }
    }
    // The limit grows with difficulty: 3 at stage 3 of world 20, where 1 + 5 * 0.343 is 2.7, and 6
    // at stage 10.
    EXPECT_LE(extra, static_cast<int>(std::floor(1 + 5 * LevelEnricher::difficulty(lvl) + 0.5)));
    // Arc coins only over gaps of at least 1.6.
    for (const Json& c : out["coin_spawns"]) {
      const double x = c["x"].get<double>();
      bool over_gap = false;
      for (size_t i = 0; i + 1 < p.size(); ++i)
        if (x > right_edge(p[i]) && x < left_edge(p[i + 1])) {
          over_gap = true;
          EXPECT_GE(left_edge(p[i + 1]) - right_edge(p[i]), 1.6);
        }
      EXPECT_TRUE(over_gap) << "this level has no file coins";
    }
  }
}

// Each coin keeps its offset from the platform nearest to it. The one at 13.0 is 0.5 left of
// platform 2's centre and stays so after the move, and its height rises with the platform. A coin
// without an amount counts as 1.
TEST(LevelEnricher, CoinsFollowTheNearestPlatform) {
  LevelEnricher e;
  Json lvl = make_level(4, 5, 3, {8, 8, 8});
  lvl["coin_spawns"] =
      Json::array({Json{{"x", 13.0}, {"y", 1.0}}, Json{{"x", 22.4}, {"y", 2.0}, {"amount", 3}}});
  const Json out = e.enrich(lvl);
  const Json& p = out["platforms"];
  EXPECT_NEAR(out["coin_spawns"][0]["x"].get<double>(),
              13.0 + engine::num_of(p[1], "center_x") - 13.5, 1e-9);
  EXPECT_NEAR(out["coin_spawns"][0]["y"].get<double>(), 1.0 + engine::num_of(p[1], "height"), 1e-9);
  EXPECT_EQ(out["coin_spawns"][0]["amount"], 1);
  EXPECT_NEAR(out["coin_spawns"][1]["x"].get<double>(),
              22.4 + engine::num_of(p[2], "center_x") - 23.0, 1e-9);
  EXPECT_EQ(out["coin_spawns"][1]["amount"], 3);
}

// The count rises with the stage and gains one in the later worlds: stage 4 goes from 3 in world
// 15 to 4 in world 16. It is then scaled by the intensity and made whole, as 4 * 0.6 = 2.4 gives
// 2.
TEST(TrapDirector, PlannedCounts) {
  struct Case {
    int stage, world;
    double intensity;
    int count;
  } cases[] = {{1, 1, 1.0, 1},  {2, 1, 1.0, 2},   {3, 5, 1.0, 2},   {4, 15, 1.0, 3},
               {4, 16, 1.0, 4}, {7, 16, 1.0, 5},  {10, 15, 1.0, 5}, {10, 16, 1.0, 6},
               {1, 30, 0.6, 1}, {3, 1, 0.5, 1},   {4, 20, 0.6, 2},  {9, 1, 0.5, 2},
               {10, 1, 0.6, 3}, {10, 30, 0.5, 3}, {10, 30, 0.0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(TrapDirector::planned_count(c.stage, c.world, c.intensity), c.count)
        << c.stage << "/" << c.world << "/" << c.intensity;
}

// The level is passed by value because plan edits it in place, which leaves the caller's copy
// usable for comparison. The loop runs through to the last platform, whose right edge sets the
// length.
Json planned(Json lvl, double intensity = 1.0) {
  double end = 0;
  for (const Json& p : lvl["platforms"]) end = right_edge(p);
  lvl["estimated_track_length"] = end + 2.0;
  TrapDirector::plan(lvl, intensity);
  return lvl;
}

TEST(TrapDirector, StageOneHasOneHiddenSpikeAndNothingElse) {
  for (int64_t seed = 1; seed <= 20; ++seed) {
    Json out = planned(make_level(1, 1, seed, {8, 8, 8, 8, 8, 8}));
    ASSERT_EQ(out["troll_traps"].size(), 1u);
    EXPECT_EQ(out["troll_traps"][0]["kind"], "hidden_spike");
    EXPECT_TRUE(out["encounters"].empty());
  }
}

// Uses the hardest level, so an empty plan can come only from the intensity, which switches off
// encounters as well as traps.
TEST(TrapDirector, IntensityZeroPlansNothing) {
  Json out = planned(make_level(30, 10, 4, {8, 8, 8, 8, 8, 8, 8, 8}), 0.0);
  EXPECT_TRUE(out["troll_traps"].empty());
  EXPECT_TRUE(out["encounters"].empty());
}

TEST(TrapDirector, TrapsNeverShareAPlatformAndRespectTheCandidates) {
  for (int64_t seed = 1; seed <= 80; ++seed) {
    const int stage = 1 + static_cast<int>(seed % 10),
              world = 1 + static_cast<int>((seed * 7) % 30);
    // Each kind of unsuitable platform occurs once: the third is 3.5 wide, the fifth moves, the
    // seventh is a checkpoint and the ninth carries a hazard.
    Json lvl = make_level(world, stage, seed, {8, 6, 3.5, 8, 9, 5, 8, 7, 10, 8, 9, 6});
    lvl["platforms"][4]["moving"] = true;
    lvl["checkpoint_platform_indices"] = Json::array({7});
    lvl["hazards"] =
        Json::array({Json{{"kind", "spikes"}, {"platform_index", 9}, {"position_x", 60.0}}});
    Json out = planned(lvl);
    std::set<int> used;
    int enemies = 0;
    for (const Json& t : out["troll_traps"]) {
      // These two kinds sit over gaps, so the platform rules don't apply to them.
      if (t["kind"] == "fake_platform" || t["kind"] == "disappearing_bridge") continue;
      if (t["kind"] == "enemy_ambush") ++enemies;
      if (t["kind"] == "reverse_control") {
        EXPECT_GE(world, 4);
      }
      // Which platform: the one whose left + 108 is at most x.
      int on = -1;
      for (size_t i = 0; i < lvl["platforms"].size(); ++i) {
        // A trap starts at least 108 pixels, or three units, past the left edge. The last platform
        // whose limit lies at or before x is therefore the one that carries it.
        const double x0 = left_edge(lvl["platforms"][i]) * 36 + 108;
        if (t["x"].get<double>() >= x0 - 1e-9) on = static_cast<int>(i);
      }
      // Fails for a trap ahead of every limit, and also for one on the first platform, where the
      // player starts.
      ASSERT_GE(on, 1);
      EXPECT_TRUE(used.insert(on).second);
      EXPECT_NE(on, 2) << "too narrow";
      EXPECT_NE(on, 4) << "moving";
      EXPECT_NE(on, 6) << "checkpoint";
      EXPECT_NE(on, 8) << "carries a hazard";
      EXPECT_NE(on, 11) << "last";
    }
    // One ambush at most before stage 5, and two from there on.
    EXPECT_LE(enemies, stage < 5 ? 1 : 2);
    for (const Json& enc : out["encounters"]) {
      // Pursuers follow rules of their own, tested below. The other encounters are tied to four
      // stages.
      if (enc["kind"] == "pursuer") continue;
      EXPECT_TRUE(stage == 4 || stage == 7 || stage == 5 || stage == 8);
    }
  }
}

TEST(TrapDirector, NarrowPlatformTrapMayOverhang) {
  for (int64_t seed = 1; seed <= 20; ++seed) {
    Json out = planned(make_level(1, 1, seed, {10, 4, 10}));
    ASSERT_EQ(out["troll_traps"].size(), 1u);
    // That is 522 pixels. The platform is 4 units wide and ends at 558, so a trap starting at 522
    // to 528 has at most 36 pixels left before the edge.
    const double x0 = (11.5 + 0.0) * 36 + 108;  // platform 2 starts at 11.5
    const double x = out["troll_traps"][0]["x"].get<double>();
    EXPECT_GE(x, x0 - 1e-9);
    EXPECT_LE(x, x0 + 6 + 1e-9);
    EXPECT_DOUBLE_EQ(out["troll_traps"][0]["y"].get<double>(), 560 - 32);
  }
}

// The first and last of the four platforms can't carry traps, so the plan stops at two however
// many the stage asks for. No encounter is squeezed in, though stage 7 may have them.
TEST(TrapDirector, FewCandidatesLimitTrapsAndEncounters) {
  Json out = planned(make_level(30, 7, 11, {8, 8, 8, 8}));
  EXPECT_EQ(out["troll_traps"].size(), 2u) << "two candidates, no gap trap on 1.5-unit gaps";
  EXPECT_TRUE(out["encounters"].empty());
}

// Two platforms leave no place for a platform trap, yet a pursuer still appears, so it doesn't
// depend on a free platform.
TEST(TrapDirector, PursuerStages) {
  struct Case {
    int world, stage;
    bool pursuer;
  } cases[] = {{7, 6, true}, {8, 6, false}, {2, 9, true}, {2, 10, true}, {3, 8, false}};
  for (const Case& c : cases) {
    Json out = planned(make_level(c.world, c.stage, 3, {8, 8}));
    bool has = false;
    for (const Json& e : out["encounters"]) has |= e["kind"] == "pursuer";
    EXPECT_EQ(has, c.pursuer) << c.world << "/" << c.stage;
  }
}

// Two platforms with one gap of `gap_units`; the second one `dh` units higher.
Json gap_level(int64_t seed, double gap_units, double dh) {
  Json lvl = make_level(5, 4, seed, {8, 8});
  // The first platform ends at 8 and the second is 4 from centre to edge, so a gap of 2.2 puts the
  // centre at 14.2.
  lvl["platforms"][1]["center_x"] = 8 + gap_units + 4;
  lvl["platforms"][1]["height"] = dh;
  return lvl;
}

// With two platforms, any trap found must be a gap trap. A gap of 2.2 units is 79.2 pixels and
// qualifies, while 2.1 does not. A landing 0.6 higher or a reduced intensity rules the trap out
// even over a wide gap.
TEST(TrapDirector, GapTrapBoundaries) {
  int made_at_edge = 0;
  for (int64_t seed = 1; seed <= 40; ++seed) {
    const Json at_edge = planned(gap_level(seed, 2.2, 0.0));
    for (const Json& t : at_edge["troll_traps"]) {
      ++made_at_edge;
      // The trap leaves 16 pixels of the gap uncovered and is never wider than 110. Here it is
      // 79.2 - 16 = 63.2.
      EXPECT_DOUBLE_EQ(t["w"].get<double>(), std::min(2.2 * 36 - 16, 110.0));
      EXPECT_EQ(t["h"], 20.0);
    }
    EXPECT_TRUE(planned(gap_level(seed, 2.1, 0.0))["troll_traps"].empty());
    EXPECT_TRUE(planned(gap_level(seed, 4.0, 0.6))["troll_traps"].empty());
    EXPECT_TRUE(planned(gap_level(seed, 4.0, 0.0), 0.6)["troll_traps"].empty());
  }
  // The loose limits leave room for chance among 40 draws. They still catch a gap that never
  // qualifies or one that is always filled.
  EXPECT_GT(made_at_edge, 5) << "a 79.2 px gap is eligible";
  EXPECT_LT(made_at_edge, 35) << "about half the draws choose it";
}

TEST(TrapDirector, TeleportSendsTwoPlatformsBack) {
  int seen = 0;
  for (int64_t seed = 1; seed <= 200 && seen < 3; ++seed) {
    Json lvl = make_level(2, 9, seed, {8, 8, 8, 8, 8, 8, 8, 8});
    Json out = planned(lvl);
    for (const Json& t : out["troll_traps"]) {
      if (t["kind"] != "teleport_trap") continue;
      ++seen;
      int on = 0;
      for (size_t i = 0; i < 8; ++i)
        if (t["x"].get<double>() >= left_edge(lvl["platforms"][i]) * 36 + 108 - 1e-9)
          on = static_cast<int>(i);
      // Counts back two platforms and stops at the first, so a trap on the second platform also
      // leads there. From the fifth platform, the target is the third, at 23 * 36 = 828.
      const Json& back = lvl["platforms"][static_cast<size_t>(std::max(0, on - 2))];
      EXPECT_DOUBLE_EQ(t["target"][0].get<double>(), engine::num_of(back, "center_x") * 36);
      EXPECT_DOUBLE_EQ(t["target"][1].get<double>(), 560 - 4);
    }
  }
  // Without this, the test would pass even if no seed had produced a teleport trap.
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace tumblo
