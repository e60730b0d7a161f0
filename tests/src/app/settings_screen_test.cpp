// The settings screen: tabs and rows read from and written through Settings, the preset grid's
// locks, the frame-rate choice, the slider's rest, the benchmark round trip, the manual backup
// and the reset with their failures, and pictures of every tab in both orientations.

#include "src/ui/settings_screen.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/clock.hpp"
#include "engine/io/files.hpp"
#include "engine/ui/range.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/device_benchmark_overlay.hpp"
#include "src/services/settings.hpp"
#include "tests/src/app/screen_rig.hpp"

namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;
using tumblo::SettingsScreen;
using tumblo::test::ScreenRig;

// The cast gives null while another screen is current. The pointer belongs to one visit, so tests
// ask again after the router has moved instead of keeping it.
SettingsScreen* screen(ScreenRig& r) {
  return dynamic_cast<SettingsScreen*>(r.router().current());
}

// Searches below the router's current screen and gives null when the name is missing or the node
// is no Button. Storing a setting rebuilds the rows, so the lookup is repeated after each store.
engine::Button* button(ScreenRig& r, std::string_view name) {
  return r.find<engine::Button>(name);
}

std::vector<std::string> toasts(ScreenRig& r) {
  std::vector<std::string> out;
  // Reads the toast layer as it stands now. Children without a node called "Label" are skipped.
  for (const auto& c : r.host->toasts()->children())
    if (auto* l = c->find_as<engine::Label>("Label")) out.push_back(l->text());
  return out;
}

// Looks through all present toasts, not just the newest. `rfind(prefix, 0)` can match only at
// position 0, so "Cadangan dibuat" accepts a toast that goes on with a file name but not one that
// has the words further in.
bool toasted_with(ScreenRig& r, std::string_view prefix) {
  for (const std::string& t : toasts(r))
    if (t.rfind(prefix, 0) == 0) return true;
  return false;
}

// Clicks a button the way the GUI does (press signals in order).
void click(engine::BaseButton* b) {
  // A fatal assertion in a helper returns from the helper alone. The test is marked failed, but
  // its next lines still run.
  ASSERT_NE(b, nullptr);
  // The signals are emitted directly, so neither the button's position nor its disabled state is
  // consulted. Use `ScreenRig::tap` where the pointer's path matters.
  b->button_down.emit();
  b->pressed.emit();
  b->button_up.emit();
}

// The lobby has to be reached first because the router is still booting when the rig is new. `go`
// then waits for the switch to end, so the screen can be searched as soon as this returns.
void open_settings(ScreenRig& r, Json params = Json::object()) {
  r.to_lobby();
  r.go("settings", std::move(params));
  ASSERT_EQ(r.router().current_name(), "settings");
}

