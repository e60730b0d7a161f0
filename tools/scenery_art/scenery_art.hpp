#pragma once

#include <optional>
#include <string>

#include "engine/io/image.hpp"

namespace tumblo {

/// Size of a scenery picture (px).
inline constexpr int SCENERY_W = 1440, SCENERY_H = 810;
/// Number of classic worlds with a picture.
inline constexpr int SCENERY_WORLDS = 5;

/// The SVG document of world `world`'s scenery: sky, glow, soft bands of distant land, mist.
std::string scenery_svg(int world);
/// The scenery picture of world `world` (0–4), or nothing when it cannot be drawn.
std::optional<engine::Image> make_scenery(int world);

}  // namespace tumblo
