// The lobby's "Lanjutkan" line under play shows the next stage whole wherever the view leaves it
// the room, reaching past the play button when it needs to, and never over the centre column or
// the campaign progress.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/label.hpp"
#include "src/services/settings.hpp"
#include "src/ui/lobby_screen.hpp"
#include "tests/src/app/screen_rig.hpp"
#include "tests/src/fit/fit_rig.hpp"

namespace tumblo::test {
namespace {

using engine::Vec2;

TEST(LobbyNextStage, WholeWhereThereIsRoomAndClearOfItsNeighbours) {
  struct Case {
    const char* name;
    Vec2 window;
    std::vector<std::string> args;
    double scale;
    bool whole;  // the view has room for the whole line
  };
  const Case cases[] = {
      {"1280x720", {1280, 720}, {}, 1.0, true},
      {"1600x720", {1600, 720}, {}, 1.0, true},
      {"2400x1080_notch40", {2400, 1080}, {"--fake-notch=40"}, 1.0, true},
      {"1024x768", {1024, 768}, {}, 1.0, true},
      {"1280x720_scale120", {1280, 720}, {}, 1.2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRig r(c.window, c.args, true);
    r.to_lobby();
    r.host->set_wipe(0);
    if (c.scale != 1.0) {
      set_ui_scale(r, c.scale);
      r.frames(0.3);
    }
    auto* lobby = dynamic_cast<LobbyScreen*>(r.router().current());
    ASSERT_NE(lobby, nullptr);
    r.frames(0.5);
    r.gui->update_layout();
    engine::Label* line = lobby->next_stage();
    auto* play = lobby->find_as<engine::Control>("PlayButton");
    ASSERT_TRUE(line && play);
    ASSERT_EQ(line->text().rfind("Lanjutkan", 0), 0u) << line->text();
    const auto font = line->get_theme_font("font");
    ASSERT_NE(font, nullptr);
    const double need = font->string_size(line->text(), line->get_theme_font_size("font_size")).x;
    const engine::Rect2 at = line->global_rect();
    if (c.whole) {
      EXPECT_GE(at.size.x + 0.5, need) << line->text();
    }
    EXPECT_GE(at.size.x + 0.5, play->global_rect().size.x) << "at least as wide as play";
    EXPECT_NEAR(at.end().x, play->global_rect().end().x, 0.5) << "ends under play's right edge";
    // Clear of what stands beside it at its height.
    for (const char* name : {"CampaignProgress", "Wide_RANK"}) {
      auto* other = lobby->find_as<engine::Control>(name);
      ASSERT_NE(other, nullptr) << name;
      const engine::Rect2 o = at.intersection(other->global_rect());
      EXPECT_FALSE(o.size.x > 1 && o.size.y > 1) << "over " << name;
    }
  }
}

}  // namespace
}  // namespace tumblo::test
