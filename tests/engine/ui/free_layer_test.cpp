// Canvas layers outside the GUI viewport (a service's overlay under the root) and layers below a
// control: drawn by the main viewport in layer order over the screen and offered input top first.

#include <gtest/gtest.h>

#include <memory>

#include "engine/canvas/canvas_layer.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/ui/simple_controls.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace engine {
namespace {

using test::UiFixture;

// A coloured rectangle that counts the presses it is given.
struct Hit {
  ColorRect* rect = nullptr;
  std::shared_ptr<int> count = std::make_shared<int>(0);
  int presses() const { return *count; }
};

Hit add_rect(Node* parent, const char* name, Color c, Rect2 r) {
  Hit h;
  h.rect = parent->make_child<ColorRect>(c, name);
  h.rect->set_position(r.position);
  h.rect->set_size(r.size);
  h.rect->gui_input_signal.connect([n = h.count](const InputEvent& e) {
    if (const auto* mb = e.as<MouseButtonEvent>(); mb && mb->pressed) ++*n;
  });
  return h;
}

// The main viewport with a full-screen "screen" and a service node under the root that owns two
// overlapping layers, 95 (below) and 100 (above); the service comes first in the tree.
struct FreeLayers : UiFixture {
  Node* service;
  CanvasLayer* low;
  CanvasLayer* high;
  Hit screen, low_rect, high_rect;
  FreeLayers() {
    service = tree.root()->make_child<Node>("Service");
    tree.root()->move_child(service, 0);
    vp->draws_free_layers = true;
    vp->clear_color = Color(0, 0, 0, 1);
    screen = add_rect(vp, "Screen", Color(0, 0, 1), Rect2(0, 0, 400, 300));
    high = service->make_child<CanvasLayer>("High");
    high->layer = 100;
    low = service->make_child<CanvasLayer>("Low");
    low->layer = 95;
    high_rect = add_rect(high, "HighRect", Color(1, 0, 0), Rect2(100, 100, 50, 50));
    low_rect = add_rect(low, "LowRect", Color(0, 1, 0), Rect2(120, 120, 60, 60));
  }
};

TEST(FreeCanvasLayers, DrawnAboveTheScreenInLayerOrder) {
  FreeLayers fx;
  const auto& items = fx.vp->collect_items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].item, fx.screen.rect);
  EXPECT_EQ(items[1].item, fx.low_rect.rect);
  EXPECT_EQ(items[2].item, fx.high_rect.rect);
  EXPECT_EQ(fx.high_rect.rect->viewport(), fx.vp);
  EXPECT_EQ(fx.high_rect.rect->gui_viewport(), fx.vp);

  // Hidden layers and a viewport that does not take free layers draw only the screen.
  fx.high->visible = false;
  EXPECT_EQ(fx.vp->collect_items().size(), 2u);
  fx.vp->draws_free_layers = false;
  EXPECT_EQ(fx.vp->collect_items().size(), 1u);
  EXPECT_EQ(fx.high_rect.rect->viewport(), nullptr);
}

TEST(FreeCanvasLayers, TopLayerTakesTheClickThenTheOneBelowThenTheScreen) {
  FreeLayers fx;
  struct Case {
    Vec2 at;
    int screen, low, high;
  };
  const Case cases[] = {
      {{125, 125}, 0, 0, 1},  // both layers overlap: the top one
      {{170, 170}, 0, 1, 0},  // only the lower layer
      {{300, 50}, 1, 0, 0},   // the screen
  };
  for (const Case& c : cases) {
    *fx.screen.count = *fx.low_rect.count = *fx.high_rect.count = 0;
    EXPECT_TRUE(fx.click(c.at));
    EXPECT_EQ(fx.screen.presses(), c.screen) << c.at.x;
    EXPECT_EQ(fx.low_rect.presses(), c.low) << c.at.x;
    EXPECT_EQ(fx.high_rect.presses(), c.high) << c.at.x;
  }
  // A layer that lets the pointer through hands it to the screen below.
  fx.high_rect.rect->mouse_filter = MouseFilter::Ignore;
  fx.low_rect.rect->mouse_filter = MouseFilter::Ignore;
  *fx.screen.count = 0;
  fx.click(Vec2(125, 125));
  EXPECT_EQ(fx.screen.presses(), 1);
  EXPECT_EQ(fx.high_rect.presses(), 0);
}

TEST(FreeCanvasLayers, AnchoredControlFollowsTheMainViewportSize) {
  FreeLayers fx;
  auto* bar = fx.high->make_child<ColorRect>(Color(1, 1, 1), "Bar");
  bar->set_anchors_preset(LayoutPreset::FullRect);
  fx.vp->update_layout();
  EXPECT_EQ(bar->size(), Vec2(400, 300));
  fx.vp->set_size(Vec2(600, 200));
  fx.vp->update_layout();
  EXPECT_EQ(bar->size(), Vec2(600, 200));
}

TEST(CanvasLayerBelowAControl, ItsControlsAreLaidOutAndCollectedOnce) {
  UiFixture fx;
  auto* screen = fx.vp->make_child<ColorRect>(Color(0, 0, 1), "Screen");
  screen->set_anchors_preset(LayoutPreset::FullRect);
  auto* child = screen->make_child<ColorRect>(Color(0, 0, 0.5), "Child");
  child->set_size(Vec2(10, 10));
  auto* layer = screen->make_child<CanvasLayer>("Layer");
  layer->layer = 100;
  auto* top = layer->make_child<ColorRect>(Color(1, 0, 0), "Top");
  top->set_anchors_preset(LayoutPreset::FullRect);
  const auto& items = fx.vp->collect_items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].item, screen);
  EXPECT_EQ(items[1].item, child);
  EXPECT_EQ(items[2].item, top);
  EXPECT_EQ(items[2].layer, 100);
  EXPECT_EQ(top->size(), Vec2(400, 300));
}

TEST(FreeCanvasLayersGl, OverlayIsDrawnOverTheScreenAndTakesTheClick) {
  auto device = GlRenderDevice::create_offscreen(400, 300);
  if (!device) GTEST_SKIP() << GlRenderDevice::last_error();
  FreeLayers fx;
  // A layer below a control of the screen draws too.
  auto* nested = fx.screen.rect->make_child<CanvasLayer>("Nested");
  nested->layer = 100;
  add_rect(nested, "NestedRect", Color(1, 1, 0), Rect2(300, 200, 40, 40));
  fx.vp->render(*device);
  Image img = fx.vp->read_back(*device);
  const struct {
    int x, y;
    Color want;
  } px[] = {
      {20, 20, Color(0, 0, 1)},    // the screen
      {110, 110, Color(1, 0, 0)},  // layer 100 alone
      {140, 140, Color(1, 0, 0)},  // layer 100 over layer 95
      {170, 170, Color(0, 1, 0)},  // layer 95 alone
      {320, 220, Color(1, 1, 0)},  // the layer below the screen's control
  };
  for (const auto& p : px) {
    const Color c = img.get_pixel(p.x, p.y);
    EXPECT_NEAR(c.r, p.want.r, 0.05) << p.x << "," << p.y;
    EXPECT_NEAR(c.g, p.want.g, 0.05) << p.x << "," << p.y;
    EXPECT_NEAR(c.b, p.want.b, 0.05) << p.x << "," << p.y;
  }
  EXPECT_TRUE(fx.click(Vec2(140, 140)));
  EXPECT_EQ(fx.high_rect.presses(), 1);
  EXPECT_EQ(fx.low_rect.presses(), 0);
  EXPECT_EQ(fx.screen.presses(), 0);
}

}  // namespace
}  // namespace engine
