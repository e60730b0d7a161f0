#pragma once

#include <memory>

#include "engine/io/json.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/control.hpp"

namespace engine {
class Texture;
}

namespace tumblo {

/// A campaign level as a small side-view minimap: the world's sky, an optional slice of a baked
/// panorama, and the level's platforms, hazards, coins, traps, pursuers, checkpoints, spawn and
/// finish as marks scaled to fit. Draws only when asked; ignores the pointer.
class LevelPreview : public engine::Control {
 public:
  /// Inner margin of the fitted level (px).
  static constexpr double PAD = 10.0;
  /// Track length when the level names none (level units).
  static constexpr double DEFAULT_TRACK = 100.0;

  /// An empty preview.
  LevelPreview();

  engine::Json level = engine::Json::object();  ///< The level drawn; empty draws the sky only.
  int world_no = 1;                             ///< World of the style and the accent.
  bool locked = false;                          ///< A veil over a drawn level.
  std::shared_ptr<engine::Texture> bg_tex;      ///< Optional panorama behind the level.
  double bg_pos = 0.0;                          ///< Slice position in the panorama, 0..1.

  /// Stores the level, world and locked flag and asks for a redraw.
  void set_level(engine::Json record, int world, bool is_locked);
  /// The part of a tw × th picture shown in a w × h control at position `pos` (texture px).
  static engine::Rect2 slice(engine::Vec2 tex_size, engine::Vec2 view, double pos);

  void draw() override;

 private:
  engine::Color _accent() const;
};

}  // namespace tumblo
