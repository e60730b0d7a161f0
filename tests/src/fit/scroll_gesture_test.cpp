// How the player moves the scrolled lists of the menus: the wheel and a drag that starts on a
// text field scroll the account dialog, and a tab switch opens the new tab at its top.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/line_edit.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/ui/account/qev_account_dialog.hpp"
#include "tests/src/app/screen_rig.hpp"
#include "tests/src/fit/fit_rig.hpp"

namespace tumblo::test {
namespace {

using engine::Vec2;

void press_button(engine::BaseButton* b) {
  b->button_down.emit();
  b->pressed.emit();
  b->button_up.emit();
}

// The account dialog over the settings' account tab, or null.
engine::Control* open_account_dialog(ScreenRig& r) {
  r.go("settings", {{"tab", "account"}});
  auto* row = r.find<engine::Control>("Row_QEV Account");
  if (!row) return nullptr;
  auto* b = row->find_as<engine::BaseButton>("PremiumButton");
  if (!b) return nullptr;
  press_button(b);
  r.frames(0.5);
  r.gui->update_layout();
  return engine::as_control(r.router().current()->get_node(QevAccountDialog::NODE_NAME));
}

// One wheel notch at `at` (units), through the dispatcher as the window hands it on.
void wheel_at(ScreenRig& r, Vec2 at, engine::MouseButton button = engine::MouseButton::WheelDown) {
  engine::MouseButtonEvent w;
  w.button = button;
  w.pressed = true;
  w.position = at * r.gui->content_scale();
  r.dispatcher.dispatch(w);
  w.pressed = false;
  r.dispatcher.dispatch(w);
}

Vec2 centre(const engine::Control* c) {
  const engine::Rect2 g = c->global_rect();
  return g.position + g.size * 0.5;
}

TEST(AccountDialogScroll, TheWheelAndADragFromTheUsernameFieldScrollIt) {
  for (const Vec2 window : {Vec2(1280, 720), Vec2(720, 1280)}) {
    SCOPED_TRACE(std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
    ScreenRig r(window, {}, true);
    r.to_lobby();
    r.host->set_wipe(0);
    engine::Control* dialog = open_account_dialog(r);
    ASSERT_NE(dialog, nullptr);
    auto* scroll = dialog->find_as<SwipeScroll>("Scroll");
    auto* field = dialog->find_as<engine::LineEdit>("Identifier");
    auto* status = dialog->find_as<engine::Control>("Status");
    ASSERT_TRUE(scroll && field && status);
    ASSERT_TRUE(scroll->can_scroll()) << "the column is taller than its area";
    const double k = r.gui->content_scale();

    // Wheel notches over the username field, then over the status text, move the column down.
    struct Over {
      const char* what;
      engine::Control* control;
    };
    auto to_top = [&] {
      scroll->stop_motion();
      scroll->set_scroll(0);
    };
    for (const Over& o : {Over{"the username field", field}, Over{"the status text", status}}) {
      to_top();
      r.gui->update_layout();
      wheel_at(r, centre(o.control));
      r.frames(0.6);
      EXPECT_GT(scroll->offset(), 40.0) << "a wheel notch over " << o.what;
    }

    // An upward drag that starts on the username field scrolls the column with the finger.
    to_top();
    r.frames(0.2);
    r.gui->update_layout();
    drag(r, centre(field) * k, Vec2(0, -160) * k);
    r.frames(0.6);
    EXPECT_GT(scroll->offset(), 80.0) << "an upward drag from the username field";

    // A sideways drag on the field stays with the field: the column does not move.
    to_top();
    r.frames(0.2);
    r.gui->update_layout();
    drag(r, centre(field) * k, Vec2(-120, 0) * k);
    r.frames(0.6);
    EXPECT_NEAR(scroll->offset(), 0.0, 0.5) << "a sideways drag on the username field";
  }
}

// Scrolled down on one tab, a press on another tab opens that one at its top.
TEST(TabScroll, ATabSwitchOpensTheNewTabAtItsTop) {
  struct Case {
    const char* screen;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"modes", "activities", "modes"},
      {"modes", "activities", "achievements"},
      {"settings", "graphics", "sound"},
      {"settings", "graphics", "access"},
  };
  for (const Vec2 window : {Vec2(1280, 720), Vec2(1024, 768)})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.screen) + " " + c.from + " to " + c.to + " at " +
                   std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
      ScreenRig r(window, {}, true);
      r.to_lobby();
      r.host->set_wipe(0);
      r.go(c.screen, {{"tab", c.from}});
      r.frames(0.8);
      r.gui->update_layout();
      auto* scroll = r.find<SwipeScroll>("Scroll");
      ASSERT_NE(scroll, nullptr);
      ASSERT_TRUE(scroll->can_scroll()) << c.from << " runs past its area";
      const engine::Rect2 area = scroll->global_rect();
      const double k = r.gui->content_scale();
      for (int i = 0; i < 3; ++i) {
        drag(r, drag_start(r, area, scroll) * k, Vec2(0, -area.size.y * 0.4) * k);
        r.frames(0.6);
      }
      ASSERT_GT(scroll->offset(), 100.0) << "scrolled down first";
      auto* tab = r.find<engine::BaseButton>(std::string("Tab_") + c.to);
      ASSERT_NE(tab, nullptr);
      press_button(tab);
      r.frames(0.8);
      r.gui->update_layout();
      EXPECT_NEAR(scroll->offset(), 0.0, 0.5);
      // The first card or row of the new tab shows whole below the top of the area.
      engine::Control* content = scroll->content();
      ASSERT_TRUE(content && content->child_count() > 0);
      auto* first = engine::as_control(content->get_child(0));
      ASSERT_NE(first, nullptr);
      EXPECT_GE(first->global_rect().position.y, area.position.y - 0.5) << first->name();
      EXPECT_TRUE(r.shot(std::string("tab_switch_") + c.screen + "_" + c.to + "_" +
                             std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)),
                         "fit"));
    }
}

}  // namespace
}  // namespace tumblo::test
