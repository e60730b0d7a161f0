/*
 * Checks ranked play's two pure parts: parsing a rule from JSON with its tier lookup, and turning
 * ratings and places into rating changes. Both are table driven, and both report bad input by an
 * empty result, not by an exception or a partial value.
 */
#include <gtest/gtest.h>

#include "src/server/ranked.hpp"

namespace tumblo::server {
namespace {

using engine::Json;

Json valid_rule() {
  return Json::parse(R"({"season":"s1","initial":1000,"scale":400,"factor":32,"spread":400,
    "placement":3,"minimum_inputs":5,"repeat_seconds":3600,"tiers":[0,1200,1500]})");
}

TEST(RankedRule, ValidationTable) {
  struct Case {
    const char* what;
    const char* key;
    Json value;
    bool ok;
  } cases[] = {
      {"valid", "season", "s1", true},
      {"fraction part of zero", "initial", 1000.0, true},
      {"factor 0", "factor", 0, false},
      {"spread above 100000", "spread", 100001, false},
      {"fractional initial", "initial", 1000.5, false},
      {"number as text", "scale", "400", false},
      {"empty tiers", "tiers", Json::array(), false},
      {"equal thresholds", "tiers", Json::array({0, 1200, 1200}), false},
      {"negative first threshold", "tiers", Json::array({-1, 5}), false},
      {"threshold above a million", "tiers", Json::array({0, 1000001}), false},
      {"capital letter in season", "season", "S1", false},
      {"blank in season", "season", "s 1", false},
      {"season of 33 characters", "season", std::string(33, 'a'), false},
      {"season missing", "season", nullptr, false},
  };
  for (const auto& c : cases) {
    // Each row starts from a fresh valid rule and changes one key, so a refusal can come from that
    // key alone. A null value stands for removing the key.
    Json r = valid_rule();
    if (c.value.is_null())
      r.erase(c.key);
    else
      r[c.key] = c.value;
    EXPECT_EQ(RankedRule::parse(r).has_value(), c.ok) << c.what;
  }
  EXPECT_FALSE(RankedRule::parse(Json::array()).has_value());
  auto rule = RankedRule::parse(valid_rule());
  ASSERT_TRUE(rule);
  // A tier is the number of thresholds reached, and a threshold counts as reached at equality:
  // 1199 has passed only 0, giving 1, while 1200 has passed 0 and 1200, giving 2.
  EXPECT_EQ(rule->tier(1199), 1);
  EXPECT_EQ(rule->tier(1200), 2);
  EXPECT_EQ(rule->tier(1499), 2);
  EXPECT_EQ(rule->tier(1500), 3);
}

TEST(RankedRating, PairwiseDeltas) {
  Json roster = Json::object(), places = Json::object();
  for (int i = 0; i < 8; ++i) {
    roster["p" + std::to_string(i)] = 1500;
    places["p" + std::to_string(i)] = i + 1;
  }
  auto d = RankedRating::deltas(roster, places, 400, 32);
  ASSERT_EQ(d.size(), 8u);
  // With equal ratings each pairing expects 0.5, so first place gains 0.5 against seven others: 32
  // * 3.5 / 8 = 14. Last place mirrors it.
  EXPECT_EQ(d["p0"], 14);
  EXPECT_EQ(d["p7"], -14);
  int64_t sum = 0;
  for (const auto& [id, v] : d) sum += v;
  EXPECT_EQ(sum, 0);
  // A tie gives 0.5 each: equal ratings, equal places, no change.
  auto tie =
      RankedRating::deltas(Json{{"a", 1000}, {"b", 1000}}, Json{{"a", 1}, {"b", 1}}, 400, 32);
  EXPECT_EQ(tie["a"], 0);
  EXPECT_EQ(tie["b"], 0);
  struct Bad {
    const char* what;
    Json roster, places;
    double scale, factor;
  } bad[] = {
      {"one player", {{"a", 1000}}, {{"a", 1}}, 400, 32},
      {"bot id", {{"a", 1000}, {"AI-1", 1000}}, {{"a", 1}, {"AI-1", 2}}, 400, 32},
      {"place beyond the count", {{"a", 1000}, {"b", 1000}}, {{"a", 1}, {"b", 3}}, 400, 32},
      {"fractional rating", {{"a", 1000.5}, {"b", 1000}}, {{"a", 1}, {"b", 2}}, 400, 32},
      {"missing place", {{"a", 1000}, {"b", 1000}}, {{"a", 1}, {"c", 2}}, 400, 32},
      {"scale 0", {{"a", 1000}, {"b", 1000}}, {{"a", 1}, {"b", 2}}, 0, 32},
  };
  // A refused calculation gives an empty map for the whole match, so one bad entry leaves nobody
  // with a change.
  for (const auto& b : bad)
    EXPECT_TRUE(RankedRating::deltas(b.roster, b.places, b.scale, b.factor).empty()) << b.what;
}

}  // namespace
}  // namespace tumblo::server
