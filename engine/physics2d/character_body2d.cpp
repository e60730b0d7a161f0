#include "engine/physics2d/character_body2d.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.hpp"

namespace engine {

namespace {

// Slack on the floor angle so a floor exactly at the limit counts (radians).
constexpr double FLOOR_ANGLE_SLACK = 0.01;
// Passes that push the character out of bodies it starts inside.
constexpr int RECOVER_PASSES = 4;
// Speeds along the floor below this count as standing still (px/s).
constexpr double STANDING_SPEED = 1e-3;
// Fixed step used outside a tree (s).
constexpr double DEFAULT_STEP = 1.0 / 60.0;

}  // namespace

CharacterBody2D::CharacterBody2D(std::string name)
    : PhysicsBody2D(std::move(name), BodyKind::Character) {}

CharacterBody2D::~CharacterBody2D() {
  // Leave while still whole: the space looks at characters by their kind.
  set_space(nullptr);
}

bool CharacterBody2D::move_and_slide() {
  SceneTree* t = tree();
  return move_and_slide(t ? t->physics_step() : DEFAULT_STEP);
}

void CharacterBody2D::forget_body(const PhysicsBody2D* body) {
  if (_floor_body == body) {
    _floor_body = nullptr;
    _on_floor = false;
  }
  for (int i = 0; i < _collision_count; ++i)
    if (_collisions[i].body == body) _collisions[i].body = nullptr;
}

bool CharacterBody2D::classify_floor(Vec2 n) const {
  double c = std::clamp(n.dot(up_direction), -1.0, 1.0);
  return std::acos(c) <= floor_max_angle + FLOOR_ANGLE_SLACK;
}

bool CharacterBody2D::classify_ceiling(Vec2 n) const {
  double c = std::clamp(-n.dot(up_direction), -1.0, 1.0);
  return std::acos(c) <= floor_max_angle + FLOOR_ANGLE_SLACK;
}

void CharacterBody2D::set_floor(const MotionHit& hit) {
  _on_floor = true;
  _floor_normal = hit.contact.normal;
  _floor_body = hit.body;
}

void CharacterBody2D::note(const MotionHit& hit, Vec2 remainder) {
  if (_collision_count >= static_cast<int>(_collisions.size())) return;
  _collisions[_collision_count++] =
      SlideCollision{hit.contact.normal, hit.contact.point, hit.body, remainder};
}

Vec2 CharacterBody2D::ride(Vec2 origin, double dt) {
  Vec2 delta;
  if (_floor_body->body_kind() == BodyKind::Static)
    delta = static_cast<StaticBody2D*>(_floor_body)->surface_velocity * dt;
  else
    delta = _floor_body->physics_position() - _floor_ref;
  if (delta.length_squared() <= 0) return origin;
  // The floor itself is left out: it may already have moved into the rider.
  MotionHit h = space()->sweep_body(*this, origin, delta, safe_margin, _floor_body);
  return origin + delta * (h.hit ? h.safe : 1.0);
}

Vec2 CharacterBody2D::recover(Vec2 origin) {
  for (int i = 0; i < RECOVER_PASSES; ++i) {
    MotionHit h = space()->deepest_overlap(*this, origin);
    if (!h.hit || h.contact.distance >= 0) break;
    origin += h.contact.normal * (-h.contact.distance + safe_margin * 0.5);
  }
  return origin;
}

Vec2 CharacterBody2D::snap(Vec2 origin) {
  Vec2 down = -up_direction * floor_snap_length;
  MotionHit h = space()->sweep_body(*this, origin, down, safe_margin);
  if (!h.hit || !classify_floor(h.contact.normal)) return origin;
  set_floor(h);
  return origin + down * h.safe;
}

bool CharacterBody2D::move_and_slide(double dt) {
  _collision_count = 0;
  bool was_on_floor = _on_floor;
  PhysicsBody2D* old_floor = _floor_body;
  _on_floor = _on_wall = _on_ceiling = false;
  _wall_normal = Vec2();
  _floor_normal = up_direction;
  _floor_body = nullptr;
  if (!space()) refresh_parent();
  Vec2 start = physics_position();
  Vec2 origin = start;
  if (!space()) {
    origin += velocity * dt;
    set_physics_position(origin);
    _last_motion = origin - start;
    return false;
  }

  // Nothing else moves during this move: the world's shapes are read once.
  space()->begin_batch();
  if (was_on_floor && old_floor) {
    if (!old_floor->has_enabled_shape()) {
      was_on_floor = false;
    } else {
      _floor_body = old_floor;
      origin = ride(origin, dt);
      _floor_body = nullptr;
    }
  }
  origin = recover(origin);

  Vec2 motion = velocity * dt;
  Vec2 along = Vec2(-up_direction.y, up_direction.x);
  for (int i = 0; i < max_slides && motion.length_squared() > 1e-18; ++i) {
    MotionHit h = space()->sweep_body(*this, origin, motion, safe_margin);
    if (!h.hit) {
      origin += motion;
      break;
    }
    origin += motion * h.safe;
    Vec2 rest = motion * (1.0 - h.safe);
    Vec2 n = h.contact.normal;
    note(h, rest);
    if (classify_floor(n)) {
      set_floor(h);
      if (floor_stop_on_slope && std::abs(velocity.dot(along)) < STANDING_SPEED) {
        velocity -= up_direction * velocity.dot(up_direction);
        break;
      }
    } else if (classify_ceiling(n)) {
      _on_ceiling = true;
    } else {
      _on_wall = true;
      _wall_normal = n;
    }
    motion = rest - n * rest.dot(n);
    double into = velocity.dot(n);
    if (into < 0) velocity -= n * into;
  }

  // Moving up (a jump, a launch) never sticks to the floor just left.
  if (was_on_floor && !_on_floor && floor_snap_length > 0 && velocity.dot(up_direction) <= 0)
    origin = snap(origin);
  space()->end_batch();

  set_physics_position(origin);
  _last_motion = origin - start;
  if (_floor_body) _floor_ref = _floor_body->physics_position();
  return _collision_count > 0;
}

}  // namespace engine
