// The touch pad: hit test and multi-touch holding, mouse, cooldown halo, numbers and caption
// sizes, the press animation, and an offscreen render of every kind with a cooling sweep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/online/game_pad.hpp"
#include "tests/src/ui/ui_render.hpp"

namespace tumblo {
namespace {

using engine::Vec2;

// Runs a touch pad through its states and checks what it reports and what it draws. Events built
// by touch() and mouse() enter through the viewport's gui_input_event() and come back as the pad's
// held state, its touch index and the signals counted in `downs` and `ups`. Press and ripple move
// when a test advances the tree on its fake clock, so their values can be compared with fixed
// numbers. The last test draws a row of pads offscreen and probes pixels around their centres.
struct PadWorld {
  engine::SceneTree tree;
  engine::GuiViewport* vp;
  GamePad* pad;
  int downs = 0, ups = 0;
  PadWorld() {
    tree.use_fake_clock();
    vp = tree.root()->make_child<engine::GuiViewport>("Gui");
    vp->set_size(Vec2(400, 400));
    pad = vp->make_child<GamePad>();
    pad->setup("jump", "LOMPAT");
    pad->set_position(Vec2(100, 100));
    pad->set_size(Vec2(100, 100));
    // Both handlers capture this object's address, so a PadWorld has to stay where it was built
    // for the counts to land in it.
    pad->down.connect([this] { ++downs; });
    pad->up.connect([this] { ++ups; });
    vp->update_layout();
  }
  // Delivers `e` through the GUI; true when something took it.
  bool send(const engine::InputEvent& e) { return vp->gui_input_event(e); }
};

engine::InputEvent touch(int index, bool pressed, Vec2 at) {
  engine::TouchEvent t;
  t.index = index;
  t.pressed = pressed;
  t.position = at;
  return engine::InputEvent(t);
}

engine::InputEvent mouse(engine::MouseButton b, bool pressed, Vec2 at) {
  engine::MouseButtonEvent m;
  m.button = b;
  m.pressed = pressed;
  m.position = at;
  return engine::InputEvent(m);
}

TEST(GamePad, MultiTouchAndMouseHolding) {
  // The pad is 100 px wide around (150, 150), a disc of radius 50. `edge` lies 40 × √2 ≈ 56.6 px
  // out and must hold; `corner` lies 47 × √2 ≈ 66.5 px out and must not, so the hit radius has to
  // fall between the two.
  const Vec2 centre(150, 150), edge(190, 190), corner(103, 103);
  struct Step {
    engine::InputEvent e;
    bool consumed, held;
    int touch;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int downs, ups;
  } cases[] = {
      {"a touch holds and its lift releases",
       {{touch(0, true, centre), true, true, 0}, {touch(0, false, centre), true, false, -1}},
       1,
       1},
      {"just beyond the disc still counts",
       {{touch(2, true, edge), true, true, 2}, {touch(2, false, edge), true, false, -1}},
       1,
       1},
      {"a corner is consumed but does not hold", {{touch(0, true, corner), true, false, -1}}, 0, 0},
      {"a second finger changes nothing and its lift does not release",
       {{touch(0, true, centre), true, true, 0},
        {touch(1, true, centre), true, true, 0},
        {touch(1, false, centre), true, true, 0},
        {touch(0, false, centre), true, false, -1}},
       1,
       1},
      {"a left button press holds, any left release lets go",
       {{mouse(engine::MouseButton::Left, true, centre), true, true, -1},
        {mouse(engine::MouseButton::Left, false, centre), true, false, -1}},
       1,
       1},
      // The pad leaves other buttons alone (the GUI's stop filter still ends them there).
      {"other buttons do not hold",
       {{mouse(engine::MouseButton::Right, true, centre), true, false, -1}},
       0,
       0},
  };
  for (const Case& c : cases) {
    // A new world per case keeps signal counts and a leftover hold from one case out of the next.
    PadWorld w;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      EXPECT_EQ(w.send(s.e), s.consumed) << c.what << " step " << i;
      EXPECT_EQ(w.pad->held(), s.held) << c.what << " step " << i;
      EXPECT_EQ(w.pad->touch_index(), s.touch) << c.what << " step " << i;
    }
    EXPECT_EQ(w.downs, c.downs) << c.what;
    EXPECT_EQ(w.ups, c.ups) << c.what;
  }
  // A finger that slid off stays until it lifts, wherever it lifts.
  PadWorld w;
  w.send(touch(3, true, centre));
  w.pad->release_touch(4);
  EXPECT_TRUE(w.pad->held());
  w.pad->release_touch(3);
  EXPECT_FALSE(w.pad->held());
  EXPECT_EQ(w.ups, 1);
}

TEST(GamePad, CooldownHaloNumbersCaptionsAndPress) {
  struct Pulse {
    double before;
    double now;
    bool halo;
  } pulses[] = {{1.2, 0, true}, {0.04, 0, false}, {1.2, -0.1, true}, {1.2, 0.5, false}};
  // The halo marks a cooldown that reaches zero or below from a noticeable wait: 1.2 to 0 and 1.2
  // to -0.1 start it, 0.04 to 0 is too short, and 1.2 to 0.5 is still cooling.
  for (const Pulse& p : pulses) {
    GamePad pad;
    pad.set_cooldown(p.before);
    pad.set_cooldown(p.now);
    EXPECT_EQ(pad.ready_pulse() == 1.0, p.halo) << p.before << " -> " << p.now;
  }
  EXPECT_EQ(GamePad::seconds_shown(2.5), 3);
  EXPECT_EQ(GamePad::seconds_shown(0.01), 1);
  struct Caption {
    double size;
    int font;
  } captions[] = {{80, 12}, {88, 12}, {112, 15}, {140, 18}};
  // caption_size() takes the radius, hence the halving: the 140 px pad passes 70 and gets font
  // size 18.
  for (const Caption& c : captions) EXPECT_EQ(GamePad::caption_size(c.size / 2), c.font) << c.size;
  EXPECT_EQ(GamePad::style_of("nope").top.to_hex(), GamePad::style_of("jump").top.to_hex());
  EXPECT_FALSE(GamePad::has_icon("nope"));

  PadWorld w;
  w.send(touch(0, true, Vec2(150, 150)));
  EXPECT_EQ(w.pad->ripple(), 0.0);
  w.tree.advance(0.05, 0.05);
  // 0.7 after 0.05 s fits a rate of 14 per second. The second step would reach 1.4 and is capped
  // at exactly 1, and 0.05 s after the lift 1 - 0.7 leaves 0.3.
  EXPECT_NEAR(w.pad->press(), 0.7, 1e-9);
  EXPECT_NEAR(w.pad->ripple(), 0.13, 1e-9);
  w.tree.advance(0.05, 0.05);
  EXPECT_EQ(w.pad->press(), 1.0);
  w.send(touch(0, false, Vec2(150, 150)));
  w.tree.advance(0.05, 0.05);
  EXPECT_NEAR(w.pad->press(), 0.3, 1e-9);
}

TEST(GamePadRender, EveryKindWithASweepAndItsNumber) {
  test::UiRender r(1000, 260);
  struct Pad {
    const char* kind;
    const char* caption;
    // `total` is the full cooldown given to setup(), `left` the seconds remaining. The last row,
    // an unknown kind, has 1 s left on a total of 0.
    double size, total, left;
  } pads[] = {{"left", "", 112, 0, 0},          {"right", "", 112, 0, 0},
              {"jump", "LOMPAT", 140, 0, 0},    {"kick", "TENDANG", 88, 2.5, 2.2},
              {"dash", "DASH", 88, 3.0, 0},     {"shield", "PERISAI", 80, 8.0, 6.0},
              {"banana", "PISANG", 80, 7.0, 0}, {"other", "", 88, 0, 1.0}};
  std::vector<GamePad*> made;
  double x = 20;
  for (const Pad& p : pads) {
    auto* pad = r.vp->make_child<GamePad>();
    pad->setup(p.kind, p.caption, p.total);
    pad->set_position(Vec2(x, 130 - p.size / 2));
    pad->set_size(Vec2(p.size, p.size));
    pad->set_cooldown(p.left);
    made.push_back(pad);
    x += p.size + 10;
  }
  if (!r.render("game_pads")) GTEST_SKIP() << "no GL";
  auto centre = [&](int i) {
    const GamePad* p = made[static_cast<size_t>(i)];
    return p->position() + p->size() * 0.5;
  };
  const engine::Color sky = engine::Color::hex("8fd3f4");
  for (int i = 0; i < 8; ++i) {
    const Vec2 c = centre(i);
    EXPECT_GT(r.coverage(int(c.x) - 30, int(c.y) - 30, 60, 60, sky), 0.9) << pads[i].kind;
  }
  // The jump dome is golden; the cooling kick pad is greyed with a white number in the middle.
  EXPECT_TRUE(r.has_color(int(centre(2).x) - 40, int(centre(2).y) + 10, 80, 40,
                          engine::Color::hex("ffc23d"), 0.12));
  // The kick pad is 88 px wide, radius 44. Its arc covers 1 - 2.2 / 2.5 = 0.12 of a turn, about
  // 43° from the top; the arc probe below sits roughly 15° round and 47 px out, so it is inside
  // the drawn part.
  const Vec2 k = centre(3);
  EXPECT_TRUE(r.has_color(int(k.x) - 6, int(k.y) - 8, 12, 16, engine::Color(1, 1, 1), 0.08));
  EXPECT_FALSE(r.has_color(int(k.x) - 30, int(k.y) - 30, 60, 60, engine::Color::hex("ff6a5a"), 0.1))
      << "greyed while cooling";
  // The progress arc runs just outside the disc from the top clockwise over 1 - 2.2 / 2.5.
  EXPECT_TRUE(r.has_color(int(k.x) + 8, int(k.y) - 48, 8, 4, engine::Color(1, 1, 1), 0.15));
}

}  // namespace
}  // namespace tumblo
