// Command lists of the level art on the null renderer: backdrop and weather, motes, parallax
// props, ground scenery and the pit band.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/scene_tree.hpp"
#include "engine/render/draw_list.hpp"
#include "src/level/art/ambient_particles.hpp"
#include "src/level/art/art_view.hpp"
#include "src/level/art/classic_backdrop.hpp"
#include "src/level/art/level_parallax.hpp"
#include "src/level/art/level_scenery.hpp"
#include "src/level/art/texture_depot.hpp"
#include "src/level/art/world_art.hpp"

namespace tumblo {
namespace {

using engine::Color;
using engine::DrawCommand;
using engine::DrawOp;
using engine::Json;
using engine::Vec2;

// The first mote of world 2, pinned.
constexpr double GOLDEN_X = 0.47753730473982575, GOLDEN_Y = 0.77658774069896619;

// Adds up the comparisons, each true counting as 1, so an op that never occurs gives 0.
int count(const engine::DrawList& list, DrawOp op) {
  int n = 0;
  for (const DrawCommand& c : list.commands()) n += c.op == op;
  return n;
}

// Steps once and answers whether a redraw was asked for (the list is then refreshed).
bool stepped(ClassicBackdrop& b, double dt) {
  b.step(dt);
  // The flag has to be read before draw_list(), which rebuilds the list and clears the request.
  // The other way round, no step would ever report a redraw.
  bool dirty = b.redraw_pending();
  (void)b.draw_list();
  return dirty;
}

// The pixels do not matter here: the tests look at the draw rectangle or at which texture object
// is used. Each call makes a new texture, so two pictures can be told apart by pointer.
std::shared_ptr<engine::Texture> blank_picture() {
  return engine::Texture::from_image(engine::Image(4, 4, Color(0.5, 0.5, 0.5, 1)));
}

TEST(ClassicBackdrop, PictureDriftsWithTheCamera) {
  // The drift is 0.035 px per camera px, held between 0 and 120. A camera at 1000 gives 35; 5000
  // would give 175 and stops at 120; 120 / 0.035 lands right on the limit; a negative camera gives
  // 0.
  struct Case {
    double camera_x, drift;
  } cases[] = {{0, 0}, {1000, 35}, {5000, 120}, {120 / 0.035, 120}, {-50, 0}};
  for (const Case& c : cases) {
    TextureDepot depot;
    depot.store("assets/scenery/world_0.png", blank_picture());
    ClassicBackdrop b;
    b.depot = &depot;
    // With the weather off the picture is the only command, which is what lets the checks below
    // read cmds[0].
    b.weather_level = 0;
    b.camera_x = c.camera_x;
    ASSERT_TRUE(stepped(b, 1.0 / 60));
    const auto& cmds = b.draw_list().commands();
    ASSERT_EQ(cmds.size(), 1u) << c.camera_x;
    EXPECT_EQ(cmds[0].op, DrawOp::TextureRect);
    // At the full drift the picture starts at −150 and ends at 1290, so it still covers a view
    // 1280 px wide.
    EXPECT_NEAR(cmds[0].rect.position.x, -30 - c.drift, 1e-9) << c.camera_x;
    EXPECT_NEAR(cmds[0].rect.position.y, -10, 1e-9);
    EXPECT_NEAR(cmds[0].rect.size.x, 1440, 1e-9);
    EXPECT_NEAR(cmds[0].rect.size.y, 810, 1e-9);
  }
}

TEST(ClassicBackdrop, WeatherElementsPerWorldAndLevel) {
  // Discs and strokes drawn by each weather at rich (2) and normal (1) levels.
  struct Case {
    // The counts are kept as products to show the make-up of each weather: world 0 at level 2 has
    // 22 pairs of discs plus 9 single ones, 53 in all. Level 0 must draw neither discs nor
    // strokes.
    int world, level, circles, lines;
  } cases[] = {
      {0, 2, 22 * 2 + 9, 0}, {0, 1, 11 * 2 + 5, 0}, {1, 2, 6 + 12, 6 * 8}, {1, 1, 3 + 6, 3 * 8},
      {2, 2, 16 * 6, 0},     {2, 1, 8 * 6, 0},      {3, 2, 30 * 2, 0},     {3, 1, 15 * 2, 0},
      {4, 2, 24, 24 * 2},    {4, 1, 12, 12 * 2},    {0, 0, 0, 0},          {3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ClassicBackdrop b;
    b.world_index = c.world;
    b.weather_level = c.level;
    stepped(b, 0.3);
    stepped(b, 0.3);  // a weather time past zero
    EXPECT_EQ(count(b.draw_list(), DrawOp::Circle), c.circles) << c.world << "/" << c.level;
    EXPECT_EQ(count(b.draw_list(), DrawOp::Line), c.lines) << c.world << "/" << c.level;
  }
}

TEST(ClassicBackdrop, OutOfRangeWorldWrapsModuloFive) {
  struct Case {
    // Negative numbers wrap as well: −7 becomes 3, where the plain C++ remainder would be −2 and
    // point at no world.
    int index, shown;
  } cases[] = {{7, 2}, {5, 0}, {-1, 4}, {-7, 3}, {4, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(ClassicBackdrop::shown_world(c.index), c.shown) << c.index;
    TextureDepot depot;
    char path[64];
    // PICTURE is a printf format that takes the world number, so the stored path follows the
    // constant if it changes.
    std::snprintf(path, sizeof path, ClassicBackdrop::PICTURE, c.shown);
    auto pic = blank_picture();
    depot.store(path, pic);
    ClassicBackdrop odd, plain;
    odd.depot = plain.depot = &depot;
    odd.world_index = c.index;
    plain.world_index = c.shown;
    stepped(odd, 0.2);
    stepped(plain, 0.2);
    // Compares texture pointers: the wrapped backdrop must have asked the depot for the very path
    // of the shown world.
    ASSERT_EQ(odd.picture(), pic) << c.index << " " << path;
    const auto& a = odd.draw_list().commands();
    const auto& b = plain.draw_list().commands();
    ASSERT_EQ(a.size(), b.size()) << c.index;
    // Both backdrops took the same single step, so their weather stands at the same moment and the
    // commands can be matched one by one.
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].op, b[i].op);
      EXPECT_EQ(a[i].rect.position, b[i].rect.position);
    }
  }
}

TEST(ClassicBackdrop, MissingPictureDrawsWeatherAndAsksAgain) {
  TextureDepot depot;
  // Storing a null texture records a known miss. The five steps below can then ask for the picture
  // without the depot turning to the disk, which loads() confirms.
  depot.store("assets/scenery/world_3.png", nullptr);
  ClassicBackdrop b;
  b.depot = &depot;
  b.world_index = 3;
  for (int i = 0; i < 5; ++i) stepped(b, 0.05);
  EXPECT_EQ(b.picture(), nullptr);
  EXPECT_EQ(count(b.draw_list(), DrawOp::TextureRect), 0);
  // The weather does not depend on the picture: 60 is the 30 × 2 discs of world 3 at level 2, the
  // level a new backdrop has.
  EXPECT_EQ(count(b.draw_list(), DrawOp::Circle), 60);
  EXPECT_EQ(depot.loads(), 0);  // the miss was cached, not loaded again
  depot.store("assets/scenery/world_3.png", blank_picture());
  // A step of 0.001 s is far shorter than a weather tick of 0.05 s, so this redraw can only come
  // from the new picture.
  EXPECT_TRUE(stepped(b, 0.001));  // arrives on the next ask
  EXPECT_EQ(count(b.draw_list(), DrawOp::TextureRect), 1);
}

TEST(ClassicBackdrop, WeatherTicksAtTenOrTwentyHertz) {
  struct Case {
    int level;
    double dt;
    int frames, redraws;
  } cases[] = {{2, 0.05, 20, 20}, {1, 0.05, 20, 10}, {2, 1.0 / 32, 32, 16}, {1, 1.0 / 32, 32, 8}};
  for (const Case& c : cases) {
    ClassicBackdrop b;
    b.weather_level = c.level;
    // Uses up the first draw, so that n counts weather ticks alone.
    stepped(b, 0);  // the first frame always draws
    int n = 0;
    for (int i = 0; i < c.frames; ++i) n += stepped(b, c.dt);
    EXPECT_EQ(n, c.redraws) << c.level << " " << c.dt;
  }
}

TEST(ClassicBackdrop, FrozenWhilePausedOrReducedThenResumes) {
  // Runs the same checks for both switches: static_menu when paused is true, reduced_motion when
  // it is false.
  for (bool paused : {true, false}) {
    ClassicBackdrop b;
    b.world_index = 2;
    for (int i = 0; i < 10; ++i) stepped(b, 0.05);
    const double t = b.weather_time();
    EXPECT_NEAR(t, 0.5, 1e-9);
    // A copy, because later steps may rebuild the backdrop's own list.
    const auto before = b.draw_list().commands();
    (paused ? b.static_menu : b.reduced_motion) = true;
    int redraws = 0;
    for (int i = 0; i < 40; ++i) redraws += stepped(b, 0.05);
    EXPECT_EQ(redraws, 0);
    // Exact equality is meant: not even a tiny amount of time may be added while frozen.
    EXPECT_EQ(b.weather_time(), t);
    ASSERT_EQ(b.draw_list().commands().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(b.draw_list().commands()[i].rect.position, before[i].rect.position);
    (paused ? b.static_menu : b.reduced_motion) = false;
    EXPECT_TRUE(stepped(b, 0.05));
    // The two seconds spent frozen are not caught up; the clock goes on from t by one step.
    EXPECT_NEAR(b.weather_time(), t + 0.05, 1e-9);
  }
}

TEST(ClassicBackdrop, CreepingCameraRedrawsOncePastTheShift) {
  ClassicBackdrop b;
  b.weather_level = 0;
  b.camera_x = 100;
  ASSERT_TRUE(stepped(b, 0.016));
  // The camera creeps 0.3 px a step and the shift is measured from the last drawn place. At 0.6 px
  // nothing happens, at 0.9 px the redraw comes and the measuring starts anew, so slow movement
  // still adds up.
  const bool want[] = {false, false, true, false, false, true};
  for (bool w : want) {
    b.camera_x += 0.3;
    EXPECT_EQ(stepped(b, 0.016), w) << b.camera_x;
  }
  b.weather_level = 1;  // a new level redraws at once
  EXPECT_TRUE(stepped(b, 0));
}

// Holds a camera, a view that points to it and motes that point to the view. The pointers lead
// into the rig itself, so it has to stay where it was built. At zoom 2 the view covers 640 × 360.
struct MoteRig {
  engine::Camera2D camera{"Camera"};
  ArtView view;
  AmbientParticles motes;
  explicit MoteRig(int biome, int amount = 34) {
    camera.position = Vec2(2000, 300);
    camera.zoom = Vec2(2, 2);
    view.camera = &camera;
    motes.game = &view;
    motes.biome = biome;
    motes.amount = amount;
    // Comes after the biome is set, since the layout depends on it. The draw that follows clears
    // the first redraw request, so redraws() starts from a clean count.
    motes.layout();
    (void)motes.draw_list();
  }
  // Fetching the list after each step clears the request; otherwise one redraw would be counted
  // again in the following frames.
  int redraws(int frames, double dt) {
    int n = 0;
    for (int i = 0; i < frames; ++i) {
      motes.step(dt);
      n += motes.redraw_pending();
      (void)motes.draw_list();
    }
    return n;
  }
};

TEST(AmbientParticles, AmountAndThrottle) {
  struct Case {
    int amount, circles, redraws;
  } cases[] = {{42, 68, 30}, {34, 68, 30}, {17, 34, 30}, {16, 32, 15}, {1, 2, 15}};
  // A mote is two circles, and 34 motes are the limit, so 42 draws 68 circles as well. With 17 or
  // more a redraw comes in each of the 30 frames, with 16 or fewer in every second one.
  for (const Case& c : cases) {
    MoteRig rig(0, c.amount);
    EXPECT_EQ(rig.redraws(30, 1.0 / 30), c.redraws) << c.amount;
    EXPECT_EQ(count(rig.motes.draw_list(), DrawOp::Circle), c.circles) << c.amount;
  }
}

TEST(AmbientParticles, SameLayoutOnEveryRun) {
  // Two separate rigs of the same biome must agree bit for bit, while another biome has to give a
  // different layout.
  MoteRig a(2), b(2), other(3);
  for (int i = 0; i < AmbientParticles::MOTES; ++i) {
    EXPECT_EQ(a.motes.motes()[i].x, b.motes.motes()[i].x);
    EXPECT_EQ(a.motes.motes()[i].phi, b.motes.motes()[i].phi);
  }
  EXPECT_NE(a.motes.motes()[0].x, other.motes.motes()[0].x);
  const auto& m = a.motes.motes()[0];
  // a and b would still agree if both changed together. The pinned numbers catch a change in the
  // random sequence itself, such as another seed or another order of draws.
  EXPECT_NEAR(m.x, GOLDEN_X, 1e-12);
  EXPECT_NEAR(m.y, GOLDEN_Y, 1e-12);
  for (const auto& q : a.motes.motes()) {
    EXPECT_GE(q.s, 0.6);
    EXPECT_LE(q.s, 1.4);
    EXPECT_TRUE(q.pick == 0 || q.pick == 1);
  }
  // Placed in the upper 80 % of the camera's view: 640 × 360 around (2000, 300).
  a.redraws(1, 1.0 / 30);
  for (const DrawCommand& c : a.motes.draw_list().commands()) {
    // The view runs from x 1680 to 2320 and from y 120; 80 % of its height of 360 ends at y 408.
    // One pixel of slack is allowed on each side.
    Vec2 p = c.rect.center();
    EXPECT_GE(p.x, 1680 - 1);
    EXPECT_LE(p.x, 2320 + 1);
    EXPECT_GE(p.y, 120 - 1);
    EXPECT_LE(p.y, 120 + 0.8 * 360 + 1);
  }
}

TEST(AmbientParticles, LooksByWorldAndOutOfRange) {
  struct Case {
    int biome, circles, polygons;
    // Past the last world the colour comes from the nearest end but the shape does not: biome 9
    // has a colour of world 4, yet draws 68 circles where world 4 draws 34 polygons.
    const char* colour;  // one of the world's colours
  } cases[] = {{0, 68, 0, "fff27a"},
               {3, 68, 0, "ff8a3c"},
               {4, 0, 34, "ff9ee2"},
               {9, 68, 0, "ff9ee2"},
               {-2, 68, 0, "fff27a"}};
  for (const Case& c : cases) {
    MoteRig rig(c.biome);
    rig.redraws(1, 1.0 / 30);
    EXPECT_EQ(count(rig.motes.draw_list(), DrawOp::Circle), c.circles) << c.biome;
    EXPECT_EQ(count(rig.motes.draw_list(), DrawOp::Polygon), c.polygons) << c.biome;
    // Alpha is left out of the comparison, so only the red, green and blue of a command have to
    // match.
    const Color want = Color::hex(c.colour);
    bool found = false;
    for (const DrawCommand& d : rig.motes.draw_list().commands())
      found |= std::abs(d.color.r - want.r) < 1e-6 && std::abs(d.color.g - want.g) < 1e-6 &&
               std::abs(d.color.b - want.b) < 1e-6;
    EXPECT_TRUE(found) << c.biome;
  }
  MoteRig none(0);
  // Neither a missing view nor a view without a camera may crash the motes; both leave the list
  // empty, since there is no place to put them.
  none.motes.game = nullptr;
  none.redraws(1, 1.0 / 30);
  EXPECT_TRUE(none.motes.draw_list().commands().empty());
  ArtView blind;
  none.motes.game = &blind;
  none.redraws(1, 1.0 / 30);
  EXPECT_TRUE(none.motes.draw_list().commands().empty());
}

LevelData level_of(int world, double width) {
  Json l = {{"world", world}, {"width", width}, {"platforms", Json::array()}};
  return l;
}

TEST(LevelParallax, PropsAlongTheLevel) {
  struct Case {
    int world;
    double width;
    int props;
    DrawOp op;
    // How many commands of the chosen op one prop takes: world 2 has three polygons each, so 11
    // props give 33. World 8 is expected to draw one polygon per prop, as world 4 does.
    int per_prop;
  } cases[] = {{0, 4000, 11, DrawOp::Line, 1},    {0, 3000, 9, DrawOp::Line, 1},
               {2, 4000, 11, DrawOp::Polygon, 3}, {3, 3000, 9, DrawOp::Rect, 1},
               {4, 4000, 11, DrawOp::Polygon, 1}, {8, 3000, 9, DrawOp::Polygon, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(LevelParallax::prop_count(c.width), c.props);
    // A drawer without a view has no camera to cull by, so the whole level's props are counted.
    LevelParallax::Drawer d(level_of(c.world, c.width));
    EXPECT_EQ(count(d.draw_list(), c.op), c.props * c.per_prop) << c.world << " " << c.width;
  }
  LevelParallax::Drawer empty(Json::object());
  EXPECT_TRUE(empty.draw_list().commands().empty());
}

TEST(LevelParallax, SwayingDrawsNearTheViewStillDrawsAll) {
  engine::Camera2D camera("Camera");
  camera.position = Vec2(5000, 300);
  camera.zoom = Vec2(2, 2);
  ArtView view;
  view.camera = &camera;
  LevelParallax layer(level_of(0, 10000));
  layer.game = &view;
  // The layer is not part of a scene tree here, so the call is made by hand; its drawer is checked
  // for and used only after it.
  layer.enter_tree();
  ASSERT_NE(layer.art, nullptr);
  // Props at 160 + 420i + wrap(97i, 120) within 0.82 × 5000 ± 1400.
  int near = 0;
  // Repeats the placement formula to find how many props lie near the view. 4100 is the camera's
  // 5000 times the layer's 0.82, the camera's place in the layer's own coordinates.
  for (int i = 0; i < LevelParallax::prop_count(10000); ++i) {
    double x = 160 + 420 * i + art_wrap(97.0 * i, 120);
    near += x >= 4100 - LevelParallax::CULL && x <= 4100 + LevelParallax::CULL;
  }
  layer.art->queue_redraw();
  EXPECT_EQ(count(layer.art->draw_list(), DrawOp::Line), near);
  // A camera jump redraws at once, without waiting for the next sway step.
  camera.position = Vec2(9000, 300);
  layer.art->step(0.001);
  EXPECT_TRUE(layer.art->redraw_pending());
  (void)layer.art->draw_list();
  // 200 px are too small a move to force a redraw, and 0.001 s is too short for a sway step, so
  // nothing may be asked for.
  camera.position.x += 200;
  layer.art->step(0.001);
  EXPECT_FALSE(layer.art->redraw_pending());
  // With processing off no step would follow the camera, so the list has to hold the props of the
  // whole level at once.
  layer.art->set_processing(false);
  layer.art->queue_redraw();
  EXPECT_EQ(count(layer.art->draw_list(), DrawOp::Line), LevelParallax::prop_count(10000));
}

TEST(LevelParallax, LayerAndDrawerTiming) {
  LevelParallax layer(level_of(1, 2000));
  EXPECT_EQ(layer.motion_scale, Vec2(0.82, 1));
  // Places the props in front of the skyline layer, which sits at −8.
  EXPECT_EQ(layer.z_index, -5);
  LevelParallax::Drawer d(level_of(1, 2000));
  (void)d.draw_list();
  int n = 0;
  for (int i = 0; i < 20; ++i) {
    d.step(0.05);
    n += d.redraw_pending();
    (void)d.draw_list();
  }
  // A step of 0.05 s is enough for a sway redraw each time, whereas the 0.02 s below is not.
  EXPECT_EQ(n, 20);
  d.step(0.02);
  EXPECT_FALSE(d.redraw_pending());
}

// Ground blocks at x 0 (n 0) and 1000 (n 1), a short platform between them.
LevelData ground_level(int world) {
  // The middle platform is only 40 px high and does not count as ground, which is why the block at
  // x 1000 has index 1.
  Json l = {{"world", world},
            {"width", 3000},
            {"platforms", Json::array({json_rect(0, 600, 800, 200), json_rect(850, 450, 120, 40),
                                       json_rect(1000, 600, 600, 200)})}};
  return l;
}

// Sizes may differ by less than half a pixel. The range applies to the left edge, with x_from
// included and x_to left out.
bool has_rect(const engine::DrawList& list, double w, double h, double x_from, double x_to) {
  for (const DrawCommand& c : list.commands())
    if (c.op == DrawOp::Rect && std::abs(c.rect.size.x - w) < 0.5 &&
        std::abs(c.rect.size.y - h) < 0.5 && c.rect.position.x >= x_from &&
        c.rect.position.x < x_to)
      return true;
  return false;
}

// A circle command stores its bounding box, so the width is twice the radius and the box's centre
// is the circle's.
bool has_circle(const engine::DrawList& list, double r, Vec2 at) {
  for (const DrawCommand& c : list.commands())
    if (c.op == DrawOp::Circle && std::abs(c.rect.size.x - 2 * r) < 1 &&
        (c.rect.center() - at).length() < 1)
      return true;
  return false;
}

TEST(LevelScenery, DressesGroundBlocksByIndex) {
  for (int world = 0; world < 5; ++world) {
    LevelScenery s(ground_level(world));
    const auto& list = s.draw_list();
    // Gateway shafts (30 × 185) only on the second block; signpost boards only on the first.
    EXPECT_FALSE(has_rect(list, 30, 185, 0, 900)) << world;
    EXPECT_TRUE(has_rect(list, 30, 185, 1000, 1600)) << world;
    EXPECT_TRUE(has_rect(list, 36, 26, 0, 900)) << world;
    EXPECT_FALSE(has_rect(list, 36, 26, 1000, 1600)) << world;
    // The lamp bulb on the second block only.
    EXPECT_FALSE(has_circle(list, 7, Vec2(0 + 0.82 * 800, 475))) << world;
    // The lamp stands at 82 % of the block's width: 1000 + 492 = 1492, with the bulb 125 px above
    // the top at y 600. The same spot on the first block, x 656, must stay empty.
    EXPECT_TRUE(has_circle(list, 7, Vec2(1000 + 0.82 * 600, 475))) << world;
  }
  // Roots under the first block's right end (n even): three strokes of width 5.
  LevelScenery s(ground_level(0));
  // Counts strokes that start at or below the block's top within its last 100 px, which keeps
  // other lines out of the sum.
  int roots = 0;
  for (const DrawCommand& c : s.draw_list().commands())
    roots += c.op == DrawOp::Line && c.rect.position.y >= 600 && c.rect.position.x > 700 &&
             c.rect.position.x < 800;
  EXPECT_EQ(roots, 3);
  // An out-of-range world draws as its nearest end.
  LevelScenery odd(ground_level(12)), four(ground_level(4));
  // Only the number of commands is compared. World 12 is held at 4 here, unlike the backdrop,
  // where it would wrap to 2.
  EXPECT_EQ(odd.draw_list().commands().size(), four.draw_list().commands().size());
}

TEST(LevelScenery, FadeAndBlocks) {
  struct Case {
    // The fade needs both the flag and a numeric id: 3 and 6 fade with the flag set, 7 does not,
    // nor does 3 without the flag or given as text.
    Json extra;
    int z;
    double alpha;
  } cases[] = {{{{"design_cp13", true}, {"id", 3}}, -2, 0.32},
               {{{"design_cp13", true}, {"id", 7}}, 0, 1},
               {{{"id", 3}}, 0, 1},
               {{{"design_cp13", true}, {"id", 6}}, -2, 0.32},
               {{{"design_cp13", true}, {"id", "3"}}, 0, 1}};
  for (const Case& c : cases) {
    LevelData l = ground_level(1);
    for (auto& [k, v] : c.extra.items()) l[k] = v;
    engine::Node2D root("Root");
    // The root owns the scenery; s is a plain pointer that stays valid while root lives.
    LevelScenery* s = root.add_child(std::make_unique<LevelScenery>(l));
    s->enter_tree();
    EXPECT_EQ(s->z_index, c.z) << c.extra.dump();
    EXPECT_NEAR(s->modulate.a, c.alpha, 1e-9) << c.extra.dump();
  }
  // Blocks of 99 and 40 px are both too low to count as ground, so nothing is dressed.
  Json low = {
      {"world", 0},
      {"platforms", Json::array({json_rect(0, 600, 800, 99), json_rect(900, 600, 300, 40)})}};
  LevelScenery none(low);
  EXPECT_TRUE(none.draw_list().commands().empty());
  LevelScenery empty(Json::object());
  EXPECT_TRUE(empty.draw_list().commands().empty());
}

struct PitRig {
  engine::SceneTree tree;
  engine::Camera2D camera{"Camera"};
  // The view holds the addresses of the camera and of paused, so a test can change either between
  // steps and the pit sees it. The tree owns the pit.
  ArtView view;
  bool paused = false;
  WorldArt::Pit* pit = nullptr;
  explicit PitRig(const LevelData& level, double camera_x) {
    camera.position = Vec2(camera_x, 300);
    view.camera = &camera;
    view.paused = &paused;
    pit = tree.root()->add_child(WorldArt::make_pit(level, &view));
  }
  bool step(double dt) {
    pit->step(dt);
    // Taken before the list is fetched, since fetching clears the request.
    bool d = pit->redraw_pending();
    (void)pit->draw_list();
    return d;
  }
};

TEST(WorldArtPit, SpanAroundTheCamera) {
  struct Case {
    Json level;
    // The span is the camera's x ± 600, cut at −200 on the left and at the width + 200 on the
    // right. A camera at 3500 in a level 3000 wide gives 2900 to 3200; a level without a width
    // counts as 4000.
    double camera_x, x0, x1;
    // The numbers fit one bubble per full 150 px of span: 900 px give 6 and 800 px give 5.
    int bubbles;
  } cases[] = {
      {{{"world", 0}, {"width", 4000}}, 100, -200, 700, 6},
      {{{"world", 0}, {"width", 3000}}, 3500, 2900, 3200, 2},
      {{{"world", 2}, {"width", 4000}}, 1000, 400, 1600, 8},
      {{{"world", 3}}, 4000, 3400, 4200, 5},
      {{{"world", 4}, {"width", 3000}}, 3800, 3200, 3200, 0},
      {{{"world", 0}, {"width", 3000}}, 5000, 4400, 3200, 0},
  };
  for (const Case& c : cases) {
    PitRig rig(c.level, c.camera_x);
    rig.step(0.01);
    auto [x0, x1] = rig.pit->span();
    EXPECT_NEAR(x0, c.x0, 1e-9) << c.level.dump() << " " << c.camera_x;
    EXPECT_NEAR(x1, c.x1, 1e-9) << c.level.dump() << " " << c.camera_x;
    EXPECT_EQ(count(rig.pit->draw_list(), DrawOp::Circle), c.bubbles) << c.level.dump();
    // Far past the level's end the left edge can lie beyond the right one, as in 4400 to 3200.
    // Such a span counts as empty and must draw nothing.
    if (x1 <= x0) {
      EXPECT_TRUE(rig.pit->draw_list().commands().empty());
      continue;
    }
    // Nothing drawn outside the span (the crest stroke may spill by its width).
    for (const DrawCommand& d : rig.pit->draw_list().commands()) {
      EXPECT_GE(d.rect.position.x, c.x0 - 8);
      EXPECT_LE(d.rect.position.x + d.rect.size.x, c.x1 + 8);
    }
  }
}

TEST(WorldArtPit, ThrottleStillBandAndPause) {
  PitRig rig(Json{{"world", 0}, {"width", 4000}}, 1000);
  EXPECT_TRUE(rig.step(0.01));  // the first step redraws
  int n = 0;
  for (int i = 0; i < 24; ++i) n += rig.step(1.0 / 24);
  // The band redraws at most 12 times a second, so every second frame of 1/24 s does.
  EXPECT_EQ(n, 12);
  rig.pit->animated = false;
  const auto frozen = rig.pit->draw_list().commands();
  const double t = rig.pit->time();
  // Even a whole second brings no redraw once the animation is off; only camera movement can.
  EXPECT_FALSE(rig.step(1.0));
  rig.camera.position.x += 140;
  // The camera is 140 px from the last drawn place, which is not enough. The next 20 px make it
  // 160 and the band is drawn again around x 1160.
  EXPECT_FALSE(rig.step(0.1));
  rig.camera.position.x += 20;
  EXPECT_TRUE(rig.step(0.1));
  EXPECT_EQ(rig.pit->time(), t);
  EXPECT_NEAR(rig.pit->drawn_x(), 1160, 1e-9);
  rig.camera.position.x = 1000;
  EXPECT_TRUE(rig.step(0.1));
  // Time stood still, so going back to x 1000 must bring back exactly the rectangles drawn there
  // before.
  ASSERT_EQ(rig.pit->draw_list().commands().size(), frozen.size());
  for (size_t i = 0; i < frozen.size(); ++i)
    EXPECT_EQ(rig.pit->draw_list().commands()[i].rect, frozen[i].rect);
  rig.pit->animated = true;
  rig.paused = true;
  // The pause holds the redraws and the clock even though the animation is on again.
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(rig.step(0.1));
  EXPECT_EQ(rig.pit->time(), t);
  // Without a camera the band sits at x 0.
  rig.view.camera = nullptr;
  rig.paused = false;
  EXPECT_TRUE(rig.step(0.1));
  // Around x 0 the span would begin at −600 and is cut at −200.
  EXPECT_NEAR(rig.pit->span().first, -200, 1e-9);
}

TEST(WorldArtPit, GearTrench) {
  PitRig rig(Json{{"world", 1}, {"width", 4000}}, 1000);
  rig.step(0.01);
  // Gears every 120 px from 360 up to 1600, each with ten teeth.
  const int gears = static_cast<int>((1600 - 360 + 119) / 120);
  EXPECT_EQ(count(rig.pit->draw_list(), DrawOp::Line), gears * 10);
  EXPECT_EQ(count(rig.pit->draw_list(), DrawOp::Circle), gears * 2);
}

TEST(WorldArtFar, LayerAndLandmarks) {
  struct Case {
    Json level;
    // World numbers are held between 0 and 4, so 9 becomes 4 and −3 becomes 0; a level without a
    // world counts as 0.
    int world;
  } cases[] = {{{{"world", 1}}, 1}, {{{"world", 9}}, 4}, {{{"world", -3}}, 0}, {Json::object(), 0}};
  for (const Case& c : cases) {
    auto layer = WorldArt::make_far(c.level);
    EXPECT_EQ(layer->motion_scale, Vec2(0.3, 0.9));
    EXPECT_EQ(layer->repeat_width, 1600);
    EXPECT_EQ(layer->z_index, -8);
    auto* far = dynamic_cast<WorldArt::Far*>(layer->get_child(0));
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->world, c.world) << c.level.dump();
  }
  // The moon of world 0 and the clock face of world 1 at their points.
  WorldArt::Far moon("Far"), clock("Far");
  clock.world = 1;
  // The render test looks for the landmarks at these same points, so moving one means changing
  // both tests.
  EXPECT_TRUE(has_circle(moon.draw_list(), 62, Vec2(1180, 120)));
  EXPECT_TRUE(has_circle(clock.draw_list(), 56, Vec2(895, 210)));
  for (int w = 0; w < 5; ++w) {
    WorldArt::Far f("Far");
    f.world = w;
    // No command may reach below y 700, with one pixel of slack.
    for (const DrawCommand& d : f.draw_list().commands())
      EXPECT_LE(d.rect.position.y + d.rect.size.y, 701) << w;
  }
}

}  // namespace
}  // namespace tumblo
