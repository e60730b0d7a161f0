/*
 * Tracks the bodies of one collision world and answers ray, overlap and sweep queries about them.
 * The queries go through for_each_shape, which filters by layer, exclusion and bounding box before
 * the exact core tests run. Inside a batch it reads the cores cached by snapshot, and outside one
 * it builds them from the bodies' current placement. flush closes a tick by applying queued
 * switches and then calling end_tick on the bodies. PhysicsWorld2D owns a space and hooks its
 * flush into the scene tree. Bodies are held by pointer and not owned.
 */
#include "engine/physics2d/physics_space.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/scene_tree.hpp"
#include "engine/physics2d/character_body2d.hpp"

namespace engine {

namespace {

// Starting room so a tick never reallocates in an ordinary level.
constexpr size_t RESERVED_BODIES = 256;
// Gap a ray stops short of a surface (px); small so hit points are exact to the eye.
constexpr double RAY_MARGIN = 1e-6;

bool excluded(std::span<PhysicsBody2D* const> exclude, const PhysicsBody2D* b) {
  return std::find(exclude.begin(), exclude.end(), b) != exclude.end();
}

// Box covering the whole path: x from 0 to 10 moved by 30 with margin 1 becomes -1 to 41.
Rect2 swept(Rect2 r, Vec2 motion, double margin) {
  Rect2 moved(r.position + motion, r.size);
  return r.merge(moved).grow(margin);
}

}  // namespace

PhysicsSpace::PhysicsSpace() {
  _bodies.reserve(RESERVED_BODIES);
  _switches.reserve(RESERVED_BODIES);
  _cache.reserve(RESERVED_BODIES);
}

void PhysicsSpace::begin_batch() {
  // Only the outermost batch takes a snapshot. Nested ones share it, so a body moved meanwhile is
  // still met at its old place.
  if (_batch_depth++ == 0) snapshot();
}

void PhysicsSpace::end_batch() {
  // flush may already have zeroed the depth, so a late end_batch must not take it below zero.
  if (_batch_depth > 0) --_batch_depth;
}

// Rewrites the cache in place, with k as the next slot. A slot is reused when body, shape index
// and transform all match; otherwise the core and its bounds are built again.
void PhysicsSpace::snapshot() {
  // Entries keep their order between batches, so an unmoved shape keeps its core.
  size_t k = 0;
  for (PhysicsBody2D* b : _bodies) {
    int count = b->shape_count();
    if (count == 0) continue;
    Transform2D xf = b->physics_transform();
    for (int i = 0; i < count; ++i) {
      // A disabled shape takes no slot, so for_each_shape needs no disabled test when it reads the
      // cache.
      if (b->_shapes[i].disabled) continue;
      if (k < _cache.size() && _cache[k].body == b && _cache[k].shape == i && _cache[k].xf == xf) {
        ++k;
        continue;
      }
      Cached c{b, i, b->shape_core(i, xf), {}, xf};
      c.bounds = c.core.bounds();
      if (k < _cache.size())
        _cache[k] = c;
      else
        _cache.push_back(c);
      ++k;
    }
  }
  // Drops the tail left by an earlier, longer snapshot.
  _cache.resize(k);
}

PhysicsSpace::~PhysicsSpace() {
  // Bodies may outlive the space; with a null pointer their destructors skip remove_body.
  for (PhysicsBody2D* b : _bodies) b->_space = nullptr;
}

void PhysicsSpace::add_body(PhysicsBody2D* body) {
  if (std::find(_bodies.begin(), _bodies.end(), body) != _bodies.end()) return;
  _bodies.push_back(body);
}

// Clears the body from every list that could still point at it, including the cache of an open
// batch. It also runs from the body's destructor, so the body is erased from _bodies before the
// loop below calls into the remaining ones.
void PhysicsSpace::remove_body(PhysicsBody2D* body) {
  std::erase(_bodies, body);
  std::erase_if(_cache, [body](const Cached& c) { return c.body == body; });
  std::erase(_switches, body);
  for (PhysicsBody2D* b : _bodies)
    if (b->body_kind() == BodyKind::Character) static_cast<CharacterBody2D*>(b)->forget_body(body);
}

void PhysicsSpace::queue_switch(PhysicsBody2D* body) {
  _switches.push_back(body);
}

void PhysicsSpace::flush(double dt) {
  // A batch left open ends with the tick, so the next begin_batch takes a fresh snapshot.
  _batch_depth = 0;
  // Cached cores were chosen by the old disabled flags, so they are discarded before those change.
  if (!_switches.empty()) _cache.clear();
  for (PhysicsBody2D* b : _switches)
    for (BodyShape& s : b->_shapes)
      if (s.switching) {
        s.disabled = s.pending;
        s.switching = false;
      }
  _switches.clear();
  // Runs after the switches, so end_tick sees the new shape states. It must not add or remove
  // bodies, as that would invalidate this loop.
  for (PhysicsBody2D* b : _bodies) b->end_tick(dt);
  ++_ticks;
}

template <class Fn>
void PhysicsSpace::for_each_shape(const Rect2& area, uint32_t mask, const PhysicsBody2D* self,
                                  const PhysicsBody2D* skip,
                                  std::span<PhysicsBody2D* const> exclude, Fn&& fn) const {
  auto touches = [&area](const Rect2& bounds) {
    // Touching edges count: a resting shape sits exactly one margin away.
    return !(bounds.position.x > area.end().x || area.position.x > bounds.end().x ||
             bounds.position.y > area.end().y || area.position.y > bounds.end().y);
  };
  // A batch freezes placement and disabled flags only; collision layers are still read live from
  // the body.
  if (_batch_depth > 0) {
    for (const Cached& c : _cache) {
      PhysicsBody2D* b = c.body;
      if (b == self || b == skip || !(b->collision_layer & mask) || excluded(exclude, b)) continue;
      if (touches(c.bounds)) fn(b, c.shape, c.core);
    }
    return;
  }
  for (PhysicsBody2D* b : _bodies) {
    if (b == self || b == skip || !(b->collision_layer & mask) || excluded(exclude, b)) continue;
    int count = b->shape_count();
    if (count == 0) continue;
    Transform2D xf = b->physics_transform();
    for (int i = 0; i < count; ++i) {
      if (b->_shapes[i].disabled) continue;
      ShapeCore core = b->shape_core(i, xf);
      if (touches(core.bounds())) fn(b, i, core);
    }
  }
}

MotionHit PhysicsSpace::sweep_body(const PhysicsBody2D& mover, Vec2 origin, Vec2 motion,
                                   double margin, const PhysicsBody2D* skip) const {
  MotionHit best;
  Transform2D xf = mover.physics_transform();
  // Only the origin is replaced, so the mover keeps its present rotation and scale.
  xf.origin = origin;
  for (int s = 0; s < mover.shape_count(); ++s) {
    if (mover.shape_disabled(s)) continue;
    ShapeCore me = mover.shape_core(s, xf);
    Rect2 area = swept(me.bounds(), motion, margin * 2);
    for_each_shape(area, mover.collision_mask, &mover, skip, {},
                   [&](PhysicsBody2D* b, int i, const ShapeCore& other) {
                     CoreCast c = cast_core(me, motion, other, margin);
                     if (!c.hit) return;
                     // Equal fractions: keep the surface that opposes the motion most.
                     bool better = !best.hit || c.t < best.safe - 1e-9 ||
                                   (c.t <= best.safe + 1e-9 &&
                                    motion.dot(c.contact.normal) < motion.dot(best.contact.normal));
                     // With motion (10, 1), a wall normal (-1, 0) scores -10 and a floor normal
                     // (0, -1) scores -1, so at equal fractions the wall wins whichever comes
                     // first.
                     if (!better) return;
                     best.hit = true;
                     best.safe = best.unsafe = c.t;
                     best.contact = c.contact;
                     best.body = b;
                     best.shape = i;
                   });
  }
  return best;
}

MotionHit PhysicsSpace::deepest_overlap(const PhysicsBody2D& mover, Vec2 origin,
                                        const PhysicsBody2D* skip) const {
  MotionHit best;
  // Starting at 0 lets only negative distances through, so shapes that merely touch are not
  // reported.
  best.contact.distance = 0;
  Transform2D xf = mover.physics_transform();
  xf.origin = origin;
  for (int s = 0; s < mover.shape_count(); ++s) {
    if (mover.shape_disabled(s)) continue;
    ShapeCore me = mover.shape_core(s, xf);
    for_each_shape(me.bounds(), mover.collision_mask, &mover, skip, {},
                   [&](PhysicsBody2D* b, int i, const ShapeCore& other) {
                     CoreContact c = core_contact(me, other);
                     if (c.distance >= best.contact.distance) return;
                     best.hit = true;
                     best.contact = c;
                     best.body = b;
                     best.shape = i;
                   });
  }
  return best;
}

RayHit PhysicsSpace::intersect_ray(Vec2 from, Vec2 to, uint32_t mask,
                                   std::span<PhysicsBody2D* const> exclude) const {
  RayHit out;
  // The ray is swept as a single point with no radius, which lets it share cast_core with the
  // shapes.
  ShapeCore point;
  point.n = 1;
  point.v[0] = from;
  Vec2 motion = to - from;
  Rect2 area = swept(point.bounds(), motion, 1e-3);
  double best_t = std::numeric_limits<double>::infinity();
  for_each_shape(area, mask, nullptr, nullptr, exclude,
                 [&](PhysicsBody2D* b, int i, const ShapeCore& other) {
                   CoreCast c = cast_core(point, motion, other, RAY_MARGIN);
                   // A ray starting inside a shape meets it at once.
                   if (!c.hit) {
                     // The sweep also reports no hit when the point starts inside but moves toward
                     // the nearest way out, so overlap is tested separately. A ray of zero length
                     // thus works as a point test.
                     if (core_contact(point, other).distance >= 0) return;
                     c.t = 0;
                     c.contact = core_contact(point, other);
                   }
                   // Strictly nearer hits replace the best, so on a tie the first one visited
                   // stays.
                   if (c.t >= best_t) return;
                   best_t = c.t;
                   out.hit = true;
                   out.position = from + motion * c.t;
                   out.normal = c.contact.normal;
                   out.body = b;
                   out.shape = i;
                 });
  return out;
}

int PhysicsSpace::intersect_shape(const Shape2D& shape, const Transform2D& xf,
                                  std::span<ShapeHit> out, uint32_t mask,
                                  std::span<PhysicsBody2D* const> exclude) const {
  ShapeCore me = ShapeCore::of(shape, xf);
  int count = 0;
  for_each_shape(me.bounds(), mask, nullptr, nullptr, exclude,
                 [&](PhysicsBody2D* b, int i, const ShapeCore& other) {
                   // Once the span is full further overlaps are dropped, so the count never
                   // exceeds out.size(). A body appears once per overlapping shape.
                   if (count >= static_cast<int>(out.size())) return;
                   if (core_contact(me, other).distance >= 0) return;
                   out[count++] = ShapeHit{b, i};
                 });
  return count;
}

MotionHit PhysicsSpace::cast_motion(const Shape2D& shape, const Transform2D& xf, Vec2 motion,
                                    uint32_t mask, std::span<PhysicsBody2D* const> exclude) const {
  MotionHit best;
  ShapeCore me = ShapeCore::of(shape, xf);
  double len = motion.length();
  Rect2 area = swept(me.bounds(), motion, 1e-3);
  for_each_shape(area, mask, nullptr, nullptr, exclude,
                 [&](PhysicsBody2D* b, int i, const ShapeCore& other) {
                   CoreCast c = cast_core(me, motion, other, RAY_MARGIN);
                   // A shape that starts in contact and moves away or slides along gives no hit,
                   // because cast_core needs the motion to close in.
                   if (!c.hit || (best.hit && c.t >= best.safe)) return;
                   best.hit = true;
                   best.safe = c.t;
                   // Turns a distance of two margins into a fraction of the motion: over 100 px it
                   // adds 2e-8 to safe, capped at 1.
                   best.unsafe = len > 0 ? std::min(1.0, c.t + 2 * RAY_MARGIN / len) : c.t;
                   best.contact = c.contact;
                   best.body = b;
                   best.shape = i;
                 });
  return best;
}

void PhysicsWorld2D::enter_tree() {
  Node2D::enter_tree();
  SceneTree* t = tree();
  if (!t || _hooked) return;
  // One world flushes per tree: the screen being played.
  t->set_physics_hook([this](double dt) { _space.flush(dt); });
  _hooked = true;
}

void PhysicsWorld2D::exit_tree() {
  // The hook captures this world, so it is removed before the world leaves the tree.
  if (_hooked && tree()) tree()->set_physics_hook(nullptr);
  _hooked = false;
  Node2D::exit_tree();
}

}  // namespace engine
