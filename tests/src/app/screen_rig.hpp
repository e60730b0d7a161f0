#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input_dispatcher.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render3d/sub_viewport_renderer.hpp"
#include "engine/ui/button.hpp"
#include "src/shell/router.hpp"
#include "src/ui/screen_base.hpp"
#include "src/input/gesture_router.hpp"
#include "src/ui/ui_kit.hpp"
#include "tests/src/app/app_shell_fixture.hpp"

namespace tumblo::test {

// A screen that records the parameters it was shown with (stands in for screens other branches
// build, so taps can be followed to their destination).
class StubScreen : public ScreenBase {
 public:
  explicit StubScreen(std::string n) : ScreenBase("Stub_" + n) {}
  std::function<void()> on_enter;
  void enter_tree() override {
    ScreenBase::enter_tree();
    if (on_enter) on_enter();
  }
};

// The whole program on a fake clock with the pointer routed through GestureRouter, and an
// off-screen device for pictures.
struct ScreenRig : AppShell {
  engine::InputDispatcher dispatcher;
  std::unique_ptr<engine::GlRenderDevice> device;
  std::unique_ptr<engine::SubViewportRenderer> step3d;
  engine::Image last;
  std::vector<std::pair<std::string, engine::Json>> stub_visits;

  // `display` stands in for the window's platform (the headless stand-in when null): with one,
  // views that skip 3D without a display draw their heroes.
  explicit ScreenRig(engine::Vec2 size = {1600, 720}, std::vector<std::string> extra = {},
                     bool gpu = false, std::unique_ptr<DisplayHost> display = nullptr)
      : AppShell(true, size, std::move(extra), std::move(display)) {
    if (GestureRouter* g = GestureRouter::get(tree)) g->attach(dispatcher);
    dispatcher.set_gui(gui);
    if (gpu)
      device = engine::GlRenderDevice::create_offscreen(static_cast<int>(size.x),
                                                        static_cast<int>(size.y));
  }
  ~ScreenRig() {
    if (device) device->make_current();
    gui->free_now();
  }
  // Registers recording stubs for screens that are not built on this branch.
  void stub(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const std::string name = n;
      router().register_scene(name, [this, name] {
        auto s = std::make_unique<StubScreen>(name);
        StubScreen* raw = s.get();
        raw->on_enter = [this, name, raw] { stub_visits.emplace_back(name, raw->params()); };
        return s;
      });
    }
  }
  void frames(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
      tree.advance(1.0 / 60);
      gui->update_layout();
    }
  }
  // Boot to the lobby and let the wipe open.
  void to_lobby() {
    for (int i = 0; i < 600 && router().current_name() != "lobby"; ++i) frames(1.0 / 60);
    frames(1.5);
  }
  // Goes to a screen and waits for the switch to end.
  void go(std::string_view name, engine::Json params = engine::Json::object()) {
    router().go(name, std::move(params));
    for (int i = 0; i < 300 && router().busy(); ++i) frames(1.0 / 60);
    frames(0.2);
  }
  void wait_idle() {
    for (int i = 0; i < 300 && router().busy(); ++i) frames(1.0 / 60);
    frames(0.2);
  }
  // A press and release at `p` through the dispatcher (GestureRouter sees it first).
  void tap(engine::Vec2 p) {
    engine::MouseMotionEvent m;
    m.position = p;
    dispatcher.dispatch(m);
    engine::MouseButtonEvent b;
    b.button = engine::MouseButton::Left;
    b.pressed = true;
    b.position = p;
    b.button_mask = 1;
    dispatcher.dispatch(b);
    frames(1.0 / 60);
    b.pressed = false;
    b.button_mask = 0;
    dispatcher.dispatch(b);
    frames(1.0 / 60);
  }
  // Taps the middle of a control (its units turned into the viewport's pixels).
  void tap(const engine::Control* c) {
    ASSERT_NE(c, nullptr);
    tap(c->global_rect().center() * gui->content_scale());
  }
  // A rectangle in units as the pixels of the picture it covers.
  engine::Rect2 to_px(const engine::Rect2& r) const {
    const double k = gui->content_scale();
    return engine::Rect2(r.position * k, r.size * k);
  }
  template <class T = engine::Control>
  T* find(std::string_view name) {
    engine::Node* cur = router().current();
    return cur ? cur->find_as<T>(name) : nullptr;
  }
  // Renders the frame and writes it as test-output/<folder>/<name>.png.
  bool shot(const std::string& name, const std::string& folder = "screens") {
    if (!device) return false;
    gui->update_layout();
    // The menus' 3D stages draw into their sub-viewports first, as the windowed program does.
    if (!step3d) step3d = std::make_unique<engine::SubViewportRenderer>(*device);
    step3d->render(tree);
    gui->render(*device);
    last = gui->read_back(*device);
    const auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / folder;
    std::filesystem::create_directories(dir);
    return engine::save_png((dir / (name + ".png")).string(), last);
  }
  // Positions and rectangles below are in units, sampled at the pixels they land on.
  engine::Color at(double x, double y) const {
    const double k = gui->content_scale();
    return last.get_pixel(static_cast<int>(x * k), static_cast<int>(y * k));
  }
  // True when some pixel of the rectangle is within `tol` of `c`.
  bool has_color(const engine::Rect2& unit_rect, const engine::Color& c, double tol = 0.06) const {
    const engine::Rect2 r = to_px(unit_rect);
    for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.end().y); ++y)
      for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x); ++x) {
        if (x < 0 || y < 0 || x >= last.width || y >= last.height) continue;
        const engine::Color p = last.get_pixel(x, y);
        if (std::abs(p.r - c.r) < tol && std::abs(p.g - c.g) < tol && std::abs(p.b - c.b) < tol)
          return true;
      }
    return false;
  }
  // Share of the rectangle's pixels far from `bg`.
  double coverage(const engine::Rect2& unit_rect, const engine::Color& bg, double tol = 0.1) const {
    const engine::Rect2 r = to_px(unit_rect);
    int hit = 0, all = 0;
    for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.end().y); ++y)
      for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x); ++x) {
        if (x < 0 || y < 0 || x >= last.width || y >= last.height) continue;
        const engine::Color c = last.get_pixel(x, y);
        ++all;
        if (std::abs(c.r - bg.r) > tol || std::abs(c.g - bg.g) > tol || std::abs(c.b - bg.b) > tol)
          ++hit;
      }
    return all ? static_cast<double>(hit) / all : 0;
  }
};

}  // namespace tumblo::test
