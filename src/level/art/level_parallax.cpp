/*
 * Draws evenly spread props for a classic level on a layer that moves more slowly than the camera.
 * LevelParallax sets the scroll factor and creates one Drawer on entry, handing it the level and
 * the view. The Drawer keeps the clock, and each draw derives every prop's place and sway from its
 * index and the time. The camera position stored by draw() is what step() later compares against
 * to notice a jump, so the two must use the same coordinates.
 */
#include "src/level/art/level_parallax.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "src/level/art/art_view.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Rect2;
using engine::Vec2;

const Color LANTERN = Color::hex("ffd27a");

Color alpha(Color c, double a) {
  return Color(c.r, c.g, c.b, a);
}

// Draws the teeth as short radial lines at equal angles. from and to are fractions of r: with r
// 22, 0.8 and 1.2 run from 17.6 to 26.4 px, so the inner ends lie under a disc of radius r drawn
// afterwards.
void gear_teeth(engine::CanvasItem& ci, Vec2 c, double r, double turn, int teeth, double from,
                double to, double width, const Color& col) {
  for (int k = 0; k < teeth; ++k) {
    Vec2 u = Vec2(1, 0).rotated(turn + k * 2 * std::numbers::pi / teeth);
    ci.draw_line(c + u * (from * r), c + u * (to * r), col, width);
  }
}

}  // namespace

LevelParallax::Drawer::Drawer(LevelData l) : engine::Node2D("Drawer"), level(std::move(l)) {}

double LevelParallax::Drawer::_view_x() const {
  // Converts the view centre to the layer's scale, so it can be compared with prop x: a camera
  // centre at 1000 gives 820. Without a camera the result is 0.
  return game && game->camera ? game->camera->view_center(game->size).x * MOTION_X : 0;
}

void LevelParallax::Drawer::step(double dt) {
  _time += dt;
  _clock += dt;
  if (_clock >= 1.0 / 20) {
    _clock = 0;
    queue_redraw();
  }
  // A jump of the camera (a respawn) brings the drawn props along at once.
  if (std::abs(_view_x() - _drawn_x) > CULL / 2) queue_redraw();
}

int LevelParallax::prop_count(double width) {
  // A width of 4200 gives 10 + 2 = 12 props, the last of them beyond the level's end.
  return static_cast<int>(std::floor(width / SPACING)) + 2;
}