TEST(SettingsTables, PresetHelpers) {
  EXPECT_EQ(SettingsScreen::_preset_description("ultra"), "Material premium");
  // An unknown id is no error: the description is empty and the accent falls back to a fixed
  // colour.
  EXPECT_EQ(SettingsScreen::_preset_description("bogus"), "");
  EXPECT_EQ(SettingsScreen::_preset_accent("bogus"), Color::hex("2869c7"));
  EXPECT_EQ(SettingsScreen::_preset_accent("extreme_plus"), Color::hex("b42d52"));
  struct Case {
    const char* id;
    bool available;
    const char* reason;
    const char* line;
  };
  // The second line depends on the reason as well as the preset. "extreme_plus" reads "Min. 144
  // Hz" when the refresh rate locks it and "GPU terbatas" when the graphics check does, while the
  // available "low" keeps its own description.
  const Case cases[] = {
      {"ultra", false, "Refresh rate layar tidak mendukung.", "Min. 90 Hz"},
      {"ultra_plus", false, "Refresh rate layar tidak mendukung.", "Min. 90 Hz"},
      {"extreme", false, "Refresh rate layar tidak mendukung.", "Min. 120 Hz"},
      {"extreme_plus", false, "Refresh rate layar tidak mendukung.", "Min. 144 Hz"},
      {"extreme_plus", false, "Perangkat belum memenuhi pemeriksaan grafis awal.", "GPU terbatas"},
      {"low", true, "", "Hemat baterai"},
  };
  for (const Case& c : cases) {
    const tumblo::PresetRow* row = nullptr;
    for (const auto& p : SettingsScreen::PRESETS)
      if (p.id == c.id) row = &p;
    // `row` stays null when PRESETS has no such id, and it is dereferenced on the next line.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(SettingsScreen::preset_second_line(*row, c.available, c.reason), c.line) << c.id;
  }
  // The grid has two widths only in these checks: 1600 gives 4 columns and 1199 gives 2. The
  // pictures further down take 1200 as the first width with 4.
  EXPECT_EQ(SettingsScreen::preset_columns(1600), 4);
  EXPECT_EQ(SettingsScreen::preset_columns(1199), 2);
  // The colons of the time become hyphens, since Windows does not accept a colon in a file name:
  // 14:07:09 turns into 14-07-09.
  EXPECT_EQ(SettingsScreen::manual_backup_suffix("2026-12-31T14:07:09"),
            ".manual-2026-12-31T14-07-09");
  EXPECT_NE(SettingsScreen::_settings_lock_icon(), nullptr);
}

TEST(SettingsScreen, TabParameterOfTheWrongKindReadsAsGraphics) {
  struct Case {
    Json params;
    const char* tab;
  };
  // A missing tab and a number both fall back to graphics; a string that names a tab is followed.
  const Case cases[] = {{Json::object(), "graphics"},
                        {{{"tab", 5}}, "graphics"},
                        {{{"tab", "sound"}}, "sound"},
                        {{{"tab", "account"}}, "account"}};
  for (const Case& c : cases) {
    // Each case boots its own program, so no tab or setting carries over from the case before.
    ScreenRig r;
    open_settings(r, c.params);
    EXPECT_EQ(screen(r)->current_tab(), c.tab) << c.params.dump();
    // The marked tab button is checked apart from `current_tab`, because the two could disagree.
    EXPECT_TRUE(button(r, std::string("Tab_") + c.tab)->is_pressed());
    EXPECT_EQ(screen(r)->footer()->text(), SettingsScreen::FOOTER);
  }
}

TEST(SettingsScreen, PresetsLockedOnASixtyHertzScreen) {
  ScreenRig r;
  open_settings(r);
  struct Case {
    const char* id;
    bool disabled;
    const char* second;
  };
  const Case cases[] = {{"auto", false, "Adaptif"},       {"low", false, "Hemat baterai"},
                        {"medium", false, "Seimbang"},    {"high", false, "Detail tinggi"},
                        {"ultra", true, "Min. 90 Hz"},    {"ultra_plus", true, "Min. 90 Hz"},
                        {"extreme", true, "Min. 120 Hz"}, {"extreme_plus", true, "Min. 144 Hz"}};
  for (const Case& c : cases) {
    engine::Button* b = button(r, std::string("Preset_") + c.id);
    ASSERT_NE(b, nullptr) << c.id;
    EXPECT_EQ(b->disabled(), c.disabled) << c.id;
    // The button's text is the title, a newline and the second line, so the search includes the
    // newline to make sure the words start that line.
    EXPECT_NE(b->text().find(std::string("\n") + c.second), std::string::npos) << b->text();
    // The lock is a child node that exists only on disabled presets, so finding it must agree with
    // `disabled` in both directions.
    EXPECT_EQ(b->find("Lock") != nullptr, c.disabled) << c.id;
    // The id is made a std::string so that the characters are compared and not two pointers.
    EXPECT_EQ(b->is_pressed(), std::string(c.id) == "auto") << c.id;
  }
  EXPECT_EQ(button(r, "Preset_ultra")->meta("tooltip")->get<std::string>(),
            tumblo::Settings::LOCK_REFRESH);
  EXPECT_EQ(r.find<engine::GridContainer>("PresetGrid")->columns, 4);
}

