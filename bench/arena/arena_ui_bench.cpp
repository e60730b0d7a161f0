// Local arena screens: the HUD's frame command list, building the selection screen and one live
// preview picture (map build and three drawn frames).

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/app/app_host.hpp"
#include "src/app/game_main.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/ui/arena_match_hud.hpp"
#include "src/arena/ui/arena_select_screen.hpp"
#include "src/ui/theme_builder.hpp"

namespace {

using namespace tumblo::arena;

void load_packaged() {
  ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
  ArenaData::set_arenas(load_arena_maps(engine::data_path(ArenaData::ARENAS_PATH)));
  ArenaData::set_user_args(engine::Args({"--arena-save=/dev/shm/tumblo_arena_ui_bench.json"}));
  ArenaData::progress_file().set_path("/dev/shm/tumblo_arena_ui_bench.json");
}

// The HUD over a race match in play with three abilities cooling down: one frame's commands
// (its own pads, arcs and numbers, and the batch of its labels and panels).
void BM_HudFrame(benchmark::State& st) {
  load_packaged();
  ArenaData::rng().seed(1);
  ArenaData::new_session({"jungle_dash"});
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* gui = tree.root()->make_child<engine::GuiViewport>("Gui");
  gui->set_size(engine::Vec2(1280, 720));
  gui->set_theme(tumblo::ThemeBuilder::build());
  ArenaManager m;
  m.setup({{"arena", "jungle_dash"}});
  m.build(0);
  m.state = MatchState::PLAY;
  m.player->abilities.use("kick");
  m.player->abilities.use("dash");
  m.player->abilities.use("banana");
  auto h = std::make_unique<ArenaMatchHud>();
  h->manager = &m;
  ArenaMatchHud* hud = gui->add_child(std::move(h));
  tree.iteration(1.0 / 60);
  engine::CanvasFrame frame;
  for (auto _ : st) {
    hud->queue_redraw();
    benchmark::DoNotOptimize(hud->draw_list().vertices().size());
    gui->build_frame(frame);
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

// Building the selection screen with the six packaged cards in the program's shell, laid out.
void BM_BuildSelectScreen(benchmark::State& st) {
  load_packaged();
  engine::SceneTree tree;
  tree.use_fake_clock();
  tumblo::create_services(tree, engine::Args({"--save-path=/dev/shm/tumblo_arena_ui_bench_progress.json"}));
  auto* host = tumblo::install_main_scene(tree, engine::Args(), true, engine::Vec2(1600, 720));
  auto* gui = dynamic_cast<engine::GuiViewport*>(host->parent());
  for (auto _ : st) {
    auto* s = gui->add_child(std::make_unique<ArenaSelectScreen>());
    tree.iteration(1.0 / 60);
    gui->update_layout();
    benchmark::DoNotOptimize(s->cards().size());
    st.PauseTiming();
    s->queue_free();
    tree.iteration(1.0 / 60);
    st.ResumeTiming();
  }
}
BENCHMARK(BM_BuildSelectScreen)->Unit(benchmark::kMillisecond);

// One live picture: a preview match built in a 960 × 540 view and three frames drawn (llvmpipe
// off screen). CPU time is this thread's; real time includes llvmpipe's worker threads.
void BM_PreviewPicture(benchmark::State& st) {
  load_packaged();
  auto device = engine::GlRenderDevice::create_offscreen(960, 540);
  if (!device) {
    st.SkipWithError("no GL context");
    return;
  }
  engine::SceneTree tree;
  tree.use_fake_clock();
  for (auto _ : st) {
    auto* vp = tree.root()->make_child<engine::CanvasViewport>("Preview");
    vp->set_size(engine::Vec2(960, 540));
    auto m = std::make_unique<ArenaManager>();
    m->setup({{"arena", "jungle_dash"}, {"preview", true}});
    m->view_size = engine::Vec2(960, 540);
    vp->add_child(std::move(m));
    for (int i = 0; i < ArenaSelectScreen::PREVIEW_FRAMES; ++i) {
      tree.iteration(1.0 / 60);
      vp->render(*device, true);
    }
    benchmark::DoNotOptimize(vp->texture().get());
    vp->queue_free();
    tree.iteration(1.0 / 60);
  }
}
BENCHMARK(BM_PreviewPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
