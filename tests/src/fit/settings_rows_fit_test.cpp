// The settings' rows at the largest interface scale on a narrow panel (a 4:3 window, a phone
// held upright that is not one of the layout test's sizes): a row too narrow for its control
// beside its texts puts the control under them, so the scale choice and every switch stay in
// reach, and the row goes back beside once the panel is wide again.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/settings.hpp"
#include "src/ui/components/settings_row.hpp"
#include "src/ui/settings_screen.hpp"
#include "tests/src/app/screen_rig.hpp"
#include "tests/src/fit/fit_check.hpp"
#include "tests/src/fit/fit_rig.hpp"

namespace tumblo::test {
namespace {

using engine::Vec2;

TEST(SettingsRows, TheScaleChoiceAndEverySwitchStayInsideANarrowPanel) {
  for (const Vec2 window : {Vec2(1024, 768), Vec2(700, 1150)})
    for (const char* tab : {"graphics", "sound", "controls", "access", "account"}) {
      const std::string what = std::string(tab) + " " + std::to_string(int(window.x)) + "x" +
                               std::to_string(int(window.y)) + " scale 1.2";
      SCOPED_TRACE(what);
      ScreenRig r(window, {}, true);
      r.to_lobby();
      r.host->set_wipe(0);
      set_ui_scale(r, 1.2);
      r.frames(0.3);
      r.go("settings", {{"tab", tab}});
      r.host->set_wipe(0);
      r.frames(0.8);
      r.gui->update_layout();
      auto* screen = dynamic_cast<SettingsScreen*>(r.router().current());
      ASSERT_NE(screen, nullptr);
      const engine::Rect2 view(Vec2(), r.gui->visible_size());
      for (const std::string& fault : FitCheck(view).run(screen, what)) ADD_FAILURE() << fault;
      // Every button of the list (choices, switches) lies across the list's width.
      const engine::Rect2 area = screen->scroll()->global_rect();
      std::vector<engine::Node*> stack{screen->rows()};
      int buttons = 0;
      while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        for (const auto& k : n->children()) stack.push_back(k.get());
        auto* b = dynamic_cast<engine::BaseButton*>(n);
        if (!b || !b->is_visible_in_tree()) continue;
        ++buttons;
        const engine::Rect2 g = b->global_rect();
        EXPECT_GE(g.position.x, area.position.x - 1) << b->name();
        EXPECT_LE(g.end().x, area.end().x + 1) << b->name();
      }
      EXPECT_GT(buttons, 0);
      if (std::string(tab) == "access") {
        auto* extra = screen->find_as<engine::BaseButton>("Option_Ekstra");
        ASSERT_NE(extra, nullptr);
        EXPECT_TRUE(extra->is_pressed()) << "the scale in force is marked";
      }
    }
}

TEST(SettingsRows, ARowStacksWhenNarrowAndGoesBackBesideWhenWide) {
  ScreenRig r(Vec2(1280, 720), {}, true);
  r.to_lobby();
  r.host->set_wipe(0);
  r.go("settings", {{"tab", "access"}});
  r.frames(0.5);
  r.gui->update_layout();
  auto* screen = dynamic_cast<SettingsScreen*>(r.router().current());
  ASSERT_NE(screen, nullptr);
  auto* row = screen->find_as<SettingsRow>("Row_Ukuran Antarmuka");
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->stacked()) << "room beside the texts at 1280x720";
  const double beside = row->side_by_side_width();
  EXPECT_TRUE(row->fit_width(beside - 20));
  EXPECT_TRUE(row->stacked());
  EXPECT_TRUE(row->fit_width(beside + 20));
  EXPECT_FALSE(row->stacked());
  EXPECT_FALSE(row->fit_width(beside + 20)) << "nothing changes a second time";
}

}  // namespace
}  // namespace tumblo::test
