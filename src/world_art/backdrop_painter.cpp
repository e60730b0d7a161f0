/*
 * Paints a world's backdrop in layers: sky, clouds, two ridges, landmarks, fog, props, water and
 * drifting particles. set_world chooses the WorldStyle whose colours and keywords the paint
 * methods read, so it comes before them. The ridge, cloud, landmark and prop layers are drawn one
 * segment of width SEG at a time from a given offset, and are built so that neighbouring segments
 * join. Scattered items come from generators seeded by the world number, so each repaint gives the
 * same picture. Particles are different: the caller keeps their list and generator, and
 * spawn_particles, step_particles and paint_fx work on them in that order.
 */
#include "src/world_art/backdrop_painter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "engine/render/draw_list.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Rng;
using engine::Transform2D;
using engine::Vec2;
using Pts = std::vector<Vec2>;

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2 * PI;
// Sky, stars, aurora and fog span this width once from x = 0; they do not repeat like the layers
// that are SEG wide.
constexpr double SKY_W = 4200;

// Seeds of the scattering painters (times the world number).
constexpr uint64_t SEED_STARS = 31, SEED_CLOUDS = 97, SEED_RIDGE = 131, SEED_PROPS = 577;

Color hex(const std::string& h) { return Color::hex(h, Color(1, 1, 1, 1)); }
// Replaces the opacity and does not multiply it. Callers that want to scale it, such as glow, pass
// col.a times a factor.
Color alpha(Color c, double a) {
  c.a = a;
  return c;
}
Color mix(const Color& a, const Color& b, double t) { return a.lerp(b, t); }

void poly(DrawList& dl, const Pts& p, const Color& c) {
  // Fewer than three points enclose no area.
  if (p.size() < 3) return;
  dl.add_colored_polygon(p, c);
}
void rect(DrawList& dl, double x, double y, double w, double h, const Color& c) {
  dl.add_rect(Rect2(x, y, w, h), c);
}
void rrect(DrawList& dl, double x, double y, double w, double h, double radius, const Color& c) {
  // The radius is cut to whole pixels and to half of the shorter side. A box of 120 by 200 with
  // radius 60 therefore gets fully round ends, and a radius below 1 becomes a plain rectangle.
  double r = std::floor(radius);
  r = std::min({r, w / 2, h / 2});
  if (r <= 0) return rect(dl, x, y, w, h, c);
  Pts p;
  p.reserve(28);
  // The corner centres run clockwise from the top right, in step with the angle, which starts at
  // straight up and turns 90 degrees per corner. Seven points each give the 28 reserved; another
  // order would make the outline cross itself.
  const Vec2 centres[4] = {{x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r},
                           {x + r, y + r}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= 6; ++i) {
      const double a = -PI / 2 + k * PI / 2 + i * (PI / 2) / 6;
      p.emplace_back(centres[k].x + r * std::cos(a), centres[k].y + r * std::sin(a));
    }
  dl.add_colored_polygon(p, c, true);
}
void tri(DrawList& dl, Vec2 a, Vec2 b, Vec2 c, const Color& col) { poly(dl, {a, b, c}, col); }
// A smooth disc tessellated to 0.6 px of the drawn size (coarser than the engine's default,
// plenty for scenery), with a one-pixel fading fringe; no allocation.
constexpr int DISC_MAX = 96;
void disc(DrawList& dl, Vec2 c, double r, const Color& col, bool fringe) {
  if (r <= 0) return;
  // The larger axis scale counts, so a disc inside a scaled frame gets corners to suit its size on
  // screen.
  const double scale = std::max(dl.transform().x.length(), dl.transform().y.length());
  const double drawn = std::max(r * scale, 0.5);
  // A drawn radius of 60 gives acos(0.99) = 0.1415 and so 45 corners. Tiny discs still get 8. The
  // upper limit has to remain DISC_MAX, because the arrays below hold no more.
  const int n = std::clamp(
      static_cast<int>(std::ceil(TAU / std::acos(std::clamp(1.0 - 0.6 / drawn, -1.0, 1.0)))), 8, DISC_MAX);
  std::array<Vec2, DISC_MAX> pts, nrm;
  // The fringe straddles the true edge, so the solid part ends half a screen pixel inside it:
  // radius 10 at scale 2 gives 9.75. The small minimum avoids dividing by a zero scale.
  const double inner = fringe ? std::max(r - 0.5 / std::max(scale, 1e-6), 0.0) : r;
  for (int i = 0; i < n; ++i) {
    const double t = TAU * i / n;
    nrm[static_cast<size_t>(i)] = Vec2(std::cos(t), std::sin(t));
    pts[static_cast<size_t>(i)] = c + nrm[static_cast<size_t>(i)] * inner;
  }
  dl.log(engine::DrawOp::Circle, Rect2(c - Vec2(r, r), Vec2(2 * r, 2 * r)), col);
  dl.add_convex(std::span<const Vec2>(pts.data(), static_cast<size_t>(n)),
                std::span<const Vec2>(nrm.data(), static_cast<size_t>(n)), col, fringe);
}
void circle(DrawList& dl, Vec2 c, double r, const Color& col) { disc(dl, c, r, col, true); }
// Stacks discs from the largest to the smallest, each a little stronger, so the light builds up
// towards the centre. With 5 rings the radii are 1, 0.85, 0.7, 0.55 and 0.4 of r, and the opacity
// factors rise from 0.12 to 0.264.
void glow(DrawList& dl, Vec2 c, double r, const Color& col, int rings = 5) {
  for (int i = 0; i < rings; ++i) {
    const double t = static_cast<double>(i) / rings;
    disc(dl, c, r * (1 - 0.75 * t), alpha(col, col.a * (0.12 + 0.18 * t)), false);
  }
}
// Twenty corners whatever the size. Since y points down, a positive rot turns the ellipse
// clockwise on screen.
void ellipse(DrawList& dl, Vec2 c, double rx, double ry, const Color& col, double rot = 0) {
  Pts p;
  p.reserve(20);
  const double cr = std::cos(rot), sr = std::sin(rot);
  for (int i = 0; i < 20; ++i) {
    const double a = TAU * i / 20;
    const double x = rx * std::cos(a), y = ry * std::sin(a);
    p.emplace_back(c.x + x * cr - y * sr, c.y + x * sr + y * cr);
  }
  dl.add_colored_polygon(p, col);
}
void vgrad(DrawList& dl, const Rect2& r, const Color& top, const Color& bottom) {
  // The points run clockwise from the top left, and the colours follow the same order: two for the
  // top edge, two for the bottom.
  const Vec2 p[4] = {r.position, r.position + Vec2(r.size.x, 0), r.position + r.size,
                     r.position + Vec2(0, r.size.y)};
  const Color c[4] = {top, top, bottom, bottom};
  dl.add_polygon(p, c);
}
void line(DrawList& dl, Vec2 a, Vec2 b, const Color& c, double w) { dl.add_line(a, b, c, w, true); }
void arc(DrawList& dl, Vec2 c, double r, double a0, double a1, int n, const Color& col, double w) {
  dl.add_arc(c, r, a0, a1, n, col, w, true);
}
void cloud(DrawList& dl, Vec2 p, double s, const Color& c) {
  static constexpr double PUFFS[5][3] = {
      {-60, 10, 42}, {-20, -10, 55}, {30, -18, 62}, {80, 0, 46}, {115, 14, 32}};
  const Color shade = c.darkened(0.12);
  // The shade is a full pass of its own, 6 units lower. Drawing shade and puff in turn would lay
  // the shade of one puff over the light face of the one before.
  for (const auto& q : PUFFS) circle(dl, p + Vec2(q[0], q[1] + 6) * s, q[2] * s, shade);
  for (const auto& q : PUFFS) circle(dl, p + Vec2(q[0], q[1]) * s, q[2] * s, c);
}
// A five-point shard standing on y = 10 below `x, g` with a lighter facet.
void shard(DrawList& dl, double x, double g, double w, double h, const Color& tint,
           const Color& facet) {
  poly(dl, {{x - 0.5 * w, g + 10}, {x - 0.3 * w, g - 0.7 * h}, {x, g - h}, {x + 0.4 * w, g - 0.6 * h},
            {x + 0.5 * w, g + 10}},
       tint);
  // The facet shares the peak and right shoulder with the outline above, so it stays within the
  // shard at any width and height.
  tri(dl, {x, g - h}, {x + 0.4 * w, g - 0.6 * h}, {x + 0.1 * w, g + 10}, facet);
}

// Draws in a local frame: the foot at `g`, everything scaled by `s`.
struct Local {
  DrawList& dl;
  Transform2D saved;
  Local(DrawList& d, Vec2 g, double s) : dl(d), saved(d.transform()) {
    // The new frame is multiplied onto the one in force, so it also works within a scaled view.
    // Inside it (0, 0) is the foot and up is negative: with s = 0.62 and the foot at y = 575, a
    // point at -100 lands at 513.
    dl.set_transform(saved * Transform2D::from_parts(g, 0, Vec2(s, s)));
  }
  // Putting the old transform back in the destructor covers each way out of the painter's
  // branches.
  ~Local() { dl.set_transform(saved); }
  // A copy would restore the transform a second time, at the wrong moment.
  Local(const Local&) = delete;
  Local& operator=(const Local&) = delete;
};

}  // namespace

// World numbers run from 1 to 30 and others are pulled into that range, so 0 becomes 1. Only a
// pointer to the style is kept, not a copy.
void BackdropPainter::set_world(int world) {
  world_no = std::clamp(world, 1, 30);
  style = &WorldStyle::get_style(world_no);
}

// A whole k makes k full cycles over SEG, so the value at x and at x + SEG is the same and
// segments join without a step. A fractional k would break the seam.
double BackdropPainter::wave(double x, double k, double phase) {
  return std::sin(TAU * k * x / SEG + phase);
}

Color BackdropPainter::far_color() const {
  // The far ridge takes 62% fog against 33% for the mid one, so the more distant layer looks
  // paler.
  return mix(mix(hex(style->ground), hex(style->fog), 0.62), base, 0.15);
}
Color BackdropPainter::mid_color() const {
  return mix(mix(hex(style->ground), hex(style->fog), 0.33), base, 0.2);
}

// --- sky ---

