/*
 * Finds the router by node name, then cross-casts, since ScreenRouter itself is not an
 * engine::Node.
 */
#include "src/services/screen_router.hpp"

#include "engine/core/scene_tree.hpp"

namespace tumblo {

ScreenRouter* ScreenRouter::get(const engine::SceneTree& tree) {
  engine::Node* root = tree.root();
  if (root == nullptr) return nullptr;
  return dynamic_cast<ScreenRouter*>(root->get_node(NODE_NAME));
}

}  // namespace tumblo
