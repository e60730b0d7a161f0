/*
 * Varies one valid map record and checks how much of it the parser keeps. A faulty obstacle, rule,
 * platform or prop is dropped on its own, while a missing required key or a zero time rejects the
 * whole map. Captured log lines show which key was blamed. The last test hands parsed maps to
 * ArenaData and looks them up by id.
 */
#include "src/arena/config/arena_map.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "src/arena/config/arena_config.hpp"

namespace tumblo::arena {
namespace {

using engine::Json;

// Parses without faults and is returned by value, so each case changes its own copy. It has no
// obstacles, rules or props; whatever a test adds or erases is therefore the only thing that can
// alter the outcome.
Json base_map() {
  return Json::parse(R"({"id":"t1","name":"Uji","tagline":"Peta uji","mode":"survival","time":60,
    "kill_y":12,"spawn":{"x0":2,"x1":8,"y":7},"platforms":[{"x":0,"y":7,"w":10}]})");
}

TEST(ArenaMap, ObstacleRecordsWithFaultsAreSkippedAndNamed) {
  struct Case {
    const char* record;
    const char* key;  // "" = kept
  };
  // A key can be present and still be at fault: periods, intervals and flight times of 0 are
  // refused. Laser faults are reported under `on` even when `off` is the negative one: 1 and -1
  // add up to 0, as do 0 and 0, while 1 and 0.5 give 1.5 and pass. A roller from x 3 to to_x 3 has
  // no distance to cover and is dropped, yet a moving platform with equal ends is kept.
  const Case cases[] = {
      {R"({"type":"swing_hammer","length":2,"period":2,"amp":40})", ""},
      {R"({"type":"swing_hammer","length":2,"amp":40})", "period"},
      {R"({"type":"swing_hammer","length":2,"period":0,"amp":40})", "period"},
      {R"({"type":"steam_vent","period":-1,"active":1,"power":900})", "period"},
      {R"({"type":"spike_trap","period":0,"up":1})", "period"},
      {R"({"type":"laser","len":3,"on":0,"off":0,"warning":0.4})", "on"},
      {R"({"type":"laser","len":3,"on":1,"off":-1,"warning":0.4})", "on"},
      {R"({"type":"laser","len":3,"on":1,"off":0.5,"warning":0.4})", ""},
      {R"({"type":"cannon","dir":1,"interval":0,"flight":1})", "interval"},
      {R"({"type":"cannon","dir":1,"interval":2,"flight":0})", "flight"},
      {R"({"type":"cannon","interval":2,"flight":1})", "dir"},
      {R"({"type":"roller","x":3,"interval":2,"to_x":3,"speed":200})", "to_x"},
      {R"({"type":"roller","interval":2,"to_x":0,"speed":200})", "to_x"},
      {R"({"type":"roller","x":3,"interval":2,"to_x":9,"speed":200})", ""},
      {R"({"type":"moving_platform","x":1,"y":5,"to_x":1,"to_y":5,"speed":100})", ""},
      {R"({"type":"moving_platform","x":1,"y":5,"to_y":5,"speed":100})", "to_x"},
      {R"({"type":"switch","open_time":3})", "door"},
      {R"({"type":"coins","n":3})", "dx"},
      {R"({"type":"water","x0":1,"x1":3})", "y"},
      {R"({"type":"checkpoint"})", ""},
      {R"({"x":1})", "type"},
      {R"({"type":"teapot"})", ""},  // kept: the factory makes nothing of it
  };
  for (const auto& k : cases) {
    Json m = base_map();
    // The valid finish comes first, which puts the record under test at index 1, the "#1" of the
    // expected log line. It also shows that a fault leaves its neighbour alone: 2 obstacles
    // remain, or 1.
    m["obstacles"] = Json::array({Json::parse(R"({"type":"finish","x":9,"y":7})"),
                                  Json::parse(k.record)});
    // A new capture for each case keeps a line logged for an earlier record from satisfying this
    // one, and lets kept records be checked for complete silence.
    engine::LogCapture log;
    auto a = parse_arena_map(m, 0);
    ASSERT_TRUE(a) << k.record;
    const bool kept = std::string(k.key).empty();
    EXPECT_EQ(a->obstacles.size(), kept ? 2u : 1u) << k.record;
    if (!kept) {
      EXPECT_TRUE(log.has_line("ArenaData: peta t1, obstacle #1 dilewati (kunci \"" +
                               std::string(k.key) + "\")"))
          << k.record;
    } else {
      EXPECT_TRUE(log.lines().empty()) << k.record;
    }
  }
}

TEST(ArenaMap, RuleRecordsWithFaultsAreSkipped) {
  struct Case {
    const char* rule;
    const char* record;
    const char* key;
  };
  // Missing keys, zero or negative numbers and an empty pattern list each drop the rule. The walls
  // row with pattern "X" lacks x_min, x_max and floor_y together, but only x_min is looked for in
  // the log.
  const Case cases[] = {
      {"walls",
       R"({"interval":3,"patterns":["_XXX"],"speed_start":200,"speed_end":300,"x_min":0,"x_max":17,"floor_y":7})",
       ""},
      {"walls",
       R"({"interval":3,"patterns":["_XXX"],"speed_start":0,"speed_end":300,"x_min":0,"x_max":17,"floor_y":7})",
       "speed_start"},
      {"walls",
       R"({"interval":3,"patterns":[],"speed_start":200,"speed_end":300,"x_min":0,"x_max":17,"floor_y":7})",
       "patterns"},
      {"walls", R"({"interval":3,"patterns":["X"],"speed_start":200,"speed_end":300})", "x_min"},
      {"crumble", R"({"start":5,"interval":0})", "interval"},
      {"decay", R"({"start":5,"interval":2})", "interval_end"},
      {"geysers", R"({"interval":-2,"x0":1,"x1":5,"warning":1,"active":1,"height":3})",
       "interval"},
      {"lava", R"({"start_y":12,"cap_y":8})", "speed"},
      {"lava", R"({"start_y":12,"cap_y":8,"speed":10})", ""},
  };
  for (const auto& k : cases) {
    Json m = base_map();
    // base_map has no "rules", so this creates the object with a single rule in it.
    m["rules"][k.rule] = Json::parse(k.record);
    engine::LogCapture log;
    auto a = parse_arena_map(m, 0);
    ASSERT_TRUE(a);
    const bool kept = std::string(k.key).empty();
    // A dropped rule is absent from the parsed map altogether, so its key can be tested directly;
    // the map itself still parses.
    EXPECT_EQ(a->rules.contains(k.rule), kept) << k.rule << " " << k.record;
    if (!kept) {
      EXPECT_TRUE(log.contains("(kunci \"" + std::string(k.key) + "\")")) << k.record;
    }
  }
}

TEST(ArenaMap, MapsLackingARequiredKeyAreLeftOut) {
  for (const char* key : {"id", "name", "tagline", "mode", "time", "kill_y", "spawn"}) {
    Json m = base_map();
    m.erase(key);
    engine::LogCapture log;
    EXPECT_FALSE(parse_arena_map(m, 3)) << key;
    EXPECT_TRUE(log.contains(std::string("\"") + key + "\"")) << key;
  }
  // Having the key is not enough for `time`: 0 rejects the map as well.
  Json zero = base_map();
  zero["time"] = 0;
  EXPECT_FALSE(parse_arena_map(zero, 0));
  Json doc = {{"arenas", Json::array({base_map(), Json::object(), base_map()})}};
  // The first and last entries are the same map, so the last gets its own id. Finding "t2" at
  // index 1 shows that the empty object between them was left out and the order kept.
  doc["arenas"][2]["id"] = "t2";
  engine::LogCapture log;
  auto maps = parse_arena_maps(doc);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[1].id, "t2");
  EXPECT_TRUE(parse_arena_maps(Json::object()).empty());
}