void BackdropPainter::paint_sky(DrawList& dl, double) const {
  const Color top = hex(style->sky[0]), mid = hex(style->sky[1]), hor = hex(style->sky[2]);
  // Three bands, 0 to 300, 300 to 560 and 560 to 720. Each starts with the colour the one above
  // ended on, so no edge shows.
  vgrad(dl, Rect2(0, 0, SKY_W, 300), top, mid);
  vgrad(dl, Rect2(0, 300, SKY_W, 260), mid, hor);
  vgrad(dl, Rect2(0, 560, SKY_W, 160), hor, mix(hor, hex(style->ground), 0.25));
  if (style->night || world_no == 10) {
    Rng rng(SEED_STARS * world_no);
    for (int i = 0; i < 140; ++i) {
      // Each random number goes into a variable of its own. Declarations are evaluated from left
      // to right, while the order of function arguments is not fixed, and another order would give
      // another sky.
      const double x = rng.randf() * SKY_W, y = rng.randf() * 380;
      const double r = rng.randf_range(0.8, 2.4), a = rng.randf_range(0.35, 0.95);
      disc(dl, Vec2(x, y), r, Color(1, 1, 0.95, a), false);
    }
  }
  const std::string& k = style->celestial;
  if (k == "sun" || k == "sun_pale") {
    const Color c = hex(k == "sun" ? "fff3c4" : "fdf8ec");
    // The glow goes down first; drawn later it would wash out the disc.
    glow(dl, {900, 150}, 170, alpha(c, 0.5), 7);
    circle(dl, {900, 150}, 58, c);
  } else if (k == "sun_rise") {
    glow(dl, {900, 470}, 260, alpha(hex("ffd9a0"), 0.55), 8);
    circle(dl, {900, 470}, 92, hex("ffe7b8"));
  } else if (k == "sun_crown") {
    glow(dl, {900, 200}, 240, alpha(hex("ffe6a8"), 0.6), 8);
    // Twelve rays, one every 30 degrees, from 90 to 150 px out. The disc has a radius of 72, which
    // leaves a gap of 18 px before they start.
    for (int i = 0; i < 12; ++i) {
      const Vec2 d(std::cos(TAU * i / 12), std::sin(TAU * i / 12));
      line(dl, Vec2(900, 200) + d * 90, Vec2(900, 200) + d * 150, alpha(hex("fff2c8"), 0.55), 8);
    }
    circle(dl, {900, 200}, 72, hex("fff6d8"));
  } else if (k == "moon" || k == "moon_big") {
    const double r = k == "moon" ? 64 : 120;
    const Vec2 c(900, 160);
    glow(dl, c, 2.6 * r, alpha(hex("cfe2ff"), 0.4), 7);
    circle(dl, c, r, hex("f4f1e2"));
    const Color cr = hex("dcd8c4");
    // The craters are placed and sized in parts of the radius, so they sit alike on both moons. On
    // the smaller one the first lies 19.2 px left and 12.8 px up, with a radius of 11.5.
    circle(dl, c + Vec2(-0.3 * r, -0.2 * r), 0.18 * r, cr);
    circle(dl, c + Vec2(0.35 * r, 0.25 * r), 0.12 * r, cr);
    circle(dl, c + Vec2(0.1 * r, -0.45 * r), 0.09 * r, cr);
  } else if (k == "planet") {
    glow(dl, {900, 170}, 200, alpha(hex("c8a8ff"), 0.35), 6);
    circle(dl, {900, 170}, 80, hex("e0b4f5"));
    circle(dl, {880, 150}, 60, hex("eecbff"));
    // With y pointing down, the angles from 200 to 340 degrees pass through the top, so the ring
    // arches over the planet.
    arc(dl, {900, 170}, 130, 200 * PI / 180, 340 * PI / 180, 40, alpha(hex("fff0c8"), 0.85), 9);
    circle(dl, {380, 110}, 26, hex("9fd8ff"));
    circle(dl, {1500, 250}, 16, hex("ffb3c8"));
  } else if (k == "aurora") {
    const char* bands[3] = {"7cf5c8", "8ad0ff", "c8a0ff"};
    for (int b = 0; b < 3; ++b)
      for (int s = 0; s < 6; ++s) {
        const double y0 = 90 + 55 * b + 8 * s;
        Pts p;
        // The upper edge is walked to the right and the lower one back to the left, so the outline
        // closes without crossing itself. The end of both loops is SKY_W written out and has to
        // change with it.
        for (int x = 0; x <= 4200; x += 100)
          p.emplace_back(x, y0 + 40 * std::sin(0.004 * x + 1.7 * b) + 18 * std::sin(0.011 * x + s));
        for (int x = 4200; x >= 0; x -= 100)
          p.emplace_back(x, y0 + 110 + 40 * std::sin(0.004 * x + 1.7 * b) +
                                30 * std::sin(0.007 * x + s));
        poly(dl, p, alpha(hex(bands[b]), 0.07));
      }
    circle(dl, {1200, 120}, 34, hex("eef3ff"));
  } else if (k == "rays") {
    // Seven shafts at steps of 260 px, each leaning to the right and widening from 90 px at the
    // top to 180 px at y = 640.
    for (int i = 0; i < 7; ++i) {
      const double x = 200 + 260 * i;
      poly(dl, {{x, 0}, {x + 90, 0}, {x + 300, 640}, {x + 120, 640}}, Color(1, 1, 0.9, 0.07));
    }
  }
}

// --- clouds ---

void BackdropPainter::paint_clouds(DrawList& dl, double offset) const {
  // Seeded afresh on each call, so each segment and each repaint gets the same clouds, whatever
  // the offset.
  Rng rng(SEED_CLOUDS * world_no);
  const std::string& k = style->clouds;
  // Divides the segment into n equal places. The random shift added to them varies the spacing
  // without letting the clouds gather on one side.
  const auto slot = [&](int i, int n) { return offset + i * SEG / n; };
  if (k == "puffy" || k == "candy") {
    const Color c = k == "puffy" ? Color(1, 1, 1, 0.92) : alpha(hex("ffe0ee"), 0.95);
    for (int i = 0; i < 6; ++i) {
      const double x = slot(i, 6) + rng.randf() * 120, y = 70 + rng.randf() * 170;
      cloud(dl, {x, y}, rng.randf_range(0.55, 1.05), c);
    }
  } else if (k == "wisp") {
    for (int i = 0; i < 9; ++i) {
      const double x = slot(i, 9) + rng.randf() * 80, y = 60 + rng.randf() * 260;
      const double rx = rng.randf_range(120, 220), ry = rng.randf_range(10, 18);
      ellipse(dl, {x, y}, rx, ry, alpha(hex(style->fog), 0.45));
    }
  } else if (k == "storm") {
    for (int i = 0; i < 7; ++i) {
      const double x = slot(i, 7) + rng.randf() * 90, y = 40 + rng.randf() * 120;
      cloud(dl, {x, y}, rng.randf_range(1.0, 1.5), alpha(hex("3d4860"), 0.95));
    }
  } else if (k == "smoke") {
    const Color c = alpha(hex(style->fog).darkened(0.35), 0.16);
    for (int i = 0; i < 6; ++i) {
      const double x = slot(i, 6) + rng.randf() * 100, y = 60 + rng.randf() * 160;
      // A plume is four discs, each 50 px further right, 22 px higher and 10 px larger in radius
      // than the one before. Where they overlap the smoke looks denser.
      for (int j = 0; j < 4; ++j) disc(dl, Vec2(x + 50 * j, y - 22 * j), 46 + 10 * j, c, false);
    }
  } else if (k == "cloudsea") {
    for (int i = 0; i < 8; ++i) {
      const double x = slot(i, 8) + rng.randf() * 80, y = 80 + rng.randf() * 140;
      cloud(dl, {x, y}, rng.randf_range(0.5, 0.9), Color(1, 1, 1, 0.9));
    }
  }
}

// --- ridges ---

double BackdropPainter::height(double x, int depth, const std::string& kind) const {
  // Depth 1 is the far ridge, higher up and with larger swings than the mid one. A smaller result
  // means higher on screen. The same function shapes the outline and gives painters the ground
  // line, so the two agree.
  const double y0 = depth == 1 ? 430 : 510, a = depth == 1 ? 70 : 45;
  const double n = world_no;
  const auto w = [&](double k, double ph) { return wave(x, k, ph); };
  if (kind == "mountains" || kind == "snow_peaks") {
    // Both terms are absolute values with weights that add up to 1, so t stays within 0 and 1. The
    // far ridge then runs between y = 470 in the valleys and 280 at the peaks.
    const double t = 0.7 * std::abs(w(5, n)) + 0.3 * std::abs(w(9, 1.3));
    return y0 + 40 - t * (depth == 1 ? 190 : 110);
  }
  if (kind == "mesa") {
    const double h = 0.6 * w(4, 0.7 * n) + 0.4 * w(7, 2.0);
    // Rounds the swing to the nearest multiple of 38 px, which makes flat terraces with steep
    // steps. On the far ridge h = 0.5 gives 56, which becomes 38.
    return y0 - std::floor(h * a * 1.6 / 38 + 0.5) * 38;
  }
  if (kind == "dunes") {
    // One dune each 384 px, five of them in 1920. fmod keeps the sign of x, so the next line
    // brings a negative remainder back into 0 to 1.
    double u = std::fmod(x / 384, 1.0);
    if (u < 0) u += 1;
    return y0 + 10 - a * (0.8 * std::sin(PI * u) + 0.2 * w(11, 0.5));
  }
  if (kind == "hills" || kind == "snow_hills" || kind == "candy_hills" || kind == "glass_hills" ||
      kind == "sakura_hills" || kind == "fields" || kind == "flowers" || kind == "orchard")
    return y0 - a * (0.6 * w(3, n) + 0.3 * w(7, 1.1) + 0.1 * w(13, 0.3)) - 20;
  if (kind == "sea" || kind == "islands" || kind == "cloudsea" || kind == "marsh")
    return y0 + 50 + 6 * w(20, 0);
  // The shape for each kind not named above, so an unknown keyword still gives a gentle ridge.
  return y0 - a * (0.5 * w(4, n) + 0.25 * w(9, 0.7)) - 10;
}

void BackdropPainter::ridge_fill(DrawList& dl, double offset, int depth, const std::string& kind,
                                 const Color& c) const {
  Pts top;
  top.reserve(81);
  // The height is sampled at the segment's own x and only then moved by the offset, so the shape
  // does not change while scrolling. The 80 steps of 24 px cover 1920 px, which has to match SEG
  // for the edge to meet the closing corner.
  for (int i = 0; i <= 80; ++i) top.emplace_back(offset + 24 * i, height(24 * i, depth, kind));
  Pts p = top;
  p.emplace_back(offset + SEG, 720);
  p.emplace_back(offset, 720);
  poly(dl, p, c);
  // The light line follows only the upper edge, which is why the points were kept apart from the
  // closed outline.
  dl.add_polyline(top, c.lightened(0.16), 3, true);
}

void BackdropPainter::paint_far(DrawList& dl, double offset) const {
  paint_ridge(dl, offset, style->far, 1, far_color());
}
void BackdropPainter::paint_mid(DrawList& dl, double offset) const {
  paint_ridge(dl, offset, style->mid, 2, mid_color());
}

