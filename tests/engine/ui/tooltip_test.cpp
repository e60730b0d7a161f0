/*
 * Drives tooltips through a small viewport: where the text comes from, when the tip appears and
 * goes, and that it does not catch the pointer. The timing tests send a pointer event first and
 * then advance the tree's fake clock, since the tip opens by elapsed time. A layout pass comes
 * before the tip's position is read.
 */
#include "engine/ui/tooltip.hpp"

#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace engine {
namespace {

using test::UiFixture;

struct TipRig : UiFixture {
  Button* button;
  Control* plain;
  Tooltip* tip;
  TipRig() {
    auto* box = vp->make_child<Control>("Box");
    box->set_rect(Rect2(40, 40, 200, 60));
    box->set_meta("tooltip", "Kotak");
    // Ignore keeps Box itself out of pointer hits; its text is reached only as the button's
    // ancestor.
    box->mouse_filter = MouseFilter::Ignore;
    button = box->make_child<Button>("RANK", "Rank");
    button->set_rect(Rect2(0, 0, 120, 50));
    button->set_meta("tooltip", "Klasemen Arena Casual");
    plain = vp->make_child<Control>("Plain");
    plain->set_rect(Rect2(300, 200, 60, 60));
    tip = vp->make_child<Tooltip>();
    tree.advance(1.0 / 60);
    vp->update_layout();
  }
  void move(Vec2 p) { vp->gui_input_event(motion(p)); }
};

TEST(Tooltip, TextComesFromTheControlOrItsNearestAncestor) {
  TipRig r;
  const Control* owner = nullptr;
  EXPECT_EQ(Tooltip::text_for(r.button, &owner), "Klasemen Arena Casual");
  EXPECT_EQ(owner, r.button);
  r.button->remove_meta("tooltip");
  EXPECT_EQ(Tooltip::text_for(r.button, &owner), "Kotak");
  EXPECT_EQ(owner->name(), "Box");
  EXPECT_EQ(Tooltip::text_for(r.plain), "");
  EXPECT_EQ(Tooltip::text_for(nullptr), "");
}

TEST(Tooltip, HoverShowsAfterTheDelayAndLeavingHides) {
  TipRig r;
  r.move({60, 60});
  // This stops 0.1 short of the delay, so the tip is still hidden; the next 0.2 carries the total
  // 0.1 past it.
  r.tree.advance(Tooltip::HOVER_DELAY - 0.1);
  EXPECT_FALSE(r.tip->visible());
  r.tree.advance(0.2);
  EXPECT_TRUE(r.tip->visible());
  EXPECT_EQ(r.tip->shown_text(), "Klasemen Arena Casual");
  // Placed below the control, inside the viewport.
  r.vp->update_layout();
  const Rect2 g = r.tip->global_rect();
  EXPECT_GE(g.position.y, r.button->global_rect().end().y);
  EXPECT_LE(g.end().x, 400);
  r.move({330, 230});
  r.tree.advance(1.0 / 60);
  EXPECT_FALSE(r.tip->visible());
  EXPECT_EQ(r.tip->shown_text(), "");
}

TEST(Tooltip, LongPressShowsAndTheTipNeverTakesThePointer) {
  TipRig r;
  r.vp->gui_input_event(UiFixture::press({60, 60}));
  r.tree.advance(Tooltip::LONG_PRESS - 0.1);
  EXPECT_FALSE(r.tip->visible());
  r.tree.advance(0.2);
  EXPECT_TRUE(r.tip->visible());
  EXPECT_EQ(r.tip->owner(), r.button);
  r.vp->update_layout();
  // The tip's centre lies on the tip itself, so a hit test there would return it if it took the
  // pointer.
  EXPECT_NE(r.vp->control_at(r.tip->global_rect().center()), r.tip);
}

}  // namespace
}  // namespace engine
