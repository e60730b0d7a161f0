/*
 * Checks the benchmark overlay on a laid-out 1280 × 720 screen: the panel's place and style, the
 * column inside it, and the button's signal. The fixture fills the overlay through show_state and
 * runs the layout once, and the tests then read global rectangles. Positions are chained, each
 * part measured from the end of the one above, so a wrong height shows up at the next part.
 */
#include "src/services/device_benchmark_overlay.hpp"

#include <gtest/gtest.h>

#include "engine/render/style_box.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/range.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using engine::Color;
using engine::Rect2;
using engine::Vec2;
using tumblo::DeviceBenchmarkOverlay;

namespace {

// The overlay on a 1280 × 720 screen with the body font, laid out.
struct OverlayOnScreen : engine::test::UiFixture {
  DeviceBenchmarkOverlay* overlay;
  OverlayOnScreen() {
    // The size comes first because the panel's left edge depends on the screen width, and the
    // texts go in before update_layout so that the measured heights include them.
    vp->set_size(Vec2(1280, 720));
    overlay = vp->make_child<DeviceBenchmarkOverlay>();
    overlay->show_state(37.5, "Menguji performa lobby...\nTarget: 60 FPS", "Batal & Kembali");
    vp->update_layout();
  }
};

}  // namespace

TEST(DeviceBenchmarkOverlayLayout, PanelLeftOfTheCentreWithItsColumn) {
  OverlayOnScreen s;
  DeviceBenchmarkOverlay& o = *s.overlay;
  EXPECT_EQ(o.layer, 100);
  EXPECT_EQ(o.name(), "DeviceBenchmarkOverlay");
  const Rect2 panel = o.panel()->global_rect();
  // Half the width less 205 less the panel's own 250: 640 - 455 = 185.
  EXPECT_DOUBLE_EQ(panel.position.x, 640 - 205 - 250);
  EXPECT_DOUBLE_EQ(panel.position.x, DeviceBenchmarkOverlay::panel_left(1280));
  EXPECT_DOUBLE_EQ(panel.position.y, 92);
  EXPECT_DOUBLE_EQ(panel.size.x, 250);
  auto box =
      std::dynamic_pointer_cast<engine::StyleBoxFlat>(o.panel()->get_theme_stylebox("panel"));
  // The cast gives null for any other kind of style box, so the test must stop here before the
  // fields are read.
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->bg_color, Color::hex("194b92"));
  EXPECT_EQ(box->border_color, Color::hex("9ecbff"));
  EXPECT_DOUBLE_EQ(box->border_width[0], 3);
  EXPECT_DOUBLE_EQ(box->corner_radius[0], 18);
  EXPECT_DOUBLE_EQ(box->content_margin(engine::Side::Left), 18);
  EXPECT_DOUBLE_EQ(box->content_margin(engine::Side::Top), 14);

  // Heading, status, bar and button in one column, 10 px apart, inside the margins.
  EXPECT_EQ(o.heading_label()->text(), "UJI PERFORMA");
  EXPECT_EQ(o.heading_label()->get_theme_font_size("font_size"), 20);
  EXPECT_EQ(o.heading_label()->get_theme_color("font_color"), Color(1, 1, 1, 1));
  EXPECT_EQ(o.status_label()->text(), "Menguji performa lobby...\nTarget: 60 FPS");
  EXPECT_EQ(o.status_label()->get_theme_font_size("font_size"), 15);
  EXPECT_EQ(o.button()->text(), "Batal & Kembali");
  EXPECT_EQ(o.button()->get_theme_font_size("font_size"), 15);
  EXPECT_DOUBLE_EQ(o.progress_bar()->value(), 37.5);
  EXPECT_DOUBLE_EQ(o.progress_bar()->max_value(), 100);
  const Rect2 heading = o.heading_label()->global_rect();
  const Rect2 status = o.status_label()->global_rect();
  const Rect2 bar = o.progress_bar()->global_rect();
  const Rect2 button = o.button()->global_rect();
  // The margins of 18 and 14 start the column at x 185 + 18 = 203 and y 92 + 14 = 106, and leave
  // 250 - 36 = 214 for its width.
  EXPECT_DOUBLE_EQ(heading.position.x, panel.position.x + 18);
  EXPECT_DOUBLE_EQ(heading.size.x, 250 - 36);
  EXPECT_DOUBLE_EQ(heading.position.y, 92 + 14);
  EXPECT_GT(heading.size.y, 0);
  EXPECT_DOUBLE_EQ(status.position.y, heading.end().y + 10);
  EXPECT_GT(status.size.y, heading.size.y);  // two lines
  EXPECT_DOUBLE_EQ(bar.position.y, status.end().y + 10);
  EXPECT_DOUBLE_EQ(bar.size.y, 24);
  EXPECT_DOUBLE_EQ(button.position.y, bar.end().y + 10);
  EXPECT_DOUBLE_EQ(button.size.y, 48);
  // The panel ends one bottom margin below the button, so its height follows its content.
  EXPECT_DOUBLE_EQ(panel.end().y, button.end().y + 14);
}

TEST(DeviceBenchmarkOverlayLayout, AClickOnTheButtonPressesIt) {
  OverlayOnScreen s;
  int presses = 0;
  s.overlay->pressed.connect([&] { ++presses; });
  const Rect2 button = s.overlay->button()->global_rect();
  EXPECT_TRUE(s.click(button.position + button.size * 0.5));
  EXPECT_EQ(presses, 1);
  // The bar and labels take no presses of their own.
  const Rect2 bar = s.overlay->progress_bar()->global_rect();
  s.click(bar.position + bar.size * 0.5);
  EXPECT_EQ(presses, 1);
  // A second call replaces the texts of the same overlay, and the progress field reads back the
  // number given.
  s.overlay->show_state(100, "done", "Kembali ke Pengaturan");
  EXPECT_EQ(s.overlay->button()->text(), "Kembali ke Pengaturan");
  EXPECT_EQ(s.overlay->status_label()->text(), "done");
  EXPECT_EQ(s.overlay->progress, 100);
}
