/*
 * Checks the arithmetic of ScrollMotion with no nodes or input: a test hands it sizes through
 * set_geometry, drags, flings, wheels or asks for an item, then advances time with step. Such a
 * call changes the offset, or leaves a velocity or a target that later steps bring to rest. Finger
 * movement and offset have opposite signs, so a negative drag or release velocity moves towards
 * later content.
 */
#include "src/input/scroll_motion.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tumblo::ScrollItem;
using tumblo::ScrollMotion;

// A vertical list: `n` rows of 100 px in a view of 600 px.
ScrollMotion list(int n = 20) {
  // The largest offset is n * 100 - 600, so 1400 for the default 20 rows.
  ScrollMotion m;
  std::vector<ScrollItem> items;
  for (int i = 0; i < n; ++i) items.push_back({i * 100.0, 100.0, true});
  m.set_geometry(600, n * 100.0, items);
  return m;
}

// A snapping carousel: `n` cards of 300 px, 300 apart, centred by the edge padding.
ScrollMotion carousel(int n = 20) {
  ScrollMotion m;
  m.snap_to_children = true;
  // 350 on either side lets the first and last card reach the middle. Card i is then centred at
  // offset 350 + 300 * i + 150 - 500 = 300 * i.
  m.edge_padding = (1000 - 300) / 2.0;
  std::vector<ScrollItem> items;
  for (int i = 0; i < n; ++i) items.push_back({i * 300.0, 300.0, true});
  m.set_geometry(1000, n * 300.0, items);
  return m;
}

// Steps at a steady 60 frames a second; the default 4 seconds give springs and flings time to
// settle.
void run(ScrollMotion& m, double seconds = 4.0) {
  for (double t = 0; t < seconds; t += 1.0 / 60) m.step(1.0 / 60);
}

TEST(ScrollMotionGeometry, ShortContentHasNothingToScrollUnlessItSnaps) {
  ScrollMotion m = list(3);
  EXPECT_EQ(m.max_offset(), 0.0);
  EXPECT_FALSE(m.can_scroll());
  // Three rows fill 300 of 600 px, so the largest offset stays 0; snapping alone makes it
  // scrollable, and `enabled` overrules that.
  m.snap_to_children = true;
  EXPECT_TRUE(m.can_scroll());
  m.enabled = false;
  EXPECT_FALSE(m.can_scroll());
}

TEST(ScrollMotionGeometry, SnapPointsCentreEachCardAndFollowVisibility) {
  ScrollMotion m = carousel(4);
  EXPECT_EQ(m.snap_points(), (std::vector<double>{0, 300, 600, 900}));
  m.snap_center = false;
  // Without centring a point is the card's leading edge: 350, 650, 950 and 1250, the last two cut
  // to 900. Duplicates are kept, so there is still one point per card.
  EXPECT_EQ(m.snap_points(), (std::vector<double>{350, 650, 900, 900}));  // 0 .. max 900
  m.set_geometry(1000, 1200, {{0, 300, true}, {300, 300, false}, {600, 300, true}});
  // The hidden card has no point, so indices count visible cards: the third card is now index 1.
  EXPECT_EQ(m.snap_points().size(), 2u);
  EXPECT_EQ(m.nearest_index(10000), 1);
  ScrollMotion none;
  EXPECT_EQ(none.nearest_index(50), 0);
}

TEST(ScrollMotionDrag, RubberBandPastTheTopAndSpringBack) {
  ScrollMotion m = list();
  m.begin_drag();
  m.drag_by(100);  // finger down: content follows, offset goes negative
  // Counted in full, because the offset was still in range when this drag step began.
  EXPECT_DOUBLE_EQ(m.offset(), -100);
  m.drag_by(100);  // already past the end: 42 %
  EXPECT_DOUBLE_EQ(m.offset(), -142);
  // At 42 px each these would go far beyond the limit of 600 / 4 = 150.
  for (int i = 0; i < 20; ++i) m.drag_by(100);
  EXPECT_DOUBLE_EQ(m.offset(), -150);  // a quarter of the view at most
  m.end_drag(0);
  run(m);
  EXPECT_EQ(m.offset(), 0.0);
  EXPECT_FALSE(m.moving());
}

