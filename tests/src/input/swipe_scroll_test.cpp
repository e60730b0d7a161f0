/*
 * Drives a SwipeScroll inside a small real scene and checks offsets, snapping, the drag indicator
 * and the split between swipes and taps. ScrollRig builds the scene, and its drag() sends mouse
 * events through the dispatcher, where both the GestureRouter and the viewport can see them. Other
 * tests call the scroller directly. Time moves only through settle(), which advances the fake
 * clock and then lays out again, so a test must run frames before it reads anything that a fling,
 * a snap or a delayed request changes.
 */
#include "src/input/swipe_scroll.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_dispatcher.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_viewport.hpp"

namespace {

using engine::Vec2;
using tumblo::GestureRouter;
using tumblo::SwipeScroll;

// A viewport of 400 × 600 with a scroller filling it, its content a column of `rows` rows.
struct ScrollRig {
  // The raw pointers below refer to nodes created under tree.root(), and the rig never deletes
  // them; they are usable only as long as this tree is.
  engine::SceneTree tree;
  engine::InputDispatcher dispatcher;
  GestureRouter* gestures;
  engine::GuiViewport* vp;
  SwipeScroll* scroll;
  engine::BoxContainer* column;

  explicit ScrollRig(int rows = 20, double row_h = 100, bool horizontal = false) {
    tree.use_fake_clock();
    gestures = tree.root()->make_child<GestureRouter>();
    gestures->attach(dispatcher);
    vp = tree.root()->make_child<engine::GuiViewport>("Gui");
    vp->set_size(Vec2(400, 600));
    // The lambda captures this and reads vp when it is called, so a copied or moved rig would
    // leave the router asking the old one. Keep a rig where it was built.
    gestures->control_at = [this](Vec2 p) -> engine::Node* { return vp->control_at(p); };
    dispatcher.set_gui(vp);
    scroll = vp->make_child<SwipeScroll>();
    scroll->set_anchors_preset(engine::LayoutPreset::FullRect);
    if (horizontal) scroll->axis = SwipeScroll::Axis::HORIZONTAL;
    engine::BoxContainer* box =
        horizontal
            ? static_cast<engine::BoxContainer*>(scroll->make_child<engine::HBoxContainer>("Row"))
            : static_cast<engine::BoxContainer*>(scroll->make_child<engine::VBoxContainer>("Col"));
    // With no separation, row i starts at exactly i * row_h, which the offset sums in the tests
    // rely on.
    box->add_theme_constant_override("separation", 0);
    column = box;
    for (int i = 0; i < rows; ++i) {
      auto* r = box->make_child<engine::Control>("Row" + std::to_string(i));
      r->set_custom_minimum_size(horizontal ? Vec2(row_h, 50) : Vec2(50, row_h));
    }
    settle();
  }
  void settle(double s = 1.0 / 60) {
    tree.advance(s);
    vp->update_layout();
  }
  // Presses at from, moves in equal steps and releases at to. A frame passes after the press and
  // after each move, so the motion has a speed: {200, 500} to {200, 200} in 6 steps is 50 px per
  // 1/60 s. No frame runs after the release, so the caller sees the offset at that instant and
  // must call settle() to let a fling or a button react.
  void drag(Vec2 from, Vec2 to, int steps = 6) {
    engine::MouseButtonEvent b;
    b.button = engine::MouseButton::Left;
    b.pressed = true;
    b.position = from;
    dispatcher.dispatch(b);
    settle();
    for (int i = 1; i <= steps; ++i) {
      engine::MouseMotionEvent m;
      m.position = from + (to - from) * (static_cast<double>(i) / steps);
      m.button_mask = 1;
      dispatcher.dispatch(m);
      tree.clock();
      settle();
    }
    b.pressed = false;
    b.position = to;
    dispatcher.dispatch(b);
  }
};

TEST(SwipeScrollControl, RegistersAndFollowsAFlingOnTheFakeClock) {
  ScrollRig rig;
  EXPECT_EQ(rig.gestures->scroller_count(), 1u);
  EXPECT_TRUE(rig.scroll->can_scroll());
  int scrolls = 0;
  rig.scroll->scrolled.connect([&](double) { ++scrolls; });
  rig.drag({200, 500}, {200, 200});
  // The finger travels 300 px, but the check asks only for more than 200, leaving room for travel
  // used up before the drag is recognised.
  EXPECT_GT(rig.scroll->offset(), 200);  // the content followed the finger up
  const double released = rig.scroll->offset();
  for (int i = 0; i < 120; ++i) rig.settle();
  EXPECT_GT(rig.scroll->offset(), released);  // the fling carried on
  // Twenty rows of 100 make 2000 px of content in a 600 px view, so the largest resting offset is
  // 1400. Two seconds of frames must not leave the fling beyond it.
  EXPECT_LE(rig.scroll->offset(), 1400.0 + 1e-6);
  EXPECT_GT(scrolls, 5);
  // The content is placed on whole pixels at the offset.
  EXPECT_EQ(rig.column->position().y, -std::round(rig.scroll->offset()));
}

TEST(SwipeScrollControl, IndicatorIsAThinBarAtTheRightEdge) {
  ScrollRig rig;
  rig.scroll->set_scroll(700);
  rig.scroll->begin_drag();
  auto r = rig.scroll->indicator_rect();
  ASSERT_TRUE(r.has_value());
  // The bar is 5 px wide and starts 7 px from the right edge, which leaves a 2 px margin. Its
  // length is the visible share of the view, 600 * 600 / 2000 = 180, and offset 700 of 1400 puts
  // it halfway down the remaining 420 px, at 210.
  EXPECT_DOUBLE_EQ(r->position.x, 400 - 7);
  EXPECT_DOUBLE_EQ(r->size.x, 5);
  EXPECT_DOUBLE_EQ(r->size.y, 600.0 * 600 / 2000);
  EXPECT_DOUBLE_EQ(r->position.y, (600 - 180) * 0.5);
  ScrollRig short_list(3);
  short_list.scroll->begin_drag();
  EXPECT_FALSE(short_list.scroll->indicator_rect().has_value());
  EXPECT_FALSE(short_list.scroll->can_scroll());
}

TEST(SwipeScrollControl, ScrollVerticalOnlyOnVerticalScrollers) {
  ScrollRig v;
  v.scroll->set_scroll_vertical(300);
  EXPECT_EQ(v.scroll->scroll_vertical(), 300);
  // This row is 2000 px wide in a 400 px view, so it has room to scroll. An offset of 0 therefore
  // shows that the vertical call was ignored, not clamped.
  ScrollRig h(20, 100, true);
  h.scroll->set_scroll_vertical(300);
  EXPECT_EQ(h.scroll->offset(), 0.0);
  EXPECT_EQ(h.scroll->scroll_vertical(), 0);
}

TEST(SwipeScrollControl, SnappingCarouselAndScrollToIndex) {
  ScrollRig h(10, 200, true);
  h.scroll->snap_to_children = true;
  int snapped = -1;
  h.scroll->snapped.connect([&](int i) { snapped = i; });
  h.scroll->scroll_to_index(3, false);
  EXPECT_EQ(snapped, 3);
  // Item 3 spans 600 to 800 and its centre is 700; taking off half the 400 px view gives 500, the
  // offset that centres it. Item 4 is centred at 700, where the wheel step below has to come to
  // rest.
  EXPECT_DOUBLE_EQ(h.scroll->offset(), 3 * 200 + 100 - 200);
  h.scroll->wheel(90);
  for (int i = 0; i < 120; ++i) h.settle();
  EXPECT_EQ(h.scroll->snap_index(), 4);
}

TEST(SwipeScrollControl, ScrollToIndexWaitsAFrameForItsItems) {
  ScrollRig h(0, 200, true);
  h.scroll->snap_to_children = true;
  // The row is still empty here, so the request has to be remembered until the items exist and
  // have been laid out.
  h.scroll->scroll_to_index(2, false);
  for (int i = 0; i < 4; ++i) {
    auto* r = h.column->make_child<engine::Control>("Late" + std::to_string(i));
    r->set_custom_minimum_size(Vec2(200, 50));
  }
  h.vp->update_layout();
  h.settle();
  h.settle();
  EXPECT_EQ(h.scroll->snap_index(), 2);
}

TEST(SwipeScrollControl, EnsureVisibleLeavesAVisibleRowAlone) {
  ScrollRig rig;
  rig.scroll->ensure_visible(dynamic_cast<engine::Control*>(rig.column->get_child(2)));
  EXPECT_EQ(rig.scroll->offset(), 0.0);
  rig.scroll->ensure_visible(dynamic_cast<engine::Control*>(rig.column->get_child(9)));
  // Row 2 (200 to 300) is already in view, so nothing moved. Row 9 ends at 1000, so its bottom
  // edge needs 1000 - 600, plus a 12 px margin: 412.
  EXPECT_DOUBLE_EQ(rig.scroll->offset(), 1000 - 600 + 12);
}

}  // namespace

