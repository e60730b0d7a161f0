// CPU time of the level art per frame (steps, throttled redraws and their draw lists, no GL
// driver) over 10 s of scripted play on a 10,000 px level at rich effects and high detail, and
// the one-time draws of the skyline and the ground scenery.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/canvas/canvas_layer.hpp"
#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/image.hpp"
#include "engine/render/gl_render_device.hpp"
#include "src/level/art/ambient_particles.hpp"
#include "src/level/art/art_view.hpp"
#include "src/level/art/classic_backdrop.hpp"
#include "src/level/art/level_parallax.hpp"
#include "src/level/art/level_scenery.hpp"
#include "src/level/art/texture_depot.hpp"
#include "src/level/art/world_art.hpp"

namespace {

using engine::Json;
using engine::Vec2;
using tumblo::LevelData;

// Simulated time, not real time: 600 steps of this length make 10 s of play however fast they run.
constexpr double STEP = 1.0 / 60.0;
constexpr double WIDTH = 10000;

// Ground blocks of 480 px with 120 px gaps and a ledge over every second gap.
LevelData long_level(int world) {
  Json plats = Json::array();
  // Starts run 0, 600 up to 9600, which gives 17 blocks. The last one ends at 10080, a little past
  // the level's width.
  for (double x = 0; x < WIDTH; x += 600) {
    plats.push_back(tumblo::json_rect(x, 600, 480, 200));
    // Odd blocks get the ledge. Block 1 at x = 600 ends at 1080 and the next starts at 1200, so
    // its ledge from 1020 to 1220 covers the gap and overlaps both sides.
    if (static_cast<int>(x / 600) % 2) plats.push_back(tumblo::json_rect(x + 420, 470, 200, 24));
  }
  Json l = {{"world", world}, {"width", WIDTH}, {"platforms", plats}};
  return l;
}

// Every art piece of one world in a tree, fed like the run screen feeds them.
struct ArtRig {
  // The tree owns the nodes. The raw pointers below only borrow them and are valid as long as the
  // tree keeps them.
  engine::SceneTree tree;
  engine::Camera2D* camera = nullptr;
  tumblo::ArtView view;
  bool paused = false;
  tumblo::TextureDepot depot{"Depot"};
  tumblo::ClassicBackdrop* backdrop = nullptr;
  tumblo::LevelParallax* parallax = nullptr;
  tumblo::AmbientParticles* motes = nullptr;
  engine::ParallaxLayer* far = nullptr;
  tumblo::WorldArt::Pit* pit = nullptr;
  tumblo::LevelScenery* scenery = nullptr;
  // The pieces that record draw lists, in the order they are checked for a redraw each frame.
  std::vector<engine::CanvasItem*> items;

  // Stays null unless the rig is built with in_viewport, so only such a rig may be rendered.
  engine::CanvasViewport* viewport = nullptr;

  explicit ArtRig(int world, bool in_viewport = false) {
    LevelData level = long_level(world);
    engine::Node* root = tree.root();
    if (in_viewport) {
      viewport = root->make_child<engine::CanvasViewport>("View");
      viewport->set_size(Vec2(1280, 720));
      root = viewport;
    }
    camera = root->make_child<engine::Camera2D>("Camera");
    camera->zoom = Vec2(2, 2);
    camera->position = Vec2(400, 500);
    // The art pieces get the address of view, and view points at this rig's camera and paused
    // flag. The rig must therefore stay where it was built and not be copied or moved.
    view.camera = camera;
    view.paused = &paused;
    // The key carries the world number, so it must match the world_index given to the backdrop
    // below.
    depot.store("assets/scenery/world_" + std::to_string(world) + ".png",
                engine::Texture::from_image(engine::Image(64, 36, engine::Color(0.4, 0.5, 0.6))));
    auto* layer = root->make_child<engine::CanvasLayer>("Backdrop");
    auto bd = std::make_unique<tumblo::ClassicBackdrop>();
    // Set while the backdrop is still ours, so the depot and world are in place by the time it
    // joins the tree.
    bd->depot = &depot;
    bd->world_index = world;
    backdrop = layer->add_child(std::move(bd));
    auto* world_node = root->make_child<engine::Node2D>("World");
    auto props = std::make_unique<tumblo::LevelParallax>(level);
    props->game = &view;
    parallax = world_node->add_child(std::move(props));
    auto m = std::make_unique<tumblo::AmbientParticles>();
    m->game = &view;
    m->biome = world;
    motes = world_node->add_child(std::move(m));
    far = world_node->add_child(tumblo::WorldArt::make_far(level));
    pit = world_node->add_child(tumblo::WorldArt::make_pit(level, &view));
    scenery = world_node->add_child(std::make_unique<tumblo::LevelScenery>(level));
    // The far layer is not drawn itself; its first child holds the drawing. That child must be a
    // canvas item, because a failed cast gives null and the entries are used without a test.
    items = {backdrop, parallax->art, motes, dynamic_cast<engine::CanvasItem*>(far->get_child(0)),
             pit,      scenery};
    // Every piece records its first full list here, so the frames that follow pay only for the
    // redraws they ask for.
    for (auto* it : items) (void)it->draw_list();
  }

