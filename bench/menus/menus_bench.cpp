// Speed of the menu screens on our CPU (no GL driver): building each screen (create, set up,
// enter the tree, lay out, first draw lists; no fades), a settings rebuild after a change, a
// lobby frame with its backdrop, pulse, bump and a tap burst, and the turning wheel's redraw.
// The first build of every screen warms the glyph atlases and picture caches before timing.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <algorithm>
#include <vector>

#include "engine/core/args.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas_batcher.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/app/app_screens.hpp"
#include "src/app/game_main.hpp"
#include "src/shell/router.hpp"
#include "src/ui/screen_base.hpp"
#include "src/services/settings.hpp"
#include "src/ui/collection_screen.hpp"
#include "src/ui/gacha_screen.hpp"
#include "src/ui/lobby_screen.hpp"
#include "src/ui/menu_stage.hpp"
#include "src/ui/modes_screen.hpp"
#include "src/ui/prerace_screen.hpp"
#include "src/ui/settings_screen.hpp"
#include "src/ui/shop_screen.hpp"
#include "src/ui/spin_wheel.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/world_map_screen.hpp"

namespace {

// The program's services on a fake clock with a 1600 × 720 viewport of the game's theme.
struct Services {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tumblo-menus-bench";
  engine::SceneTree tree;
  engine::GuiViewport* gui = nullptr;
  engine::CanvasFrame frame;
  Services() {
    std::filesystem::create_directories(dir);
    tree.use_fake_clock();
    engine::Args args({"--save-path=" + (dir / "progress.json").string()});
    tumblo::create_services(tree, args);
    gui = tree.root()->make_child<engine::GuiViewport>("Main");
    gui->set_size(engine::Vec2(1600, 720));
    gui->set_theme(tumblo::ThemeBuilder::build());
  }
  ~Services() {
    gui->free_now();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Services& services() {
  static Services s;
  return s;
}

template <class S>
void build_once(Services& s, const engine::Json& params) {
  auto screen = std::make_unique<S>();
  screen->setup(params);
  S* raw = s.gui->add_child(std::move(screen));
  s.gui->update_layout();
  s.gui->build_frame(s.frame);
  raw->free_now();
}

template <class S>
void BM_Build(benchmark::State& state, engine::Json params) {
  Services& s = services();
  build_once<S>(s, params);  // warm glyphs and pictures; the first visit is reported apart
  for (auto _ : state) build_once<S>(s, params);
}

void BM_BuildLobby(benchmark::State& state) {
  BM_Build<tumblo::LobbyScreen>(state, engine::Json::object());
}
BENCHMARK(BM_BuildLobby)->Unit(benchmark::kMillisecond);
void BM_BuildShopEverySkin(benchmark::State& state) {
  BM_Build<tumblo::ShopScreen>(state, engine::Json::object());
}
BENCHMARK(BM_BuildShopEverySkin)->Unit(benchmark::kMillisecond);
void BM_BuildCollection(benchmark::State& state) {
  BM_Build<tumblo::CollectionScreen>(state, engine::Json::object());
}
BENCHMARK(BM_BuildCollection)->Unit(benchmark::kMillisecond);
void BM_BuildSettings(benchmark::State& state) {
  BM_Build<tumblo::SettingsScreen>(state, engine::Json::object());
}
BENCHMARK(BM_BuildSettings)->Unit(benchmark::kMillisecond);
void BM_BuildWorldMap(benchmark::State& state) {
  BM_Build<tumblo::WorldMapScreen>(state, engine::Json::object());
}
BENCHMARK(BM_BuildWorldMap)->Unit(benchmark::kMillisecond);
void BM_BuildPrerace(benchmark::State& state) {
  BM_Build<tumblo::PreraceScreen>(state, engine::Json{{"level", 0}});
}
BENCHMARK(BM_BuildPrerace)->Unit(benchmark::kMillisecond);
void BM_BuildModesActivities(benchmark::State& state) {
  BM_Build<tumblo::ModesScreen>(state, engine::Json{{"tab", "activities"}});
}
BENCHMARK(BM_BuildModesActivities)->Unit(benchmark::kMillisecond);
void BM_BuildGacha(benchmark::State& state) {
  BM_Build<tumblo::GachaScreen>(state, engine::Json::object());
}
BENCHMARK(BM_BuildGacha)->Unit(benchmark::kMillisecond);

// The first visit of the lobby, cold caches included (one iteration).
void BM_LobbyFirstVisit(benchmark::State& state) {
  for (auto _ : state) {
    Services fresh;
    const auto t0 = std::chrono::steady_clock::now();
    build_once<tumblo::LobbyScreen>(fresh, engine::Json::object());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
BENCHMARK(BM_LobbyFirstVisit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SettingsRebuildAfterChange(benchmark::State& state) {
  Services& s = services();
  auto* screen = s.gui->add_child(std::make_unique<tumblo::SettingsScreen>());
  s.gui->update_layout();
  for (auto _ : state) {
    screen->build();
    s.gui->update_layout();
    s.gui->build_frame(s.frame);
  }
  screen->free_now();
}
BENCHMARK(BM_SettingsRebuildAfterChange)->Unit(benchmark::kMillisecond);

// One lobby frame: the tree's step (backdrop, pulse, bump timer, a tap burst every 30 frames),
// layout and draw lists.
void BM_LobbyFrame(benchmark::State& state) {
  Services& s = services();
  auto* lobby = s.gui->add_child(std::make_unique<tumblo::LobbyScreen>());
  s.gui->update_layout();
  int n = 0;
  for (auto _ : state) {
    if (++n % 30 == 0) lobby->stage()->hero_tapped.emit();
    s.tree.advance(1.0 / 60);
    s.gui->update_layout();
    s.gui->build_frame(s.frame);
  }
  lobby->free_now();
}
BENCHMARK(BM_LobbyFrame)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("p99",
                        [](const std::vector<double>& v) {
                          std::vector<double> c = v;
                          std::sort(c.begin(), c.end());
                          return c[static_cast<size_t>(0.99 * (c.size() - 1))];
                        })
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

void BM_WheelRedraw(benchmark::State& state) {
  Services& s = services();
  auto* wheel = s.gui->add_child(std::make_unique<tumblo::SpinWheel>());
  wheel->set_rect(engine::Rect2(0, 0, 520, 520));
  s.gui->update_layout();
  s.gui->build_frame(s.frame);
  double r = 0;
  for (auto _ : state) {
    wheel->set_wheel_rotation(r += 0.05);
    s.gui->build_frame(s.frame);
  }
  wheel->free_now();
}
BENCHMARK(BM_WheelRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
