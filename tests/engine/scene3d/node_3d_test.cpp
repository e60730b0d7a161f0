/*
 * Tests the 3D node tree without a GPU: transforms through parents, what a viewport gathers for
 * drawing, and when it renders. The fixture pairs a scene tree on a fake clock with a null
 * backend, so rendering a frame draws nothing but still advances counters and wakes waiting tasks.
 * Tests set a viewport's mode or request a render, call render_sub_viewports, and then read the
 * render count or the resumed coroutine's effects. The transform tests need no tree and build
 * their nodes on the stack.
 */
#include "engine/scene3d/node_3d.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/core/task.hpp"
#include "engine/math/math_util.hpp"
#include "engine/scene3d/primitive_meshes.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"

using namespace engine;

TEST(Node3DTransform, ComposesRotationOrderScaleAndParents) {
  Node3D parent;
  parent.position = {1, 0, 0};
  parent.rotation = {0, PI / 2, 0};
  auto* child = parent.make_child<Node3D>("child");
  child->position = {0, 0, -2};
  // The parent's quarter turn about y takes (0,0,-2) to (-2,0,0), and its own position adds 1 to
  // x.
  EXPECT_TRUE(child->global_position().is_equal_approx({-1, 0, 0}));
  child->rotation = {0.3, -0.4, 0.2};
  child->scale = {2, 1, 0.5};
  // Scale acts along the node's own axes before the rotation. The uneven scale makes the opposite
  // order give a different basis.
  EXPECT_TRUE(child->transform().basis.is_equal_approx(Basis::from_euler({0.3, -0.4, 0.2}).scaled_local({2, 1, 0.5})));
  Transform3D g = child->global_transform();
  // Writing the global transform has to undo the parent and split the basis back into angles and
  // scale. With small angles and positive scales the split returns the values set above.
  child->set_global_transform(g);
  EXPECT_TRUE(child->global_transform().is_equal_approx(g));
  EXPECT_TRUE(child->rotation.is_equal_approx({0.3, -0.4, 0.2}));
  EXPECT_TRUE(child->scale.is_equal_approx({2, 1, 0.5}));
  // A plain node in between ends the 3D chain.
  auto* group = parent.make_child<Node>("group");
  auto* below = group->make_child<Node3D>("below");
  below->position = {0, 5, 0};
  EXPECT_EQ(below->parent_3d(), nullptr);
  // The parent's offset and turn don't reach this node, so its local position is already the
  // global one.
  EXPECT_TRUE(below->global_position().is_equal_approx({0, 5, 0}));
}

TEST(Node3DTransform, LookAtAimsMinusZAndVisibilityIsInherited) {
  Node3D root;
  auto* cam = root.make_child<Camera3D>();
  cam->position = {0, 1.65, 6};
  cam->look_at({0, 1.3, 0});
  Vec3 fwd = cam->global_transform().basis.xform({0, 0, -1});
  // The camera looks along its local -z, so that axis must match the unit vector from the eye to
  // the target.
  EXPECT_TRUE(fwd.is_equal_approx((Vec3(0, 1.3, 0) - Vec3(0, 1.65, 6)).normalized()));
  EXPECT_TRUE(cam->position.is_equal_approx({0, 1.65, 6}));
  auto* leaf = root.make_child<Node3D>()->make_child<Node3D>();
  EXPECT_TRUE(leaf->is_visible_in_tree());
  // Hiding the grandparent is enough; the leaf's own flag stays true.
  root.visible = false;
  EXPECT_FALSE(leaf->is_visible_in_tree());
}

namespace {

// The tree owns the viewports made here, so the raw pointers stay good until a test removes the
// node or the fixture ends.
struct ViewportFixture : ::testing::Test {
  ViewportFixture() { tree.use_fake_clock(); }
  SceneTree tree;
  NullViewport3DBackend null_backend;
  // Makes a new viewport on each call, so a test keeps the pointer it gets.
  SubViewport* viewport() { return tree.root()->make_child<SubViewport>("vp"); }
};

}  // namespace