TEST(SettingsScreen, PressingAPresetStoresItAndRebuilds) {
  ScreenRig r;
  open_settings(r);
  // Taken before the tap, because the check below only asks that the count has grown.
  const int before = screen(r)->builds();
  // This one goes through the dispatcher and GestureRouter, so it also proves that the button can
  // be reached at its place in the layout.
  r.tap(button(r, "Preset_low"));
  r.frames(0.1);
  EXPECT_EQ(tumblo::Settings::get(r.tree)->get_value("graphics_quality"), "low");
  EXPECT_GT(screen(r)->builds(), before);
  // The buttons are fetched again, as the rebuild replaced those that were tapped.
  EXPECT_TRUE(button(r, "Preset_low")->is_pressed());
  EXPECT_FALSE(button(r, "Preset_auto")->is_pressed());
  // A locked preset is never stored.
  click(button(r, "Preset_extreme"));
  // The emitted press gets past the button's disabled state, so the stored "low" shows that the
  // handling behind the button refuses a locked preset too.
  r.frames(0.1);
  EXPECT_EQ(tumblo::Settings::get(r.tree)->get_value("graphics_quality"), "low");
}

TEST(SettingsScreen, FrameRateChoicesFollowThePreset) {
  struct Case {
    const char* preset;
    Json stored_fps;
    std::vector<std::string> labels;
    const char* selected;
  };
  const Case cases[] = {
      {"high", "auto", {"Otomatis", "30 FPS", "45 FPS", "60 FPS"}, "Otomatis"},
      {"high", "45", {"Otomatis", "30 FPS", "45 FPS", "60 FPS"}, "45 FPS"},
      {"high", "120", {"Otomatis", "30 FPS", "45 FPS", "60 FPS"}, "Otomatis"},  // unsupported now
      {"low", "auto", {"Otomatis", "30 FPS"}, "Otomatis"},
  };
  for (const Case& c : cases) {
    ScreenRig r;
    tumblo::Settings* s = tumblo::Settings::get(r.tree);
    // The settings are in place before the screen opens, so its first build already reads them.
    s->set_graphics("graphics_quality", c.preset);
    // Written straight into the stored values, past `set_graphics`, which lets a case plant a rate
    // that its preset does not offer. With "120" stored under "high" the row must select
    // "Otomatis".
    s->s()["graphics_fps"] = c.stored_fps;
    open_settings(r);
    auto* row = r.find<engine::Control>("Row_Batas FPS");
    ASSERT_NE(row, nullptr);
    auto* choice = row->find_as<engine::Container>("Choice");
    ASSERT_NE(choice, nullptr);
    std::vector<std::string> labels;
    std::string selected;
    for (const auto& ch : choice->children())
      if (auto* b = dynamic_cast<engine::Button*>(ch.get())) {
        labels.push_back(b->text());
        if (b->is_pressed()) selected = b->text();
        // Only the rows of four have to share the width evenly; the two choices of "low" are not
        // checked for it.
        if (c.labels.size() >= 4) {
          EXPECT_EQ(b->size_flags_horizontal, engine::SizeFlags::EXPAND_FILL);
        }
      }
    EXPECT_EQ(labels, c.labels) << c.preset;
    EXPECT_EQ(selected, c.selected) << c.stored_fps.dump();
    EXPECT_EQ(dynamic_cast<engine::GridContainer*>(choice), nullptr);  // four or fewer: one row
  }
}

