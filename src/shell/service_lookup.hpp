#pragma once

#include <concepts>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

namespace tumblo {

/// A service found in a scene tree through its static `get(tree)` (null when the tree has none).
template <class Link>
concept TreeService = requires(const engine::SceneTree& tree) {
  { Link::get(tree) } -> std::convertible_to<Link*>;
};

/// The service `Link` of `tree`, or null when there is no tree or the tree has no such service.
template <TreeService Link>
Link* link_in(const engine::SceneTree* tree) {
  return tree ? Link::get(*tree) : nullptr;
}

/// The service `Link` of the tree `node` is in, or null (also while `node` is outside a tree).
template <TreeService Link>
Link* link_of(const engine::Node& node) {
  return link_in<Link>(node.tree());
}

/// The service `Link` of the tree `node` is in, else `fallback` (a screen's offline fallback,
/// used when no such service is in the tree, as in tests).
template <TreeService Link>
Link& link_or(const engine::Node& node, Link& fallback) {
  Link* link = link_of<Link>(node);
  return link ? *link : fallback;
}

}  // namespace tumblo
