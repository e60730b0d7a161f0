/*
 * Checks the App class from start-up to shutdown: frame pacing, input delivery, window and
 * lifecycle notifications, system queries, and how it runs with a window, without one, or when no
 * display can be opened. Most tests initialise an App, replace its frame clock with a fake one,
 * attach a scene tree and step frames by hand, so the timing results do not depend on the
 * machine's speed. Events are either handed straight to the App or pushed into SDL's queue.
 * Results are read from a counting node in the tree, from signal handlers and from the App's own
 * getters.
 */
#include "engine/app/app.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <dlfcn.h>

#include <cstdlib>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/render_device.hpp"

namespace engine {
namespace {

// A fake frame clock: each frame's work takes `work_usec`, sleeping advances the time.
struct FakeFrameClock {
  // Time in microseconds, moved only by the two lambdas set up below, so a frame lasts exactly its
  // work plus its sleep.
  int64_t now = 0;
  int64_t work_usec = 4000;
  std::vector<int64_t> sleeps;
  // Both the clock functions and the hook capture `this`, so the object must stay alive and in
  // place for as long as frames run. Call it once per App, since a second call would add another
  // hook and count the work twice.
  void install(App& app) {
    app.set_frame_clock([this] { return now; },
                        [this](int64_t us) {
                          // Sleeping returns at once and only advances the fake time. With 4000 µs
                          // of work and a 16666 µs frame the App asks for 12666 µs, and the next
                          // frame starts exactly 16666 µs after the last.
                          sleeps.push_back(us);
                          now += us;
                        });
    app.add_frame_hook([this](double) { now += work_usec; });
  }
};

// Counts the same press separately in fixed steps and in rendered frames, because one frame may
// run no fixed step or several. The tests can then tell a press that was lost from one that was
// counted twice.
class JumpWatcher : public Node {
 public:
  explicit JumpWatcher(App& app) : _app(app) {}
  void physics_process(double) override {
    ++ticks;
    if (_app.input().is_action_just_pressed("jump")) ++jump_ticks;
  }
  void process(double dt) override {
    frame_time += dt;
    if (_app.input().is_action_just_pressed("jump")) ++jump_frames;
  }
  int ticks = 0;
  int jump_ticks = 0;
  int jump_frames = 0;
  double frame_time = 0.0;

