/*
 * Drives Settings through a SettingsWorld, which joins it with a GameState, a router and a
 * FakeDisplay that records applied frame caps, content scales and vibrations. Values live as raw
 * Json in the settings part of the GameState record; the getters clamp or fall back, while
 * accepted changes are stored, saved, applied and announced in w.changes. Two timed parts run as
 * the tree advances: a governor that lowers the preset ceiling after lasting slow frames, and a
 * lobby benchmark that is cancelled when the screen, focus or configuration changes under it.
 */
#include "src/services/settings.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/range.hpp"
#include "settings_test_support.hpp"
#include "src/services/device_benchmark_overlay.hpp"
#include "src/services/realtime_fps_counter.hpp"

using engine::Json;
using tumblo::Settings;
using tumblo::testing::FakeDisplay;
using tumblo::testing::SettingsWorld;

TEST(SettingsStart, AppliesEverythingOnceAndReadsTheDevice) {
  // The callback adjusts the fake display before Settings starts, so the first apply already sees
  // this device. The one-element lists below show that starting applies once, not once per
  // setting.
  SettingsWorld w(true,
                  [](FakeDisplay& d) { d.device = {"Android", true, 4, "Mali", "ARM", "", ""}; });
  EXPECT_EQ(w.display->caps, std::vector<int>{30});  // "auto" on a weak phone is "low"
  EXPECT_EQ(w.display->scales, std::vector<double>{1.0});
  EXPECT_EQ(w.display->low_processor_calls, 1);
  EXPECT_EQ(w.tree.physics_ticks_per_second(), 60);
  EXPECT_TRUE(w.settings->adaptive_low());
  EXPECT_EQ(w.settings->effective_preset(), "low");
  EXPECT_EQ(Settings::get(w.tree), w.settings);
  EXPECT_TRUE(w.changes.empty());
}

TEST(SettingsGetters, ClampsAndDefaults) {
  // A value past a bound lands on it (2.0 becomes 1.5, a margin of 4 becomes 8), one inside passes
  // through, and a missing key or a wrong type gives the getter's own default.
  struct Case {
    const char* key;
    Json value;  // null: key removed
    double (Settings::*get)() const;
    double want;
  } cases[] = {
      {"button_size", 2.0, &Settings::button_scale, 1.5},
      {"button_size", 0.5, &Settings::button_scale, 0.75},
      {"button_size", 1.2, &Settings::button_scale, 1.2},
      {"button_size", "big", &Settings::button_scale, 1.0},
      {"button_size", nullptr, &Settings::button_scale, 1.0},
      {"control_margin", 4, &Settings::control_margin, 8.0},
      {"control_margin", 100, &Settings::control_margin, 80.0},
      {"control_margin", nullptr, &Settings::control_margin, 24.0},
      {"sensitivity", 0.3, &Settings::sensitivity, 0.6},
      {"sensitivity", 9, &Settings::sensitivity, 1.6},
      {"sensitivity", true, &Settings::sensitivity, 1.0},
      // A NaN slipped in by code reads as the default, never as NaN.
      {"button_size", NAN, &Settings::button_scale, 1.0},
      {"control_margin", NAN, &Settings::control_margin, 24.0},
      {"sensitivity", NAN, &Settings::sensitivity, 1.0},
  };
  SettingsWorld w;
  for (const Case& c : cases) {
    // One world serves all rows, which works because each row either overwrites its key or erases
    // it.
    if (c.value.is_null()) {
      w.settings->s().erase(c.key);
    } else {
      w.settings->s()[c.key] = c.value;
    }
    EXPECT_DOUBLE_EQ((w.settings->*c.get)(), c.want) << c.key << " " << c.value.dump();
  }
}

TEST(SettingsGetters, MotionShakeVibrationAndPalette) {
  // Motion off also turns the shake off, whatever camera_shake says: the second row stores shake
  // as true and still expects false. Missing keys and wrong types, such as a text or the number 1,
  // read as true.
  struct Motion {
    Json motion;
    Json shake;
    bool reduced;
    bool shake_on;
  } motions[] = {
      {true, true, false, true},   {false, true, true, false},      {false, false, true, false},
      {true, false, false, false}, {nullptr, nullptr, false, true}, {"no", 1, false, true},
  };
  SettingsWorld w;
  Json& s = w.settings->s();
  for (const Motion& c : motions) {
    // Both keys go first, so that a null row tests a missing key and not the value of the previous
    // row.
    s.erase("motion");
    s.erase("camera_shake");
    if (!c.motion.is_null()) s["motion"] = c.motion;
    if (!c.shake.is_null()) s["camera_shake"] = c.shake;
    EXPECT_EQ(w.settings->reduced_motion(), c.reduced) << c.motion << c.shake;
    EXPECT_EQ(w.settings->camera_shake_on(), c.shake_on) << c.motion << c.shake;
  }
  struct Palette {
    Json stored;
    const char* want;
  } palettes[] = {{"royal", "royal"},  {"meadow", "meadow"}, {"ocean", "ocean"},
                  {"sunset", "ocean"}, {3, "ocean"},         {nullptr, "ocean"}};
  for (const Palette& c : palettes) {
    s.erase("lobby_palette");
    if (!c.stored.is_null()) s["lobby_palette"] = c.stored;
    EXPECT_EQ(w.settings->lobby_palette(), c.want) << c.stored;
  }
  EXPECT_EQ(w.settings->get_value("nope", 7), 7);
  EXPECT_EQ(w.settings->get_value("nope"), nullptr);
  EXPECT_EQ(w.settings->get_value("music"), true);
}

