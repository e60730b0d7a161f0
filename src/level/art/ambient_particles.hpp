#pragma once

#include <array>

#include "engine/canvas/node2d.hpp"

namespace tumblo {

struct ArtView;

/// A veil of glowing motes placed in the camera's view in front of a classic level: hovering
/// glows, rising embers (world 3) or tumbling diamonds (world 4). Laid out once from a seed.
class AmbientParticles : public engine::Node2D {
 public:
  /// Motes laid out.
  static constexpr int MOTES = 34;

  /// One mote: position fractions of the view, speed, phase and colour pick.
  struct Mote {
    double x = 0;    ///< x fraction (0–1).
    double y = 0;    ///< y fraction (0–1).
    double s = 1;    ///< Speed (0.6–1.4).
    double phi = 0;  ///< Phase (0–2π).
    int pick = 0;    ///< Colour pick (0 or 1).
  };

  explicit AmbientParticles(std::string name = "AmbientParticles");

  const ArtView* game = nullptr;  ///< Camera and view size (null: nothing drawn).
  int biome = 0;                  ///< The classic world.
  int amount = MOTES;             ///< Motes drawn (at most MOTES).

  /// Lays the motes out from seed 23 + biome (on entry; again only when asked).
  void layout();
  /// The motes laid out.
  const std::array<Mote, MOTES>& motes() const { return _motes; }
  /// Advances the time; redraws at 30 Hz (more than 16 motes) or 15 Hz.
  void step(double dt);
  /// The time (s).
  double time() const { return _time; }

  void enter_tree() override;
  void process(double dt) override { step(dt); }
  void draw() override;

 private:
  std::array<Mote, MOTES> _motes{};
  bool _laid = false;
  double _time = 0;
  double _clock = 0;
};

}  // namespace tumblo
