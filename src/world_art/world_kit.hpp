#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class CanvasItem;
class Texture;
}  // namespace engine

namespace tumblo {

/// What a kit painter reads of a platform piece; drawn in the piece's frame (origin at the
/// middle of its walkable top line, y down, world px).
struct KitTile {
  double span = 0;           ///< Width in world px.
  std::string kind;          ///< Mechanic kind, empty for a plain platform.
  int order = 0;             ///< Position of the tile in its level, from 0.
  bool gone = false;         ///< The platform has vanished.
  double motion = 0;         ///< Travel amplitude in world px, 0 at rest.
  double t = 0;              ///< The tile's own clock in seconds.
  double crumble_ratio = 0;  ///< Wear of a crumbling platform, 0..1.
  double gone_clock = 0;     ///< Seconds since it vanished.
  double restore = 0;        ///< Seconds left until a vanished platform returns.
  double restore_delay = 0;  ///< The world's vanish-to-return time in seconds.
};

/// A world's painted texture kit: its manifest, its pictures and the kit painters.
class WorldKit {
 public:
  /// "assets/worlds/world%02d/kit.json".
  static std::string path_for(int world);
  /// True when `world` may have a kit and its manifest file exists (not parsed).
  static bool enabled(int world);
  /// The kit of `world`, or null: the caller then draws the procedural art.
  static std::shared_ptr<const WorldKit> for_world(int world);
  /// A hash of two non-negative integers into [0, 1).
  static double _h(int64_t a, int64_t b = 0);

  /// The world of this kit.
  int world() const { return _world; }
  /// The picture at a full path, or null; cached per kit, misses included.
  std::shared_ptr<engine::Texture> tx(const std::string& path) const;
  /// `tx` of the kit folder's "<rel>.png".
  std::shared_ptr<engine::Texture> t(const std::string& rel) const;
  /// One picture of `list` for animation clock `time`; null for an empty list.
  std::shared_ptr<engine::Texture> frame(const std::vector<std::string>& list, double time,
                                         double fps = 8.0) const;
  /// Draws a platform into `canvas`: 1 when fully drawn, 2 when the caller adds its mechanic
  /// overlay on top.
  int draw_platform(engine::CanvasItem& canvas, const KitTile& tile) const;

 private:
  int _world = 1;
};

}  // namespace tumblo