TEST(SettingsSetValue, EqualValueDoesNothingElseStoresSavesAppliesAnnounces) {
  SettingsWorld w;
  // With the file gone, its existence later shows whether something was saved. The second half
  // accepts a world that has not written one yet.
  ASSERT_TRUE(engine::remove_file(w.progress_path()) || !engine::exists(w.progress_path()));
  // An apply adds one entry to caps, so its size serves as a counter of applies.
  const size_t applies = w.display->caps.size();
  w.settings->set_value("music", true);     // already true
  // Values are compared as numbers, not by type, so the integer 1 against a stored 1.0 is no
  // change: no save, no apply, no signal.
  w.settings->set_value("sensitivity", 1);  // stored 1.0 equals 1
  EXPECT_FALSE(engine::exists(w.progress_path()));
  EXPECT_TRUE(w.changes.empty());
  EXPECT_EQ(w.display->caps.size(), applies);

  w.settings->set_value("music", false);
  EXPECT_EQ(w.changes, std::vector<std::string>{"music"});
  EXPECT_EQ(w.display->caps.size(), applies + 1);
  EXPECT_EQ(w.stored_settings()["music"], false);
  // No validation: anything is stored, and the readers clamp.
  w.settings->set_value("button_size", "huge");
  EXPECT_EQ(w.settings->s()["button_size"], "huge");
  EXPECT_DOUBLE_EQ(w.settings->button_scale(), 1.0);
  w.settings->set_value("brand_new", 3);
  EXPECT_EQ(w.stored_settings()["brand_new"], 3);
}

TEST(SettingsApply, ContentScaleIsClampedWhenApplied) {
  struct Case {
    Json ui_scale;
    double want;
  } cases[] = {{0.5, 0.9}, {1.2, 1.2}, {2.0, 1.25}, {1.1, 1.1}, {"x", 1.0}, {NAN, 1.0}};
  SettingsWorld w;
  for (const Case& c : cases) {
    // The limits are 0.9 and 1.25: 0.5 reaches the display as 0.9 and 2.0 as 1.25, while text and
    // NaN arrive as 1.0.
    w.settings->set_value("ui_scale", c.ui_scale);
    EXPECT_DOUBLE_EQ(w.display->scales.back(), c.want) << c.ui_scale;
  }
  // The last row left NaN in the record, and NaN differs from itself, so this inequality shows
  // that the raw value was kept although the display got 1.0.
  EXPECT_TRUE(w.settings->s()["ui_scale"].get<double>() != w.settings->s()["ui_scale"]);  // NaN
  w.settings->set_value("ui_scale", "x");
  EXPECT_EQ(w.settings->s()["ui_scale"], "x");  // stored as given
}

TEST(SettingsVibrate, OnlyOnMobileWithVibrationOn) {
  struct Case {
    bool mobile;
    bool vibration;
    size_t calls;
  } cases[] = {{false, true, 0}, {false, false, 0}, {true, true, 1}, {true, false, 0}};
  for (const Case& c : cases) {
    SettingsWorld w(true, [&](FakeDisplay& d) { d.device.mobile = c.mobile; });
    // Written straight into the record: vibrate() reads the value when it is called, so no apply
    // is needed.
    w.settings->s()["vibration"] = c.vibration;
    w.settings->vibrate();
    ASSERT_EQ(w.display->vibrations.size(), c.calls) << c.mobile << c.vibration;
    if (c.calls) {
      EXPECT_EQ(w.display->vibrations[0], 40);
    }
  }
}

TEST(SettingsWithoutGameState, WorksOnADetachedRecord) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  // No GameState exists in this tree, so Settings has to keep a record of its own. The tree owns
  // the node and the node owns the display; s is only borrowed.
  auto* s = tree.root()->add_child(std::make_unique<Settings>(std::make_unique<FakeDisplay>()));
  EXPECT_EQ(s->effective_preset(), "medium");
  s->set_value("music", false);
  EXPECT_EQ(s->get_value("music"), false);
  // Carries the per-frame work past the two-second display check, with neither router nor
  // GameState to lean on.
  tree.advance(3.0);
}

