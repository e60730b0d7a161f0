#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/transform3d.hpp"
#include "engine/math/vec2.hpp"
#include "engine/scene3d/environment.hpp"
#include "engine/scene3d/material.hpp"
#include "engine/scene3d/mesh.hpp"
#include "engine/scene3d/multi_mesh.hpp"

namespace engine {

/// Which dimension of the picture a camera's size or field of view spans.
enum class KeepAspect { Width, Height };
/// Camera projection kind.
enum class Projection { Perspective, Orthographic };

/// What a renderer needs of a camera. The camera looks along its −z axis with +y up.
struct CameraParams {
  Transform3D transform;                    ///< World placement.
  Projection projection = Projection::Perspective;  ///< Perspective or orthographic.
  double fov = 75.0;                        ///< Perspective field of view (degrees) across `keep`.
  double size = 1.0;                        ///< Orthographic extent (units) across `keep`.
  KeepAspect keep = KeepAspect::Height;     ///< The dimension that fov or size spans.
  double near = 0.05;                       ///< Near clip distance (units).
  double far = 4000.0;                      ///< Far clip distance (units).
  Vec2 offset;  ///< Frustum shift (h, v), +v up: units (orthographic) or tangent units at distance 1 (perspective).

  /// Column-major 4 × 4 projection for a picture of `aspect` = width / height.
  void projection_matrix(double aspect, double out[16]) const;
  /// Where the world point `world` lands in a picture of `picture` size (x right, y down, in the
  /// picture's units), as projection_matrix draws it; none when it lies behind the eye.
  std::optional<Vec2> picture_point(const Vec3& world, Vec2 picture) const;
};

/// A directional light as the renderer sees it.
struct LightParams {
  Vec3 direction{0, 0, -1};  ///< Unit direction the light travels in world space.
  Color color{1, 1, 1};      ///< Light colour (sRGB).
  double energy = 1.0;       ///< Multiplier of the colour.
};

/// One thing to draw: a mesh (every surface) or a multi-mesh, with its world transform.
struct DrawItem {
  const ArrayMesh* mesh = nullptr;         ///< Mesh drawn (null with a multi-mesh).
  const MultiMesh* multimesh = nullptr;    ///< Multi-mesh drawn instead of `mesh`.
  Transform3D transform;                   ///< World transform.
  std::shared_ptr<Material> material_override;  ///< Replaces every surface's material when set.
  std::shared_ptr<Material> own_material;  ///< Keeps a generated material (labels) alive for the frame.
  std::shared_ptr<ArrayMesh> own_mesh;     ///< Keeps a generated mesh (labels) alive for the frame.
  bool billboard = false;                  ///< Turns the mesh to face the camera about its origin.
};

/// A snapshot of a 3D world for one frame: valid while the nodes it was taken from are unchanged.
struct RenderScene {
  Environment environment;            ///< Background, ambient light, tone mapping, fog.
  CameraParams camera;                ///< The current camera.
  std::vector<LightParams> lights;    ///< Directional lights (the first four are used).
  std::vector<DrawItem> items;        ///< Everything visible, in tree order.
};

}  // namespace engine
