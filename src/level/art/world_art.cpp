/*
 * Draws the backdrop of a classic level: a translucent skyline tile chosen by world, and an
 * animated strip of liquid or gears along the bottom. make_far() and make_pit() build the two
 * nodes from the level record. Far paints its tile with one of five scene functions that share a
 * few shapes. Pit advances its time in step(), which also remembers the camera x and asks for the
 * redraw; draw() takes its window from that remembered x through span(), not from the camera
 * itself.
 */
#include "src/level/art/world_art.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "src/level/art/art_view.hpp"

namespace tumblo::WorldArt {

namespace {

using engine::Color;
using engine::Rect2;
using engine::Vec2;

constexpr double PI = std::numbers::pi;

/// One liquid of the pit band.
struct Liquid {
  // The body blends from light at the wave line to deep at the bottom; crest colours the wave's
  // outline and the bubbles. The amplitude is in px, and speed scales the time for waves and
  // bubbles alike.
  Color light, deep, crest;
  double amplitude, speed;
};

// Indexed by world; world 1 is the gear trench and never reads its row.
const std::array<Liquid, 5> LIQUIDS = {{
    {Color(0.42, 0.72, 0.86, 0.85), Color(0.24, 0.45, 0.66, 0.95), Color(0.9, 1, 1, 0.75), 5, 0.9},
    {Color(0.42, 0.72, 0.86, 0.85), Color(0.24, 0.45, 0.66, 0.95), Color(0.9, 1, 1, 0.75), 5, 0.9},
    {Color(0.5, 0.38, 0.78, 0.8), Color(0.22, 0.14, 0.4, 0.95), Color(0.7, 0.95, 1, 0.55), 7, 0.6},
    {Color(1, 0.52, 0.12, 0.98), Color(0.7, 0.12, 0.06, 1), Color(1, 0.92, 0.45, 0.95), 6, 1.3},
    {Color(0.92, 0.48, 0.74, 0.88), Color(0.52, 0.24, 0.52, 0.96), Color(1, 0.92, 0.98, 0.8), 5,
     0.8},
}};

Color alpha(Color c, double a) {
  return Color(c.r, c.g, c.b, a);
}

void hills(engine::CanvasItem& ci, double base, double amp, const Color& col, double k) {
  std::vector<Vec2> pts;
  pts.reserve(35);
  pts.emplace_back(0, FAR_BOTTOM);
  for (int i = 0; i <= 32; ++i) {
    double x = 50.0 * i;
    pts.emplace_back(
        x, base - amp * (0.55 + 0.45 * std::sin(0.006 * x + k) * std::sin(0.0023 * x + 2 * k)));
  }
  pts.emplace_back(FAR_TILE, FAR_BOTTOM);
  ci.draw_colored_polygon(pts, col);
}

void gear(engine::CanvasItem& ci, Vec2 c, double r, int teeth, const Color& col) {
  for (int j = 0; j < teeth; ++j) {
    Vec2 u = Vec2(1, 0).rotated(2 * PI * j / teeth);
    Vec2 n(-u.y, u.x);
    const Vec2 q[4] = {c + u * (0.9 * r) - n * (0.16 * r), c + u * (1.18 * r) - n * (0.112 * r),
                       c + u * (1.18 * r) + n * (0.112 * r), c + u * (0.9 * r) + n * (0.16 * r)};
    ci.draw_colored_polygon(q, col);
  }
  // Half the stroke is 0.28 r, so the ring reaches out to 0.9 r, where the teeth begin, and in to
  // 0.34 r, where the 0.36 r spokes just overlap it. Changing one factor alone opens a gap.
  ci.draw_circle(c, 0.62 * r, col, false, 0.56 * r);
  for (int j = 0; j < 4; ++j)
    ci.draw_line(c, c + Vec2(1, 0).rotated(0.4 + j * PI / 2) * (0.36 * r), col, 0.12 * r);
}

void upper_ring(engine::CanvasItem& ci, Vec2 c, double r, double width, const Color& col) {
  // y grows downwards, so the angles from PI to 2 PI trace the half above the centre.
  ci.draw_arc(c, r, PI, 2 * PI, 24, col, width);
}

void draw_ruins(engine::CanvasItem& ci) {
  ci.draw_circle(Vec2(1180, 120), 92, Color(1, 0.98, 0.86, 0.1));
  ci.draw_circle(Vec2(1180, 120), 62, Color(1, 0.98, 0.86, 0.55));
  ci.draw_circle(Vec2(1160, 108), 10, Color(0.86, 0.88, 0.8, 0.35));
  ci.draw_circle(Vec2(1200, 140), 7, Color(0.86, 0.88, 0.8, 0.3));
  const Color stone(0.4, 0.48, 0.66, 0.42);
  constexpr std::array<std::array<double, 3>, 4> ARCHES = {
      {{180, 360, 1}, {640, 330, 1.25}, {1040, 380, 0.85}, {1420, 350, 1.1}}};
  for (const auto& [x, y, s] : ARCHES) {
    ci.draw_rect(Rect2(x - 70 * s, y - 120 * s, 26 * s, 220 * s), stone);
    ci.draw_rect(Rect2(x + 44 * s, y - 120 * s, 26 * s, 220 * s), stone);
    // The stroke covers 57 s ± 13 s, that is 44 s to 70 s from the centre, the same span as each
    // pillar, so the curve lands flush on both pillar tops.
    upper_ring(ci, Vec2(x, y - 120 * s), 57 * s, 26 * s, stone);
    ci.draw_rect(Rect2(x - 80 * s, y - 196 * s, 60 * s, 14 * s), stone);
  }
  hills(ci, 560, 70, Color(0.36, 0.52, 0.58, 0.45), 1.7);
}

void draw_clockwork(engine::CanvasItem& ci) {
  for (int x = 0; x <= 1440; x += 160)
    ci.draw_line(Vec2(x, 0), Vec2(x + 40, 330), Color(0.45, 0.3, 0.18, 0.18), 3);
  const Color far(0.55, 0.36, 0.16, 0.36), near(0.5, 0.32, 0.14, 0.4);
  gear(ci, Vec2(260, 260), 150, 14, far);
  gear(ci, Vec2(520, 430), 90, 10, near);
  gear(ci, Vec2(1300, 220), 120, 12, far);
  gear(ci, Vec2(1480, 420), 70, 9, near);
  const Color tower(0.46, 0.3, 0.16, 0.42);
  ci.draw_rect(Rect2(820, 120, 150, FAR_BOTTOM - 120), tower);
  const Vec2 roof[3] = {Vec2(800, 120), Vec2(895, 20), Vec2(990, 120)};
  ci.draw_colored_polygon(roof, tower);
  ci.draw_circle(Vec2(895, 210), 56, Color(1, 0.88, 0.55, 0.4));
  ci.draw_circle(Vec2(895, 210), 56, tower, false, 8);
  ci.draw_line(Vec2(895, 210), Vec2(895, 170), tower, 6);
  ci.draw_line(Vec2(895, 210), Vec2(925, 222), tower, 5);
  hills(ci, 600, 40, Color(0.48, 0.3, 0.14, 0.4), 0.9);
}

void draw_catacombs(engine::CanvasItem& ci) {
  ci.draw_circle(Vec2(300, 150), 40, Color(0.8, 0.95, 1, 0.3));
  constexpr std::array<std::array<double, 2>, 5> CRYPTS = {
      {{120, 300}, {420, 250}, {760, 320}, {1080, 230}, {1380, 290}}};
  const Color crypt(0.26, 0.18, 0.45, 0.42);
  for (const auto& [x, top] : CRYPTS) {
    ci.draw_rect(Rect2(x - 40, top, 80, FAR_BOTTOM - top), crypt);
    const Vec2 roof[3] = {Vec2(x - 52, top), Vec2(x, top - 120), Vec2(x + 52, top)};
    ci.draw_colored_polygon(roof, crypt);
    ci.draw_circle(Vec2(x, top + 60), 14, Color(0.62, 0.95, 1, 0.35));
  }
  const Color stone(0.3, 0.22, 0.48, 0.45);
  for (int i = 0; i < 14; ++i) {
    // The last slab starts at 30 + 115 * 13 = 1525 and ends at 1561, still inside the 1600 px
    // tile.
    double x = 30 + 115.0 * i, y = 560 + art_wrap(37.0 * i, 40);
    ci.draw_rect(Rect2(x, y, 36, 60), stone);
    // A stroke twice as wide as the radius fills the half disc: it reaches 18 px from the centre,
    // half of the slab's 36 px.
    ci.draw_arc(Vec2(x + 18, y), 9, PI, 2 * PI, 12, stone, 18);
  }
  for (double y : {470.0, 530.0, 590.0})
    ci.draw_rect(Rect2(0, y, FAR_TILE, 34), Color(0.62, 0.86, 1, 0.07));
}

void draw_lava(engine::CanvasItem& ci) {
  constexpr std::array<std::array<double, 3>, 3> VOLCANOES = {
      {{300, 190, 1.2}, {980, 240, 0.9}, {1440, 170, 1.3}}};
  for (const auto& [x, top, s] : VOLCANOES) {
    const Vec2 cone[4] = {Vec2(x - 330 * s, FAR_BOTTOM), Vec2(x - 46 * s, top),
                          Vec2(x + 46 * s, top), Vec2(x + 330 * s, FAR_BOTTOM)};
    ci.draw_colored_polygon(cone, Color(0.3, 0.08, 0.1, 0.48));
    ci.draw_circle(Vec2(x, top + 4), 48 * s, Color(1, 0.45, 0.1, 0.2));
    const Vec2 flow[4] = {Vec2(x - 40 * s, top + 2), Vec2(x + 40 * s, top + 2),
                          Vec2(x + 16 * s, top + 160 * s), Vec2(x - 10 * s, top + 120 * s)};
    ci.draw_colored_polygon(flow, Color(1, 0.42, 0.08, 0.42));
    // Each puff sits 46 px higher and is 14 px larger in radius than the one before; of these
    // steps only the sideways drift scales with s.
    for (int j = 0; j < 4; ++j)
      ci.draw_circle(Vec2(x + 22 * j * s - 30 * s, top - 40 - 46 * j), 30 + 14 * j,
                     Color(0.35, 0.18, 0.2, 0.16));
  }
  hills(ci, 640, 50, Color(0.36, 0.08, 0.08, 0.45), 2.4);
}

void draw_castle(engine::CanvasItem& ci) {
  const Color wall(0.55, 0.3, 0.55, 0.38);
  // k picks the cloud, at (150, 160) or (1400, 120), and j its four overlapping puffs.
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 4; ++j)
      ci.draw_circle(Vec2((k ? 1400 : 150) + 40 * j, (k ? 120 : 160) + 12 * (j % 2)), 34,
                     Color(1, 0.92, 0.97, 0.3));
  ci.draw_rect(Rect2(500, 360, 620, 340), wall);
  for (int j = 0; j < 12; ++j) ci.draw_rect(Rect2(500 + 52 * j, 340, 30, 24), wall);
  constexpr std::array<std::array<double, 3>, 4> TOWERS = {
      {{460, 200, 70}, {700, 140, 80}, {920, 170, 76}, {1160, 220, 66}}};
  for (const auto& [x, top, w] : TOWERS) {
    ci.draw_rect(Rect2(x - w / 2, top, w, FAR_BOTTOM - top), wall);
    const Vec2 roof[3] = {Vec2(x - w / 2 - 10, top), Vec2(x, top - 110), Vec2(x + w / 2 + 10, top)};
    ci.draw_colored_polygon(roof, Color(0.75, 0.32, 0.55, 0.42));
    ci.draw_line(Vec2(x, top - 110), Vec2(x, top - 150), wall, 3);
    const Vec2 pennant[3] = {Vec2(x, top - 150), Vec2(x + 34, top - 140), Vec2(x, top - 128)};
    ci.draw_colored_polygon(pennant, Color(1, 0.78, 0.36, 0.55));
    ci.draw_circle(Vec2(x, top + 50), 10, Color(1, 0.86, 0.5, 0.4));
  }
  hills(ci, 620, 40, Color(0.58, 0.32, 0.55, 0.36), 1.1);
}

}  // namespace