TEST(SettingsScreen, SwitchesAndChoicesWriteTheirKeys) {
  ScreenRig r;
  open_settings(r, {{"tab", "access"}});
  tumblo::Settings* s = tumblo::Settings::get(r.tree);
  auto* motion =
      r.find<engine::Control>("Row_Kurangi Gerakan")->find_as<engine::CheckButton>("Switch");
  EXPECT_FALSE(motion->is_pressed());
  motion->set_pressed(true);
  r.frames(0.1);
  // The row is worded the other way round from its key: "Kurangi Gerakan" switched on stores
  // `motion` as false.
  EXPECT_EQ(s->get_value("motion"), false);
  // The old pointer belongs to the row from before the rebuild and must not be read again.
  motion = r.find<engine::Control>("Row_Kurangi Gerakan")->find_as<engine::CheckButton>("Switch");
  EXPECT_TRUE(motion->is_pressed());  // the rebuilt switch reads on
  // ui_scale: stored 1.2 selects "Ekstra"; choosing "Besar" stores the number 1.1.
  s->set_value("ui_scale", 1.2);
  r.frames(0.1);
  auto* scale = r.find<engine::Control>("Row_Ukuran Antarmuka");
  EXPECT_TRUE(scale->find_as<engine::Button>("Option_Ekstra")->is_pressed());
  click(scale->find_as<engine::Button>("Option_Besar"));
  r.frames(0.1);
  // The type is checked before the value, since a choice could as well have stored its label or a
  // string, as the frame rate does with "45".
  EXPECT_TRUE(s->get_value("ui_scale").is_number());
  EXPECT_DOUBLE_EQ(s->get_value("ui_scale").get<double>(), 1.1);
}

TEST(SettingsScreen, SliderStoresOnceAfterItRests) {
  ScreenRig r;
  open_settings(r, {{"tab", "sound"}});
  tumblo::Settings* s = tumblo::Settings::get(r.tree);
  int stored = 0;
  // The comparison adds 1 for the volume's key and 0 for every other, so other settings do not
  // disturb the count.
  s->changed.connect([&](const std::string& k) { stored += k == "music_volume"; });
  r.frames(0.1);
  const int builds = screen(r)->builds();
  // Both pointers are kept across the loop. That works only because nothing is stored while the
  // slider moves, so no rebuild replaces the row.
  auto* slider = r.find<engine::Control>("Row_Volume Musik")->find_as<engine::HSlider>("Slider");
  auto* value = r.find<engine::Control>("Row_Volume Musik")->find_as<engine::Label>("Value");
  EXPECT_EQ(value->text(), "65%");
  // Four moves 0.1 s apart stand for a drag. Each must restart the wait, as nothing may be stored
  // by the end of the loop.
  for (double v : {0.6, 0.55, 0.5, 0.45}) {
    slider->set_value(v);
    r.frames(0.1);
  }
  EXPECT_EQ(stored, 0);
  // The label follows the slider at once, although the setting still holds the old volume.
  EXPECT_EQ(value->text(), "45%");
  // Together with the last 0.1 s of the loop the slider has now rested for 0.5 s, by which time
  // the one store must have happened.
  r.frames(0.4);
  EXPECT_EQ(stored, 1);
  EXPECT_NEAR(s->get_value("music_volume").get<double>(), 0.45, 1e-9);
  // Exactly one more build: the drag itself must not rebuild the screen, or the slider would be
  // replaced under the finger.
  EXPECT_EQ(screen(r)->builds(), builds + 1);
}

TEST(SettingsScreen, VibrationRowNamesTheDesktop) {
  ScreenRig r;
  open_settings(r, {{"tab", "controls"}});
  auto* row = r.find<engine::Control>("Row_Getaran (Haptic)");
  ASSERT_NE(row, nullptr);
  bool found = false;
  std::vector<engine::Node*> stack = {row};
  // Walks the whole row depth first with its own stack, so the test does not depend on the name or
  // depth of the label that carries the note.
  while (!stack.empty()) {
    engine::Node* n = stack.back();
    stack.pop_back();
    for (auto& c : n->children()) stack.push_back(c.get());
    if (auto* l = dynamic_cast<engine::Label*>(n))
      found |= l->text().ends_with(" (PC: tidak ada motor getar)");
  }
  EXPECT_TRUE(found);
}

