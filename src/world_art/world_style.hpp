#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace tumblo {

/// The art direction of one campaign world (colours are six-digit hex texts without "#").
struct WorldStyleRow {
  std::array<std::string, 3> sky;  ///< Sky gradient: top, middle, horizon.
  bool night = false;              ///< A night world.
  std::string celestial;           ///< Sky body kind ("moon", "sun", …, "none").
  std::string clouds;              ///< Cloud kind.
  std::string far;                 ///< Far ridge kind.
  std::string mid;                 ///< Mid ridge kind.
  std::string landmark;            ///< Landmark kind.
  std::string props;               ///< Prop kind.
  std::string fx;                  ///< Particle kind.
  std::string fog;                 ///< Fog colour, also the kit backdrops' tint.
  std::string water;               ///< Water kind; empty means no water.
  std::string ground;              ///< Ground colour.
};

/// The campaign's fixed art direction: a style row per world and the map's label tables.
class WorldStyle {
 public:
  /// Number of campaign worlds.
  static constexpr int WORLDS = 30;
  /// One entry of a label table: catalogue id and the label the player sees.
  using Label = std::pair<std::string_view, std::string_view>;
  /// The style rows, world 1 first.
  static const std::array<WorldStyleRow, WORLDS> STYLES;
  /// Mechanic id to its Indonesian label, in table order.
  static const std::array<Label, WORLDS> MECHANIC_LABEL;
  /// Hazard id to its Indonesian label, in table order.
  static const std::array<Label, WORLDS> HAZARD_LABEL;
  /// The row of `world`, clamped to 1..30 first.
  static const WorldStyleRow& get_style(int world);
  /// The Indonesian label of a world mechanic id, or "" when the table has none.
  static std::string_view mechanic_label(std::string_view id);
  /// The Indonesian label of a world hazard id, or "" when the table has none.
  static std::string_view hazard_label(std::string_view id);
};

}  // namespace tumblo