  // One frame of scripted play: the runner's camera runs right and bobs.
  void frame(double t) {
    // At t = 0 the camera is at (400, 500) and at t = 1 near (700, 460). The sine is taken as an
    // absolute value, so the bob only rises from 500 and never dips below it.
    camera->position = Vec2(400 + 300 * t, 500 - 40 * std::abs(std::sin(1.7 * t)));
    // Read after the camera has moved, so both parallax layers and the steps below work with this
    // frame's position.
    const Vec2 centre = camera->view_center(view.size);
    parallax->set_camera_center(centre);
    far->set_camera_center(centre);
    // Held at 0 so the backdrop never gets a negative offset while the camera is near the start.
    backdrop->camera_x = std::max(0.0, camera->position.x - view.size.x / 4);
    backdrop->step(STEP);
    parallax->art->step(STEP);
    motes->step(STEP);
    pit->step(STEP);
    // Pieces that throttle their redraws are skipped in most frames. That makes frame costs
    // uneven, which is why the worst frame is reported beside the mean.
    for (auto* it : items)
      if (it->redraw_pending()) (void)it->draw_list();
  }
};

void BM_ArtFrame(benchmark::State& state) {
  const int world = static_cast<int>(state.range(0));
  double total = 0, worst = 0;
  long frames = 0;
  for (auto _ : state) {
    // A new rig per iteration replays the same 600 frames from t = 0. Building it falls within the
    // library's iteration time but outside the two counters, which start at t0.
    ArtRig rig(world);
    for (int i = 0; i < 600; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      rig.frame(i * STEP);
      double us =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      total += us;
      worst = std::max(worst, us);
      ++frames;
    }
  }
  // Five iterations of 600 frames give 3000 samples per world. The worst value is the highest of
  // them all, not an average of the iterations' peaks.
  state.counters["mean_us"] = total / static_cast<double>(frames);
  state.counters["worst_us"] = worst;
}
// The range is the world index, 0 to 4, so each world gets its own result line.
BENCHMARK(BM_ArtFrame)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same frames drawn by the GL driver off screen (llvmpipe on the build machines), read back.
void BM_ArtFrameGl(benchmark::State& state) {
  // Without a GL context the benchmark ends with an error instead of reporting a time for frames
  // that were not drawn.
  auto device = engine::GlRenderDevice::create_offscreen(1280, 720);
  if (!device) {
    state.SkipWithError("no GL context");
    return;
  }
  ArtRig rig(static_cast<int>(state.range(0)), true);
  rig.camera->make_current();
  // Frames continue across iterations here, as one rig serves them all: 120 iterations are 2 s of
  // play, with the camera going from x = 400 to about 995.
  int i = 0;
  for (auto _ : state) {
    rig.frame(i++ * STEP);
    rig.viewport->render(*device);
    // Reading the pixels back waits for the drawing to finish, so the time covers the rendering
    // and not just the queueing of commands.
    benchmark::DoNotOptimize(rig.viewport->read_back(*device).pixels.data());
  }
}
BENCHMARK(BM_ArtFrameGl)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_SkylineDraw(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh item each time, as one that has already drawn would not show the cost of the first
    // draw.
    tumblo::WorldArt::Far far("Far");
    far.world = static_cast<int>(state.range(0));
    benchmark::DoNotOptimize(far.draw_list().commands().size());
  }
}
BENCHMARK(BM_SkylineDraw)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_SceneryDraw(benchmark::State& state) {
  // The level is built outside the loop, while constructing the scenery from it is timed together
  // with its draw.
  LevelData level = long_level(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    tumblo::LevelScenery s(level);
    benchmark::DoNotOptimize(s.draw_list().commands().size());
  }
}
BENCHMARK(BM_SceneryDraw)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
