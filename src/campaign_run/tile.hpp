#pragma once

#include <string>
#include <string_view>

#include "engine/math/vec2.hpp"
#include "engine/physics2d/physics_body2d.hpp"
#include "src/world_art/world_kit.hpp"

namespace tumblo {

class CampaignRace;
class RuvuPlayer;
class WorldTheme;

/// One platform of a campaign level: an animatable body placed directly every fixed step, so a
/// runner standing on it rides along. An optional mechanic kind makes it crumble, sink, vanish,
/// travel, gate, launch, teleport or change how the runner moves on or above it.
class Tile : public engine::AnimatableBody2D {
 public:
  /// Flat-top inset at each end of the floor hull (px).
  static constexpr double BEVEL = 12.0;
  /// Depth of the floor hull (px).
  static constexpr double DEPTH = 36.0;
  /// Gate box width and height (px); it stands on the top from x 12.
  static constexpr double GATE_W = 10.0, GATE_H = 73.0, GATE_X = 12.0;
  /// Arm of the sink kind (px).
  static constexpr double SINK_DEPTH = 32.0;
  /// Height a switched track tile is raised by (px).
  static constexpr double TRACK_RAISE = 10.0;
  /// Column above the top in which column surfaces act (px).
  static constexpr double COLUMN = 140.0;

  /// A plain tile (set the fields before it enters the world).
  Tile();

  // --- set by the run screen ---
  CampaignRace* game = nullptr;             ///< The run screen.
  const WorldTheme* theme_world = nullptr;  ///< Timings, forces and colours (defaults when null).
  engine::Vec2 home;                        ///< Middle of the top edge at rest (world px).
  double span = 200.0;                      ///< Width (px).
  int order = 0;                            ///< Platform index − 1: phase offset and variant.
  std::string kind;                         ///< Mechanic kind, "" for a plain tile.
  double motion = 0.0;                      ///< Vertical bob amplitude (px), 0 when still.

  // --- state ---
  double t = 0.0;              ///< Play time since creation (s), never reset.
  double worn = 0.0;           ///< Time stood on a crumbling tile since it was restored (s).
  double restore = 0.0;        ///< Time until a crumbled tile returns (s), 0 when not crumbled.
  double crumble_ratio = 0.0;  ///< worn / delay in 0..1 while not restoring, else 0.
  bool gone = false;           ///< No floor (crumbled or vanished).
  double gone_clock = 0.0;     ///< Time since the tile became gone (s).
  bool switched = false;       ///< A switch or colour pad was pressed (kept for the run).
  bool gate_open = false;      ///< The gate of a gate kind is open.
  bool bounce_lock = false;    ///< A launch or teleport happened; released outside the centre.
  engine::Vec2 offset;         ///< Current displacement from home (px).

  /// On every respawn: wear, restore and the lock cleared, the tile back.
  void reset();
  /// Turns the floor off (gone) or on; restarts gone_clock on a change.
  void set_gone(bool value);
  /// Sets the runner's surface inputs when it is on or above this tile.
  void apply_surface(RuvuPlayer& runner) const;
  /// True for "phase_wall", "switch", "track" and "color".
  bool is_gate() const;
  /// True for the launch kinds ("bounce", "spring", "mushroom", "coil", "vent").
  bool is_launch() const;
  /// Time stood on it before a crumble or sink tile goes (s).
  double crumble_time() const;
  /// x of the correct colour pad, or of the switch pad (px from home).
  double pad_x() const;
  /// What a kit painter reads of this tile.
  KitTile kit_tile() const;
  /// The grain material of a world ("cobble", "plate", …).
  static std::string_view material(int world);

  void enter_tree() override;
  void physics_process(double dt) override;
  void draw() override;

 private:
  double _period() const;
  void _apply_gate(bool open);
  void _draw_overlay();

  int _floor = -1;
  int _gate = -1;
};

}  // namespace tumblo