TEST(SettingsProgressReset, KeepsEverySetting) {
  SettingsWorld w;
  w.settings->set_value("music", false);
  w.settings->set_value("button_size", 1.3);
  w.settings->set_graphics("graphics_quality", "high");
  // A full copy, since s() refers into the very record being reset and would otherwise be compared
  // with itself.
  const Json before = w.settings->s();
  ASSERT_FALSE(w.gs->reset_progress_with_backup().empty());
  EXPECT_EQ(w.settings->s(), before);
  EXPECT_EQ(w.settings->effective_preset(), "high");
}

// --- graphics ---

TEST(SettingsGraphics, SelectionRules) {
  SettingsWorld w;
  Json& s = w.settings->s();
  // A premium preset the 60 Hz display cannot hold is refused silently.
  w.settings->set_graphics("graphics_quality", "ultra");
  EXPECT_EQ(s["graphics_quality"], "auto");
  EXPECT_TRUE(w.changes.empty());
  // Unsupported frame caps and values outside the lists are refused.
  w.settings->set_graphics("graphics_fps", "90");
  w.settings->set_graphics("graphics_effects", "extreme");
  // graphics_volume is not a graphics option, so this shows that the key is checked as well as the
  // value.
  w.settings->set_graphics("graphics_volume", "on");
  EXPECT_EQ(s["graphics_fps"], "auto");
  EXPECT_TRUE(w.changes.empty());
  // "auto" is "medium" here: 45 is the highest cap offered.
  w.settings->set_graphics("graphics_fps", "60");
  EXPECT_EQ(s["graphics_fps"], "auto");
  w.settings->set_graphics("graphics_fps", "45");
  EXPECT_EQ(s["graphics_fps"], "45");
  w.settings->set_graphics("graphics_effects", "rich");
  // Only the two accepted calls are listed, in order; the five refused ones before them left no
  // trace.
  EXPECT_EQ((std::vector<std::string>{"graphics_fps", "graphics_effects"}), w.changes);
  EXPECT_EQ(w.stored_settings()["graphics_effects"], "rich");
  // A preset resets the cap and overrides; the same preset again changes nothing.
  w.settings->set_graphics("graphics_quality", "high");
  EXPECT_EQ(s["graphics_fps"], "auto");
  EXPECT_EQ(s["graphics_effects"], "");
  // Picking a preset writes the separate performance key as well, here to quality.
  EXPECT_EQ(s["performance"], "quality");
  w.changes.clear();
  w.settings->set_graphics("graphics_quality", "high");
  EXPECT_TRUE(w.changes.empty());
}

TEST(SettingsGraphics, BatterySaverLowersEverythingButTheOutline) {
  SettingsWorld w;
  w.settings->set_graphics("graphics_quality", "high");
  w.settings->set_graphics("graphics_outline", "off");
  EXPECT_EQ(w.settings->effective_preset(), "high");
  EXPECT_TRUE(w.settings->shadows_on());
  EXPECT_TRUE(w.settings->detail_high());
  EXPECT_EQ(w.settings->effects_level(), 2);
  // The saver puts low in force over the chosen high: the cap falls from 60 to 30, and shadows,
  // detail and effects go down with it. set_value applies at once, so the display has the new cap
  // without any tree time passing.
  w.settings->set_value("battery_saver", true);
  EXPECT_EQ(w.settings->effective_preset(), "low");
  EXPECT_EQ(w.settings->target_fps(), 30);
  EXPECT_EQ(w.display->caps.back(), 30);
  EXPECT_FALSE(w.settings->shadows_on());
  EXPECT_FALSE(w.settings->detail_high());
  EXPECT_EQ(w.settings->effects_level(), 0);
  EXPECT_FALSE(w.settings->outline_on());  // as chosen
  w.settings->set_graphics("graphics_outline", "on");
  EXPECT_TRUE(w.settings->outline_on());
  EXPECT_EQ(w.settings->environment_grade(), 0);
  EXPECT_EQ(w.settings->particle_budget(w.settings->effects_level()), 8);
  EXPECT_EQ(w.settings->ambient_particle_count(w.settings->effects_level()), 0);
}

TEST(SettingsGraphics, FrameCapsByPresetAndDisplay) {
  // The list ends where the preset's cap or the display rate is reached, whichever is lower.
  // extreme_plus gets 144 at 144 Hz, ultra stops at 60 although the display does 90, and high on
  // 50 Hz drops to medium with its 45.
  struct Case {
    const char* preset;
    double hz;
    std::vector<std::string> supported;
  } cases[] = {
      {"high", 60, {"auto", "30", "45", "60"}},
      {"ultra_plus", 90, {"auto", "30", "45", "60", "90"}},
      {"ultra", 90, {"auto", "30", "45", "60"}},
      {"low", 144, {"auto", "30"}},
      {"extreme_plus", 144, {"auto", "30", "45", "60", "90", "120", "144"}},
      {"high", 50, {"auto", "30", "45"}},  // high needs 60 Hz: medium in force
  };
  for (const Case& c : cases) {
    SettingsWorld w(true, [&](FakeDisplay& d) { d.hz = c.hz; });
    // Writing to the record skips set_graphics and its selection rules, so the 50 Hz row can hold
    // a request that the display cannot serve.
    w.settings->s()["graphics_quality"] = c.preset;
    EXPECT_EQ(w.settings->supported_fps(), c.supported) << c.preset << " " << c.hz;
  }
  // A stored cap above the preset's reads as the preset's cap.
  SettingsWorld w(true, [](FakeDisplay& d) { d.hz = 144; });
  w.settings->s()["graphics_quality"] = "high";
  w.settings->s()["graphics_fps"] = "90";
  EXPECT_EQ(w.settings->target_fps(), 60);
  w.settings->s()["graphics_fps"] = "45";
  EXPECT_EQ(w.settings->target_fps(), 45);
  w.settings->s()["graphics_fps"] = 45;  // not a text
  EXPECT_EQ(w.settings->target_fps(), 60);
}

