/*
 * Pins down what EndlessGen produces: whole stages from generate, lengthened levels from extend
 * and ledge routes from add_sky_routes. Golden tests compare complete results with committed
 * fixtures, while the others check rules such as gap sizes, trap limits and the stage at which a
 * trap kind may first appear. Most sky route and extend tests start from flat_level, whose round
 * coordinates let the expected positions be worked out by hand. The generator is expected to
 * depend only on its arguments, which is what makes fixed figures possible.
 */
#include "src/level/endless_gen.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/math/string_hash.hpp"
#include "src/level/trap_record.hpp"
#include "tests/src/level/playability.hpp"
#include "tools/level_gen/classic_levels.hpp"

namespace tumblo {
namespace {

using engine::Json;
using engine::Rect2;

std::string fixture(const std::string& name) {
  return std::string(TUMBLO_FIXTURE_DIR) + "/level/" + name;
}

// Compares with a committed fixture; TUMBLO_UPDATE_GOLDEN=1 rewrites it instead.
void expect_golden(const Json& actual, const std::string& name) {
  const std::string path = fixture(name);
  // In update mode the helper writes and returns without comparing, so a passing run then says
  // nothing about the output. Look at the fixture changes and run again without the variable.
  if (const char* up = std::getenv("TUMBLO_UPDATE_GOLDEN"); up && std::string(up) == "1") {
    ASSERT_TRUE(engine::write_file(path, levelgen::format_data_json(actual)));
    return;
  }
  auto expected = engine::read_json(path);
  ASSERT_TRUE(expected.has_value()) << "missing fixture " << path;
  // Both sides are parsed values here, so the layout of the fixture's text does not matter.
  EXPECT_EQ(actual, *expected) << "generator output changed for " << name;
}

// Hashes a prefixed string, for example "daily:2026-01-01". Changing the prefix or the hash
// changes the seed and with it the daily fixture.
int64_t daily_seed(const char* date) {
  return engine::string_hash(std::string("daily:") + date);
}

int segment_count(const LevelData& l) {
  // Segments are the grounds between the start ground and the end ground.
  return static_cast<int>(level_grounds(l).size()) - 2;
}

TEST(EndlessGenGolden, StagesMatchTheCommittedRecords) {
  struct Case {
    int64_t stage;
    int64_t seed;
    const char* file;
  };
  // The rows cover the first stage, stage 12 where the segment count reaches its limit, a stage
  // beyond 40 and a negative seed.
  const Case cases[] = {
      {0, 1, "generate_s0_seed1.json"},
      {5, daily_seed("2026-01-01"), "generate_s5_daily_2026-01-01.json"},
      {12, 123456789, "generate_s12_seed123456789.json"},
      {41, -7, "generate_s41_seed-7.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    expect_golden(EndlessGen::generate(c.stage, c.seed), c.file);
  }
}

TEST(EndlessGenGolden, ExtendedClassicLevelsMatchTheCommittedRecords) {
  struct Case {
    int index;
    const char* file;
  };
  // Index 0 takes the plain path through extend, and index 13 also gets sky routes. The file
  // number is one higher, hence 01 and 14.
  for (Case c : {Case{0, "extend_level01.json"}, Case{13, "extend_level14_sky.json"}}) {
    char name[40];
    std::snprintf(name, sizeof name, "data/levels/%02d.json", c.index + 1);
    auto level = engine::read_json(engine::data_path(name));
    ASSERT_TRUE(level.has_value()) << name;
    SCOPED_TRACE(c.file);
    expect_golden(EndlessGen::extend(*level, c.index), c.file);
  }
}

TEST(EndlessGenGenerate, EqualArgumentsGiveEqualStages) {
  EXPECT_EQ(EndlessGen::generate(5, 99), EndlessGen::generate(5, 99));
  // Neighbouring seeds and neighbouring stages must each give different platforms, so neither
  // argument may be ignored.
  EXPECT_NE(EndlessGen::generate(5, 99)["platforms"], EndlessGen::generate(5, 100)["platforms"]);
  EXPECT_NE(EndlessGen::generate(5, 99)["platforms"], EndlessGen::generate(6, 99)["platforms"]);
}

TEST(EndlessGenGenerate, StageZeroShape) {
  LevelData l = EndlessGen::generate(0, 3);
  // Classic levels have the ids 1 to 30, so a generated stage starting at 1000 does not collide
  // with them.
  EXPECT_EQ(l["id"], 1000);
  EXPECT_EQ(l["world"], 0);
  EXPECT_EQ(l["name"], "TANPA BATAS 1  \u2022  LARI TERUS");
  EXPECT_EQ(l["hint"], "Stage 1. Makin jauh, makin licik. Seberapa jauh kamu bisa bertahan?");
  EXPECT_EQ(segment_count(l), 7);
  EXPECT_LE(level_count(l, "traps"), 2);
  EXPECT_EQ(level_count(l, "encounters"), 0);
  EXPECT_EQ(l["spawn"], Json::array({100, 560}));
  EXPECT_EQ(l["tokens"], Json::array());
  EXPECT_EQ(level_count(l, "stars"), 3);
  EXPECT_TRUE(level_has_point(l, "checkpoint"));
  // These keys must be missing altogether, not present with an empty value. Tokens differ: the key
  // exists and holds an empty array.
  for (const char* absent : {"objective", "boss", "coin_meta", "checkpoint2", "fall_y"})
    EXPECT_FALSE(l.contains(absent)) << absent;
  EXPECT_DOUBLE_EQ(level_width(l), level_point(l, "finish").x + 260.0);
}

TEST(EndlessGenGenerate, ShapeRulesHoldOverManyStagesAndSeeds) {
  for (int64_t stage = 0; stage < 45; ++stage) {
    // The last seed does not fit in 32 bits, so the rules are also tried with a seed that needs
    // the full int64_t.
    for (int64_t seed : {0LL, 1LL, 77LL, 4000000000LL}) {
      LevelData l = EndlessGen::generate(stage, seed);
      SCOPED_TRACE(testing::Message() << "stage " << stage << " seed " << seed);
      const int n = segment_count(l);
      // Stage 20, for example, has 7 + 12 = 19 segments, belongs to world (20 / 3) % 5 = 1 and may
      // hold at most 10 traps, since 2 + 20 / 2 is cut to 10.
      EXPECT_EQ(n, 7 + std::min<int64_t>(stage, 12));
      EXPECT_EQ(l["world"], (stage / 3) % 5);
      EXPECT_LE(level_count(l, "traps"), std::min<int64_t>(2 + stage / 2, 10));
      EXPECT_LE(level_count(l, "encounters"), stage >= 3 ? 1 : 0);
      auto plats = level_platforms(l);
      // Segments stay in 410-580; after a gap over 140 the climb is at most 20 px; gaps over
      // 150 carry a 90 px ledge.
      double prev_top = 560, prev_end = 440;
      // The starting values describe the first ground, 440 px wide with its top at 560, so the
      // loop begins at platform 1 and measures the first gap from there.
      for (size_t i = 1; i < plats.size(); ++i) {
        const Rect2& r = plats[i];
        // Skips thin platforms, such as the 16 px ledges, and the 440 px ground at 560 that closes
        // the stage. Because prev_top and prev_end are left alone, the next gap is still measured
        // from the last real segment.
        if (r.size.y <= 100 || (r.position.y == 560 && r.size.x == 440)) continue;
        double gap = r.position.x - prev_end;
        EXPECT_GE(r.position.y, 410);
        EXPECT_LE(r.position.y, 580);
        if (gap > 140) {
          // Y grows downwards, so a positive difference is a climb: from 500 to 480 is 20 px and
          // passes, from 500 to 470 fails.
          EXPECT_LE(prev_top - r.position.y, 20);
        }
        if (gap > 150) {
          bool ledge = false;
          // The ledge is centred in the gap using whole-number division. A gap of 171 halves to
          // 85, and 45 more for half the ledge puts its left edge 130 px before the segment. The
          // match is exact, so rounding differently here would miss it.
          for (const Rect2& q : plats)
            ledge = ledge || (q.size.x == 90 && q.size.y == 16 &&
                              q.position.x == r.position.x - static_cast<int64_t>(gap) / 2 - 45);
          EXPECT_TRUE(ledge) << "gap " << gap << " at " << r.position.x;
        }
        prev_top = r.position.y;
        prev_end = r.position.x + r.size.x;
      }
      std::set<std::string> kinds;
      for (const Json& t : l["traps"]) kinds.insert(t["kind"].get<std::string>());
      // Trap kinds are unlocked by stage: ceilings and bridges from stage 2, gravity zones and
      // fake platforms from 4, fake checkpoints from 7. Only too early an appearance is an error;
      // absence later on is not.
      if (stage < 2) {
        EXPECT_FALSE(kinds.count("falling_ceiling") || kinds.count("disappearing_bridge"));
      }
      if (stage < 4) {
        EXPECT_FALSE(kinds.count("gravity_zone") || kinds.count("fake_platform"));
      }
      if (stage < 7) {
        EXPECT_FALSE(kinds.count("fake_checkpoint"));
      }
      for (const std::string& p : leveltest::playability_problems(l, false)) ADD_FAILURE() << p;
    }
  }
}

TEST(EndlessGenGenerate, DisappearingBridgeSpansItsGap) {
  int seen = 0;
  // A stage need not contain a bridge, so seeds are tried until about twenty have been seen. The
  // count is tested between stages, so the last one is still checked in full.
  for (int64_t seed = 0; seed < 200 && seen < 20; ++seed) {
    LevelData l = EndlessGen::generate(10, seed);
    auto grounds = level_grounds(l);
    for (const Json& t : l["traps"]) {
      if (t["kind"] != "disappearing_bridge") continue;
      ++seen;
      double x = t["x"], w = t["w"];
      // The bridge starts 10 px after the previous segment's end, at the next segment's top.
      bool fits = false;
      for (size_t i = 1; i < grounds.size(); ++i) {
        double prev_end = grounds[i - 1].position.x + grounds[i - 1].size.x;
        double gap = grounds[i].position.x - prev_end;
        if (x == prev_end + 10 && t["y"] == grounds[i].position.y) {
          fits = true;
          // A gap of 170 gives a bridge of 150, leaving 10 px free at each end. Below a gap of 80
          // the minimum applies: a gap of 70 still gives 60.
          EXPECT_DOUBLE_EQ(w, std::max(60.0, gap - 20));
        }
      }
      EXPECT_TRUE(fits) << t.dump();
    }
  }
  // Without this the test would pass when no bridge was generated at all.
  EXPECT_GT(seen, 0);
}

TEST(EndlessGenGenerate, LaterStagesKeepStageFortyFigures) {
  LevelData a = EndlessGen::generate(40, 5), b = EndlessGen::generate(50, 5);
  // Both stages have 19 segments. The displayed number and the world still follow the real stage:
  // 51 in the name, and 16 % 5 = 1 for the world.
  EXPECT_EQ(segment_count(a), segment_count(b));
  EXPECT_EQ(b["name"], "TANPA BATAS 51  \u2022  LARI TERUS");
  EXPECT_EQ(b["world"], (50 / 3) % 5);
}

// Builds a level of equal grounds with their tops at 560, and with no coins, stars, traps, tokens
// or checkpoint. Tests add what they need to their own copy.
LevelData flat_level(int grounds, double ground_w, double gap) {
  LevelData l = Json::object();
  l["world"] = 0;
  l["spawn"] = Json::array({100, 560});
  Json plats = Json::array();
  double x = 0;
  for (int i = 0; i < grounds; ++i) {
    plats.push_back(json_rect(x, 560, ground_w, 240));
    x += ground_w + gap;
  }
  l["platforms"] = plats;
  l["coins"] = Json::array();
  l["stars"] = Json::array();
  l["traps"] = Json::array();
  // After the loop x is one gap past the last ground, so the gap is taken off before stepping 200
  // px back. Five grounds of 900 with gaps of 100 leave x at 5000 and the finish at 4700.
  l["finish"] = json_point(x - gap - 200, 560);
  return l;
}

TEST(EndlessGenSkyRoutes, TwoRoutesOnRoomyGroundsSafeThenRisky) {
  LevelData l = flat_level(5, 900, 100);
  LevelData out = EndlessGen::add_sky_routes(l, 13);
  EXPECT_TRUE(out["sky_v123"].get<bool>());
  ASSERT_EQ(level_count(out, "tokens"), 2);
  // The five grounds are followed by six ledges, three for each route. Added platforms come after
  // the existing ones, which is why index 5 below is the first safe ledge.
  EXPECT_EQ(level_count(out, "platforms"), 5 + 6);
  // Safe ledges are 112 wide with two coins each; risky ones 84 wide with one, plus the saw's coin.
  EXPECT_EQ(level_count(out, "coins"), 3 * 2 + 3 * 1 + 1);
  ASSERT_EQ(level_count(out, "traps"), 1);
  const Json& saw = out["traps"][0];
  EXPECT_EQ(saw["kind"], "moving_saw");
  EXPECT_TRUE(saw["sky_route"].get<bool>());
  EXPECT_EQ(saw["range"], 30);
  EXPECT_EQ(out["platforms"][5], Json::parse("[1090,464,112,16]"));  // ground 1 at x 1000: +10 %
  // The coins sit 37 and 74 px in from the ledge's left edge, close to thirds of its 112 px, and
  // 40 px above its top at 464.
  EXPECT_EQ(out["coins"][0], Json::parse("[1127,424]"));
  EXPECT_EQ(out["coins"][1], Json::parse("[1164,424]"));
  EXPECT_EQ(out["tokens"][0], Json::parse("[1594,282]"));
  // The input is left untouched and a second pass adds nothing.
  EXPECT_FALSE(l.contains("sky_v123"));
  // The sky_v123 mark is already set in out, and the result must equal it completely, so repeated
  // calls cannot pile up ledges or tokens.
  EXPECT_EQ(EndlessGen::add_sky_routes(out, 13), out);
}

TEST(EndlessGenSkyRoutes, OnlyForSkyLevelsAndRoomyGrounds) {
  LevelData l = flat_level(5, 900, 100);
  // Index 12 is not a sky level, so the level comes back without even the mark.
  EXPECT_EQ(EndlessGen::add_sky_routes(l, 12), l);
  LevelData cramped = flat_level(6, 300, 100);
  LevelData out = EndlessGen::add_sky_routes(cramped, 15);
  // Grounds of 300 px are too narrow for a route, yet the level is still marked and gets an empty
  // tokens array, so readers can rely on the key.
  EXPECT_TRUE(out["sky_v123"].get<bool>());
  EXPECT_EQ(level_count(out, "tokens"), 0);
  EXPECT_TRUE(out["tokens"].is_array());  // created even without a route
}

TEST(EndlessGenSkyRoutes, TrapsAndStarsKeepRoutesAway) {
  LevelData zones = flat_level(5, 900, 100);
  // Copied before the loop adds anything, so each level has just one sort of obstacle and the two
  // results are independent.
  LevelData stars = zones;
  for (int i = 1; i < 4; ++i) {
    // Each zone covers the full 900 px of one middle ground from y 300 to 450, the height at which
    // safe ledges were placed above. The stars do the same job as points 150 px apart at y 400.
    zones["traps"].push_back(Json::object(
        {{"kind", "reverse_control"}, {"x", 1000 * i}, {"y", 300}, {"w", 900}, {"h", 150}}));
    for (int k = 1; k <= 5; ++k) stars["stars"].push_back(json_point(1000 * i + 150 * k, 400));
  }
  EXPECT_EQ(level_count(EndlessGen::add_sky_routes(zones, 13), "tokens"), 0);
  EXPECT_EQ(level_count(EndlessGen::add_sky_routes(stars, 13), "tokens"), 0);
}

TEST(EndlessGenExtend, LengthensOnceWithSecondCheckpoint) {
  LevelData l = flat_level(4, 600, 100);
  // flat_level supplies no stars, and the playability check at the end of this test also looks at
  // how many there are.
  l["stars"] = Json::parse("[[200,500],[300,500],[400,500]]");
  const double old_end = 3 * 700 + 600;
  LevelData ext = EndlessGen::extend(l, 0);
  EXPECT_TRUE(ext["extended"].get<bool>());
  EXPECT_FALSE(ext.contains("sky_v123"));
  EXPECT_FALSE(ext.contains("tokens"));
  // Index 0 keeps 5 generated segments of stage 4, seed 7777, then a new end ground.
  LevelData stretch = EndlessGen::generate(4, 7777);
  auto grounds = level_grounds(ext);
  EXPECT_EQ(grounds.size(), 4u + 5u + 1u);
  // The generated stage opens with a 440 px ground that is not copied. Subtracting 440 leaves the
  // first gap, which is applied after the level's old end at 2700.
  EXPECT_DOUBLE_EQ(grounds[4].position.x, old_end + (level_grounds(stretch)[1].position.x - 440));
  EXPECT_DOUBLE_EQ(grounds.back().position.y, 560);
  EXPECT_DOUBLE_EQ(level_point(ext, "finish").x, grounds.back().position.x + 260);
  EXPECT_DOUBLE_EQ(level_width(ext), level_point(ext, "finish").x + 260);
  ASSERT_TRUE(level_has_point(ext, "checkpoint2"));
  const double cp2 = level_point(ext, "checkpoint2").x;
  // The input had no traps, so all of these are generated: they must lie in the new part and at
  // least 110 px from the second checkpoint.
  for (const Json& t : ext["traps"]) {
    double x = t["x"];
    EXPECT_GE(x, old_end);
    EXPECT_FALSE(std::abs(x - cp2) < 110) << t.dump();
  }
  // An extended level comes back unchanged, so loading code that runs extend twice does not
  // lengthen it twice.
  EXPECT_EQ(EndlessGen::extend(ext, 0), ext);
  for (const std::string& p : leveltest::playability_problems(ext)) ADD_FAILURE() << p;
}

TEST(EndlessGenExtend, KeepsTheLevelsOwnTrapsNearTheSecondCheckpoint) {
  // Extends the same level once without the trap, only to learn where the second checkpoint will
  // be.
  LevelData base = EndlessGen::extend(flat_level(4, 600, 100), 0);
  const double cp2 = level_point(base, "checkpoint2").x;
  LevelData l = flat_level(4, 600, 100);
  // A file trap right at the second checkpoint stays; only generated traps make room.
  l["traps"].push_back(Json::object({{"kind", "hidden_spike"}, {"x", cp2}, {"y", 100}}));
  LevelData ext = EndlessGen::extend(l, 0);
  bool kept = false;
  // The odd height of 100 serves as a label by which the level's own trap is found among the
  // generated ones.
  for (const Json& t : ext["traps"]) kept = kept || t["y"] == 100;
  EXPECT_TRUE(kept);
  LevelData l2 = flat_level(4, 600, 100);
  l2["traps"].push_back(Json::object({{"kind", "hidden_spike"}, {"x", 50}, {"y", 100}}));
  LevelData ext2 = EndlessGen::extend(l2, 0);
  // The level's own traps keep their place at the front of the list, ahead of the generated ones.
  EXPECT_EQ(ext2["traps"][0]["y"], 100);
}

TEST(EndlessGenExtend, BossLevelsAndSegmentCounts) {
  LevelData boss = flat_level(4, 600, 100);
  boss["boss"] = true;
  // Index 13 would normally bring both a longer level and sky routes; the boss flag stops both.
  EXPECT_EQ(EndlessGen::extend(boss, 13), boss);
  struct Case {
    int index;
    size_t kept;
  };
  // The kept counts equal 5 + index / 6, one more segment per world: index 17 keeps 7, so with 4
  // own grounds and the new end there are 12.
  for (Case c : {Case{0, 5}, Case{6, 6}, Case{17, 7}, Case{23, 8}, Case{29, 9}}) {
    LevelData ext = EndlessGen::extend(flat_level(4, 600, 100), c.index);
    EXPECT_EQ(level_grounds(ext).size(), 4 + c.kept + 1) << c.index;
  }
}

}  // namespace
}  // namespace tumblo
