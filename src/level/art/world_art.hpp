#pragma once

#include <memory>

#include "engine/canvas/canvas_layer.hpp"
#include "src/level/level_data.hpp"

namespace tumblo {

struct ArtView;

/// The far skyline and the pit band of classic levels.
namespace WorldArt {

/// Top of the pit band (world y).
inline constexpr double BAND_Y = 650;
/// Height of the pit band (px).
inline constexpr double PIT_DEPTH = 80;
/// Bottom of the skyline tile (world y).
inline constexpr double FAR_BOTTOM = 700;
/// Width of the repeating skyline tile (px).
inline constexpr double FAR_TILE = 1600;
/// Art switches: all the world art, the skyline, the pit band.
inline constexpr bool enabled = true, far_on = true, pit_on = true;

/// The skyline tile of one world, drawn once.
class Far : public engine::Node2D {
 public:
  using engine::Node2D::Node2D;
  int world = 0;  ///< The classic world (0–4).
  void draw() override;
};

/// The animated strip along the bottom of the level, drawn in a window around the camera.
class Pit : public engine::Node2D {
 public:
  /// Redraw period of an animated band (s).
  static constexpr double PERIOD = 1.0 / 12;
  /// Camera travel that redraws a still band (px).
  static constexpr double TRAVEL = 150;
  /// Half the drawn window (px).
  static constexpr double HALF_WINDOW = 600;

  using engine::Node2D::Node2D;
  int world = 0;                  ///< The classic world (0–4).
  bool animated = true;           ///< Waves and gears move.
  double width = 4000;            ///< The level width (px).
  const ArtView* game = nullptr;  ///< Camera and pause (null: camera x 0, never paused).

  /// One frame: time, clock, camera; redraws at 12 Hz or after 150 px of travel.
  void step(double dt);
  /// The band's span [x0, x1] for the remembered camera x (x1 ≤ x0: nothing).
  std::pair<double, double> span() const;
  /// The time (s).
  double time() const { return _time; }
  /// The camera x of the last redraw.
  double drawn_x() const { return _drawn_x; }

  void process(double dt) override { step(dt); }
  void draw() override;

 private:
  void _draw_liquid(double x0, double x1);
  void _draw_trench(double x0, double x1);
  double _time = 0;
  double _clock = 0;
  double _drawn_x = -99999;
};

/// The skyline layer of `level`: 0.3 × 0.9 of the camera's travel, repeating every 1600 px.
std::unique_ptr<engine::ParallaxLayer> make_far(const LevelData& level);
/// The pit band of `level` read through `game`.
std::unique_ptr<Pit> make_pit(const LevelData& level, const ArtView* game);

}  // namespace WorldArt

}  // namespace tumblo
