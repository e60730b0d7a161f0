// play_level: runs the screen "race" on a level index and prints one JSON line
// {"finished", "stars", "deaths", "elapsed", "coins"} when the run ends or the time is up.
//
//   play_level LEVEL [--headless] [--user-dir=DIR] [--script=FILE] [--seconds=N]
//              [--seed=N] [--screenshot=FILE.png]
//
// Without --script the keyboard steers (windowed). The screenshot needs a window (or
// SDL_VIDEODRIVER=offscreen).

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/args.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/io/image.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/app/app_host.hpp"
#include "src/app/game_main.hpp"
#include "src/app/instance_lock.hpp"
#include "src/shell/router.hpp"
#include "src/race/race_game.hpp"
#include "src/race/race_script.hpp"
#include "src/services/game_state.hpp"
#include "tools/common/tool_args.hpp"

namespace {

using tumblo::RaceGame;

// Simulated seconds per frame. The frame limits below count in this unit, so 600 frames are 10 s
// of game time.
constexpr double STEP = 1.0 / 60.0;

struct Options {
  int level = 0;
  bool headless = false;
  std::string script;
  double seconds = 120;  // 0 < seconds <= tools::MAX_SECONDS
  // Empty means no seed was given, which differs from a seed of 0: main then leaves the game state
  // and the lives alone.
  std::optional<int64_t> seed;
  std::string screenshot;
};

// Returns nothing for any bad input, and main answers with the usage text. Bare arguments are
// levels and the last one wins, while "--" options are skipped here and read through args.
std::optional<Options> parse(const engine::Args& args, int argc, char** argv) {
  Options o;
  bool have_level = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0) continue;
    char* end = nullptr;
    long v = std::strtol(a.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "12x" is refused instead of being read
    // as 12.
    if (!end || *end != '\0') return std::nullopt;
    o.level = static_cast<int>(v);
    have_level = true;
  }
  if (!have_level) return std::nullopt;
  o.headless = args.has_switch("headless");
  o.script = args.value_or("script", "");
  o.screenshot = args.value_or("screenshot", "");
  const std::optional<double> seconds = tumblo::tools::seconds_option(args, "play_level", 120);
  if (!seconds) return std::nullopt;
  o.seconds = *seconds;
  if (auto s = args.value("seed")) o.seed = std::atoll(s->c_str());
  return o;
}

