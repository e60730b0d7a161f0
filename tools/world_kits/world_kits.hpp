#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/io/image.hpp"
#include "engine/io/json.hpp"

namespace tumblo {

/// One picture of a world kit: its path under the asset root and its SVG source.
struct KitPicture {
  std::string path;  ///< "assets/worlds/worldNN/....png".
  std::string svg;   ///< The drawing.
  int width = 0;     ///< Pixel width.
  int height = 0;    ///< Pixel height.
  /// A backdrop layer painted first by the world's procedural painters (none, sky, far, mid);
  /// the SVG is then laid over it.
  enum class Base { None, Sky, Far, Mid } base = Base::None;
};

/// A world's whole kit: the manifest and every picture it names.
struct KitPlan {
  int world = 1;                     ///< World 1..30.
  engine::Json manifest;             ///< kit.json.
  std::vector<KitPicture> pictures;  ///< Every picture, manifest ones and relative ones.
};

/// The walkable row of the top blocks (picture px from the top).
inline constexpr int KIT_TOP_SURFACE = 22;
/// Height of the top block pictures.
inline constexpr int KIT_TOP_H = 112;

/// The deterministic plan of world `world`'s kit (1..30).
KitPlan plan_world_kit(int world);
/// Rasterises one picture of world `world`'s kit.
std::optional<engine::Image> render_kit_picture(const KitPicture& pic, int world);
/// Writes the kit of `world` under `root` (the build tree): every picture and kit.json last.
/// False when a picture could not be drawn or written.
bool write_world_kit(int world, const std::string& root);

}  // namespace tumblo
