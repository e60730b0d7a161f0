/*
 * Checks the sizes and positions that containers, anchors and labels give their children, mostly
 * as exact numbers worked out from minimum sizes, margins and separations. The tests build a small
 * tree under the fixture's 400 × 300 viewport, set a rectangle or a minimum, run update_layout and
 * then read the results. That pass is what settles positions, so reading them before it would show
 * old values. Minimum sizes are the exception: combined_minimum_size answers at once, without a
 * pass.
 */
#include <gtest/gtest.h>

#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/simple_controls.hpp"
#include "engine/ui/sub_viewport_container.hpp"
#include "ui_fixture.hpp"

namespace engine {
namespace {

using test::UiFixture;

// The minimum and the flags act together: without an expand flag the child's slot is its minimum
// width, and ratio matters only among children that expand.
Control* box_child(Control* parent, Vec2 min, unsigned hflags, double ratio = 1) {
  auto* c = parent->make_child<Control>("c");
  c->set_custom_minimum_size(min);
  c->size_flags_horizontal = hflags;
  c->size_flags_stretch_ratio = ratio;
  return c;
}

// Expanders share what is left after the separations and the minimums of the other children. In
// the second case that is 300 − 10 − 50 = 240, so the expander starts at 50 + 10 = 60.
TEST(BoxLayout, ExpandFillShrinkAndSeparationTable) {
  using namespace SizeFlags;
  struct Child {
    double min;
    unsigned flags;
    double ratio;
  };
  struct Case {
    const char* name;
    int separation;
    BoxAlignment align;
    std::vector<Child> kids;
    std::vector<std::pair<double, double>> expect;  // x, width per child
  };
  // All rows assume a box 300 wide. An expander's share includes its own minimum: two equal
  // expanders get 150 each, whatever their minimums, as long as these fit. A minimum of 250 does
  // not fit in 150, so that child keeps 250 and the other gets the remaining 50. A shrinking child
  // keeps its minimum inside its slot: 20 centred in 150 starts at (150 − 20) / 2 = 65. Alignment
  // moves the whole group only when space is left over, so two children of 100 and 50 aligned to
  // the end start at 300 − 150 = 150.
  const Case cases[] = {
      {"fill only packs at start",
       0,
       BoxAlignment::Begin,
       {{50, FILL, 1}, {30, FILL, 1}},
       {{0, 50}, {50, 30}}},
      {"one expander takes the rest",
       10,
       BoxAlignment::Begin,
       {{50, FILL, 1}, {30, EXPAND_FILL, 1}},
       {{0, 50}, {60, 240}}},
      {"ratios share free space",
       0,
       BoxAlignment::Begin,
       {{0, EXPAND_FILL, 1}, {0, EXPAND_FILL, 3}},
       {{0, 75}, {75, 225}}},
      {"expander below its minimum keeps it",
       0,
       BoxAlignment::Begin,
       {{250, EXPAND_FILL, 1}, {0, EXPAND_FILL, 1}},
       {{0, 250}, {250, 50}}},
      {"shrink center inside an expanded slot",
       0,
       BoxAlignment::Begin,
       {{20, EXPAND | SHRINK_CENTER, 1}, {0, EXPAND_FILL, 1}},
       {{65, 20}, {150, 150}}},
      {"shrink end", 0, BoxAlignment::Begin, {{20, EXPAND | SHRINK_END, 1}}, {{280, 20}}},
      {"centre alignment without expanders",
       0,
       BoxAlignment::Center,
       {{100, FILL, 1}},
       {{100, 100}}},
      {"end alignment",
       0,
       BoxAlignment::End,
       {{100, FILL, 1}, {50, FILL, 1}},
       {{150, 100}, {250, 50}}},
      {"negative separation overlaps",
       -10,
       BoxAlignment::Begin,
       {{50, FILL, 1}, {50, FILL, 1}},
       {{0, 50}, {40, 50}}},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps the boxes of earlier cases out of the layout.
    UiFixture fx;
    auto* box = fx.vp->make_child<HBoxContainer>();
    box->add_theme_constant_override("separation", c.separation);
    box->alignment = c.align;
    std::vector<Control*> kids;
    for (const Child& k : c.kids) kids.push_back(box_child(box, Vec2(k.min, 10), k.flags, k.ratio));
    // The children ask for a height of 10 but must come out 40 high, since they fill the box
    // across its direction.
    box->set_rect(Rect2(0, 0, 300, 40));
    fx.vp->update_layout();
    for (size_t i = 0; i < kids.size(); ++i) {
      EXPECT_EQ(kids[i]->position().x, c.expect[i].first) << c.name << " child " << i;
      EXPECT_EQ(kids[i]->size().x, c.expect[i].second) << c.name << " child " << i;
      EXPECT_EQ(kids[i]->size().y, 40) << c.name;
    }
  }
}

// Minimums add up from the inside out. The column is 100 wide, its widest child, and 20 + 8 + 30 =
// 58 high; the margins make that 110 × 70, and the style box's content margins make it 142 × 90.
TEST(BoxLayout, CombinedMinimumThroughMarginsPanelsAndNesting) {
  UiFixture fx;
  auto sb = std::make_shared<StyleBoxFlat>();
  sb->set_content_margins(16, 10, 16, 10);
  auto* panel = fx.vp->make_child<PanelContainer>("panel");
  panel->add_theme_stylebox_override("panel", sb);
  auto* margin = panel->make_child<MarginContainer>("margin");
  margin->set_margins(4, 5, 6, 7);
  auto* col = margin->make_child<VBoxContainer>("col");
  col->add_theme_constant_override("separation", 8);
  col->make_child<Control>()->set_custom_minimum_size(Vec2(100, 20));
  col->make_child<Control>()->set_custom_minimum_size(Vec2(60, 30));
  // Hidden children must add neither their size nor a separation; otherwise the column would be at
  // least 500 wide.
  auto* hidden = col->make_child<Control>();
  hidden->set_custom_minimum_size(Vec2(500, 500));
  hidden->hide();
  EXPECT_EQ(col->combined_minimum_size(), Vec2(100, 58));
  EXPECT_EQ(margin->combined_minimum_size(), Vec2(110, 70));
  EXPECT_EQ(panel->combined_minimum_size(), Vec2(142, 90));
  fx.vp->update_layout();
  EXPECT_EQ(panel->size(), Vec2(142, 90));  // a control never stays below its minimum
  // Positions are relative to the parent, so the column shows only the margin container's left and
  // top margins, not the panel's 16 and 10 as well.
  EXPECT_EQ(col->position(), Vec2(4, 5));
  EXPECT_EQ(margin->position(), Vec2(16, 10));
  // Growing a grandchild grows every ancestor.
  col->get_child(0)->set_name("first");
  static_cast<Control*>(col->get_child(0))->set_custom_minimum_size(Vec2(200, 20));
  fx.vp->update_layout();
  // The new width passes through both sets of margins: 200 + 4 + 6 + 16 + 16 = 242.
  EXPECT_EQ(panel->size().x, 242);
}

// Five cells in three columns leave the last row one short. Column widths are 60, 20 and 10, each
// the largest minimum in its column, and the row heights are 30 and 10.
TEST(GridLayout, ColumnsTakeLargestMinimumAndExpandShares) {
  UiFixture fx;
  auto* grid = fx.vp->make_child<GridContainer>();
  grid->columns = 3;
  grid->add_theme_constant_override("h_separation", 10);
  grid->add_theme_constant_override("v_separation", 5);
  const Vec2 mins[] = {{40, 10}, {20, 30}, {10, 10}, {60, 10}, {20, 10}};
  std::vector<Control*> cells;
  for (Vec2 m : mins) {
    auto* c = grid->make_child<Control>();
    c->set_custom_minimum_size(m);
    cells.push_back(c);
  }
  EXPECT_EQ(grid->combined_minimum_size(), Vec2(60 + 20 + 10 + 20, 30 + 10 + 5));
  // One expanding cell is enough to make its whole column take the spare width.
  cells[2]->size_flags_horizontal = SizeFlags::EXPAND_FILL;
  grid->set_rect(Rect2(0, 0, 200, 45));
  fx.vp->update_layout();
  // The second row starts below the tallest cell of the first, at 30 + 5 = 35.
  EXPECT_EQ(cells[3]->position(), Vec2(0, 35));
  EXPECT_EQ(cells[1]->position().x, 70);
  EXPECT_EQ(cells[2]->position().x, 100);
  EXPECT_EQ(cells[2]->size().x, 100);  // 200 − 60 − 20 − 2 × 10
  EXPECT_EQ(cells[4]->size(), Vec2(20, 10));
}

// Two children of 40 fit in 100 and a third would reach 120, so five children make rows of two,
// two and one.
TEST(FlowLayout, WrapsRowsAtWidth) {
  UiFixture fx;
  auto* flow = fx.vp->make_child<FlowContainer>();
  flow->add_theme_constant_override("h_separation", 0);
  flow->add_theme_constant_override("v_separation", 0);
  std::vector<Control*> kids;
  for (int i = 0; i < 5; ++i) {
    auto* c = flow->make_child<Control>();
    c->set_custom_minimum_size(Vec2(40, 20));
    kids.push_back(c);
  }
  flow->set_rect(Rect2(0, 0, 100, 0));
  fx.vp->update_layout();
  EXPECT_EQ(kids[1]->position(), Vec2(40, 0));
  EXPECT_EQ(kids[2]->position(), Vec2(0, 20));
  EXPECT_EQ(kids[4]->position(), Vec2(0, 40));
  // The rectangle was set with height 0; the pass raises it to three rows of 20.
  EXPECT_EQ(flow->size().y, 60);
}

TEST(LabelLayout, WrappingLabelHeightFollowsItsWidth) {
  UiFixture fx;
  auto* col = fx.vp->make_child<VBoxContainer>();
  auto* label = col->make_child<Label>("Kumpulkan semua koin emas untuk membuka dunia berikutnya");
  label->set_autowrap_mode(AutowrapMode::Word);
  auto* below = col->make_child<ColorRect>();
  below->set_custom_minimum_size(Vec2(10, 10));
  col->set_rect(Rect2(0, 0, 150, 0));
  fx.vp->update_layout();
  int lines = label->line_count();
  EXPECT_GE(lines, 3);
  double lh = label->paragraph().line_height();
  // The expected height comes from the label's own line count and line height, so the check does
  // not depend on one font's measurements.
  EXPECT_NEAR(label->size().y, lines * lh, 1.0);
  EXPECT_NEAR(below->position().y, label->size().y + col->get_theme_constant("separation"), 1e-9);
  col->set_size(Vec2(400, 0));
  fx.vp->update_layout();
  // Only the direction is checked: more width must give fewer lines.
  EXPECT_LT(label->line_count(), lines);
  // An unwrapped label asks for its text's width; an ellipsised one asks for none.
  auto* plain = fx.vp->make_child<Label>("Main");
  EXPECT_GT(plain->combined_minimum_size().x, 30);
  plain->set_ellipsis(true);
  EXPECT_EQ(plain->combined_minimum_size().x, 0);
}

// The corner control lies 10 units inside the lower right corner: 400 − 50 − 10 = 340 and 300 − 20
// − 10 = 270. The centred one starts at (400 − 100) / 2 = 150 and (300 − 40) / 2 = 130.
TEST(Anchors, PresetsFollowTheViewportAndPivotScaleDoNotMoveLayout) {
  UiFixture fx;
  auto* full = fx.vp->make_child<Control>("full");
  full->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  auto* corner = full->make_child<Control>("corner");
  corner->set_custom_minimum_size(Vec2(50, 20));
  corner->set_anchors_and_offsets_preset(LayoutPreset::BottomRight, 10);
  auto* centre = full->make_child<Control>("centre");
  centre->set_custom_minimum_size(Vec2(100, 40));
  centre->set_anchors_and_offsets_preset(LayoutPreset::Center);
  fx.vp->update_layout();
  EXPECT_EQ(full->size(), Vec2(400, 300));
  EXPECT_EQ(corner->position(), Vec2(340, 270));
  EXPECT_EQ(centre->position(), Vec2(150, 130));
  fx.vp->set_size(Vec2(800, 600));
  fx.vp->update_layout();
  EXPECT_EQ(corner->position(), Vec2(740, 570));
  fx.vp->set_content_scale(2);  // UI scale: the same 800 × 600 pixels are 400 × 300 units
  fx.vp->update_layout();
  EXPECT_EQ(corner->position(), Vec2(340, 270));
  centre->pivot_offset = Vec2(50, 20);
  centre->scale = Vec2(0.5, 0.5);
  fx.vp->update_layout();
  EXPECT_EQ(centre->position(), Vec2(150, 130));
  // Scaling holds the pivot still at (150 + 50, 130 + 20) = (200, 150). Half of 100 × 40 around
  // that point is 50 × 20 starting at (175, 140), while position() keeps the unscaled value.
  EXPECT_EQ(centre->global_rect(), Rect2(175, 140, 50, 20));
}

// A column that counts how often its content minimum is measured.
class CountingColumn : public VBoxContainer {
 public:
  // Mutable because the measuring method is const.
  mutable int measured = 0;
  Vec2 get_minimum_size() const override {
    ++measured;
    return VBoxContainer::get_minimum_size();
  }
};

TEST(MinimumSize, ChildrenAddedAndChangedSettleOncePerLayoutPass) {
  UiFixture fx;
  auto* scroll = fx.vp->make_child<ScrollContainer>();
  scroll->set_rect(Rect2(0, 0, 200, 100));
  // The tree takes ownership; col is a borrowed pointer that keeps the derived type, so the
  // counter stays reachable.
  auto* col = scroll->add_child(std::make_unique<CountingColumn>());
  col->add_theme_constant_override("separation", 4);
  int changed = 0;
  col->minimum_size_changed.connect([&] { ++changed; });
  fx.vp->update_layout();
  // Two thousand rows, each with a growing minimum: nothing is measured until the layout pass,
  // which measures the column a few times, not once per row.
  col->measured = 0;
  // Both counters restart after the first pass, so only the work caused by the rows is counted.
  changed = 0;
  for (int i = 0; i < 2000; ++i) {
    auto* row = col->make_child<Control>("row");
    row->set_custom_minimum_size(Vec2(50, 10));
    row->set_custom_minimum_size(Vec2(60, 20));
  }
  EXPECT_EQ(col->measured, 0);
  EXPECT_EQ(changed, 0);
  fx.vp->update_layout();
  EXPECT_LE(col->measured, 3);
  EXPECT_EQ(changed, 1);
  // 2000 rows of 20 and 1999 gaps of 4 make 47996.
  EXPECT_EQ(col->combined_minimum_size(), Vec2(60, 2000 * 20 + 1999 * 4));
  EXPECT_EQ(col->size(), Vec2(200, 2000 * 20 + 1999 * 4));
  // Rows are 24 apart, the height of 20 plus the gap of 4.
  EXPECT_EQ(static_cast<Control*>(col->get_child(1999))->position().y, 1999 * 24);
  // A later change of one row moves the rows after it in the next pass; asking for a minimum in
  // between measures at once.
  static_cast<Control*>(col->get_child(10))->set_custom_minimum_size(Vec2(60, 120));
  EXPECT_EQ(col->combined_minimum_size().y, 2000 * 20 + 1999 * 4 + 100);
  fx.vp->update_layout();
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(static_cast<Control*>(col->get_child(11))->position().y, 11 * 24 + 100);
  // A change undone before the pass announces nothing.
  static_cast<Control*>(col->get_child(10))->set_custom_minimum_size(Vec2(60, 20));
  // The minimum dips by 100 and comes back to 48096, the value the last pass ended with, so the
  // next pass finds no difference to announce.
  static_cast<Control*>(col->get_child(10))->set_custom_minimum_size(Vec2(60, 120));
  fx.vp->update_layout();
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(static_cast<Control*>(col->get_child(11))->position().y, 11 * 24 + 100);
}

TEST(ScrollLayout, ChildKeepsItsMinimumAndScrollClamps) {
  UiFixture fx;
  auto* scroll = fx.vp->make_child<ScrollContainer>();
  auto* content = scroll->make_child<Control>();
  content->set_custom_minimum_size(Vec2(50, 500));
  scroll->set_rect(Rect2(0, 0, 200, 100));
  fx.vp->update_layout();
  // The child is widened to the scroll area's 200 but keeps its height of 500, which leaves 400 to
  // scroll.
  EXPECT_EQ(content->size(), Vec2(200, 500));
  // The content's height must not reach the container's own minimum, or ancestors would grow to
  // 500 and nothing would be left to scroll.
  EXPECT_EQ(scroll->combined_minimum_size().y, 0);
  scroll->set_scroll(Vec2(0, 1000));
  // 1000 is cut to 500 − 100 = 400, and the content moves up by the same amount.
  EXPECT_EQ(scroll->scroll().y, 400);
  EXPECT_EQ(content->position().y, -400);
  ASSERT_TRUE(scroll->clip_rect().has_value());
}

TEST(SubViewportContainer, StretchShrinkSizesTheViewportAndPlainKeepsItsSize) {
  UiFixture fx;
  auto* svc = fx.vp->make_child<SubViewportContainer>();
  auto* sub = svc->make_child<CanvasViewport>("sub");
  sub->set_size(Vec2(120, 80));
  EXPECT_EQ(svc->combined_minimum_size(), Vec2(120, 80));
  svc->stretch = true;
  svc->stretch_shrink = 2;
  // The two settings above are assigned as plain fields, so the minimum is refreshed by hand
  // before it is read again.
  svc->update_minimum_size();
  // With stretch the viewport follows the container, so its size no longer sets a minimum.
  EXPECT_EQ(svc->combined_minimum_size(), Vec2(0, 0));
  int resized = 0;
  svc->resized.connect([&] { ++resized; });
  svc->set_rect(Rect2(0, 0, 300, 200));
  EXPECT_EQ(resized, 1);
  // 300 × 200 divided by the shrink of 2, applied by set_rect itself without a layout pass.
  EXPECT_EQ(sub->size(), Vec2(150, 100));
}

TEST(CanvasViewport, FakeSafeAreaInsetsReplaceThePlatformOnes) {
  UiFixture fx;
  fx.vp->set_safe_area_insets(Insets{0, 30, 0, 20});
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(fx.vp->safe_area_insets(), (Insets{0, 30, 0, 20}));
  fx.vp->set_fake_safe_area_insets(Insets{40, 0, 20, 10});
  EXPECT_EQ(fx.vp->safe_area_insets(), (Insets{40, 0, 20, 10}));
  // An empty optional lifts the override, and the insets set first come back, so they must be kept
  // while the fake ones are in force.
  fx.vp->set_fake_safe_area_insets(std::nullopt);
  EXPECT_EQ(fx.vp->safe_area_insets().top, 30);
}

}  // namespace
}  // namespace engine