void BackdropPainter::paint_ridge(DrawList& dl, double offset, const std::string& kind, int depth,
                                  const Color& c) const {
  // The depth is added to the seed, so a world that uses one kind for both ridges still gets two
  // different arrangements.
  Rng rng(SEED_RIDGE * world_no + depth);
  const Color hi = c.lightened(0.12), dark = c.darkened(0.12);
  const bool night = style->night;
  // Ground line for things standing on the ridge. It asks for the same "hills" shape that the
  // hills helper below fills; changing one without the other would leave them floating or buried.
  const auto g_at = [&](double x) { return height(x, depth, "hills"); };
  const auto hills = [&](const Color& col) { ridge_fill(dl, offset, depth, "hills", col); };
  const double o = offset;
  if (kind == "city" || kind == "harbor_city" || kind == "factory") {
    const double B = depth == 1 ? 560 : 600;
    double x = 0;
    // Buildings of random width are set side by side until the segment is full, with 8 px left
    // free between them.
    while (x < SEG) {
      const double bw = rng.randf_range(60, 150);
      const double bh = rng.randf_range(90, 260) * (depth == 1 ? 1 : 0.7);
      rect(dl, o + x, B - bh, bw - 8, bh + 200, c);
      bool chimney = false;
      // The random number is drawn only for a factory. Each draw shifts all later ones, so the
      // order of these two tests is part of how a skyline looks.
      if (kind == "factory" && rng.randf() < 0.5) {
        chimney = true;
        rect(dl, o + x + 0.6 * bw, B - bh - 70, 18, 70, c);
      }
      // A building with a chimney gets no roof, and no number is drawn for one.
      if (!chimney && rng.randf() < 0.4)
        tri(dl, {o + x - 4, B - bh}, {o + x + bw - 4, B - bh}, {o + x + 0.45 * bw, B - bh - 50}, c);
      // Windows sit on a grid of 24 by 30 px, and each has a 55% chance of being lit. At night
      // they take the accent colour, by day a lighter tone of the wall.
      for (int wy = static_cast<int>(B - bh + 18); wy < static_cast<int>(B - 10); wy += 30)
        for (int wx = static_cast<int>(x + 12); wx < static_cast<int>(x + bw - 20); wx += 24)
          if (rng.randf() < 0.55)
            rect(dl, o + wx, wy, 9, 13, night ? alpha(accent, 0.55) : alpha(hi, 0.7));
      x += bw;
    }
    // A strip along the whole segment closes the gaps between the buildings at their feet.
    rect(dl, o, B, SEG, 200, c);
  } else if (kind == "castle" || kind == "palace") {
    hills(c);
    for (int i = 0; i < 4; ++i) {
      // Four towers, starting at 12%, 37%, 62% and 87% of the segment and moved right by up to 80
      // px.
      const double x = SEG * (0.12 + 0.25 * i) + rng.randf() * 80;
      const double g = g_at(x);
      const double tw = rng.randf_range(46, 70), th = rng.randf_range(140, 230);
      // The wall reaches 10 px below the ground line, so no gap opens where the hill slopes away
      // under it.
      rect(dl, o + x, g - th, tw, th + 10, c);
      tri(dl, {o + x - 10, g - th}, {o + x + tw + 10, g - th}, {o + x + tw / 2, g - th - 80},
          kind == "castle" ? dark : alpha(accent, 0.8));
      rect(dl, o + x + 0.35 * tw, g - 0.6 * th, 0.3 * tw, 26, night ? alpha(accent, 0.5) : hi);
      rect(dl, o + x + tw, g - 0.45 * th, 90, 0.45 * th + 10, c);
      // Four merlons at steps of 24 px end at 86 px, just inside the wall's 90.
      for (int m = 0; m < 4; ++m) rect(dl, o + x + tw + 24 * m, g - 0.45 * th - 14, 14, 14, c);
    }
  } else if (kind == "forest" || kind == "jungle" || kind == "orchard" || kind == "bamboo" ||
             kind == "sakura_hills") {
    hills(c);
    // The mid ridge has fewer trees, but below their crowns are made 1.25 times larger, as they
    // stand nearer.
    const int count = depth == 1 ? 34 : 22;
    for (int i = 0; i < count; ++i) {
      const double x = SEG * i / count + rng.randf() * 30;
      const double g = g_at(x);
      if (kind == "bamboo") {
        for (int s = 0; s < 3; ++s) {
          rect(dl, o + x + 14 * s, g - 230 - 30 * s, 8, 260, mix(c, accent, 0.1));
          for (int j = 0; j < 5; ++j) rect(dl, o + x + 14 * s - 1, g - 200 - 30 * s + 42 * j, 10, 4, dark);
        }
      } else if (kind == "jungle") {
        rect(dl, o + x, g - 120, 8, 130, dark);
        for (int k = 0; k < 5; ++k) {
          // Five leaves fan from left over the top to right, 45 degrees apart. Each is turned
          // along its own direction, so all point away from the trunk.
          const double a = PI + k * PI / 4;
          ellipse(dl, Vec2(o + x + 4, g - 120) + Vec2(std::cos(a), std::sin(a)) * 38, 44, 12, c, a);
        }
      } else {
        const double r = rng.randf_range(28, 46) * (depth == 1 ? 1 : 1.25);
        Color crown = c;
        if (kind == "sakura_hills") crown = mix(c, hex("f6b6d2"), 0.55);
        if (kind == "orchard") crown = mix(c, hex("6fae52"), 0.4);
        rect(dl, o + x - 4, g - r, 8, r + 10, dark);
        // Three overlapping discs form the crown and a small lighter one near the top gives it
        // shape. All are measured in r, so trees of any size keep their proportions.
        circle(dl, {o + x, g - 1.4 * r}, r, crown);
        circle(dl, {o + x - 0.6 * r, g - r}, 0.75 * r, crown);
        circle(dl, {o + x + 0.6 * r, g - 1.05 * r}, 0.7 * r, crown);
        circle(dl, {o + x - 0.25 * r, g - 1.75 * r}, 0.45 * r, crown.lightened(0.1));
        if (kind == "orchard")
          for (int f = 0; f < 4; ++f) {
            // The spread is 0.8 r sideways and 0.5 r in height around the crown's middle, which
            // keeps the fruit on the leaves.
            const double fx = 0.8 * rng.randf_range(-r, r);
            const double fy = 0.5 * rng.randf_range(-r, r);
            circle(dl, {o + x + fx, g - 1.3 * r + fy}, 5, hex("ff8a4a"));
          }
      }
    }
  } else if (kind == "cave") {
    Pts p{{o, 0}};
    // Point 40 is the next segment's point 0, so it carries no stalactite either: the ceiling
    // then joins its neighbour without half a stalactite at the seam.
    for (int i = 0; i <= 40; ++i)
      p.emplace_back(o + 48 * i, 60 + 30 * wave(48 * i, 6, 0) + (i % 3 == 1 && i != 40 ? 110 : 0));
    p.emplace_back(o + SEG, 0);
    poly(dl, p, c.darkened(0.25));
    ridge_fill(dl, offset, depth, "mountains", c);
  } else if (kind == "crystals" || kind == "ice" || kind == "glass_hills") {
    hills(c);
    for (int i = 0; i < 18; ++i) {
      const double x = SEG * i / 18 + rng.randf() * 40, g = g_at(x);
      const double h = rng.randf_range(70, 180), w = rng.randf_range(24, 46);
      // Ice keeps a pale blue of its own, while the other two kinds take 35% of the world's
      // accent.
      const Color tint = kind == "ice" ? mix(hex("cfeefa"), c, 0.35) : mix(c, accent, 0.35);
      shard(dl, o + x, g, w, h, tint, tint.lightened(0.2));
    }
  } else if (kind == "reef" || kind == "kelp") {
    hills(c);
    for (int i = 0; i < 26; ++i) {
      const double x = SEG * i / 26 + rng.randf() * 40, g = g_at(x);
      // Kelp grows a strand at each place. A reef alternates: strands at even places, coral at odd
      // ones.
      if (kind == "kelp" || i % 2 == 0) {
        Pts p{{o + x, g}};
        for (int k = 0; k <= 7; ++k) p.emplace_back(o + x + 14 * std::sin(0.9 * k + i), g - 26 * k);
        dl.add_polyline(p, mix(c, hex("3fa36f"), 0.5), 9, true);
      } else {
        // The four discs lie 27 and 9 px to either side of the middle, and every second one is 20
        // px higher.
        for (int k = 0; k < 4; ++k)
          circle(dl, {o + x + 18 * (k - 1.5), g - 24 - 20 * (k % 2)}, 20, mix(c, accent, 0.4));
      }
    }
  } else if (kind == "moonscape") {
    hills(c);
    for (int i = 0; i < 10; ++i) {
      const double x = SEG * i / 10 + rng.randf() * 60;
      // The craters lie 30 px below the ground line, so they fall on the filled hill and not on
      // its edge.
      ellipse(dl, {o + x, g_at(x) + 30}, 46, 12, dark);
    }
  } else if (kind == "market") {
    hills(c);
    for (int i = 0; i < 9; ++i) {
      const double x = o + SEG * i / 9;
      rect(dl, x, 470, 150, 120, c);
      // Six stripes of 25 px cover exactly the 150 px of the stall, alternating accent and light.
      for (int s = 0; s < 6; ++s) rect(dl, x + 25 * s, 450, 25, 26, s % 2 == 0 ? accent : light);
      for (int s = 0; s < 8; ++s) circle(dl, {x + 22 * s, 410 + 10 * std::sin(0.8 * s)}, 5, hex("ffd27a"));
    }
  } else if (kind == "viaduct") {
    hills(mix(c, hex("6a9a5a"), 0.4));
    rect(dl, o, 470, SEG, 26, c);
    // Sixteen bays of 120 px make 1920 px, so the arcade runs on into the next segment without a
    // broken bay.
    for (int i = 0; i < 16; ++i) {
      const double x = o + 120 * i;
      rect(dl, x, 496, 22, 200, c);
      arc(dl, {x + 60, 560}, 49, PI, TAU, 18, c, 18);
    }
  } else if (kind == "crypt") {
    hills(c);
    for (int i = 0; i < 14; ++i) {
      const double x = SEG * i / 14 + rng.randf() * 50, g = g_at(x) + 6;
      // The stone stands 46 px above the ground value and reaches 10 px below it, so its lower
      // round corners disappear into the hill.
      rrect(dl, o + x, g - 46, 32, 56, 14, c.lightened(0.08));
    }
  } else if (kind == "basalt" || kind == "blocks") {
    hills(c);
    for (int i = 0; i < 22; ++i) {
      const double x = SEG * i / 22, g = g_at(x);
      const double h = rng.randf_range(40, 140);
      Color tint = c;
      // Only the blocks draw a random hue, after the height. The 40% of ridge colour mixed in
      // keeps them from standing out of the distance.
      if (kind == "blocks") tint = mix(Color::from_hsv(rng.randf(), 0.45, 0.85), c, 0.4);
      rect(dl, o + x, g - h, 40, h + 20, tint);
      rect(dl, o + x, g - h, 40, 8, tint.lightened(0.2));
    }
  } else if (kind == "cloud_islands") {
    for (int i = 0; i < 5; ++i) {
      const double x = o + SEG * i / 5 + rng.randf() * 120, y = 300 + rng.randf() * 150;
      poly(dl, {{x - 110, y}, {x + 110, y}, {x + 40, y + 90}, {x, y + 130}, {x - 50, y + 80}},
           c.darkened(0.1));
      rrect(dl, x - 118, y - 16, 236, 26, 12, mix(hex("8fd06a"), c, 0.3));
    }
    // Drawn last and partly transparent, so the cloud layer lies in front of the floating islands.
    ridge_fill(dl, offset, depth, "cloudsea", Color(1, 1, 1, 0.75));
  } else if (kind == "sea" || kind == "islands") {
    if (kind == "islands")
      for (int i = 0; i < 4; ++i) {
        const double x = o + SEG * i / 4 + rng.randf() * 200;
        poly(dl, {{x - 140, 500}, {x - 60, 440}, {x + 20, 425}, {x + 120, 470}, {x + 170, 500}}, c);
        rect(dl, x, 380, 6, 60, c.darkened(0.2));
        for (int k = 0; k < 4; ++k) {
          const double a = PI + k * PI / 3;
          ellipse(dl, Vec2(x + 3, 380) + Vec2(std::cos(a), std::sin(a)) * 24, 28, 7, c.darkened(0.1), a);
        }
      }
    // The water is laid after the islands, whose feet end at y = 500, exactly at its surface. Its
    // colour comes from the sky's horizon mixed with base.
    rect(dl, o, 500, SEG, 220, mix(hex(style->sky[2]), base, 0.45));
    for (int i = 0; i < 30; ++i) {
      const double x = rng.randf() * SEG, y = 510 + rng.randf() * 120;
      const double len = rng.randf_range(30, 80);
      rect(dl, o + x, y, len, 3, Color(1, 1, 1, 0.35));
    }
  } else if (kind == "cloudsea") {
    ridge_fill(dl, offset, depth, "cloudsea", Color(1, 1, 1, 0.85));
    // Thirty discs at 64 px steps again make 1920 px and form a rounded front edge that repeats
    // with the segment.
    for (int i = 0; i < 30; ++i) disc(dl, Vec2(o + 64 * i, 560 + 8 * std::sin(i)), 46, Color(1, 1, 1, 0.9), true);
  } else if (kind == "marsh") {
    hills(c);
    for (int i = 0; i < 60; ++i) {
      const double x = rng.randf() * SEG, g = g_at(x);
      // Each blade leans by up to 6 px to either side and is 20 to 50 px tall; its foot lies 4 px
      // under the ground line.
      const double dx = rng.randf_range(-6, 6), dy = rng.randf_range(20, 50);
      line(dl, {o + x, g + 4}, {o + x + dx, g - dy}, dark, 3);
    }
  } else if (kind == "volcano") {
    ridge_fill(dl, offset, depth, "mountains", c);
    const double v = o + 0.55 * SEG;
    // The cone stands at 55% of the segment, in front of the ordinary mountains. Crater, glow and
    // lava streams follow in that order, since each lies on top of the one before.
    poly(dl, {{v - 420, 560}, {v - 70, 190}, {v + 70, 190}, {v + 420, 560}}, c.darkened(0.08));
    poly(dl, {{v - 70, 190}, {v + 70, 190}, {v + 30, 240}, {v - 25, 260}}, hex("ff7a2a"));
    glow(dl, {v, 190}, 140, alpha(hex("ff9a40"), 0.5), 6);
    for (int k = 0; k < 3; ++k)
      line(dl, {v - 10 + 12 * k, 200}, {v - 60 + 50 * k, 330 + 40.0 * k}, alpha(hex("ff8a30"), 0.8), 7);
  } else {
    // Kinds without extra scenery arrive here and are filled with their own outline; the steps
    // below only add caps or dots to some of them.
    ridge_fill(dl, offset, depth, kind, c);
    if (kind == "mountains" || kind == "snow_peaks") {
      const double L = depth == 1 ? 330 : 430;
      for (int i = 0; i < 80; ++i) {
        const double x = 24 * i;
        const double y1 = height(x, depth, kind), y2 = height(x + 24, depth, kind);
        if (y1 < L && y2 < L)
          poly(dl, {{o + x, y1}, {o + x + 24, y2}, {o + x + 24, std::min(L, y2 + 28)},
                    {o + x, std::min(L, y1 + 28)}},
               kind == "snow_peaks" ? Color(1, 1, 1, 0.92) : hi);
      }
    } else if (kind == "snow_hills" || kind == "candy_hills" || kind == "fields" ||
               kind == "flowers") {
      static const char* CANDY[3] = {"ff9ccf", "fff0a0", "9fe8ff"};
      static const char* FLOWERS[3] = {"ffd84a", "ff8aa8", "ffffff"};
      for (int i = 0; i < 50; ++i) {
        const double x = rng.randf() * SEG;
        // The dots follow the outline of the same kind and lie 10 to 80 px below it, so none hangs
        // in the sky.
        const double y = height(x, depth, kind) + rng.randf_range(10, 80);
        Color col(1, 1, 1, 0.8);
        if (kind == "candy_hills") col = hex(CANDY[i % 3]);
        if (kind == "fields") col = hex("f3e38a");
        if (kind == "flowers") col = hex(FLOWERS[i % 3]);
        disc(dl, Vec2(o + x, y), kind == "fields" ? 2.5 : 4, col, false);
      }
    }
  }
}

