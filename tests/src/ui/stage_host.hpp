#pragma once

// A host for the menu widgets' tests: a router's host with no wipe, no dialogs and no friends
// drawer (it counts the asks for one), that makes menu stages with `make` (none when empty).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "src/shell/app_host_api.hpp"
#include "src/shell/router.hpp"
#include "src/ui/menu_stage.hpp"

namespace tumblo::test {

class StageHost : public engine::Node, public AppHostApi, public MenuStageMaker {
 public:
  using Make =
      std::function<std::unique_ptr<MenuStage>(const MenuStageSettings&, const std::string&)>;
  explicit StageHost(Make make = {}) : engine::Node("App"), _make(std::move(make)) {}
  /// A router under the root of `tree` with a new host registered; answers the host.
  static StageHost* install(engine::SceneTree& tree, Make make = {}) {
    auto* router = tree.root()->add_child(std::make_unique<Router>());
    auto* host = tree.root()->add_child(std::make_unique<StageHost>(std::move(make)));
    router->register_app(*host);
    return host;
  }
  /// Stages asked for.
  int asked = 0;
  /// Friends drawers asked to open and to close (it offers none).
  int drawer_opens = 0, drawer_closes = 0;
  engine::Node* open_friends_drawer(engine::Node*, std::string_view) override {
    ++drawer_opens;
    return nullptr;
  }
  bool close_friends_drawer(engine::Node*) override {
    ++drawer_closes;
    return false;
  }
  std::unique_ptr<MenuStage> make_menu_stage(const MenuStageSettings& settings,
                                             const std::string& name) override {
    ++asked;
    return _make ? _make(settings, name) : nullptr;
  }
  engine::Node* host_node() override { return this; }
  engine::Future<void> fade_out() override { return {}; }
  engine::Future<void> fade_in() override { return {}; }
  engine::Node* screen_host() override { return this; }
  engine::Node* dialogs() override { return this; }
  bool close_top_dialog() override { return false; }
  void confirm_quit() override {}
  void toast(std::string_view, std::string_view) override {}
  engine::Node* confirm(std::string_view, std::string_view, std::string_view, std::function<void()>,
                        std::string_view, std::string_view) override {
    return nullptr;
  }
  engine::Node* alert(std::string_view, std::string_view) override { return nullptr; }
  void edit_profile_name() override {}

 private:
  Make _make;
};

}  // namespace tumblo::test
