#pragma once

#include <array>
#include <string_view>

#include "engine/io/image.hpp"

namespace tumblo {

/// Side of a detail tile (px).
inline constexpr int DETAIL_SIZE = 256;
/// The materials this generator paints, written as "assets/textures/detail_<name>.png".
inline constexpr std::array<std::string_view, 5> DETAIL_MATERIALS = {"soil", "plate", "brick",
                                                                     "basalt", "cobble"};
/// Side of one feedback atlas cell (px).
inline constexpr int FEEDBACK_CELL = 64;

/// A seamless, light grey detail tile of a material (unknown names: a plain light tile).
engine::Image make_detail_texture(std::string_view material);
/// The feedback atlas: four 64 px cells in a row (a soft puff, a four-point glint, a thin ring,
/// the ring's opening), white with soft alpha.
engine::Image make_feedback_atlas();

}  // namespace tumblo
