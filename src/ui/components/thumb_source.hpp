#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/signal.hpp"
#include "engine/render/texture.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

/// What catalogue cards need of the skin thumbnails: a picture at once when known, else nothing
/// and a later `thumb_ready`. The thumbnail service ("Thumbs" under the root) implements it.
class ThumbSource {
 public:
  /// Name of the thumbnail service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "Thumbs";
  virtual ~ThumbSource() = default;
  /// The skin's thumbnail from memory or its file, or null (a render is queued).
  virtual std::shared_ptr<engine::Texture> get_thumb(int64_t skin_id) = 0;
  /// Emitted with a skin id and its picture when a queued thumbnail is ready.
  virtual engine::Signal<int64_t, std::shared_ptr<engine::Texture>>& thumb_ready() = 0;
  /// The thumbnail service of `tree`, when it exists.
  static ThumbSource* get(const engine::SceneTree& tree);
};

}  // namespace tumblo
