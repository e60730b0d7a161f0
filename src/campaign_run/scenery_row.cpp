/*
 * Draws pennants across the level in the finale world and nothing elsewhere. pennants works out
 * which positions are near the camera, and draw turns each x back into its index to choose the
 * height and the colour. Both need the same level width, or the indices would be off.
 */
#include "src/campaign_run/scenery_row.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "engine/canvas/canvas_layer.hpp"
#include "src/campaign/campaign.hpp"
#include "src/campaign/world_theme.hpp"
#include "src/campaign_run/campaign_race.hpp"

namespace tumblo {

namespace {

constexpr int FINALE_WORLD = 30;
constexpr int PENNANTS = 29;
constexpr double TOP_Y = 462.0;

}  // namespace

SceneryRow::SceneryRow() : Node2D("SceneryRow") {
  z_index = -2;
}

std::vector<double> SceneryRow::pennants(double camera_x) const {
  std::vector<double> out;
  if (!game || !profile || profile->world_number != FINALE_WORLD) return out;
  const double width = level_width(game->current);
  // Each pennant stands in the middle of an equal share of the width: at 2900 px they are at 50,
  // 150, 250 and so on.
  for (int i = 0; i < PENNANTS; ++i) {
    const double x = (i + 0.5) * width / PENNANTS;
    if (std::abs(x - camera_x) <= VIEW_REACH) out.push_back(x);
  }
  return out;
}

void SceneryRow::process(double) {
  queue_redraw();
}

void SceneryRow::draw() {
  if (!game || !game->world_camera) return;
  const Campaign* c = game->campaign();
  const double width = level_width(game->current);
  for (double x : pennants(game->world_camera->position.x)) {
    // Inverts the spacing above: x 150 at 2900 px gives 1.5 - 0.5, so index 1. Rounding absorbs
    // floating-point error.
    const int i = static_cast<int>(std::lround(x * PENNANTS / width - 0.5));
    const double y = TOP_Y + 18 * std::sin(0.8 * i);
    draw_line(engine::Vec2(x, y + 12), engine::Vec2(x, y + 78), stone.with_alpha(0.68), 2);
    engine::Color flag(1, 1, 1, 1);
    if (c && i < static_cast<int>(c->worlds().size()))
      flag = engine::Color::hex(c->worlds()[static_cast<size_t>(i)].accent, flag);
    const std::array<engine::Vec2, 5> p = {engine::Vec2(x - 9, y), engine::Vec2(x + 9, y),
                                           engine::Vec2(x + 9, y + 20), engine::Vec2(x, y + 25),
                                           engine::Vec2(x - 9, y + 20)};
    draw_colored_polygon(p, flag);
    draw_arc(engine::Vec2(x, y + 9), 4, 0, 6.2832, 12, stone, 1.5);
  }
}

}  // namespace tumblo
