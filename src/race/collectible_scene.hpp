#pragma once

#include <string>

#include "engine/canvas/node2d.hpp"
#include "src/level/level_data.hpp"

namespace tumblo {

class RaceGame;

/// A coin or a star of a run (optionally a coin that runs from the runner); taken by touch,
/// then hidden, and paid through the run screen's pickup.
class CollectibleScene : public engine::Node2D {
 public:
  /// Touch distance from the runner's point raised by 25 px to the drawn centre (px).
  static constexpr double TOUCH_RADIUS = 33.0;

  /// A coin (set the fields before it is added).
  explicit CollectibleScene(std::string name = "Collectible");
  /// "coin" or "star".
  std::string kind = "coin";
  /// Position in the level's "coins" or "stars" list.
  int index = 0;
  /// The run screen.
  RaceGame* game = nullptr;
  /// How the coin behaves (coins only).
  CoinMeta info;
  /// Taken: hidden, stays in the world.
  bool collected = false;
  /// Clock, advancing while the run is live (s).
  double t = 0;
  /// Position at entry.
  engine::Vec2 origin;
  /// The coin has started to run away.
  bool fleeing = false;

  /// True when the runner's point raised by 25 px is within TOUCH_RADIUS of the drawn centre.
  bool touched_by(engine::Vec2 runner_point) const;
  /// Takes the piece: collected, hidden, paid through the run screen's pickup.
  void take();

  void ready() override;
  void process(double dt) override;
  void draw() override;
};

/// A bonus token worth 10 coins: bobs, is taken by touch, then grows and fades out.
class TokenPickup : public engine::Node2D {
 public:
  /// Touch distance from the runner's point raised by 21 px (px).
  static constexpr double TOUCH_RADIUS = 34.0;
  /// The fade after the take (s).
  static constexpr double FADE_TIME = 0.25;

  /// A token (set the fields before it is added).
  explicit TokenPickup(std::string name = "Token");
  /// The run screen.
  RaceGame* game = nullptr;
  /// Position in "tokens".
  int index = 0;
  /// Taken.
  bool collected = false;
  /// Position at entry.
  engine::Vec2 origin;
  /// Clock (s), starting at 1.3 × index.
  double t = 0;

  void ready() override;
  void process(double dt) override;
  void draw() override;

 private:
  double _fade = 0;
};

}  // namespace tumblo
