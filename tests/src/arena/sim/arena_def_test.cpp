/*
 * Checks how a map's JSON becomes an arena definition, first from JSON built in memory, then from
 * files read through a catalog. The parsing tests take a valid map for a mode from test::base_map,
 * change it and pass it to parse_arena. Its result holds a definition and an error text, and the
 * tests tie the two together: a refused map gives an empty definition and, where the text is
 * checked, a reason that points to the fault. The catalog tests share one fixture directory, in
 * which a map needs both an index entry and a readable file to load.
 */
#include "src/arena/sim/arena_def.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/src/arena/sim/sim_test_util.hpp"

namespace tumblo::sim {
namespace {

using engine::Json;
using test::base_map;

TEST(ArenaDefParse, AcceptsAMinimalMapOfEveryMode) {
  for (const char* mode : {"survival", "race", "team_ball", "crown_hold"}) {
    ArenaLoad l = parse_arena(base_map(mode));
    EXPECT_TRUE(l.ok()) << mode << ": " << l.error;
    // Runs the validity check on the parsed definition itself, where an empty string means no
    // fault, so parser and checker must agree about the same map.
    EXPECT_EQ(arena_fault(l.def), "") << mode;
    EXPECT_EQ(mode_name(l.def.mode), mode);
    // The hazard tests build on this value: there a runner standing in an obstacle is still unhurt
    // at 2.95 s and is stunned by 3.1 s.
    EXPECT_EQ(l.def.grace_s, 3);
    EXPECT_EQ(l.def.slick, 1.0);
  }
}

TEST(ArenaDefParse, AppliesDefaults) {
  Json m = base_map("race");
  // The kind changes but no delay is written, so the 1.6 s expected below has to come from the
  // kind.
  m["platforms"][0]["kind"] = "collapse";
  // Replaces the whole list, so indexes 0 to 2 below are these three hazards whatever the base map
  // holds.
  m["hazards"] =
      Json::array({{{"type", "drop"}, {"period", 4}, {"warn", 1}, {"radius", 50}, {"knock", 300}},
                   {{"type", "chaser"}, {"count", 2}, {"speed", 100}, {"knock", 300}},
                   {{"type", "meteor"}}});
  ArenaDef d = test::parse_ok(m);
  EXPECT_EQ(d.qualifiers, 3);
  EXPECT_DOUBLE_EQ(d.platforms[0].delay, 1.6);
  EXPECT_FALSE(d.platforms[0].remove_at.has_value());
  // The drop gives neither 'start' nor 'end', so it runs from 0 to 999 s.
  EXPECT_EQ(d.hazards[0].start, 0);
  EXPECT_EQ(d.hazards[0].end, 999);
  // An absent 'period_end' takes the value of 'period', here 4, which keeps the interval constant
  // instead of shrinking it.
  EXPECT_EQ(d.hazards[0].period_end, 4);
  // In the same way an absent 'count_late' takes 'count', so the number of chasers stays at 2.
  EXPECT_EQ(d.hazards[1].count_late, 2);
  EXPECT_EQ(d.hazards[2].type, HazardType::Unknown);  // kept, produces nothing
}

// Each case breaks one thing of an otherwise valid map; the map must be refused with a reason
// that names the fault.
TEST(ArenaDefParse, RefusesFaultyMapsWithClearReasons) {
  struct Case {
    const char* name;
    const char* mode;
    // A std::function and not a plain function pointer, because the edits made by the hazard
    // helper capture their JSON.
    std::function<void(Json&)> edit;
    // Matched as a substring, so the message around it may be reworded as long as this part stays.
    const char* reason_part;
  };
  // Turns a hazard into an edit that appends it. The inner lambda copies h, because the parameter
  // is gone by the time the edit runs.
  auto hazard = [](Json h) { return [h](Json& m) { m["hazards"].push_back(h); }; };
  const Case cases[] = {
      {"empty spawns", "survival", [](Json& m) { m["spawns"] = Json::array(); },
       "'spawns' is empty"},
      {"no spawns", "survival", [](Json& m) { m.erase("spawns"); }, "spawns"},
      {"bad spawn", "survival",
       [](Json& m) {
         // Still an array of two entries, so the length is right and the text in place of y is the
         // fault.
         m["spawns"][0] = {1, "a"};
       },
       "point"},
      {"no platforms", "survival", [](Json& m) { m["platforms"] = Json::array(); },
       "'platforms' is empty"},
      {"zero width", "survival", [](Json& m) { m["platforms"][0]["w"] = 0; },
       "'w' must be above 0"},
      {"no kind", "survival", [](Json& m) { m["platforms"][0].erase("kind"); }, "kind"},
      {"no mode", "survival", [](Json& m) { m.erase("mode"); }, "mode"},
      {"odd mode", "survival", [](Json& m) { m["mode"] = "tag"; }, "unknown mode"},
      {"no cap", "survival", [](Json& m) { m.erase("cap_s"); }, "cap_s"},
      {"zero cap", "survival", [](Json& m) { m["cap_s"] = 0; }, "cap_s"},
      {"text kill_y", "survival", [](Json& m) { m["kill_y"] = "low"; }, "kill_y"},
      {"narrow size", "survival",
       [](Json& m) {
         // Only the width of 100 is the fault here; the reason must name it although the height
         // stands beside it.
         m["size"] = {100, 900};
       },
       "width"},
      {"bad id", "survival", [](Json& m) { m["id"] = "../etc/passwd"; }, "'id'"},
      {"no hazards", "survival", [](Json& m) { m.erase("hazards"); }, "hazards"},
      {"orbit zero period", "survival",
       [](Json& m) {
         m["platforms"][0]["orbit"] = {{"cx", 0}, {"cy", 0}, {"rx", 1}, {"ry", 1}, {"period", 0}};
       },
       "period"},
      {"lift zero period", "survival",
       [](Json& m) {
         m["platforms"][0]["lift"] = {{"y0", 0}, {"y1", 10}, {"period", 0}};
       },
       "period"},
      {"sweep zero period", "survival",
       hazard({{"type", "sweep"},
               {"period", 0},
               {"warn", 1},
               {"speed", 300},
               {"w", 80},
               {"y0", 600},
               {"y1", 700},
               {"knock", 400}}),
       "'period' must be above 0"},
      {"geyser no period", "survival",
       hazard({{"type", "geyser"},
               {"x", 0},
               {"y", 700},
               {"w", 80},
               {"h", 100},
               {"warn", 1},
               {"active", 1},
               {"knock", 400}}),
       "missing number 'period'"},
      {"wind zero period", "survival",
       hazard({{"type", "wind"}, {"period", 0}, {"duration", 1}, {"accel", 100}}), "period"},
      {"lane zero period", "survival",
       hazard({{"type", "lane"},
               {"x0", 0},
               {"x1", 100},
               {"y", 700},
               {"speed", 10},
               {"period", 0},
               {"knock", 1}}),
       "period"},
      {"patrol zero period", "survival",
       hazard(
           {{"type", "patrol"}, {"x0", 0}, {"x1", 100}, {"y", 700}, {"period", 0}, {"knock", 1}}),
       "period"},
      {"drop zero period_end", "survival",
       hazard({{"type", "drop"},
               {"period", 2},
               {"period_end", 0},
               {"warn", 1},
               {"radius", 50},
               {"knock", 300}}),
       "period_end"},
      {"swing without spin or amp", "survival",
       hazard(
           {{"type", "swing"}, {"pivot", {800, 100}}, {"len", 200}, {"period", 3}, {"knock", 1}}),
       "'spin' or 'amp'"},
      {"rise keys not rising", "survival",
       hazard({{"type", "rise"}, {"keys", {{0, 900}, {10, 800}, {10, 700}}}}),
       "key times must rise"},
      {"rise keys empty", "survival", hazard({{"type", "rise"}, {"keys", Json::array()}}), "empty"},
      {"chaser too many", "survival",
       hazard({{"type", "chaser"}, {"count", 1000}, {"speed", 100}, {"knock", 1}}), "count"},
      {"hazard without type", "survival", hazard({{"x", 1}}), "type"},
      {"race without finish", "race", [](Json& m) { m.erase("finish_x"); }, "finish_x"},
      {"race without checkpoints", "race", [](Json& m) { m.erase("checkpoints"); }, "checkpoints"},
      {"ball missing", "team_ball", [](Json& m) { m.erase("ball"); }, "ball"},
      {"ball zero radius", "team_ball", [](Json& m) { m["ball"]["r"] = 0; }, "'r'"},
      {"one goal", "team_ball", [](Json& m) { m["goals"].erase(1); }, "two goals"},
      {"goals swapped", "team_ball", [](Json& m) { std::swap(m["goals"][0], m["goals"][1]); },
       "team 0's"},
      {"goal dir 0", "team_ball", [](Json& m) { m["goals"][0]["dir"] = 0; }, "dir"},
      {"no score limit", "team_ball", [](Json& m) { m.erase("score_limit"); }, "score_limit"},
      {"crown missing", "crown_hold", [](Json& m) { m.erase("crown"); }, "crown"},
      {"crown zero win", "crown_hold", [](Json& m) { m["crown"]["win_s"] = 0; }, "win_s"},
  };
  // A fresh base map for each case keeps one edit from leaking into the next and hiding which
  // fault was found.
  for (const Case& c : cases) {
    Json m = base_map(c.mode);
    c.edit(m);
    ArenaLoad l = parse_arena(m);
    EXPECT_FALSE(l.ok()) << c.name;
    // A caller that looks only at the definition must still see the refusal, so nothing half
    // parsed may be left in it.
    EXPECT_TRUE(l.def.empty()) << c.name;
    EXPECT_NE(l.error.find(c.reason_part), std::string::npos) << c.name << ": " << l.error;
  }
}

TEST(ArenaDefParse, RefusesNonObjectsAndNonFiniteNumbers) {
  // The empty object has the right type but none of the required keys; the other four are not
  // objects at all.
  for (const Json& bad : {Json(), Json::array(), Json::object(), Json("map"), Json(3)})
    EXPECT_FALSE(parse_arena(bad).ok());
  Json m = base_map("survival");
  // JSON text has no way to write NaN or infinity, so such values are put into the parsed tree
  // directly.
  m["platforms"][0]["x"] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_NE(parse_arena(m).error.find("finite"), std::string::npos);
  m = base_map("survival");
  m["platforms"][0]["y"] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(parse_arena(m).ok());
  // Numbers so large that a knock or a fall overflows to infinity are refused as well.
  m = base_map("survival");
  // 1e308 is finite, below the double limit of about 1.8e308, so a check for finite numbers lets
  // it through. It takes a bound on 'knock' to refuse it, hence the search for that name.
  m["hazards"].push_back({{"type", "geyser"},
                          {"x", 100},
                          {"y", 700},
                          {"w", 50},
                          {"h", 50},
                          {"period", 4},
                          {"warn", 1},
                          {"active", 1},
                          {"knock", 1e308}});
  EXPECT_NE(parse_arena(m).error.find("knock"), std::string::npos);
  m = base_map("survival");
  // 2e7 is an ordinary finite number as well; as a coordinate it is refused for its size.
  m["spawns"][0] = {2e7, 700};
  EXPECT_FALSE(parse_arena(m).ok());
  m = base_map("survival");
  // The optional second argument is the id the map is expected to carry. The map itself is valid,
  // so the mismatch alone refuses it.
  EXPECT_NE(parse_arena(m, "other").error.find("differs"), std::string::npos);
}

// The id becomes part of a file name, so separators, dots, spaces, percent signs, capitals and
// non-ASCII letters are refused, while lower-case letters, digits and underscores pass.
TEST(ArenaMapId, AcceptsOnlySafeNames) {
  struct Case {
    const char* id;
    bool safe;
  } cases[] = {{"block_panic", true}, {"map2", true}, {"", false},       {"../x", false},
               {"a/b", false},        {"A", false},   {"a.json", false}, {"a b", false},
               {"a\\b", false},       {"ĉ", false},   {"%2e%2e", false}};
  for (const Case& c : cases) EXPECT_EQ(is_safe_map_id(c.id), c.safe) << c.id;
  // The length limit is 64 and includes 64 itself; the next line checks the longest id that
  // passes.
  EXPECT_FALSE(is_safe_map_id(std::string(65, 'a')));
  EXPECT_TRUE(is_safe_map_id(std::string(64, 'a')));
}

TEST(ArenaCatalogLoad, LoadsIndexedMapsAndRefusesOthers) {
  ArenaCatalog cat = test::fixtures();
  // The second load serves the failure message only: gtest evaluates what is streamed just when
  // the expectation fails.
  EXPECT_TRUE(cat.load("fast_lift").ok()) << cat.load("fast_lift").error;
  struct Case {
    const char* id;
    const char* reason_part;
  } cases[] = {
      {"not_there", "not in the index"},     // no file, not listed
      {"listed_missing", "missing"},         // listed, no file
      {"unlisted_map", "not in the index"},  // file exists, not listed
      {"not_object", "not a JSON object"},   // listed, file holds an array
      {"broken_json", "not a JSON object"},  // listed, file is no JSON
      {"bad_spawns", "'spawns' is empty"},   // listed, file invalid
      {"../v129/fast_lift", "safe"},         // path tricks never reach the file system
  };
  for (const Case& c : cases) {
    ArenaLoad l = cat.load(c.id);
    EXPECT_TRUE(l.def.empty()) << c.id;
    EXPECT_NE(l.error.find(c.reason_part), std::string::npos) << c.id << ": " << l.error;
    // load_arena returns the bare definition without a reason, so an empty one is its sign of
    // failure.
    EXPECT_TRUE(cat.load_arena(c.id).empty());
  }
  // Existence needs the index entry and the file together: listed_missing lacks the file,
  // unlisted_map the entry.
  EXPECT_TRUE(cat.map_exists("fast_lift"));
  EXPECT_FALSE(cat.map_exists("listed_missing"));
  EXPECT_FALSE(cat.map_exists("unlisted_map"));
}

TEST(ArenaCatalogLoad, ReadsGateAndRegistry) {
  ArenaCatalog cat = test::fixtures();
  // The gate passes fast_lift and listed_missing (no file) and holds one "HOLD" entry.
  EXPECT_EQ(cat.gate_passed(), (std::vector<std::string>{"fast_lift"}));
  // Unlike gate_passed, this list keeps listed_missing, so a name in it does not promise that a
  // map file can be loaded.
  EXPECT_EQ(cat.registry_existing(), (std::vector<std::string>{"fast_lift", "listed_missing"}));
  // A directory that does not exist gives a catalog with nothing in it; construction and the
  // queries below must not throw.
  ArenaCatalog none("/nonexistent/arena");
  EXPECT_TRUE(none.gate().empty());
  EXPECT_TRUE(none.gate_passed().empty());
  EXPECT_TRUE(none.registry_existing().empty());
  EXPECT_TRUE(none.index().empty());
  EXPECT_TRUE(none.load_arena("block_panic").empty());
}

}  // namespace
}  // namespace tumblo::sim
