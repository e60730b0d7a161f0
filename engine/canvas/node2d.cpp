/*
 * Places a node by taking the target point back through its parent's transform, and draws sprites,
 * whose region width selects whole or partial texture.
 */
#include "engine/canvas/node2d.hpp"

namespace engine {

void Node2D::set_global_position(Vec2 p) {
  CanvasItem* pi = parent_item();
  position = pi ? pi->global_transform().affine_inverse().xform(p) : p;
}

void Sprite2D::draw() {
  if (!_texture) return;
  Vec2 sz = region.size.x > 0 ? region.size : _texture->size();
  Rect2 dst(centered ? sz * -0.5 : Vec2(), sz);
  if (region.size.x > 0)
    draw_texture_rect_region(_texture, dst, region);
  else
    draw_texture_rect(_texture, dst);
}

}  // namespace engine
