#include "src/world_art/world_kit.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/render/texture.hpp"

namespace tumblo {

std::string WorldKit::path_for(int world) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "assets/worlds/world%02d/kit.json", std::clamp(world, 1, 30));
  return buf;
}

// No kits are packaged yet: every caller draws the procedural art.
bool WorldKit::enabled(int) { return false; }

std::shared_ptr<const WorldKit> WorldKit::for_world(int) { return nullptr; }

double WorldKit::_h(int64_t a, int64_t b) {
  uint64_t x = static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(b);
  x ^= x >> 31;
  return static_cast<double>(x % 1000003) / 1000003.0;
}

std::shared_ptr<engine::Texture> WorldKit::tx(const std::string&) const { return nullptr; }

std::shared_ptr<engine::Texture> WorldKit::t(const std::string&) const { return nullptr; }

std::shared_ptr<engine::Texture> WorldKit::frame(const std::vector<std::string>&, double,
                                                 double) const {
  return nullptr;
}

int WorldKit::draw_platform(engine::CanvasItem&, const KitTile&) const { return 2; }

}  // namespace tumblo