 private:
  // Held by reference, so the App has to outlive the node. The tests declare the App before the
  // tree, which destroys the tree first.
  App& _app;
};

// Builds a key press as SDL would report it. The event is zeroed first so unset fields hold no
// garbage, and a non-zero `repeat` marks it as the keyboard's auto-repeat of a held key.
SDL_Event key_down(SDL_Scancode sc, int repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  e.key.repeat = static_cast<uint8_t>(repeat);
  return e;
}

// `d1` and `d2` carry the new width and height for a size change and stay 0 for events that have
// no data.
SDL_Event window_event(uint8_t what, int d1 = 0, int d2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = d1;
  e.window.data2 = d2;
  return e;
}

TEST(AppHeadless, RunsTheTreeWithoutAWindowAtTheFrameCap) {
  App app;
  AppConfig cfg;
  cfg.headless = true;
  cfg.width = 640;
  cfg.height = 360;
  ASSERT_TRUE(app.init(cfg));
  EXPECT_TRUE(app.headless());
  EXPECT_FALSE(app.fell_back_to_headless());
  EXPECT_EQ(app.window(), nullptr);
  EXPECT_EQ(app.window_size(), Vec2(640, 360));
  EXPECT_EQ(app.adapter_name(), "null");
  EXPECT_EQ(app.adapter_vendor(), "none");
  EXPECT_EQ(app.refresh_rate(), 60.0);
  EXPECT_EQ(app.max_fps(), 60);

  SceneTree tree;
  auto* w = tree.root()->make_child<JumpWatcher>(app);
  FakeFrameClock clock;
  clock.install(app);
  app.attach(tree);
  // The first frame only sets the starting time, so 61 calls give 60 intervals: 60 × 16666 µs =
  // 0.99996 s. That is slightly less than 60 whole steps, which is why the tick count below has a
  // tolerance of one.
  for (int i = 0; i < 61; ++i) app.run_frame();
  // 60 frames of 1/60 s (16666 µs) after the first: one game second, 60 fixed steps give or
  // take the one still accumulating.
  EXPECT_NEAR(w->frame_time, 1.0, 1e-3);
  EXPECT_NEAR(w->ticks, 60, 1);
  // Stops the test here if nothing slept, as calling back() on an empty vector is undefined.
  ASSERT_FALSE(clock.sleeps.empty());
  EXPECT_EQ(clock.sleeps.back(), 1000000 / 60 - clock.work_usec);
}

TEST(AppHeadless, TimeScaleFastForwardsTheGameClock) {
  App app;
  ASSERT_TRUE(app.init({.headless = true}));
  SceneTree tree;
  auto* w = tree.root()->make_child<JumpWatcher>(app);
  FakeFrameClock clock;
  clock.install(app);
  app.attach(tree);
  app.set_time_scale(3.0);
  // 30 intervals of 16666 µs are 0.49998 s of real time, and three times that is 1.49994 s of game
  // time, or just under 90 fixed steps.
  for (int i = 0; i < 31; ++i) app.run_frame();
  EXPECT_NEAR(tree.game_time(), 1.5, 1e-3);  // half a real second at 3x
  EXPECT_NEAR(w->ticks, 90, 1);
}

TEST(AppHeadless, QuitEndsRunWithTheCode) {
  App app;
  ASSERT_TRUE(app.init({.headless = true}));
  SceneTree tree;
  FakeFrameClock clock;
  clock.install(app);
  int frames = 0;
  app.add_frame_hook([&](double) {
    // The quit is asked for in the middle of frame five. That frame still counts and no sixth one
    // starts, while the 7 comes back as the result of run(), which is given the tree directly
    // without an attach() beforehand.
    if (++frames == 5) tree.quit(7);
  });
  EXPECT_EQ(app.run(tree), 7);
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(app.frames(), 5u);
}

TEST(AppInput, EventsReachTheTreeBeforeItsFixedStepsAndRepeatsDoNotCount) {
  App app;
  ASSERT_TRUE(app.init({.headless = true}));
  SceneTree tree;
  auto* w = tree.root()->make_child<JumpWatcher>(app);
  FakeFrameClock clock;
  clock.install(app);
  app.attach(tree);
  int unhandled = 0;
  app.dispatcher().add_unhandled([&](const InputEvent& e) {
    if (app.input().event_is_action_pressed(e, "jump")) ++unhandled;
    return false;
  });
  app.run_frame();  // first frame: no time passes
  app.handle_sdl_event(key_down(SDL_SCANCODE_SPACE));
  app.run_frame();  // 16666 µs: just short of a fixed step, so no step in this frame
  EXPECT_EQ(w->jump_frames, 1);
  // The key stays down while three auto-repeats arrive. Together with the frame before, about
  // 66664 µs have now passed, enough for three fixed steps, so a press that was reported again in
  // a later step would show up in the counts.
  for (int i = 0; i < 3; ++i) {
    app.handle_sdl_event(key_down(SDL_SCANCODE_SPACE, 1));
    app.run_frame();
  }
  // The press counts once for the first fixed step after it, in whichever frame that runs.
  EXPECT_GE(w->ticks, 2);
  EXPECT_EQ(w->jump_ticks, 1);
  EXPECT_EQ(w->jump_frames, 1);
  EXPECT_EQ(unhandled, 1);
  // No key-up was sent, so the action is still held even though it is no longer "just pressed".
  EXPECT_TRUE(app.input().is_action_pressed("jump"));
}

TEST(AppNotifications, FocusPauseCloseAndBack) {
  App app;
  ASSERT_TRUE(app.init({.headless = true}));
  int gained = 0, lost = 0, paused = 0, resumed = 0, closed = 0, back = 0;
  std::vector<std::pair<int, int>> sizes;
  auto c1 = app.focus_gained.connect([&] { ++gained; });
  auto c2 = app.focus_lost.connect([&] { ++lost; });
  auto c3 = app.app_paused.connect([&] { ++paused; });
  auto c4 = app.app_resumed.connect([&] { ++resumed; });
  auto c5 = app.close_requested.connect([&] { ++closed; });
  auto c6 = app.back_requested.connect([&] { ++back; });
  auto c7 = app.resized.connect([&](int w, int h) { sizes.emplace_back(w, h); });

  app.handle_sdl_event(key_down(SDL_SCANCODE_D));
  // No frame runs in this test, so the queued key has to be delivered by hand before the action
  // state can be read.
  app.dispatcher().flush();
  EXPECT_TRUE(app.input().is_action_pressed("right"));
  app.handle_sdl_event(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(app.input().is_action_pressed("right"));  // no stuck keys after focus loss
  app.handle_sdl_event(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(gained, 1);

  SDL_Event bg{};
  // SDL reports a move to the background in two events, one before and one after it happens. Both
  // are sent to show that the pair gives a single pause.
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  app.handle_sdl_event(bg);
  bg.type = SDL_APP_DIDENTERBACKGROUND;
  app.handle_sdl_event(bg);
  EXPECT_EQ(paused, 1);  // one pause per trip to the background
  bg.type = SDL_APP_DIDENTERFOREGROUND;
  app.handle_sdl_event(bg);
  EXPECT_EQ(resumed, 1);

  app.handle_sdl_event(key_down(SDL_SCANCODE_AC_BACK));
  app.handle_sdl_event(key_down(SDL_SCANCODE_AC_BACK, 1));
  EXPECT_EQ(back, 1);

  app.handle_sdl_event(window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 450));
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0], std::make_pair(800, 450));

