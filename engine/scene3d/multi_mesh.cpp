/*
 * Bounds a multi-mesh by merging its mesh's box under each transform, starting from instance 0
 * rather than the origin.
 */
#include "engine/scene3d/multi_mesh.hpp"

namespace engine {

AABB MultiMesh::aabb() const {
  if (!mesh || transforms.empty()) return AABB();
  AABB box = mesh->aabb().transformed(transforms[0]);
  for (size_t i = 1; i < transforms.size(); ++i) box = box.merged(mesh->aabb().transformed(transforms[i]));
  return box;
}

}  // namespace engine
