#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/math/aabb.hpp"
#include "engine/math/color.hpp"
#include "engine/math/transform3d.hpp"
#include "engine/math/vec2.hpp"
#include "engine/math/vec3.hpp"

namespace engine {

class Material;

/// Vertex arrays of one mesh surface: triangles, front faces wound clockwise as seen from the front.
struct MeshArrays {
  std::vector<Vec3> positions;     ///< Vertex positions (units).
  std::vector<Vec3> normals;       ///< Unit normals, one per vertex (empty: flat shading is not offered, so fill them).
  std::vector<Color> colors;       ///< Optional RGBA vertex colours (sRGB), empty or one per vertex.
  std::vector<Vec2> uvs;           ///< Optional texture coordinates, empty or one per vertex.
  std::vector<uint32_t> indices;   ///< Triangle indices (3 per triangle); empty: every 3 vertices are a triangle.

  /// Number of vertices.
  size_t vertex_count() const { return positions.size(); }
  /// Number of triangles.
  size_t triangle_count() const { return (indices.empty() ? positions.size() : indices.size()) / 3; }
  /// True when the optional arrays match the vertex count and every index is in range.
  bool valid() const;
  /// Bounding box of the positions (empty box at the origin for no vertices).
  AABB aabb() const;
};

/// A triangle mesh made of one or more surfaces, each with its arrays and optional material.
/// Shared through std::shared_ptr; the arrays do not change after a surface is added.
class ArrayMesh {
 public:
  ArrayMesh();
  ArrayMesh(const ArrayMesh&) = delete;
  ArrayMesh& operator=(const ArrayMesh&) = delete;

  /// Adds a surface and answers its index; arrays that are not valid() are refused (answer −1).
  int add_surface(MeshArrays arrays, std::shared_ptr<Material> material = nullptr);
  /// Number of surfaces.
  int surface_count() const { return static_cast<int>(_surfaces.size()); }
  /// Arrays of surface `i` (read back).
  const MeshArrays& surface_arrays(int i) const { return _surfaces[i].arrays; }
  /// Material of surface `i` (may be null: the instance's override or a default white material).
  const std::shared_ptr<Material>& surface_material(int i) const { return _surfaces[i].material; }
  /// Replaces the material of surface `i`.
  void set_surface_material(int i, std::shared_ptr<Material> m) { _surfaces[i].material = std::move(m); }
  /// Bounding box of every surface.
  AABB aabb() const { return _aabb; }
  /// Triangles over every surface.
  size_t triangle_count() const;
  /// Process-unique id (renderers key their GPU buffers by it).
  uint64_t id() const { return _id; }

 private:
  struct Surface {
    MeshArrays arrays;
    std::shared_ptr<Material> material;
  };
  uint64_t _id;
  std::vector<Surface> _surfaces;
  AABB _aabb;
};

/// One input of merge_meshes: a mesh (its first surface is taken) placed by a transform.
struct MeshPart {
  const ArrayMesh* mesh = nullptr;  ///< Mesh whose first surface is merged.
  Transform3D transform;            ///< Placement of that surface in the merged mesh's frame.
};

/// Appends the first surface of every part, transformed, into one single-surface mesh (normals by the
/// inverse transpose; mirrored parts keep their front faces). Colours and UVs are kept when any part has
/// them (white and (0, 0) fill the others). Null or empty parts are skipped.
std::shared_ptr<ArrayMesh> merge_meshes(const std::vector<MeshPart>& parts);

}  // namespace engine
