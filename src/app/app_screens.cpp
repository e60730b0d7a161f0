#include "src/app/app_screens.hpp"

#include <memory>

#include "src/app/boot_screen.hpp"
#include "src/app/router.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/race/race_game.hpp"

namespace tumblo {

void register_app_screens(Router& router) {
  router.register_scene("boot", [] { return std::make_unique<BootScreen>(); });
  router.register_scene("race", [] { return std::make_unique<RaceGame>(); });
  router.register_scene("arena_match", [] { return std::make_unique<arena::ArenaManager>(); });
}

}  // namespace tumblo