// Reads as 0 when there is no game state or the coins entry is not an integer. main calls it
// before and after the run and prints the difference.
int64_t balance(engine::SceneTree& tree) {
  tumblo::GameState* gs = tumblo::GameState::get(tree);
  if (!gs) return 0;
  const engine::Json& c = gs->data()["coins"];
  return c.is_number_integer() ? c.get<int64_t>() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Args args = engine::Args::from_main(argc, argv);
  std::optional<Options> opt = parse(args, argc, argv);
  if (!opt) {
    engine::print_error(
        "usage: play_level LEVEL [--headless] [--user-dir=DIR] [--script=FILE] [--seconds=N] "
        "[--seed=N] [--screenshot=FILE.png]");
    return 2;
  }
  // Set before the lock and the services are created, so whatever reads the variable from here on
  // gets the chosen folder. The 1 replaces an inherited value.
  if (auto dir = args.value("user-dir")) setenv("TUMBLO_USER_DIR", dir->c_str(), 1);
  // It saves the progress record like the game: never beside a running game.
  const tumblo::InstanceLock lock = tumblo::InstanceLock::acquire(args);
  if (lock.busy()) {
    engine::print_line(tumblo::ALREADY_RUNNING_TEXT);
    return tumblo::ALREADY_RUNNING_EXIT_CODE;
  }

  std::optional<tumblo::RaceScript> script;
  if (!opt->script.empty()) {
    script = tumblo::RaceScript::load(opt->script);
    if (!script) {
      engine::print_error("play_level: unreadable script " + opt->script);
      return 2;
    }
  }

  engine::App app;
  std::unique_ptr<engine::RenderDevice> device;
  if (!opt->headless) {
    engine::AppConfig config;
    config.title = "Tumblo play_level";
    config.gl_context = false;
    // device ends up null whenever no real window is available, and a null device is the sign for
    // headless in the rest of main.
    if (app.init(config) && !app.headless()) device = app.create_render_device();
    if (device && device->headless()) device.reset();
    if (!device) engine::print_error("play_level: no window; running headless");
  }

  engine::SceneTree tree;
  tree.use_fake_clock();
  tumblo::create_services(tree, args);
  tumblo::AppHost* host = tumblo::install_main_scene(tree, args, device == nullptr, {1280, 720});
  auto* gui = dynamic_cast<engine::GuiViewport*>(host->parent());
  if (device) {
    app.dispatcher().set_gui(gui);
    // The hook refers to device itself. device is declared before tree and therefore outlives it.
    tree.set_draw_hook([&] { gui->render(*device); });
  }
  tumblo::Router* router = tumblo::Router::get(tree);
  // Input is pumped and dispatched before the tree advances, so a step sees the events of its own
  // frame.
  auto frame = [&] {
    if (device) {
      app.pump_events();
      app.dispatcher().flush();
    }
    tree.advance(STEP);
  };
  // The start-up (intro, boot) runs first; the run screen opens once nothing replaces it.
  for (int i = 0; i < 1200 && router->current_name() != "boot"; ++i) frame();
  for (int i = 0; i < 1200 && (router->busy() || router->has_queued()); ++i) frame();
  if (opt->seed)
    if (tumblo::GameState* gs = tumblo::GameState::get(tree)) gs->session_endless_seed = *opt->seed;
  engine::Json params{{"level", opt->level}};
  if (opt->level >= 1000 && opt->seed) params["lives"] = 3;
  engine::WeakRef<RaceGame> weak;
  // Driving moves the script's position, so an untouched copy is kept and each new attempt starts
  // from it.
  const std::optional<tumblo::RaceScript> loaded = script;
  // Another screen may still replace the race. An attempt therefore counts only if a RaceGame is
  // current after 120 more frames, otherwise the race is opened again, up to ten times.
  for (int attempt = 0; attempt < 10; ++attempt) {
    router->go("race", params);
    for (int i = 0; i < 600 && (router->busy() || router->has_queued()); ++i) frame();
    // The script drives from the screen's first frame: no live step of the run goes without it.
    if (auto* g = dynamic_cast<RaceGame*>(router->current()); g && script) {
      script = loaded;
      script->drive(*g);
    }
    for (int i = 0; i < 120; ++i) frame();
    if (auto* g = dynamic_cast<RaceGame*>(router->current())) {
      weak = engine::WeakRef<RaceGame>(g);
      break;
    }
  }
  RaceGame* game = weak.get();
  if (!game) {
    engine::print_error("play_level: the run screen did not open");
    return 1;
  }
  game->trace_deaths = args.has("trace-deaths");
  if (script) {
    // Hands the script over once more only if none of it was used and the run is not playing yet.
    // The keyboard is connected only when there is no script.
    if (script->position() == 0 && !game->playing) script->drive(*game);
  } else if (device)
    game->input = &app.input();
  int64_t start = balance(tree);
  int frames = static_cast<int>(opt->seconds / STEP);
  // weak.get() is tested before game is read, since the screen can disappear during any frame and
  // the raw pointer would then dangle.
  for (int i = 0;
       i < frames && weak.get() && !game->finished && !game->exhausted && !app.quit_requested();
       ++i)
    frame();
  if (!weak.get()) {
    engine::print_error("play_level: the run screen was left");
    return 1;
  }
  if (!opt->screenshot.empty()) {
    if (!device) {
      engine::print_error("play_level: a screenshot needs a window");
    } else {
      // Renders once more so that the picture shows the state after the last step.
      gui->render(*device);
      engine::save_png(opt->screenshot, gui->read_back(*device));
    }
  }
  if (tumblo::GameState* gs = tumblo::GameState::get(tree)) gs->save();
  // A run that hit the time limit also prints this line and returns 0, so callers must look at
  // "finished" and not at the exit code.
  engine::Json line{{"finished", game->finished},
                    {"stars", game->stars},
                    {"deaths", game->run_deaths},
                    {"elapsed", game->elapsed},
                    {"coins", balance(tree) - start}};
  std::printf("%s\n", line.dump().c_str());
  return 0;
}
