/*
 * Draws a flat cartoon animal into an off-screen view. setup creates the Figure child once and
 * sizes the view through resize, pose copies the animation values into the figure, and the
 * figure's draw turns them into shapes. Automatic updates are switched off, so a new picture needs
 * request_render: resize asks for it itself, while pose only marks the figure for redrawing and
 * leaves the request to the caller.
 */
#include "src/race/flat_hero_view.hpp"

#include <array>
#include <cmath>

#include "engine/canvas/node2d.hpp"
#include "engine/math/color.hpp"

namespace tumblo {

namespace {

// Body colours by skin id modulo the table (fur, belly).
constexpr uint32_t FUR[] = {0xf2a65aff, 0x8d8d99ff, 0x3b3b45ff, 0xf7f0e6ff, 0xc98850ff, 0xe06c4cff};

engine::Color rgba(uint32_t v) {
  // Bytes run red, green, blue, alpha from the top: 0xf2a65aff gives red 0xf2 = 242, or about
  // 0.95.
  return engine::Color((v >> 24 & 255) / 255.0, (v >> 16 & 255) / 255.0, (v >> 8 & 255) / 255.0,
                       (v & 255) / 255.0);
}

}  // namespace

// The drawn animal, in view pixels: the feet at the bottom centre, 192 px reference width.
class FlatHeroView::Figure : public engine::Node2D {
 public:
  using engine::Node2D::Node2D;
  int skin = 0;
  double t = 0, squash = 0, facing = 1;
  std::string state = "idle";
  void draw() override {
    using engine::Color;
    using engine::Vec2;
    // The cast to unsigned keeps the index inside the table for negative ids too.
    engine::Color fur = rgba(FUR[static_cast<unsigned>(skin) % std::size(FUR)]);
    engine::Color belly(1.0, 0.95, 0.86, 1);
    engine::Color dark(0.16, 0.12, 0.12, 1);
    // Squash trades height for width: 1 gives 1.25 wide and 0.75 tall, and a negative value
    // stretches the body upwards.
    double sx = 1 + 0.25 * squash, sy = 1 - 0.25 * squash;
    // The absolute value makes two hops per sine period and keeps the feet from dipping below
    // their resting height.
    double bob = state == "run" ? std::abs(std::sin(t * 14)) * 6 : 0;
    Vec2 feet(0, -4 - bob);
    // Feet and tail.
    draw_circle(feet + Vec2(-18, 0), 11, dark);
    draw_circle(feet + Vec2(18, 0), 11, dark);
    // Negated facing puts the tail behind the body, opposite to the shifted face.
    draw_line(feet + Vec2(-facing * 40, -40 * sy), feet + Vec2(-facing * 70, -90 * sy), fur, 10);
    // Body, belly, head, ears, eyes.
    Vec2 body = feet + Vec2(0, -58 * sy);
    draw_ellipse(body, 46 * sx, 52 * sy, fur);
    draw_ellipse(body + Vec2(facing * 6, 8), 28 * sx, 34 * sy, belly);
    Vec2 head = feet + Vec2(facing * 8, -138 * sy);
    const Vec2 left_ear[] = {head + Vec2(-40, -14), head + Vec2(-30, -62), head + Vec2(-6, -34)};
    const Vec2 right_ear[] = {head + Vec2(40, -14), head + Vec2(30, -62), head + Vec2(6, -34)};
    draw_colored_polygon(left_ear, fur);
    draw_colored_polygon(right_ear, fur);
    draw_ellipse(head, 48 * sx, 42 * sy, fur);
    bool closed = state == "death" || state == "tumble";
    for (double side : {-1.0, 1.0}) {
      Vec2 eye = head + Vec2(side * 17 + facing * 6, -4);
      if (closed)
        draw_line(eye + Vec2(-7, 0), eye + Vec2(7, 0), dark, 4);
      else
        draw_circle(eye, 6, dark);
    }
    draw_circle(head + Vec2(facing * 6, 12), 5, Color(0.93, 0.45, 0.55, 1));
  }

 private:
  void draw_ellipse(engine::Vec2 c, double rx, double ry, engine::Color col) {
    std::array<engine::Vec2, 24> pts;
    for (int i = 0; i < 24; ++i) {
      double a = i * 6.283185307179586 / 24;
      pts[i] = c + engine::Vec2(std::cos(a) * rx, std::sin(a) * ry);
    }
    draw_colored_polygon(pts, col);
  }
};

FlatHeroView::FlatHeroView(std::string name) : HeroView(std::move(name)) {
  transparent_bg = true;
  update_mode = UpdateMode::Disabled;
}

void FlatHeroView::setup(int skin_id, const engine::Json& outfit, int resolution) {
  (void)outfit;
  _skin_id = skin_id;
  // A later setup reuses the figure, so changing skin adds no second child. The skin is set before
  // resize, which requests the render.
  if (!_figure) _figure = make_child<Figure>("Figure");
  _figure->skin = skin_id;
  resize(resolution);
}

void FlatHeroView::pose(double t, std::string_view state, double squash, double facing,
                        double delta) {
  (void)delta;
  _state = std::string(state);
  // Before setup there is no figure, so just the state text is kept.
  if (!_figure) return;
  _figure->t = t;
  _figure->state = _state;
  _figure->squash = squash;
  _figure->facing = facing < 0 ? -1 : 1;
  _figure->queue_redraw();
}

void FlatHeroView::resize(int width) {
  if (width < 1) width = 1;
  // Rounded to the nearest pixel: a width of 102 gives 127.5 and so 128.
  int height = static_cast<int>(std::lround(1.25 * width));
  set_size(engine::Vec2(width, height));
  if (_figure) {
    // Figure coordinates assume a 192 px width, so a 96 px view scales them by 0.5 and the feet
    // stay on the bottom edge.
    double k = width / 192.0;
    _figure->scale = engine::Vec2(k, k);
    _figure->position = engine::Vec2(width * 0.5, height);
    _figure->queue_redraw();
  }
  request_render();
  ++_requests;
}

}  // namespace tumblo
