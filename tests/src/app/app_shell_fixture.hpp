#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/app/app_host.hpp"
#include "src/app/game_main.hpp"
#include "src/shell/router.hpp"
#include "src/services/display_host.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"
#include "tests/engine/io/temp_dir.hpp"

namespace tumblo::test {

// The whole program's tree on a fake clock: the services, the main viewport and the host.
struct AppShell {
  engine::testing::TempDir dir;
  engine::testing::ScopedEnv user_dir{"TUMBLO_USER_DIR", std::nullopt};
  engine::SceneTree tree;
  AppHost* host = nullptr;
  engine::GuiViewport* gui = nullptr;

  // `display` is the platform Settings reads (the headless stand-in when null).
  explicit AppShell(bool headless = true, engine::Vec2 size = {1280, 720},
                    std::vector<std::string> extra = {},
                    std::unique_ptr<DisplayHost> display = nullptr)
      : user_dir("TUMBLO_USER_DIR", dir.path()) {
    tree.use_fake_clock();
    // The first "--save-path=" wins: a test's own path comes before the fixture's.
    std::vector<std::string> a = extra;
    a.push_back("--save-path=" + dir.file("progress.json"));
    engine::Args args(a);
    create_services(tree, args, std::move(display));
    host = install_main_scene(tree, args, headless, size);
    gui = dynamic_cast<engine::GuiViewport*>(host->parent());
  }
  Router& router() { return *Router::get(tree); }
  GameState& game() { return *GameState::get(tree); }
  void run(double seconds) { tree.advance(seconds); }
  void reduce_motion(bool on) {
    if (Settings* s = Settings::get(tree)) s->set_value("motion", !on);
  }
};

}  // namespace tumblo::test
