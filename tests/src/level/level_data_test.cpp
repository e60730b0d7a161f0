/*
 * Checks how level, trap and encounter JSON is read, above all what the readers fill in when
 * fields are missing, malformed or unknown. Small literal records go through the level_*
 * functions, TrapRecord::from_json and EncounterRecord::from_json, and the results are compared
 * with exact defaults. Level files leave out much of this data, so changing a default changes
 * existing levels without any edit to them.
 */
#include "src/level/level_data.hpp"

#include <gtest/gtest.h>

#include "src/level/encounter_record.hpp"
#include "src/level/trap_record.hpp"

namespace tumblo {
namespace {

using engine::Json;

TEST(LevelDataReaders, DefaultsForAMinimalFile) {
  LevelData level = Json::parse(R"({"world": 2, "platforms": [[0, 560, 400, 240], [1, 2]],
      "coins": [[10, 20], "x", [30.5, 40]], "traps": []})");
  EXPECT_EQ(level_world(level), 2);
  EXPECT_DOUBLE_EQ(level_width(level), 3000.0);
  EXPECT_DOUBLE_EQ(level_fall_y(level), 800.0);
  EXPECT_FALSE(level_is_boss(level));
  EXPECT_FALSE(level_is_extended(level));
  EXPECT_FALSE(level_has_point(level, "checkpoint"));
  EXPECT_EQ(level_platforms(level).size(), 1u);  // the malformed rectangle is skipped
  // The string "x" is dropped, so the result is shorter than the array in the file and later
  // points move up: the third entry, [30.5, 40], is read at index 1.
  ASSERT_EQ(level_points(level, "coins").size(), 2u);
  EXPECT_DOUBLE_EQ(level_points(level, "coins")[1].x, 30.5);
  EXPECT_TRUE(level_points(level, "tokens").empty());
  // A missing list and an empty one both count as 0, so callers need not test for the key first.
  EXPECT_EQ(level_count(level, "encounters"), 0);
  EXPECT_EQ(level_count(level, "traps"), 0);
  EXPECT_EQ(level_grounds(level).size(), 1u);
}

// The metadata is an object keyed by the coin's index written as text. Coin 0 has no entry and
// gets the defaults, and the entry for "9", past the last of three coins, does no harm.
TEST(LevelDataReaders, CoinMetaAppliesToItsOwnIndexOnly) {
  LevelData level = Json::parse(R"({"coins": [[0,0],[1,0],[2,0]],
      "coin_meta": {"2": {"flee": true, "speed": 120}, "9": {"flee": true}}})");
  EXPECT_FALSE(level_coin_meta(level, 0).flee);
  CoinMeta third = level_coin_meta(level, 2);
  EXPECT_TRUE(third.flee);
  EXPECT_DOUBLE_EQ(third.speed, 120.0);
  // The entry for coin 2 sets only flee and speed; notice and distance are filled in one by one
  // and not lost because an entry exists.
  EXPECT_DOUBLE_EQ(third.notice, 115.0);
  EXPECT_DOUBLE_EQ(third.distance, 60.0);
}

TEST(LevelDataReaders, PickupKeyUsesTheOneBasedLevelNumber) {
  // Only the level part is raised by one. The second number is the item's own index and stays
  // zero-based, so level index 2, item 0 gives "3:0".
  EXPECT_EQ(pickup_key(0, 3), "1:3");
  EXPECT_EQ(pickup_key(2, 0), "3:0");
}

TEST(LevelDataReaders, JsonNumbersKeepWholeValuesWhole) {
  // Whole doubles are stored as integers, so a written rectangle shows 1 and not 1.0. Output that
  // is compared as text depends on this.
  EXPECT_TRUE(json_number(12.0).is_number_integer());
  EXPECT_TRUE(json_number(12.5).is_number_float());
  EXPECT_EQ(json_rect(1, 2.5, 3, 4).dump(), "[1,2.5,3,4]");
}

