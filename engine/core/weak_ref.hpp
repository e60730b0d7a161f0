#pragma once

#include <memory>

namespace engine {

class Node;

/// The liveness record shared by a node and everything that watches it.
struct NodeAnchor {
  Node* node = nullptr;  ///< The node, or null once it has been freed.
};

/// The node's shared liveness record (made on first use).
std::shared_ptr<const NodeAnchor> node_anchor(const Node* node);

/// A non-owning reference to a node that knows whether the node still exists.
template <class T>
class WeakRef {
 public:
  /// An empty reference.
  WeakRef() = default;
  /// A reference to `node` (null gives an empty reference).
  WeakRef(T* node) : _ptr(node), _anchor(node ? node_anchor(node) : nullptr) {}  // NOLINT
  /// A reference to a derived node.
  template <class U>
  WeakRef(const WeakRef<U>& o)
      : _ptr(o.get()), _anchor(_ptr ? node_anchor(_ptr) : nullptr) {}  // NOLINT

  /// The node, or null when it was freed or never set.
  T* get() const { return (_anchor && _anchor->node) ? _ptr : nullptr; }
  /// True while the node exists.
  bool valid() const { return _anchor && _anchor->node; }
  /// True while the node exists.
  explicit operator bool() const { return valid(); }
  /// The node (must be valid).
  T* operator->() const { return get(); }
  /// The node (must be valid).
  T& operator*() const { return *get(); }
  /// Forgets the node.
  void reset() {
    _ptr = nullptr;
    _anchor.reset();
  }
  /// True when both refer to the same node (or both are empty or dead).
  bool operator==(const WeakRef& o) const { return get() == o.get(); }

 private:
  T* _ptr = nullptr;
  std::shared_ptr<const NodeAnchor> _anchor;
};

/// A WeakRef to `node` with its type deduced.
template <class T>
WeakRef<T> weak(T* node) {
  return WeakRef<T>(node);
}

}  // namespace engine
