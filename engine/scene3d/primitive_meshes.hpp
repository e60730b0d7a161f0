#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/math/vec2.hpp"
#include "engine/math/vec3.hpp"
#include "engine/scene3d/mesh.hpp"

namespace engine {

/// Vertex arrays of a UV sphere (an ellipsoid when height ≠ 2 × radius) centred on the origin:
/// `radial` segments around y, `rings` bands from pole to pole.
MeshArrays sphere_arrays(double radius, double height, int radial, int rings);
/// Vertex arrays of a box of `size` centred on the origin (flat faces, UVs 0…1 per face).
MeshArrays box_arrays(Vec3 size);
/// Vertex arrays of a cylinder or truncated cone along y centred on the origin: radii at the top and
/// the bottom (0 gives a point), `radial` segments, `height_segments` bands, optional caps.
MeshArrays cylinder_arrays(double top_radius, double bottom_radius, double height, int radial,
                           int height_segments = 1, bool cap_top = true, bool cap_bottom = true);
/// Vertex arrays of a torus around y in the x-z plane from `inner` to `outer` radius: `rings` slices
/// around y, `ring_segments` around the tube.
MeshArrays torus_arrays(double inner, double outer, int rings, int ring_segments);
/// Vertex arrays of a triangular prism of `size` centred on the origin, ridge along z at the top centre.
MeshArrays prism_arrays(Vec3 size);
/// Vertex arrays of a flat rectangle of `size` (x by z) facing up (+y), centred on the origin.
MeshArrays plane_arrays(Vec2 size);

/// Meshes of the primitive generators, made once per distinct parameter set and shared.
/// Parameters are keyed exactly (as printed with 17 significant digits), so equal inputs share a mesh.
class PrimitiveCache {
 public:
  /// The process-wide cache (meshes live for the program's life).
  static PrimitiveCache& shared();

  /// UV sphere of `radius` and `height` (see sphere_arrays).
  std::shared_ptr<ArrayMesh> sphere(double radius = 0.5, double height = 1.0, int radial = 64, int rings = 32);
  /// Box of `size`.
  std::shared_ptr<ArrayMesh> box(Vec3 size = {1, 1, 1});
  /// Cylinder or truncated cone (see cylinder_arrays).
  std::shared_ptr<ArrayMesh> cylinder(double top_radius, double bottom_radius, double height, int radial = 64,
                                      int height_segments = 1, bool cap_top = true, bool cap_bottom = true);
  /// Torus (see torus_arrays).
  std::shared_ptr<ArrayMesh> torus(double inner, double outer, int rings = 64, int ring_segments = 32);
  /// Triangular prism of `size`.
  std::shared_ptr<ArrayMesh> prism(Vec3 size = {1, 1, 1});
  /// Upward-facing plane of `size`.
  std::shared_ptr<ArrayMesh> plane(Vec2 size = {2, 2});
  /// Number of distinct meshes made so far.
  size_t size() const { return _meshes.size(); }

 private:
  std::shared_ptr<ArrayMesh> get(const std::string& key, const std::function<MeshArrays()>& make);
  std::map<std::string, std::shared_ptr<ArrayMesh>> _meshes;
};

}  // namespace engine
