#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_dispatcher.hpp"
#include "engine/input/sdl_input.hpp"
#include "engine/input/url_opener.hpp"
#include "engine/math/rect2.hpp"
#include "engine/math/vec2.hpp"

struct SDL_Window;
union SDL_Event;

namespace engine {

class RenderDevice;
class SceneTree;

/// Settings of App::init.
struct AppConfig {
  std::string title = "Tumblo";  ///< Window title.
  int width = 1280;              ///< Window width, px.
  int height = 720;              ///< Window height, px.
  bool headless = false;         ///< No window, no GPU: the tree runs with a null renderer.
  bool gl_context = true;        ///< Make the GL 3.3 core context here (off when a render
                                 ///< device makes its own on window()).
  bool resizable = true;         ///< The user may resize the window.
  bool hidden = false;           ///< Create the window hidden.
  bool vsync = true;             ///< Wait for the display's refresh when presenting.
  int max_fps = 0;               ///< Frame cap, frames per second (0: none; headless: 60).
};

/// Insets of the screen's unobstructed area from the window's edges, px.
struct SafeInsets {
  double left = 0.0;    ///< From the left edge.
  double top = 0.0;     ///< From the top edge.
  double right = 0.0;   ///< From the right edge.
  double bottom = 0.0;  ///< From the bottom edge.
  bool operator==(const SafeInsets&) const = default;
};

/// The program's host: the SDL2 window with its GL context (or headless mode), the main loop
/// around SceneTree::iteration, platform notifications and operating-system queries. Owns the
/// input state, the input dispatcher and the URL opener.
class App {
 public:
  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  /// Opens the window (or not, headless). Falls back to headless when no display opens; false
  /// only when SDL itself cannot start.
  bool init(const AppConfig& config = {});
  /// Closes the window and context.
  void shutdown();
  /// True without a window (asked for, or after a fallback).
  bool headless() const { return _headless; }
  /// True when a window was asked for but none could be opened.
  bool fell_back_to_headless() const { return _fell_back; }
  /// Why init failed or fell back.
  const std::string& last_error() const { return _error; }
  /// The SDL window (null headless); created with SDL_WINDOW_OPENGL.
  SDL_Window* window() const { return _window; }
  /// The GL context made by init (SDL_GLContext; null headless or with gl_context off).
  void* gl_context() const { return _gl; }
  /// Sets the SDL GL attributes for a 3.3 core, double-buffered context.
  static void set_gl_attributes();
  /// The renderer for this app: the GL device on the window (init with gl_context off, so the
  /// device's context is the only one), or the null device when headless or when GL fails (the
  /// app then turns headless). Presenting goes to the device's present() from then on.
  std::unique_ptr<RenderDevice> create_render_device();

  /// The polled input state.
  Input& input() { return _input; }
  /// The input dispatcher (hook, GUI and unhandled stages).
  InputDispatcher& dispatcher() { return _dispatcher; }
  /// Opens web addresses in the system browser.
  UrlOpener& url_opener() { return _urls; }
  /// The SDL event translator.
  SdlInputTranslator& translator() { return _translator; }

  // --- main loop ---
  /// Wires the tree: events are pumped and dispatched at the start of its frames; the input
  /// state follows its fixed steps and frames.
  void attach(SceneTree& tree);
  /// Unwires the attached tree.
  void detach();
  /// The attached tree, or null.
  SceneTree* tree() const { return _tree; }
  /// Runs frames until the tree or the app asks to quit; returns the exit code.
  int run(SceneTree& tree);
  /// Runs one frame: frame time from the frame clock, the tree's iteration, frame hooks,
  /// presenting, then the frame cap.
  void run_frame();
  /// Reads pending SDL events into notifications and queued input events.
  void pump_events();
  /// Handles one SDL event as if polled (tests and embedding).
  void handle_sdl_event(const SDL_Event& ev);
  /// Replaces the frame clock: `now_usec` gives monotonic µs, `sleep_usec` waits (tests fake
  /// both).
  void set_frame_clock(std::function<int64_t()> now_usec, std::function<void(int64_t)> sleep_usec);
  /// Turns vsync on or off (applies to the GL context current now).
  void set_vsync(bool on);
  /// True when vsync is on.
  bool vsync() const { return _vsync; }
  /// Sets the frame cap, frames per second (0: none).
  void set_max_fps(int fps) { _max_fps = fps < 0 ? 0 : fps; }
  /// The frame cap in effect (headless without a cap: 60).
  int max_fps() const;
  /// Game-clock speed factor of the attached tree (1 normal, 3 fast-forward).
  void set_time_scale(double s);
  /// Adds a per-frame callback run after the tree's iteration with the frame time in seconds
  /// (audio refill, network polling).
  void add_frame_hook(std::function<void(double)> fn) { _frame_hooks.push_back(std::move(fn)); }
  /// Replaces presenting (default: swap the window's buffers when this app owns the context).
  void set_present_hook(std::function<void()> fn) { _present_hook = std::move(fn); }
  /// Asks the loop to stop with `code` after this frame.
  void quit(int code = 0);
  /// True once quit was asked (by the app or the tree).
  bool quit_requested() const;
  /// Frames run by run_frame so far.
  uint64_t frames() const { return _frames; }
  /// When true (default) a close request also quits the loop.
  bool quit_on_close = true;