TEST(ArenaMap, DefaultsOfTheMapRecord) {
  Json m = base_map();
  m["platforms"].push_back(Json::parse(R"({"x":3,"y":5,"w":2,"rows":2,"mat":"wood"})"));
  m["platforms"].push_back(Json::parse(R"({"x":3,"y":5,"w":2,"crumble":true})"));
  // The second prop has neither `img` nor `y` and is dropped; the first gives no `s` and gets 1.0.
  m["props"] = Json::parse(R"([{"img":"background_hill","x":1,"y":2},{"x":1}])");
  auto a = parse_arena_map(m, 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->qualify, 3);
  EXPECT_EQ(a->backdrop_world, 1);
  EXPECT_FALSE(a->camera);
  ASSERT_EQ(a->platforms.size(), 2u);  // the crumbling one without `mat` is skipped
  EXPECT_EQ(a->platforms[0].rows, 1);
  EXPECT_EQ(a->platforms[1].rows, 2);
  EXPECT_EQ(a->platforms[1].mat, "wood");
  ASSERT_EQ(a->props.size(), 1u);
  EXPECT_DOUBLE_EQ(a->props[0].s, 1.0);
}

TEST(ArenaMap, DataServiceFindsArenasById) {
  std::vector<LocalArenaDef> list;
  for (const char* id : {"a", "b", "a"}) {
    Json m = base_map();
    m["id"] = id;
    m["name"] = std::string("N") + id;
    list.push_back(*parse_arena_map(m, 0));
  }
  // Both "a" maps were named "Na"; renaming the later one lets the lookup below show that the
  // first of two equal ids wins.
  list[2].name = "second a";
  ArenaData::set_arenas(list);
  EXPECT_EQ(ArenaData::arena("a").name, "Na");
  EXPECT_EQ(ArenaData::arena("b").name, "Nb");
  // An unknown id yields an empty record that callers can test with empty().
  EXPECT_TRUE(ArenaData::arena("zz").empty());
}

}  // namespace
}  // namespace tumblo::arena
