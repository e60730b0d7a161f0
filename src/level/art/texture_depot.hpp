#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/render/texture.hpp"

namespace tumblo {

/// The run screen's texture depot: packaged pictures by asset path, loaded once; a missing
/// picture is remembered as missing, so asking again each frame costs a lookup.
class TextureDepot : public engine::Node {
 public:
  using engine::Node::Node;
  /// The picture at `path` (relative to the assets root), or null when the package lacks it.
  std::shared_ptr<engine::Texture> texture_ready(std::string_view path);
  /// Holds `tex` for `path` (pictures made in memory; null marks a miss).
  void store(std::string_view path, std::shared_ptr<engine::Texture> tex) {
    _cache[std::string(path)] = std::move(tex);
  }
  /// Number of file loads tried so far (misses included).
  int loads() const { return _loads; }

 private:
  std::map<std::string, std::shared_ptr<engine::Texture>, std::less<>> _cache;
  int _loads = 0;
};

}  // namespace tumblo