TEST(ScrollMotionDrag, WithoutOverscrollTheOffsetStaysInsideAndAFlingStopsDead) {
  ScrollMotion m = list();
  m.overscroll = false;
  m.begin_drag();
  m.drag_by(300);
  EXPECT_EQ(m.offset(), 0.0);
  // Brings the offset to 300. The fling alone would carry it about 6000 / 3.6 = 1667 further, well
  // past 1400.
  m.drag_by(-300);
  m.end_drag(-6000);  // a hard fling towards the far end (max 1400)
  double highest = 0;
  for (int i = 0; i < 240; ++i) {
    m.step(1.0 / 60);
    highest = std::max(highest, m.offset());
    EXPECT_GE(m.offset(), 0.0);
  }
  EXPECT_EQ(highest, 1400.0);
  EXPECT_EQ(m.offset(), 1400.0);
  EXPECT_FALSE(m.moving());
}

TEST(ScrollMotionFling, ReleaseSpeedIsClampedAndDecaysToRest) {
  // 200 rows allow an offset of 19400, so the end of the list does not cut the fling short.
  ScrollMotion m = list(200);
  m.begin_drag();
  m.end_drag(-10000);
  EXPECT_EQ(m.velocity(), 6500.0);
  m.step(1.0 / 60);
  EXPECT_LT(m.velocity(), 6500.0);
  run(m, 6.0);
  EXPECT_EQ(m.velocity(), 0.0);
  EXPECT_NEAR(m.offset(), 6500.0 / 3.6, 60.0);  // where the decay comes to rest
}

TEST(ScrollMotionFling, AFrameStepIsCappedAtAThirtieth) {
  ScrollMotion a = list(200), b = list(200);
  a.begin_drag();
  a.end_drag(-3000);
  b.begin_drag();
  b.end_drag(-3000);
  a.step(0.5);
  b.step(1.0 / 30);
  EXPECT_DOUBLE_EQ(a.offset(), b.offset());
}

TEST(ScrollMotionSnap, ReleasesPickTheirItem) {
  struct Case {
    const char* what;
    double finger_velocity;  // px/s; negative moves towards later items
    int expect;
  };
  // A fling travels velocity / 3.6 in all, so 3600 px/s covers the 1000 px view. 13 % is then 130
  // px, enough to go on to the next card although it is less than half of the 300 px spacing; 10 %
  // is not.
  const double per_share = 1000 * 3.6;  // velocity that projects one view length
  const Case cases[] = {
      {"hard fling moves at most three", -10000, 8},
      {"aimed 13 % past item 5", -0.13 * per_share, 6},
      {"aimed 10 % past item 5", -0.10 * per_share, 5},
      {"aimed 13 % before item 5", 0.13 * per_share, 4},
      {"no velocity", 0, 5},
  };
  for (const Case& c : cases) {
    ScrollMotion m = carousel();
    m.max_fling_items = 3;
    ASSERT_TRUE(m.scroll_to_index(5, false));
    std::vector<int> snapped;
    // Set after the jump to item 5, so that jump is not recorded. A release that returns to item 5
    // reports nothing.
    m.on_snapped = [&](int i) { snapped.push_back(i); };
    m.begin_drag();
    m.end_drag(c.finger_velocity);
    run(m);
    EXPECT_EQ(m.snap_index(), c.expect) << c.what;
    EXPECT_DOUBLE_EQ(m.offset(), c.expect * 300.0) << c.what;
    EXPECT_EQ(snapped.size(), c.expect == 5 ? 0u : 1u) << c.what;
  }
}

TEST(ScrollMotionWheel, StepsAnItemOrAddsUpOnTheTarget) {
  ScrollMotion c = carousel();
  // On a snapping motion the 90 is not a distance: one notch goes one card, 300 px.
  c.wheel(90);
  run(c);
  EXPECT_EQ(c.snap_index(), 1);
  EXPECT_DOUBLE_EQ(c.offset(), 300);

  ScrollMotion l = list();
  l.wheel(90);
  EXPECT_DOUBLE_EQ(*l.target(), 90);
  l.step(1.0 / 60);
  // The offset is still on its way to 90. Notches add to the target, 90 + 90 + 90, so quick ones
  // are not lost.
  l.wheel(90);
  l.wheel(90);
  EXPECT_DOUBLE_EQ(*l.target(), 270);
  l.reduced_motion = [] { return true; };  // the spring still carries the list
  run(l);
  EXPECT_DOUBLE_EQ(l.offset(), 270);
}

