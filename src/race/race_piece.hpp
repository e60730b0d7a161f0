#pragma once

#include <string>

#include "engine/math/rect2.hpp"

namespace tumblo {

/// What the run screen calls on its traps and encounters.
class RacePiece {
 public:
  virtual ~RacePiece() = default;
  /// Back to the starting state (every respawn).
  virtual void reset() {}
  /// A coin or star was taken (a trap keyed to it fires).
  virtual void on_collect(const std::string& kind, int index) { (void)kind, (void)index; }
  /// The record's kind ("reverse_control", "gravity_zone", "boss", …).
  virtual std::string piece_kind() const { return ""; }
  /// The piece's rectangle in the world (px).
  virtual engine::Rect2 piece_rect() const { return {}; }
  /// Sets the boss's hit points (other pieces ignore it).
  virtual void set_hp(int hp) { (void)hp; }
};

}  // namespace tumblo
