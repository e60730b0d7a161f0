/*
 * Computes parallax and camera transforms, and keeps cameras in a tree group so that making one
 * current can clear the others of the same viewport.
 */
#include "engine/canvas/canvas_layer.hpp"

#include <cmath>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"

namespace engine {

namespace {
constexpr const char* CAMERA_GROUP = "__camera2d";
}  // namespace

Transform2D ParallaxLayer::local_transform() const {
  // With motion_scale 0.25 and the camera at x 400 the shift is 300, so the layer scrolls by 100
  // where the world scrolls by 400.
  Vec2 shift(_camera_center.x * (1.0 - motion_scale.x), _camera_center.y * (1.0 - motion_scale.y));
  return Transform2D::from_parts(position + motion_offset + shift, rotation, scale, skew);
}

void Camera2D::enter_tree() {
  add_to_group(CAMERA_GROUP);
}

void Camera2D::exit_tree() {
  remove_from_group(CAMERA_GROUP);
}

void Camera2D::make_current() {
  CanvasViewport* vp = viewport();
  if (tree()) {
    for (Node* n : tree()->get_nodes_in_group(CAMERA_GROUP)) {
      auto* c = dynamic_cast<Camera2D*>(n);
      if (c && c != this && c->viewport() == vp) c->_current = false;
    }
  }
  _current = true;
}

Transform2D Camera2D::canvas_transform(Vec2 view_size) const {
  Vec2 pos = global_position() + offset;
  // A zero zoom component counts as 1, which keeps the matrix invertible for screen_to_world.
  Vec2 z(zoom.x == 0 ? 1 : zoom.x, zoom.y == 0 ? 1 : zoom.y);
  Vec2 center = anchor_center ? view_size * 0.5 : Vec2();
  return Transform2D(Vec2(z.x, 0), Vec2(0, z.y), center - Vec2(pos.x * z.x, pos.y * z.y));
}

}  // namespace engine
