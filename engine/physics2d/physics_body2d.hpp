#pragma once

#include <cstdint>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/physics2d/shape2d.hpp"

namespace engine {

class PhysicsSpace;

/// What kind of body a PhysicsBody2D is.
enum class BodyKind { Static, Animatable, Character };

/// A shape of a body with its offset and its switch.
struct BodyShape {
  Shape2D shape;           ///< The shape in the body's space.
  Vec2 offset;             ///< Offset of the shape's centre from the body's origin (px).
  bool disabled = false;   ///< Off: the shape collides with nothing.
  bool pending = false;    ///< The switch state waiting for the end of the tick.
  bool switching = false;  ///< True while a switch waits.
};

/// Base of the bodies: shapes, collision layer and mask, and the tick positions that drawing
/// interpolates between. A body joins the space of the nearest PhysicsWorld2D above it when it
/// enters the tree (or the space set with set_space).
class PhysicsBody2D : public Node2D {
 public:
  /// A body of the given kind.
  PhysicsBody2D(std::string name, BodyKind kind);
  ~PhysicsBody2D() override;

  /// What kind of body this is.
  BodyKind body_kind() const { return _kind; }
  /// Layers this body is on (bit mask).
  uint32_t collision_layer = 1;
  /// Layers this body collides with (bit mask).
  uint32_t collision_mask = 1;

  /// Adds a shape at `offset` from the body's origin; returns its index.
  int add_shape(Shape2D shape, Vec2 offset = {});
  /// Number of shapes.
  int shape_count() const { return static_cast<int>(_shapes.size()); }
  /// Shape `i` as it collides now.
  const BodyShape& shape(int i) const { return _shapes[i]; }
  /// Switches shape `i` off or on from the end of this tick (at once outside any space).
  void set_shape_disabled(int i, bool off);
  /// True when shape `i` collides with nothing now.
  bool shape_disabled(int i) const { return _shapes[i].disabled; }
  /// True when at least one shape collides now.
  bool has_enabled_shape() const;
  /// World core of shape `i` with the body's origin at `origin` (same basis as now).
  ShapeCore shape_core(int i, const Transform2D& xf) const;

  /// The body's world transform as physics reads it: its own placement over its parent's
  /// transform as recorded at the last tick end (or entry, or teleport).
  Transform2D physics_transform() const;
  /// World position as physics reads it (px).
  Vec2 physics_position() const { return physics_transform().origin; }
  /// Moves the body so that its world position becomes `p` (through the recorded parent).
  void set_physics_position(Vec2 p) { position = _parent_inverse.xform(p); }
  /// Records the parent's world transform again (after moving the parent within a tick).
  void refresh_parent();

  /// The space this body collides in (null outside one).
  PhysicsSpace* space() const { return _space; }
  /// Puts the body in `space` now (null: take it out); entering the tree keeps an explicit space.
  void set_space(PhysicsSpace* space);

  /// Global position at the last two tick ends, for drawing between them.
  Vec2 interpolated_position(double fraction) const {
    return _prev_tick_pos.lerp(_tick_pos, fraction);
  }
  /// Offset from the body's position to where it is drawn at `fraction` of the next tick.
  Vec2 visual_offset(double fraction) const {
    return interpolated_position(fraction) - global_position();
  }
  /// Forgets the motion of the last tick (after a teleport: no sweep drawn across the jump).
  void reset_interpolation();

  void enter_tree() override;
  void exit_tree() override;

 protected:
  friend class PhysicsSpace;
  /// Called by the space at every tick end after the switches (velocity, interpolation).
  virtual void end_tick(double dt);

 private:
  BodyKind _kind;
  std::vector<BodyShape> _shapes;
  PhysicsSpace* _space = nullptr;
  bool _explicit_space = false;
  Vec2 _tick_pos;
  Vec2 _prev_tick_pos;
  Transform2D _parent_xf;
  Transform2D _parent_inverse;
};

/// A body that never moves by itself; its surface can carry what stands on it.
class StaticBody2D : public PhysicsBody2D {
 public:
  /// A static body.
  explicit StaticBody2D(std::string name = "StaticBody2D");
  /// Velocity given to what stands on it, as a conveyor (px/s).
  Vec2 surface_velocity;
};

/// A body moved by setting its position at any point of the tick; its velocity is derived from
/// the move between tick ends, and riders are carried by the move.
class AnimatableBody2D : public PhysicsBody2D {
 public:
  /// An animatable body.
  explicit AnimatableBody2D(std::string name = "AnimatableBody2D");
  /// Velocity over the last tick (px/s).
  Vec2 velocity() const { return _velocity; }

 protected:
  void end_tick(double dt) override;

 private:
  Vec2 _last_pos;
  Vec2 _velocity;
  bool _seen = false;
};

}  // namespace engine
