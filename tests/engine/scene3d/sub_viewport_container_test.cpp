#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/core/task.hpp"
#include "engine/render/render_device.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "engine/ui/simple_controls.hpp"
#include "engine/ui/sub_viewport_container.hpp"

using namespace engine;

namespace {

// A GUI page holding a panel with a container that shows a 3D viewport.
struct ContainerFixture : ::testing::Test {
  SceneTree tree;
  GuiViewport* gui = nullptr;
  Control* panel = nullptr;
  SubViewportContainer* container = nullptr;
  SubViewport* vp = nullptr;
  NullViewport3DBackend backend;

  void SetUp() override {
    tree.use_fake_clock();
    gui = tree.root()->make_child<GuiViewport>("gui");
    gui->set_size(Vec2(400, 300));
    panel = gui->make_child<Control>("panel");
    panel->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    container = panel->make_child<SubViewportContainer>("view");
    vp = container->make_child<SubViewport>("vp");
    vp->set_size(120, 90);
    vp->update_mode = UpdateMode::WhenVisible;
  }
  // One frame's 3D step; answers whether the viewport rendered.
  bool frame() {
    uint64_t before = vp->render_count();
    render_sub_viewports(tree, backend);
    return vp->render_count() != before;
  }
};

TEST_F(ContainerFixture, WhenVisibleFollowsTheContainersVisibilityInTheTree) {
  struct Step {
    const char* what;
    bool container_visible;
    bool panel_visible;
    bool renders;
  } steps[] = {
      {"shown", true, true, true},          {"container hidden", false, true, false},
      {"shown again", true, true, true},    {"an ancestor hidden", true, false, false},
      {"both hidden", false, false, false}, {"ancestor shown again", true, true, true},
  };
  for (const Step& s : steps) {
    container->set_visible(s.container_visible);
    panel->set_visible(s.panel_visible);
    EXPECT_EQ(frame(), s.renders) << s.what;
    EXPECT_EQ(vp->shown, s.renders) << s.what;
  }
  // Hiding the container updates the flag at once, not only at the next draw step.
  container->hide();
  EXPECT_FALSE(vp->shown);
  container->show();
  EXPECT_TRUE(vp->shown);
}

TEST_F(ContainerFixture, LeavingTheTreeHidesAndAViewportAddedLaterIsInStep) {
  auto detached = panel->remove_child(container);
  EXPECT_FALSE(vp->shown);
  panel->add_child(std::move(detached));
  EXPECT_TRUE(vp->shown);
  EXPECT_TRUE(frame());
  // A viewport put into an already hidden container starts hidden.
  container->hide();
  auto* late = container->make_child<SubViewport>("late");
  (void)late;
  vp->free_now();
  vp = container->find_as<SubViewport>("late");
  ASSERT_NE(vp, nullptr);
  vp->update_mode = UpdateMode::WhenVisible;
  EXPECT_FALSE(vp->shown);
  EXPECT_FALSE(frame());
  // Other update modes ignore visibility.
  vp->update_mode = UpdateMode::Always;
  EXPECT_TRUE(frame());
}

TEST_F(ContainerFixture, ContainerSizesTheViewportAndKeepsItsTexture) {
  EXPECT_EQ(container->source_size(), Vec2(120, 90));
  EXPECT_EQ(container->get_minimum_size(), Vec2(120, 90));
  const std::shared_ptr<Texture> tex = vp->viewport_texture();
  ASSERT_NE(tex, nullptr);
  EXPECT_TRUE(tex->is_render_target());
  EXPECT_TRUE(tex->premultiplied());
  EXPECT_EQ(tex->size(), Vec2(120, 90));
  // Without stretch, a resize of the viewport changes the container's minimum size.
  vp->set_size(64, 48);
  EXPECT_EQ(container->get_minimum_size(), Vec2(64, 48));
  EXPECT_EQ(vp->viewport_texture(), tex);
  EXPECT_EQ(tex->size(), Vec2(64, 48));
  // With stretch and shrink 2, the container's size halved is the picture size.
  container->stretch = true;
  container->stretch_shrink = 2;
  container->set_rect(Rect2(Vec2(10, 10), Vec2(200, 150)));
  gui->update_layout();
  EXPECT_EQ(vp->width(), 100);
  EXPECT_EQ(vp->height(), 75);
  EXPECT_EQ(vp->viewport_size(), Vec2(100, 75));
  EXPECT_EQ(vp->texture(), tex);
  EXPECT_EQ(tex->size(), Vec2(100, 75));
  // The container draws the one texture object over its rectangle.
  NullRenderDevice device(400, 300);
  gui->render(device);
  bool drawn = false;
  for (const CanvasDrawCall& c : gui->last_frame().calls) drawn = drawn || c.page == tex;
  EXPECT_TRUE(drawn);
}

TEST_F(ContainerFixture, NullBackendAnswersSizesAndCompletesAwaits) {
  vp->update_mode = UpdateMode::Disabled;
  int resumed = 0;
  Vec2 seen;
  auto body = [](SubViewport* v, int& r, Vec2& size) -> Task {
    v->set_viewport_size(Vec2(33.4, 21.6));
    v->request_render();
    co_await v->rendered();
    size = v->viewport_size();
    ++r;
  };
  vp->start(body(vp, resumed, seen));
  EXPECT_EQ(resumed, 0);
  EXPECT_TRUE(frame());
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(seen, Vec2(33, 22));
  // Nothing is drawn and nothing is copied.
  EXPECT_TRUE(vp->get_image().pixels.empty());
  EXPECT_EQ(vp->gpu, nullptr);
}

TEST(SubViewportPicture, CopiedPicturesKeepTheirObjectAcrossCopiesAndResizes) {
  SceneTree tree;
  auto* vp = tree.root()->make_child<SubViewport>("vp");
  vp->set_size(4, 2);
  Image pic(4, 2);
  pic.set_pixel(1, 0, Color(1, 0, 0, 0.5));
  // Before anyone asked for the texture, a copy makes a picture texture.
  vp->copy_picture_to_texture(pic);
  ASSERT_TRUE(vp->has_texture());
  std::shared_ptr<Texture> tex = vp->texture();
  EXPECT_FALSE(tex->is_render_target());
  EXPECT_FALSE(tex->premultiplied());  // straight pixels; the device premultiplies on upload
  EXPECT_EQ(tex->image().get_pixel(1, 0).a, pic.get_pixel(1, 0).a);
  uint64_t version = tex->version();
  vp->copy_picture_to_texture(pic);
  EXPECT_EQ(vp->texture(), tex);
  EXPECT_GT(tex->version(), version);
  vp->set_size(8, 8);
  EXPECT_EQ(vp->texture(), tex);
  EXPECT_EQ(tex->size(), Vec2(8, 8));
  // A picture of another size than the viewport's is not taken.
  vp->copy_picture_to_texture(pic);
  EXPECT_EQ(tex->size(), Vec2(8, 8));
}

TEST(SubViewportPicture, FirstCopyIntoAHandedOutRenderTargetTellsTheContainer) {
  SceneTree tree;
  auto* gui = tree.root()->make_child<GuiViewport>("gui");
  auto* container = gui->make_child<SubViewportContainer>("view");
  auto* vp = container->make_child<SubViewport>("vp");
  vp->set_size(4, 4);
  std::shared_ptr<Texture> target = vp->texture();
  NullRenderDevice device(64, 64);
  gui->render(device);
  EXPECT_FALSE(container->redraw_pending());
  vp->copy_picture_to_texture(Image(4, 4));
  EXPECT_NE(vp->texture(), target);
  EXPECT_FALSE(vp->texture()->is_render_target());
  EXPECT_TRUE(container->redraw_pending());
}

}  // namespace
