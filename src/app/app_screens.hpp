#pragma once

namespace engine {
class Args;
}  // namespace engine

namespace tumblo {

class Router;

/// Registers the scene of every screen that exists so far with `router` ("boot" here; each
/// later subsystem adds its screens).
void register_app_screens(Router& router);
/// Same, with the user arguments the screens read ("--trace-deaths" for the run screen).
void register_app_screens(Router& router, const engine::Args& args);

}  // namespace tumblo