// --- landmarks ---

void BackdropPainter::paint_landmark(DrawList& dl, double offset) const {
  const Color fog = hex(style->fog);
  const Color c = mix(mix(hex(style->ground), fog, 0.45), base, 0.2);
  // Each segment shows the landmark twice: in full size at 30%, and at 80% again at 0.62 of the
  // size with more fog, which makes it look further away.
  landmark(dl, {offset + 0.3 * SEG, 560}, c, 1);
  landmark(dl, {offset + 0.8 * SEG, 575}, mix(c, fog, 0.2), 0.62);
}

void BackdropPainter::landmark(DrawList& dl, Vec2 g, const Color& c, double s) const {
  const std::string& k = style->landmark;
  // This keyword draws nothing here; the ridge kind of the same name paints its cone in
  // paint_ridge.
  if (k == "volcano") return;
  const Color d = c.darkened(0.15), l = c.lightened(0.15);
  // From here on the foot is the origin and negative y is up. Many shapes reach down to y = 10, a
  // little below the foot, so that they do not float on uneven ground.
  Local lf(dl, g, s);
  if (k == "ruin_arch") {
    rect(dl, -150, -260, 60, 270, c);
    rect(dl, 90, -240, 60, 250, c);
    // With a radius of 120 and a width of 50 the arch covers 95 to 145 px from the middle, which
    // lets it rest on the two pillars, centred at 120 px on either side.
    arc(dl, {0, -230}, 120, PI, TAU, 24, c, 50);
    circle(dl, {0, -340}, 26, alpha(accent, 0.8));
    for (int i = 0; i < 6; ++i)
      circle(dl, {-150 + 60.0 * i, -330 + (i % 2) * 30.0 + (i == 0 || i == 5 ? 70 : 0)}, 14,
             alpha(hex("5f9a6a"), 0.8));
  } else if (k == "clocktower") {
    rect(dl, -60, -380, 120, 390, c);
    tri(dl, {-70, -380}, {70, -380}, {0, -470}, d);
    circle(dl, {0, -300}, 46, l);
    // The long hand points straight up and the short one to the right, so the clock shows three.
    line(dl, {0, -300}, {0, -336}, d, 6);
    line(dl, {0, -300}, {24, -300}, d, 6);
    for (int i = 0; i < 8; ++i)
      circle(dl, Vec2(150, -120) + Vec2(std::cos(TAU * i / 8), std::sin(TAU * i / 8)) * 60, 16, c);
    circle(dl, {150, -120}, 50, c);
    circle(dl, {150, -120}, 18, l);
  } else if (k == "crypt_gate") {
    rect(dl, -170, -200, 340, 210, c);
    arc(dl, {0, -200}, 170, PI, TAU, 28, c, 40);
    rect(dl, -154, -300, 28, 100, c);
    rect(dl, 126, -300, 28, 100, c);
    // The radius is half the width, which turns the top of the doorway into a full round arch.
    rrect(dl, -60, -190, 120, 200, 60, d.darkened(0.3));
    glow(dl, {0, -120}, 70, alpha(accent, 0.6), 5);
  } else if (k == "troll_castle") {
    rect(dl, -180, -220, 360, 230, c);
    for (double tx : {-200.0, 140.0}) {
      rect(dl, tx, -330, 70, 340, c);
      tri(dl, {tx - 10, -330}, {tx + 80, -330}, {tx + 35, -420}, d);
    }
    rrect(dl, -40, -120, 80, 130, 40, d.darkened(0.2));
    circle(dl, {-60, -190}, 16, l);
    circle(dl, {60, -190}, 16, l);
  } else if (k == "treehouse") {
    rect(dl, -30, -300, 60, 310, d);
    const Color fol = mix(c, hex("6fae52"), 0.4);
    circle(dl, {-60, -330}, 110, fol);
    circle(dl, {60, -350}, 100, fol);
    circle(dl, {0, -420}, 110, fol);
    rect(dl, -80, -260, 160, 90, mix(hex("b07a4a"), c, 0.3));
    tri(dl, {-95, -260}, {95, -260}, {0, -320}, mix(hex("c4553a"), c, 0.3));
    const Vec2 fruits[6] = {{-120, -360}, {-40, -450}, {50, -400}, {120, -330}, {-90, -290}, {20, -470}};
    for (const Vec2& f : fruits) circle(dl, f, 12, hex("ff8a4a"));
  } else if (k == "lighthouse") {
    poly(dl, {{-50, 10}, {50, 10}, {32, -360}, {-32, -360}}, mix(hex("f6f1e6"), c, 0.25));
    const Color stripe = mix(hex("e0584a"), c, 0.25);
    for (int i = 0; i < 4; ++i) {
      const double y1 = -40 - 85 * i, y0 = y1 - 40;
      // Half the tower's width at height y, from 50 at the foot to 32 at the top; at y = -40 it is
      // 48. Each stripe uses it for both edges and so tapers with the walls.
      const auto hw = [](double y) { return 50 - 18 * (-y) / 360; };
      poly(dl, {{-hw(y1), y1}, {hw(y1), y1}, {hw(y0), y0}, {-hw(y0), y0}}, stripe);
    }
    rect(dl, -40, -420, 80, 60, d);
    glow(dl, {0, -395}, 110, alpha(hex("fff3b0"), 0.7), 6);
    tri(dl, {-48, -420}, {48, -420}, {0, -470}, stripe);
  } else if (k == "lollipop") {
    const char* candy[3] = {"ff7eb6", "8fd8ff", "ffd36b"};
    const double xs[3] = {-120, 0, 120}, hs[3] = {260, 340, 260};
    for (int i = 0; i < 3; ++i) {
      rect(dl, xs[i] - 6, -hs[i], 12, hs[i] + 10, hex("fff6ea"));
      // The sweet's centre is 60 px above the stick and its radius is 70, so it covers the last 10
      // px of the stick.
      const Vec2 cc(xs[i], -hs[i] - 60);
      circle(dl, cc, 70, hex(candy[i]));
      arc(dl, cc, 46, 0, 0.8 * TAU, 24, Color(1, 1, 1, 1), 10);
      arc(dl, cc, 22, 0, 0.7 * TAU, 16, Color(1, 1, 1, 1), 8);
    }
  } else if (k == "pagoda") {
    const Color roof = mix(hex("b0423a"), c, 0.3);
    for (int i = 0; i < 4; ++i) {
      // Each storey is 40 px narrower than the one below, from 220 to 100, and stands 90 px
      // higher. Going upwards, each wall is drawn over the roof beneath it.
      const double w = 220 - 40 * i, y = -90.0 * i;
      rect(dl, -0.35 * w, y - 70, 0.7 * w, 80, c);
      poly(dl, {{-0.6 * w, y - 70}, {0.6 * w, y - 70}, {0.42 * w, y - 110}, {-0.42 * w, y - 110}}, roof);
    }
    rect(dl, -4, -420, 8, 60, d);
    for (double lx : {-150.0, 0.0, 150.0}) circle(dl, {lx, -40}, 14, hex("ffb54a"));
  } else if (k == "crystal_spire") {
    glow(dl, {0, -250}, 200, alpha(accent, 0.35), 6);
    // Each row holds x, height and width; shard takes the width first, hence the swapped indexes.
    // The tallest crystal comes last and so stands in front.
    const double cr[5][3] = {{-170, 160, 40}, {170, 190, 46}, {-90, 260, 60}, {90, 300, 70}, {0, 400, 90}};
    const Color tint = mix(c, accent, 0.5);
    for (const auto& q : cr) shard(dl, q[0], 0, q[2], q[1], tint, tint.lightened(0.25));
  } else if (k == "carousel") {
    rect(dl, -170, -90, 340, 20, d);
    for (int i = 0; i < 7; ++i) rect(dl, -154 + 50.0 * i, -270, 8, 180, hex("fff0c8"));
    tri(dl, {-200, -270}, {200, -270}, {0, -400}, mix(hex("ff8aa8"), c, 0.2));
    for (int i = 0; i < 6; ++i) {
      const double x = -175 + 70.0 * i;
      tri(dl, {x, -270}, {x + 30, -270}, {x + 15, -240}, hex(i % 2 ? "8fd8ff" : "ffd36b"));
    }
    circle(dl, {0, -416}, 16, hex("ffd36b"));
    const char* b[3] = {"ff8aa8", "8fd8ff", "ffd36b"};
    for (int i = 0; i < 3; ++i) circle(dl, {240 + 40.0 * i, -330 - 50.0 * i}, 26, hex(b[i]));
  } else if (k == "coral_castle") {
    for (int i = 0; i < 3; ++i) {
      const double x = -120 + 120.0 * i, h = i == 1 ? 280 : 220;
      rrect(dl, x - 40, -h, 80, h + 10, 30, mix(c, hex("ff9d85"), 0.5));
      circle(dl, {x, -h}, 40, mix(c, hex("ffc0a8"), 0.5));
    }
    circle(dl, {0, -330}, 22, hex("fff6e8"));
  } else if (k == "dino_skeleton") {
    const Color bone = mix(hex("f6ecd6"), c, 0.25);
    for (int i = 0; i < 9; ++i) {
      const double x = -140 + 35.0 * i;
      // The sine raises the spine by up to 30 px in the middle. The rib's centre is one radius
      // lower, so each rib hangs with its top on that curve.
      const double y = -180 - 30 * std::sin(PI * i / 8);
      arc(dl, {x, y + 60}, 60, 1.05 * PI, 1.95 * PI, 12, bone, 9);
    }
    line(dl, {-160, -190}, {160, -170}, bone, 14);
    line(dl, {160, -170}, {240, -260}, bone, 12);
    ellipse(dl, {270, -270}, 46, 26, bone, -0.3);
    line(dl, {-160, -190}, {-300, -120}, bone, 10);
    for (double lx : {-120.0, -60.0, 80.0, 140.0}) line(dl, {lx, -170}, {lx, 0}, bone, 12);
  } else if (k == "snow_village") {
    for (double hx : {-170.0, -20.0, 130.0}) {
      rect(dl, hx - 60, -130, 120, 140, mix(hex("c98a5a"), c, 0.3));
      tri(dl, {hx - 80, -130}, {hx + 80, -130}, {hx, -220}, Color(1, 1, 1, 1));
      rect(dl, hx - 17, -95, 34, 34, hex("ffd27a"));
    }
    tri(dl, {200, 10}, {280, 10}, {240, -270}, mix(hex("3f7a5a"), c, 0.2));
  } else if (k == "market_gate") {
    const Color red = mix(hex("c0423a"), c, 0.2);
    rect(dl, -200, -330, 40, 340, red);
    rect(dl, 160, -330, 40, 340, red);
    rect(dl, -220, -350, 440, 40, red);
    rrect(dl, -110, -310, 220, 50, 12, hex("ffd27a"));
    for (int i = 0; i < 9; ++i) {
      const Vec2 p(-200 + 50.0 * i, -250 + 20 * std::sin(0.7 * i));
      glow(dl, p, 30, alpha(hex("ff9a5a"), 0.6), 3);
      rrect(dl, p.x - 12, p.y - 16, 24, 32, 10, hex("ff7a4a"));
    }
  } else if (k == "hive_tower") {
    const Color ring = mix(hex("e8b040"), c, 0.2);
    // The rings shrink from 120 to 50 px and get lighter upwards. They are 60 px apart but 72 px
    // high, so they overlap and leave no gaps.
    for (int i = 0; i < 6; ++i) ellipse(dl, {0, -40 - 60.0 * i}, 120 - 14.0 * i, 36, ring.lightened(0.03 * i));
    ellipse(dl, {0, -70}, 26, 20, hex("5a3a1a"));
  } else if (k == "lightning_rod") {
    poly(dl, {{-140, 10}, {140, 10}, {110, -200}, {-110, -200}}, c);
    rect(dl, -6, -400, 12, 200, d);
    circle(dl, {0, -405}, 14, hex("ffe27a"));
    // The bolt ends at y = -420, right at the top of the ball on the rod.
    const Vec2 bolt[5] = {{30, -640}, {-10, -560}, {25, -520}, {-15, -470}, {0, -420}};
    dl.add_polyline(bolt, hex("fff2a0"), 8, true);
  } else if (k == "observatory") {
    // A whole disc is drawn, and the wall, painted last, covers everything below y = -150. Only
    // the upper half remains visible as a dome, so the wall has to stay last.
    dl.add_circle(Vec2(0, -150), 130, l, true, 1.0, true);
    line(dl, {40, -230}, {140, -360}, d, 26);
    rect(dl, -14, -280, 28, 130, d);
    rect(dl, -140, -150, 280, 160, c);
  } else if (k == "giant_mushroom") {
    // Each row holds x, stem height, cap radius and a switch for the cap's colour.
    const double m[3][4] = {{-120, 180, 90, 0}, {60, 300, 140, 1}, {200, 140, 70, 0}};
    for (const auto& q : m) {
      rrect(dl, q[0] - 22, -q[1], 44, q[1] + 10, 18, mix(hex("f3e6d0"), c, 0.2));
      const Color cap = mix(hex(q[3] > 0 ? "e2a05a" : "dd8fc9"), c, 0.2);
      ellipse(dl, {q[0], -q[1]}, q[2], 0.55 * q[2], cap);
      for (int sp = -1; sp <= 1; ++sp)
        circle(dl, {q[0] + sp * 0.5 * q[2], -q[1] - 0.2 * q[2] + std::abs(sp) * 0.1 * q[2]}, 9,
               Color(1, 1, 1, 0.85));
    }
  } else if (k == "toy_tower") {
    static const char* PAL[5] = {"ff6b6b", "4dabf7", "ffd43b", "69db7c", "b197fc"};
    for (int i = 0; i < 6; ++i) {
      // Blocks of 58 px at steps of 60 leave a gap of 2 px, and every second one is moved 20 px to
      // the right. The sixth block starts the palette again.
      const double x = -60 + (i % 2) * 20.0, y = -58 - 60.0 * i;
      rrect(dl, x, y, 120, 58, 8, mix(hex(PAL[i % 5]), c, 0.25));
      circle(dl, {x + 60, y + 29}, 12, Color(1, 1, 1, 0.6));
    }
    tri(dl, {-60, -420}, {60, -420}, {0, -490}, mix(hex(PAL[0]), c, 0.25));
  } else if (k == "station") {
    rect(dl, -200, -160, 400, 170, c);
    poly(dl, {{-230, -160}, {230, -160}, {170, -230}, {-170, -230}}, mix(hex("c0423a"), c, 0.3));
    circle(dl, {0, -190}, 26, l);
    for (int i = 0; i < 4; ++i) rect(dl, -167 + 95.0 * i, -130, 50, 80, hex("ffe6a8"));
  } else if (k == "prism_palace") {
    for (int i = 0; i < 5; ++i) {
      const double x = -200 + 100.0 * i;
      // The heights come to 200, 280, 320, 280 and 200, so the palace rises towards its middle.
      const double h = 200 + (i % 2 ? 80 : 0) + (i == 2 ? 120 : 0);
      const Color t = mix(Color::from_hsv(std::fmod(0.18 * i, 1.0), 0.35, 1.0), c, 0.3);
      rect(dl, x - 30, -h, 60, h + 10, t);
      tri(dl, {x - 40, -h}, {x + 40, -h}, {x, -h - 90}, t.lightened(0.2));
    }
  } else if (k == "torii") {
    const Color red = mix(hex("d4433a"), c, 0.25);
    for (int i = 0; i < 7; ++i)
      circle(dl, {-210 + 70.0 * i, -380 + (i % 2) * 30.0}, 40, mix(hex("f9c9df"), c, 0.2));
    rect(dl, -165, -290, 30, 300, red);
    rect(dl, 105, -290, 30, 300, red);
    poly(dl, {{-210, -300}, {210, -300}, {230, -330}, {-230, -330}}, red);
    rect(dl, -170, -261, 340, 22, red);
  } else if (k == "harbor_crane") {
    const Color y = mix(hex("e0a040"), c, 0.3);
    rect(dl, -20, -380, 40, 390, y);
    rect(dl, -150, -380, 380, 30, y);
    line(dl, {180, -350}, {185, -225}, d, 4);
    rect(dl, 140, -225, 90, 50, mix(hex("4a8ac8"), c, 0.3));
    const char* cc[3] = {"d4544a", "4a9a6a", "e0a040"};
    for (int i = 0; i < 3; ++i)
      rect(dl, -248 + 60.0 * i, i == 1 ? -100 : -50, 56, 50, mix(hex(cc[i]), c, 0.3));
  } else if (k == "jelly_moon") {
    for (int i = 0; i < 3; ++i) {
      const Vec2 p(-150 + 150.0 * i, i == 1 ? -340 : -260);
      glow(dl, p, 90, alpha(hex("a78ce3"), 0.5), 5);
      arc(dl, p, 23, PI, TAU, 16, hex("d8c8ff"), 46);
      for (int t = 0; t < 5; ++t) {
        Pts tp;
        for (int j = 0; j <= 6; ++j)
          tp.emplace_back(p.x - 30 + 15 * t + 5 * std::sin(j + t), p.y + 15 * j);
        dl.add_polyline(tp, alpha(hex("c8b8ff"), 0.8), 3, true);
      }
    }
  } else if (k == "windmill") {
    poly(dl, {{-60, 10}, {60, 10}, {36, -300}, {-36, -300}}, mix(hex("f6ecd6"), c, 0.25));
    tri(dl, {-44, -300}, {44, -300}, {0, -360}, mix(hex("c0423a"), c, 0.3));
    for (int i = 0; i < 4; ++i) {
      // Four blades at right angles, turned by 0.3 so that they do not stand exactly upright and
      // level.
      const double a = i * PI / 2 + 0.3;
      const Vec2 dir(std::cos(a), std::sin(a));
      line(dl, Vec2(0, -300) + dir * 30, Vec2(0, -300) + dir * 190, hex("fff8e8"), 22);
    }
    circle(dl, {0, -300}, 14, d);
  } else if (k == "sky_temple") {
    rect(dl, -220, -40, 440, 50, hex("f6f2e8"));
    for (int i = 0; i < 6; ++i) rect(dl, -190 + 72.0 * i - 13, -240, 26, 200, hex("fbf8f0"));
    tri(dl, {-240, -240}, {240, -240}, {0, -330}, hex("e8dcc0"));
    circle(dl, {0, -280}, 18, hex("ffd36b"));
  } else if (k == "ice_arch") {
    arc(dl, {0, 0}, 200, PI, TAU, 32, mix(hex("d8f4ff"), c, 0.2), 70);
    for (int i = 0; i < 5; ++i) {
      const double x = -240 + 110.0 * i, h = i % 2 ? 170 : 110;
      tri(dl, {x - 25, 10}, {x + 25, 10}, {x, -h}, mix(hex("bfe8f5"), c, 0.2));
    }
  } else if (k == "tropic_volcano") {
    for (double x : {-200.0, -70.0, 60.0, 190.0}) {
      rect(dl, x - 5, -220, 10, 230, d);
      for (int f = 0; f < 5; ++f) {
        // Five fronds fan over the upper half, from left to right, as in the jungle ridge.
        const double a = PI + f * PI / 4;
        ellipse(dl, Vec2(x, -220) + Vec2(std::cos(a), std::sin(a)) * 40, 50, 13,
                mix(hex("3f8a4a"), c, 0.2), a);
      }
      ellipse(dl, {x + 30, -160}, 18, 24, hex("e04a7a"));
    }
  } else if (k == "crown_castle") {
    const Color gold = hex("f4ce87");
    rect(dl, -220, -200, 440, 210, mix(hex("f8efe0"), c, 0.15));
    // Only a complete set of 30 accents is used, as the indexes below go up to 24. With another
    // number the balls stay gold.
    const bool full = catalogue_accents.size() == 30;
    for (int i = 0; i < 5; ++i) {
      const double x = -200 + 100.0 * i;
      const double h = 300 + (i % 2 ? 60 : 0) + (i == 2 ? 140 : 0);
      rect(dl, x - 30, -h, 60, h + 10, mix(hex("fbf5ea"), c, 0.15));
      tri(dl, {x - 40, -h}, {x + 40, -h}, {x, -h - 90}, gold);
      circle(dl, {x, -h - 96}, 10, full ? catalogue_accents[static_cast<size_t>(6 * i)] : gold);
    }
    Pts crown;
    // Seven points alternate between -580 and -540 and form four prongs; the two added after them
    // close the band at -500.
    for (int i = 0; i < 7; ++i) crown.emplace_back(-60 + 20.0 * i, i % 2 ? -540 : -580);
    crown.emplace_back(60, -500);
    crown.emplace_back(-60, -500);
    poly(dl, crown, gold);
  }
}

