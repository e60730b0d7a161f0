/*
 * Paints a page background from back to front in a single draw() call, so each later layer covers
 * the earlier ones. All geometry is derived from the control's current size and nothing is kept
 * between draws, which is why the colour setters only store a value and request a redraw. The
 * front hill's wave is written twice, in front_surface() and in the last entry of the hill table
 * in draw(). Change both together, or the flowers will no longer sit on the hill.
 */
#include "src/ui/page_backdrop.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "src/ui/theme_builder.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Vec2;
constexpr double TAU = 2 * std::numbers::pi;
constexpr double GRASS_PERIOD = 220.0;

// Smoothstep easing: flat at both ends and steepest in the middle, so 0.25 gives about 0.156 and
// 0.5 gives 0.5. Input outside 0 … 1 is clamped.
double smooth01(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

// Clips a convex polygon to an axis-aligned rectangle (Sutherland–Hodgman).
std::vector<Vec2> clip_to_rect(std::vector<Vec2> poly, const engine::Rect2& r) {
  // Cuts the polygon along one edge of the rectangle. A crossing point is computed only when one
  // end is inside and the other outside, so the two coordinates differ and the division in at_x or
  // at_y never has a zero divisor.
  auto clip = [&](auto inside, auto cross) {
    std::vector<Vec2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) out.push_back(cross(a, b));
    }
    poly = std::move(out);
  };
  const double x0 = r.position.x, y0 = r.position.y, x1 = r.end().x, y1 = r.end().y;
  auto at_x = [](double x) {
    return [x](Vec2 a, Vec2 b) { return Vec2(x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)); };
  };
  auto at_y = [](double y) {
    return [y](Vec2 a, Vec2 b) { return Vec2(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y); };
  };
  clip([x0](Vec2 p) { return p.x >= x0; }, at_x(x0));
  if (poly.size() >= 3) clip([x1](Vec2 p) { return p.x <= x1; }, at_x(x1));
  if (poly.size() >= 3) clip([y0](Vec2 p) { return p.y >= y0; }, at_y(y0));
  if (poly.size() >= 3) clip([y1](Vec2 p) { return p.y <= y1; }, at_y(y1));
  // Fewer than three points enclose no area, so such a remnant is returned as an empty list, which
  // draw() skips.
  return poly.size() >= 3 ? poly : std::vector<Vec2>{};
}

}  // namespace

PageBackdrop::PageBackdrop() : engine::Control("PageBackdrop") {
  mouse_filter = engine::MouseFilter::Ignore;
}

void PageBackdrop::set_top_color(const Color& c) {
  top_color = c;
  queue_redraw();
}
void PageBackdrop::set_bottom_color(const Color& c) {
  bottom_color = c;
  queue_redraw();
}
void PageBackdrop::set_hill_color(const Color& c) {
  hill_color = c;
  queue_redraw();
}

double PageBackdrop::front_surface(double x, double w, double h) {
  // A zero width would divide by zero below, so the hill's base height is returned instead.
  if (w <= 0) return 0.88 * h;
  return 0.88 * h - 0.04 * h * std::sin(TAU * 0.7 * x / w + 3.1) -
         0.015 * h * std::sin(TAU * 0.7 * 2.3 * x / w + 3.1);
}

// The places are fixed multiples wrapped into the available space, not random numbers, so the same
// size gives the same meadow on each redraw. At width 400, flower 5 lands at x = 486.5 − 400 =
// 86.5.
std::vector<PageBackdrop::Flower> PageBackdrop::flower_positions(double w, double h) {
  std::vector<Flower> out;
  if (w <= 0 || h <= 0) return out;
  for (int i = 0; i < FLOWER_COUNT; ++i) {
    const double x = std::fmod(97.3 * i, w);
    const double s = front_surface(x, w, h);
    // Reserves 10 px above the centre and 4 px below it. With h = 100 and the surface at 88, room
    // is −2 and the flower is dropped.
    const double room = h - s - 14;
    // Short backdrops leave no room under the hill at some places: no flower there.
    if (!(room > 0)) continue;
    // Keeps the loop number even when earlier flowers were skipped, so the remaining ones don't
    // change colour.
    out.push_back(Flower{i, Vec2(x, s + 10 + std::fmod(53.7 * i, room))});
  }
  return out;
}

