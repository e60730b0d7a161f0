#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"

namespace engine {
class DrawList;
}

namespace tumblo {

class WorldKit;

/// The living parts of a kit backdrop: clouds, birds, shooting stars, light shafts, two prop
/// rows, fish and water ripples. Plain data built once; draws into the caller's list.
class KitLiving {
 public:
  /// How a prop moves.
  enum class Motion { STILL, SWAY, WAVE, SWING, SPIN, BOB, GLOW };
  /// One prop of a row.
  struct Item {
    std::string name;   ///< Prop name.
    Motion kind = Motion::STILL;  ///< Motion kind.
    std::string tex;    ///< Picture path.
    double rel_h = 1;   ///< Height ÷ the tallest prop's height.
    double asp = 1;     ///< Width ÷ height.
    double u = 0;       ///< Place along the row 0..1.
    double s = 1;       ///< Size factor.
    double ph = 0;      ///< Phase.
    double spd = 1;     ///< Speed factor.
    bool flip = false;  ///< Mirrored.
  };
  /// One prop row.
  struct Row {
    double par = 0;        ///< Parallax factor.
    double bottom = 0;     ///< Baseline as a share of the height.
    double height = 0;     ///< Share of the height.
    engine::Color tint;    ///< Tint.
    std::vector<Item> items;  ///< Props.
  };
  /// A drifting cloud.
  struct Cloud {
    double u = 0, y = 0, s = 1, v = 0;  ///< Place, height share, size, drift (widths/s).
  };
  /// A bird.
  struct Bird {
    double u = 0, y = 0, v = 0, ph = 0, s = 1;  ///< Place, height share, speed, phase, size.
  };
  /// A fish.
  struct Fish {
    double u = 0, y = 0, v = 0, ph = 0, s = 1;  ///< Place, height share, signed speed, phase, size.
    engine::Color c;                            ///< Colour.
  };

  /// Names containing one of these glow.
  static constexpr std::array<std::string_view, 7> GLOW_KEYS{
      "crystal", "candle", "torch", "glow", "star_lantern", "moon_lantern", "moon_shrine"};
  /// Names containing one of these spin.
  static constexpr std::array<std::string_view, 2> SPIN_KEYS{"gear", "planet"};
  /// Names containing one of these wave.
  static constexpr std::array<std::string_view, 2> WAVE_KEYS{"banner", "flag"};
  /// Names containing one of these swing.
  static constexpr std::array<std::string_view, 3> SWING_KEYS{"lantern", "chain", "bell"};
  /// Names containing one of these bob.
  static constexpr std::array<std::string_view, 7> BOB_KEYS{
      "balloon", "buoy", "boat", "lifebuoy", "cloud_pavilion", "prism", "rainbow"};
  /// Names containing one of these sway.
  static constexpr std::array<std::string_view, 22> SWAY_KEYS{
      "tree",   "palm",     "bamboo",    "fern",  "foliage", "leaf",    "grass",    "flower",
      "sunflower", "wheat", "pine",      "fir",   "seaweed", "sea_grass", "coral",  "lotus",
      "blossom", "plant",   "hibiscus",  "shrub", "mushroom", "cactus"};

  /// The motion kind of a prop name.
  static Motion kind_of(std::string_view name);
  /// Builds rows, clouds, birds and fish for a kit, stage and tier; answers itself.
  KitLiving& setup(std::shared_ptr<const WorldKit> kit, int stage, int quality);
  /// Clouds, birds, shooting stars and light shafts.
  void draw_sky(engine::DrawList& dl, engine::Vec2 size, double time, double scroll) const;
  /// One prop row; `scroll_of` gives the scroll of a parallax factor.
  void draw_row(engine::DrawList& dl, engine::Vec2 size, double time,
                const std::function<double(double)>& scroll_of, int row) const;
  /// Fish and water ripples.
  void draw_water(engine::DrawList& dl, engine::Vec2 size, double time, double scroll) const;

  std::vector<Row> rows;      ///< Zero or two rows.
  std::vector<Cloud> clouds;  ///< Clouds.
  std::vector<Bird> birds;    ///< Birds (day worlds).
  std::vector<Fish> fish;     ///< Fish (underwater worlds).
  bool night = false;         ///< A night world.
  std::string water;          ///< The world's water kind.
  int quality = 2;            ///< Tier 0..2.
  int world = 1;              ///< The kit's world.

 private:
  std::shared_ptr<const WorldKit> _kit;
};

}  // namespace tumblo