TEST(SettingsScreen, BenchmarkRoundTripReturnsToTheGraphicsTab) {
  ScreenRig r;
  open_settings(r, {{"tab", "sound"}});
  // Both the route's parameter and the visible tab are moved from sound to graphics, so neither
  // still says sound when the route is opened again.
  r.router().current_params()["tab"] = "graphics";
  screen(r)->show_tab("graphics");
  r.frames(0.1);
  click(button(r, "RunDeviceBenchmark"));
  r.wait_idle();
  EXPECT_EQ(r.router().current_name(), "lobby");
  tumblo::Settings* s = tumblo::Settings::get(r.tree);
  // Waits at most 840 frames, which is 14 s of fake time, for the overlay to appear over the
  // lobby.
  for (int i = 0; i < 60 * 14 && !s->benchmark_overlay(); ++i) r.frames(1.0 / 60);
  ASSERT_NE(s->benchmark_overlay(), nullptr);
  r.frames(12);
  // Checked again because 12 s have passed, and the next line dereferences the overlay.
  ASSERT_NE(s->benchmark_overlay(), nullptr);
  s->benchmark_overlay()->press();
  r.wait_idle();
  EXPECT_EQ(r.router().current_name(), "settings");
  EXPECT_EQ(screen(r)->current_tab(), "graphics");
  EXPECT_NE(r.find<engine::Label>("BenchmarkSummary")->text(), "");
}

TEST(SettingsScreen, BenchmarkThatCannotStartToasts) {
  ScreenRig r;
  open_settings(r);
  // Fetched before the router leaves, while the settings screen is still sure to be the current
  // one.
  engine::Button* run = button(r, "RunDeviceBenchmark");
  r.router().go("lobby");  // the router is busy now
  // No frame runs between `go` and this press, so the switch cannot have ended.
  click(run);
  EXPECT_TRUE(toasted_with(r, SettingsScreen::BENCH_REFUSED));
}

struct BackupRig : ScreenRig {
  // Opens the account tab, then sets the local time to 2026-12-31 14:07:09.
  BackupRig() {
    open_settings(*this, {{"tab", "account"}});
    // The tree hands out its clock as const, so the cast is needed to set it. Casting a reference
    // throws std::bad_cast if the tree runs on another kind of clock.
    auto& clock =
        const_cast<engine::FakeClock&>(dynamic_cast<const engine::FakeClock&>(tree.clock()));
    clock.set_local_datetime({2026, 12, 31, 14, 7, 9});
  }
  // A backup's path is this path with a suffix added, so copies land beside the save.
  std::string progress() { return game().store().save_path; }
};

TEST(SettingsScreen, ManualBackupNamesItsCopy) {
  BackupRig r;
  const std::string path = screen(r)->manual_backup();
  EXPECT_EQ(path, r.progress() + ".manual-2026-12-31T14-07-09");
  EXPECT_TRUE(std::filesystem::exists(path));
  // The toast shows the bare file name, while the returned path is the full one.
  EXPECT_TRUE(toasted_with(r, "Cadangan dibuat: progress.json.manual-2026-12-31T14-07-09"));
}