TEST(SettingsGraphics, RefreshRateLocksAndProfiles) {
  SettingsWorld w(true, [](FakeDisplay& d) {
    // A reported rate of 0 is unusable and reads as 60. llvmpipe is Mesa's software renderer,
    // which is why the hardware lock applies further down.
    d.hz = 0.0;
    d.device.gpu = "llvmpipe (LLVM 15)";
  });
  EXPECT_DOUBLE_EQ(w.settings->refresh_rate(), 60.0);
  w.display->hz = 120;
  // At 120 Hz extreme_plus fails on the refresh rate, while extreme is content with 120 Hz and is
  // stopped by the renderer. The new rate counts at once, without waiting for the two-second
  // display check.
  EXPECT_EQ(w.settings->preset_lock_reason("extreme_plus"), Settings::LOCK_REFRESH);
  EXPECT_EQ(w.settings->preset_lock_reason("extreme"), Settings::LOCK_HARDWARE);
  EXPECT_EQ(w.settings->preset_lock_reason("high"), "");
  EXPECT_FALSE(w.settings->preset_available("ultra"));
  EXPECT_EQ(w.settings->device_snapshot()["premium_candidate"], false);
  EXPECT_EQ(w.settings->device_snapshot()["refresh_rate"], 120.0);
  w.settings->s()["graphics_quality"] = "high";
  EXPECT_EQ(w.settings->player_render_size(), 192);
  EXPECT_EQ(w.settings->msaa_3d(), tumblo::Msaa::X2);
  EXPECT_EQ(w.settings->particle_budget(1), 72);
  EXPECT_EQ(w.settings->particle_budget(5), 128);
  EXPECT_EQ(w.settings->ambient_particle_count(2), 34);
  EXPECT_EQ(w.settings->player_render_fps(), 60);
  EXPECT_EQ(w.settings->runner_render_fps(false, true), 45);
  EXPECT_EQ(w.settings->runner_render_fps(false, false), 30);
  EXPECT_EQ(w.settings->environment_grade(), 0);
}

// --- governor ---

namespace {

// A world on the lobby at a 60 Hz desktop with "high" requested.
struct LobbyWorld : SettingsWorld {
  // Selecting high announces a change, which is cleared so that tests start with an empty list. No
  // tree time passes here, so the governor's warm-up is still whole when a test begins to run.
  LobbyWorld() {
    settings->set_graphics("graphics_quality", "high");
    changes.clear();
    router->show("lobby");
  }
};

}  // namespace

TEST(SettingsGovernor, SteadySlowFramesSetACeilingOneStepDown) {
  LobbyWorld w;
  w.display->fps = 40;
  // A step down takes 4 s of warm-up and 8 s of slow frames. This stops 1/64 s short of those 12
  // s, and the next run crosses them. 1/64 is exact in binary, so the sums do not drift.
  w.run(4.0 + 8.0 - 1.0 / 64.0);
  EXPECT_EQ(w.settings->governor().ceiling(), "");
  w.run(2.0 / 64.0);
  EXPECT_EQ(w.settings->governor().ceiling(), "medium");
  EXPECT_EQ(w.settings->effective_preset(), "medium");
  // The announcement names graphics_quality although the stored preset stays high: what changed is
  // the preset in force.
  EXPECT_EQ(w.changes, std::vector<std::string>{"graphics_quality"});
  EXPECT_EQ(w.display->caps.back(), 45);
  const Json snap = w.settings->performance_snapshot();
  EXPECT_EQ(snap["requested"], "high");
  EXPECT_EQ(snap["effective"], "medium");
  EXPECT_EQ(snap["target_fps"], 45);
  EXPECT_EQ(snap["actual_fps"], 40.0);
  EXPECT_EQ(snap["protected"], true);
  EXPECT_EQ(snap["reason"], "FPS tidak stabil: 40 / 60 FPS");
  EXPECT_EQ(snap["downgrades"], 1);
  EXPECT_EQ(w.settings->s()["graphics_quality"], "high");  // the request is never rewritten

  // The ceiling limits overrides too.
  w.settings->set_graphics("graphics_effects", "rich");
  EXPECT_EQ(w.settings->graphics("graphics_effects"), "normal");
  EXPECT_EQ(w.settings->governor().ceiling(), "medium");  // overrides keep it

  // Re-selecting the stored preset clears it without a save.
  ASSERT_TRUE(engine::remove_file(w.progress_path()));
  w.changes.clear();
  const size_t applies = w.display->caps.size();
  // Without a ceiling, choosing the stored preset again does nothing. Here it is the way to lift
  // the ceiling, so it has to apply and announce even though the stored value is equal.
  w.settings->set_graphics("graphics_quality", "high");
  EXPECT_EQ(w.settings->governor().ceiling(), "");
  EXPECT_EQ(w.settings->governor().reason(), "");
  EXPECT_EQ(w.settings->governor().downgrades(), 0);
  EXPECT_EQ(w.changes, std::vector<std::string>{"graphics_quality"});
  EXPECT_EQ(w.display->caps.size(), applies + 1);
  EXPECT_FALSE(engine::exists(w.progress_path()));
  EXPECT_EQ(w.settings->s()["graphics_effects"], "rich");  // nothing was reset
}