void Far::draw() {
  // An out-of-range world gets the nearest scene, so default stands for world 4.
  switch (std::clamp(world, 0, 4)) {
    case 0:
      draw_ruins(*this);
      break;
    case 1:
      draw_clockwork(*this);
      break;
    case 2:
      draw_catacombs(*this);
      break;
    case 3:
      draw_lava(*this);
      break;
    default:
      draw_castle(*this);
      break;
  }
}

void Pit::step(double dt) {
  // A hidden or paused band returns before the time moves, so its waves go on from the same phase
  // afterwards.
  if (!is_visible_in_tree() || (game && game->is_paused())) return;
  // With animated off neither counter advances, which leaves camera travel as the trigger for a
  // redraw.
  if (animated) {
    _time += dt;
    _clock += dt;
  }
  const double c = game && game->camera ? game->camera->position.x : 0;
  // _drawn_x starts at -99999, so the first step at an ordinary camera position redraws at once.
  // TRAVEL must stay well below HALF_WINDOW: with 150 against 600 px, a band waiting for its
  // redraw still covers 450 px on either side of the camera.
  if (_clock >= PERIOD || std::abs(c - _drawn_x) > TRAVEL) {
    _clock = 0;
    _drawn_x = c;
    queue_redraw();
  }
}

// The window is cut 200 px beyond either end of the level: with a width of 4000, a camera at 2000
// gives 1400 to 2600, and one at 0 gives -200 to 600. Before the first step the right end is
// -99399, left of -200, so draw() paints nothing.
std::pair<double, double> Pit::span() const {
  return {std::max(-200.0, _drawn_x - HALF_WINDOW), std::min(width + 200, _drawn_x + HALF_WINDOW)};
}