// --- fog ---

void BackdropPainter::paint_fog(DrawList& dl, double) const {
  const Color f = hex(style->fog);
  // Both gradients have 0.38 at y = 540, where they meet. The fog thus begins at nothing, is
  // thickest there, and thins to 0.05 at the lower edge.
  vgrad(dl, Rect2(0, 380, SKY_W, 160), alpha(f, 0), alpha(f, 0.38));
  vgrad(dl, Rect2(0, 540, SKY_W, 180), alpha(f, 0.38), alpha(f, 0.05));
}

// --- props ---

void BackdropPainter::paint_props(DrawList& dl, double offset) const {
  Rng rng(SEED_PROPS * world_no);
  const Color c = mix(hex(style->ground), base, 0.25);
  double x = 40;
  // Props, unlike most ridge items, are spaced by chance, 170 to 300 px apart, until the segment
  // is full.
  while (x < SEG) {
    const double s = rng.randf_range(0.75, 1.15);
    const double fy = 640 + rng.randf_range(-8, 14);
    ellipse(dl, {offset + x, fy + 4}, 46 * s, 8 * s, Color(0, 0, 0, 0.13));
    // prop draws from this same generator, and how many numbers it takes depends on the kind. A
    // draw added there therefore moves all props that follow.
    prop(dl, {offset + x, fy}, s, c, rng);
    x += rng.randf_range(170, 300);
  }
  // The ground strip is painted after the props, so its wavy edge hides their feet and the lower
  // part of their shadows. Its wave makes whole cycles per segment and so joins the next one.
  Pts p{{offset, 720}};
  for (int i = 0; i <= 40; ++i) p.emplace_back(offset + 48 * i, 648 + 8 * wave(48 * i, 6, world_no));
  p.emplace_back(offset + SEG, 720);
  poly(dl, p, c.darkened(0.08));
}

