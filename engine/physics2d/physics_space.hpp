#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/physics2d/physics_body2d.hpp"
#include "engine/physics2d/shape2d.hpp"

namespace engine {

class CharacterBody2D;

/// Where a ray first meets a body.
struct RayHit {
  bool hit = false;               ///< True when the ray met something.
  Vec2 position;                  ///< The point met (world px).
  Vec2 normal;                    ///< Surface normal there (unit, against the ray).
  PhysicsBody2D* body = nullptr;  ///< The body met.
  int shape = -1;                 ///< Its shape index.
};

/// One body shape overlapping a query shape.
struct ShapeHit {
  PhysicsBody2D* body = nullptr;  ///< The body.
  int shape = -1;                 ///< Its shape index.
};

/// How far a shape can move before it meets something.
struct MotionHit {
  bool hit = false;               ///< True when the motion meets something.
  double safe = 1;                ///< Fraction of the motion free of contact (0..1).
  double unsafe = 1;              ///< Fraction at which the shapes would touch (0..1).
  CoreContact contact;            ///< The contact at the safe fraction.
  PhysicsBody2D* body = nullptr;  ///< The body met.
  int shape = -1;                 ///< Its shape index.
};

/// The collision world of one 2D scene: the bodies in it, the end-of-tick flush of deferred
/// shape switches and body velocities, and queries. Kinematic only; nothing is allocated per tick
/// once the bodies are in.
class PhysicsSpace {
 public:
  PhysicsSpace();
  ~PhysicsSpace();
  PhysicsSpace(const PhysicsSpace&) = delete;
  PhysicsSpace& operator=(const PhysicsSpace&) = delete;

  /// Adds a body (done by the body itself; see PhysicsBody2D::set_space).
  void add_body(PhysicsBody2D* body);
  /// Removes a body at once; characters standing on it lose their floor.
  void remove_body(PhysicsBody2D* body);
  /// The bodies in order of joining.
  const std::vector<PhysicsBody2D*>& bodies() const { return _bodies; }

  /// Queues a shape switch for the end of the tick.
  void queue_switch(PhysicsBody2D* body);
  /// End of a tick (`dt` seconds): applies the queued shape switches, derives the animatable
  /// bodies' velocities and records every body's position for interpolation.
  void flush(double dt);
  /// Tick ends flushed so far.
  uint64_t ticks() const { return _ticks; }

  /// Freezes the world shapes of every body for the queries until the matching end_batch (for
  /// the many queries of one move while nothing else moves); batches nest.
  void begin_batch();
  /// Ends a batch begun with begin_batch.
  void end_batch();

  /// First body met by the segment `from` → `to` on the `mask` layers, skipping `exclude`.
  RayHit intersect_ray(Vec2 from, Vec2 to, uint32_t mask = 0xffffffffu,
                       std::span<PhysicsBody2D* const> exclude = {}) const;
  /// Body shapes overlapping `shape` placed by `xf`; writes up to out.size() and returns the count.
  int intersect_shape(const Shape2D& shape, const Transform2D& xf, std::span<ShapeHit> out,
                      uint32_t mask = 0xffffffffu,
                      std::span<PhysicsBody2D* const> exclude = {}) const;
  /// How far `shape` placed by `xf` can move along `motion` before it touches a body.
  MotionHit cast_motion(const Shape2D& shape, const Transform2D& xf, Vec2 motion,
                        uint32_t mask = 0xffffffffu,
                        std::span<PhysicsBody2D* const> exclude = {}) const;

  /// Sweeps every enabled shape of `mover` (its origin moved to `origin`) along `motion`,
  /// stopping `margin` px short; skips the mover, `skip` and bodies off its mask.
  MotionHit sweep_body(const PhysicsBody2D& mover, Vec2 origin, Vec2 motion, double margin,
                       const PhysicsBody2D* skip = nullptr) const;
  /// The deepest overlap of `mover` at `origin` with any body on its mask (distance < 0), or a
  /// contact of distance 0 when nothing overlaps.
  MotionHit deepest_overlap(const PhysicsBody2D& mover, Vec2 origin,
                            const PhysicsBody2D* skip = nullptr) const;

 private:
  template <class Fn>
  void for_each_shape(const Rect2& area, uint32_t mask, const PhysicsBody2D* self,
                      const PhysicsBody2D* skip, std::span<PhysicsBody2D* const> exclude,
                      Fn&& fn) const;

  struct Cached {
    PhysicsBody2D* body;
    int shape;
    ShapeCore core;
    Rect2 bounds;
    Transform2D xf;
  };
  void snapshot();

  std::vector<Cached> _cache;
  int _batch_depth = 0;
  std::vector<PhysicsBody2D*> _bodies;
  std::vector<CharacterBody2D*> _characters;
  std::vector<PhysicsBody2D*> _switches;
  uint64_t _ticks = 0;
};

/// A 2D scene root that owns a physics space: bodies below it collide in it, and the space is
/// flushed after every fixed step of the tree it is in.
class PhysicsWorld2D : public Node2D {
 public:
  using Node2D::Node2D;
  /// The space of this world.
  PhysicsSpace& space() { return _space; }
  /// The space of this world.
  const PhysicsSpace& space() const { return _space; }
  void enter_tree() override;
  void exit_tree() override;

 private:
  PhysicsSpace _space;
  bool _hooked = false;
};

}  // namespace engine
