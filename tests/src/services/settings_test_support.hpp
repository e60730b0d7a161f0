#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/args.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "src/services/display_host.hpp"
#include "src/services/game_state.hpp"
#include "src/services/screen_router.hpp"
#include "src/services/settings.hpp"
#include "tests/engine/io/temp_dir.hpp"

namespace tumblo::testing {

/// A display whose answers the test sets and which records what it was told.
class FakeDisplay final : public DisplayHost {
 public:
  DeviceInfo device{"Linux", false, 8, "AMD Radeon RX 6600", "AMD", "OpenGL 4.6", "x11"};
  double hz = 60.0;
  double fps = 60.0;
  bool focused = true;
  WindowSize size{1280, 720};
  std::vector<int> caps;  // every frame cap set
  std::vector<double> scales;
  std::vector<int> vibrations;
  int low_processor_calls = 0;

  DeviceInfo device_info() const override { return device; }
  double refresh_rate() const override { return hz; }
  double frames_per_second() const override { return fps; }
  bool window_focused() const override { return focused; }
  WindowSize window_size() const override { return size; }
  void set_max_fps(int v) override { caps.push_back(v); }
  void set_low_processor_mode(bool) override { ++low_processor_calls; }
  void set_content_scale(double s) override { scales.push_back(s); }
  void vibrate(int ms) override { vibrations.push_back(ms); }
};

/// A router whose screen, name and busy flag the test sets; go() switches at once unless
/// `hold` is set, and is recorded.
class TestRouter final : public engine::Node, public ScreenRouter {
 public:
  struct Go {
    std::string name;
    engine::Json params;
    bool push;
  };
  TestRouter() : engine::Node("Router") { screen = make_child<engine::Node>("screen"); }
  engine::Node* current() const override { return shown ? screen : nullptr; }
  std::string current_name() const override { return shown ? name : ""; }
  bool busy() const override { return is_busy; }
  void go(std::string_view n, engine::Json params, bool push) override {
    calls.push_back({std::string(n), params, push});
    if (!hold) show(n);
  }
  void show(std::string_view n) {
    shown = true;
    name = std::string(n);
  }
  engine::Node* screen = nullptr;
  std::string name;
  bool shown = false;
  bool is_busy = false;
  bool hold = false;
  std::vector<Go> calls;
};

/// A tree on a fake clock with GameState in a temporary user folder, Settings on a fake
/// display and, optionally, a test router.
struct SettingsWorld {
  engine::testing::TempDir dir;
  engine::SceneTree tree;
  engine::FakeClock* clock = nullptr;
  GameState* gs = nullptr;
  Settings* settings = nullptr;
  FakeDisplay* display = nullptr;
  TestRouter* router = nullptr;
  std::vector<std::string> changes;

  explicit SettingsWorld(bool with_router = true,
                         const std::function<void(FakeDisplay&)>& setup = nullptr) {
    clock = &tree.use_fake_clock();
    clock->set_local_datetime({2024, 5, 10, 13, 45, 7});
    gs = tree.root()->add_child(
        std::make_unique<GameState>(engine::Args({"--save-path=" + progress_path()}), *clock));
    auto fake = std::make_unique<FakeDisplay>();
    display = fake.get();
    if (setup) setup(*fake);
    settings = tree.root()->add_child(std::make_unique<Settings>(std::move(fake)));
    settings->changed.connect([this](std::string key) { changes.push_back(key); });
    if (with_router) router = tree.root()->add_child(std::make_unique<TestRouter>());
  }
  std::string progress_path() const { return dir.file("progress.json"); }
  /// The settings stored in the progress file on disk ({} when absent).
  engine::Json stored_settings() const {
    auto j = engine::read_json(progress_path());
    return j ? engine::obj_of(*j, "settings") : engine::Json::object();
  }
  /// Runs `seconds` of frames of 1/64 s (exact in binary and in microseconds).
  void run(double seconds) { tree.advance(seconds, 1.0 / 64.0); }
};

}  // namespace tumblo::testing
