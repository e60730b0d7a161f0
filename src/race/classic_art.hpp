#pragma once

#include "src/level/art/art_view.hpp"
#include "src/race/race_game.hpp"

namespace tumblo {

class AmbientParticles;
class ClassicBackdrop;
class LevelParallax;
class LevelScenery;
namespace WorldArt {
class Pit;
}

/// The art of classic, endless and daily runs: backdrop and weather, mid-ground parallax,
/// ambient motes, far skyline, pit band and ground scenery, fed by the run screen.
class ClassicArt : public RaceArt {
 public:
  /// The art of `game`'s runs.
  explicit ClassicArt(RaceGame& game);

  void build(const LevelData& level, int world, engine::Node& world_node,
             engine::CanvasLayer& backdrop_layer) override;
  void apply_performance(int effects_level, bool detail_high, int quality_tier,
                         bool reduced_motion) override;
  void follow(engine::Vec2 view, double scroll_x, bool paused) override;

  ClassicBackdrop* backdrop = nullptr;   ///< The backdrop (after the build).
  LevelParallax* parallax = nullptr;     ///< The mid-ground props.
  AmbientParticles* ambient = nullptr;   ///< The motes.
  engine::ParallaxLayer* far = nullptr;  ///< The skyline layer.
  WorldArt::Pit* pit = nullptr;          ///< The pit band.
  LevelScenery* scenery = nullptr;       ///< The ground dressing.
  /// What the pieces read of the run screen.
  const ArtView& view() const { return _view; }

 private:
  RaceGame& _game;
  ArtView _view;
};

}  // namespace tumblo
