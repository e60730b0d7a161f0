/*
 * Lays out the frame counter in a 1280 x 720 viewport and checks its place, style and text.
 * show_reading sets text and colour together, and the counter has to let presses fall through to
 * the control beneath it.
 */
#include "src/services/realtime_fps_counter.hpp"

#include <gtest/gtest.h>

#include "engine/render/style_box.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using engine::Color;
using engine::Rect2;
using engine::Vec2;
using tumblo::RealtimeFPSCounter;

TEST(RealtimeFPSCounterLayout, CentredAtTheTopAndTouchesPassThrough) {
  engine::test::UiFixture s;
  s.vp->set_size(Vec2(1280, 720));
  // A control underneath that takes presses.
  auto* below = s.vp->make_child<engine::Control>("Below");
  below->set_anchors_preset(engine::LayoutPreset::FullRect);
  auto* counter = s.vp->make_child<RealtimeFPSCounter>();
  EXPECT_EQ(counter->layer, 95);
  EXPECT_FALSE(counter->visible);  // hidden until Settings shows it
  counter->visible = true;
  counter->show_reading("59 FPS\nHIGH | Target 60", "ffd166");
  // Positions are worked out here, so this has to come before the rectangles are read.
  s.vp->update_layout();

  const Rect2 panel = counter->panel()->global_rect();
  // Centred: 1280 / 2 = 640, minus half of the 200 width, puts the left edge at 540.
  EXPECT_DOUBLE_EQ(panel.position.x, 640 - 100);
  EXPECT_DOUBLE_EQ(panel.size.x, 200);
  EXPECT_DOUBLE_EQ(panel.position.y, 78);
  EXPECT_DOUBLE_EQ(panel.end().y, 136);
  auto box = std::dynamic_pointer_cast<engine::StyleBoxFlat>(
      counter->panel()->get_theme_stylebox("panel"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->bg_color, Color(0.06, 0.1, 0.19, 0.86));
  EXPECT_EQ(box->border_color, Color::hex("526d95"));
  EXPECT_DOUBLE_EQ(box->border_width[0], 2);
  EXPECT_DOUBLE_EQ(box->corner_radius[0], 12);
  EXPECT_DOUBLE_EQ(box->content_margin(engine::Side::Left), 8);
  EXPECT_DOUBLE_EQ(box->content_margin(engine::Side::Top), 5);

  engine::Label* label = counter->label();
  EXPECT_EQ(label->text(), "59 FPS\nHIGH | Target 60");
  EXPECT_EQ(label->get_theme_font_size("font_size"), 16);
  EXPECT_EQ(label->get_theme_color("font_color"), Color::hex("ffd166"));
  counter->show_reading("30 FPS\nHIGH | Target 60", "ff8181");
  EXPECT_EQ(label->get_theme_color("font_color"), Color::hex("ff8181"));

  // The counter lies above the full-screen control, so finding that control at the panel's centre
  // shows that neither panel nor label takes the press.
  EXPECT_EQ(s.vp->control_at(panel.position + panel.size * 0.5), below);
}