void BackdropPainter::prop(DrawList& dl, Vec2 g, double s, const Color& c, Rng& rng) const {
  const std::string& k = style->props;
  const Color d = c.darkened(0.18), l = c.lightened(0.18);
  // The same local frame as for the landmarks: foot at the origin, up negative, sizes multiplied
  // by s.
  Local lf(dl, g, s);
  if (k == "pillar" || k == "pillar_white" || k == "column") {
    Color col = c;
    if (k == "pillar_white") col = mix(hex("f7f3ea"), c, 0.2);
    if (k == "column") col = mix(Color::from_hsv(rng.randf(), 0.3, 1.0), c, 0.3);
    rect(dl, -22, -170, 44, 175, col);
    rect(dl, -32, -180, 64, 16, col.lightened(0.1));
    for (int i = 0; i < 3; ++i) rect(dl, -14 + 12.0 * i, -160, 4, 150, col.darkened(0.08));
    if (k == "pillar") circle(dl, {10, -184}, 16, alpha(hex("5f9a6a"), 0.85));
  } else if (k == "gear") {
    rect(dl, -6, -35, 12, 35, d);
    for (int i = 0; i < 10; ++i) {
      const double a = TAU * i / 10;
      const Vec2 p = Vec2(0, -90) + Vec2(std::cos(a), std::sin(a)) * 58;
      // The teeth are centred on the wheel's rim, and the disc drawn afterwards covers their inner
      // halves.
      rect(dl, p.x - 10, p.y - 10, 20, 20, c);
    }
    circle(dl, {0, -90}, 58, c);
    circle(dl, {0, -90}, 22, l);
  } else if (k == "candle") {
    rrect(dl, -12, -70, 24, 75, 6, mix(hex("efe4d0"), c, 0.3));
    glow(dl, {0, -84}, 30, alpha(accent, 0.7), 4);
    ellipse(dl, {0, -84}, 6, 11, hex("ffd27a"));
  } else if (k == "basalt") {
    glow(dl, {0, 0}, 40, alpha(hex("ff7a2a"), 0.45), 3);
    const double xs[3] = {-40, -12, 16}, tops[3] = {-60, -90, -70};
    // The tops are negative, so -tops + 10 is the height down to 10 px below the foot; a top of
    // -60 gives a column of 70.
    for (int i = 0; i < 3; ++i) rect(dl, xs[i], tops[i], 26, -tops[i] + 10, c.darkened(0.05 * i));
  } else if (k == "pine" || k == "snow_pine") {
    rect(dl, -6, -30, 12, 35, d);
    for (int i = 0; i < 3; ++i) {
      // The tiers are 120, 96 and 72 px wide and each begins 45 px higher. A tier is 80 px tall,
      // so its tip is hidden behind the next one.
      const double w = 120 - 24.0 * i, y = -30 - 45.0 * i, apex = -110 - 45.0 * i;
      tri(dl, {-w / 2, y}, {w / 2, y}, {0, apex}, mix(hex("2f6a46"), c, 0.3));
      if (k == "snow_pine") {
        // The snow covers the part of the tier above ty. Here f is 32 / 80 = 0.4, so the white
        // triangle is 0.4 times as wide at its lower edge and fits the slopes exactly.
        const double ty = -78 - 45.0 * i, f = (ty - apex) / (y - apex);
        tri(dl, {-w / 2 * f, ty}, {w / 2 * f, ty}, {0, apex}, Color(1, 1, 1, 1));
      }
    }
  } else if (k == "fruit_tree" || k == "sakura") {
    rect(dl, -8, -80, 16, 85, hex("7a4a2a"));
    const Color crown = k == "sakura" ? hex("f6b6d2") : mix(hex("5f9e4a"), c, 0.25);
    circle(dl, {0, -120}, 56, crown);
    circle(dl, {-40, -95}, 40, crown);
    circle(dl, {42, -98}, 38, crown);
    circle(dl, {-15, -140}, 28, crown.lightened(0.12));
    if (k == "fruit_tree")
      for (int i = 0; i < 5; ++i) {
        // Two statements' worth of draws in a fixed order, x before y; the ranges keep the fruit
        // around the crown.
        const double fx = rng.randf_range(-50, 50), fy = rng.randf_range(-150, -90);
        circle(dl, {fx, fy}, 8, hex(i % 2 ? "ffb030" : "ff6a4a"));
      }
  } else if (k == "palm" || k == "tropical") {
    const Vec2 trunk[3] = {{0, 0}, {8, -70}, {22, -150}};
    dl.add_polyline(trunk, hex("8a5a32"), 12, true);
    for (int i = 0; i < 6; ++i) {
      // Six fronds, 36 degrees apart, over the upper half. They spread from (22, -150), where the
      // bent trunk ends.
      const double a = PI + i * PI / 5;
      ellipse(dl, Vec2(22, -150) + Vec2(std::cos(a), std::sin(a)) * 42, 48, 12,
              mix(hex("3f9a52"), c, 0.15), a);
    }
    if (k == "tropical") ellipse(dl, {40, -128}, 14, 18, hex("e04a7a"));
  } else if (k == "candy") {
    static const char* CANDY[4] = {"ff7eb6", "8fd8ff", "ffd36b", "a8e88a"};
    const uint32_t pick = rng.randi() % 4;
    rect(dl, -4, -120, 8, 125, hex("fff6ea"));
    circle(dl, {0, -150}, 36, hex(CANDY[pick]));
    arc(dl, {0, -150}, 22, 0, 0.75 * TAU, 18, Color(1, 1, 1, 1), 6);
  } else if (k == "bamboo") {
    for (int i = 0; i < 4; ++i) {
      const double x = -30 + 20.0 * i, top = -220 - 20.0 * i;
      // The stem grows from its top down to 5 px below the foot: a top of -220 gives a length of
      // 225.
      rect(dl, x - 5, top, 10, -top + 5, mix(hex("6aa84a"), c, 0.2));
      for (int j = 0; j < 5; ++j) rect(dl, x - 6, top + 20 + 42.0 * j, 12, 4, hex("3f7a32"));
    }
    ellipse(dl, {10, -230}, 30, 8, hex("8ac85a"), -0.4);
  } else if (k == "crystal" || k == "ice") {
    const Color col = k == "crystal" ? mix(c, accent, 0.55) : mix(hex("d8f4ff"), c, 0.2);
    if (k == "crystal") glow(dl, {0, -60}, 60, alpha(accent, 0.4), 4);
    const double xs[3] = {-26, 0, 26}, hs[3] = {70, 120, 70};
    // shard puts its lower edge 10 px below the given ground, so -10 makes the crystals stand
    // exactly on the foot.
    for (int i = 0; i < 3; ++i) shard(dl, xs[i], -10, 28, hs[i], col, col.lightened(0.2));
  } else if (k == "balloon") {
    const Vec2 b[3] = {{-30, -170}, {0, -200}, {30, -170}};
    const char* cols[3] = {"ff8aa8", "8fd8ff", "ffd36b"};
    for (int i = 0; i < 3; ++i) {
      // Dividing the width by s offsets the scale of the local frame, so strings look equally thin
      // on small and large props. s is at least 0.75 here and cannot be 0.
      dl.add_line(b[i] + Vec2(0, 30), Vec2(0, 0), Color(1, 1, 1, 0.7), 2 / s, true);
      ellipse(dl, b[i], 24, 30, hex(cols[i]));
    }
  } else if (k == "coral") {
    for (int i = 0; i < 5; ++i) {
      const double a = PI + i * PI / 4;
      // Five branches of 80 px fan over the upper half, and each gets a round tip at its end.
      const Vec2 tip = Vec2(std::cos(a), std::sin(a)) * 80;
      line(dl, {0, 0}, tip, mix(hex("ff8f78"), c, 0.2), 14);
      circle(dl, tip, 10, hex("ffb3a0"));
    }
  } else if (k == "kelp") {
    Pts p;
    for (int i = 0; i <= 8; ++i) p.emplace_back(14 * std::sin(0.8 * i), -22.0 * i);
    dl.add_polyline(p, mix(hex("3fa38f"), c, 0.2), 8, true);
  } else if (k == "cactus") {
    const Color g2 = mix(hex("5a9a52"), c, 0.2);
    rrect(dl, -16, -140, 32, 145, 16, g2);
    rrect(dl, -61, -100, 22, 60, 11, g2);
    rrect(dl, 28, -120, 22, 70, 11, g2);
    rect(dl, -40, -50, 30, 14, g2);
    circle(dl, {0, -142}, 8, hex("ff8aa8"));
  } else if (k == "lantern") {
    line(dl, {-90, -200}, {90, -200}, Color(0.2, 0.1, 0.1, 0.6), 2 / s);
    const char* cols[3] = {"ff6a4a", "ffb030", "ff7ab0"};
    for (int i = 0; i < 3; ++i) {
      const Vec2 p(-60 + 60.0 * i, -180);
      glow(dl, p, 40, alpha(hex("ff9a5a"), 0.6), 3);
      rrect(dl, p.x - 14, p.y - 18, 28, 36, 12, hex(cols[i]));
    }
  } else if (k == "flower") {
    static const char* PET[3] = {"ffd84a", "ff8aa8", "ffffff"};
    for (int i = 0; i < 5; ++i) {
      // Stems alternate between 30 and 60 px; the petals and the centre are placed around the
      // stem's upper end.
      const double x = -40 + 20.0 * i, hy = i % 2 ? -60 : -30;
      line(dl, {x, 0}, {x, hy}, hex("4a8a3a"), 3 / s);
      for (int p = 0; p < 5; ++p) {
        const double a = TAU * p / 5;
        circle(dl, Vec2(x, hy) + Vec2(std::cos(a), std::sin(a)) * 8, 7, hex(PET[i % 3]));
      }
      circle(dl, {x, hy}, 5, hex("e8962a"));
    }
  } else if (k == "rock_spire") {
    poly(dl, {{-40, 10}, {-30, -90}, {-6, -180}, {25, -100}, {40, 10}}, c);
    poly(dl, {{-6, -180}, {25, -100}, {40, 10}, {8, 10}}, l);
  } else if (k == "antenna") {
    rect(dl, -4, -160, 8, 165, d);
    arc(dl, {0, -170}, 34, 0.15 * PI, 0.85 * PI, 14, l, 6);
    glow(dl, {0, -166}, 18, alpha(accent, 0.8), 3);
  } else if (k == "mushroom") {
    rrect(dl, -12, -70, 24, 75, 10, hex("f3e6d0"));
    ellipse(dl, {0, -72}, 46, 26, hex(rng.randf() < 0.5 ? "dd8fc9" : "e2a05a"));
    for (int i = -1; i <= 1; ++i) circle(dl, {24.0 * i, i == 0 ? -88.0 : -80.0}, 5, Color(1, 1, 1, 1));
  } else if (k == "block") {
    static const char* PAL[4] = {"ff6b6b", "4dabf7", "ffd43b", "69db7c"};
    for (int i = 0; i < 3; ++i) {
      const uint32_t draw = rng.randi();
      // The draw shifts the palette anew for each block. The sum is unsigned and may wrap around,
      // which does no harm because 4 divides the range evenly.
      rrect(dl, -26 + (i == 1 ? 30 : 0), -46 - 48.0 * i, 52, 46, 6, hex(PAL[(i + draw) % 4]));
    }
  } else if (k == "signal") {
    rect(dl, -5, -170, 10, 175, d);
    rrect(dl, -18, -200, 36, 70, 10, hex("3a3a3a"));
    circle(dl, {0, -182}, 9, hex("ff5a4a"));
    circle(dl, {0, -150}, 9, hex("5ad06a"));
  } else if (k == "container") {
    static const char* COL[3] = {"d4544a", "4a8ac8", "e0a040"};
    rect(dl, -70, -70, 140, 72, mix(hex(COL[rng.randi() % 3]), c, 0.25));
    for (int i = 0; i < 6; ++i) rect(dl, -58 + 22.0 * i, -64, 4, 60, Color(0, 0, 0, 0.12));
  } else if (k == "windmill_small") {
    poly(dl, {{-22, 5}, {22, 5}, {12, -120}, {-12, -120}}, mix(hex("f6ecd6"), c, 0.2));
    for (int i = 0; i < 4; ++i) {
      const double a = i * PI / 2 + 0.5;
      line(dl, {0, -120}, Vec2(0, -120) + Vec2(std::cos(a), std::sin(a)) * 70, hex("fff8e8"), 10);
    }
  } else if (k == "banner") {
    rect(dl, -3, -190, 6, 195, hex("8a6a3a"));
    Color pen = accent;
    // A colour is drawn only from a full set of 30, since the index runs up to 29. Otherwise the
    // world's own accent is used and no number is taken from the generator.
    if (catalogue_accents.size() == 30) pen = catalogue_accents[rng.randi() % 30];
    tri(dl, {3, -186}, {70, -170}, {3, -140}, pen);
  } else {
    // A kind not listed above still leaves something on the ground: a plain round stone.
    circle(dl, {0, -20}, 24, c);
  }
}