  // When the last window is closed SDL sends both a window close and a quit event, so the pair
  // must count as one request.
  app.handle_sdl_event(window_event(SDL_WINDOWEVENT_CLOSE));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  app.handle_sdl_event(quit);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(app.quit_requested());
}

TEST(AppQueries, OperatingSystem) {
  EXPECT_GE(App::processor_count(), 1);
  EXPECT_EQ(App::platform_name(), "Linux");
#ifdef NDEBUG
  EXPECT_FALSE(App::debug_build());
#else
  EXPECT_TRUE(App::debug_build());
#endif
  setenv("TUMBLO_APP_TEST_VAR", "nilai", 1);
  EXPECT_EQ(App::env("TUMBLO_APP_TEST_VAR"), "nilai");
  unsetenv("TUMBLO_APP_TEST_VAR");
  // An unset variable is reported as nullopt, which keeps it apart from one that is set but empty.
  EXPECT_EQ(App::env("TUMBLO_APP_TEST_VAR"), std::nullopt);
  EXPECT_EQ(App::env_or("TUMBLO_APP_TEST_VAR", "awal"), "awal");
}

TEST(AppQueries, FakeSafeInsets) {
  App app;
  ASSERT_TRUE(app.init({.width = 1000, .height = 500, .headless = true}));
  EXPECT_EQ(app.safe_insets(), SafeInsets{});
  EXPECT_EQ(app.safe_area().size, Vec2(1000, 500));
  // The insets are left, top, right and bottom. The area starts at (44, 10) and measures 1000 - 44
  // - 0 = 956 by 500 - 10 - 20 = 470.
  app.set_fake_safe_insets(SafeInsets{44, 10, 0, 20});
  Rect2 r = app.safe_area();
  EXPECT_EQ(r.position, Vec2(44, 10));
  EXPECT_EQ(r.size, Vec2(956, 470));
  app.set_fake_safe_insets(std::nullopt);
  EXPECT_EQ(app.safe_insets(), SafeInsets{});
}

// Mesa's drivers are unloaded when the context goes; keeping them mapped lets the leak checker
// name them, so its suppressions for system libraries apply.
void keep_gl_drivers_loaded() {
  for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libgallium_dri.so",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                          "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"}) {
    // A library that is not installed makes dlopen return null, which is ignored, so the list can
    // name drivers from different Mesa set-ups. RTLD_NODELETE keeps a loaded one mapped whatever
    // is closed later.
    dlopen(lib, RTLD_NOW | RTLD_NODELETE);
  }
}

