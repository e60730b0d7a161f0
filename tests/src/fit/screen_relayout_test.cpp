// Screens that pick their arrangement from the view re-make it when the view changes while they
// are shown (the phone turned, the window resized, the UI scale changed): after each change the
// screen passes the same fit rules as a fresh build at that size, and keeps its state.
// A picture per screen and step lands in test-output/fit/relayout_*.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "src/account/qev_account.hpp"
#include "src/input/gesture_router.hpp"
#include "src/services/settings.hpp"
#include "src/ui/account/qev_account_dialog.hpp"
#include "src/ui/components/currency_display.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/gacha_screen.hpp"
#include "src/ui/screen_base.hpp"
#include "src/ui/settings_screen.hpp"
#include "src/ui/spin_wheel.hpp"
#include "tests/src/app/screen_rig.hpp"
#include "tests/src/fit/fit_check.hpp"
#include "tests/src/fit/fit_rig.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;

struct Shown {
  const char* name;
  const char* screen;
  Json params = Json::object();
};

// The screens whose build picks an arrangement from the view.
const std::vector<Shown>& shown_screens() {
  static const std::vector<Shown> v = {
      {"lobby", "lobby"},
      {"world_map", "world_map"},
      {"gacha", "gacha"},
      {"campaign_map", "campaign_map"},
      {"campaign_world", "campaign_map", {{"world", 1}, {"selected", 1}}},
      {"prerace", "prerace", {{"level", 0}}},
      {"modes", "modes"},
      {"collection", "collection"},
      {"shop", "shop"},
      {"settings_graphics", "settings", {{"tab", "graphics"}}},
      {"settings_account", "settings", {{"tab", "account"}}},
      {"arena_select", "arena_select"},
      {"race", "race", {{"level", 1}}},
  };
  return v;
}

// The window changes as the windowed program applies them: the device, the viewport, the
// gesture router's scale.
void resize(ScreenRig& r, Vec2 px) {
  if (r.device) r.device->set_screen_size(static_cast<int>(px.x), static_cast<int>(px.y));
  r.gui->set_size(px);
  if (GestureRouter* g = GestureRouter::get(r.tree)) g->set_window(px.y, r.gui->visible_size().y);
}

bool only_some(const char* name) {
  const char* only = std::getenv("TUMBLO_FIT_ONLY");
  return only && ("," + std::string(only) + ",").find("," + std::string(name) + ",") ==
                     std::string::npos;
}

// The fit rules for a step named `what` ("lobby_turned_720x1280"): the screen it names keeps its
// hero's own controls.
FitOptions rules_for(const std::string& what) {
  FitOptions rules;
  for (size_t i = what.find('_');; i = what.find('_', i + 1)) {
    rules.hero_own = hero_own_controls(what.substr(0, i));
    if (!rules.hero_own.empty() || i == std::string::npos) break;
  }
  return rules;
}

// Lets the change settle and answers the fit faults of `root`, writing its picture.
std::vector<std::string> faults_after_change(ScreenRig& r, engine::Node* root,
                                             const std::string& what,
                                             const std::string& picture = "") {
  r.frames(0.5);
  r.gui->update_layout();
  const engine::Rect2 view(Vec2(), r.gui->visible_size());
  if (r.device) {
    EXPECT_TRUE(r.shot("relayout_" + (picture.empty() ? what : picture), "fit"));
  }
  return FitCheck(view, rules_for(what)).run(root, what);
}

// Lets the change settle, then checks `root` by the fit rules.
void check_step(ScreenRig& r, engine::Node* root, const std::string& what) {
  for (const std::string& fault : faults_after_change(r, root, what)) ADD_FAILURE() << fault;
}

engine::Node* open(ScreenRig& r, const Shown& s) {
  r.go("lobby");
  r.go(s.screen, s.params);
  if (r.router().current_name() != s.screen) {
    ADD_FAILURE() << "could not reach " << s.screen;
    return nullptr;
  }
  r.host->set_wipe(0);
  r.frames(0.8);
  return r.router().current();
}

