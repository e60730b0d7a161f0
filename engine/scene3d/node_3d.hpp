#pragma once

#include <string>

#include <vector>

#include "engine/core/node.hpp"
#include "engine/math/transform3d.hpp"
#include "engine/math/vec3.hpp"
#include "engine/scene3d/render_scene.hpp"

namespace engine {

/// A node placed in 3D: position, Euler rotation applied z, then x, then y (yaw outermost), and
/// scale, relative to the nearest Node3D above it.
class Node3D : public Node {
 public:
  /// A node named "Node3D".
  Node3D() : Node("Node3D") {}
  /// A node with the given name.
  explicit Node3D(std::string name) : Node(std::move(name)) {}

  Vec3 position;          ///< Offset in the parent frame (units).
  Vec3 rotation;          ///< Euler angles (radians): roll z first, then pitch x, then yaw y.
  Vec3 scale{1, 1, 1};    ///< Scale along the node's own axes.
  bool visible = true;    ///< Hidden nodes hide their whole subtree.

  /// The local transform made of position, rotation and scale.
  Transform3D transform() const;
  /// Sets position, rotation and scale from a transform (shear is lost).
  void set_transform(const Transform3D& t);
  /// The transform in the frame of the top-most Node3D chain (the world of its viewport).
  Transform3D global_transform() const;
  /// Sets the local transform so that the global transform becomes `t`.
  void set_global_transform(const Transform3D& t);
  /// Global position (units).
  Vec3 global_position() const { return global_transform().origin; }
  /// The nearest Node3D above this node, or null.
  Node3D* parent_3d() const;
  /// True when this node and every Node3D above it are visible.
  bool is_visible_in_tree() const;
  /// Turns the node so its −z axis points at the global point `target` (its position stays).
  void look_at(Vec3 target, Vec3 up = {0, 1, 0});
  /// Adds what this node draws, placed at its global transform `global` (visual nodes override it).
  virtual void add_draw_items(const Transform3D& global, std::vector<DrawItem>& out) const {
    (void)global;
    (void)out;
  }
};

}  // namespace engine
