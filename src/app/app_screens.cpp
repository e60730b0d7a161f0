#include "src/app/app_screens.hpp"

#include <memory>

#include "src/app/boot_screen.hpp"
#include "src/app/router.hpp"

namespace tumblo {

void register_app_screens(Router& router) {
  router.register_scene("boot", [] { return std::make_unique<BootScreen>(); });
}

}  // namespace tumblo
