// CPU time of the world art: painting a bake's layers, a baked backdrop's frame, a kit run frame
// of world 1 stage 7, kit loading; and the GL bake and preview on this machine's driver.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/canvas/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/canvas_batcher.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/world_art/kit_backdrop.hpp"
#include "src/world_art/kit_dressing.hpp"
#include "src/world_art/kit_fx.hpp"
#include "src/world_art/world_backdrop.hpp"
#include "src/world_art/world_kit.hpp"

namespace {

using engine::Vec2;
using namespace tumblo;
// Seconds in one 60 Hz frame. The loops that also move the camera 6 units per pass therefore
// scroll at 360 units a second.
constexpr double STEP_ONE = 1.0 / 60;

// The final 0 tells setenv not to overwrite, so a TUMBLO_ASSET_DIR already in the environment wins
// over the built-in path. The kit benchmarks call this first, before they look up a kit or resolve
// an asset path.
void use_build_assets() { ::setenv("TUMBLO_ASSET_DIR", TUMBLO_BENCH_ASSETS, 0); }

// Every baked layer painted for a bake: the sky once, each tiled layer at three offsets.
void BM_BakePaint(benchmark::State& state) {
  BackdropPainter p;
  p.set_world(static_cast<int>(state.range(0)));
  // The lists live inside the loop, so geometry from one pass never piles up in the next.
  for (auto _ : state) {
    // One list per layer, as each layer's bake canvas has its own.
    engine::DrawList sky, clouds, far, landmark, mid, props;
    p.paint_sky(sky, 0);
    // The offsets lie 1920 apart, the width BM_BakedFrame gives a tiled layer's texture, so each
    // of these lists ends up with three side-by-side copies: left, centre and right.
    for (double o : {-1920.0, 0.0, 1920.0}) {
      p.paint_clouds(clouds, o);
      p.paint_far(far, o);
      p.paint_landmark(landmark, o);
      p.paint_mid(mid, o);
      p.paint_props(props, o);
    }
    benchmark::DoNotOptimize(props.vertices().data());
  }
}
BENCHMARK(BM_BakePaint)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

// A backdrop whose six layers hold textures (as after the bake), with water and 46 particles:
// the per-frame step, the overlays' redraws and batching, no GL.
void BM_BakedFrame(benchmark::State& state) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* vp = tree.root()->make_child<engine::GuiViewport>("Gui");
  vp->set_size(Vec2(1280, 720));
  auto made = std::make_unique<WorldBackdrop>();
  // Baking is switched off before the node joins the tree, because the layers get their textures
  // by hand below and nothing here renders to GL.
  made->setup(7).bake = false;
  made->quality = 2;
  auto* b = vp->add_child(std::move(made));
  tree.advance(STEP_ONE);
  for (BackdropLayer* l : b->layers())
    if (l->bakeable) {
      l->tex = engine::Texture::from_image(engine::Image(l->tiled ? 1920 : 2048, 200));
      l->tex_y = 500;
      // One frame has already run without the texture, so the layer has to be drawn again to show
      // it.
      l->queue_redraw();
    }
  engine::CanvasFrame frame;
  double x = 0;
  for (auto _ : state) {
    // The camera moves on every pass, so no frame repeats the view of the one before.
    x += 6;
    b->set_camera(Vec2(x, 0));
    tree.advance(STEP_ONE);
    vp->build_frame(frame);
  }
  state.counters["draw_calls"] = static_cast<double>(frame.calls.size());
  state.counters["particles"] = static_cast<double>(b->particles().size());
}

BENCHMARK(BM_BakedFrame)->Unit(benchmark::kMicrosecond);

