/*
 * Converts between a node's position, Euler angles and scale and its matrices, local and global.
 * No matrix is stored: global_transform() multiplies up the parent chain on each call, and
 * set_global_transform() removes the parents' part before set_transform() splits the rest into
 * fields. The chain stops at the first parent that is not a Node3D.
 */
#include "engine/scene3d/node_3d.hpp"

namespace engine {

Transform3D Node3D::transform() const {
  return Transform3D(Basis::from_euler(rotation).scaled_local(scale), position);
}

void Node3D::set_transform(const Transform3D& t) {
  position = t.origin;
  scale = t.basis.get_scale();
  if (t.basis.determinant() < 0) scale.x = -scale.x;  // keep a mirror in x rather than in the angles
  // Dividing out the scale leaves the rotation for get_euler(); a zero scale divides by 1 instead,
  // avoiding infinity.
  Basis rot = t.basis.scaled_local(Vec3(1 / (scale.x == 0 ? 1 : scale.x), 1 / (scale.y == 0 ? 1 : scale.y),
                                        1 / (scale.z == 0 ? 1 : scale.z)));
  rotation = rot.get_euler();
}

Node3D* Node3D::parent_3d() const {
  for (Node* p = parent(); p; p = p->parent()) {
    if (auto* n = dynamic_cast<Node3D*>(p)) return n;
    // A non-3D node in between (a viewport, a plain group) ends the chain.
    return nullptr;
  }
  return nullptr;
}

Transform3D Node3D::global_transform() const {
  Transform3D t = transform();
  for (const Node3D* p = parent_3d(); p; p = p->parent_3d()) t = p->transform() * t;
  return t;
}

void Node3D::set_global_transform(const Transform3D& t) {
  const Node3D* p = parent_3d();
  set_transform(p ? p->global_transform().affine_inverse() * t : t);
}

bool Node3D::is_visible_in_tree() const {
  for (const Node3D* n = this; n; n = n->parent_3d()) {
    if (!n->visible) return false;
  }
  return true;
}

void Node3D::look_at(Vec3 target, Vec3 up) {
  Transform3D g = global_transform();
  // `aimed` carries no scale, so set_global_transform() overwrites the field; the old value is put
  // back afterwards.
  Vec3 s = scale;
  Transform3D aimed(Basis::looking_at(target - g.origin, up), g.origin);
  set_global_transform(aimed);
  scale = s;
}

}  // namespace engine