TEST(ScreenRelayout, TurnedAndTurnedBackFitsLikeAFreshBuild) {
  ScreenRig r({1280, 720}, {}, true);
  r.to_lobby();
  r.host->set_wipe(0);
  for (const Shown& s : shown_screens()) {
    if (only_some(s.name)) continue;
    SCOPED_TRACE(s.name);
    engine::Node* root = open(r, s);
    if (!root) continue;
    auto* screen = dynamic_cast<ScreenBase*>(root);
    auto remakes = [screen] { return screen ? screen->rearrangements() : 0; };
    // A wider window of the same class re-lays anchors only.
    resize(r, {1600, 720});
    r.frames(0.3);
    EXPECT_EQ(remakes(), 0);
    resize(r, {1280, 720});
    r.frames(0.3);
    EXPECT_EQ(remakes(), 0);
    resize(r, {720, 1280});
    check_step(r, root, std::string(s.name) + "_turned_720x1280");
    EXPECT_EQ(remakes(), screen ? 1 : 0);
    resize(r, {1280, 720});
    check_step(r, root, std::string(s.name) + "_back_1280x720");
    EXPECT_EQ(remakes(), screen ? 2 : 0);
    EXPECT_EQ(r.router().current(), root) << "the screen itself stays";
  }
}

TEST(ScreenRelayout, LargerUiScaleFitsLikeAFreshBuild) {
  ScreenRig r({960, 540}, {}, true);
  r.to_lobby();
  r.host->set_wipe(0);
  for (const Shown& s : shown_screens()) {
    if (only_some(s.name)) continue;
    SCOPED_TRACE(s.name);
    engine::Node* root = open(r, s);
    if (!root) continue;
    set_ui_scale(r, 1.25);
    const std::string what = std::string(s.name) + "_scale125_960x540";
    const std::vector<std::string> changed = faults_after_change(r, root, what);
    // The same screen built afresh at this scale: the re-made one fits as well as it does
    // (1024 × 576 units is tighter than any size the fresh builds are held to).
    engine::Node* fresh = open(r, s);
    if (!fresh) continue;
    const std::vector<std::string> built = faults_after_change(r, fresh, what, what + "_fresh");
    for (const std::string& fault : changed)
      if (std::find(built.begin(), built.end(), fault) == built.end())
        ADD_FAILURE() << fault << " (a fresh build does not have it)";
    for (const std::string& fault : built) std::printf("fresh build at scale 1.25: %s\n", fault.c_str());
    set_ui_scale(r, 1.0);
    r.frames(0.3);
  }
}

