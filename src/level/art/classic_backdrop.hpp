#pragma once

#include <limits>
#include <memory>

#include "engine/canvas/node2d.hpp"
#include "engine/render/texture.hpp"

namespace tumblo {

class TextureDepot;

/// The screen-fixed picture behind a classic level in a 1280 × 720 frame, sliding a little with
/// the camera, with the world's weather drawn over it. Redraws only on a change.
class ClassicBackdrop : public engine::Node2D {
 public:
  /// Picture path pattern, by world mod 5.
  static constexpr const char* PICTURE = "assets/scenery/world_%d.png";
  /// Size the picture is stretched to (px of the frame).
  static constexpr double PICTURE_W = 1440, PICTURE_H = 810;
  /// Largest drift of the picture (px).
  static constexpr double MAX_DRIFT = 120;
  /// Camera shift that redraws (px).
  static constexpr double SHIFT = 0.8;

  explicit ClassicBackdrop(std::string name = "ClassicBackdrop");

  TextureDepot* depot = nullptr;  ///< Source of the picture (null: weather only).
  double camera_x = 0;            ///< World x of the view's left edge.
  int world_index = 0;            ///< The classic world.
  int weather_level = 2;          ///< 0 off, 1 normal (even elements), 2 rich.
  bool reduced_motion = false;    ///< Freezes the weather.
  bool static_menu = false;       ///< The run is paused: freezes the weather.

  /// One frame: picture, camera shift and weather tick; redraws when something changed.
  void step(double dt);
  /// The weather clock (s).
  double weather_time() const { return _time; }
  /// The picture's left shift for a camera x (px).
  static double drift(double camera_x);
  /// The world whose weather and picture are shown for an index (mod 5, never negative).
  static int shown_world(int index);
  /// The held picture (null before one arrives).
  const std::shared_ptr<engine::Texture>& picture() const { return _picture; }

  void process(double dt) override { step(dt); }
  void draw() override;

 private:
  void _draw_weather(int world, int stride);

  double _time = 0;
  double _gathered = 0;
  // None held yet (not −1, which is itself a world index taken mod 5).
  int _held = std::numeric_limits<int>::min();
  std::shared_ptr<engine::Texture> _picture;
  double _drawn_x = 0;
  int _drawn_level = -1;
  bool _first = true;
};

}  // namespace tumblo
