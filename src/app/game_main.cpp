#include "src/app/game_main.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/input/action_map.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/render_device.hpp"
#include "engine/render3d/sub_viewport_renderer.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "engine/ui/tooltip.hpp"
#include "src/account/qev_account.hpp"
#include "src/app/app_host.hpp"
#include "src/app/app_screens.hpp"
#include "src/app/instance_lock.hpp"
#include "src/shell/router.hpp"
#include "src/app/window_display.hpp"
#include "src/campaign/campaign.hpp"
#include "src/characters/animal_model.hpp"
#include "src/data/data_db.hpp"
#include "src/input/gesture_router.hpp"
#include "src/online/net_client.hpp"
#include "src/online/party.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"
#include "src/stage/thumbs.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

void create_services(engine::SceneTree& tree, const engine::Args& args,
                     std::unique_ptr<DisplayHost> display, bool draws_3d) {
  // The model switches are process-wide; no accessor keeps the user arguments.
  AnimalModel::v126_enabled = true;
  AnimalModel::legacy_models = args.has("legacy-models");
  AnimalModel::user_args = args.all();
  tree.root()->add_child(std::make_unique<GameState>(args, tree.clock()));
  // The packaged catalogues and the classic level index.
  tree.root()->add_child(std::make_unique<DataDB>());
  // Settings reads the progress record GameState has just loaded; AudioHub applies the volumes
  // from it when it starts.
  tree.root()->add_child(std::make_unique<Settings>(std::move(display)));
  tree.root()->add_child(std::make_unique<AudioHub>());
  // Idle until the application host registers; knows the screens that exist so far.
  Router* router = tree.root()->add_child(std::make_unique<Router>());
  register_app_screens(*router, args);
  tree.root()->add_child(std::make_unique<GestureRouter>());
  // Skin pictures for the catalogue cards; rendered only when 3D is really drawn.
  tree.root()->add_child(std::make_unique<Thumbs>(draws_3d));
  // The campaign catalogue and records; the run and map screens reach it by name.
  tree.root()->add_child(std::make_unique<Campaign>(args));
  // Stays offline until the player acts. This build registers none of the Android plug-ins, so
  // there is no secure store and no sign-in bridge; only Android debug builds read staging. Its
  // cloud sync reads and merges the records of the Campaign above, reached by name.
  tree.root()->add_child(std::make_unique<QevAccount>(AccountConfig::for_platform(
      engine::App::platform_name() == "Android", engine::App::debug_build(),
      engine::data_path(AccountConfig::STAGING_FILE))));
  // Offline until a screen connects; reads its token file now.
  tree.root()->add_child(std::make_unique<NetClient>());
  // Demo members only in debug builds.
  tree.root()->add_child(std::make_unique<Party>(engine::App::debug_build()));
}

AppHost* install_main_scene(engine::SceneTree& tree, const engine::Args& args, bool headless,
                            engine::Vec2 size) {
  auto* gui = tree.root()->make_child<engine::GuiViewport>("Main");
  gui->draws_free_layers = true;  // Settings' frame counter and benchmark overlay
  // Screens lay out in units: 720 on the window's shorter side, whatever its pixels.
  gui->set_units_on_short_side(UI_UNITS_SHORT_SIDE);
  gui->set_size(size);
  gui->clear_color = engine::Color::hex("080d17");
  if (auto notch = UIKit::fake_notch(args))
    gui->set_fake_safe_area_insets(
        engine::Insets{notch->left, notch->top, notch->right, notch->bottom});
  // Sliders and text fields keep what they make of the pointer (their pointer_claims()).
  if (GestureRouter* g = GestureRouter::get(tree))
    g->control_at = [gui](engine::Vec2 p) -> engine::Node* { return gui->control_at(p); };
  AppHost* host = gui->make_child<AppHost>(headless);
  // Last child of the viewport, so a tip draws above the screens and dialogs.
  gui->make_child<engine::Tooltip>();
  return host;
}