void Pit::draw() {
  const auto [x0, x1] = span();
  if (x1 <= x0) return;
  if (std::clamp(world, 0, 4) == 1)
    _draw_trench(x0, x1);
  else
    _draw_liquid(x0, x1);
}

void Pit::_draw_liquid(double x0, double x1) {
  const Liquid& q = LIQUIDS[static_cast<size_t>(std::clamp(world, 0, 4))];
  const double A = q.amplitude, v = q.speed, t = _time;
  std::vector<Vec2> surface;
  // The two waves travel in opposite directions and together stay within 1.6 A of BAND_Y, which is
  // 11.2 px for an amplitude of 7.
  for (double x = x0; x <= x1; x += 24)
    surface.emplace_back(
        x, BAND_Y + A * std::sin(0.03 * x + 2 * v * t) + 0.6 * A * std::sin(0.011 * x - v * t));
  std::vector<Vec2> pts = surface;
  std::vector<Color> cols(surface.size(), q.light);
  // Adding the bottom edge from right to left closes the outline without crossing it. The colours
  // must be pushed in the same order as the points.
  for (size_t i = surface.size(); i-- > 0;) {
    pts.emplace_back(surface[i].x, BAND_Y + PIT_DEPTH);
    cols.push_back(q.deep);
  }
  // A window narrower than 24 px yields a single sample, too few for a polygon or a line.
  if (surface.size() >= 2) {
    draw_polygon(pts, cols);
    draw_polyline(surface, q.crest, 3, true);
  }
  draw_rect(Rect2(x0, BAND_Y - 26, x1 - x0, 26), alpha(q.light, 0.12));
  const int bubbles = static_cast<int>(std::floor((x1 - x0) / 140));
  for (int i = 0; i < bubbles; ++i) {
    double x = x0 + art_wrap(139.0 * i + 20 * v * t, x1 - x0);
    // As h goes from 0 to 1 the bubble rises from y 708 to 668, grows from 3 to 6 px and fades
    // out, so it is invisible when it jumps back to the bottom. The 0.37 offset staggers the
    // bubbles.
    double h = art_wrap(v * t + 0.37 * i, 1);
    draw_circle(Vec2(x, 668 + 40 * (1 - h)), 3 + 3 * h, alpha(q.crest, 0.5 * (1 - h)));
  }
}

