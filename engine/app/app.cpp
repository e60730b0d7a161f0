/*
 * Hosts the program: it opens an SDL window or runs without one, drives a scene tree frame by
 * frame and turns SDL events into signals and queued input. init comes first; create_render_device
 * and run then work on what it set up. With a tree attached, run_frame calls its iteration, whose
 * input hook pumps SDL and flushes the dispatcher, then runs the frame hooks, presents and sleeps
 * to the cap. A failed window, context or renderer drops the app back to headless through
 * shutdown.
 */
#include "engine/app/app.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/scene_tree.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render/render_device.hpp"

namespace engine {

namespace {

// Longest frame time passed to the tree: a stall (debugger, window drag) is not replayed.
constexpr double MAX_FRAME_SECONDS = 0.25;
constexpr int HEADLESS_DEFAULT_FPS = 60;

int64_t steady_usec() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

App::App()
    : _now_usec(steady_usec),
      _sleep_usec([](int64_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }) {}

// Detaching comes first because the tree's hook and connections capture this object; an attached
// tree must therefore still be alive here.
App::~App() {
  detach();
  shutdown();
}

// SDL reads these when it creates the window and context, so they must be set before
// SDL_CreateWindow.
void App::set_gl_attributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
}

// Returns true on each path, fallbacks included; headless(), fell_back_to_headless() and
// last_error() tell what came of it. Calling it again closes the old window first.
bool App::init(const AppConfig& config) {
  shutdown();
  _config = config;
  _error.clear();
  _fell_back = false;
  // Stays true until the window and any wanted context are ready, so an early return leaves the
  // app headless.
  _headless = true;
  _vsync = config.vsync;
  _max_fps = std::max(0, config.max_fps);
  _quit = false;
  _translator.set_window_size({double(config.width), double(config.height)});
  if (config.headless) return true;

  // Android's back button arrives as the AC_BACK key instead of ending the activity.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    _error = std::string("no display: ") + SDL_GetError();
    _fell_back = true;
    return true;
  }
  _sdl_video = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) _sdl_events = true;

  set_gl_attributes();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
  _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             std::max(1, config.width), std::max(1, config.height), flags);
  if (_window == nullptr) {
    // The SDL error is copied before shutdown, whose own SDL calls could replace it.
    _error = std::string("cannot open a window: ") + SDL_GetError();
    shutdown();
    _fell_back = true;
    return true;
  }
  if (config.gl_context) {
    _gl = SDL_GL_CreateContext(_window);
    if (_gl == nullptr) {
      _error = std::string("cannot create a GL 3.3 core context: ") + SDL_GetError();
      shutdown();
      _fell_back = true;
      return true;
    }
    SDL_GL_MakeCurrent(_window, _gl);
    set_vsync(config.vsync);
  }
  _headless = false;
  update_viewport_transform();
  return true;
}

// Releases controllers, context and window before the subsystems they depend on. Each handle or
// flag is reset as it goes, so a second call finds nothing left to release.
void App::shutdown() {
  _translator.close_controllers();
  if (_gl != nullptr) {
    SDL_GL_MakeCurrent(_window, nullptr);
    SDL_GL_DeleteContext(_gl);
    _gl = nullptr;
  }
  if (_window != nullptr) {
    SDL_DestroyWindow(_window);
    _window = nullptr;
  }
  if (_sdl_events) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    _sdl_events = false;
  }
  if (_sdl_video) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    _sdl_video = false;
  }
  _headless = true;
}

void App::update_viewport_transform() {
  _translator.set_window_size(window_size());
}

void App::set_vsync(bool on) {
  _vsync = on;
  if (SDL_GL_GetCurrentContext() != nullptr) SDL_GL_SetSwapInterval(on ? 1 : 0);
}

