/*
 * Keeps a body's shapes, its membership of a space and the positions that drawing interpolates
 * between. World placement is read through a recorded copy of the parent's transform, so
 * refresh_parent must run before a position is read if the parent has moved. Joining a space
 * resets interpolation, and each end_tick then shifts the tick positions by one. Shape switches
 * made inside a space wait there until the tick is flushed.
 */
#include "engine/physics2d/physics_body2d.hpp"

#include "engine/physics2d/physics_space.hpp"

namespace engine {

PhysicsBody2D::PhysicsBody2D(std::string name, BodyKind kind)
    : Node2D(std::move(name)), _kind(kind) {}

PhysicsBody2D::~PhysicsBody2D() {
  // The space holds plain pointers, so the body must leave it before its memory goes.
  if (_space) _space->remove_body(this);
}

int PhysicsBody2D::add_shape(Shape2D shape, Vec2 offset) {
  BodyShape s;
  s.shape = std::move(shape);
  s.offset = offset;
  _shapes.push_back(std::move(s));
  return shape_count() - 1;
}

void PhysicsBody2D::set_shape_disabled(int i, bool off) {
  BodyShape& s = _shapes[i];
  // Outside a space no flush would apply the switch, so it takes effect now and cancels any
  // waiting one.
  if (!_space) {
    s.disabled = off;
    s.switching = false;
    return;
  }
  s.pending = off;
  // Later calls in the same tick only overwrite pending: off then on ends as on.
  if (!s.switching) {
    s.switching = true;
    _space->queue_switch(this);
  }
}

bool PhysicsBody2D::has_enabled_shape() const {
  for (const BodyShape& s : _shapes)
    if (!s.disabled) return true;
  return false;
}

ShapeCore PhysicsBody2D::shape_core(int i, const Transform2D& xf) const {
  const BodyShape& s = _shapes[i];
  Transform2D local = Transform2D::translation(s.offset);
  return ShapeCore::of(s.shape, xf * local);
}

void PhysicsBody2D::set_space(PhysicsSpace* space) {
  // Set before the early return, so naming the space already joined still makes it explicit and
  // exit_tree then keeps it.
  _explicit_space = space != nullptr;
  if (space == _space) return;
  if (_space) _space->remove_body(this);
  _space = space;
  if (_space) {
    _space->add_body(this);
    reset_interpolation();
  }
}

Transform2D PhysicsBody2D::physics_transform() const {
  // Bodies are rarely rotated or skewed: skip the trigonometry then.
  Transform2D local = rotation == 0 && skew == 0 ? Transform2D({scale.x, 0}, {0, scale.y}, position)
                                                 : local_transform();
  return _parent_xf.is_translation()
             ? Transform2D(local.x, local.y, local.origin + _parent_xf.origin)
             : _parent_xf * local;
}

void PhysicsBody2D::refresh_parent() {
  const CanvasItem* p = is_top_level() ? nullptr : parent_item();
  _parent_xf = p ? p->global_transform() : Transform2D();
  _parent_inverse = _parent_xf.affine_inverse();
}

void PhysicsBody2D::reset_interpolation() {
  refresh_parent();
  _tick_pos = _prev_tick_pos = physics_position();
}

void PhysicsBody2D::enter_tree() {
  Node2D::enter_tree();
  if (_explicit_space) return;
  for (Node* n = parent(); n; n = n->parent()) {
    if (auto* world = dynamic_cast<PhysicsWorld2D*>(n)) {
      if (_space != &world->space()) {
        if (_space) _space->remove_body(this);
        _space = &world->space();
        _space->add_body(this);
      }
      reset_interpolation();
      return;
    }
  }
}

void PhysicsBody2D::exit_tree() {
  if (!_explicit_space && _space) {
    _space->remove_body(this);
    _space = nullptr;
  }
  Node2D::exit_tree();
}

void PhysicsBody2D::end_tick(double) {
  refresh_parent();
  _prev_tick_pos = _tick_pos;
  _tick_pos = physics_position();
}

StaticBody2D::StaticBody2D(std::string name) : PhysicsBody2D(std::move(name), BodyKind::Static) {}

AnimatableBody2D::AnimatableBody2D(std::string name)
    : PhysicsBody2D(std::move(name), BodyKind::Animatable) {}

void AnimatableBody2D::end_tick(double dt) {
  PhysicsBody2D::end_tick(dt);
  Vec2 p = physics_position();
  // The first tick has no earlier position, so velocity is zero. Moving 2 px in 0.02 s gives 100
  // px/s.
  _velocity = _seen && dt > 0 ? (p - _last_pos) / dt : Vec2();
  _last_pos = p;
  _seen = true;
}

}  // namespace engine
