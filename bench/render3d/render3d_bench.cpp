// Off-screen 3D: a runner view of a 30k-triangle model in 40 draw calls, and a 420-instance multi-mesh.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "engine/core/scene_tree.hpp"
#include "engine/render3d/gl_context.hpp"
#include "engine/render3d/gl_viewport_backend.hpp"
#include "engine/scene3d/primitive_meshes.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"

using namespace engine;

namespace {

// Renders a small off-screen scene through OpenGL and times its parts: the full render, the
// submission without the wait, the scene walk alone, and an instanced mesh. World holds the
// context, tree, backend and a 256 by 320 viewport with lights and camera; each benchmark adds its
// own content to that viewport. A caller must test ctx before using anything else, since the other
// members stay null without a context. The drawing benchmarks render once before the loop, which
// keeps first-use work out of the figures.
struct World {
  std::unique_ptr<OffscreenGlContext> ctx = OffscreenGlContext::create();
  std::unique_ptr<SceneTree> tree;
  std::unique_ptr<GlViewport3DBackend> backend;
  SubViewport* vp = nullptr;

  World() {
    if (!ctx) return;
    tree = std::make_unique<SceneTree>();
    backend = std::make_unique<GlViewport3DBackend>();
    vp = tree->root()->make_child<SubViewport>("runner");
    vp->set_size(256, 320);
    vp->transparent_bg = true;
    // With updates disabled the viewport draws on request, so render() decides when a frame is
    // made.
    vp->update_mode = UpdateMode::Disabled;
    auto* env = vp->make_child<WorldEnvironment>();
    env->environment.ambient_color = Color::hex("f3e6ef");
    env->environment.ambient_energy = 0.55;
    for (double yaw : {-35.0, 145.0, 172.0}) {
      auto* l = vp->make_child<DirectionalLight3D>();
      // The yaw angles are in degrees and converted here: -35 becomes about -0.61 radians.
      l->rotation = {-0.5, yaw * 3.14159 / 180, 0};
    }
    auto* cam = vp->make_child<Camera3D>();
    cam->set_orthogonal(3.25, 0.05, 100);
    cam->keep = KeepAspect::Width;
    cam->position = {0, 1.65, 6};
    cam->look_at({0, 1.3, 0});
    cam->make_current();
  }
  ~World() {
    // The tree goes before the backend, the reverse of what member destruction would do. Both go
    // while the context still exists, because ctx is declared first and so is destroyed last.
    tree.reset();
    backend.reset();
  }
  void render() {
    vp->request_render();
    render_sub_viewports(*tree, *backend);
  }
};

// 40 pieces of 780 triangles (31,200 in all), each its own draw call, shaped roughly like a figure.
void add_runner_model(World& w) {
  auto mesh = PrimitiveCache::shared().sphere(0.5, 1.0, 30, 14);
  auto* rig = w.vp->make_child<Node3D>("rig");
  for (int i = 0; i < 40; ++i) {
    auto* m = rig->make_child<MeshInstance3D>("piece", mesh);
    auto mat = std::make_shared<Material>();
    mat->albedo = Color::from_hsv((i % 8) / 8.0, 0.5, 0.9);
    mat->roughness = 0.58;
    mat->rim_enabled = true;
    m->material_override = mat;
    double a = i * 0.7;
    // The pieces climb a spiral from height 0.2 to 0.2 + 0.06 * 39 = 2.54, turning 0.7 radians at
    // each step.
    m->position = {0.5 * std::sin(a), 0.2 + 0.06 * i, 0.3 * std::cos(a)};
    m->scale = {0.6, 0.5, 0.5};
  }
}

void BM_RunnerViewRender(benchmark::State& state) {
  World w;
  if (!w.ctx) {
    state.SkipWithError("no GL context");
    return;
  }
  add_runner_model(w);
  w.render();
  // glFinish() waits until the GPU work is done, so none of the first frame's work spills into the
  // first timed iteration.
  glFinish();
  for (auto _ : state) {
    w.render();
    glFinish();  // include the rasteriser's time
  }
  state.counters["draw_calls"] = w.backend->renderer().last_stats().draw_calls;
  state.counters["triangles"] = static_cast<double>(w.backend->renderer().last_stats().triangles);
}
BENCHMARK(BM_RunnerViewRender)->Unit(benchmark::kMillisecond);

void BM_RunnerViewCpuSubmit(benchmark::State& state) {
  World w;
  if (!w.ctx) {
    state.SkipWithError("no GL context");
    return;
  }
  add_runner_model(w);
  w.render();
  glFinish();
  for (auto _ : state) {
    w.render();  // scene walk and GL submission only
    state.PauseTiming();
    // The wait is untimed but still needed: without it, queued frames would pile up and a later
    // render could stall on them.
    glFinish();
    state.ResumeTiming();
  }
  state.counters["draw_calls"] = w.backend->renderer().last_stats().draw_calls;
}
BENCHMARK(BM_RunnerViewCpuSubmit)->Unit(benchmark::kMicrosecond);

void BM_RunnerViewCollectScene(benchmark::State& state) {
  World w;
  if (!w.ctx) {
    state.SkipWithError("no GL context");
    return;
  }
  add_runner_model(w);
  // Nothing is drawn here; the result goes to DoNotOptimize so the compiler cannot drop the call.
  for (auto _ : state) benchmark::DoNotOptimize(w.vp->collect_scene());
}
BENCHMARK(BM_RunnerViewCollectScene)->Unit(benchmark::kMicrosecond);

void BM_MultiMesh420(benchmark::State& state) {
  World w;
  if (!w.ctx) {
    state.SkipWithError("no GL context");
    return;
  }
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = PrimitiveCache::shared().cylinder(0, 0.035, 0.2, 3);
  mm->use_colors = true;
  mm->resize(420);
  for (int i = 0; i < 420; ++i) {
    // Integer division gives 20 rows of 21 instances. Instance 50 is in column 8 of row 2, at x =
    // 8 * 0.15 - 1.5 = -0.3 and y = 0.3.
    mm->transforms[i] = Transform3D::translation({(i % 21) * 0.15 - 1.5, (i / 21) * 0.15, 0});
    mm->colors[i] = Color(0.3, 0.7, 0.25);
  }
  auto* inst = w.vp->make_child<MultiMeshInstance3D>("grass");
  inst->multimesh = mm;
  w.render();
  glFinish();
  for (auto _ : state) {
    w.render();
    glFinish();
  }
  state.counters["draw_calls"] = w.backend->renderer().last_stats().draw_calls;
  state.counters["instances"] = 420;
}
BENCHMARK(BM_MultiMesh420)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
