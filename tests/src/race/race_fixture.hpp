#pragma once

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/io/image.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render3d/sub_viewport_renderer.hpp"
#include "engine/ui/control.hpp"
#include "src/shell/router.hpp"
#include "src/shell/screen_contract.hpp"
#include "src/race/race_game.hpp"
#include "src/race/race_hud.hpp"
#include "src/race/ruvu_player.hpp"
#include "tests/src/app/app_shell_fixture.hpp"

namespace tumblo::test {

// True when some pixel of `img` in the square of half side `half` px around `c` is within `tol`
// of `want` in red, green and blue.
inline bool color_near(const engine::Image& img, engine::Vec2 c, int half,
                       const engine::Color& want, double tol) {
  for (int y = static_cast<int>(c.y) - half; y <= static_cast<int>(c.y) + half; ++y)
    for (int x = static_cast<int>(c.x) - half; x <= static_cast<int>(c.x) + half; ++x) {
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      const engine::Color p = img.get_pixel(x, y);
      if (std::abs(p.r - want.r) < tol && std::abs(p.g - want.g) < tol &&
          std::abs(p.b - want.b) < tol)
        return true;
    }
  return false;
}

// A menu screen that only keeps what it was opened with.
class StubScreen : public engine::Control, public ScreenContract {
 public:
  using engine::Control::Control;
};

// The program's shell driving a run screen of type `Game` (RaceGame or one built on it): stub
// menus, the boot to the lobby, and the steps every run test takes.
template <class Game>
struct RunShell : AppShell {
  Game* race = nullptr;
  using AppShell::AppShell;
  // Registers a stub screen under each of `names`.
  void stub_menus(std::initializer_list<const char*> names) {
    for (const char* name : names)
      router().register_scene(
          name, [name] { return std::make_unique<StubScreen>(std::string("Stub_") + name); });
  }
  // Runs the boot screen until it has handed over to the lobby.
  void reach_lobby() {
    for (int i = 0; i < 1200 && router().current_name() != "lobby"; ++i) run(1.0 / 60);
    settle();
  }
  // Shows a screen and runs until the router is idle.
  void show(const std::string& name, engine::Json params) {
    router().go(name, std::move(params));
    settle();
    race = dynamic_cast<Game*>(router().current());
  }
  void settle(double limit = 4.0) {
    for (double t = 0; t < limit && (router().busy() || router().has_queued()); t += 1.0 / 60)
      run(1.0 / 60);
    run(1.0 / 60);
  }
  // Runs frames until the countdown has started the run.
  void start() {
    for (int i = 0; i < 180 && race && !race->playing; ++i) run(1.0 / 60);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) run(1.0 / 60);
  }
  int64_t coins() { return game().data()["coins"].get<int64_t>(); }
  // Deaths in this run.
  int deaths() const { return race->run_deaths; }
  // Puts the runner's feet at `p` on the next step.
  void place(engine::Vec2 p) { race->player->reset_at(p); }
  // Adds a `Node` configured from `record` to the run's world and to the run's `list` of them.
  template <class Node, class List>
  Node* add_to_run(const engine::Json& record, List& list) {
    auto node = std::make_unique<Node>();
    node->configure(record, race);
    Node* added = race->world->add_child(std::move(node));
    list.push_back(added);
    return added;
  }
};

// The program's shell with the run screen registered as the app does and stub menus, showing
// "race" with the given parameters; `skin`, when given, is equipped first.
struct RaceShell : RunShell<RaceGame> {
  explicit RaceShell(engine::Json params = {{"level", 0}}, bool headless = true,
                     std::optional<int> skin = std::nullopt)
      : RunShell(headless) {
    stub_menus({"modes", "world_map", "prerace", "lobby"});
    reach_lobby();
    if (skin) game().data()["skin"] = *skin;
    show("race", std::move(params));
  }
};

// A run shell (RaceShell or one built on it) drawn by the GL renderer into a 1280 × 720
// off-screen target, the 3D views (hero, monsters) first; shot() keeps the frame in `last` and
// writes it to test-output/race/.
template <class Shell>
struct OffscreenRace : Shell {
  std::unique_ptr<engine::GlRenderDevice> device;
  std::unique_ptr<engine::SubViewportRenderer> step3d;
  engine::Image last;
  template <class... A>
  explicit OffscreenRace(A&&... a) : Shell(std::forward<A>(a)...) {
    device = engine::GlRenderDevice::create_offscreen(1280, 720);
    if (device) step3d = std::make_unique<engine::SubViewportRenderer>(*device);
  }
  ~OffscreenRace() {
    if (device) device->make_current();
    this->gui->free_now();
    step3d.reset();
  }
  bool shot(const std::string& name) {
    this->host->set_wipe(0);
    step3d->render(this->tree);
    this->gui->render(*device);
    last = this->gui->read_back(*device);
    auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "race";
    std::filesystem::create_directories(dir);
    return engine::save_png((dir / (name + ".png")).string(), last);
  }
};

}  // namespace tumblo::test