// World 1 stage 7: falls, 22 flies, stars, two prop rows, the foreground strip, 40 tiles (10
// moving), 30 coins, dressing and 90 kit bits; the CPU of every draw list and the batching.
class KitLevelPieces : public engine::Node2D {
 public:
  // Must be set before the first frame: draw() uses it without a null check.
  std::shared_ptr<const WorldKit> kit;
  double t = 0;
  void process(double dt) override {
    t += dt;
    // Tiles and coins are drawn from t, so each step asks for a redraw; this also puts the full
    // cost of draw() into each measured frame.
    queue_redraw();
  }
  void draw() override {
    engine::DrawList& dl = canvas();
    for (int i = 0; i < 40; ++i) {
      // Eight columns by five rows, all with origins inside the 1280 × 720 view: i = 13 is column
      // 5, row 1, at (860, 360).
      dl.set_transform(Vec2(60 + 160 * (i % 8), 300 + 60 * (i / 8)), 0, Vec2(0.5, 0.5));
      KitTile tile;
      tile.span = 200;
      tile.order = i;
      tile.motion = i % 4 == 0 ? 40 : 0;
      tile.t = t;
      kit->draw_platform(dl, tile);
      if (i < 30) kit->draw_coin(dl, t, i);
    }
  }
};

void BM_KitRunFrame(benchmark::State& state) {
  use_build_assets();
  // A null kit has to end the run here, since the nodes below are all set up with it.
  auto kit = WorldKit::for_world(1);
  if (!kit) {
    state.SkipWithError("no world 1 kit");
    return;
  }
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* vp = tree.root()->make_child<engine::GuiViewport>("Gui");
  vp->set_size(Vec2(1280, 720));
  // Nodes are added from back to front: backdrop, tiles and coins, dressing, bits, then the
  // foreground strip.
  auto mback = std::make_unique<KitBackdrop>();
  mback->setup(kit, 7);
  auto* back = vp->add_child(std::move(mback));
  auto* pieces = vp->make_child<KitLevelPieces>();
  pieces->kit = kit;
  KitDressing::Level level;
  // Platforms start 200 apart, so the last is at x = 7800 and finish_x lies 100 beyond it. Every
  // fourth one is flagged, matching the tiles that get motion in KitLevelPieces.
  for (int i = 0; i < 40; ++i) level.platforms.push_back({Vec2(200.0 * i, 500), 220, i % 4 == 0, ""});
  level.finish_x = 7900;
  auto mdress = std::make_unique<KitDressing>();
  mdress->setup(level, kit, 7);
  auto* dressing = vp->add_child(std::move(mdress));
  auto* fx = vp->make_child<KitFx>();
  fx->setup(kit);
  auto mfront = std::make_unique<KitBackdrop>();
  mfront->setup(kit, 7, true);
  auto* front = vp->add_child(std::move(mfront));
  tree.advance(STEP_ONE);
  engine::CanvasFrame frame;
  double x = 0;
  for (auto _ : state) {
    x += 6;
    back->set_camera(Vec2(x, 0));
    front->set_camera(Vec2(x, 0));
    dressing->set_view(x, 320);
    while (fx->bits().size() < KitFx::MAX_BITS) fx->spawn(Vec2(x, 400), FeedbackEvent::CLEAR, 2, false);
    // The bits have just been topped up to MAX_BITS, so each tick steps a full set however many
    // ended in the previous frame. The top-up is timed too.
    tree.advance(STEP_ONE);
    vp->build_frame(frame);
  }
  state.counters["draw_calls"] = static_cast<double>(frame.calls.size());
  state.counters["flies"] = static_cast<double>(back->flies().size());
}
BENCHMARK(BM_KitRunFrame)->Unit(benchmark::kMicrosecond);

// Manifest read, parse and validation (the pictures' headers), then every picture's first load.
void BM_KitManifest(benchmark::State& state) {
  use_build_assets();
  const std::string path = engine::asset_path(WorldKit::path_for(1));
  for (auto _ : state) {
    auto text = engine::read_file(path);
    auto json = engine::parse_json(*text);
    // The parsed JSON can be moved away because each pass reads and parses the file again.
    auto kit = WorldKit::from_manifest(1, std::move(*json));
    benchmark::DoNotOptimize(kit.get());
  }
}
BENCHMARK(BM_KitManifest)->Unit(benchmark::kMicrosecond);