TEST_F(ViewportFixture, CollectsVisibleWorldWithGlobalTransformsCurrentCameraAndEnvironment) {
  SubViewport* vp = viewport();
  vp->transparent_bg = true;
  auto* env = vp->make_child<WorldEnvironment>();
  env->environment.background = Color(0.2, 0.3, 0.4, 1);
  env->environment.ambient_energy = 0.55;
  auto* rig = vp->make_child<Node3D>("rig");
  rig->position = {0, 1, 0};
  auto mesh = PrimitiveCache::shared().box({1, 1, 1});
  auto* a = rig->make_child<MeshInstance3D>("a", mesh);
  a->position = {1, 0, 0};
  auto* hidden = rig->make_child<Node3D>("hidden");
  hidden->visible = false;
  hidden->make_child<MeshInstance3D>("b", mesh);
  auto* light = vp->make_child<DirectionalLight3D>();
  light->rotation = {deg_to_rad(-90), 0, 0};
  auto* cam1 = vp->make_child<Camera3D>("c1");
  auto* cam2 = vp->make_child<Camera3D>("c2");
  cam2->set_orthogonal(3.25, 0.05, 100);
  cam2->keep = KeepAspect::Width;
  cam2->position = {0, 1.65, 6};
  // The offset shifts the picture by moving the eye along its up axis: 1.65 + 0.40625 = 2.05625 in
  // the collected transform below.
  cam2->v_offset = 0.40625;
  // A nested viewport is a world of its own.
  vp->make_child<SubViewport>("inner")->make_child<MeshInstance3D>("c", mesh);

  RenderScene s = vp->collect_scene();
  // Three mesh instances exist, but b sits under a hidden node and c in the nested viewport, which
  // leaves only a.
  ASSERT_EQ(s.items.size(), 1u);
  EXPECT_TRUE(s.items[0].transform.origin.is_equal_approx({1, 1, 0}));
  ASSERT_EQ(s.lights.size(), 1u);
  // A light shines along its local -z, and -90° about x turns that straight down.
  EXPECT_TRUE(s.lights[0].direction.is_equal_approx({0, -1, 0}));
  EXPECT_EQ(s.environment.background.a, 0.0);  // transparent viewport
  EXPECT_EQ(s.environment.ambient_energy, 0.55);
  EXPECT_EQ(s.camera.projection, Projection::Perspective);  // no current camera: the first one
  cam2->make_current();
  EXPECT_FALSE(cam1->current);
  s = vp->collect_scene();
  EXPECT_EQ(s.camera.projection, Projection::Orthographic);
  EXPECT_EQ(s.camera.size, 3.25);
  EXPECT_TRUE(s.camera.transform.origin.is_equal_approx({0, 1.65 + 0.40625, 6}));
}

TEST_F(ViewportFixture, UpdateModesAndRequestsRenderExactlyTheFramesAsked) {
  SubViewport* vp = viewport();
  // One viewport runs through the steps in order, so a request or mode left over from one step
  // would show up in the next one's count.
  struct Step {
    UpdateMode mode;
    bool request;
    bool shown;
    int frames;
    // Renders added during this step, not the running total. A request in Disabled mode gives 1
    // out of 3 frames, and Always gives 2 out of 2 even when not shown.
    uint64_t expected;
  } steps[] = {
      {UpdateMode::Disabled, false, true, 3, 0},     {UpdateMode::Disabled, true, true, 3, 1},
      {UpdateMode::Once, false, true, 3, 1},         {UpdateMode::WhenVisible, false, false, 2, 0},
      {UpdateMode::WhenVisible, false, true, 2, 2},  {UpdateMode::Always, false, false, 2, 2},
  };
  for (const Step& st : steps) {
    vp->update_mode = st.mode;
    vp->shown = st.shown;
    if (st.request) vp->request_render();
    uint64_t before = vp->render_count();
    for (int i = 0; i < st.frames; ++i) render_sub_viewports(tree, null_backend);
    EXPECT_EQ(vp->render_count() - before, st.expected) << static_cast<int>(st.mode);
  }
  EXPECT_EQ(vp->update_mode, UpdateMode::Always);
  vp->update_mode = UpdateMode::Once;
  render_sub_viewports(tree, null_backend);
  // Once switches itself to Disabled after its frame, while Always above stayed as it was set.
  EXPECT_EQ(vp->update_mode, UpdateMode::Disabled);
  // The null backend draws nothing: no picture.
  EXPECT_TRUE(vp->get_image().pixels.empty());
  EXPECT_FALSE(vp->save_png("/nonexistent/never.png"));
}

TEST_F(ViewportFixture, RenderedResumesAfterTheNextRenderedFrameOnly) {
  SubViewport* vp = viewport();
  vp->update_mode = UpdateMode::Disabled;
  vp->set_size(192, 224);
  EXPECT_EQ(vp->width(), 192);
  EXPECT_EQ(vp->height(), 224);
  int resumed = 0;
  // The viewport and counter are parameters, not captures, because the coroutine frame keeps its
  // parameters while captures live in the lambda object. The counter is still a reference and must
  // outlive the task.
  auto body = [](SubViewport* v, int& r) -> Task {
    v->request_render();
    co_await v->rendered();
    ++r;
    co_await v->rendered();
    ++r;
  };
  vp->start(body(vp, resumed));
  EXPECT_EQ(resumed, 0);
  render_sub_viewports(tree, null_backend);
  EXPECT_EQ(resumed, 1);
  render_sub_viewports(tree, null_backend);  // nothing due: no resume
  EXPECT_EQ(resumed, 1);
  // The mode is Disabled and the first request is used up, so the second await needs a request of
  // its own.
  vp->request_render();
  render_sub_viewports(tree, null_backend);
  EXPECT_EQ(resumed, 2);
  // A viewport that leaves the tree is no longer rendered.
  auto detached = tree.root()->remove_child(vp);
  // The returned pointer now owns the node and keeps it alive. Even with a request pending, the
  // walk over the tree doesn't reach it and reports 0 rendered.
  static_cast<SubViewport*>(detached.get())->request_render();
  EXPECT_EQ(render_sub_viewports(tree, null_backend), 0);
}
