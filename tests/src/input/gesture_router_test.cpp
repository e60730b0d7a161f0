/*
 * Feeds made-up mouse events to a GestureRouter and checks which scroller, if any, takes over a
 * press. An event enters through the dispatcher; what the router lets through lands in gui_seen,
 * while a FakeScroller counts the calls the router makes on it. The control under the pointer is
 * not looked up in a layout: a test puts it in `under` before it presses. Time is faked, so
 * frame() both spaces the moves from which a release velocity is measured and gives the router its
 * turn to send synthetic events to the controls.
 */
#include "src/input/gesture_router.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_dispatcher.hpp"

namespace {

using engine::Vec2;
using tumblo::GestureRouter;

// Is both the node in the tree and the scroller the router calls, so scroller_node returns the
// object itself. Nothing really scrolls: the calls are counted or summed in public fields that the
// tests read and sometimes reset.
class FakeScroller : public engine::Node, public tumblo::GestureScroller {
 public:
  FakeScroller(std::string name, int axis, engine::Rect2 rect)
      : engine::Node(std::move(name)), axis(axis), rect(rect) {}
  engine::Node* scroller_node() override { return this; }
  int gesture_axis() const override { return axis; }
  bool gesture_enabled() const override { return enabled; }
  engine::Rect2 gesture_rect() const override { return rect; }
  bool can_scroll() const override { return scrollable; }
  void begin_drag() override { ++begins; }
  void drag_by(Vec2 d) override {
    dragged = dragged + d;
    ++drags;
  }
  void end_drag(Vec2 v) override {
    ++ends;
    velocity = v;
  }
  void stop_motion() override { ++stops; }
  void wheel(double a) override { wheeled += a; }

  // 0 scrolls up and down, 1 sideways.
  int axis;
  engine::Rect2 rect;
  bool enabled = true, scrollable = true;
  int begins = 0, drags = 0, ends = 0, stops = 0;
  // `dragged` adds up over several drags and is not cleared by begin_drag; `velocity` holds what
  // the last end_drag was given.
  Vec2 dragged, velocity;
  double wheeled = 0;
};

struct GestureFixture : ::testing::Test {
  engine::SceneTree tree;
  engine::InputDispatcher dispatcher;
  // Held by the tree as a child of its root, so the fixture does not delete it.
  GestureRouter* router;
  engine::Node* under = nullptr;  // the control under the pointer
  std::vector<engine::InputEvent> gui_seen;