TEST(SettingsGovernor, TierZeroCeilingTurnsShadowOverridesOff) {
  LobbyWorld w;
  // From medium, low is one step down. The target is 45, so 20 FPS counts as slow, and 13 s cover
  // the 12 s that the step takes.
  w.settings->s()["graphics_quality"] = "medium";
  w.settings->s()["graphics_shadows"] = "on";
  w.display->fps = 20;
  w.run(13.0);
  ASSERT_EQ(w.settings->governor().ceiling(), "low");
  // Under a low ceiling the shadow override reads as off although on was stored; the outline is
  // left alone.
  EXPECT_EQ(w.settings->graphics("graphics_shadows"), "off");
  EXPECT_EQ(w.settings->graphics("graphics_background"), "low");
  EXPECT_EQ(w.settings->graphics("graphics_outline"), "on");
  // On "low" nothing more happens.
  w.run(30.0);
  // low is the bottom step: 30 more seconds at 20 FPS would be time enough for two further steps,
  // yet the count stays at 1.
  EXPECT_EQ(w.settings->governor().downgrades(), 1);
}

TEST(SettingsGovernor, NothingIsMeasuredOutsideOrdinaryPlay) {
  struct Case {
    const char* name;
    std::function<void(LobbyWorld&)> set;
  } cases[] = {
      {"settings screen", [](LobbyWorld& w) { w.router->show("settings"); }},
      {"boot screen", [](LobbyWorld& w) { w.router->show("boot"); }},
      {"switching", [](LobbyWorld& w) { w.router->is_busy = true; }},
      {"no focus", [](LobbyWorld& w) { w.display->focused = false; }},
      {"no screen yet", [](LobbyWorld& w) { w.router->shown = false; }},
      {"paused", [](LobbyWorld& w) { w.tree.set_paused(true); }},
      {"no router", [](LobbyWorld& w) { w.router->free_now(); }},
  };
  for (const Case& c : cases) {
    // A new world per row, because some states cannot be undone: the last row frees the router.
    LobbyWorld w;
    w.display->fps = 20;
    c.set(w);
    w.run(30.0);
    EXPECT_EQ(w.settings->governor().ceiling(), "") << c.name;
    // The warm-up must still be the full 4 s: time spent in these states is not counted at all,
    // although 30 s would be plenty for a downgrade.
    EXPECT_EQ(w.settings->governor().warmup(), 4.0) << c.name;
  }
}

TEST(SettingsDisplayWatch, RefreshRateChangesAreNoticedEveryTwoSeconds) {
  SettingsWorld w;
  w.settings->set_graphics("graphics_quality", "extreme");  // refused at 60 Hz
  w.run(2.0);                                               // first reading only records
  EXPECT_TRUE(w.changes.empty());
  // A drift of 0.4 Hz is within tolerance and causes no apply, unlike the jump to 120.
  w.display->hz = 60.4;
  w.run(2.0);
  EXPECT_TRUE(w.changes.empty());
  w.display->hz = 120;
  w.run(1.0);
  EXPECT_TRUE(w.changes.empty());
  const size_t applies = w.display->caps.size();
  w.run(1.0);
  // The check announces and applies once though the stored choice has not moved, because the
  // display now allows other presets.
  EXPECT_EQ(w.changes, std::vector<std::string>{"graphics_quality"});
  EXPECT_EQ(w.display->caps.size(), applies + 1);
  w.settings->set_graphics("graphics_quality", "extreme");
  EXPECT_EQ(w.settings->effective_preset(), "extreme");
  EXPECT_EQ(w.display->caps.back(), 120);
}

// --- lobby performance test ---

