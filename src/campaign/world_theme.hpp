#pragma once

#include <string>

#include "engine/core/node.hpp"
#include "engine/io/json.hpp"
#include "engine/math/color.hpp"
#include "src/campaign/campaign.hpp"

namespace tumblo {

/// The tuning record of one campaign world, read by its tiles, hazards and scenery. A node that
/// draws nothing; values come from the world's record and the catalogue entry.
class WorldTheme : public engine::Node {
 public:
  /// Folder of the world records under the campaign root, one "<slug>.json" per world.
  static constexpr std::string_view FOLDER = "scenes/campaign/worlds/";

  std::string surface;            ///< Tile kind of platforms carrying the world's mechanic.
  std::string obstacle;           ///< Motion pattern of the other hazards.
  std::string emblem;             ///< What those hazards draw at their tip.
  std::string landmark;           ///< Handed to the scenery row.
  std::string hint;               ///< Level hint from stage 3 on.
  double period = 3.0;            ///< One cycle of moving tiles and hazards (s), 0.5-8.
  double active_fraction = 0.25;  ///< Active share of a hazard's cycle, 0.1-0.8.
  double travel = 32.0;           ///< Swing of travelling tiles (px).
  double push = 90.0;             ///< Sideways drift of belts, currents and wind (px/s).
  double bounce_speed = 620.0;    ///< Launch speed of launch tiles (px/s).
  double crumble_delay = 0.58;    ///< Least standing time before a crumble tile goes (s).
  double restore_delay = 1.65;    ///< Time until a crumbled tile returns (s).
  engine::Color accent = engine::Color(1, 1, 1, 1);    ///< Catalogue accent.
  engine::Color base = engine::Color::hex("6a5acd");   ///< Catalogue base.
  engine::Color light = engine::Color::hex("f5deb3");  ///< Catalogue light.
  int world_number = 1;                                ///< 1-30.

  /// A theme with every default.
  WorldTheme() : engine::Node("WorldTheme") {}
  /// Takes the values a world record sets; missing or non-number values keep their defaults and
  /// ranged values are clamped.
  void apply(const engine::Json& record);
  /// Takes the colours and number of a catalogue entry (missing colours keep their defaults).
  void apply_world(const CampaignWorld& world);
  /// The theme of `world` with its record read from `root` + FOLDER + slug + ".json".
  static std::unique_ptr<WorldTheme> load(const std::string& root, const CampaignWorld& world);
};

}  // namespace tumblo