// --- water ---

void BackdropPainter::water_colors(const std::string& kind, Color& water, Color& hi) {
  // The default highlight, which several kinds below replace. Both outputs are set on every path,
  // as an unknown kind falls through to a plain blue.
  hi = Color(1, 1, 1, 0.45);
  if (kind == "river" || kind == "pond") {
    water = hex("5ab8e0");
  } else if (kind == "waterfall") {
    water = hex("4a8fd0");
  } else if (kind == "lava") {
    water = hex("ff6a2a");
    hi = alpha(hex("ffd070"), 0.8);
  } else if (kind == "syrup") {
    water = hex("c8643a");
    hi = alpha(hex("ffb070"), 0.6);
  } else if (kind == "honey") {
    water = hex("e8a830");
    hi = alpha(hex("fff0a0"), 0.7);
  } else if (kind == "marsh") {
    water = hex("4a7a5a");
    hi = alpha(hex("a8d8a0"), 0.4);
  } else if (kind == "sea_night") {
    water = hex("1d4f80");
    hi = alpha(hex("8fe0ff"), 0.5);
  } else if (kind == "ice_sea") {
    water = hex("6fb8d0");
    hi = alpha(hex("e8ffff"), 0.7);
  } else {
    water = hex("3f9ed8");
  }
}

