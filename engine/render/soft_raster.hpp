#pragma once

#include "engine/io/image.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/transform2d.hpp"

namespace engine {

/// Draws the untextured triangles of `list` into `target` on the CPU, each vertex placed by
/// `xf`, colours interpolated and blended premultiplied over what is there (source over).
/// Textured pieces are skipped. For tools that bake canvas drawings without a GPU.
void rasterize_draw_list(const DrawList& list, Image& target, const Transform2D& xf = Transform2D());

}  // namespace engine