std::unique_ptr<RenderDevice> App::create_render_device() {
  // Read before anything can fail: after shutdown window_size() gives the configured size, not the
  // real one.
  Vec2 size = window_size();
  if (!_headless && _window != nullptr) {
    std::unique_ptr<GlRenderDevice> gl = GlRenderDevice::create_for_window(_window, _vsync);
    if (gl) {
      RenderDevice* device = gl.get();
      // The hook keeps a bare pointer while the caller owns the device, so the device must live as
      // long as frames are presented, or the hook must be replaced.
      _present_hook = [device] { device->present(); };
      return gl;
    }
    _error = "cannot start the GL renderer: " + GlRenderDevice::last_error();
    shutdown();
    _fell_back = true;
  }
  _present_hook = nullptr;
  return std::make_unique<NullRenderDevice>(static_cast<int>(size.x), static_cast<int>(size.y));
}

int App::max_fps() const {
  if (_max_fps > 0) return _max_fps;
  return _headless ? HEADLESS_DEFAULT_FPS : 0;
}

void App::set_time_scale(double s) {
  if (_tree != nullptr) _tree->set_time_scale(s);
}

// --- loop ---

void App::attach(SceneTree& tree) {
  detach();
  _tree = &tree;
  tree.set_input_hook([this](double) {
    pump_events();
    _dispatcher.flush();
  });
  _physics_conn = tree.physics_frame.connect([this] { _input.begin_physics_tick(); });
  _process_conn = tree.process_frame.connect([this] { _input.begin_process(); });
}

void App::detach() {
  if (_tree == nullptr) return;
  _tree->set_input_hook(nullptr);
  _physics_conn.disconnect();
  _process_conn.disconnect();
  _tree = nullptr;
}

void App::set_frame_clock(std::function<int64_t()> now_usec,
                          std::function<void(int64_t)> sleep_usec) {
  _now_usec = std::move(now_usec);
  _sleep_usec = std::move(sleep_usec);
  // Times from two clocks cannot be subtracted; -1 makes the next frame report 0 seconds.
  _last_frame_usec = -1;
}

void App::quit(int code) {
  _quit = true;
  _exit_code = code;
}

bool App::quit_requested() const {
  return _quit || (_tree != nullptr && _tree->quit_requested());
}

// The app's own quit code wins over the tree's. The quit flag stays set until the next init, so a
// second run without one returns at once.
int App::run(SceneTree& tree) {
  if (_tree != &tree) attach(tree);
  while (!quit_requested()) run_frame();
  return _quit ? _exit_code : tree.exit_code();
}

void App::run_frame() {
  int64_t start = _now_usec();
  double dt = 0.0;
  if (_last_frame_usec >= 0) {
    // From 1000000 to 1016000 µs gives 0.016 s; a 2 s stall gives 0.25, and a clock that steps
    // back gives 0.
    dt = std::clamp(double(start - _last_frame_usec) / 1e6, 0.0, MAX_FRAME_SECONDS);
  }
  _last_frame_usec = start;

  if (_tree != nullptr) {
    _tree->iteration(dt);
  } else {
    pump_events();
    _dispatcher.flush();
  }
  // The size is read again on each pass, so a hook added by another runs in the same frame; the
  // copy stays valid when push_back moves the vector's storage.
  for (size_t i = 0; i < _frame_hooks.size(); ++i) {
    auto hook = _frame_hooks[i];  // a hook may add hooks
    hook(dt);
  }
  _input.end_frame();
  if (_present_hook) {
    _present_hook();
  } else if (_gl != nullptr && _window != nullptr) {
    SDL_GL_SwapWindow(_window);
  }
  ++_frames;

  // At 60 fps the target is 16666 µs: a frame that took 5000 sleeps 11666, one that took longer
  // than the target does not sleep. The time spent includes presenting, so a vsync wait counts
  // towards it.
  if (int cap = max_fps(); cap > 0) {
    int64_t target = 1000000 / cap;
    int64_t spent = _now_usec() - start;
    if (spent < target) _sleep_usec(target - spent);
  }
}

void App::pump_events() {
  if (!_sdl_video) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev) != 0) handle_sdl_event(ev);
}

