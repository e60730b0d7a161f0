#pragma once

#include "engine/canvas/canvas_layer.hpp"
#include "src/level/level_data.hpp"

namespace tumblo {

struct ArtView;

/// The mid-ground props of a classic level (lanterns, gears on chains, crystals, ember cages,
/// banners) on a layer scrolling at 0.82 of the camera's horizontal travel.
class LevelParallax : public engine::ParallaxLayer {
 public:
  /// Horizontal share of the camera's travel.
  static constexpr double MOTION_X = 0.82;
  /// Spacing of the props (px).
  static constexpr double SPACING = 420;
  /// Half the span of layer x drawn around the view while the props sway (px).
  static constexpr double CULL = 1400;

  /// The drawing child: the props, swaying at 20 redraws a second.
  class Drawer : public engine::Node2D {
   public:
    /// A drawer of `level`'s props.
    explicit Drawer(LevelData level);
    LevelData level;                ///< The level drawn.
    const ArtView* game = nullptr;  ///< The camera; while swaying only props near it are drawn.
    /// Advances the time; redraws every 1/20 s.
    void step(double dt);
    /// The time (s).
    double time() const { return _time; }
    void process(double dt) override { step(dt); }
    void draw() override;

   private:
    double _view_x() const;
    double _drawn_x = 0;
    double _time = 0;
    double _clock = 0;
  };

  /// The props of `level` (the drawer is made on entry).
  explicit LevelParallax(LevelData level, std::string name = "LevelParallax");

  LevelData level;  ///< The level.
  const ArtView* game =
      nullptr;            ///< The camera, given to the drawer (null: the whole level always).
  Drawer* art = nullptr;  ///< The drawing child (after entry).

  /// Props along a level of `width` px.
  static int prop_count(double width);

  void enter_tree() override;
};

}  // namespace tumblo
