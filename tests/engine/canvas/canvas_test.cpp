/*
 * Checks how a tree of 2D items turns into a batched frame: drawing order, colour inheritance,
 * cached draw lists, camera and parallax transforms, particles, and rendering on a null and a GL
 * device. The canvas tests hang Box nodes under a Fixture's viewport, call build_frame() or
 * render(), and then look at vertices, passes or pixels. A Box yields four vertices in one colour,
 * so colours identify items and vertex indices advance in fours. The particle tests need no
 * viewport; they call step() by hand with fixed time steps and seeds.
 */
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/canvas/canvas_item.hpp"
#include "engine/canvas/canvas_layer.hpp"
#include "engine/canvas/canvas_viewport.hpp"
#include "engine/canvas/cpu_particles2d.hpp"
#include "engine/canvas/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/gl_render_device.hpp"

namespace engine {
namespace {

// A square of one colour that counts its draw() calls.
class Box : public Node2D {
 public:
  Box(std::string name, Color c, double side = 10)
      : Node2D(std::move(name)), color(c), side(side) {}
  // The counter goes up when the item is asked for its drawing again, so a test can tell a rebuilt
  // draw list from a reused one. The colour is passed without modulation; that is applied later,
  // when the frame is built.
  void draw() override {
    ++draws;
    draw_rect(Rect2(0, 0, side, side), color);
  }
  Color color;
  double side;
  int draws = 0;
};

// The tree owns the viewport, so vp stays valid for as long as the fixture does. The 100×100 size
// puts the screen centre at (50, 50), which the camera numbers below depend on.
struct Fixture {
  SceneTree tree;
  CanvasViewport* vp;
  Fixture() {
    tree.use_fake_clock();
    vp = tree.root()->make_child<CanvasViewport>("vp");
    vp->set_size(Vec2(100, 100));
  }
  // Item names in drawing order, read back from the batched frame's vertex colours.
  std::vector<uint32_t> colours() {
    CanvasFrame f;
    vp->build_frame(f);
    std::vector<uint32_t> out;
    // One vertex per quad is enough because its four corners share a colour: two boxes give 8
    // vertices, read at 0 and 4, and so two entries.
    for (size_t i = 0; i < f.vertices.size(); i += 4) out.push_back(f.vertices[i].color);
    return out;
  }
};

// Vertex colours are stored premultiplied by alpha, so expected colours must go through the same
// packing before they can be compared.
uint32_t packed(Color c) {
  return pack_premultiplied(c);
}

TEST(CanvasOrder, ZIndexThenTreeOrderThenLayers) {
  Fixture fx;
  const Color red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1), white(1, 1, 1);
  auto* a = fx.vp->make_child<Box>("a", red);
  auto* b = fx.vp->make_child<Box>("b", green);
  auto* hud = fx.vp->make_child<CanvasLayer>("hud");
  hud->layer = 2;
  hud->make_child<Box>("h", white);
  auto* back = fx.vp->make_child<CanvasLayer>("back");
  // A negative layer is drawn before the viewport's own items and a positive one after them. This
  // layer is added last but still comes out first, so the layer number outranks tree order.
  back->layer = -1;
  back->make_child<Box>("k", blue);
  EXPECT_EQ(fx.colours(),
            (std::vector<uint32_t>{packed(blue), packed(red), packed(green), packed(white)}));
  a->z_index = 1;  // above b now, still below the HUD layer
  EXPECT_EQ(fx.colours(),
            (std::vector<uint32_t>{packed(blue), packed(green), packed(red), packed(white)}));
  a->z_index = 0;
  // With both z indices equal again, tree order puts a before b. The child is then slipped in just
  // ahead of its parent, giving back, a, child, b, hud.
  b->make_child<Box>("child", blue)->show_behind_parent = true;
  EXPECT_EQ(fx.colours()[1], packed(red));
  EXPECT_EQ(fx.colours()[2], packed(blue));
  EXPECT_EQ(fx.colours()[3], packed(green));
}

TEST(CanvasItem, ModulateInheritsSelfModulateDoesNotAndVisibilityHidesSubtree) {
  Fixture fx;
  auto* parent = fx.vp->make_child<Box>("p", Color(1, 1, 1));
  auto* child = parent->make_child<Box>("c", Color(1, 1, 1));
  parent->modulate = Color(1, 0, 0);
  // The parent's own quad gets both factors, (1,0,0) with alpha 0.5. The child gets modulate alone
  // and stays at alpha 1.
  parent->self_modulate = Color(1, 1, 1, 0.5);
  auto cols = fx.colours();
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[0], packed(Color(1, 0, 0, 0.5)));
  EXPECT_EQ(cols[1], packed(Color(1, 0, 0, 1)));
  EXPECT_EQ(child->effective_modulate(), Color(1, 0, 0, 1));
  // The child's own visibility is not touched; it disappears because an ancestor is hidden.
  parent->hide();
  EXPECT_TRUE(fx.colours().empty());
  EXPECT_FALSE(child->is_visible_in_tree());
}

