#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/canvas/canvas_item.hpp"
#include "engine/render/texture.hpp"
#include "src/world_art/feedback_event.hpp"
#include "src/race/race_game.hpp"

namespace tumblo {

/// The feedback stamps: puffs, glints and rings appended to a run's particle list for its
/// moments, and drawn from one atlas picture.
class Feedback {
 public:
  /// Stamp shapes, the atlas cells 0-2 (cell 3 is the opening ring).
  enum Shape { PUFF = 0, GLINT = 1, RING = 2 };
  /// Atlas cell side (px).
  static constexpr int CELL = 64;
  /// Tint of each event's stamps.
  static constexpr std::array<const char*, 7> COLORS = {"fff1dc", "ffecd1", "ffd16e", "ffe28a",
                                                        "a8efd0", "f6c6a6", "ffe49f"};
  /// Stamps per event by feedback level 0, 1, 2.
  static constexpr std::array<std::array<int, 3>, 7> COUNTS = {
      {{1, 2, 3}, {1, 3, 4}, {1, 3, 4}, {2, 4, 6}, {1, 3, 4}, {1, 2, 3}, {2, 5, 7}}};

  /// Appends the stamps of `event` at `at` to `pool`: `tier` −1 (minimal), 0, 1 or 2; at most
  /// `space` records; `motion` false under reduced motion.
  static void emit(std::vector<ParticleRecord>& pool, engine::Vec2 at, FeedbackEvent event,
                   int tier, int space, bool motion);
  /// Paints one stamp on `canvas` (inside its draw pass).
  static void draw(engine::CanvasItem& canvas, const ParticleRecord& bit);
  /// The packaged atlas "assets/gameplay/feedback_atlas.png" (null when missing; loaded once).
  static const std::shared_ptr<engine::Texture>& atlas();
  /// The drawn half-size and atlas cell of a stamp now.
  static std::pair<double, int> size_and_cell(const ParticleRecord& bit);
  /// The drawn alpha of a stamp now.
  static double alpha(const ParticleRecord& bit);
};

}  // namespace tumblo