// Works in view coordinates and takes the scrolling from cam_x itself, unlike the layers that are
// given an offset. A world without water returns at once.
void BackdropPainter::paint_water(DrawList& dl, double view_w) const {
  if (style->water.empty()) return;
  Color wc, hi;
  water_colors(style->water, wc, hi);
  // At least 1320 px, so the strip covers a view of 1280 with 40 px to spare even when a smaller
  // width is passed.
  const double w = std::max(1280.0, view_w) + 40;
  // A remainder that is never negative. fmod keeps the sign of its first argument, which is
  // negative once the camera moves right: -30 over 120 gives 90 here instead of -30.
  const auto pmod = [](double a, double m) {
    double r = std::fmod(a, m);
    return r < 0 ? r + m : r;
  };
  if (style->water == "waterfall") {
    const double f = pmod(-cam_x * 0.3, SEG);
    // Two falls, one segment apart, so that the next is already in place when the first moves off
    // to the left.
    for (int k = 0; k < 2; ++k) {
      const double x0 = f + SEG * k - 300;
      rect(dl, x0, 300, 110, 380, alpha(wc, 0.85));
      for (int j = 0; j < 8; ++j)
        rect(dl, x0 + 8 + 12 * j, 300 + pmod(time * 160 + 48 * j, 380), 4, 40, Color(1, 1, 1, 0.5));
      glow(dl, {x0 + 55, 680}, 90, Color(1, 1, 1, 0.5), 3);
    }
  }
  rect(dl, 0, 668, w, 60, alpha(wc, 0.92));
  const double off = pmod(-cam_x * 0.5, 120);
  const int n = static_cast<int>(w / 120) + 1;
  // The dashes start one step left of the view and end beyond w. With w = 1320, n is 12 and the
  // last one lies at 1320 + off, so no gap appears at either side while off runs from 0 to 120.
  for (int i = 0; i <= n; ++i) {
    const double x = 120 * i + off - 120, y = 678 + 4 * std::sin(2 * time + i);
    line(dl, {x, y}, {x + 50, y}, hi, 3);
  }
  if (style->water == "lava")
    vgrad(dl, Rect2(0, 608, w, 60), Color(1, 0.5, 0.2, 0), Color(1, 0.5, 0.2, 0.35));
}

// --- particles ---

namespace {
// Groups effects by how they move. new_particle and step_particles go by this group, while the
// look is chosen from the keyword in paint_fx.
enum class Family { None, Falling, Blown, Rain, Rising, Dust, Hover };
Family family_of(const std::string& k) {
  if (k == "snow") return Family::Falling;
  if (k == "petals" || k == "leaves" || k == "confetti") return Family::Blown;
  if (k == "rain") return Family::Rain;
  if (k == "embers" || k == "bubbles" || k == "steam" || k == "lanterns" || k == "spores")
    return Family::Rising;
  if (k == "dust") return Family::Dust;
  if (k == "fireflies" || k == "wisps" || k == "glints" || k == "sparkles" || k == "plankton" ||
      k == "pollen" || k == "stars")
    return Family::Hover;
  return Family::None;
}
}  // namespace

BackdropParticle BackdropPainter::new_particle(Rng& rng, bool anywhere) const {
  BackdropParticle p;
  p.x = rng.randf() * 1700;
  // With anywhere set, the particle starts somewhere in the picture; otherwise it enters at the
  // edge. -20, and 740 for rising ones, lie inside the limits of step_particles (-40 and 750), or
  // the newcomer would be replaced at once.
  p.y = anywhere ? rng.randf() * 720 : -20;
  p.s = rng.randf_range(0.6, 1.4);
  p.ph = rng.randf() * TAU;
  p.rot = rng.randf() * TAU;
  switch (family_of(style->fx)) {
    case Family::Falling:
      p.vy = rng.randf_range(30, 70);
      p.vx = rng.randf_range(-15, 15);
      break;
    case Family::Blown:
      p.vy = rng.randf_range(35, 70);
      p.vx = rng.randf_range(-40, -10);
      break;
    case Family::Rain:
      p.vy = 900;
      p.vx = -220;
      break;
    case Family::Rising:
      // Up is negative, so rising particles get a negative speed, and they enter from below
      // instead of from above.
      p.vy = -rng.randf_range(20, 60);
      p.vx = 0;
      if (!anywhere) p.y = 740;
      break;
    case Family::Dust:
      p.vx = -rng.randf_range(40, 90);
      p.vy = rng.randf_range(-4, 4);
      break;
    case Family::Hover:
      p.vx = rng.randf_range(-12, 12);
      p.vy = rng.randf_range(-10, 10);
      break;
    case Family::None:
      break;
  }
  return p;
}

void BackdropPainter::spawn_particles(std::vector<BackdropParticle>& parts, Rng& rng, int quality,
                                      bool reduced_motion) const {
  // The list is emptied first, so changing to a world without an effect also removes the old
  // particles.
  parts.clear();
  if (style->fx == "none") return;
  static constexpr int COUNTS[3] = {10, 24, 46};
  // Quality outside 0 to 2 is pulled to the nearest end before it is used as an index. Reduced
  // motion halves the number: 10, 24 and 46 become 5, 12 and 23.
  int n = COUNTS[std::clamp(quality, 0, 2)];
  if (reduced_motion) n = static_cast<int>(n * 0.5);
  for (int i = 0; i < n; ++i) parts.push_back(new_particle(rng, true));
}

void BackdropPainter::step_particles(std::vector<BackdropParticle>& parts, Rng& rng, double delta,
                                     double view_w, bool reduced_motion) const {
  const double k = reduced_motion ? 0.5 : 1.0;
  const Family fam = family_of(style->fx);
  const bool wide = style->fx == "dust" || style->fx == "rain";
  for (BackdropParticle& p : parts) {
    // The phase moves at full speed even with reduced motion; only travel and rotation are halved.
    // It drives both the sideways sway here and the twinkling in paint_fx.
    p.ph += 1.7 * delta;
    p.x += (p.vx + 14 * std::sin(p.ph)) * delta * k;
    p.y += p.vy * delta * k;
    p.rot += 1.4 * delta * k;
    if (p.y > 750 || p.y < -40 || p.x < -40 || p.x > view_w + 40) {
      // A particle that has left is replaced in its own place, so the list keeps its length and
      // nothing is allocated while running.
      p = new_particle(rng, false);
      p.x = rng.randf() * (wide ? view_w + 300 : view_w);
      // Hovering and dust particles have no edge they come in from, so they appear at a random
      // height and not at the top.
      if (fam == Family::Hover || fam == Family::Dust) p.y = rng.randf() * 720;
    }
  }
}

void BackdropPainter::paint_fx(DrawList& dl, const std::vector<BackdropParticle>& parts) const {
  const std::string& k = style->fx;
  for (const BackdropParticle& p : parts) {
    const Vec2 at(p.x, p.y);
    // Swings between 0 and 1. The phase gains 1.7 per second and is doubled here, so one twinkle
    // lasts about 1.85 s.
    const double s = p.s, tw = 0.5 + 0.5 * std::sin(2 * p.ph);
    if (k == "fireflies") {
      glow(dl, at, 14 * s, alpha(hex("e8ff9a"), 0.5 * tw + 0.2), 3);
      dl.add_circle(at, 2.5 * s, hex("f6ffc8"));
    } else if (k == "wisps") {
      glow(dl, at, 16 * s, alpha(accent, 0.45 * tw + 0.15), 3);
    } else if (k == "embers") {
      dl.add_circle(at, 3 * s, alpha(hex("ffb050"), 0.6 + 0.4 * tw));
    } else if (k == "steam") {
      dl.add_circle(at, 12 * s, Color(1, 1, 1, 0.09));
    } else if (k == "leaves") {
      ellipse(dl, at, 9 * s, 4 * s, alpha(hex("8ac85a"), 0.9), p.rot);
    } else if (k == "petals") {
      ellipse(dl, at, 8 * s, 4.5 * s, alpha(hex("ffc4dc"), 0.95), p.rot);
    } else if (k == "pollen") {
      dl.add_circle(at, 2.5 * s, alpha(hex("fff3a0"), 0.4 + 0.5 * tw));
    } else if (k == "bubbles") {
      dl.add_arc(at, 8 * s, 0, TAU, 14, Color(1, 1, 1, 0.6), 1.6);
      dl.add_circle(at + Vec2(-3 * s, -3 * s), 1.6 * s, Color(1, 1, 1, 0.8));
    } else if (k == "sparkles" || k == "stars" || k == "glints") {
      const Color c = k == "glints" ? alpha(accent.lightened(0.4), 0.9) : Color(1, 1, 0.9, 0.85);
      // The arms shrink to nothing and grow again with the twinkle, while the opacity stays the
      // same.
      const double r = 6 * s * tw;
      dl.add_line(at - Vec2(r, 0), at + Vec2(r, 0), c, 2);
      dl.add_line(at - Vec2(0, r), at + Vec2(0, r), c, 2);
    } else if (k == "confetti") {
      // The hue follows the slowly growing phase: it goes once round the colour circle when the
      // phase has gained 20, in about 12 s. The correction below keeps it in 0 to 1.
      double h = std::fmod(0.05 * p.ph, 1.0);
      if (h < 0) h += 1;
      const Color c = Color::from_hsv(h, 0.6, 1.0);
      const double cr = std::cos(p.rot), sr = std::sin(p.rot);
      Pts q;
      // The corners of a piece of 8 by 5 px are turned by the particle's rotation around its
      // centre and then scaled by its size.
      for (const Vec2 v : {Vec2(-4, -2.5), Vec2(4, -2.5), Vec2(4, 2.5), Vec2(-4, 2.5)})
        q.emplace_back(at.x + (v.x * cr - v.y * sr) * s, at.y + (v.x * sr + v.y * cr) * s);
      poly(dl, q, c);
    } else if (k == "dust") {
      dl.add_circle(at, 2 * s, Color(1, 0.95, 0.8, 0.45));
    } else if (k == "snow") {
      dl.add_circle(at, 3 * s, Color(1, 1, 1, 0.9));
    } else if (k == "lanterns") {
      glow(dl, at, 18 * s, alpha(hex("ffa060"), 0.5), 3);
      rrect(dl, p.x - 5 * s, p.y - 7 * s, 10 * s, 14 * s, 4, hex("ff7a4a"));
    } else if (k == "rain") {
      // The streak leans 6 px over 24, close to the slope of the drop's speed of 220 over 900, so
      // it points along its path.
      dl.add_line(at, at + Vec2(-6, 24), Color(0.85, 0.9, 1, 0.45), 1.5);
    } else if (k == "spores") {
      dl.add_circle(at, 3 * s, alpha(hex("e8b8f0"), 0.4 + 0.4 * tw));
    } else if (k == "plankton") {
      glow(dl, at, 9 * s, alpha(hex("8fe8ff"), 0.5 * tw + 0.2), 3);
    }
  }
}

}  // namespace tumblo