TEST(ScrollMotionSnap, ScrollToIndexUnderReducedMotionJumpsAndAnnounces) {
  ScrollMotion m = carousel();
  m.reduced_motion = [] { return true; };
  int snapped = -1;
  m.on_snapped = [&](int i) { snapped = i; };
  ASSERT_TRUE(m.scroll_to_index(3));
  // Already there without a step, and the callback has run, though no motion had to settle.
  EXPECT_DOUBLE_EQ(m.offset(), 900);
  EXPECT_FALSE(m.target().has_value());
  EXPECT_EQ(snapped, 3);
  ScrollMotion empty;
  empty.snap_to_children = true;
  EXPECT_FALSE(empty.scroll_to_index(2));
}

TEST(ScrollMotionSnap, AnIndexLeftBehindByShrinkingChildrenIsKeptValid) {
  ScrollMotion m = carousel(10);
  ASSERT_TRUE(m.scroll_to_index(8, false));
  m.set_geometry(1000, 3 * 300.0, {{0, 300, true}, {300, 300, true}, {600, 300, true}});
  // The index is corrected by set_geometry itself, before after_layout runs.
  EXPECT_EQ(m.snap_index(), 2);
  m.after_layout();
  run(m);
  m.begin_drag();
  m.end_drag(-2000);  // a fling from the stale index must land on a real item
  run(m);
  EXPECT_GE(m.snap_index(), 0);
  EXPECT_LE(m.snap_index(), 2);
  EXPECT_DOUBLE_EQ(m.offset(), m.snap_points()[m.snap_index()]);
  m.set_geometry(1000, 0, {});
  EXPECT_EQ(m.snap_index(), 0);
  // With an empty set of points these calls must not index into it.
  m.wheel(90);  // no points: nothing happens
  m.begin_drag();
  m.end_drag(-500);
  run(m);
}

TEST(ScrollMotionVisible, EnsureVisibleMovesOnlyWhenNeeded) {
  struct Case {
    double a, l, start, expect;
  };
  const Case cases[] = {
      {100, 100, 0, 0},      // already in view
      {650, 100, 0, 162},    // below: a + l - view + 12
      {300, 100, 500, 288},  // above: a - 12
      {1950, 50, 0, 1400},   // clamped to the end
  };
  // The view is 600 high and 12 px are left as a margin. For 650: 650 + 100 - 600 + 12 = 162. The
  // last case gives 1412 and is cut to 1400.
  for (const Case& c : cases) {
    ScrollMotion m = list();
    m.set_scroll(c.start);
    m.ensure_visible(c.a, c.l);
    EXPECT_DOUBLE_EQ(m.offset(), c.expect) << c.a;
  }
}

TEST(ScrollMotionIndicator, FadesWhenNothingMoves) {
  ScrollMotion m = list();
  m.begin_drag();
  EXPECT_EQ(m.indicator_opacity(), 1.0);
  m.end_drag(0);
  m.step(0.25);  // capped at 1/30 s
  // The fade is 1.6 per second, so it is complete after 0.625 s, within the run below.
  EXPECT_NEAR(m.indicator_opacity(), 1.0 - 1.6 / 30, 1e-9);
  run(m, 1.0);
  EXPECT_EQ(m.indicator_opacity(), 0.0);
}

TEST(ScrollMotionLayout, ContentThatShrankSpringsBack) {
  ScrollMotion m = list();
  m.set_scroll(1400);
  m.set_geometry(600, 1000, {});
  m.after_layout();
  // The new limit is 1000 - 600 = 400. The offset is not cut at once; it gets a target and glides
  // back.
  EXPECT_DOUBLE_EQ(*m.target(), 400);
  run(m);
  EXPECT_DOUBLE_EQ(m.offset(), 400);
}

}  // namespace
