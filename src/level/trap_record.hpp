#pragma once

#include <string>
#include <string_view>

#include "engine/io/json.hpp"
#include "engine/math/rect2.hpp"
#include "engine/math/vec2.hpp"

namespace tumblo {

/// The trap kinds a level's "traps" list may name; any other text behaves as a hidden spike.
enum class TrapKind {
  HiddenSpike,
  BaitCoin,
  TrapButton,
  FakeSafeZone,
  FakeCheckpoint,
  FakeFinish,
  FakePlatform,
  DisappearingBridge,
  RevealPlatform,
  MovingBlock,
  MisleadingArrow,
  ReverseControl,
  GravityZone,
  TeleportTrap,
  SpringTrap,
  MovingSaw,
  FallingCeiling,
  EnemyAmbush,
  MimicBlock,
  ChasingWall,
  TimedDoor,
  Boss,
};

/// Number of trap kinds.
inline constexpr int TRAP_KIND_COUNT = 22;

/// The kind named by a record's "kind" text; unknown texts give HiddenSpike.
TrapKind trap_kind_from_text(std::string_view text);
/// The record text of a kind ("hidden_spike", "moving_saw", ...).
std::string_view trap_kind_text(TrapKind kind);
/// True for a text that names one of the 22 kinds.
bool is_known_trap_kind(std::string_view text);
/// True for the spike family: the first six kinds (and every unknown text).
bool is_spike_family(TrapKind kind);
/// True for the kinds with a solid body (fake and disappearing platforms, reveal platform, moving
/// block).
bool is_solid_trap(TrapKind kind);

/// One trap entry of a level with every default applied (px, seconds).
struct TrapRecord {
  std::string kind_text = "hidden_spike";  ///< "kind" as written.
  TrapKind kind = TrapKind::HiddenSpike;   ///< The behaviour chosen by the text.
  double x = 0.0;                          ///< Left of the rectangle (for "boss": its centre x).
  double y = 0.0;                          ///< Top of the rectangle (for "boss": its centre y).
  double w = 64.0;                         ///< Width (px).
  double h = 32.0;                         ///< Height (px).
  double delay = 0.0;                      ///< Warning time before the trap acts (s).
  double range = 0.0;                      ///< Swing or travel (px).
  double speed = 0.0;                      ///< Saw: rad/s; moving block and wall: px/s.
  std::string mode = "ambush";             ///< Enemy behaviour.
  engine::Vec2 target;                     ///< Destination point of a block or a teleport.
  std::string trigger = "near";            ///< "near", "coin", "star" or "fake_finish".
  int collect_index = -1;                  ///< Coin or star index for a pickup trigger.
  bool challenge = false;                  ///< A fake finish that arms its partners.
  bool secret = false;                     ///< A teleport that leads to a secret.
  double direction = -1.0;                 ///< Arrow: below 0 points left.
  bool sky_route = false;                  ///< A saw added by the sky routes.

  /// Reads a record, taking the defaults of its kind for missing keys.
  static TrapRecord from_json(const engine::Json& record);
  /// The trap's starting rectangle.
  engine::Rect2 rect() const { return {x, y, w, h}; }
};

/// Default "delay" of a kind (s): 0.45 reveal, 0.48 fake/disappearing, 0.7 ceiling and wall, 0.55
/// spikes.
double trap_default_delay(TrapKind kind);
/// Default "range" of a kind (px): 55 saw, 30 enemies, 340 chasing wall, else 0.
double trap_default_range(TrapKind kind);
/// Default "speed" of a kind: 1.8 saw (rad/s), 100 moving block, 170 chasing wall (px/s), else 0.
double trap_default_speed(TrapKind kind);

}  // namespace tumblo