namespace {

// The windowed program: the SDL window with its GL renderer, the main scene and the loop.
// Answers -1 when no window or renderer could be had (the caller then runs headless).
int run_windowed(const engine::Args& args, const std::atomic<bool>* stop) {
  engine::App app;
  engine::AppConfig config;
  if (!app.init(config) || app.headless()) return -1;
  std::unique_ptr<engine::RenderDevice> device = app.create_render_device();
  if (!device || device->headless()) return -1;
  // The 3D step draws the sub-viewports on the canvas renderer's context, straight into the
  // textures the 2D pass shows.
  engine::SubViewportRenderer step3d(*device);
  if (!step3d.error().empty()) engine::print_error("tumblo: 3D disabled: " + step3d.error());
  engine::SceneTree tree;
  auto display = std::make_unique<WindowDisplay>(app, nullptr);
  WindowDisplay* win = display.get();
  create_services(tree, args, std::move(display), step3d.draws());
  AppHost* host = install_main_scene(tree, args, false, device->screen_size());
  auto* gui = dynamic_cast<engine::GuiViewport*>(host->parent());
  win->set_viewport(gui);
  // A phone's cutouts, converted from window px into the viewport's units.
  auto sync_safe_area = [&app, gui] {
    const engine::Rect2 safe = app.safe_area();
    const SafeInsets in = UIKit::insets_from_display(gui->visible_size(), app.window_size(),
                                                     safe.position, safe.end());
    gui->set_safe_area_insets(engine::Insets{in.left, in.top, in.right, in.bottom});
  };
  sync_safe_area();
  if (GestureRouter* g = GestureRouter::get(tree)) {
    g->attach(app.dispatcher());
    g->set_display(app.screen_dpi(), app.window_size().y, gui->visible_size().y);
  }
  app.dispatcher().set_gui(gui);
  host->attach_input(app.dispatcher(), app.input());
  app.back_requested.connect(host, [host] { host->on_back_requested(); });
  app.app_paused.connect(host, [host] { host->on_app_paused(); });
  app.focus_lost.connect(host, [host, win] {
    win->set_focused(false);
    host->on_app_paused();
  });
  app.focus_gained.connect(host, [win] { win->set_focused(true); });
  app.close_requested.connect(host, [host] { host->on_close_requested(); });
  app.resized.connect(host, [&tree, &device, gui, sync_safe_area](int w, int h) {
    device->set_screen_size(w, h);
    gui->set_size(engine::Vec2(w, h));
    sync_safe_area();
    if (GestureRouter* g = GestureRouter::get(tree)) g->set_window(h, gui->visible_size().y);
  });
  tree.set_draw_hook([&tree, &step3d, &device, gui] {
    step3d.render(tree);
    gui->render(*device);
  });
  app.add_frame_hook([&app, &tree, win, stop](double) {
    win->count_frame(static_cast<double>(tree.clock().ticks_usec()) / 1e6);
    if (stop && stop->load()) app.quit(0);
  });
  const int code = app.run(tree);
  if (GameState* gs = GameState::get(tree)) gs->save();
  return code;
}

}  // namespace

int run_headless(engine::SceneTree& tree, const HeadlessLoopOptions& options) {
  using clock = std::chrono::steady_clock;
  const double frame = 1.0 / (options.frame_rate > 0 ? options.frame_rate : 60.0);
  const auto frame_len =
      std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(frame));
  auto last = clock::now();
  auto next = last + frame_len;
  uint64_t frames = 0;
  while (!tree.quit_requested()) {
    if (options.stop && options.stop->load()) break;
    if (options.max_frames && frames >= options.max_frames) break;
    double dt = frame;
    if (!options.unthrottled) {
      std::this_thread::sleep_until(next);
      auto now = clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
      next += frame_len;
      if (next < now) next = now + frame_len;  // fell behind: do not try to catch up in a burst
    }
    tree.iteration(dt);
    ++frames;
  }
  if (GameState* gs = GameState::get(tree)) gs->save();
  return tree.quit_requested() ? tree.exit_code() : 0;
}

int game_main(const engine::Args& args, const std::atomic<bool>* stop) {
  const bool headless = args.has_switch("--headless");
  // One game per progress file and per user folder: two would share their files and overwrite
  // each other's saves.
  const InstanceLock lock = InstanceLock::acquire(args);
  if (lock.busy()) {
    const std::string text(ALREADY_RUNNING_TEXT);
    if (headless || !engine::App::show_message_box("Tumblo", text)) engine::print_line(text);
    return ALREADY_RUNNING_EXIT_CODE;
  }
  for (const std::string& path : lock.unavailable())
    engine::print_error("tumblo: no lock at " + path);
  if (!headless) {
    const int code = run_windowed(args, stop);
    if (code >= 0) return code;
    engine::print_error("tumblo: no window could be opened; running headless");
  }
  engine::SceneTree tree;
  create_services(tree, args);
  install_main_scene(tree, args, true);
  HeadlessLoopOptions options;
  options.stop = stop;
  return run_headless(tree, options);
}

}  // namespace tumblo
