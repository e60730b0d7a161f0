#pragma once

#include <array>

#include "engine/math/math_util.hpp"
#include "engine/physics2d/physics_body2d.hpp"
#include "engine/physics2d/physics_space.hpp"

namespace engine {

/// One contact met by the last move_and_slide.
struct SlideCollision {
  Vec2 normal;                    ///< Surface normal (unit, toward the character).
  Vec2 position;                  ///< Contact point on the other body (world px).
  PhysicsBody2D* body = nullptr;  ///< The other body.
  Vec2 remainder;                 ///< Motion left when it was met (px).
};

/// A body moved by its own code: move_and_slide sweeps it along its velocity, slides along what
/// it meets, rides moving floors and sticks to the floor by snapping.
class CharacterBody2D : public PhysicsBody2D {
 public:
  /// A character body.
  explicit CharacterBody2D(std::string name = "CharacterBody2D");
  ~CharacterBody2D() override;

  /// Velocity (px/s); move_and_slide takes away what runs into surfaces.
  Vec2 velocity;
  /// Unit direction of "up" (floors face it).
  Vec2 up_direction{0, -1};
  /// How far down the character is pulled onto a floor it was on (px; 0: never).
  double floor_snap_length = 1;
  /// Largest angle between a surface normal and up that still counts as floor (radians).
  double floor_max_angle = deg_to_rad(45);
  /// Standing still on a slope does not slide down it.
  bool floor_stop_on_slope = true;
  /// Most slides per move.
  int max_slides = 4;
  /// Gap kept from surfaces (px).
  double safe_margin = 0.08;

  /// Moves by velocity × the tree's fixed step (1/60 s outside a tree); answers whether it met
  /// anything.
  bool move_and_slide();
  /// Moves by velocity × `dt` seconds; answers whether it met anything.
  bool move_and_slide(double dt);

  /// True when the last move ended on a floor.
  bool is_on_floor() const { return _on_floor; }
  /// True when the last move met a wall.
  bool is_on_wall() const { return _on_wall; }
  /// True when the last move met a ceiling.
  bool is_on_ceiling() const { return _on_ceiling; }
  /// Normal of the floor of the last move (up when none).
  Vec2 floor_normal() const { return _floor_normal; }
  /// Normal of the wall of the last move (zero when none).
  Vec2 wall_normal() const { return _wall_normal; }
  /// The body of the floor of the last move (null when none).
  PhysicsBody2D* floor_body() const { return _floor_body; }
  /// Motion applied by the last move, riding included (px).
  Vec2 last_motion() const { return _last_motion; }
  /// Number of contacts of the last move.
  int slide_collision_count() const { return _collision_count; }
  /// Contact `i` of the last move.
  const SlideCollision& slide_collision(int i) const { return _collisions[i]; }

 private:
  friend class PhysicsSpace;
  void forget_body(const PhysicsBody2D* body);
  Vec2 ride(Vec2 origin, double dt);
  Vec2 recover(Vec2 origin);
  Vec2 snap(Vec2 origin);
  void note(const MotionHit& hit, Vec2 remainder);
  bool classify_floor(Vec2 normal) const;
  bool classify_ceiling(Vec2 normal) const;
  void set_floor(const MotionHit& hit);

  bool _on_floor = false;
  bool _on_wall = false;
  bool _on_ceiling = false;
  Vec2 _floor_normal{0, -1};
  Vec2 _wall_normal;
  PhysicsBody2D* _floor_body = nullptr;
  Vec2 _floor_ref;  // the floor body's position when last stood on
  Vec2 _last_motion;
  std::array<SlideCollision, 8> _collisions{};
  int _collision_count = 0;
};

}  // namespace engine
