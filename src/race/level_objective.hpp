#pragma once

#include <string>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/io/json.hpp"
#include "engine/render/style_box.hpp"

namespace tumblo {

class WorldKit;

class RaceGame;

/// The gate objective: runes to touch or pads to stand on; the finish stays locked until every
/// point is activated. Points stay activated across respawns.
class LevelObjective : public engine::Node2D {
 public:
  /// Charge a point needs when the record has no "hold" (s).
  static constexpr double DEFAULT_HOLD = 0.02;
  /// World colours by the level's "world".
  static constexpr const char* COLORS[5] = {"a6e1d1", "f5cb85", "c5c5ff", "8fdedb", "f4cf83"};
  /// Height of the kit counter above the finish (px).
  static constexpr double KIT_COUNTER_RISE = 156.0;
  /// Height of the classic counter above the finish (px).
  static constexpr double COUNTER_RISE = 96.0;
  /// Corner radius of a pressure plate (px).
  static constexpr double PLATE_RADIUS = 3.0;

  /// An objective (set `game` and `data` before it enters the level).
  explicit LevelObjective(std::string name = "LevelObjective");
  /// The run screen.
  RaceGame* game = nullptr;
  /// The ObjectiveRecord.
  engine::Json data = engine::Json::object();
  /// One flag per point.
  std::vector<bool> activated;
  /// Charge per point (s).
  std::vector<double> charge;
  /// Live time (s).
  double clock = 0;

  /// Every point is activated (true without points).
  bool is_open() const;
  /// "<label> <activated>/<points>".
  std::string status() const;
  /// The objective points (world px).
  const std::vector<engine::Vec2>& points() const { return _points; }
  /// The counter's text: "OK" when open, else "<activated>/<points>".
  std::string counter_text() const;

  void enter_tree() override;
  void physics_process(double dt) override;
  void draw() override;

 private:
  void _draw_kit(const WorldKit& kit);
  void _draw_counter_text(engine::Vec2 centre, const engine::Color& c);

  std::vector<engine::Vec2> _points;
  bool _pad = false;
  double _hold = DEFAULT_HOLD;
  int _world = 0;
  engine::StyleBoxFlat _plate_dim;  ///< A plate not yet activated: the world colour, darkened.
  engine::StyleBoxFlat _plate_lit;  ///< An activated plate: the world colour.
};

}  // namespace tumblo