TEST(SettingsBenchmark, RequestsAreRefusedOffTheSettingsScreenOrWhilePending) {
  struct Case {
    const char* name;
    std::function<void(SettingsWorld&)> set;
  } cases[] = {
      {"lobby", [](SettingsWorld& w) { w.router->show("lobby"); }},
      {"no screen", [](SettingsWorld&) {}},
      {"busy",
       [](SettingsWorld& w) {
         w.router->show("settings");
         w.router->is_busy = true;
       }},
      {"no router", [](SettingsWorld& w) { w.router->free_now(); }},
  };
  for (const Case& c : cases) {
    SettingsWorld w;
    c.set(w);
    EXPECT_FALSE(w.settings->request_lobby_benchmark()) << c.name;
  }
  SettingsWorld w;
  w.router->show("settings");
  // hold keeps the router from finishing the switch, so the request stays open and a second one
  // can be refused.
  w.router->hold = true;
  EXPECT_TRUE(w.settings->request_lobby_benchmark());
  ASSERT_EQ(w.router->calls.size(), 1u);
  EXPECT_EQ(w.router->calls[0].name, "lobby");
  EXPECT_EQ(w.router->calls[0].params, Json::object());
  EXPECT_FALSE(w.router->calls[0].push);
  EXPECT_FALSE(w.settings->request_lobby_benchmark());  // pending
  // The lobby does not come within 30 s: the request lapses, nothing starts.
  w.run(30.5);
  EXPECT_FALSE(w.settings->benchmark_pending());
  // A late arrival in the lobby finds no request any more, so no test starts and no overlay is
  // made.
  w.router->show("lobby");
  w.run(1.0);
  EXPECT_FALSE(w.settings->benchmark().running());
  EXPECT_EQ(w.settings->benchmark_overlay(), nullptr);
  EXPECT_EQ(w.settings->benchmark_result_text(), "Belum ada hasil uji performa.");
}

TEST(SettingsBenchmark, AFullSteadyRunIsStableAndStaysShown) {
  LobbyWorld w;
  w.router->show("settings");
  ASSERT_TRUE(w.settings->request_lobby_benchmark());
  EXPECT_EQ(w.router->current_name(), "lobby");
  // The request only moved to the lobby; the test itself starts with the next frame.
  w.tree.advance(1.0 / 60.0, 1.0 / 60.0);
  ASSERT_TRUE(w.settings->benchmark().running());
  auto* overlay = w.settings->benchmark_overlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->name(), "DeviceBenchmarkOverlay");
  EXPECT_EQ(overlay->parent(), w.settings);
  w.tree.advance(5.0, 1.0 / 60.0);
  EXPECT_EQ(overlay->status_text, "Menguji performa lobby...\nTarget: 60 FPS");
  EXPECT_EQ(overlay->button_text, "Batal & Kembali");
  // The first 2 s are warm-up and the next 8 s are measured, so after 5 s the progress is (5 - 2)
  // / 8, or 37.5 %. The tolerance of 1 allows for the starting frame.
  EXPECT_NEAR(overlay->progress, 3.0 / 8.0 * 100.0, 1.0);
  w.tree.advance(6.0, 1.0 / 60.0);
  ASSERT_FALSE(w.settings->benchmark().running());
  const Json snap = w.settings->benchmark_snapshot();
  EXPECT_EQ(snap["result"]["verdict"], "stable");
  // 8 s at 60 frames a second give 480 samples, and one frame lasts 1000 / 60 = 16.67 ms. The
  // margin of 2 covers frames at the edges.
  EXPECT_NEAR(snap["result"]["sample_count"].get<int>(), 480, 2);
  EXPECT_NEAR(snap["result"]["average_frame_ms"].get<double>(), 16.67, 0.02);
  EXPECT_EQ(snap["context"]["preset"], "high");
  EXPECT_EQ(snap["context"]["scene"], "lobby");
  EXPECT_EQ(snap["context"]["device"]["gpu"], "AMD Radeon RX 6600");
  EXPECT_EQ(overlay, w.settings->benchmark_overlay());
  EXPECT_EQ(overlay->progress, 100.0);
  EXPECT_EQ(overlay->button_text, "Kembali ke Pengaturan");
  EXPECT_EQ(overlay->status_text,
            "Preset: HIGH | Stabil\nFPS rata-rata: 60.00 / 60\n1% Low: 60.00 FPS\n"
            "Frame time: 16.67 ms\nP95 frame time: 16.67 ms");
  EXPECT_EQ(overlay->status_label()->text(), overlay->status_text);  // the widgets follow
  EXPECT_EQ(overlay->button()->text(), "Kembali ke Pengaturan");
  EXPECT_EQ(overlay->progress_bar()->value(), 100.0);
  overlay->button()->pressed.emit();
  // Removal takes a frame. The overlay pointer must not be used from here on, so the checks ask
  // settings instead.
  w.tree.advance(1.0 / 60.0, 1.0 / 60.0);
  EXPECT_EQ(w.settings->benchmark_overlay(), nullptr);
  EXPECT_EQ(w.settings->find("DeviceBenchmarkOverlay"), nullptr);
  ASSERT_EQ(w.router->calls.size(), 2u);
  EXPECT_EQ(w.router->calls[1].name, "settings");
  EXPECT_EQ(w.router->calls[1].params, (Json{{"tab", "graphics"}}));
  EXPECT_FALSE(w.router->calls[1].push);
}

