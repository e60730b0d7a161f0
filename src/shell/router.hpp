#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/future.hpp"
#include "engine/core/node.hpp"
#include "engine/core/task.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/io/json.hpp"
#include "src/shell/app_host_api.hpp"
#include "src/shell/screen_contract.hpp"
#include "src/services/screen_router.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

/// One back-stack entry: a screen name and the parameters it was shown with.
struct RouteEntry {
  std::string name;                              ///< Screen name (a row of SCREENS).
  engine::Json params = engine::Json::object();  ///< Parameters to show it with again.
  /// {"name": …, "params": …}.
  engine::Json to_json() const { return {{"name", name}, {"params", params}}; }
};

/// The global navigation service: one screen at a time inside the host's screen area, every
/// switch covered by the host's wipe, a back stack of where the player came from, and the
/// host's toasts and dialogs passed on. Idle until the host registers.
class Router : public engine::Node, public ScreenRouter {
 public:
  /// Name of the service node under the tree's root.
  static constexpr std::string_view NODE_NAME = ScreenRouter::NODE_NAME;
  /// The only screen names the router accepts.
  static constexpr std::array<std::string_view, 16> SCREENS = {
      "boot",         "lobby",       "settings",    "campaign_map", "campaign_race", "world_map",
      "collection",   "gacha",       "shop",        "prerace",      "modes",         "race",
      "arena_select", "arena_match", "arena_party", "online_arena"};
  /// Entries the back stack keeps (the oldest is dropped beyond it).
  static constexpr size_t STACK_MAX = 12;
  /// Console line printed (followed by the name) when a listed screen has no scene yet.
  static constexpr std::string_view MISSING_SCREEN_LINE = "Router: layar belum tersedia: ";

  /// Makes a fresh screen instance from a screen's scene.
  using ScreenFactory = std::function<std::unique_ptr<engine::Node>()>;
  /// Loads what a screen's scene draws on (its packaged pictures) into their caches; run once,
  /// when the scene is loaded.
  using SceneWarmer = std::function<void()>;

  /// An idle router named NODE_NAME.
  Router();
  /// The service in `tree` (the root's child "Router"), or null.
  static Router* get(const engine::SceneTree& tree);
  /// True when `name` is a row of SCREENS.
  static bool is_screen(std::string_view name);

  /// Makes the packaged scene of a screen known (the subsystem that builds the screen calls it
  /// at start-up), with what loading it warms. Names outside SCREENS are refused.
  bool register_scene(std::string_view name, ScreenFactory factory, SceneWarmer warm = {});
  /// Loads a screen's scene into the cache, running its warmer the first time (the boot
  /// warm-up); false when it has none.
  bool preload(std::string_view name);
  /// True once the scene of `name` is in the cache.
  bool scene_loaded(std::string_view name) const { return _cache.count(std::string(name)) > 0; }

  /// Stores the host; before this, go, replace, back, toast and confirm do nothing.
  void register_app(AppHostApi& host);
  /// The registered host, or null (also once it was freed).
  AppHostApi* app() const;

  /// Switches to `name`: pushes the screen on show (never "boot"; at most STACK_MAX entries),
  /// fades out, frees it, creates the new one, calls its setup and fades in. A request made
  /// during a switch waits in one slot (the latest wins). Unknown names are ignored.
  void go(std::string_view name, engine::Json params = engine::Json::object(),
          bool push = true) override;
  /// go that can be awaited: resolves when the switch ended, or at once when the request was
  /// ignored or queued.
  engine::Future<void> go_awaited(std::string_view name,
                                  engine::Json params = engine::Json::object(), bool push = true);
  /// go without pushing the screen being left.
  void replace(std::string_view name, engine::Json params = engine::Json::object());
  void return_to(std::string_view name) override;
  /// The back action: top dialog, then the screen's handle_back, then the stack, then the lobby
  /// (and on the lobby the quit confirmation). Dropped while busy.
  void back();
  /// Passes a toast to the host.
  void toast(std::string_view text, std::string_view kind = "info");
  /// Passes a confirmation dialog to the host.
  void confirm(std::string_view title, std::string_view body, std::string_view ok_text,
               std::function<void()> on_ok, std::string_view cancel_text = "Batal",
               std::string_view ok_variation = "PrimaryButton");

  /// The screen on show, or null.
  engine::Node* current() const override { return _current.get(); }
  /// The screen on show as a screen contract, or null.
  ScreenContract* current_contract() const;
  /// Name of the screen on show ("" before the first switch).
  std::string current_name() const override { return _current_name; }
  /// The parameters of the screen on show: the very object the screen holds as params.
  engine::Json& current_params() { return *_current_params; }
  /// The back stack, oldest first (other parts may edit it).
  std::vector<RouteEntry>& stack() { return _stack; }
  /// True from the start of a switch until its fade-in ended.
  bool busy() const override { return _busy; }
  /// True while a request waits for the running switch.
  bool has_queued() const { return _queued.has_value(); }
  /// True from the start of a switch away from `screen` until it is gone: the screen's own
  /// remaining work should stop.
  bool leaving(const engine::Node* screen) const;
  /// The polled device state each new screen gets through use_input (null: none).
  engine::Input* input = nullptr;

 private:
  struct Request {
    std::string name;
    engine::Json params;
    bool push = true;
  };
  enum class Start { Started, Queued, Ignored };

  Start _request(const std::string& name, engine::Json params, bool push,
                 engine::Completion<void> done);
  const ScreenFactory* _scene(const std::string& name);
  engine::Task _switch(std::string name, engine::Json params, engine::Completion<void> done);
  void _bury(engine::Node* screen);

  struct Scene {
    ScreenFactory make;
    SceneWarmer warm;
  };

  std::map<std::string, Scene, std::less<>> _scenes;
  std::map<std::string, ScreenFactory, std::less<>> _cache;
  AppHostApi* _app = nullptr;
  engine::WeakRef<engine::Node> _app_node;
  engine::WeakRef<engine::Node> _current;
  engine::WeakRef<engine::Node> _leaving;
  std::string _current_name;
  std::shared_ptr<engine::Json> _current_params =
      std::make_shared<engine::Json>(engine::Json::object());
  std::vector<RouteEntry> _stack;
  std::optional<Request> _queued;
  std::vector<std::unique_ptr<engine::Node>> _graveyard;
  bool _busy = false;
};

}  // namespace tumblo