TEST(SettingsScreen, ManualBackupWhenTheSaveFailsStillCopiesAndSaysSo) {
  BackupRig r;
  // Puts a good file on disk first; the failing save below must leave it as it is.
  ASSERT_TRUE(r.game().save());
  const int64_t saved_coins = r.game().balance("coin");
  r.game().data()["coins"] = saved_coins + 500;                // not saved: the save below fails
  engine::ScopedIoFaults faults;
  engine::IoFaults::fail_next(engine::IoOp::Write);  // the save's temporary cannot be written
  const std::string path = screen(r)->manual_backup();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(toasted_with(r, SettingsScreen::BACKUP_STALE));
  // The warning takes the place of the success message and does not come in addition to it.
  EXPECT_FALSE(toasted_with(r, "Cadangan dibuat"));
  std::ifstream in(path);
  const auto copy = engine::parse_json(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_TRUE(copy.has_value());
  // A copy made from memory would hold `saved_coins + 500`.
  EXPECT_EQ(engine::int_of(*copy, "coins"), saved_coins);  // the last saved state
}

TEST(SettingsScreen, FailedCopyShowsItsErrorCode) {
  BackupRig r;
  // A directory with something in it takes the backup's exact name, so a file cannot be copied
  // there. This relies on the fixed time set by BackupRig.
  std::filesystem::create_directories(r.progress() + ".manual-2026-12-31T14-07-09/x");
  EXPECT_EQ(screen(r)->manual_backup(), "");
  // The prefix stops before the code, since error numbers differ between platforms.
  EXPECT_TRUE(toasted_with(r, "Gagal membuat cadangan (kode "));
}

TEST(SettingsScreen, ResetAsksTwiceAndNamesTheBackup) {
  struct Case {
    bool second_ok;
    bool reset;
  };
  // The first dialog is accepted in both cases, so the second answer alone decides.
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    BackupRig r;
    r.game().data()["coins"] = 4321;
    ASSERT_TRUE(r.game().save());
    click(button(r, "ResetButton"));
    r.frames(0.3);
    // Index -1 is the last child, which is the dialog opened most recently.
    engine::Node* d1 = r.host->dialogs()->get_child(-1);
    ASSERT_NE(d1, nullptr);
    click(d1->find_as<engine::BaseButton>("Ok"));
    r.frames(0.5);
    engine::Node* d2 = r.host->dialogs()->get_child(-1);
    ASSERT_NE(d2, nullptr);
    click(d2->find_as<engine::BaseButton>(c.second_ok ? "Ok" : "Cancel"));
    r.frames(0.5);
    // Both sides are booleans: 4321 coins must remain exactly when no reset was due. The odd
    // amount keeps a fresh save from being mistaken for the old one.
    EXPECT_EQ(r.game().balance("coin") == 4321, !c.reset);
    EXPECT_EQ(toasted_with(r, "Progres direset. Cadangan: progress.json.reset-backup-"), c.reset);
  }
}

TEST(SettingsScreen, RefusedResetChangesNothingAndSaysSo) {
  BackupRig r;
  r.game().data()["coins"] = 4321;
  ASSERT_TRUE(r.game().save());
  // The copy to the backup fails, so GameState refuses the reset.
  engine::ScopedIoFaults faults;
  engine::IoFaults::fail_next(engine::IoOp::Copy);
  // Calls the step behind the two dialogs directly, so the planted fault meets the reset's copy
  // and nothing earlier.
  screen(r)->reset_confirmed();
  EXPECT_EQ(r.game().balance("coin"), 4321);
  EXPECT_TRUE(toasted_with(r, SettingsScreen::RESET_REFUSED));
  EXPECT_FALSE(toasted_with(r, "Progres direset"));
}

TEST(SettingsScreen, AccountDialogOpensOnce) {
  ScreenRig r;
  open_settings(r, {{"tab", "account"}});
  SettingsScreen* s = screen(r);
  click(r.find<engine::Control>("Row_QEV Account")->find_as<engine::BaseButton>("PremiumButton"));
  ASSERT_NE(s->find("QevAccountDialog"), nullptr);
  click(r.find<engine::Control>("Row_QEV Account")->find_as<engine::BaseButton>("PremiumButton"));
  // Counted by hand, because `find` gives a single node and would not reveal a second dialog.
  int dialogs = 0;
  for (const auto& c : s->children()) dialogs += c->name() == "QevAccountDialog";
  EXPECT_EQ(dialogs, 1);
}

// One picture: the tab to open and the window's size in pixels.
struct TabShot {
  const char* tab;
  Vec2 size;
};

class SettingsRender : public ::testing::TestWithParam<TabShot> {};

