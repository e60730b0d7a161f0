/*
 * Checks and stores triangle surfaces, and joins several meshes into one. add_surface accepts only
 * arrays that pass valid(), so merge_meshes can index normals, colours and UVs by vertex number
 * without further checks. Each ArrayMesh takes its id from a process-wide atomic counter, which
 * keeps ids distinct even when meshes are made on several threads.
 */
#include "engine/scene3d/mesh.hpp"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_next_mesh_id{1};
}

bool MeshArrays::valid() const {
  size_t n = positions.size();
  if (normals.size() != n) return false;
  if (!colors.empty() && colors.size() != n) return false;
  if (!uvs.empty() && uvs.size() != n) return false;
  // Without indices, each run of three vertices is one triangle, so the vertex count must divide
  // by 3.
  if (indices.empty()) return n % 3 == 0;
  if (indices.size() % 3 != 0) return false;
  for (uint32_t i : indices) {
    if (i >= n) return false;
  }
  return true;
}

AABB MeshArrays::aabb() const {
  if (positions.empty()) return AABB();
  Vec3 lo = positions[0], hi = positions[0];
  for (const Vec3& p : positions) {
    lo = lo.min(p);
    hi = hi.max(p);
  }
  return AABB(lo, hi - lo);
}

ArrayMesh::ArrayMesh() : _id(g_next_mesh_id++) {}

int ArrayMesh::add_surface(MeshArrays arrays, std::shared_ptr<Material> material) {
  if (!arrays.valid()) return -1;
  // The box must be taken before the arrays are moved into the surface below.
  AABB box = arrays.aabb();
  // The first surface replaces the default box, which would otherwise be merged into the bounds.
  _aabb = _surfaces.empty() ? box : _aabb.merged(box);
  _surfaces.push_back(Surface{std::move(arrays), std::move(material)});
  return static_cast<int>(_surfaces.size()) - 1;
}

size_t ArrayMesh::triangle_count() const {
  size_t n = 0;
  for (const Surface& s : _surfaces) n += s.arrays.triangle_count();
  return n;
}

// Joins the first surface of each part into a single indexed surface without a material. The first
// pass finds which optional arrays are needed and sizes the output; the second transforms and
// appends. Parts with a null or empty mesh are skipped, and if no vertices remain the result is a
// mesh with no surfaces, not null.
std::shared_ptr<ArrayMesh> merge_meshes(const std::vector<MeshPart>& parts) {
  bool any_colors = false, any_uvs = false;
  size_t total_v = 0, total_i = 0;
  for (const MeshPart& p : parts) {
    if (!p.mesh || p.mesh->surface_count() == 0) continue;
    const MeshArrays& a = p.mesh->surface_arrays(0);
    any_colors |= !a.colors.empty();
    any_uvs |= !a.uvs.empty();
    total_v += a.vertex_count();
    total_i += a.indices.empty() ? a.vertex_count() : a.indices.size();
  }
  MeshArrays out;
  out.positions.reserve(total_v);
  out.normals.reserve(total_v);
  if (any_colors) out.colors.reserve(total_v);
  if (any_uvs) out.uvs.reserve(total_v);
  out.indices.reserve(total_i);
  for (const MeshPart& p : parts) {
    if (!p.mesh || p.mesh->surface_count() == 0) continue;
    const MeshArrays& a = p.mesh->surface_arrays(0);
    // Read before this part's vertices are added: after a first part of 4 vertices, index 0 of the
    // second becomes 4.
    uint32_t base = static_cast<uint32_t>(out.positions.size());
    // Normals need the inverse transpose to stay perpendicular under uneven scaling: with x scaled
    // by 2, (1, 1, 0) becomes (0.5, 1, 0) before normalizing.
    Basis normal_basis = p.transform.basis.inverse().transposed();
    for (size_t v = 0; v < a.vertex_count(); ++v) {
      out.positions.push_back(p.transform.xform(a.positions[v]));
      out.normals.push_back(normal_basis.xform(a.normals[v]).normalized());
      // Once one part has colours, the others are filled with white, because valid() wants one
      // colour per vertex or none.
      if (any_colors) out.colors.push_back(a.colors.empty() ? Color(1, 1, 1, 1) : a.colors[v]);
      if (any_uvs) out.uvs.push_back(a.uvs.empty() ? Vec2() : a.uvs[v]);
    }
    // A mirroring transform turns clockwise triangles anticlockwise: swap two corners back.
    bool flip = p.transform.basis.determinant() < 0;
    size_t count = a.indices.empty() ? a.vertex_count() : a.indices.size();
    for (size_t k = 0; k + 2 < count; k += 3) {
      uint32_t i0 = a.indices.empty() ? static_cast<uint32_t>(k) : a.indices[k];
      uint32_t i1 = a.indices.empty() ? static_cast<uint32_t>(k + 1) : a.indices[k + 1];
      uint32_t i2 = a.indices.empty() ? static_cast<uint32_t>(k + 2) : a.indices[k + 2];
      if (flip) std::swap(i1, i2);
      out.indices.push_back(base + i0);
      out.indices.push_back(base + i1);
      out.indices.push_back(base + i2);
    }
  }
  auto mesh = std::make_shared<ArrayMesh>();
  if (!out.positions.empty()) mesh->add_surface(std::move(out));
  return mesh;
}

}  // namespace engine
