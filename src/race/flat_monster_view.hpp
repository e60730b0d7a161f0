#pragma once

#include <string>

#include "src/race/monster_view.hpp"

namespace tumblo {

/// Monster view stand-in: a flat winged ball in the world's body colour drawn into the view's
/// own render target; used until the 3D monster view takes its place.
class FlatMonsterView : public MonsterView {
 public:
  /// Side of the square view (px).
  static constexpr int SIDE = 160;
  /// An empty view (setup sizes and builds it).
  explicit FlatMonsterView(std::string name = "MonsterView");
  void setup(int world) override;
  void pose(double t, bool awake, double facing) override;
  /// World colour chosen by setup.
  int world() const { return _world; }
  /// Awake state of the last pose call.
  bool awake() const { return _awake; }
  /// Renders asked for so far (setup's first render included).
  int render_requests() const { return _requests; }
  /// Asks for one render and counts it.
  void render_once();

 private:
  class Figure;
  Figure* _figure = nullptr;
  int _world = 0;
  bool _awake = false;
  int _requests = 0;
};

}  // namespace tumblo
