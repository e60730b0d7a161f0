#pragma once

#include <string_view>

#include "engine/core/signal.hpp"
#include "engine/io/json.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

/// What the host reads of the network client for its social toasts: the last social snapshot
/// and its announcement. The network service ("Net" under the root) implements it.
class SocialSource {
 public:
  /// Name of the network service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "Net";
  virtual ~SocialSource() = default;
  /// The last snapshot: "incoming" friend requests and "invites" among its lists.
  virtual const engine::Json& social() const = 0;
  /// Emitted right after social() was replaced by a new snapshot.
  virtual engine::Signal<>& social_changed() = 0;
  /// The network service of `tree`, when it exists and offers this.
  static SocialSource* get(const engine::SceneTree& tree);
};

}  // namespace tumblo
