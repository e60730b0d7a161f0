// arena-sandbox: plays the screen "arena_match" on one local arena, or opens the whole program
// on the selection screen "arena_select".
//
//   arena-sandbox --arena=<id> [--headless] [--shot=FILE.png] [--seconds=N] [--seed=N]
//                 [--arena-save=FILE] [--arena-autopilot]
//   arena-sandbox --select [--arena-save=FILE] [--arena-autopilot] [--save-path=FILE]
//
// Windowed it opens the match in a window; --headless runs it to its end and prints one line per
// placement (place, id, finished or out) and the answer of the save. --shot writes a frame at the
// end (a window is needed, or SDL_VIDEODRIVER=offscreen).

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/args.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/image.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/app/app_host.hpp"
#include "src/app/game_main.hpp"
#include "src/app/instance_lock.hpp"
#include "src/shell/router.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/input/gesture_router.hpp"
#include "tools/common/tool_args.hpp"

namespace {

using tumblo::arena::ArenaData;
using tumblo::arena::ArenaManager;
using tumblo::arena::MatchState;

constexpr double STEP = 1.0 / 60.0;

// The program's services and shell in a window, on the selection screen once the boot is done.
int run_select(const engine::Args& args) {
  engine::App app;
  engine::AppConfig config;
  config.title = "Tumblo arena-sandbox";
  if (!app.init(config) || app.headless()) {
    engine::print_error("arena-sandbox: --select needs a window");
    return 1;
  }
  std::unique_ptr<engine::RenderDevice> device = app.create_render_device();
  if (!device || device->headless()) return 1;
  engine::SceneTree tree;
  tumblo::create_services(tree, args);
  tumblo::AppHost* host = tumblo::install_main_scene(tree, args, true, device->screen_size());
  auto* gui = dynamic_cast<engine::GuiViewport*>(host->parent());
  if (auto* g = tumblo::GestureRouter::get(tree)) g->attach(app.dispatcher());
  app.dispatcher().set_gui(gui);
  host->attach_input(app.dispatcher(), app.input());
  app.back_requested.connect(host, [host] { host->on_back_requested(); });
  app.close_requested.connect(host, [host] { host->on_close_requested(); });
  app.resized.connect(host, [&device, gui](int w, int h) {
    device->set_screen_size(w, h);
    gui->set_size(engine::Vec2(w, h));
  });
  tree.set_draw_hook([&device, gui] { gui->render(*device); });
  bool opened = false;
  app.add_frame_hook([&tree, &opened](double) {
    tumblo::Router* r = tumblo::Router::get(tree);
    if (opened || !r || r->busy() || r->current_name() != "lobby") return;
    opened = true;
    r->go("arena_select");
  });
  return app.run(tree);
}

}  // namespace

int main(int argc, char** argv) {
  const engine::Args args = engine::Args::from_main(argc, argv);
  // It saves the arena progress (and with --select the whole record) like the game: never beside
  // a running game.
  std::optional<tumblo::InstanceLock> lock;
  auto lock_user_data = [&args, &lock] {
    lock = tumblo::InstanceLock::acquire(args);
    if (lock->busy()) engine::print_line(tumblo::ALREADY_RUNNING_TEXT);
    return !lock->busy();
  };
  if (args.has_switch("select"))
    return lock_user_data() ? run_select(args) : tumblo::ALREADY_RUNNING_EXIT_CODE;
  const auto id = args.value("arena");
  if (!id) {
    engine::print_error("usage: arena-sandbox --arena=<id> [--headless] [--shot=FILE.png] [--seconds=N] "
                        "[--seed=N] [--arena-save=FILE] [--arena-autopilot] | --select");
    return 2;
  }
  const bool headless = args.has_switch("headless");
  const std::string shot = args.value_or("shot", "");
  const std::optional<double> seconds = tumblo::tools::seconds_option(args, "arena-sandbox", 600);
  if (!seconds) return 2;
  if (!lock_user_data()) return tumblo::ALREADY_RUNNING_EXIT_CODE;
  ArenaData::set_user_args(args);
  ArenaData::rng().seed(static_cast<uint64_t>(std::atoll(args.value_or("seed", "1").c_str())));

  engine::App app;
  std::unique_ptr<engine::RenderDevice> device;
  if (!headless) {
    engine::AppConfig config;
    config.title = "Tumblo arena-sandbox";
    config.gl_context = false;
    if (app.init(config) && !app.headless()) device = app.create_render_device();
    if (device && device->headless()) device.reset();
    if (!device) engine::print_error("arena-sandbox: no window; running headless");
  }
  std::unique_ptr<engine::GlRenderDevice> offscreen;
  if (!device && !shot.empty()) offscreen = engine::GlRenderDevice::create_offscreen(1280, 720);
  engine::RenderDevice* render = device ? device.get() : offscreen.get();

  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* view = tree.root()->make_child<engine::CanvasViewport>("View");
  view->set_size(engine::Vec2(1280, 720));
  view->clear_color = engine::Color(0.55, 0.8, 0.95);  // sky stand-in for the world backdrop
  ArenaData::load_progress();
  ArenaData::new_session({*id});
  auto screen = std::make_unique<ArenaManager>();
  screen->setup({{"arena", *id}});
  ArenaManager* m = view->add_child(std::move(screen));
  if (!m->built) {
    engine::print_error("arena-sandbox: no match for " + *id);
    return 1;
  }
  if (device) {
    tree.set_draw_hook([&] { view->render(*device); });
    if (!ArenaData::autopilot()) m->input = &app.input();
  }
  // Keys that act on their press (jump, abilities, pause), by physical position.
  using engine::Scancode;
  const Scancode KEYS[] = {Scancode::Space, Scancode::W, Scancode::Up, Scancode::J, Scancode::X,
                           Scancode::K,     Scancode::C, Scancode::L,  Scancode::V, Scancode::P,
                           Scancode::Escape};
  std::vector<bool> held(std::size(KEYS), false);
  const int frames = static_cast<int>(*seconds / STEP);
  for (int i = 0; i < frames && m->state != MatchState::END && !app.quit_requested(); ++i) {
    if (device) {
      app.pump_events();
      for (size_t k = 0; k < std::size(KEYS); ++k) {
        const bool now = app.input().is_physical_key_pressed(KEYS[k]);
        if (now && !held[k]) {
          if (m->paused && (KEYS[k] == Scancode::P || KEYS[k] == Scancode::Escape))
            m->set_paused(false);
          else
            m->key_pressed(KEYS[k]);
        }
        held[k] = now;
      }
    }
    tree.advance(STEP);
  }
  if (!shot.empty() && render) {
    view->render(*render);
    engine::save_png(shot, view->read_back(*render));
  }
  if (m->state != MatchState::END) m->finish_match();
  for (size_t i = 0; i < m->placements.size(); ++i) {
    const auto* r = m->placements[i];
    std::printf("%zu %s %s\n", i + 1, r->id.c_str(),
                r->finished || (m->mode != "race" && r->alive) ? "finished" : "out");
  }
  std::printf("save %s\n", !m->save_answer ? "skipped" : *m->save_answer ? "ok" : "failed");
  return 0;
}