namespace {

TEST(SwipeScrollGestures, AClaimedSwipeNeverFiresTheButtonUnderIt) {
  ScrollRig rig(0);
  auto* button = rig.column->make_child<engine::Button>("Tap", "Tap");
  button->set_custom_minimum_size(engine::Vec2(400, 300));
  for (int i = 0; i < 10; ++i)
    rig.column->make_child<engine::Control>("Pad" + std::to_string(i))
        ->set_custom_minimum_size(engine::Vec2(50, 100));
  rig.settle();
  int presses = 0;
  button->pressed.connect([&] { ++presses; });
  // The button is 300 px tall and moves up with the content, so the release at y 100 still lands
  // on it. Only the scroller's claim on the gesture keeps this from counting as a press.
  rig.drag({200, 250}, {200, 100});  // a swipe that starts and ends on the button
  for (int i = 0; i < 5; ++i) rig.settle();
  EXPECT_EQ(presses, 0);
  EXPECT_GT(rig.scroll->offset(), 0);
  // Brings the button back under the tap position; the frame after it updates the layout before
  // the next press is aimed.
  rig.scroll->set_scroll(0);
  rig.settle();
  rig.drag({200, 150}, {202, 151}, 1);  // a tap: the button takes it
  rig.settle();
  EXPECT_EQ(presses, 1);
}

}  // namespace