TEST(AppWindow, OffscreenWindowWithAGlCoreContext) {
  // The test runner sets SDL_VIDEODRIVER=offscreen (Mesa llvmpipe, no display needed).
  keep_gl_drivers_loaded();
  App app;
  AppConfig cfg;
  cfg.width = 320;
  cfg.height = 200;
  cfg.vsync = false;
  ASSERT_TRUE(app.init(cfg)) << app.last_error();
  ASSERT_FALSE(app.headless()) << app.last_error();
  ASSERT_NE(app.window(), nullptr);
  ASSERT_NE(app.gl_context(), nullptr);
  EXPECT_EQ(app.window_size(), Vec2(320, 200));
  EXPECT_GT(app.refresh_rate(), 0.0);
  EXPECT_FALSE(app.adapter_name().empty());
  EXPECT_FALSE(app.adapter_vendor().empty());
  // epoxy gives the version as ten times the major number plus the minor, so 33 means OpenGL 3.3.
  EXPECT_GE(epoxy_gl_version(), 33);

  glViewport(0, 0, 320, 200);
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char px[4] = {};
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);
  // 0.5 × 255 is 127.5, which a driver may round either way, hence the tolerance of one.
  EXPECT_NEAR(px[1], 128, 1);
  EXPECT_EQ(px[2], 0);

  // Events pushed into SDL's queue arrive through the tree's input hook.
  SceneTree tree;
  FakeFrameClock clock;
  clock.install(app);
  app.attach(tree);
  SDL_Event k = key_down(SDL_SCANCODE_P);
  // SDL copies the event into its own queue, so this takes the path of real input: the next
  // run_frame() has to fetch it, unlike the tests that call handle_sdl_event() themselves.
  SDL_PushEvent(&k);
  app.run_frame();
  EXPECT_TRUE(app.input().is_action_pressed("pause"));
  EXPECT_TRUE(app.input().is_physical_key_pressed(Scancode::P));
  app.shutdown();
  EXPECT_EQ(app.window(), nullptr);
}

TEST(AppWindow, RenderDeviceOnTheWindowOrNull) {
  keep_gl_drivers_loaded();
  {
    App app;
    AppConfig cfg;
    cfg.width = 256;
    cfg.height = 128;
    // With this off the App makes no GL context of its own, and the render device created below
    // brings one instead.
    cfg.gl_context = false;
    cfg.vsync = false;
    ASSERT_TRUE(app.init(cfg));
    ASSERT_FALSE(app.headless()) << app.last_error();
    EXPECT_EQ(app.gl_context(), nullptr);
    auto device = app.create_render_device();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->headless());
    EXPECT_FALSE(device->adapter_name().empty());
    EXPECT_EQ(app.adapter_name(), device->adapter_name());  // the device's context is current
    SceneTree tree;
    FakeFrameClock clock;
    clock.install(app);
    app.attach(tree);
    app.run_frame();  // presents through the device
    // The tree is detached and the device released while the App and its window still exist,
    // because the device's GL context belongs to that window.
    app.detach();
    device.reset();
  }
  App headless;
  ASSERT_TRUE(headless.init({.width = 64, .height = 32, .headless = true}));
  auto null_device = headless.create_render_device();
  ASSERT_NE(null_device, nullptr);
  EXPECT_TRUE(null_device->headless());
  EXPECT_EQ(null_device->screen_size(), Vec2(64, 32));
}

TEST(AppWindow, NoDisplayFallsBackToHeadless) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  // Copied before setenv() runs, since changing the variable may invalidate the pointer that
  // getenv() returned.
  std::string saved = old != nullptr ? old : "";
  // SDL cannot start a video driver of this name, which stands in for a machine without a display.
  // init() must still succeed, keep the requested size and leave the reason in last_error().
  setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
  App app;
  ASSERT_TRUE(app.init({.width = 300, .height = 200}));
  EXPECT_TRUE(app.headless());
  EXPECT_TRUE(app.fell_back_to_headless());
  EXPECT_FALSE(app.last_error().empty());
  EXPECT_EQ(app.window_size(), Vec2(300, 200));
  // `old` is only compared with null here, never read. The check tells a variable that was unset
  // from one that was empty, so that tests run later in this process find the environment as it
  // was.
  if (old != nullptr) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
}

}  // namespace
}  // namespace engine
