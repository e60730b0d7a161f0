#include "src/app/app_screens.hpp"

#include <memory>

#include "engine/core/args.hpp"
#include "src/app/boot_screen.hpp"
#include "src/app/router.hpp"
#include "src/race/race_game.hpp"

namespace tumblo {

namespace {
constexpr const char* TRACE_DEATHS_ARG = "trace-deaths";
}  // namespace

void register_app_screens(Router& router) {
  register_app_screens(router, engine::Args());
}

void register_app_screens(Router& router, const engine::Args& args) {
  const bool trace_deaths = args.has(TRACE_DEATHS_ARG);
  router.register_scene("boot", [] { return std::make_unique<BootScreen>(); });
  router.register_scene("race", [trace_deaths] {
    auto game = std::make_unique<RaceGame>();
    game->trace_deaths = trace_deaths;
    return game;
  });
}

}  // namespace tumblo
