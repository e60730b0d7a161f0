#pragma once

#include <optional>
#include <string_view>

#include "engine/io/image.hpp"
#include "engine/math/vec2.hpp"

namespace engine {

/// The intrinsic size of an SVG document (px), or nothing when it cannot be parsed.
std::optional<Vec2> svg_size(std::string_view svg);
/// Rasterises SVG text (librsvg) into a `width` × `height` px straight-alpha picture, scaled to fit
/// the whole document; nothing when it cannot be parsed or the size is not positive.
std::optional<Image> rasterize_svg(std::string_view svg, int width, int height);
/// Rasterises at `scale` × the intrinsic size.
std::optional<Image> rasterize_svg_scaled(std::string_view svg, double scale);

}  // namespace engine
