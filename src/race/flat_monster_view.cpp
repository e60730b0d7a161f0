/*
 * Draws a winged ball with eyes and a fang into a fixed square off-screen view. setup picks the
 * world's colour, builds the figure once and requests the first picture; pose then feeds it the
 * clock, wakefulness and direction. As automatic updates are off, pose has to be followed by
 * render_once or another render request before the change shows.
 */
#include "src/race/flat_monster_view.hpp"

#include <array>
#include <cmath>

#include "engine/canvas/node2d.hpp"

namespace tumblo {

namespace {
// Body colours by world.
constexpr const char* BODY[5] = {"7b5ea7", "c0603a", "3f7fb0", "8a3b2f", "b0507e"};
}  // namespace

class FlatMonsterView::Figure : public engine::Node2D {
 public:
  using engine::Node2D::Node2D;
  int world = 0;
  double t = 0;
  bool awake = false;
  double facing = 1;

  void draw() override {
    using engine::Color;
    using engine::Vec2;
    const Color body = Color::hex(BODY[world]);
    // Awake wings beat faster and wider: the sine runs at 14 rather than 4 radians per second,
    // with a swing of 0.5 instead of 0.2.
    const double flap = std::sin(t * (awake ? 14 : 4)) * (awake ? 0.5 : 0.2);
    for (double side : {-1.0, 1.0}) {
      const std::array<Vec2, 3> wing = {Vec2(side * 22, -6), Vec2(side * 70, -30 - 30 * flap),
                                        Vec2(side * 58, 18 - 20 * flap)};
      draw_colored_polygon(wing, body.darkened(0.25));
    }
    draw_circle(Vec2(0, 0), 42, body);
    draw_circle(Vec2(-10, -12), 24, body.lightened(0.15));
    const double eye = facing * 12;
    draw_circle(Vec2(eye - 12, -6), 10, Color(1, 1, 1, 1));
    draw_circle(Vec2(eye + 12, -6), 10, Color(1, 1, 1, 1));
    const Color pupil = awake ? Color::hex("d2202a") : Color::hex("263b4b");
    // Pupils move 3 px further than the eyes, so the gaze points along facing.
    draw_circle(Vec2(eye - 12 + facing * 3, -5), 4.5, pupil);
    draw_circle(Vec2(eye + 12 + facing * 3, -5), 4.5, pupil);
    const std::array<Vec2, 3> fang = {Vec2(eye - 8, 16), Vec2(eye + 8, 16), Vec2(eye, 26)};
    draw_colored_polygon(fang, Color(1, 1, 1, 1));
  }
};

FlatMonsterView::FlatMonsterView(std::string name) : MonsterView(std::move(name)) {
  transparent_bg = true;
  update_mode = UpdateMode::Disabled;
}

void FlatMonsterView::setup(int world) {
  // An out-of-range world falls back to 0 rather than the nearest end, so 7 becomes 0. The figure
  // indexes BODY with this value unchecked.
  _world = world < 0 || world > 4 ? 0 : world;
  if (!_figure) _figure = make_child<Figure>("Figure");
  _figure->world = _world;
  _figure->position = engine::Vec2(SIDE / 2.0, SIDE / 2.0);
  set_size(engine::Vec2(SIDE, SIDE));
  render_once();
}

void FlatMonsterView::pose(double t, bool awake, double facing) {
  _awake = awake;
  if (!_figure) return;
  _figure->t = t;
  _figure->awake = awake;
  _figure->facing = facing < 0 ? -1 : 1;
  _figure->queue_redraw();
}

void FlatMonsterView::render_once() {
  request_render();
  ++_requests;
}

}  // namespace tumblo
