#pragma once

#include "engine/scene3d/sub_viewport.hpp"

namespace engine::gallery {

/// Fills `viewport` with the 3D gallery scene: a lit floor of primitives showing each material
/// flag (rim-lit cat, smooth spheres, torus, emission, unshaded, triplanar, alpha-scissored leaf,
/// transparent bubble, multi-mesh grass) under three lights, with its camera made current.
void build_gallery3d_scene(SubViewport& viewport);

}  // namespace engine::gallery