TEST(CanvasItem, DrawListIsCachedUntilQueueRedraw) {
  Fixture fx;
  auto* box = fx.vp->make_child<Box>("b", Color(1, 1, 1));
  fx.colours();
  // The first frame calls draw() once; this second one has to reuse the stored commands, so the
  // count stays at 1.
  fx.colours();
  EXPECT_EQ(box->draws, 1);
  box->position = Vec2(30, 0);  // moving needs no redraw
  fx.colours();
  EXPECT_EQ(box->draws, 1);
  // This marks the list as stale; draw() runs again when the next frame is built.
  box->queue_redraw();
  fx.colours();
  EXPECT_EQ(box->draws, 2);
}

TEST(Camera2D, WorldToScreenWithZoomAndOffsetAndCurrentCamera) {
  Fixture fx;
  auto* world = fx.vp->make_child<Node2D>("world");
  auto* cam = world->make_child<Camera2D>("cam");
  cam->position = Vec2(200, 100);
  cam->zoom = Vec2(2, 2);
  cam->make_current();
  // Adding a second camera must not take the view away from the one made current earlier.
  auto* other = world->make_child<Camera2D>("other");
  EXPECT_EQ(fx.vp->current_camera(), cam);
  EXPECT_EQ(cam->world_to_screen(Vec2(200, 100), Vec2(100, 100)), Vec2(50, 50));
  // The mapping is (world - position - offset) * zoom + half the screen size. Here x is (210 -
  // 200) * 2 + 50 = 70. With the offset of 10 set below, the same point gives (210 - 200 - 10) * 2
  // + 50 = 50.
  EXPECT_EQ(cam->world_to_screen(Vec2(210, 100), Vec2(100, 100)), Vec2(70, 50));
  EXPECT_EQ(cam->screen_to_world(Vec2(70, 50), Vec2(100, 100)), Vec2(210, 100));
  cam->offset = Vec2(10, 0);
  EXPECT_EQ(cam->world_to_screen(Vec2(210, 100), Vec2(100, 100)), Vec2(50, 50));
  // A viewport has one current camera, so choosing this one also clears the flag on cam.
  other->make_current();
  EXPECT_FALSE(cam->is_current());
  EXPECT_EQ(fx.vp->current_camera(), other);
  // The world item is drawn through the camera; a HUD layer is not.
  auto* box = world->make_child<Box>("box", Color(1, 1, 1));
  box->position = Vec2(0, 0);
  other->position = Vec2(50, 50);
  auto* hud = fx.vp->make_child<CanvasLayer>("hud");
  hud->make_child<Box>("h", Color(1, 0, 0));
  CanvasFrame f;
  fx.vp->build_frame(f);
  // Vertices 0 to 3 belong to the world box and 4 to 7 to the HUD box.
  ASSERT_EQ(f.vertices.size(), 8u);
  EXPECT_FLOAT_EQ(f.vertices[0].x, 0);  // camera at (50,50) centred in 100×100: world 0 maps to 0
  fx.vp->set_content_scale(2);          // UI scale doubles everything on screen
  fx.vp->build_frame(f);
  // Vertex 6 is a bottom corner of the HUD box: its y of 10 becomes 20 under the content scale.
  // The camera has no part in this value.
  EXPECT_FLOAT_EQ(f.vertices[6].y, 20);
}