TEST(SettingsBenchmark, InterruptionsCancelWithTheirReason) {
  struct Case {
    const char* name;
    std::function<void(LobbyWorld&)> interrupt;
    const char* reason;
    bool overlay_left;
  } cases[] = {
      {"left the lobby", [](LobbyWorld& w) { w.router->show("shop"); }, "Halaman berubah.", false},
      {"switching", [](LobbyWorld& w) { w.router->is_busy = true; },
       "Game sedang loading atau dijeda.", true},
      {"paused", [](LobbyWorld& w) { w.tree.set_paused(true); }, "Game sedang loading atau dijeda.",
       true},
      {"focus", [](LobbyWorld& w) { w.display->focused = false; }, "Game kehilangan fokus.", true},
      {"window resized",
       [](LobbyWorld& w) {
         w.display->size = {800, 600};
       },
       "Konfigurasi grafis berubah.", true},
      {"setting changed", [](LobbyWorld& w) { w.settings->set_value("motion", false); },
       "Konfigurasi grafis berubah.", true},
  };
  for (const Case& c : cases) {
    LobbyWorld w;
    w.router->show("settings");
    ASSERT_TRUE(w.settings->request_lobby_benchmark());
    // 3 s is past the 2 s warm-up, so the interruption hits a test that is already measuring.
    w.run(3.0);
    ASSERT_TRUE(w.settings->benchmark().running()) << c.name;
    c.interrupt(w);
    // One short step has to be enough, even in the paused row: Settings goes on working while the
    // tree is paused.
    w.run(1.0 / 64.0);
    EXPECT_FALSE(w.settings->benchmark().running()) << c.name;
    EXPECT_EQ(w.settings->benchmark().result()["reason"], c.reason) << c.name;
    EXPECT_EQ(w.settings->benchmark_result_text(), std::string("Uji dibatalkan: ") + c.reason);
    EXPECT_EQ(w.settings->benchmark_overlay() != nullptr, c.overlay_left) << c.name;
  }
}

TEST(SettingsBenchmark, AGovernorDowngradeDuringATestCancelsIt) {
  LobbyWorld w;
  w.display->fps = 30;
  w.run(10.0);  // the governor is 6 s into its slow time
  ASSERT_TRUE(w.settings->start_device_benchmark());
  EXPECT_FALSE(w.settings->start_device_benchmark());  // already running
  // The governor reaches its 8 s of slow frames 2 s into the test, and the extra 1/64 s carries it
  // over the edge. It goes on judging frames during a test, and the lower preset changes the
  // configuration being measured, which ends the run.
  w.run(2.0 + 1.0 / 64.0);
  ASSERT_EQ(w.settings->governor().downgrades(), 1);
  EXPECT_FALSE(w.settings->benchmark().running());
  EXPECT_EQ(w.settings->benchmark().result()["reason"], "Konfigurasi grafis berubah.");
}

TEST(SettingsBenchmark, ButtonDuringATestCancelsAndOpensTheGraphicsTab) {
  LobbyWorld w;
  w.router->show("settings");
  ASSERT_TRUE(w.settings->request_lobby_benchmark());
  w.run(4.0);
  ASSERT_NE(w.settings->benchmark_overlay(), nullptr);
  w.settings->benchmark_overlay()->press();
  // The result and the switch to settings are there right after press(); the overlay is looked for
  // only after a further step.
  EXPECT_EQ(w.settings->benchmark().result()["reason"], "Dibatalkan pengguna.");
  EXPECT_EQ(w.router->current_name(), "settings");
  EXPECT_EQ(w.router->calls.back().params, (Json{{"tab", "graphics"}}));
  w.run(1.0 / 64.0);
  EXPECT_EQ(w.settings->find("DeviceBenchmarkOverlay"), nullptr);
  EXPECT_EQ(w.settings->benchmark_result_text(), "Uji dibatalkan: Dibatalkan pengguna.");
  // Starting off the lobby is refused and leaves the last result.
  EXPECT_FALSE(w.settings->start_device_benchmark());
  EXPECT_EQ(w.settings->benchmark().result()["status"], "cancelled");
}

TEST(SettingsBenchmark, ResultTextOfInsufficientAndUnknownResults) {
  LobbyWorld w;
  w.router->show("settings");
  ASSERT_TRUE(w.settings->request_lobby_benchmark());
  // Frames of 1/3 s give about 24 samples in the 8 s measured, too few for a verdict.
  w.tree.advance(11.0, 1.0 / 3.0);
  ASSERT_FALSE(w.settings->benchmark().running());
  const std::string text = w.settings->benchmark_result_text();
  EXPECT_EQ(text.substr(0, text.find('\n')), "Preset: HIGH | Sampel kurang");
}

