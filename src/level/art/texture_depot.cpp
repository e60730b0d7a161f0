/*
 * Looks in the cache before touching the disk, so a picture placed by store() before the first
 * request is returned without any load.
 */
#include "src/level/art/texture_depot.hpp"

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"

namespace tumblo {

std::shared_ptr<engine::Texture> TextureDepot::texture_ready(std::string_view path) {
  if (auto it = _cache.find(path); it != _cache.end()) return it->second;
  ++_loads;
  std::shared_ptr<engine::Texture> tex;
  if (auto img = engine::load_png(engine::asset_path(path)))
    tex = engine::Texture::from_image(std::move(*img));
  _cache.emplace(std::string(path), tex);
  return tex;
}

}  // namespace tumblo
