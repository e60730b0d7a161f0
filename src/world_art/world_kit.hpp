#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"

namespace engine {
class CanvasItem;
class DrawList;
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

/// What the kit's hazard painter reads of a hazard piece (origin at the hazard's foot, y down).
struct KitHazard {
  std::string current_pattern;  ///< Pattern in force ("spike", "roll", "jet", ...).
  double tick = 0;              ///< The hazard's clock in seconds.
  engine::Vec2 tip;             ///< Moving end relative to the origin (world px).
  bool active = false;          ///< Harms now.
  bool warning = false;         ///< About to harm.
  double radius = 0;            ///< Harmful radius (world px).
};

/// A world's painted texture kit: its manifest, its pictures and the kit painters.
class WorldKit {
 public:
  /// Picture px to world px.
  static constexpr double K = 0.56;
  /// One block unit in world px (128 picture px).
  static constexpr double UNIT = 128 * K;
  /// Shadow rock.
  static constexpr engine::Color ROCK{0x17 / 255.0, 0x22 / 255.0, 0x3f / 255.0, 1};
  /// Cyan glow (also the gate objective's counter ring).
  static constexpr engine::Color GLOW_CYAN{0x8f / 255.0, 0xe8 / 255.0, 0xff / 255.0, 1};
  /// Moonlight glow.
  static constexpr engine::Color GLOW_MOON{0xc9 / 255.0, 0xb8 / 255.0, 0xff / 255.0, 1};
  /// Warm glow.
  static constexpr engine::Color WARM{0xff / 255.0, 0xd2 / 255.0, 0x7a / 255.0, 1};
  /// Moss of the vines' leaves.
  static constexpr engine::Color MOSS{0x5c / 255.0, 0xc9 / 255.0, 0x8a / 255.0, 1};
  /// Dark moss of the vines.
  static constexpr engine::Color MOSS_DARK{0x2f / 255.0, 0x7d / 255.0, 0x5e / 255.0, 1};
  /// Worlds whose plain platforms carry hanging vines.
  static constexpr std::array<int, 9> VINE_WORLDS{1, 3, 5, 6, 7, 9, 19, 23, 29};
  /// Kinds whose platform piece keeps drawing its own marks over the kit art.
  static constexpr std::array<std::string_view, 5> OVERLAY_KINDS{"phase_wall", "switch", "track",
                                                                 "color", "portal"};

  /// "assets/worlds/world%02d/kit.json".
  static std::string path_for(int world);
  /// True when `world` may have a kit and its manifest file exists (not parsed).
  static bool enabled(int world);
  /// The kit of `world`, or null: the caller then draws the procedural art. A refused kit is
  /// logged once and stays refused until clear_cache.
  static std::shared_ptr<const WorldKit> for_world(int world);
  /// A kit from a parsed manifest, or null when it is refused; `refused` (when given) receives
  /// the first missing or broken key. Pictures are checked under the asset root.
  static std::shared_ptr<const WorldKit> from_manifest(int world, engine::Json data,
                                                       std::string* refused = nullptr);
  /// Empties the cache of one and forgets the refused kits.
  static void clear_cache();
  /// A hash of two non-negative integers into [0, 1).
  static double _h(int64_t a, int64_t b = 0);

  /// The world of this kit.
  int world() const { return _world; }
  /// The manifest (optional pictures that did not load are already removed).
  const engine::Json& data() const { return _data; }
  /// The picture at a full path, or null; cached per kit, misses included.
  std::shared_ptr<engine::Texture> tx(const std::string& path) const;
  /// `tx` of the kit folder's "<rel>.png".
  std::shared_ptr<engine::Texture> t(const std::string& rel) const;
  /// One picture of `list` for animation clock `time`; null for an empty list.
  std::shared_ptr<engine::Texture> frame(const std::vector<std::string>& list, double time,
                                         double fps = 8.0) const;
  /// The path list of a manifest array (or of an object's "frames").
  static std::vector<std::string> paths(const engine::Json& v);
  /// Draws a platform into `canvas`: 1 when fully drawn, 2 when the caller adds its mechanic
  /// overlay on top.
  int draw_platform(engine::CanvasItem& canvas, const KitTile& tile) const;
  /// `draw_platform` into a draw list.
  int draw_platform(engine::DrawList& dl, const KitTile& tile) const;
  /// Draws a hazard; false when the kit lacks its art (the caller draws its own).
  bool draw_hazard(engine::DrawList& dl, const KitHazard& hz) const;
  /// Draws a coin at the origin; `time` its own clock, `index` its number in the level.
  void draw_coin(engine::DrawList& dl, double time, int index) const;
  /// Draws one seal point of the gate objective ("pad" or a floating rune).
  void draw_seal(engine::DrawList& dl, engine::Vec2 point, std::string_view mode, bool on,
                 double charge, double clock, int index) const;
  /// Draws a checkpoint standing at `point`; `motion` false under reduced motion.
  void draw_checkpoint(engine::DrawList& dl, engine::Vec2 point, bool used, double time,
                       bool motion) const;
  /// Draws the finish gate standing at `point`.
  void draw_finish(engine::DrawList& dl, engine::Vec2 point, bool open, double time,
                   bool motion) const;
  /// The finish gate's drawn size for a picture of `px` pixels.
  static engine::Vec2 finish_size(engine::Vec2 px);
  /// Three-slice strip: caps of `cap` picture px at both ends, the middle repeated and cropped.
  static void strip(engine::DrawList& dl, const std::shared_ptr<engine::Texture>& tex,
                    double left, double width, double y, double h, double cap,
                    const engine::Color& tint = engine::Color(1, 1, 1, 1));

 private:
  WorldKit(int world, engine::Json data) : _world(world), _data(std::move(data)) {}
  double draw_blocks(engine::DrawList& dl, const KitTile& tile, const engine::Color& tint) const;
  void draw_body(engine::DrawList& dl, const KitTile& tile, const engine::Color& tint) const;
  void draw_underside(engine::DrawList& dl, double span, int order, double alpha,
                      double top) const;
  void draw_vines(engine::DrawList& dl, const KitTile& tile) const;
  void draw_moving(engine::DrawList& dl, const KitTile& tile) const;
  void draw_crumble(engine::DrawList& dl, const KitTile& tile) const;
  bool has(std::string_view key) const { return _data.contains(key); }

  int _world = 1;
  engine::Json _data;
  mutable std::map<std::string, std::shared_ptr<engine::Texture>> _pictures;
};

}  // namespace tumblo
