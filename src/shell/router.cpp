/*
 * Turns navigation requests into screen switches that run one at a time. Requests from go,
 * return_to and back meet in _request, which ignores, queues or starts them; a started one runs as
 * the coroutine _switch, which waits for the host's wipe on both sides of the exchange. _busy
 * guards that whole span, and the end of a switch sends out the waiting request. Screens belong to
 * the tree, so the router holds them by weak reference, except the removed ones it keeps briefly
 * in _graveyard.
 */
#include "src/shell/router.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"

namespace tumblo {

Router::Router() : engine::Node(std::string(NODE_NAME)) {
  process_mode = engine::ProcessMode::Always;
}

Router* Router::get(const engine::SceneTree& tree) {
  for (const auto& c : tree.root()->children())
    if (c->name() == NODE_NAME)
      if (auto* r = dynamic_cast<Router*>(c.get())) return r;
  return nullptr;
}

bool Router::is_screen(std::string_view name) {
  return std::find(SCREENS.begin(), SCREENS.end(), name) != SCREENS.end();
}

bool Router::register_scene(std::string_view name, ScreenFactory factory, SceneWarmer warm) {
  // An empty factory is refused as well. Registering a name again replaces its scene, and dropping
  // the cached factory makes the next _scene call run the new warmer.
  if (!is_screen(name) || !factory) return false;
  _scenes[std::string(name)] = Scene{std::move(factory), std::move(warm)};
  _cache.erase(std::string(name));
  return true;
}

// Moves a scene from registered to cached on first use, so the warmer runs once per registration.
// The pointer stays good while other names are added, since map nodes do not move, but not after
// register_scene erases this name.
const Router::ScreenFactory* Router::_scene(const std::string& name) {
  if (auto it = _cache.find(name); it != _cache.end()) return &it->second;
  auto src = _scenes.find(name);
  if (src == _scenes.end()) return nullptr;
  if (src->second.warm) src->second.warm();
  return &_cache.emplace(name, src->second.make).first->second;
}

bool Router::preload(std::string_view name) {
  return _scene(std::string(name)) != nullptr;
}

void Router::register_app(AppHostApi& host) {
  _app = &host;
  _app_node = engine::WeakRef<engine::Node>(host.host_node());
}

AppHostApi* Router::app() const {
  // _app is a raw pointer and may dangle once the host node is freed, so the weak reference
  // decides whether it may be used.
  return _app && _app_node.valid() ? _app : nullptr;
}

bool Router::leaving(const engine::Node* screen) const {
  return _busy && screen && _leaving.get() == screen;
}

ScreenContract* Router::current_contract() const {
  return dynamic_cast<ScreenContract*>(_current.get());
}

void Router::go(std::string_view name, engine::Json params, bool push) {
  (void)go_awaited(name, std::move(params), push);
}

engine::Future<void> Router::go_awaited(std::string_view name, engine::Json params, bool push) {
  engine::Completion<void> done;
  engine::Future<void> f = done.future();
  // A started switch resolves the completion itself at its end; in the other cases nobody else
  // would, and the caller would wait forever.
  if (_request(std::string(name), std::move(params), push, done) != Start::Started) done.resolve();
  return f;
}

void Router::replace(std::string_view name, engine::Json params) {
  go(name, std::move(params), false);
}

void Router::return_to(std::string_view name) {
  // Only the top entry counts: with lobby, shop on the stack, returning to "shop" pops it, while
  // returning to "lobby" leaves both entries and switches without a push.
  if (_stack.empty() || _stack.back().name != name) {
    go(name, engine::Json::object(), false);
    return;
  }
  RouteEntry entry = std::move(_stack.back());
  _stack.pop_back();
  engine::Completion<void> done;
  const Start s = _request(entry.name, entry.params, false, done);
  if (s != Start::Started) done.resolve();
  // A screen that cannot be shown keeps its entry; a queued return takes it with it.
  if (s == Start::Ignored) _stack.push_back(std::move(entry));
}

Router::Start Router::_request(const std::string& name, engine::Json params, bool push,
                               engine::Completion<void> done) {
  if (!app() || !is_screen(name)) return Start::Ignored;
  if (!params.is_object()) params = engine::Json::object();
  // This comes before the scene check, so a queued name without a scene is noticed only when its
  // turn comes. What gets pushed is also decided then, from the screen on show at that time.
  if (_busy) {
    _queued = Request{name, std::move(params), push};
    return Start::Queued;
  }
  // A listed screen whose subsystem has not registered its scene: stay where we are.
  if (!_scene(name)) {
    engine::print_line(std::string(MISSING_SCREEN_LINE) + name);
    return Start::Ignored;
  }
  // Must happen before _switch replaces the current name and parameters. The parameters are copied
  // as they are now, including changes the screen made to them; a 13th entry drops the first.
  if (push && !_current_name.empty() && _current_name != "boot") {
    _stack.push_back(RouteEntry{_current_name, *_current_params});
    if (_stack.size() > STACK_MAX) _stack.erase(_stack.begin());
  }
  _busy = true;
  _leaving = _current;
  start(_switch(name, std::move(params), std::move(done)));
  return Start::Started;
}

void Router::_bury(engine::Node* screen) {
  engine::Node* parent = screen->parent();
  if (!parent) return;
  std::unique_ptr<engine::Node> owned = parent->remove_child(screen);
  if (!owned) return;
  // The old screen may still be running the code that asked for this switch; it dies with the
  // frame's deferred calls.
  _graveyard.push_back(std::move(owned));
  // Only the first burial schedules the clearing; a second one before it runs finds size 2 and is
  // freed by the same call.
  if (_graveyard.size() == 1) call_deferred([this] { _graveyard.clear(); });
}

engine::Task Router::_switch(std::string name, engine::Json params, engine::Completion<void> done) {
  _busy = true;
  if (AppHostApi* host = app()) co_await host->fade_out();
  if (engine::Node* old = _current.get()) _bury(old);
  _current.reset();

  // The host is looked up again after each wait, because it may have been freed during the fade.
  AppHostApi* host = app();
  const ScreenFactory* factory = _scene(name);
  std::unique_ptr<engine::Node> screen = factory ? (*factory)() : nullptr;
  if (screen && host && host->screen_host()) {
    auto shared = std::make_shared<engine::Json>(std::move(params));
    if (auto* contract = dynamic_cast<ScreenContract*>(screen.get())) {
      contract->setup(*shared);
      contract->use_input(input);
      // Takes over the object the screen holds after setup, so current_params and the screen keep
      // editing the same one.
      shared = contract->params_ptr();
    }
    // Recorded before add_child, which gives the screen away, so code run by adding it already
    // finds the new current screen.
    _current = engine::WeakRef<engine::Node>(screen.get());
    _current_name = name;
    _current_params = std::move(shared);
    host->screen_host()->add_child(std::move(screen));
  } else {
    engine::print_line(std::string(MISSING_SCREEN_LINE) + name);
  }

  if ((host = app())) co_await host->fade_in();
  // Has to be cleared before the queued request goes out, or _request would only queue it again.
  // The slot is emptied first too, so a request that arrives during go is not wiped.
  _busy = false;
  _leaving.reset();
  done.resolve();
  if (_queued) {
    Request next = std::move(*_queued);
    _queued.reset();
    go(next.name, std::move(next.params), next.push);
  }
}

void Router::back() {
  AppHostApi* host = app();
  if (_busy || !host) return;
  if (host->close_top_dialog()) return;
  if (ScreenContract* sc = current_contract(); sc && sc->handle_back()) return;
  if (_stack.empty()) {
    if (_current_name == "lobby")
      host->confirm_quit();
    else
      go("lobby", engine::Json::object(), false);
    return;
  }
  RouteEntry entry = std::move(_stack.back());
  _stack.pop_back();
  engine::Completion<void> done;
  // Passes false so that the screen being left is not stacked; otherwise repeated back actions
  // would swap between two screens. The parameters are passed as a copy, which leaves the entry
  // whole for putting back.
  if (_request(entry.name, entry.params, false, done) != Start::Started) {
    // Keep the entry when its screen cannot be shown (its scene is not there yet).
    _stack.push_back(std::move(entry));
    done.resolve();
  }
}

void Router::toast(std::string_view text, std::string_view kind) {
  if (AppHostApi* host = app()) host->toast(text, kind);
}

void Router::confirm(std::string_view title, std::string_view body, std::string_view ok_text,
                     std::function<void()> on_ok, std::string_view cancel_text,
                     std::string_view ok_variation) {
  if (AppHostApi* host = app())
    host->confirm(title, body, ok_text, std::move(on_ok), cancel_text, ok_variation);
}

}  // namespace tumblo
