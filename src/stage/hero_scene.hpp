#pragma once

#include "engine/scene3d/environment.hpp"
#include "engine/scene3d/node_3d.hpp"

namespace tumblo {

/// Adds the off-screen hero lighting to `stage`: a transparent environment with f3e6ef ambient
/// light at 0.55 and `tone_map`, a warm key, a cool fill and a pink rim light.
void add_hero_lights(engine::Node3D& stage, engine::ToneMap tone_map);

/// True when `id` is a seasonal skin (built as its base skin, then dressed).
bool is_seasonal_skin(int id);

}  // namespace tumblo