  GestureFixture() {
    // With a real clock the release velocities would depend on how fast the test happens to run.
    tree.use_fake_clock();
    router = tree.root()->make_child<GestureRouter>();
    router->attach(dispatcher);
    router->control_at = [this](Vec2) { return under; };
    // A slider keeps every drag and the wheel; a text field a sideways drag.
    router->pointer_claims = [](engine::Node* n) {
      // Claims go by the start of the node's name, so a test picks the behaviour by naming its
      // node: "FieldInCarousel" counts as a field, "Button" gets the default claims.
      if (n->name().starts_with("Slider")) return engine::PointerClaims{true, true, true};
      if (n->name().starts_with("Field")) return engine::PointerClaims{true, false, false};
      return engine::PointerClaims{};
    };
    dispatcher.set_gui_handler([this](const engine::InputEvent& e) {
      gui_seen.push_back(e);
      return false;
    });
  }
  // Registers the scroller by hand, since FakeScroller does not do so itself. The default
  // rectangle covers the points the tests press, so a test passes its own only where the position
  // decides.
  FakeScroller* scroller(engine::Node* parent, const char* name, int axis,
                         engine::Rect2 r = {0, 0, 800, 600}) {
    auto* s = parent->make_child<FakeScroller>(name, axis, r);
    router->register_scroller(s);
    return s;
  }
  void press(Vec2 p) {
    engine::MouseButtonEvent b;
    b.button = engine::MouseButton::Left;
    b.pressed = true;
    b.position = p;
    dispatcher.dispatch(b);
  }
  // The mask is set because these moves stand for a drag with the button still down.
  void move(Vec2 p) {
    engine::MouseMotionEvent m;
    m.position = p;
    m.button_mask = 1;
    dispatcher.dispatch(m);
  }
  void release(Vec2 p) {
    engine::MouseButtonEvent b;
    b.button = engine::MouseButton::Left;
    b.pressed = false;
    b.position = p;
    dispatcher.dispatch(b);
  }
  // Sends one notch as a pressed button event, with no release after it.
  void wheel(engine::MouseButton button, Vec2 p = {100, 100}) {
    engine::MouseButtonEvent b;
    b.button = button;
    b.pressed = true;
    b.position = p;
    dispatcher.dispatch(b);
  }
  void frame(double s = 1.0 / 60) { tree.advance(s, s); }
  // Counts the events the router made up to tell a control that the pointer has left. Both
  // conditions matter: the test's own events are not synthetic.
  int far_events() const {
    int n = 0;
    for (const auto& e : gui_seen)
      if (e.synthetic && e.position() == GestureRouter::FAR) ++n;
    return n;
  }
};

// Density over 160 gives pixels per unit at one to one, which is then divided by the window's
// height over the visible height. For 440 dpi: 2.75 / (1080 / 720) = 1.8333. The slop is 9 times
// that, here 16.5, kept between 7 and 26: 120 dpi would give 6.75 and becomes 7, 640 dpi would
// give 36 and becomes 26.
TEST(GestureRouterSlop, FollowsDensityAndViewportScale) {
  struct Case {
    double dpi, window_h, visible_h, ppu, slop;
  };
  const Case cases[] = {
      {440, 1080, 720, 1.8333, 16.5},  // a phone shown in a 720-unit viewport
      {120, 720, 720, 0.75, 7.0},      // a desktop at one to one: the minimum
      {0, 0, 0, 1.0, 9.0},             // nothing reported
      {640, 720, 720, 4.0, 26.0},      // the maximum
  };
  for (const Case& c : cases) {
    GestureRouter g;
    g.set_display(c.dpi, c.window_h, c.visible_h);
    EXPECT_NEAR(g.pixels_per_unit(), c.ppu, 1e-3) << c.dpi;
    EXPECT_NEAR(g.slop(), c.slop, 1e-3) << c.dpi;
  }
}

// A resize changes the heights, never the density: a 440-dpi phone keeps its slop.
TEST(GestureRouterSlop, AResizeKeepsTheDensity) {
  struct Case {
    double window_h, visible_h, ppu, slop;
  };
  const Case cases[] = {
      {1080, 720, 1.8333, 16.5},  // the same size again
      {2340, 1280, 1.5043, 13.538},  // turned to portrait
      {540, 720, 3.6667, 26.0},   // half the height: the maximum
      {0, 720, 2.75, 24.75},      // a zero-height window counts one to one
  };
  // The density of 2.75 from set_display has to survive set_window. Turned to portrait: 2.75 /
  // (2340 / 1280) = 1.5043, and 9 times that is 13.538.
  for (const Case& c : cases) {
    GestureRouter g;
    g.set_display(440, 1080, 720);
    g.set_window(c.window_h, c.visible_h);
    EXPECT_NEAR(g.pixels_per_unit(), c.ppu, 1e-3) << c.window_h;
    EXPECT_NEAR(g.slop(), c.slop, 1e-2) << c.window_h;
  }
  GestureRouter unknown;  // no density reported: 160 dpi before and after
  unknown.set_display(0, 720, 720);
  unknown.set_window(1440, 720);
  // 1 / (1440 / 720) = 0.5; the slop of 4.5 is raised to the minimum of 7.
  EXPECT_NEAR(unknown.pixels_per_unit(), 0.5, 1e-9);
  EXPECT_NEAR(unknown.slop(), 7.0, 1e-9);
}

TEST_F(GestureFixture, ATapIsNeverTouched) {
  auto* list = scroller(tree.root(), "List", 0);
  under = list->make_child<engine::Node>("Button");
  press({100, 100});
  frame();
  // 3 across and 4 down is a distance of 5, inside the slop of 9 that holds when no display was
  // set.
  move({103, 104});
  release({103, 104});
  frame();
  EXPECT_EQ(list->begins, 0);
  EXPECT_EQ(far_events(), 0);
  EXPECT_EQ(gui_seen.size(), 3u);  // press, motion, release all reached the controls
}

TEST_F(GestureFixture, ClaimsAtExactlyTheSlopAndNotJustShortOfIt) {
  auto* list = scroller(tree.root(), "List", 0);
  under = list;
  press({100, 100});
  frame();
  move({100, 108.9});
  EXPECT_EQ(list->begins, 0);
  move({100, 109});
  EXPECT_EQ(list->begins, 1);
  EXPECT_EQ(router->claimed_axis(), 0);
  EXPECT_NEAR(list->dragged.y, 0.0, 1e-9);  // only the movement beyond the slop circle
  move({100, 120});
  EXPECT_NEAR(list->dragged.y, 11.0, 1e-9);
  // The leave event is not sent from within the move; it arrives with the next frame.
  frame();
  EXPECT_EQ(far_events(), 1);  // the control under the finger saw the pointer leave
}

TEST_F(GestureFixture, ADiagonalWaitsUntilOneAxisDominates) {
  auto* list = scroller(tree.root(), "List", 0);
  under = list;
  press({100, 100});
  // Well past the slop, but 20 x 20 has no leading axis, so the press stays undecided instead of
  // being given up.
  move({120, 120});
  move({130, 140});  // 30 x 40: 40 < 1.15 * 30 = 34.5? no, 40 > 34.5: vertical
  EXPECT_EQ(list->begins, 1);
  // Cleared so that the second press is judged alone. It must stay unclaimed at a ratio just under
  // 1.15.
  list->begins = 0;
  release({130, 140});
  press({100, 100});
  move({130, 130});
  move({130, 134});  // 34 < 34.5
  EXPECT_EQ(list->begins, 0);
}

TEST_F(GestureFixture, AHorizontalSwipeOnAVerticalListInsideACarouselGoesToTheCarousel) {
  auto* carousel = scroller(tree.root(), "Carousel", 1);
  auto* list = scroller(carousel, "List", 0);
  under = list->make_child<engine::Node>("Card");
  press({200, 200});
  frame();
  // The list is nearer to the card, yet its axis does not match 30 x 2, so the search goes on
  // outwards to the carousel.
  move({230, 202});
  EXPECT_EQ(carousel->begins, 1);
  EXPECT_EQ(list->begins, 0);
  EXPECT_EQ(router->owner(), carousel);
}

TEST_F(GestureFixture, AWrongAxisGivesUpThePressForGood) {
  auto* list = scroller(tree.root(), "List", 0);
  under = list;
  press({100, 100});
  move({130, 100});
  // By now the move is 30 x 60, which would be vertical enough for the list. The first move
  // already settled the press as sideways with no taker, so it is not judged again.
  move({130, 160});
  EXPECT_EQ(list->begins, 0);
  gui_seen.clear();
  release({130, 160});
  // With no claim the release goes straight to the controls, and no synthetic one is added.
  EXPECT_EQ(gui_seen.size(), 1u);
}

TEST_F(GestureFixture, AClaimedSwipeCancelsTheTapAndEndsWithAVelocity) {
  auto* list = scroller(tree.root(), "List", 0);
  under = list->make_child<engine::Node>("Button");
  press({100, 300});
  frame();
  // Each frame comes before its move, so the samples lie 1/60 s apart and the speed is about 20 *
  // 60 = 1200 px/s upwards.
  for (int i = 1; i <= 6; ++i) {
    frame();  // 1/60 s apart
    move({100, 300.0 - 20 * i});
  }
  // Drops the press and the leave event sent on claiming, so that what follows shows just the
  // effects of the release.
  gui_seen.clear();
  release({100, 180});
  EXPECT_EQ(list->ends, 1);
  EXPECT_LT(list->velocity.y, -1000);  // about -20 px per 1/60 s
  EXPECT_TRUE(gui_seen.empty());       // the release never reached the button
  frame();
  // The button still needs a release to end its pressed state. It gets one at FAR, after a motion
  // event, so that it does not count as a click.
  ASSERT_EQ(gui_seen.size(), 2u);
  EXPECT_TRUE(gui_seen[0].as<engine::MouseMotionEvent>());
  const auto* up = gui_seen[1].as<engine::MouseButtonEvent>();
  ASSERT_NE(up, nullptr);
  EXPECT_FALSE(up->pressed);
  EXPECT_EQ(up->position, GestureRouter::FAR);
  EXPECT_EQ(router->owner(), nullptr);
}

TEST_F(GestureFixture, HoldingStillBeforeTheReleaseGivesNoFling) {
  auto* list = scroller(tree.root(), "List", 0);
  under = list;
  press({100, 300});
  frame();
  move({100, 250});
  // The 50 px move is 0.15 s old at the release, too old to count, so the velocity is exactly zero
  // and not just small.
  frame(0.15);
  release({100, 250});
  EXPECT_EQ(list->ends, 1);
  EXPECT_EQ(list->velocity, Vec2());
}

TEST_F(GestureFixture, SlidersTextFieldsAndExcludedControlsNeverScroll) {
  auto* list = scroller(tree.root(), "List", 0);
  auto* row = list->make_child<engine::Node>("Row");
  auto* slider = row->make_child<engine::Node>("Slider");
  auto* scrubber = row->make_child<engine::Node>("Scrubber");
  scrubber->add_to_group(GestureRouter::EXCLUDE_GROUP);
  // The group is on the parent, not on the knob, so the exclusion must be found on the way up from
  // the pressed node.
  auto* knob = scrubber->make_child<engine::Node>("Knob");
  for (engine::Node* n : {static_cast<engine::Node*>(slider), knob}) {
    under = n;
    press({100, 100});
    frame();
    move({100, 160});
    release({100, 160});
    EXPECT_EQ(list->begins, 0) << n->name();
  }
  // An inner scroller between the excluded control and the press point takes part again.
  auto* inner = scroller(scrubber, "Inner", 0);
  under = inner->make_child<engine::Node>("Cell");
  press({100, 100});
  frame();
  move({100, 160});
  EXPECT_EQ(inner->begins, 1);
}

// A one-line text field has no use for an up-and-down drag or the wheel: a list around it takes
// them, while a sideways drag stays with the field.
TEST_F(GestureFixture, ATextFieldKeepsOnlyASidewaysDrag) {
  auto* list = scroller(tree.root(), "List", 0);
  auto* carousel = scroller(list, "Carousel", 1);
  auto* field = list->make_child<engine::Node>("Field");
  under = field;
  press({100, 100});
  frame();
  move({100, 160});
  release({100, 160});
  EXPECT_EQ(list->begins, 1) << "an up-and-down drag from the field scrolls the list";
  // Lets the synthetic release of the claimed drag go out before the next press starts.
  frame();
  // Sideways: kept by the field even with a horizontal scroller further out.
  auto* row_field = carousel->make_child<engine::Node>("FieldInCarousel");
  for (engine::Node* n : {field, row_field}) {
    under = n;
    press({100, 100});
    frame();
    move({160, 100});
    release({160, 100});
    EXPECT_EQ(carousel->begins, 0) << n->name();
    frame();
  }
  under = field;
  wheel(engine::MouseButton::WheelDown);
  EXPECT_DOUBLE_EQ(list->wheeled, 90.0) << "the wheel over the field scrolls the list";
  under = list->make_child<engine::Node>("Slider");
  wheel(engine::MouseButton::WheelDown);
  // Still the 90 from before: the second notch added nothing.
  EXPECT_DOUBLE_EQ(list->wheeled, 90.0) << "the wheel over a slider is the slider's";
}

TEST_F(GestureFixture, WithoutAControlEveryScrollerUnderThePointIsACandidate) {
  // With no control to start from, the rectangles decide: x = 150 lies outside Left and inside
  // Right.
  scroller(tree.root(), "Left", 0, {0, 0, 100, 100});
  auto* right = scroller(tree.root(), "Right", 0, {100, 0, 100, 100});
  under = nullptr;
  press({150, 20});
  frame();
  move({150, 60});
  EXPECT_EQ(right->begins, 1);
}

TEST_F(GestureFixture, ExtraAreasDriveTheirCarousel) {
  auto* screen = tree.root()->make_child<engine::Node>("Screen");
  auto* carousel = scroller(screen, "Carousel", 1, {0, 400, 800, 200});
  auto* header = screen->make_child<engine::Node>("Header");
  // The header is not inside the carousel, and the press at y = 50 is above its rectangle, which
  // starts at 400. Only the area links the two.
  router->add_area(screen, carousel);
  under = header;
  press({50, 50});
  frame();
  move({90, 52});
  EXPECT_EQ(carousel->begins, 1);
}

TEST_F(GestureFixture, WheelStepsFollowTheAxes) {
  auto* carousel = scroller(tree.root(), "Carousel", 1);
  under = carousel;
  wheel(engine::MouseButton::WheelDown);
  EXPECT_DOUBLE_EQ(carousel->wheeled, 90.0);
  // Left takes back the 90 that down added: a sideways scroller accepts both wheel directions,
  // whereas the list below ignores a sideways one.
  wheel(engine::MouseButton::WheelLeft);
  EXPECT_DOUBLE_EQ(carousel->wheeled, 0.0);

  auto* list = scroller(tree.root(), "List", 0);
  under = list;
  wheel(engine::MouseButton::WheelRight);
  EXPECT_DOUBLE_EQ(list->wheeled, 0.0);
  gui_seen.clear();
  wheel(engine::MouseButton::WheelUp);
  EXPECT_DOUBLE_EQ(list->wheeled, -90.0);
  EXPECT_TRUE(gui_seen.empty());  // handled
}

TEST_F(GestureFixture, APressCatchesAFling) {
  auto* list = scroller(tree.root(), "List", 0, {0, 0, 100, 100});
  auto* other = scroller(tree.root(), "Other", 0, {200, 0, 100, 100});
  // The press alone stops the motion, before any move, and just for the scroller whose rectangle
  // holds the point.
  press({50, 50});
  EXPECT_EQ(list->stops, 1);
  EXPECT_EQ(other->stops, 0);
}

TEST_F(GestureFixture, LosingFocusOrTheOwnerEndsTheDrag) {
  auto* list = scroller(tree.root(), "List", 0);
  under = list;
  press({100, 100});
  frame();
  move({100, 150});
  ASSERT_EQ(router->owner(), list);
  router->reset();
  EXPECT_EQ(list->ends, 1);
  // The finger was moving right before, but a drag that is cut off must not turn into a fling.
  EXPECT_EQ(list->velocity, Vec2());
  EXPECT_FALSE(router->pointer_down());

  press({100, 100});
  frame();
  move({100, 150});
  // Removing the owner in mid-drag has to end its drag first, or the router would keep a pointer
  // to a scroller it no longer knows.
  router->unregister_scroller(list);
  EXPECT_EQ(list->ends, 2);
  EXPECT_EQ(router->owner(), nullptr);
  EXPECT_EQ(router->scroller_count(), 0u);
}

TEST_F(GestureFixture, DisabledAndFreedScrollersTakeNoPart) {
  auto* list = scroller(tree.root(), "List", 0);
  list->enabled = false;
  under = list;
  press({100, 100});
  frame();
  move({100, 150});
  EXPECT_EQ(list->begins, 0);
  release({100, 150});
  // Freed while still registered. `list` dangles from here on, so the rest of the test does not
  // read it; running to the end is the check.
  list->free_now();
  under = nullptr;
  press({100, 100});
  frame();
  move({100, 150});  // no crash on the freed registration
  release({100, 150});
}

}  // namespace
