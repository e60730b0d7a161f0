// Off-screen renders of the toolkit, written under test-output/ui for a person to look at and
// checked for what must be visible.

#include <gtest/gtest.h>

#include "engine/ui/containers.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/ui/components/gloss_badge.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/icon_paint.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"
#include "tests/src/ui/ui_render.hpp"

namespace {

using engine::Color;
using engine::Vec2;
using tumblo::UIKit;

TEST(UiRenderIconSheet, EveryKindAtSixtyFourPixelsIsVisible) {
  const int cols = 7, cell = 80;
  // Rounds up so that a last, partly filled row still fits: 35 kinds give (35 + 6) / 7 = 5 rows,
  // 36 would give 6.
  const int rows = (static_cast<int>(tumblo::ICON_KINDS.size()) + cols - 1) / cols;
  tumblo::test::UiRender r(cols * cell, rows * cell);
  // Without a device render would return false and the assert below would fail, so the test is
  // skipped instead.
  if (!r.device) GTEST_SKIP() << "no GL context";
  auto* bg = r.vp->make_child<engine::ColorRect>(Color::hex("fff7e8"));
  // The sheet fills the viewport, so whatever differs from its colour inside a cell is icon.
  bg->set_anchors_preset(engine::LayoutPreset::FullRect);
  int i = 0;
  for (std::string_view kind : tumblo::ICON_KINDS) {
    auto* ic = bg->add_child(UIKit::icon(kind, Color::hex("6a5cff"), 64));
    // A 64 px icon in an 80 px cell leaves 8 px on each side. Index 9 lands in column 2, row 1, at
    // (168, 88).
    ic->set_rect(engine::Rect2((i % cols) * cell + 8, (i / cols) * cell + 8, 64, 64));
    ++i;
  }
  ASSERT_TRUE(r.render("icon_sheet"));
  i = 0;
  // Has to walk the kinds in the same order as the loop above, as i alone ties a kind to its cell.
  for (std::string_view kind : tumblo::ICON_KINDS) {
    const double cov =
        r.coverage((i % cols) * cell + 8, (i / cols) * cell + 8, 64, 64, Color::hex("fff7e8"));
    // Of the 4096 pixels at least 246 must differ from the sheet, so an empty icon fails; the
    // upper limit catches one that fills its square as a plain block. Currency kinds are included,
    // so their pictures must load too.
    EXPECT_GT(cov, 0.06) << kind;
    EXPECT_LT(cov, 0.95) << kind;
    ++i;
  }
}

TEST(UiRenderButtons, LooksShowTheirFillsAndCaptions) {
  tumblo::test::UiRender r(720, 300);
  if (!r.device) GTEST_SKIP() << "no GL context";
  auto* col = r.vp->make_child<engine::VBoxContainer>("Col");
  col->set_rect(engine::Rect2(20, 20, 680, 260));
  auto* row1 = col->make_child<engine::HBoxContainer>("R1");
  row1->add_child(UIKit::button("Main", "PrimaryButton", {}, "play"));
  row1->add_child(UIKit::button("Beli", "AccentButton", {}, "coin"));
  row1->add_child(UIKit::button("Keluar", "DangerButton"));
  auto* row2 = col->make_child<engine::HBoxContainer>("R2");
  row2->add_child(UIKit::button("Kayu", "WoodButton"));
  row2->add_child(UIKit::button("Biasa"));
  auto off = UIKit::button("Mati", "PrimaryButton");
  // Done before the move below, after which off is empty.
  off->set_disabled(true);
  row2->add_child(std::move(off));
  row2->add_child(UIKit::icon_badge("trophy", Color::hex("b48cf0"), 64));
  row2->add_child(UIKit::price_row("diamond", 1234567, 26));
  ASSERT_TRUE(r.render("buttons"));
  auto* main = dynamic_cast<tumblo::PremiumButton*>(row1->get_child(0));
  ASSERT_NE(main, nullptr);
  // Read after the render, whose frames let the containers lay out the buttons; before that the
  // rectangle is not settled.
  const engine::Rect2 g = main->global_rect();
  EXPECT_GE(g.size.y, 56);
  // The leaf-green skin shows at the button's left third (past the rounded corner).
  EXPECT_TRUE(r.has_color(static_cast<int>(g.position.x + 12), static_cast<int>(g.center().y), 20,
                          4, Color::hex("6cc24a"), 0.2));
  // White caption pixels inside the button.
  EXPECT_TRUE(r.has_color(static_cast<int>(g.position.x), static_cast<int>(g.position.y),
                          static_cast<int>(g.size.x), static_cast<int>(g.size.y), Color(1, 1, 1),
                          0.05));
}

TEST(UiRenderTopBar, BackButtonTitleAndPills) {
  tumblo::test::UiRender r(900, 140);
  if (!r.device) GTEST_SKIP() << "no GL context";
  auto bar = std::make_unique<tumblo::TopBar>();
  // Both texts are set while the bar is still outside the tree.
  bar->title = "Koleksi";
  bar->subtitle = "Pilih jagoanmu";
  auto* b = r.vp->add_child(std::move(bar));
  // 868 is the 900 px viewport less 16 on each side.
  b->set_rect(engine::Rect2(16, 16, 868, 96));
  ASSERT_TRUE(r.render("top_bar"));
  // Stops here when there is no back button, since the next line goes through the pointer.
  ASSERT_NE(b->back_button(), nullptr);
  const engine::Rect2 back = b->back_button()->global_rect();
  EXPECT_GE(back.size.x, 84);
  EXPECT_GE(back.size.y, 76);
  // The brown back chevron in the middle of the button.
  EXPECT_TRUE(r.has_color(static_cast<int>(back.position.x + 20),
                          static_cast<int>(back.position.y + 14),
                          static_cast<int>(back.size.x - 40), static_cast<int>(back.size.y - 30),
                          Color::hex("4a3426"), 0.12));
  // White title text with its dark outline left of the pills.
  EXPECT_TRUE(r.has_color(static_cast<int>(back.end().x), 16, 260, 90, Color(1, 1, 1), 0.05));
  // Same strip as the white check, 260 px wide from the back button's right edge, so caption and
  // outline are found in one place.
  EXPECT_TRUE(r.has_color(static_cast<int>(back.end().x), 16, 260, 90, Color::hex("5e3a1c"), 0.1));
  // Three pills at the right.
  EXPECT_EQ(b->child_count(), 6);  // back, column, spacer and three pills
  // With a subtitle given, the label must be showing and not merely exist.
  EXPECT_TRUE(b->subtitle_label()->visible());
}

}  // namespace