void LevelParallax::Drawer::draw() {
  if (!level.is_object() || level.empty()) return;
  // Worlds outside 0 to 4 take the nearest end here, unlike the backdrop, which wraps them.
  const int world = std::clamp(level_world(level), 0, 4);
  const int n = prop_count(level_width(level));
  const double t = _time;
  // While swaying it redraws 20 times a second, so only the props near the view are drawn; a
  // still layer draws the whole level once.
  double lo = -1e300, hi = 1e300;
  // Recorded even when nothing is culled, because step() measures camera jumps from this value.
  _drawn_x = _view_x();
  if (is_processing() && game && game->camera) {
    lo = _drawn_x - CULL;
    hi = _drawn_x + CULL;
  }
  for (int i = 0; i < n; ++i) {
    // The wrapped term shifts each prop by 0 to 119 px so the row looks uneven, yet it is the same
    // on every draw: prop 2 stands at 160 + 840 + 74 = 1074.
    const double x = 160 + SPACING * i + art_wrap(97.0 * i, 120);
    // Skipping leaves i untouched, so a prop keeps its shape variant and sway phase as others
    // enter or leave the drawn span.
    if (x < lo || x > hi) continue;
    // Adding i offsets the phase by one radian per prop, which stops neighbours from swinging in
    // step.
    const double s = 4 * std::sin(1.2 * t + i);
    switch (world) {
      case 0: {
        Vec2 a(x + s, 200 + 30 * (i % 3));
        draw_line(Vec2(a.x, -200), Vec2(a.x, a.y - 12), Color(0.45, 0.4, 0.55, 0.35), 2);
        double q = 0.5 + 0.5 * std::sin(2 * t + i);
        draw_circle(a, 26, alpha(LANTERN, 0.08 + 0.06 * q));
        draw_rect(Rect2(a.x - 8, a.y - 11, 16, 22), alpha(LANTERN, 0.38));
        Color trim(0.35, 0.3, 0.5, 0.32);
        draw_rect(Rect2(a.x - 10, a.y - 14, 20, 5), trim);
        draw_rect(Rect2(a.x - 10, a.y + 10, 20, 5), trim);
        break;
      }
      case 1: {
        double L = 120 + 50 * (i % 3);
        Color link(0.55, 0.45, 0.35, 0.35);
        // Links sit 14 px apart from the layer's top: L 120 gives 8 of them, at 0 to 98, ending
        // above the gear centred at 144.
        for (int k = 0; k < static_cast<int>(L / 14); ++k)
          draw_circle(Vec2(x, 14.0 * k), 5, link, false, 2);
        Vec2 c(x, L + 24);
        Color body(0.85, 0.65, 0.3, 0.35);
        gear_teeth(*this, c, 22, (i % 2 == 0 ? 0.6 : -0.8) * t, 8, 0.8, 1.2, 7, body);
        draw_circle(c, 22, body);
        draw_circle(c, 22 * 0.35, Color(0.4, 0.3, 0.25, 0.4));
        break;
      }
      case 2: {
        Vec2 a(x, 210 + 40 * (i % 2));
        double q = 0.5 + 0.5 * std::sin(1.6 * t + i);
        draw_circle(a - Vec2(0, 20), 34, Color(0.7, 0.45, 1, 0.07 + 0.05 * q));
        // Three shards stand at -13, 0 and +13 px, with heights 30, 46 and 30.
        for (int k = 0; k < 3; ++k) {
          double h = 30 + 16 * (k % 2);
          double cx = a.x + 13 * k - 13;
          const Vec2 shard[4] = {Vec2(cx - 7, a.y), Vec2(cx, a.y - h), Vec2(cx + 7, a.y),
                                 Vec2(cx, a.y + 6)};
          draw_colored_polygon(shard, Color(0.75, 0.55, 1, 0.45));
        }
        break;
      }
      case 3: {
        double L = 100 + 40 * (i % 3);
        Vec2 top(x + s, 0);
        Vec2 c(top.x, L + 16);
        draw_line(top, Vec2(top.x, L + 6), Color(0.3, 0.2, 0.2, 0.4), 3);
        double q = 0.5 + 0.5 * std::sin(3 * t + i);
        draw_circle(c, 22, Color(1, 0.45, 0.1, 0.1 + 0.08 * q));
        draw_rect(Rect2(c.x - 12, c.y - 10, 24, 20), Color(0.3, 0.22, 0.22, 0.5));
        draw_circle(c, 6, Color(1, 0.6, 0.2, 0.7));
        break;
      }
      default: {
        Vec2 a(x + s / 2, 120 + 24 * (i % 2));
        draw_line(a - Vec2(18, 0), a + Vec2(18, 0), Color(0.5, 0.35, 0.5, 0.5), 3);
        // Moves only the two lower corners; the upper edge and the middle notch stay fixed to the
        // rod, so the cloth seems to swing.
        double w = 3 * std::sin(2 * t + i);
        const Vec2 cloth[5] = {a + Vec2(-14, 2), a + Vec2(14, 2), a + Vec2(14 + w, 50),
                               a + Vec2(0, 40), a + Vec2(-14 + w, 50)};
        draw_colored_polygon(
            cloth, i % 2 == 0 ? Color(0.85, 0.35, 0.55, 0.45) : Color(0.55, 0.4, 0.85, 0.45));
        draw_circle(a + Vec2(0, 18), 5, Color(1, 0.85, 0.35, 0.6));
        break;
      }
    }
  }
}

LevelParallax::LevelParallax(LevelData l, std::string name)
    : engine::ParallaxLayer(std::move(name)), level(std::move(l)) {
  motion_scale = Vec2(MOTION_X, 1);
  z_index = -5;
}

void LevelParallax::enter_tree() {
  engine::ParallaxLayer::enter_tree();
  // Entering the tree again keeps the existing drawer. level and game are copied only when it is
  // created, so later changes to these fields on the layer do not reach it.
  if (!art) {
    art = add_child(std::make_unique<Drawer>(level));
    art->game = game;
  }
}

}  // namespace tumblo
