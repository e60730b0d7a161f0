/*
 * Checks how saved graphics settings are repaired and what the option table accepts. A settings
 * object goes through normalize in place, then graphics_of cuts it down to the table's keys so
 * that it can be compared with a row built by six. Further cases cover keys that must stay
 * untouched, repeated repair, and the table's order and defaults.
 */
#include "src/core/graphics_options.hpp"

#include <gtest/gtest.h>

using engine::Json;
using tumblo::GraphicsOptions;

namespace {

// A missing key becomes a marker text instead of an empty one, because empty is a valid value for
// the overrides and the two must not compare equal.
Json graphics_of(const Json& s) {
  Json out = Json::object();
  for (const auto& opt : GraphicsOptions::OPTIONS) {
    std::string k(opt.key);
    out[k] = s.contains(k) ? s[k] : Json("<absent>");
  }
  return out;
}

// The four overrides default to empty, so a case that expects none names just the preset and the
// frame cap.
Json six(const char* q, const char* f, const char* e = "", const char* sh = "", const char* o = "",
         const char* b = "") {
  return {{"graphics_quality", q},  {"graphics_fps", f},     {"graphics_effects", e},
          {"graphics_shadows", sh}, {"graphics_outline", o}, {"graphics_background", b}};
}

}  // namespace

// The old performance value fills in missing keys, one by one: with "quality" saved and a preset
// of "low", the preset stays and just the cap is taken from it, giving low and 60. A key that is
// present but invalid turns to "auto" instead.
TEST(GraphicsOptionsNormalize, FillsAndRepairsTheSixKeys) {
  struct Case {
    const char* name;
    Json settings;
    Json want;
  } cases[] = {
      {"battery legacy", {{"performance", "battery"}}, six("low", "30")},
      {"quality legacy", {{"performance", "quality"}}, six("high", "60")},
      {"balanced legacy", {{"performance", "balanced"}}, six("auto", "auto")},
      {"no performance", Json::object(), six("auto", "auto")},
      {"unknown performance", {{"performance", "turbo"}}, six("auto", "auto")},
      {"performance not text", {{"performance", 3}}, six("auto", "auto")},
      {"valid values kept",
       {{"performance", "battery"},
        {"graphics_quality", "extreme_plus"},
        {"graphics_fps", "144"},
        {"graphics_effects", "rich"},
        {"graphics_shadows", "off"},
        {"graphics_outline", "on"},
        {"graphics_background", "high"}},
       six("extreme_plus", "144", "rich", "off", "on", "high")},
      {"invalid preset and cap become auto, never legacy",
       {{"performance", "battery"}, {"graphics_quality", "ultra_max"}, {"graphics_fps", 60}},
       six("auto", "auto")},
      {"one present, one missing",
       {{"performance", "quality"}, {"graphics_quality", "low"}},
       six("low", "60")},
      {"overrides outside their lists become empty",
       {{"graphics_effects", "on"},
        {"graphics_shadows", "normal"},
        {"graphics_outline", true},
        {"graphics_background", ""}},
       six("auto", "auto")},
      {"null preset", {{"graphics_quality", nullptr}}, six("auto", "auto")},
  };
  for (const auto& c : cases) {
    // normalize edits its argument, so it works on a copy of the const case.
    Json s = c.settings;
    GraphicsOptions::normalize(s);
    EXPECT_EQ(graphics_of(s), c.want) << c.name;
  }
}

TEST(GraphicsOptionsNormalize, LeavesOtherKeysAloneAndIsIdempotent) {
  Json s = {{"performance", "battery"}, {"sound", false}};
  GraphicsOptions::normalize(s);
  EXPECT_EQ(s["sound"], false);
  EXPECT_EQ(s["performance"], "battery");
  EXPECT_FALSE(s.contains("lobby_palette"));
  EXPECT_FALSE(s.contains("show_fps"));
  Json again = s;
  GraphicsOptions::normalize(again);
  EXPECT_EQ(again, s);
  // Settings that are not an object come back as they were, not replaced by a filled one.
  Json not_object = Json::array();
  GraphicsOptions::normalize(not_object);
  EXPECT_EQ(not_object, Json::array());
}

TEST(GraphicsOptionsTables, OrderAndDefaults) {
  ASSERT_EQ(GraphicsOptions::OPTIONS.size(), 6u);
  EXPECT_EQ(GraphicsOptions::OPTIONS[0].key, "graphics_quality");
  EXPECT_EQ(GraphicsOptions::OPTIONS[5].key, "graphics_background");
  EXPECT_EQ(GraphicsOptions::OPTIONS[1].values.size(), 7u);
  EXPECT_EQ(GraphicsOptions::default_of(GraphicsOptions::FPS), "auto");
  EXPECT_EQ(GraphicsOptions::default_of(GraphicsOptions::SHADOWS), "");
  EXPECT_TRUE(GraphicsOptions::allowed("graphics_fps", "90"));
  // Values are texts: the number 90 is refused although "90" is in the list.
  EXPECT_FALSE(GraphicsOptions::allowed("graphics_fps", 90));
  // Empty is the default of an override, yet it is not among the values that can be chosen.
  EXPECT_FALSE(GraphicsOptions::allowed("graphics_effects", ""));
}