TEST(ScreenRelayout, SettingsKeepTabScrollAndOpenDialogAcrossATurn) {
  ScreenRig r({1280, 720}, {}, true);
  r.to_lobby();
  r.host->set_wipe(0);
  r.go("settings", {{"tab", "sound"}});
  auto* screen = dynamic_cast<SettingsScreen*>(r.router().current());
  ASSERT_NE(screen, nullptr);
  screen->show_tab("graphics");
  r.frames(0.5);
  r.gui->update_layout();
  screen->scroll()->set_scroll(150, false);
  r.frames(0.2);
  const double offset = screen->scroll()->offset();
  ASSERT_GT(offset, 100) << "the graphics tab is much taller than its panel";

  resize(r, {720, 1280});
  r.frames(0.5);
  r.gui->update_layout();
  EXPECT_EQ(screen->rearrangements(), 1);
  EXPECT_EQ(screen->current_tab(), "graphics");
  auto* tab = screen->find_as<engine::BaseButton>("Tab_graphics");
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->is_pressed());
  EXPECT_EQ(screen->find_as<engine::BaseButton>("Tab_sound")->is_pressed(), false);
  // The same place, unless the taller panel now shows the end of the rows.
  const double most = screen->rows()->size().y - screen->scroll()->size().y;
  ASSERT_GT(most, 0);
  EXPECT_NEAR(screen->scroll()->offset(), std::min(offset, most), 1.0);
  EXPECT_NE(screen->find("Body")->find("Tabs"), nullptr);

  // A size change within the same class re-makes nothing.
  resize(r, {720, 1400});
  r.frames(0.3);
  EXPECT_EQ(screen->rearrangements(), 1);

  // A dialog open over the screen stays open, above the new arrangement, with what was typed.
  screen->show_tab("account");
  r.frames(0.5);
  auto* row = screen->find_as<engine::Control>("Row_QEV Account");
  ASSERT_NE(row, nullptr);
  auto* open_button = row->find_as<engine::BaseButton>("PremiumButton");
  ASSERT_NE(open_button, nullptr);
  open_button->pressed.emit();
  r.frames(0.5);
  engine::Node* dialog = screen->get_node(QevAccountDialog::NODE_NAME);
  ASSERT_NE(dialog, nullptr);
  engine::LineEdit* entry = nullptr;
  std::vector<engine::Node*> stack{dialog};
  while (!stack.empty() && !entry) {
    engine::Node* n = stack.back();
    stack.pop_back();
    entry = dynamic_cast<engine::LineEdit*>(n);
    for (const auto& k : n->children()) stack.push_back(k.get());
  }
  ASSERT_NE(entry, nullptr);
  entry->set_text("budi@contoh.id");
  resize(r, {1280, 720});
  r.frames(0.5);
  r.gui->update_layout();
  EXPECT_EQ(screen->rearrangements(), 2);
  ASSERT_EQ(screen->get_node(QevAccountDialog::NODE_NAME), dialog);
  EXPECT_EQ(dialog->index(), screen->child_count() - 1) << "the dialog stays on top";
  EXPECT_EQ(entry->text(), "budi@contoh.id");
  EXPECT_EQ(screen->current_tab(), "account");
  // Fitted and centred again for the new view.
  const engine::Rect2 view(Vec2(), r.gui->visible_size());
  for (const std::string& fault : FitCheck(view).run(dialog, "account dialog turned back"))
    ADD_FAILURE() << fault;
  const engine::Rect2 box = engine::as_control(dialog)->global_rect();
  EXPECT_NEAR(box.center().x, view.size.x / 2, 1.0);
  EXPECT_NEAR(box.center().y, view.size.y / 2, 1.0);
  EXPECT_TRUE(r.shot("relayout_settings_dialog_back_1280x720", "fit"));
}

}  // namespace
}  // namespace tumblo::test

namespace tumblo::test {
namespace {

TEST(ScreenRelayout, GachaWaitsForTheWheelAndKeepsItsPrize) {
  ScreenRig r({1280, 720}, {}, true);
  r.to_lobby();
  r.host->set_wipe(0);
  r.go("gacha");
  auto* g = dynamic_cast<GachaScreen*>(r.router().current());
  ASSERT_NE(g, nullptr);
  g->draw_prize = [] {
    return Json{{"ok", true}, {"index", 2}, {"kind", "coins"}, {"amount", 100}, {"message", "+100 coin"}};
  };
  g->spin_pressed();
  ASSERT_TRUE(g->spinning());
  SpinWheel* turning = g->wheel();
  r.frames(1.0);
  resize(r, {720, 1280});
  r.frames(0.5);
  // The turning wheel is not pulled from under the spin.
  EXPECT_EQ(g->wheel(), turning);
  EXPECT_TRUE(g->spinning());
  r.frames(4.0);
  ASSERT_FALSE(g->spinning());
  r.frames(0.5);
  r.gui->update_layout();
  // Once it stopped, the page is held upright, the wheel at rest on the prize.
  EXPECT_NE(g->wheel(), nullptr);
  EXPECT_NE(dynamic_cast<engine::VBoxContainer*>(g->find("Body")), nullptr);
  EXPECT_EQ(g->wheel()->highlight(), 2);
  ASSERT_FALSE(g->recent().empty());
  EXPECT_EQ(g->recent().front(), "+100 coin");
  EXPECT_EQ(g->history()->find("Empty"), nullptr);
  const double seg = 2 * M_PI / SpinWheel::SEGMENTS;
  const double rem = std::remainder(g->wheel()->wheel_rotation() + 2.5 * seg, 2 * M_PI);
  EXPECT_LT(std::abs(rem), 0.31 * seg);
  const engine::Rect2 view(Vec2(), r.gui->visible_size());
  for (const std::string& fault : FitCheck(view).run(g, "gacha after the spin")) ADD_FAILURE() << fault;
  EXPECT_TRUE(r.shot("relayout_gacha_after_spin_720x1280", "fit"));
}

}  // namespace
}  // namespace tumblo::test

