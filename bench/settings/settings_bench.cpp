// Settings reads that many pieces make every frame (plain getters, derived switches) and the
// graphics queries, which recompute the preset in force on every call; and one frame of the
// service's own per-frame work on the lobby.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/core/args.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "src/services/game_state.hpp"
#include "src/services/screen_router.hpp"
#include "src/services/settings.hpp"

namespace {

class LobbyRouter final : public engine::Node, public tumblo::ScreenRouter {
 public:
  LobbyRouter() : engine::Node("Router") { _screen = make_child<engine::Node>("lobby"); }
  engine::Node* current() const override { return _screen; }
  std::string current_name() const override { return "lobby"; }
  bool busy() const override { return false; }
  void go(std::string_view, engine::Json, bool) override {}

 private:
  engine::Node* _screen;
};

// A tree with GameState on a fresh record (in a throw-away folder), Settings on a desktop at
// 60 Hz with "high" requested, and a router on the lobby.
struct World {
  std::string dir = "/tmp/tumblo-settings-bench-" + std::to_string(::getpid());
  engine::SceneTree tree;
  tumblo::Settings* settings = nullptr;
  World() {
    engine::make_dirs(dir);
    auto& clock = tree.use_fake_clock();
    tree.root()->add_child(std::make_unique<tumblo::GameState>(
        engine::Args({"--save-path=" + dir + "/progress.json"}), clock));
    settings = tree.root()->add_child(std::make_unique<tumblo::Settings>());
    tree.root()->add_child(std::make_unique<LobbyRouter>());
    settings->s()["graphics_quality"] = "high";
    settings->s()["show_fps"] = true;
  }
  ~World() { engine::remove_dir(dir); }
};

World& world() {
  static World w;
  return w;
}

#define SETTINGS_BENCH(name, expr)                       \
  void name(benchmark::State& state) {                   \
    tumblo::Settings& s = *world().settings;             \
    for (auto _ : state) benchmark::DoNotOptimize(expr); \
  }                                                      \
  BENCHMARK(name)

SETTINGS_BENCH(BM_GetValueBool, s.get_value("music"));
SETTINGS_BENCH(BM_GetValueMissing, s.get_value("nope", 3));
SETTINGS_BENCH(BM_GetValueText, s.get_value("graphics_quality"));
SETTINGS_BENCH(BM_ReducedMotion, s.reduced_motion());
SETTINGS_BENCH(BM_CameraShakeOn, s.camera_shake_on());
SETTINGS_BENCH(BM_VibrationOn, s.vibration_on());
SETTINGS_BENCH(BM_ButtonScale, s.button_scale());
SETTINGS_BENCH(BM_ControlMargin, s.control_margin());
SETTINGS_BENCH(BM_Sensitivity, s.sensitivity());
SETTINGS_BENCH(BM_LobbyPalette, s.lobby_palette());
SETTINGS_BENCH(BM_FpsCounterEnabled, s.fps_counter_enabled());

SETTINGS_BENCH(BM_EffectivePreset, s.effective_preset());
SETTINGS_BENCH(BM_QualityTier, s.quality_tier());
SETTINGS_BENCH(BM_TargetFps, s.target_fps());
SETTINGS_BENCH(BM_SupportedFps, s.supported_fps());
SETTINGS_BENCH(BM_GraphicsEffects, s.graphics("graphics_effects"));
SETTINGS_BENCH(BM_ShadowsOn, s.shadows_on());
SETTINGS_BENCH(BM_EffectsLevel, s.effects_level());
SETTINGS_BENCH(BM_PlayerRenderSize, s.player_render_size());
SETTINGS_BENCH(BM_PlayerRenderFps, s.player_render_fps());
SETTINGS_BENCH(BM_EnvironmentGrade, s.environment_grade());
SETTINGS_BENCH(BM_PresetAvailable, s.preset_available("extreme"));
SETTINGS_BENCH(BM_PerformanceSnapshot, s.performance_snapshot());

// One tree frame with Settings' per-frame work (counter, refresh watch, governor) on the lobby.
void BM_FrameWithSettings(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) w.tree.advance(1.0 / 60.0, 1.0 / 60.0);
}
BENCHMARK(BM_FrameWithSettings);

}  // namespace

BENCHMARK_MAIN();