TEST_P(SettingsRender, EveryTabShowsItsPanelAndRows) {
  const TabShot& t = GetParam();
  ScreenRig r(t.size, {}, true);
  // Creating the off-screen device can fail on a machine without OpenGL. That skips the test, as
  // every check below reads pixels.
  if (!r.device) GTEST_SKIP() << "no GL context";
  open_settings(r, {{"tab", t.tab}});
  r.host->set_wipe(0);
  r.frames(0.5);
  // Tab and size both go into the name, as in settings_sound_720x1600, so no case overwrites
  // another's picture.
  const std::string name = std::string("settings_") + t.tab + "_" +
                           std::to_string(static_cast<int>(t.size.x)) + "x" +
                           std::to_string(static_cast<int>(t.size.y));
  // Must come before the colour checks, which read the picture that `shot` keeps in `last`.
  ASSERT_TRUE(r.shot(name));
  SettingsScreen* s = screen(r);
  const engine::Rect2 panel = s->body_panel()->global_rect();
  // Looks at a patch just inside the panel's corner. One pixel within 0.03 of the colour in each
  // channel is enough.
  EXPECT_TRUE(r.has_color(engine::Rect2(panel.position + Vec2(4, 4), Vec2(30, 30)),
                          Color::hex("e1f1ff"), 0.03));
  // The first row is white with ink in it.
  engine::Control* row = nullptr;
  // The list can hold nodes other than rows, so the first child whose name starts with "Row_" is
  // taken.
  for (const auto& c : s->rows()->children())
    if (c->name().rfind("Row_", 0) == 0 && !row) row = dynamic_cast<engine::Control*>(c.get());
  ASSERT_NE(row, nullptr);
  const engine::Rect2 rr = row->global_rect();
  EXPECT_TRUE(r.has_color(rr, Color(1, 1, 1, 1), 0.02));
  // More than 3% of the row's pixels must differ clearly from white, which an empty white row
  // would fail.
  EXPECT_GT(r.coverage(rr, Color(1, 1, 1, 1)), 0.03);
  if (std::string(t.tab) == "graphics") {
    EXPECT_EQ(r.find<engine::GridContainer>("PresetGrid")->columns, t.size.x >= 1200 ? 4 : 2);
    // A locked preset shows its grey disabled fill; the stored one its accent.
    const engine::Rect2 locked = button(r, "Preset_extreme")->global_rect();
    const Color p = Color::hex("b07116");
    // The expected grey is worked out in two steps. The accent goes 87% of the way to white,
    // taking red from 0.690 to 0.960, and then 65% of the way to edf0f5, which brings it to 0.940.
    const Color pale(p.r + (1 - p.r) * 0.87, p.g + (1 - p.g) * 0.87, p.b + (1 - p.b) * 0.87, 1);
    const Color grey = Color(pale.r + (Color::hex("edf0f5").r - pale.r) * 0.65,
                             pale.g + (Color::hex("edf0f5").g - pale.g) * 0.65,
                             pale.b + (Color::hex("edf0f5").b - pale.b) * 0.65, 1);
    EXPECT_TRUE(r.has_color(engine::Rect2(locked.position + Vec2(6, 6), Vec2(20, 20)), grey, 0.03));
    const engine::Rect2 on = button(r, "Preset_auto")->global_rect();
    EXPECT_TRUE(r.has_color(engine::Rect2(on.position + Vec2(6, 6), Vec2(20, 20)),
                            Color::hex("526d95"), 0.03));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, SettingsRender,
    ::testing::Values(TabShot{"graphics", {1600, 720}}, TabShot{"graphics", {720, 1600}},
                      TabShot{"sound", {1600, 720}}, TabShot{"sound", {720, 1600}},
                      TabShot{"controls", {1600, 720}}, TabShot{"controls", {720, 1600}},
                      TabShot{"access", {1600, 720}}, TabShot{"access", {720, 1600}},
                      TabShot{"account", {1600, 720}}, TabShot{"account", {720, 1600}}),
    [](const auto& info) {
      // GoogleTest needs a unique name for each case; the width is enough to tell the two
      // orientations apart, as in sound_1600 and sound_720.
      return std::string(info.param.tab) + "_" +
             std::to_string(static_cast<int>(info.param.size.x));
    });

}  // namespace
