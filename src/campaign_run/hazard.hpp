#pragma once

#include <string>

#include "engine/canvas/node2d.hpp"
#include "engine/math/vec2.hpp"

namespace tumblo {

class CampaignRace;
class WorldTheme;

/// One timed obstacle standing on a campaign tile and riding with it: a motion pattern moves its
/// dangerous tip and, for the timed patterns, switches it on for part of each cycle after a
/// warning. Kills a runner near the tip; the wind and slow patterns push or slow it instead.
class Hazard : public engine::Node2D {
 public:
  /// Arm of the rolling patterns (px).
  static constexpr double ARM = 52.0;
  /// Share of a cycle that warns before the active window.
  static constexpr double WARN_SHARE = 0.24;
  /// Reason given to kill_player.
  static constexpr const char* REASON = "Terkena rintangan. Coba atur waktu lompatanmu.";

  /// A hazard (set the fields before it enters the world).
  Hazard();

  CampaignRace* game = nullptr;         ///< The run screen.
  const WorldTheme* profile = nullptr;  ///< Period, active share, push, colours.
  std::string pattern;                  ///< Motion pattern ("jet", "roll", "spike", …).
  std::string emblem;                   ///< What is drawn at the tip.
  double phase = 0.0;                   ///< Share of a cycle this hazard is ahead (0..1).

  double tick = 0.0;            ///< Play time since creation (s).
  std::string current_pattern;  ///< The pattern in effect this cycle.
  engine::Vec2 tip{0, -12};     ///< Dangerous point relative to the hazard.
  double radius = 14.0;         ///< Reach of the tip (px).
  bool active = false;          ///< Dangerous now.
  bool warning = false;         ///< About to become active.

  /// Recomputes the state for play time `time` (the pattern, tip, radius, active, warning).
  void evaluate(double time);
  /// The kill test or the push for a runner's feet relative to the hazard.
  void act(engine::Vec2 feet);

  void physics_process(double dt) override;
  void draw() override;
};

}  // namespace tumblo