void PageBackdrop::draw() {
  const double w = size().x, h = size().y;
  if (w <= 0 || h <= 0) return;
  for (int i = 0; i < 24; ++i) {
    const Color c = top_color.lerp(bottom_color, smooth01(i / 24.0));
    // Each band is 1 px taller than its share, so fractional heights leave no gaps between bands.
    draw_rect(engine::Rect2(0, h * i / 24.0, w, h / 24.0 + 1), c);
  }
  struct Cloud {
    double x, y, s;
  };
  for (const Cloud& cl : {Cloud{0.12, 0.16, 1.0}, Cloud{0.55, 0.1, 0.8}, Cloud{0.86, 0.2, 1.2}}) {
    // Puff size follows the height alone, while the cloud's x follows the width. The two outer
    // puffs (o = ±1.5) have radius 0.73 z and sit lower than the inner ones (0.91 z).
    const double z = cl.s * 0.05 * h;
    for (int k = 0; k < 4; ++k) {
      const double o = k - 1.5;
      draw_circle(Vec2(cl.x * w + o * 1.2 * z, cl.y * h + std::abs(o) * 0.25 * z),
                  z * (1 - 0.18 * std::abs(o)), Color(1, 1, 1, 0.75), true, 1, true);
    }
  }
  struct Hill {
    double base, q;
    Color color;
    double phase;
  };
  // Ordered from the farthest hill to the nearest, since each one paints over the hill before it.
  const Hill hills[3] = {{0.72, 0.9, hill_color.lerp(top_color, 0.45), 0.3},
                         {0.8, 1.3, hill_color.lerp(bottom_color, 0.25), 1.7},
                         {0.88, 0.7, hill_color.darkened(0.04), 3.1}};
  auto grass = ThemeBuilder::load_texture(GRASS);
  for (const Hill& hl : hills) {
    std::vector<Vec2> top;
    // Yields 49 points for 48 columns, because the column loop reads top[i + 1].
    for (int i = 0; i <= 48; ++i) {
      const double x = w * i / 48.0;
      top.emplace_back(x, hl.base * h - 0.04 * h * std::sin(TAU * hl.q * x / w + hl.phase) -
                              0.015 * h * std::sin(TAU * 2.3 * hl.q * x / w + hl.phase));
    }
    const Color fill = hl.color.lightened(0.1);
    // The grass repeats every 220 px: each column is cut into cells of one repeat.
    for (int i = 0; i < 48; ++i) {
      const std::vector<Vec2> column = {top[i], top[i + 1], Vec2(top[i + 1].x, h),
                                        Vec2(top[i].x, h)};
      // Starts at the grass row holding the column's higher corner, so rows fully above the hill
      // are skipped: 500 gives 440.
      const double ymin = std::min(top[i].y, top[i + 1].y);
      for (double cx = std::floor(top[i].x / GRASS_PERIOD) * GRASS_PERIOD; cx < top[i + 1].x;
           cx += GRASS_PERIOD) {
        for (double cy = std::floor(ymin / GRASS_PERIOD) * GRASS_PERIOD; cy < h;
             cy += GRASS_PERIOD) {
          std::vector<Vec2> piece =
              clip_to_rect(column, engine::Rect2(cx, cy, GRASS_PERIOD, GRASS_PERIOD));
          if (piece.empty()) continue;
          if (grass) {
            std::vector<Vec2> uv;
            // Cells are anchored at the control's origin, so the texture runs on unbroken from one
            // column to the next.
            for (const Vec2& p : piece)
              uv.emplace_back((p.x - cx) / GRASS_PERIOD, (p.y - cy) / GRASS_PERIOD);
            const Color one[1] = {fill};
            draw_polygon(piece, one, uv, grass);
          } else {
            // Without the grass texture the hills are still filled, in plain colour.
            draw_colored_polygon(piece, fill);
          }
        }
      }
    }
    draw_polyline(top, hl.color.lightened(0.28), 3, true);
  }
  if (flowers) {
    static const Color petals[5] = {Color::hex("ff8fb1"), Color::hex("ffd34d"),
                                    Color::hex("ffffff"), Color::hex("b48cf0"),
                                    Color::hex("ff9f5a")};
    for (const Flower& f : flower_positions(w, h)) {
      const int idx = f.index;
      const Vec2 c = f.pos;
      const Color pc = petals[idx % 5];
      for (int a = 0; a < 5; ++a) {
        const double ang = a * TAU / 5;
        draw_circle(c + Vec2(std::cos(ang), std::sin(ang)) * 3.2, 2.6, pc, true, 1, true);
      }
      // Flowers with yellow petals (slot 1) get a more orange centre, so it stands out.
      draw_circle(c, 2.0, idx % 5 == 1 ? Color::hex("ff9f2a") : Color::hex("ffc93c"), true, 1,
                  true);
    }
  }
  if (show_paws)
    if (auto paw = ThemeBuilder::load_texture(PAW))
      draw_texture_rect(paw, engine::Rect2(0, 0, w, h), true, Color(1, 1, 1, 0.12));
}

}  // namespace tumblo