void App::handle_sdl_event(const SDL_Event& ev) {
  auto close = [this] {
    // One close per request: SDL sends both a window close and a quit for the last window.
    if (_quit) return;
    close_requested.emit();
    if (quit_on_close) quit(0);
  };
  switch (ev.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      close();
      return;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      // SDL sends two events on the way to the background; the flag turns them into one app_paused
      // and pairs it with one app_resumed.
      if (!_paused_by_system) {
        _paused_by_system = true;
        // Key releases may not reach a background app, so held input would stay pressed.
        _input.release_all();
        app_paused.emit();
      }
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      if (_paused_by_system) {
        _paused_by_system = false;
        app_resumed.emit();
      }
      return;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          close();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focus_gained.emit();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          _input.release_all();
          focus_lost.emit();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          _translator.set_window_size({double(ev.window.data1), double(ev.window.data2)});
          resized.emit(ev.window.data1, ev.window.data2);
          break;
        default:
          break;
      }
      return;
    default:
      break;
  }
  // Key repeats are skipped, so holding the button asks once. The event is not consumed: it goes
  // on to the translator as well.
  if ((ev.type == SDL_KEYDOWN && ev.key.repeat == 0 &&
       ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK)) {
    back_requested.emit();
  }
  _scratch.clear();
  _translator.translate(ev, _scratch);
  for (auto& e : _scratch) _dispatcher.queue(std::move(e));
}

// --- queries ---

Vec2 App::window_size() const {
  if (_window == nullptr) return {double(_config.width), double(_config.height)};
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(_window, &w, &h);
  return {double(w), double(h)};
}

Vec2 App::drawable_size() const {
  if (_window == nullptr) return window_size();
  int w = 0;
  int h = 0;
  SDL_GL_GetDrawableSize(_window, &w, &h);
  return {double(w), double(h)};
}

double App::refresh_rate() const {
  if (_window == nullptr) return 60.0;
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(_window);
  // Each query can fail or report no rate; the fallback keeps the result positive, so callers can
  // divide by it.
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
    return 60.0;
  }
  return mode.refresh_rate;
}

double App::screen_dpi() const {
  if (_window == nullptr) return 0.0;
  float ddpi = 0.0f;
  int display = SDL_GetWindowDisplayIndex(_window);
  if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0) return 0.0;
  return ddpi > 0.0f ? double(ddpi) : 0.0;
}

Vec2 App::screen_size() const {
  if (_window == nullptr) return window_size();
  SDL_Rect r{};
  int display = SDL_GetWindowDisplayIndex(_window);
  if (display < 0 || SDL_GetDisplayBounds(display, &r) != 0) return window_size();
  return {double(r.w), double(r.h)};
}

SafeInsets App::safe_insets() const {
  // Desktop windows have no cut-outs; phones report theirs through the platform layer.
  return _fake_insets.value_or(SafeInsets{});
}

// A 1280x720 window with insets of 40 left and right and 20 below gives x 40, y 0, 1200 by 700.
// Insets wider than the window give size 0, not a negative one.
Rect2 App::safe_area() const {
  SafeInsets in = safe_insets();
  Vec2 size = window_size();
  return Rect2(in.left, in.top, std::max(0.0, size.x - in.left - in.right),
               std::max(0.0, size.y - in.top - in.bottom));
}

std::string App::adapter_name() const {
  if (_headless) return "null";
  // glGetString needs a current context, hence the early empty string.
  if (SDL_GL_GetCurrentContext() == nullptr) return "";
  const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return s != nullptr ? s : "";
}

std::string App::adapter_vendor() const {
  if (_headless) return "none";
  if (SDL_GL_GetCurrentContext() == nullptr) return "";
  const auto* s = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  return s != nullptr ? s : "";
}

// hardware_concurrency may report 0 when it cannot tell, so the result is held to at least 1.
int App::processor_count() {
  int n = SDL_GetCPUCount();
  if (n < 1) n = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, n);
}

std::string App::platform_name() {
  std::string p = SDL_GetPlatform();
  if (p == "Mac OS X") return "macOS";
  return p;
}

bool App::debug_build() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

std::optional<std::string> App::env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::string App::env_or(const std::string& name, std::string_view fallback) {
  auto v = env(name);
  return v && !v->empty() ? *v : std::string(fallback);
}

bool App::show_message_box(const std::string& title, const std::string& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                                  nullptr) == 0;
}

}  // namespace engine