TEST(ParallaxLayer, ScrollsWithMotionScaleAndRepeats) {
  Fixture fx;
  auto* cam = fx.vp->make_child<Camera2D>("cam");
  cam->position = Vec2(50, 50);
  cam->make_current();
  auto* far = fx.vp->make_child<ParallaxLayer>("far");
  far->motion_scale = Vec2(0.5, 1);
  far->make_child<Box>("b", Color(1, 1, 1));
  CanvasFrame f;
  fx.vp->build_frame(f);
  double x_before = f.vertices[0].x;
  cam->position = Vec2(150, 50);  // the camera moves 100: the far layer moves 50 on screen
  fx.vp->build_frame(f);
  EXPECT_NEAR(f.vertices[0].x - x_before, -50, 1e-4);
  // Copies 40 wide need 100 / 40 = 2.5, rounded up to 3, to fill the screen width.
  far->repeat_width = 40;
  fx.vp->build_frame(f);
  EXPECT_GE(f.vertices.size() / 4, 3u);  // enough copies to cover 100 px
}

TEST(CPUParticles2D, OneShotBurstIsSeededAndFinishes) {
  // Each call builds a fresh tree and emitter, so two runs can differ through the seed alone. It
  // returns the first particle's starting velocity as a fingerprint.
  auto run = [](uint64_t seed) {
    SceneTree tree;
    tree.use_fake_clock();
    auto* p = tree.root()->make_child<CPUParticles2D>("p");
    p->amount = 20;
    p->lifetime = 0.5;
    p->one_shot = true;
    // Full explosiveness makes the whole burst appear in the first step, hence 20 alive right
    // after it.
    p->explosiveness = 1;
    p->spread = 180;
    p->initial_velocity_min = 50;
    p->initial_velocity_max = 100;
    p->set_seed(seed);
    int finished = 0;
    p->finished.connect([&] { ++finished; });
    p->step(0.1);
    EXPECT_EQ(p->alive_count(), 20);
    Vec2 first = p->particles()[0].velocity;
    // Ten more steps add a full second, twice the lifetime. The signal count must still be 1, so
    // the idle steps after the last death do not emit it again.
    for (int i = 0; i < 10; ++i) p->step(0.1);
    EXPECT_EQ(p->alive_count(), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(p->emitting());
    return first;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST(CanvasViewportNull, RendersOnTheNullDeviceAndEmitsRendered) {
  Fixture fx;
  fx.vp->make_child<Box>("b", Color(1, 0, 0));
  auto* hud = fx.vp->make_child<CanvasLayer>("hud");
  hud->make_child<Box>("h", Color(0, 1, 0));
  NullRenderDevice dev(320, 200);
  int rendered = 0;
  fx.vp->rendered.connect([&] { ++rendered; });
  fx.vp->render(dev);
  EXPECT_EQ(rendered, 1);
  EXPECT_EQ(fx.vp->size(), Vec2(320, 200));  // the screen viewport follows the device
  EXPECT_EQ(dev.frames_rendered(), 1u);
  // One box is in the viewport's own canvas and the other in a layer, which gives two passes with
  // one draw call each.
  EXPECT_EQ(fx.vp->last_frame().passes.size(), 2u);
  EXPECT_EQ(dev.last_draw_calls(), 2u);
  Image img = fx.vp->read_back(dev);
  EXPECT_EQ(img.width, 320);
}

TEST(CPUParticles2D, ColourRampAndGravityShapeTheDrawing) {
  SceneTree tree;
  tree.use_fake_clock();
  auto* p = tree.root()->make_child<CPUParticles2D>("p");
  p->amount = 1;
  p->lifetime = 1.0;
  p->explosiveness = 1;
  p->spread = 0;
  p->direction = Vec2(1, 0);
  p->initial_velocity_min = p->initial_velocity_max = 100;
  p->gravity = Vec2(0, 100);
  p->round_particles = false;
  p->color_ramp = Gradient(Color(1, 0, 0), Color(0, 0, 1));
  p->step(0.5);  // born now
  // The particle does not age or move in the step that creates it, so this step alone counts: x =
  // 100 * 0.5 = 50 and vertical speed = 100 * 0.5 = 50.
  p->step(0.5);
  const auto& part = p->particles()[0];
  EXPECT_NEAR(part.position.x, 50, 1e-9);
  EXPECT_NEAR(part.velocity.y, 50, 1e-9);
  const DrawList& dl = p->draw_list();
  ASSERT_FALSE(dl.commands().empty());
  EXPECT_EQ(dl.commands()[1].op, DrawOp::Rect);
  EXPECT_NEAR(dl.commands()[1].color.b, 0.5, 1e-9);  // halfway through its life
}

// Pieces born together: by age they share one colour; at random points they spread over the
// ramp and each keeps its colour for life.
TEST(CPUParticles2D, RandomRampPointsGiveEachPieceItsOwnColourForLife) {
  // The emitter is owned by the returned pointer and never joins a tree; step() works without one.
  auto burst = [](CPUParticles2D::RampMode mode, uint64_t seed) {
    auto p = std::make_unique<CPUParticles2D>("p");
    p->amount = 40;
    p->lifetime = 1.0;
    p->one_shot = true;
    p->explosiveness = 1;
    p->round_particles = false;
    p->color_ramp = Gradient(Color(1, 0, 0), Color(0, 0, 1));
    p->color_ramp_mode = mode;
    p->set_seed(seed);
    p->step(0.1);
    return p;
  };
  // The ramp runs from pure red to pure blue, so the blue channel equals a piece's position on it,
  // from 0 to 1.
  auto blues = [](const CPUParticles2D& p) {
    std::vector<double> b;
    for (const auto& part : p.particles())
      if (part.alive) b.push_back(p.particle_color(part).b);
    return b;
  };
  auto by_age = burst(CPUParticles2D::RampMode::Age, 3);
  for (double b : blues(*by_age)) EXPECT_NEAR(b, 0.0, 1e-9);  // all at the ramp's start

  auto random = burst(CPUParticles2D::RampMode::Random, 3);
  const std::vector<double> first = blues(*random);
  ASSERT_EQ(first.size(), 40u);
  // Forty random points should come close to both ends of the ramp. The fixed seed keeps the
  // outcome the same on each run.
  EXPECT_LT(*std::min_element(first.begin(), first.end()), 0.15);
  EXPECT_GT(*std::max_element(first.begin(), first.end()), 0.85);
  // What is drawn is each piece's own colour.
  const DrawList& dl = random->draw_list();
  std::vector<double> drawn;
  // Other kinds of command may be in the list, so only rectangles are collected. They are compared
  // by index, which relies on pieces being drawn in storage order.
  for (const auto& cmd : dl.commands())
    if (cmd.op == DrawOp::Rect) drawn.push_back(cmd.color.b);
  ASSERT_EQ(drawn.size(), first.size());
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_NEAR(drawn[i], first[i], 1e-9);
  // The pieces are now 0.6 old, still within their lifetime of 1.0, so all 40 remain to be
  // compared.
  random->step(0.6);  // older, same colours
  EXPECT_EQ(blues(*random), first);
  EXPECT_EQ(blues(*burst(CPUParticles2D::RampMode::Random, 3)), first);  // seeded
  EXPECT_NE(blues(*burst(CPUParticles2D::RampMode::Random, 4)), first);
}

TEST(CanvasViewportGl, RendersNestedViewportOnceIntoTexture) {
  auto device = GlRenderDevice::create_offscreen(64, 64);
  ASSERT_NE(device, nullptr) << GlRenderDevice::last_error();
  Fixture fx;
  fx.vp->clear_color = Color(0, 0, 0, 1);
  auto* sub = fx.vp->make_child<CanvasViewport>("sub");
  sub->set_size(Vec2(16, 16));
  sub->transparent_bg = true;
  sub->make_child<Box>("in", Color(0, 1, 0), 16);
  // This asks for a single render. The nested viewport falls back to Disabled afterwards, so the
  // second render() below must reuse its texture, and the signal fires once.
  sub->request_render();
  // Draws the nested viewport's texture into the square from 8 to 40, without owning that
  // viewport.
  class Show : public Node2D {
   public:
    explicit Show(CanvasViewport* v) : Node2D("show"), v(v) {}
    void draw() override { draw_texture_rect(v->texture(), Rect2(8, 8, 32, 32)); }
    CanvasViewport* v;
  };
  fx.vp->make_child<Show>(sub);
  int renders = 0;
  sub->rendered.connect([&] { ++renders; });
  fx.vp->render(*device);
  fx.vp->render(*device);
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(sub->update_mode, CanvasViewport::UpdateMode::Disabled);
  Image img = fx.vp->read_back(*device);
  EXPECT_EQ(img.width, 64);
  // Pixel (20, 20) lies inside the textured square and shows green; (4, 4) lies outside it and
  // shows the black clear colour.
  EXPECT_GT(img.get_pixel(20, 20).g, 0.9);
  EXPECT_LT(img.get_pixel(4, 4).g, 0.1);
  Image sub_img = sub->read_back(*device, true);
  EXPECT_GT(sub_img.get_pixel(8, 8).g, 0.9);
}

}  // namespace
}  // namespace engine
