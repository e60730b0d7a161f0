#pragma once

#include "engine/io/image.hpp"
#include "tools/hero_mesh_gen/hero_models.hpp"

namespace hero_gen {

/// Pixels of one atlas frame (frames are square).
inline constexpr int ATLAS_CELL = 128;
/// Transparent border kept inside every frame so mipmaps never mix neighbours.
inline constexpr int ATLAS_INSET = 11;

/// The eye atlas of a hero: 3 × 2 frames (open, wink, blink / squint, happy, right open).
engine::Image paint_eye_atlas(const HeroDef& hero);

}  // namespace hero_gen
