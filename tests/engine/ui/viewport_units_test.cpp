// Resolution-independent layout: a viewport that keeps a fixed number of units on its shorter
// side, the player's UI scale on top, and text and sub-viewports drawn at the real pixel size.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/sub_viewport_container.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace engine {
namespace {

struct UnitCase {
  Vec2 window;   // px
  double ui;     // player's UI scale
  Vec2 visible;  // expected units
  double scale;  // expected px per unit, UI scale included
};

TEST(ViewportUnits, ShortSideKeepsSevenHundredTwentyUnits) {
  const UnitCase cases[] = {
      {{1280, 720}, 1.0, {1280, 720}, 1.0},
      {{1600, 720}, 1.0, {1600, 720}, 1.0},
      {{720, 1280}, 1.0, {720, 1280}, 1.0},
      {{720, 1600}, 1.0, {720, 1600}, 1.0},
      {{2400, 1080}, 1.0, {1600, 720}, 1.5},  // a 20:9 phone: the 1600 × 720 layout
      {{960, 540}, 1.0, {1280, 720}, 0.75},   // a small window: the 1280 × 720 layout
      {{1024, 768}, 1.0, {960, 720}, 768.0 / 720},
      {{1280, 720}, 1.2, {1280 / 1.2, 600}, 1.2},  // the UI scale enlarges everything
      {{2400, 1080}, 0.9, {1600 / 0.9, 800}, 1.35},
  };
  for (const UnitCase& c : cases) {
    SceneTree tree;
    auto* vp = tree.root()->make_child<GuiViewport>("gui");
    vp->set_units_on_short_side(720);
    vp->set_ui_scale(c.ui);
    vp->set_size(c.window);
    EXPECT_NEAR(vp->content_scale(), c.scale, 1e-9) << c.window.x << "x" << c.window.y;
    EXPECT_NEAR(vp->visible_size().x, c.visible.x, 1e-6) << c.window.x << "x" << c.window.y;
    EXPECT_NEAR(vp->visible_size().y, c.visible.y, 1e-6) << c.window.x << "x" << c.window.y;
    EXPECT_NEAR(vp->pixels_per_unit(), c.scale / c.ui, 1e-9);
    // A full-rect control fills exactly the visible units.
    auto* full = vp->make_child<Control>("full");
    full->set_anchors_preset(LayoutPreset::FullRect);
    vp->update_layout();
    EXPECT_NEAR(full->size().x, c.visible.x, 1e-6);
    EXPECT_NEAR(full->size().y, c.visible.y, 1e-6);
  }
}

TEST(ViewportUnits, OffByDefaultAndFollowsResizesAndScaleChanges) {
  SceneTree tree;
  auto* vp = tree.root()->make_child<GuiViewport>("gui");
  vp->set_size(Vec2(800, 600));
  EXPECT_EQ(vp->visible_size(), Vec2(800, 600));  // one unit per pixel unless asked
  vp->set_content_scale(2);                        // the UI scale alone
  EXPECT_EQ(vp->visible_size(), Vec2(400, 300));
  vp->set_content_scale(1);

  int changes = 0;
  vp->size_changed.connect(vp, [&changes] { ++changes; });
  vp->set_units_on_short_side(720);
  EXPECT_EQ(changes, 1);
  EXPECT_NEAR(vp->visible_size().y, 720, 1e-9);
  vp->set_size(Vec2(1080, 2400));  // turned to portrait
  EXPECT_NEAR(vp->visible_size().x, 720, 1e-9);
  EXPECT_NEAR(vp->visible_size().y, 1600, 1e-9);
  EXPECT_EQ(changes, 2);
  vp->set_ui_scale(1.25);
  EXPECT_EQ(changes, 3);
  EXPECT_NEAR(vp->content_scale(), 1.5 * 1.25, 1e-9);
  vp->set_ui_scale(1.25);  // unchanged: no signal
  EXPECT_EQ(changes, 3);
  vp->set_ui_scale(-3);  // clamped, never zero
  EXPECT_GT(vp->content_scale(), 0);
}

// Counts its draws and reports the raster scale its list was drawn at.
class Probe : public Control {
 public:
  using Control::Control;
  int draws = 0;
  void draw() override { ++draws; }
};

TEST(ViewportUnits, ItemsRedrawWhenTheScaleChanges) {
  SceneTree tree;
  auto* vp = tree.root()->make_child<GuiViewport>("gui");
  vp->set_units_on_short_side(720);
  vp->set_size(Vec2(1280, 720));
  auto* p = vp->make_child<Probe>("p");
  p->set_size(Vec2(10, 10));
  CanvasFrame f;
  vp->build_frame(f);
  vp->build_frame(f);
  EXPECT_EQ(p->draws, 1);
  EXPECT_DOUBLE_EQ(p->draw_list().raster_scale(), 1.0);
  vp->set_size(Vec2(2400, 1350));  // same units, denser pixels: the list is drawn again
  vp->build_frame(f);
  EXPECT_EQ(p->draws, 2);
  EXPECT_DOUBLE_EQ(p->draw_list().raster_scale(), 1350.0 / 720);
  vp->build_frame(f);
  EXPECT_EQ(p->draws, 2);
}

// The width in texels and the width on screen (units) of the first glyph of a label's list.
struct GlyphSpan {
  double texels = 0;
  double units = 0;
};
GlyphSpan first_glyph(const DrawList& list) {
  GlyphSpan g;
  for (const DrawPiece& piece : list.pieces()) {
    if (!piece.page) continue;
    double minx = 1e9, maxx = -1e9, minu = 1e9, maxu = -1e9;
    for (uint32_t i = 0; i < 6 && i < piece.index_count; ++i) {
      const CanvasVertex& v = list.vertices()[list.indices()[piece.first_index + i]];
      minx = std::min<double>(minx, v.x);
      maxx = std::max<double>(maxx, v.x);
      minu = std::min<double>(minu, v.u);
      maxu = std::max<double>(maxu, v.u);
    }
    g.units = maxx - minx;
    g.texels = (maxu - minu) * piece.page->width();
    return g;
  }
  return g;
}

TEST(ViewportUnits, TextIsRasterisedAtTheRealPixelSize) {
  ASSERT_NE(test::body_font(), nullptr);
  GlyphSpan at[2];
  Vec2 min_size[2];
  const Vec2 windows[2] = {{1280, 720}, {2560, 1440}};
  for (int i = 0; i < 2; ++i) {
    test::UiFixture fx;
    fx.vp->set_units_on_short_side(720);
    fx.vp->set_size(windows[i]);
    auto* l = fx.vp->make_child<Label>("l");
    l->set_text("W");
    fx.vp->update_layout();
    CanvasFrame f;
    fx.vp->build_frame(f);
    at[i] = first_glyph(l->draw_list());
    min_size[i] = l->get_minimum_size();
  }
  ASSERT_GT(at[0].texels, 0);
  // The layout is the same in units; the glyph is the same size on the unit grid but holds
  // twice the texels at twice the pixel density.
  EXPECT_EQ(min_size[0], min_size[1]);
  EXPECT_NEAR(at[1].units, at[0].units, 1.0);
  EXPECT_NEAR(at[1].texels / at[0].texels, 2.0, 0.25);
}

TEST(ViewportUnits, StretchedSubViewportsRenderInWindowPixels) {
  struct Case {
    Vec2 window;
    int shrink;
    Vec2 want;  // px of the picture of a 400 × 300 unit container
  };
  const Case cases[] = {
      {{1280, 720}, 1, {400, 300}},
      {{2400, 1080}, 1, {600, 450}},
      {{2400, 1080}, 2, {300, 225}},
      {{960, 540}, 1, {300, 225}},
  };
  for (const Case& c : cases) {
    SceneTree tree;
    auto* vp = tree.root()->make_child<GuiViewport>("gui");
    vp->set_units_on_short_side(720);
    vp->set_size(c.window);
    auto* box = vp->make_child<SubViewportContainer>("box");
    box->stretch = true;
    box->stretch_shrink = c.shrink;
    auto* inner = box->make_child<CanvasViewport>("inner");
    box->set_size(Vec2(400, 300));
    vp->update_layout();
    CanvasFrame f;
    vp->build_frame(f);
    EXPECT_EQ(inner->size(), c.want) << c.window.x << "x" << c.window.y << " /" << c.shrink;
  }
}

}  // namespace
}  // namespace engine
