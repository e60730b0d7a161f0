#pragma once

#include <memory>
#include <string>

#include "engine/scene3d/environment.hpp"
#include "engine/scene3d/material.hpp"
#include "engine/scene3d/mesh.hpp"
#include "engine/scene3d/multi_mesh.hpp"
#include "engine/scene3d/node_3d.hpp"
#include "engine/scene3d/render_scene.hpp"

namespace engine {

/// Draws a mesh at the node's transform.
class MeshInstance3D : public Node3D {
 public:
  /// A node named "MeshInstance3D".
  MeshInstance3D() : Node3D("MeshInstance3D") {}
  /// A named node drawing `m`.
  explicit MeshInstance3D(std::string name, std::shared_ptr<ArrayMesh> m = nullptr)
      : Node3D(std::move(name)), mesh(std::move(m)) {}

  std::shared_ptr<ArrayMesh> mesh;               ///< The mesh drawn (nothing when null).
  std::shared_ptr<Material> material_override;   ///< Replaces every surface's material when set.
  bool cast_shadow = true;                       ///< Whether the mesh would cast a shadow (no light casts one yet).

  /// The mesh's box in the node's own frame (empty box without a mesh).
  AABB aabb() const { return mesh ? mesh->aabb() : AABB(); }
  void add_draw_items(const Transform3D& global, std::vector<DrawItem>& out) const override;
};

/// Draws every instance of a multi-mesh in one call.
class MultiMeshInstance3D : public Node3D {
 public:
  /// A node named "MultiMeshInstance3D".
  MultiMeshInstance3D() : Node3D("MultiMeshInstance3D") {}
  /// A named node.
  explicit MultiMeshInstance3D(std::string name) : Node3D(std::move(name)) {}

  std::shared_ptr<MultiMesh> multimesh;          ///< The instances drawn.
  std::shared_ptr<Material> material_override;   ///< Replaces the mesh's material when set.
  bool cast_shadow = true;                       ///< Whether the instances would cast shadows.
  void add_draw_items(const Transform3D& global, std::vector<DrawItem>& out) const override;
};

/// The viewpoint of a 3D world; it looks along its −z axis.
class Camera3D : public Node3D {
 public:
  /// A node named "Camera3D".
  Camera3D() : Node3D("Camera3D") {}
  /// A named camera.
  explicit Camera3D(std::string name) : Node3D(std::move(name)) {}

  Projection projection = Projection::Perspective;  ///< Perspective or orthographic.
  double fov = 75.0;                  ///< Field of view (degrees) across `keep`.
  double size = 1.0;                  ///< Orthographic extent (units) across `keep`.
  KeepAspect keep = KeepAspect::Height;  ///< Dimension fixed when the picture's aspect changes.
  double near = 0.05;                 ///< Near clip distance (units).
  double far = 4000.0;                ///< Far clip distance (units).
  double h_offset = 0.0;              ///< Slides the view along the camera's own x axis (units).
  double v_offset = 0.0;              ///< Slides the view along the camera's own y axis (units).
  /// Slides the picture's window without moving the camera (+y up; tangent units at distance 1).
  Vec2 frustum_offset;
  bool current = false;               ///< The camera its viewport renders with (the first one when none is).

  /// Makes this the current camera, clearing the flag of the other cameras in the same viewport.
  void make_current();
  /// Switches to orthographic with the given size and near and far clip distances.
  void set_orthogonal(double ortho_size, double z_near, double z_far);
  /// Switches to perspective with the given vertical field of view (degrees) and clip distances.
  void set_perspective(double fov_degrees, double z_near, double z_far);
  /// What a renderer needs of this camera.
  CameraParams params() const;
};

/// A light from one direction (its −z axis), like the sun.
class DirectionalLight3D : public Node3D {
 public:
  /// A node named "DirectionalLight3D".
  DirectionalLight3D() : Node3D("DirectionalLight3D") {}
  /// A named light.
  explicit DirectionalLight3D(std::string name) : Node3D(std::move(name)) {}

  Color color{1, 1, 1};        ///< Light colour (sRGB).
  double energy = 1.0;         ///< Multiplier of the colour.
  bool shadow_enabled = false; ///< Kept for the scenes that set it; no light casts shadows.
};

/// Supplies the Environment of the viewport it is in.
class WorldEnvironment : public Node {
 public:
  /// A node named "WorldEnvironment".
  WorldEnvironment() : Node("WorldEnvironment") {}
  /// A named node.
  explicit WorldEnvironment(std::string name) : Node(std::move(name)) {}

  Environment environment;  ///< The environment (a copy of its own).
};

}  // namespace engine