TEST(TrapRecordRead, DefaultsByKind) {
  // The numbers in each row are width, height, delay, range and speed, in that order. A kind that
  // needs a new default gets its own row.
  struct Case {
    const char* json;
    TrapKind kind;
    double w, h, delay, range, speed;
  };
  const Case cases[] = {
      {R"({"kind":"hidden_spike","x":1,"y":2})", TrapKind::HiddenSpike, 64, 32, 0.55, 0, 0},
      {R"({"kind":"what","x":1,"y":2})", TrapKind::HiddenSpike, 64, 32, 0.55, 0, 0},
      {R"({"kind":"reveal_platform","x":1,"y":2})", TrapKind::RevealPlatform, 64, 32, 0.45, 0, 0},
      {R"({"kind":"fake_platform","x":1,"y":2})", TrapKind::FakePlatform, 64, 32, 0.48, 0, 0},
      {R"({"kind":"disappearing_bridge","x":1,"y":2})", TrapKind::DisappearingBridge, 64, 32, 0.48,
       0, 0},
      {R"({"kind":"falling_ceiling","x":1,"y":2})", TrapKind::FallingCeiling, 64, 32, 0.7, 0, 0},
      {R"({"kind":"chasing_wall","x":1,"y":2})", TrapKind::ChasingWall, 64, 32, 0.7, 340, 170},
      {R"({"kind":"moving_saw","x":1,"y":2,"w":44,"h":44})", TrapKind::MovingSaw, 44, 44, 0, 55,
       1.8},
      {R"({"kind":"enemy_ambush","x":1,"y":2})", TrapKind::EnemyAmbush, 64, 32, 0, 30, 0},
      {R"({"kind":"moving_block","x":1,"y":2})", TrapKind::MovingBlock, 64, 32, 0, 0, 100},
  };
  for (const Case& c : cases) {
    TrapRecord t = TrapRecord::from_json(Json::parse(c.json));
    SCOPED_TRACE(c.json);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_DOUBLE_EQ(t.w, c.w);
    EXPECT_DOUBLE_EQ(t.h, c.h);
    EXPECT_DOUBLE_EQ(t.delay, c.delay);
    EXPECT_DOUBLE_EQ(t.range, c.range);
    EXPECT_DOUBLE_EQ(t.speed, c.speed);
    // These three defaults are the same for all the kinds in the table. An index of -1 means no
    // particular pickup is named, since 0 is a valid index.
    EXPECT_EQ(t.mode, "ambush");
    EXPECT_EQ(t.trigger, "near");
    EXPECT_EQ(t.collect_index, -1);
  }
}

TEST(TrapRecordRead, TargetsAndFlags) {
  TrapRecord block = TrapRecord::from_json(Json::parse(R"({"kind":"moving_block","x":10,"y":5})"));
  // Without a target, the block aims 80 px to the right of its own x (10 becomes 90) and the
  // teleport 160 px (10 becomes 170); y is kept.
  EXPECT_EQ(block.target, engine::Vec2(90, 5));
  TrapRecord tele = TrapRecord::from_json(Json::parse(R"({"kind":"teleport_trap","x":10,"y":5})"));
  EXPECT_EQ(tele.target, engine::Vec2(170, 5));
  TrapRecord set = TrapRecord::from_json(Json::parse(
      R"({"kind":"teleport_trap","x":10,"y":5,"target":[300,400],"secret":true,
          "trigger":"coin","collect_index":3.9,"direction":1,"sky_route":true})"));
  EXPECT_EQ(set.target, engine::Vec2(300, 400));
  EXPECT_TRUE(set.secret);
  EXPECT_EQ(set.trigger, "coin");
  // A fractional index is cut off, not rounded: 3.9 becomes 3.
  EXPECT_EQ(set.collect_index, 3);
  EXPECT_DOUBLE_EQ(set.direction, 1.0);
  EXPECT_TRUE(set.sky_route);
}

TEST(TrapKindText, RoundTripsEveryKind) {
  // The cast relies on the kinds being numbered from 0 without holes up to TRAP_KIND_COUNT - 1. A
  // new kind needs its text as well, or this loop fails.
  for (int i = 0; i < TRAP_KIND_COUNT; ++i) {
    TrapKind k = static_cast<TrapKind>(i);
    EXPECT_EQ(trap_kind_from_text(trap_kind_text(k)), k);
    EXPECT_TRUE(is_known_trap_kind(trap_kind_text(k)));
  }
  // Because from_json accepts unknown text as a hidden spike, this function is the way to tell a
  // misspelled kind from a real one.
  EXPECT_FALSE(is_known_trap_kind("lava"));
  EXPECT_TRUE(is_spike_family(TrapKind::FakeFinish));
  EXPECT_FALSE(is_spike_family(TrapKind::FakePlatform));
  EXPECT_TRUE(is_solid_trap(TrapKind::MovingBlock));
  EXPECT_FALSE(is_solid_trap(TrapKind::MovingSaw));
}

TEST(EncounterRecordRead, DefaultsAndKinds) {
  EncounterRecord p =
      EncounterRecord::from_json(Json::parse(R"({"x":100,"y":480,"trigger_x":220,"end_x":1000})"));
  // A record without a kind is a pursuer, while an unrecognised kind such as "volcano" becomes
  // Other. This differs from traps, where unknown text turns into a working hidden spike.
  EXPECT_EQ(p.kind, EncounterKind::Pursuer);
  EXPECT_DOUBLE_EQ(p.speed, 175.0);
  EXPECT_DOUBLE_EQ(p.phase, 0.0);
  EXPECT_DOUBLE_EQ(p.trigger_x, 220.0);
  EXPECT_EQ(EncounterRecord::from_json(Json::parse(R"({"kind":"pendulum"})")).kind,
            EncounterKind::Pendulum);
  EXPECT_EQ(EncounterRecord::from_json(Json::parse(R"({"kind":"geyser","phase":1.5})")).phase, 1.5);
  EXPECT_EQ(EncounterRecord::from_json(Json::parse(R"({"kind":"volcano"})")).kind,
            EncounterKind::Other);
}

}  // namespace
}  // namespace tumblo