// --- frame counter ---

TEST(SettingsFpsCounter, ColoursByRatioAndHiddenOffOrdinaryScreens) {
  // The limits are ratios to the target of 60 and belong to the better colour: 54 / 60 = 0.9 is
  // still green, 45 / 60 = 0.75 still yellow, and 44 already red.
  struct Case {
    double fps;
    const char* color;
  } cases[] = {{55, "84e69c"}, {54, "84e69c"}, {50, "ffd166"}, {45, "ffd166"}, {44, "ff8181"}};
  LobbyWorld w;
  EXPECT_FALSE(w.settings->fps_counter_enabled());
  w.run(1.0);
  // The counter is made on demand; as long as the option has been off there is no node at all.
  EXPECT_EQ(w.settings->fps_counter(), nullptr);
  w.settings->set_fps_counter_enabled(true);
  EXPECT_EQ(w.changes.back(), "show_fps");
  EXPECT_EQ(w.stored_settings()["show_fps"], true);
  for (const Case& c : cases) {
    w.display->fps = c.fps;
    // Switching off for a step and on again forces a fresh reading. Without it the half-second
    // limit could keep the text of the previous row.
    w.settings->set_fps_counter_enabled(false);
    w.run(1.0 / 64.0);
    w.settings->set_fps_counter_enabled(true);
    w.run(1.0 / 64.0);  // updated at once
    auto* counter = w.settings->fps_counter();
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->visible);
    EXPECT_EQ(counter->color, c.color) << c.fps;
    char want[64];
    std::snprintf(want, sizeof want, "%.0f FPS\nHIGH | Target 60", c.fps);
    EXPECT_EQ(counter->text, want);
    EXPECT_EQ(counter->label()->text(), want);
  }
  // Updates come at most twice a second.
  w.display->fps = 59;
  w.run(0.25);
  EXPECT_EQ(w.settings->fps_counter()->text.substr(0, 6), "44 FPS");
  w.run(0.5);
  EXPECT_EQ(w.settings->fps_counter()->text.substr(0, 6), "59 FPS");
  struct Hidden {
    const char* name;
    std::function<void(LobbyWorld&)> set;
  } hidden[] = {
      {"settings", [](LobbyWorld& w) { w.router->show("settings"); }},
      {"boot", [](LobbyWorld& w) { w.router->show("boot"); }},
      {"switching", [](LobbyWorld& w) { w.router->is_busy = true; }},
      {"off", [](LobbyWorld& w) { w.settings->set_fps_counter_enabled(false); }},
  };
  for (const Hidden& h : hidden) {
    h.set(w);
    w.run(1.0 / 64.0);
    EXPECT_FALSE(w.settings->fps_counter()->visible) << h.name;
    // Puts back whatever the row changed, since the rows share one world. The counter was hidden,
    // not freed, and must return within one step.
    w.router->show("lobby");
    w.router->is_busy = false;
    w.settings->set_fps_counter_enabled(true);
    w.run(1.0 / 64.0);
    EXPECT_TRUE(w.settings->fps_counter()->visible) << h.name;
  }
  EXPECT_EQ(w.settings->fps_counter()->name(), "RealtimeFPSCounter");
}

TEST(SettingsRecord, FollowsTheRecordWhenItIsReplacedOrReordered) {
  SettingsWorld w;
  EXPECT_FALSE(w.settings->reduced_motion());
  // A guarded transaction keeps a changed copy of the whole record.
  Json copy = w.gs->data();
  copy["settings"]["motion"] = false;
  // Assigning the whole record replaces the settings object inside it, so a pointer kept from an
  // earlier read would no longer be valid. Settings has to look the object up again.
  w.gs->data() = copy;
  EXPECT_TRUE(w.settings->reduced_motion());
  // Keys before "settings" disappear or come back: reads still find it by key.
  Json& data = w.gs->data();
  const std::string first = data.begin().key();
  // The key erased next must not be settings itself, or the test would check the fallback instead.
  ASSERT_NE(first, "settings");
  const Json saved = data[first];
  data.erase(first);
  EXPECT_TRUE(w.settings->reduced_motion());
  data[first] = saved;
  w.settings->set_value("motion", true);
  // Writes must find the same object as reads; a stale one could satisfy the getter and still
  // leave the GameState record unchanged.
  EXPECT_EQ(w.gs->data()["settings"]["motion"], true);
  EXPECT_FALSE(w.settings->reduced_motion());
  // Without a settings object the reads fall back to the defaults.
  const Json settings = data["settings"];
  data.erase("settings");
  EXPECT_FALSE(w.settings->reduced_motion());
  EXPECT_EQ(w.settings->effective_preset(), "medium");
  data["settings"] = settings;
  // The fallback must not stick: once the object is back, its values count again.
  data["settings"]["motion"] = false;
  EXPECT_TRUE(w.settings->reduced_motion());
}
