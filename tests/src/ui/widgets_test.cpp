/*
 * Builds small node trees in a test viewport and checks the UI widgets placed there, by their node
 * state or, for the rounded clip, by rendered pixels. The wallet tests share a rig whose GameState
 * sits in the same tree as the widgets, so a balance written into its data and announced by its
 * signal reaches the pill. Tests advance the tree by hand, which lets them read an animation or a
 * deferred free at a chosen instant.
 */
#include <gtest/gtest.h>

#include "engine/ui/label.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/components/currency_display.hpp"
#include "src/ui/components/rounded_clip.hpp"
#include "src/ui/components/settings_row.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/ui_kit.hpp"
#include "tests/engine/io/temp_dir.hpp"
#include "tests/src/ui/ui_render.hpp"

namespace {

using engine::Vec2;

// The tree owns the state node, so gs is a borrowed pointer that lasts as long as r. dir is
// declared before r and is therefore destroyed after it, which keeps the save folder in place
// while the state node is alive.
struct WalletRig {
  engine::testing::TempDir dir;
  tumblo::test::UiRender r{600, 200};
  tumblo::GameState* gs;
  WalletRig() {
    gs = r.tree.root()->add_child(std::make_unique<tumblo::GameState>(
        engine::Args({"--save-path=" + dir.file("p.json")}), r.tree.clock()));
  }
};

TEST(CurrencyDisplayRefresh, FormatsPopsOnceAndIgnoresUnchanged) {
  WalletRig w;
  // The balance is set before the pill joins the tree, so this is the first value it shows, with
  // dots between the thousands.
  w.gs->data()["coins"] = 1234567;
  auto* pill = w.r.vp->add_child(tumblo::UIKit::currency_pill("coin"));
  EXPECT_EQ(pill->value_label()->text(), "1.234.567");
  EXPECT_EQ(pill->value_label()->scale, Vec2(1, 1));  // the first value does not pop
  w.gs->data()["coins"] = 5;
  // The text is read right after the emit with no frame in between, so the refresh has to happen
  // inside the signal call; the pop is what needs time.
  w.gs->wallet_changed.emit();
  EXPECT_EQ(pill->value_label()->text(), "5");
  // The scale peaks at 1.18 after 0.08 s and is back at 1 by 0.28 s.
  w.r.tree.advance(0.08);
  EXPECT_NEAR(pill->value_label()->scale.x, 1.18, 1e-6);
  w.r.tree.advance(0.2);
  EXPECT_NEAR(pill->value_label()->scale.x, 1.0, 1e-6);
  w.gs->wallet_changed.emit();  // unchanged balance: nothing
  // 0.04 s is halfway into the 0.08 s rise, so a pop started by the repeated signal would still
  // show here.
  w.r.tree.advance(0.04);
  EXPECT_NEAR(pill->value_label()->scale.x, 1.0, 1e-6);
  EXPECT_GE(pill->value_label()->custom_minimum_size().x, 70);
}

TEST(TopBarParts, SubtitleAndWalletSettings) {
  WalletRig w;
  auto bar = std::make_unique<tumblo::TopBar>();
  bar->currencies = {"diamond"};
  auto* b = w.r.vp->add_child(std::move(bar));
  EXPECT_FALSE(b->subtitle_label()->visible());
  b->set_subtitle("Halo");
  EXPECT_TRUE(b->subtitle_label()->visible());
  EXPECT_EQ(b->subtitle_label()->text(), "Halo");
  b->set_title("Toko");
  EXPECT_EQ(b->title_label()->text(), "Toko");
  int pills = 0;
  // Each cast that succeeds adds 1, which counts the pills and passes over the bar's other
  // children.
  for (const auto& c : b->children())
    pills += dynamic_cast<tumblo::CurrencyDisplay*>(c.get()) != nullptr;
  EXPECT_EQ(pills, 1);
  auto none = std::make_unique<tumblo::TopBar>();
  none->show_wallet = false;
  auto* n = w.r.vp->add_child(std::move(none));
  EXPECT_EQ(n->child_count(), 3);  // back, titles, spacer
  EXPECT_EQ(b->back_button()->custom_minimum_size(), Vec2(84, 76));
  EXPECT_EQ(b->back_button()->focus_mode, engine::FocusMode::None);
}

TEST(TopBarParts, CompactBarWrapsItsSubtitleWithinTheWidth) {
  WalletRig w;
  auto bar = std::make_unique<tumblo::TopBar>();
  bar->show_wallet = false;
  bar->title = "Peta Dunia";
  bar->subtitle = "0 / 300 level selesai   •   0 / 900 bintang";
  auto* b = w.r.vp->add_child(std::move(bar));
  auto* extra = b->add_child(std::make_unique<engine::Button>("", "Extra"));
  extra->set_custom_minimum_size(Vec2(160, 76));
  // Measured with the subtitle on one line; compact mode must bring the minimum down by more than
  // 200 px.
  const double wide = b->combined_minimum_size().x;
  b->set_compact(true);
  EXPECT_TRUE(b->compact());
  const double narrow = b->combined_minimum_size().x;
  EXPECT_LT(narrow, wide - 200) << "the title column no longer needs the subtitle's width";
  b->set_size(Vec2(420, 0));
  // Wrapping depends on the width the label is given, so a frame and a layout pass run before the
  // lines are counted.
  w.r.tree.advance(0.02);
  w.r.vp->update_layout();
  EXPECT_LE(b->size().x, 420.5);
  EXPECT_EQ(b->subtitle_label()->line_count(), 2);
  // The two bounds together hold the extra's right edge at 420, within half a pixel.
  EXPECT_LE(extra->position().x + extra->size().x, 420.5) << "the extra stays at the bar's end";
  EXPECT_GT(extra->position().x + extra->size().x, 419.5);
  b->set_compact(false);
  EXPECT_EQ(b->subtitle_label()->autowrap_mode(), engine::AutowrapMode::Off);
  EXPECT_FALSE(b->title_label()->ellipsis());
}

TEST(SettingsRowLayout, StackedOrSideBySide) {
  tumblo::test::UiRender r(600, 300);
  auto row = std::make_unique<tumblo::SettingsRow>();
  // The last argument picks the stacked form; without it the row is side by side. Neither row
  // joins a tree, so setup itself has to build the children that are looked up by name.
  row->setup("Musik", "Volume musik latar", std::make_unique<engine::Control>("Slider"), true);
  EXPECT_NE(row->find_as<engine::VBoxContainer>("Outer"), nullptr);
  EXPECT_EQ(row->find_as<engine::Control>("Slider")->size_flags_horizontal,
            engine::SizeFlags::EXPAND_FILL);
  auto side = std::make_unique<tumblo::SettingsRow>();
  side->setup("Getar", "", std::make_unique<engine::Control>("Toggle"));
  EXPECT_NE(side->find_as<engine::HBoxContainer>("Outer"), nullptr);
  EXPECT_EQ(side->find_as<engine::VBoxContainer>("Texts")->child_count(), 1);  // no description
  EXPECT_EQ(side->theme_type_variation(), "CardPanel");
}

TEST(RoundedClipRender, CornersStayClear) {
  tumblo::test::UiRender r(200, 200);
  if (!r.device) GTEST_SKIP() << "no GL context";
  auto* clip = r.vp->make_child<tumblo::RoundedClip>();
  clip->radius = 30;
  // The clip covers 20 to 180 on both axes, so its top left arc is centred at (50, 50). Pixel (22,
  // 22) is about 39.6 px from there, beyond the radius of 30, while (100, 22) lies on the straight
  // part between x 50 and 150.
  clip->set_rect(engine::Rect2(20, 20, 160, 160));
  // The fill gets no rectangle here, so a red middle also shows that the clip sizes its child.
  auto* fill = clip->make_child<engine::ColorRect>(engine::Color(1, 0, 0, 1), "Fill");
  (void)fill;
  ASSERT_TRUE(r.render("rounded_clip"));
  EXPECT_GT(r.at(100, 100).r, 0.9);  // the middle shows the child
  EXPECT_LT(r.at(22, 22).r, 0.7);    // the corner is masked
  EXPECT_GT(r.at(100, 22).r, 0.9);   // the straight edge is not
}

}  // namespace

namespace {

TEST(UIKitClear, DetachesAtOnceAndFreesWithTheFrame) {
  tumblo::test::UiRender r(200, 200);
  auto* box = r.vp->make_child<engine::VBoxContainer>("Box");
  // A weak reference shows when A is freed without keeping it alive.
  engine::WeakRef<engine::Node> a(box->make_child<engine::Control>("A"));
  box->make_child<engine::Control>("B");
  tumblo::UIKit::clear(box);
  EXPECT_EQ(box->child_count(), 0);
  EXPECT_TRUE(a.valid());                 // still alive until the frame ends
  box->make_child<engine::Control>("C");  // refilled in the same frame
  // The frame frees the detached A but must leave C, which was added after the clear.
  r.tree.advance(1.0 / 60);
  EXPECT_FALSE(a.valid());
  EXPECT_EQ(box->child_count(), 1);
  auto s = tumblo::UIKit::spacer(false);
  EXPECT_EQ(s->size_flags_vertical, engine::SizeFlags::EXPAND_FILL);
  EXPECT_EQ(s->mouse_filter, engine::MouseFilter::Ignore);
}

}  // namespace