namespace tumblo::test {
namespace {

TEST(ScreenRelayout, UiScaleChosenOnTheSettingsScreenReArrangesIt) {
  ScreenRig r({960, 540}, {}, true);
  r.to_lobby();
  r.host->set_wipe(0);
  // The window's display hands "ui_scale" to the viewport while the choice's handler runs.
  Settings* settings = Settings::get(r.tree);
  ASSERT_NE(settings, nullptr);
  engine::Connection forward = settings->changed.connect([&](const std::string& key) {
    if (key == "ui_scale") r.gui->set_ui_scale(engine::num_of(settings->s(), "ui_scale", 1.0));
  });
  r.go("settings", {{"tab", "access"}});
  auto* screen = dynamic_cast<SettingsScreen*>(r.router().current());
  ASSERT_NE(screen, nullptr);
  r.frames(0.5);
  auto* row = screen->find_as<engine::Control>("Row_Ukuran Antarmuka");
  ASSERT_NE(row, nullptr);
  auto* larger = row->find_as<engine::BaseButton>("Option_Ekstra");
  ASSERT_NE(larger, nullptr);
  r.tap(larger);
  r.frames(0.5);
  r.gui->update_layout();
  EXPECT_DOUBLE_EQ(r.gui->ui_scale(), 1.2);
  EXPECT_EQ(screen->rearrangements(), 1) << "the preset grid's columns changed";
  EXPECT_EQ(screen->current_tab(), "access");
  row = screen->find_as<engine::Control>("Row_Ukuran Antarmuka");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->find_as<engine::BaseButton>("Option_Ekstra")->is_pressed());
  const engine::Rect2 view(Vec2(), r.gui->visible_size());
  for (const std::string& fault : FitCheck(view).run(screen, "settings at ui scale 1.2"))
    ADD_FAILURE() << fault;
  EXPECT_TRUE(r.shot("relayout_settings_access_scale120_960x540", "fit"));
  forward.disconnect();
}

}  // namespace
}  // namespace tumblo::test

namespace tumblo::test {
namespace {

// Whether the top bar of `root` shows its currency pills (each pill counted once).
std::vector<bool> pills_shown(engine::Node* root) {
  std::vector<bool> shown;
  auto* bar = root->find_as<TopBar>("TopBar");
  if (!bar) return shown;
  for (const auto& k : bar->children())
    if (auto* pill = dynamic_cast<CurrencyDisplay*>(k.get())) shown.push_back(pill->visible());
  return shown;
}

TEST(ScreenRelayout, TopBarPillsFollowASquareWindow) {
  ScreenRig r({1280, 720}, {}, true);
  r.to_lobby();
  r.host->set_wipe(0);
  bool hid_alone = false;  // a bar gave its pills up without its screen re-made
  for (const char* name : {"shop", "world_map", "collection", "prerace"}) {
    SCOPED_TRACE(name);
    const Shown s{name, name, std::string(name) == "prerace" ? Json{{"level", 0}} : Json::object()};
    resize(r, {1280, 720});
    engine::Node* root = open(r, s);
    if (!root) continue;
    const std::vector<bool> wide = pills_shown(root);
    ASSERT_FALSE(wide.empty());
    resize(r, {960, 960});
    const std::string what = std::string(name) + "_square_960x960";
    const std::vector<std::string> changed = faults_after_change(r, root, what);
    const std::vector<bool> now = pills_shown(root);
    EXPECT_EQ(wide, std::vector<bool>(wide.size(), true));
    // The briefing keeps its arrangement (landscape both): the bar alone gave the pills up.
    if (auto* screen = dynamic_cast<ScreenBase*>(root); screen && screen->rearrangements() == 0)
      hid_alone |= now != wide;
    engine::Node* fresh = open(r, s);
    if (!fresh) continue;
    const std::vector<std::string> built = faults_after_change(r, fresh, what, what + "_fresh");
    EXPECT_EQ(now, pills_shown(fresh)) << "the pills as a fresh build shows them";
    for (const std::string& fault : changed)
      if (std::find(built.begin(), built.end(), fault) == built.end())
        ADD_FAILURE() << fault << " (a fresh build does not have it)";
  }
  EXPECT_TRUE(hid_alone);
}

}  // namespace
}  // namespace tumblo::test
