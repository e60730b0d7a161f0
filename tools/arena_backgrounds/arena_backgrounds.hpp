#pragma once

#include <string_view>

#include "engine/io/image.hpp"

namespace tumblo {

/// Width of an online arena background (px): 1.12 × a 20:9 phone's 2,400.
inline constexpr int ARENA_BG_WIDTH = 2700;
/// Height of an online arena background (px): 1.12 × 1,080.
inline constexpr int ARENA_BG_HEIGHT = 1210;
/// JPEG quality of the written pictures.
inline constexpr int ARENA_BG_QUALITY = 86;

/// The painted background of the online map `id` (mode `mode` picks the look of an id the
/// generator has no theme for): a soft sky, distant scenery in the map's theme and gentle near
/// hills, low in contrast so runners and hazards stay readable. The same picture for the same
/// arguments on every machine.
engine::Image make_arena_background(std::string_view id, std::string_view mode,
                                    int width = ARENA_BG_WIDTH, int height = ARENA_BG_HEIGHT);

}  // namespace tumblo
