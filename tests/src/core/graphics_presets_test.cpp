/*
 * Checks the rules that turn a requested graphics preset into what is drawn. Selecting a preset
 * rewrites the stored settings, while an override changes its own key and otherwise falls back to
 * the preset's tier. Refresh rate, hardware, battery saving and a ceiling can each lower the
 * request. The remaining tables give frame caps, visual profiles and redraw rates per preset. Each
 * case states its inputs outright, so no real display or device is consulted.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/core/device_info.hpp"
#include "src/core/graphics_options.hpp"

using engine::Json;
using tumblo::DeviceInfo;
using tumblo::GraphicsOptions;
using tumblo::Msaa;

namespace {

// Passes the hardware gate, so cases using it are decided by the refresh rate or the flags.
DeviceInfo desktop() {
  return {"Linux", false, 8, "AMD Radeon RX 6600", "AMD", "OpenGL 4.6", "x11"};
}
// Just the core count varies, so a different answer for 4 and 8 cores comes from that number.
DeviceInfo phone(int cores) {
  return {"Android", true, cores, "Adreno (TM) 650", "Qualcomm", "OpenGL ES 3.2", "android"};
}

}  // namespace

// Names from "high" upwards share tier 2. The low-end flag counts where the name settles nothing:
// "auto" drops from 1 to 0 with it, while "extreme_plus" stays at 2.
TEST(GraphicsOptionsTier, PresetNamesAndTheLowEndFlag) {
  struct Case {
    const char* quality;
    bool adaptive_low;
    int want;
  } cases[] = {
      {"low", false, 0},   {"medium", false, 1},      {"high", false, 2},
      {"ultra", false, 2}, {"extreme_plus", true, 2}, {"auto", false, 1},
      {"auto", true, 0},   {"bogus", false, 1},       {"", true, 0},
      {"low", true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphicsOptions::tier(c.quality, c.adaptive_low), c.want) << c.quality;
  }
}

TEST(GraphicsOptionsSelect, StoresResetsAndRewritesPerformance) {
  // Starts with the four overrides and the cap set, so that the reset by a preset further down is
  // visible.
  Json s = {{"graphics_quality", "medium"}, {"graphics_fps", "45"},
            {"graphics_effects", "rich"},   {"graphics_shadows", "off"},
            {"graphics_outline", "off"},    {"graphics_background", "low"},
            {"performance", "balanced"}};
  // An override never touches the preset.
  EXPECT_TRUE(GraphicsOptions::select(s, "graphics_effects", "off"));
  EXPECT_EQ(s["graphics_quality"], "medium");
  EXPECT_EQ(s["graphics_fps"], "45");
  // The same value again, the empty text, an unknown key and a value outside the list refuse.
  EXPECT_FALSE(GraphicsOptions::select(s, "graphics_effects", "off"));
  EXPECT_FALSE(GraphicsOptions::select(s, "graphics_effects", ""));
  EXPECT_FALSE(GraphicsOptions::select(s, "graphics_volume", "on"));
  EXPECT_FALSE(GraphicsOptions::select(s, "graphics_fps", "75"));
  // Still the value from the first call: refused selections must leave the settings as they were.
  EXPECT_EQ(s["graphics_effects"], "off");
  // A preset resets the frame cap and clears every override.
  EXPECT_TRUE(GraphicsOptions::select(s, "graphics_quality", "ultra"));
  EXPECT_EQ(s["graphics_fps"], "auto");
  for (const char* k :
       {"graphics_effects", "graphics_shadows", "graphics_outline", "graphics_background"}) {
    EXPECT_EQ(s[k], "") << k;
  }
  struct Case {
    const char* preset;
    const char* performance;
  } cases[] = {{"low", "battery"},  {"medium", "balanced"}, {"auto", "balanced"},
               {"high", "quality"}, {"extreme", "quality"}, {"ultra_plus", "quality"}};
  // Neighbouring presets in the list differ, and the first differs from the "ultra" stored above.
  // That matters because choosing the stored value again is refused.
  for (const Case& c : cases) {
    GraphicsOptions::select(s, "graphics_quality", c.preset);
    EXPECT_EQ(s["performance"], c.performance) << c.preset;
  }
  Json not_object = Json::array();
  // Settings that are not an object are refused, not converted.
  EXPECT_FALSE(GraphicsOptions::select(not_object, "graphics_quality", "low"));
}

// A stored text wins over the tier. An empty, missing or non-text value falls through to it, so
// the empty shadows entry reads "off" at tier 0 and "on" at tier 1.
TEST(GraphicsOptionsOption, OverrideOrTierValue) {
  Json s = {{"graphics_effects", "rich"}, {"graphics_shadows", ""}, {"graphics_outline", 3}};
  EXPECT_EQ(GraphicsOptions::option(s, "graphics_effects", 0), "rich");
  EXPECT_EQ(GraphicsOptions::option(s, "graphics_shadows", 0), "off");
  EXPECT_EQ(GraphicsOptions::option(s, "graphics_shadows", 1), "on");
  EXPECT_EQ(GraphicsOptions::option(s, "graphics_outline", 0), "on");  // not a text: the tier
  EXPECT_EQ(GraphicsOptions::option(s, "graphics_background", 0), "low");
  EXPECT_EQ(GraphicsOptions::option(s, "graphics_background", 2), "high");
  EXPECT_EQ(GraphicsOptions::option(Json::object(), "graphics_effects", 1), "normal");
  // A tier above the range counts as the highest one.
  EXPECT_EQ(GraphicsOptions::option(Json::object(), "graphics_effects", 7), "rich");
}

// The display may fall slightly short of the nominal rate: "medium" passes at 44.5 but not at
// 44.4, and "high" takes a 59.94 Hz screen. "ultra" asks for about 90 Hz although its own frame
// cap is 60. "auto" and "low" pass at very low rates, and an unknown name fails even at 240.
TEST(GraphicsOptionsAvailability, RefreshRateTest) {
  struct Case {
    const char* preset;
    double hz;
    bool want;
  } cases[] = {
      {"auto", 10, true},           {"low", 1, true},       {"medium", 44.4, false},
      {"medium", 44.5, true},       {"high", 59.94, true},  {"high", 59.4, false},
      {"ultra", 89.5, true},        {"ultra", 60, false},   {"ultra_plus", 90, true},
      {"extreme", 119.4, false},    {"extreme", 120, true}, {"extreme_plus", 144, true},
      {"extreme_plus", 120, false}, {"bogus", 240, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphicsOptions::preset_available(c.preset, c.hz), c.want) << c.preset << " " << c.hz;
  }
}

// Software renderers are told by adapter name whatever the letter case, and a blank or placeholder
// name counts as no adapter. Four cores rule out a phone but not a desktop. The headless case
// fails despite a real adapter name.
TEST(GraphicsOptionsAvailability, HardwareGate) {
  struct Case {
    const char* name;
    DeviceInfo device;
    bool want;
  } cases[] = {
      {"desktop", desktop(), true},
      {"8-core phone", phone(8), true},
      {"4-core phone", phone(4), false},
      {"4-core desktop", {"Linux", false, 4, "GeForce", "NVIDIA", "4.6", "x11"}, true},
      {"llvmpipe",
       {"Linux", false, 16, "llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", "4.5", "x11"},
       false},
      {"upper-case software",
       {"Windows", false, 8, "Microsoft Basic Render Driver", "", "", "win"},
       false},
      {"SwiftShader", {"Android", true, 8, "Google SwiftShader", "", "", "android"}, false},
      {"empty adapter", {"Linux", false, 8, "  ", "", "", "x11"}, false},
      {"unknown adapter", {"Linux", false, 8, " Unknown ", "", "", "x11"}, false},
      {"null adapter", {"Linux", false, 8, "NULL", "", "", "x11"}, false},
      {"headless", {"Linux", false, 8, "GeForce", "", "", "headless"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphicsOptions::hardware_candidate(c.device), c.want) << c.name;
    // Non-premium presets ignore the gate; premium ones follow it.
    EXPECT_TRUE(GraphicsOptions::device_preset_available("high", 144, c.device)) << c.name;
    // At 144 Hz the refresh test passes for both presets, which leaves the hardware as the
    // deciding factor.
    EXPECT_EQ(GraphicsOptions::device_preset_available("extreme", 144, c.device), c.want) << c.name;
  }
}

// Battery saving comes first and gives "low" for whatever was asked. A premium preset that fails
// its gate drops straight to "high", not one step: "extreme_plus" at 120 Hz gives "high", although
// "extreme" would accept that rate. From there the refresh rate can lower it further, so "ultra"
// at 50 Hz ends at "medium". An unknown name is handled like "high", and "auto" tops out at
// "medium" even on a 144 Hz desktop.
TEST(GraphicsOptionsEffectivePreset, RequestDisplayDeviceAndBattery) {
  struct Case {
    const char* name;
    const char* requested;
    double hz;
    DeviceInfo device;
    bool low_end;
    bool battery;
    const char* want;
  } cases[] = {
      {"auto on a weak phone", "auto", 60, phone(4), true, false, "low"},
      {"auto on an 8-core phone", "auto", 60, phone(8), false, false, "medium"},
      {"auto on a 144 Hz desktop", "auto", 144, desktop(), false, false, "medium"},
      {"auto on a 30 Hz display", "auto", 30, desktop(), false, false, "low"},
      {"ultra at 60 Hz", "ultra", 60, desktop(), false, false, "high"},
      {"medium at 30 Hz", "medium", 30, desktop(), false, false, "low"},
      {"extreme_plus at 120 Hz", "extreme_plus", 120, desktop(), false, false, "high"},
      {"extreme_plus at 144 Hz", "extreme_plus", 144, desktop(), false, false, "extreme_plus"},
      {"extreme on llvmpipe",
       "extreme",
       144,
       {"Linux", false, 8, "llvmpipe", "Mesa", "", "x11"},
       false,
       false,
       "high"},
      {"ultra headless at 50 Hz",
       "ultra",
       50,
       {"Linux", false, 8, "x", "", "", "headless"},
       false,
       false,
       "medium"},
      {"battery saver", "extreme", 144, desktop(), false, true, "low"},
      {"battery saver on auto", "auto", 60, desktop(), false, true, "low"},
      {"high at 50 Hz", "high", 50, desktop(), false, false, "medium"},
      {"unknown name at 60 Hz", "turbo", 60, desktop(), false, false, "high"},
      {"unknown name at 40 Hz", "turbo", 40, desktop(), false, false, "low"},
      {"low at 144 Hz", "low", 144, desktop(), false, false, "low"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        GraphicsOptions::device_effective_preset(c.requested, c.hz, c.device, c.low_end, c.battery),
        c.want)
        << c.name;
  }
  // Without a device only the refresh-rate test gates premium presets.
  EXPECT_EQ(GraphicsOptions::effective_preset("extreme", 144, false, false), "extreme");
  // The same drop to "high" must happen when no device is given.
  EXPECT_EQ(GraphicsOptions::effective_preset("extreme_plus", 120, false, false), "high");
}

// "auto" and unknown names have no row of their own. They get the 30 FPS cap of "low" but the 144
// pixel player size of "medium", so the two fallbacks must not be merged into one.
TEST(GraphicsOptionsTables, FrameCapsProfilesGradesAndUnknownNames) {
  struct Case {
    const char* preset;
    int fps;
    int grade;
    int player_px;
    Msaa msaa;
  } cases[] = {
      {"low", 30, 0, 112, Msaa::Off},          {"medium", 45, 0, 144, Msaa::Off},
      {"high", 60, 0, 192, Msaa::X2},          {"ultra", 60, 1, 224, Msaa::X4},
      {"ultra_plus", 90, 2, 240, Msaa::X4},    {"extreme", 120, 3, 256, Msaa::X4},
      {"extreme_plus", 144, 4, 288, Msaa::X4}, {"auto", 30, 0, 144, Msaa::Off},
      {"bogus", 30, 0, 144, Msaa::Off},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphicsOptions::preset_fps(c.preset), c.fps) << c.preset;
    EXPECT_EQ(GraphicsOptions::environment_grade(c.preset), c.grade) << c.preset;
    EXPECT_EQ(GraphicsOptions::visual_profile(c.preset).player_px, c.player_px) << c.preset;
    EXPECT_EQ(GraphicsOptions::visual_profile(c.preset).msaa, c.msaa) << c.preset;
  }
  // Spot check of the particle counts in the top profile, which the table above leaves out.
  const auto& hi = GraphicsOptions::visual_profile("extreme_plus");
  EXPECT_EQ(hi.normal_particles, 112);
  EXPECT_EQ(hi.rich_particles, 192);
  EXPECT_EQ(hi.normal_ambient, 36);
  EXPECT_EQ(hi.rich_ambient, 64);
}

// Lowering stops at "low", and names outside the order land there as well. Limiting picks the
// lower of request and ceiling: "high" under "medium" gives "medium", and "medium" under "high"
// stays. An empty or unknown ceiling limits nothing, whereas an unknown request becomes "low" even
// under a higher ceiling.
TEST(GraphicsOptionsOrder, LowerAndLimitedPresets) {
  struct Lower {
    const char* preset;
    const char* want;
  } lowers[] = {{"extreme_plus", "extreme"},
                {"extreme", "ultra_plus"},
                {"ultra_plus", "ultra"},
                {"ultra", "high"},
                {"high", "medium"},
                {"medium", "low"},
                {"low", "low"},
                {"auto", "low"},
                {"", "low"}};
  for (const Lower& c : lowers) EXPECT_EQ(GraphicsOptions::lower_preset(c.preset), c.want);
  struct Limited {
    const char* requested;
    const char* ceiling;
    const char* want;
  } limits[] = {{"high", "medium", "medium"},  {"medium", "high", "medium"},
                {"extreme", "", "extreme"},    {"ultra", "bogus", "ultra"},
                {"bogus", "high", "low"},      {"auto", "", "low"},
                {"low", "extreme_plus", "low"}};
  for (const Limited& c : limits) {
    EXPECT_EQ(GraphicsOptions::limited_preset(c.requested, c.ceiling), c.want)
        << c.requested << " / " << c.ceiling;
  }
}

// The result is the smaller of the target and a cap set by preset and runner, with a floor of 1.
// On "low" the cap is 30 for the local runner, 30 for others online and 20 for others offline. So
// "high" at 144 gives 60 locally, a target of 24 stays 24, and targets of 0 or -5 become 1, which
// keeps the rate usable as a divisor.
TEST(GraphicsOptionsCadence, LocalAndOtherRunners) {
  struct Case {
    const char* preset;
    int target;
    bool local;
    bool online;
    int want;
  } cases[] = {
      {"high", 60, true, false, 60},     {"high", 144, true, false, 60},
      {"extreme", 120, true, true, 120}, {"low", 60, true, false, 30},
      {"low", 60, false, true, 30},      {"medium", 60, false, true, 45},
      {"extreme", 120, false, true, 45}, {"low", 60, false, false, 20},
      {"high", 60, false, false, 30},    {"high", 24, false, false, 24},
      {"high", 0, true, false, 1},       {"low", -5, false, true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphicsOptions::render_cadence(c.preset, c.target, c.local, c.online), c.want)
        << c.preset << " " << c.target << " " << c.local << c.online;
  }
}
