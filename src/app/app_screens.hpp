#pragma once

namespace tumblo {

class Router;

/// Registers the scene of every screen that exists so far with `router` ("boot" here; each
/// later subsystem adds its screens).
void register_app_screens(Router& router);

}  // namespace tumblo