  // --- notifications ---
  /// The window got the keyboard focus.
  Signal<> focus_gained;
  /// The window lost the focus (held input is released first).
  Signal<> focus_lost;
  /// The system paused the app (sent to the background).
  Signal<> app_paused;
  /// The app came back to the foreground.
  Signal<> app_resumed;
  /// The user asked to close the window (or the system is ending the app).
  Signal<> close_requested;
  /// The system back request (Android's back button).
  Signal<> back_requested;
  /// The window changed size, px.
  Signal<int, int> resized;

  // --- queries ---
  /// Window size in px (headless: the configured size).
  Vec2 window_size() const;
  /// Size of the GL drawable in px (differs from window_size on high-density screens).
  Vec2 drawable_size() const;
  /// Display refresh rate in Hz (60 when the display reports none, and headless).
  double refresh_rate() const;
  /// Display density in dots per inch (0 when unknown, and headless).
  double screen_dpi() const;
  /// Size of the display holding the window, px (headless: the window size).
  Vec2 screen_size() const;
  /// Insets of the safe area (none on desktop unless faked).
  SafeInsets safe_insets() const;
  /// The safe area inside the window, px.
  Rect2 safe_area() const;
  /// Fakes the safe-area insets (notch testing); nullopt restores the platform's.
  void set_fake_safe_insets(std::optional<SafeInsets> insets) { _fake_insets = insets; }
  /// Graphics adapter name from the GL context ("llvmpipe ..."; "null" headless; "" without a
  /// current context).
  std::string adapter_name() const;
  /// Graphics adapter vendor from the GL context ("none" headless).
  std::string adapter_vendor() const;
  /// Number of logical processors.
  static int processor_count();
  /// Platform name: "Linux", "Android", "Windows", "macOS", "iOS" or SDL's name.
  static std::string platform_name();
  /// True in a debug build (assertions on).
  static bool debug_build();
  /// An environment variable, or nothing when unset.
  static std::optional<std::string> env(const std::string& name);
  /// An environment variable, or `fallback` when unset or empty.
  static std::string env_or(const std::string& name, std::string_view fallback);
  /// Shows a modal message box with one button and waits for it (no window needed); false when
  /// no display could show it.
  static bool show_message_box(const std::string& title, const std::string& text);

 private:
  void update_viewport_transform();

  AppConfig _config;
  bool _headless = true;
  bool _fell_back = false;
  bool _sdl_video = false;
  bool _sdl_events = false;
  std::string _error;
  SDL_Window* _window = nullptr;
  void* _gl = nullptr;
  bool _vsync = false;
  int _max_fps = 0;

  Input _input;
  InputDispatcher _dispatcher{&_input};
  SdlInputTranslator _translator;
  UrlOpener _urls;
  std::vector<InputEvent> _scratch;

  SceneTree* _tree = nullptr;
  ScopedConnection _physics_conn;
  ScopedConnection _process_conn;
  std::function<int64_t()> _now_usec;
  std::function<void(int64_t)> _sleep_usec;
  int64_t _last_frame_usec = -1;
  std::vector<std::function<void(double)>> _frame_hooks;
  std::function<void()> _present_hook;
  bool _quit = false;
  int _exit_code = 0;
  bool _paused_by_system = false;
  std::optional<SafeInsets> _fake_insets;
  uint64_t _frames = 0;
};

}  // namespace engine
