#pragma once

#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/transform3d.hpp"
#include "engine/scene3d/mesh.hpp"

namespace engine {

/// Many copies of one mesh, each with its own transform and optional colour, drawn in one call.
struct MultiMesh {
  std::shared_ptr<ArrayMesh> mesh;        ///< The mesh copied (its first surface).
  std::vector<Transform3D> transforms;    ///< Per-instance placement in the owner's frame.
  std::vector<Color> colors;              ///< Per-instance colour (sRGB), empty or one per instance.
  bool use_colors = false;                ///< Multiplies albedo by the instance colour.

  /// Number of instances.
  size_t instance_count() const { return transforms.size(); }
  /// Sets the number of instances (new ones at identity, white).
  void resize(size_t n) {
    transforms.resize(n);
    if (use_colors) colors.resize(n, Color(1, 1, 1, 1));
  }
  /// Bounding box of every instance's mesh box.
  AABB aabb() const;
};

}  // namespace engine