void Pit::_draw_trench(double x0, double x1) {
  draw_rect(Rect2(x0, BAND_Y, x1 - x0, PIT_DEPTH), Color(0.24, 0.16, 0.12, 0.96));
  const double t = _time;
  // Starting on a multiple of 120 ties the gears to the level and not to the window; x0 = -200
  // gives -240. Otherwise they would shift with each redraw for a moved camera.
  for (double x = 120 * std::floor(x0 / 120); x < x1; x += 120) {
    const Vec2 c(x + 60, 696);
    // x is an exact multiple of 120, so the parity alternates and neighbours turn in opposite
    // directions. Comparing with 0 also works left of the origin, where an odd cell leaves -1.
    const bool even = static_cast<long long>(x / 120) % 2 == 0;
    const double turn = even ? 1.2 * t : -1.2 * t;
    for (int k = 0; k < 10; ++k) {
      Vec2 u = Vec2(1, 0).rotated(turn + k * 2 * PI / 10);
      draw_line(c + u * 30, c + u * 46, Color(0.62, 0.42, 0.2, 1), 10);
    }
    // Drawn after the teeth, because the 32 px disc has to cover their inner ends at 30 px.
    draw_circle(c, 32, Color(0.5, 0.34, 0.18, 1));
    draw_circle(c, 10, Color(0.2, 0.13, 0.1, 1));
  }
  for (double s = 40 * std::floor(x0 / 40); s < x1; s += 40) {
    const Vec2 stripe[4] = {Vec2(s, 648), Vec2(s + 20, 648), Vec2(s + 32, 660), Vec2(s + 12, 660)};
    draw_colored_polygon(stripe, Color(1, 0.78, 0.25, 0.95));
  }
  draw_rect(Rect2(x0, 648, x1 - x0, 12), Color(0.15, 0.1, 0.08, 0.35));
}

std::unique_ptr<engine::ParallaxLayer> make_far(const LevelData& level) {
  auto layer = std::make_unique<engine::ParallaxLayer>("FarSkyline");
  layer->motion_scale = Vec2(0.3, 0.9);
  layer->repeat_width = FAR_TILE;
  layer->z_index = -8;
  auto far = std::make_unique<Far>("Far");
  // Anything but an object with a "world" key counts as world 0.
  far->world =
      std::clamp(level.is_object() && level.contains("world") ? level_world(level) : 0, 0, 4);
  layer->add_child(std::move(far));
  return layer;
}

std::unique_ptr<Pit> make_pit(const LevelData& level, const ArtView* game) {
  auto pit = std::make_unique<Pit>("PitBand");
  pit->z_index = -1;
  pit->world =
      std::clamp(level.is_object() && level.contains("world") ? level_world(level) : 0, 0, 4);
  pit->width = level.is_object() ? level_width(level, 4000) : 4000;
  // The view is borrowed, not owned: it must outlive the pit's last step(), which reads its pause
  // state and camera.
  pit->game = game;
  return pit;
}

}  // namespace tumblo::WorldArt
