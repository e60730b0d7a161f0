/*
 * Supplies what the visual nodes add to a render: mesh nodes append draw items, and a camera packs
 * its settings into CameraParams. make_current keeps the `current` flag exclusive within one
 * viewport's world.
 */
#include "engine/scene3d/visual_nodes_3d.hpp"

#include <functional>

#include "engine/scene3d/sub_viewport.hpp"

namespace engine {

void MeshInstance3D::add_draw_items(const Transform3D& global, std::vector<DrawItem>& out) const {
  if (!mesh || mesh->surface_count() == 0) return;
  DrawItem d;
  // The item holds a bare pointer and no ownership, so the node's mesh must outlive the collected
  // scene.
  d.mesh = mesh.get();
  d.transform = global;
  d.material_override = material_override;
  out.push_back(std::move(d));
}

void MultiMeshInstance3D::add_draw_items(const Transform3D& global, std::vector<DrawItem>& out) const {
  if (!multimesh || !multimesh->mesh || multimesh->instance_count() == 0) return;
  DrawItem d;
  d.multimesh = multimesh.get();
  d.transform = global;
  d.material_override = material_override;
  out.push_back(std::move(d));
}

void Camera3D::make_current() {
  // The viewport (or the top of the tree) bounds which cameras compete.
  Node* top = this;
  while (top->parent() && !dynamic_cast<SubViewport*>(top)) top = top->parent();
  std::function<void(Node*)> clear = [&](Node* n) {
    if (auto* c = dynamic_cast<Camera3D*>(n)) c->current = false;
    for (const auto& ch : n->children()) {
      if (!dynamic_cast<SubViewport*>(ch.get())) clear(ch.get());
    }
  };
  // Clears this camera's flag too, so the assignment must come after it.
  clear(top);
  current = true;
}

void Camera3D::set_orthogonal(double ortho_size, double z_near, double z_far) {
  projection = Projection::Orthographic;
  size = ortho_size;
  near = z_near;
  far = z_far;
}

void Camera3D::set_perspective(double fov_degrees, double z_near, double z_far) {
  projection = Projection::Perspective;
  fov = fov_degrees;
  near = z_near;
  far = z_far;
}

CameraParams Camera3D::params() const {
  CameraParams p;
  Transform3D g = global_transform();
  // Removes inherited scale, so an h_offset of 2 moves the view 2 world units even under a parent
  // scaled by 3. The origin still carries that scale.
  Basis b = g.basis.orthonormalized();
  // Offsets slide the camera along its own side and up axes.
  p.transform = Transform3D(b, g.origin + b.column(0) * h_offset + b.column(1) * v_offset);
  p.projection = projection;
  p.fov = fov;
  p.size = size;
  p.keep = keep;
  p.near = near;
  p.far = far;
  p.offset = frustum_offset;
  return p;
}

}  // namespace engine