void BM_KitFirstPictureLoad(benchmark::State& state) {
  use_build_assets();
  const std::string path = engine::asset_path(WorldKit::path_for(1));
  const auto json = *engine::parse_json(*engine::read_file(path));
  for (auto _ : state) {
    // A new kit is made in each pass, so its construction is timed along with the picture loads.
    auto kit = WorldKit::from_manifest(1, json);
    int n = 0;
    // Visits arrays and object values recursively, through a std::function so that the lambda can
    // call itself. n counts mentions that loaded, not distinct files: a picture named twice adds
    // 2, and one for which tx() gives a null result adds nothing.
    std::function<void(const engine::Json&)> walk = [&](const engine::Json& v) {
      if (v.is_string() && v.get<std::string>().ends_with(".png")) n += kit->tx(v.get<std::string>()) ? 1 : 0;
      if (v.is_structured())
        for (const auto& c : v) walk(c);
    };
    walk(json);
    state.counters["pictures"] = n;
  }
}
BENCHMARK(BM_KitFirstPictureLoad)->Unit(benchmark::kMillisecond);

// The GL side on this machine: the whole layer bake of world 5 and one 1280 × 720 preview.
struct GlShot {
  engine::SceneTree tree;
  engine::GuiViewport* vp;
  // Null when no off-screen context can be made. Callers must check it before frame(), which
  // dereferences it.
  std::unique_ptr<engine::GlRenderDevice> device;
  GlShot() {
    tree.use_fake_clock();
    vp = tree.root()->make_child<engine::GuiViewport>("Gui");
    vp->set_size(Vec2(1280, 720));
    device = engine::GlRenderDevice::create_offscreen(1280, 720);
  }
  void frame() {
    tree.advance(STEP_ONE);
    vp->render(*device);
  }
};

void BM_GlWholeBake(benchmark::State& state) {
  GlShot shot;
  if (!shot.device) {
    state.SkipWithError("no off-screen GL");
    return;
  }
  for (auto _ : state) {
    auto made = std::make_unique<WorldBackdrop>();
    made->setup(5);
    auto* b = shot.vp->add_child(std::move(made));
    int frames = 0;
    // The bake advances as frames are rendered. The cap of 100 stops the loop if the six layers
    // never complete, so a "frames" counter of 100 can mean an unfinished bake.
    while (b->baked_layers() < 6 && frames < 100) {
      shot.frame();
      ++frames;
    }
    state.counters["frames"] = frames;
    // Freed within the pass so that the next one has a single backdrop in the viewport.
    b->free_now();
  }
}
BENCHMARK(BM_GlWholeBake)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GlPreview(benchmark::State& state) {
  GlShot shot;
  if (!shot.device) {
    state.SkipWithError("no off-screen GL");
    return;
  }
  auto* host = shot.vp->make_child<engine::Control>("Host");
  int world = 0;
  for (auto _ : state) {
    // Emptied in each pass so that a preview kept from an earlier one can't answer the request.
    WorldBackdrop::clear_cache();
    bool done = false;
    struct Run {
      // A static function rather than a capturing lambda: its parameters are stored in the
      // coroutine's own frame and remain valid across the co_await, while captures would belong to
      // the lambda object.
      static engine::Task go(engine::Control* h, int w, bool* fin) {
        auto tex = co_await WorldBackdrop::bake_preview(*h, w, Vec2(1280, 720), 1100);
        *fin = tex != nullptr;
      }
    };
    // Worlds cycle from 1 to 30; the five passes registered below use 1 to 5.
    host->start(Run::go(host, 1 + (world++ % 30), &done));
    // Rendering frames lets the waiting bake go on. done turns true only for a non-null texture,
    // so a failed preview runs all 20 frames.
    for (int i = 0; i < 20 && !done; ++i) shot.frame();
  }
}
BENCHMARK(BM_GlPreview)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
