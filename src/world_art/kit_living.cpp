/*
 * Builds and paints the moving parts of a world's backdrop: two rows of props that sway, turn or
 * glow, plus clouds, birds, fish and water ripples. setup() picks the world's style and fills the
 * shared lists from a seeded generator. The draw methods are const and compute positions afresh
 * from the time and scroll they are given, so nothing is stepped between frames. Wrapping through
 * pmod() brings an element that leaves one side back on the other.
 */
#include "src/world_art/kit_living.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/math/rng.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/texture.hpp"
#include "src/world_art/world_kit.hpp"
#include "src/world_art/world_style.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Transform2D;
using engine::Vec2;

constexpr double TAU = 2 * std::numbers::pi;
// Rows: parallax, baseline share, height share, tint.
constexpr double ROW_PAR[2] = {0.32, 0.5}, ROW_BOTTOM[2] = {0.84, 0.98}, ROW_H[2] = {0.24, 0.33};
constexpr Color ROW_TINT[2] = {Color(0.72, 0.76, 0.9, 1), Color(0.88, 0.9, 0.97, 1)};
constexpr int ROW_COUNT[3][2] = {{5, 6}, {7, 8}, {8, 10}};
constexpr int CLOUDS[3] = {3, 6, 8}, BIRDS[3] = {2, 4, 5}, FISH[3] = {3, 5, 7}, RIPPLES[3] = {10, 16, 22};
constexpr int UNDERWATER = 12;
constexpr int NO_SKY_LIFE[3] = {10, 12, 18};

// Brings a into the range from 0 up to m even when it is negative, where fmod keeps the sign:
// pmod(-0.25, 1) is 0.75. A width of zero gives 0 instead of a NaN.
double pmod(double a, double m) {
  if (m <= 0) return 0;
  const double r = std::fmod(a, m);
  return r < 0 ? r + m : r;
}

template <size_t N>
bool any_in(std::string_view name, const std::array<std::string_view, N>& keys) {
  for (std::string_view k : keys)
    if (name.find(k) != std::string_view::npos) return true;
  return false;
}

// Two sines at different speeds make the flicker; their amplitudes add up to 0.1, so the opacity
// stays between 0 and 0.2.
void glow_at(DrawList& dl, Vec2 p, double r, double t) {
  const double a = 0.1 + 0.07 * std::sin(3 * t) + 0.03 * std::sin(11 * t);
  dl.add_circle(p, 1.4 * r, Color(1.0, 0.85, 0.5, 0.6 * a));
  dl.add_circle(p, 0.8 * r, Color(1.0, 0.9, 0.6, a));
}

}  // namespace

// The first matching list wins, so the order of these tests decides for a name that holds keys
// from several lists.
KitLiving::Motion KitLiving::kind_of(std::string_view name) {
  if (any_in(name, GLOW_KEYS)) return Motion::GLOW;
  if (any_in(name, SPIN_KEYS)) return Motion::SPIN;
  if (any_in(name, WAVE_KEYS)) return Motion::WAVE;
  if (any_in(name, SWING_KEYS)) return Motion::SWING;
  if (any_in(name, BOB_KEYS)) return Motion::BOB;
  if (any_in(name, SWAY_KEYS)) return Motion::SWAY;
  return Motion::STILL;
}

KitLiving& KitLiving::setup(std::shared_ptr<const WorldKit> kit, int stage, int q) {
  _kit = std::move(kit);
  // The clamp keeps quality a valid index into the tier tables.
  quality = std::clamp(q, 0, 2);
  world = _kit ? _kit->world() : 1;
  const WorldStyleRow& row = WorldStyle::get_style(world);
  night = row.night;
  water = row.water;
  rows.clear();
  clouds.clear();
  birds.clear();
  fish.clear();
  // World and stage fix the seed, so the same kit and quality give the same layout again: world 2,
  // stage 3 seeds with 1224. Values are taken in sequence, so an added or moved draw changes what
  // follows it.
  engine::Rng rng(911 + 131ull * world + 17ull * std::max(0, stage));
  // The pool: every prop once when still, three times otherwise.
  std::vector<Item> pool;
  if (_kit) {
    const engine::Json props = _kit->data().value("props", engine::Json::array());
    const engine::Json hd = _kit->data().value("props_hd", engine::Json::object());
    // Starting at 1 keeps the division for rel_h away from zero.
    double tallest = 1;
    for (const auto& p : props) tallest = std::max(tallest, engine::to_num(p["size"][1]));
    for (const auto& p : props) {
      Item it;
      it.name = p["name"].get<std::string>();
      it.kind = kind_of(it.name);
      it.tex = hd.contains(it.name) ? hd[it.name].get<std::string>() : p["tex"].get<std::string>();
      const double w = engine::to_num(p["size"][0]), h = engine::to_num(p["size"][1]);
      it.rel_h = h / tallest;
      it.asp = h > 0 ? w / h : 1;
      // Copies act as weights for the draw below: with one still and one moving prop, the moving
      // one comes up three times in four on average.
      const int copies = it.kind == Motion::STILL ? 1 : 3;
      for (int c = 0; c < copies; ++c) pool.push_back(it);
    }
  }
  if (!pool.empty())
    for (int r = 0; r < 2; ++r) {
      Row rw{ROW_PAR[r], ROW_BOTTOM[r], ROW_H[r], ROW_TINT[r], {}};
      const int n = ROW_COUNT[quality][r];
      for (int i = 0; i < n; ++i) {
        Item it = pool[rng.randi() % pool.size()];
        // Each item gets its own slot of width 1/n and lands within 15 to 85 % of it, so
        // neighbours start at least 0.3/n apart. With n = 5, i = 2 and a draw of 0.5, u is 0.5.
        it.u = (i + rng.randf_range(0.15, 0.85)) / n;
        it.s = rng.randf_range(0.8, 1.15);
        it.ph = rng.randf() * TAU;
        it.spd = rng.randf_range(0.7, 1.3);
        it.flip = rng.randf() < 0.5;
        rw.items.push_back(std::move(it));
      }
      rows.push_back(std::move(rw));
    }
  if (std::find(std::begin(NO_SKY_LIFE), std::end(NO_SKY_LIFE), world) == std::end(NO_SKY_LIFE)) {
    for (int i = 0; i < CLOUDS[quality]; ++i) {
      Cloud c;
      c.u = rng.randf();
      c.y = rng.randf_range(0.05, 0.3);
      c.s = rng.randf_range(0.7, 1.4);
      c.v = rng.randf_range(0.006, 0.016);
      clouds.push_back(c);
    }
    if (!night)
      for (int i = 0; i < BIRDS[quality]; ++i) {
        Bird b;
        b.u = rng.randf();
        b.y = rng.randf_range(0.1, 0.34);
        b.v = rng.randf_range(0.03, 0.06);
        b.ph = rng.randf() * TAU;
        b.s = rng.randf_range(0.7, 1.2);
        birds.push_back(b);
      }
  }
  if (world == UNDERWATER)
    for (int i = 0; i < FISH[quality]; ++i) {
      Fish f;
      f.u = rng.randf();
      f.y = rng.randf_range(0.2, 0.75);
      f.v = rng.randf_range(0.02, 0.05);
      // A negative speed means swimming left; draw_water() also reads the sign to mirror the fish.
      if (!(rng.randf() < 0.5)) f.v = -f.v;
      f.ph = rng.randf() * TAU;
      f.c = Color::from_hsv(rng.randf(), 0.6, 1);
      f.s = rng.randf_range(0.7, 1.3);
      fish.push_back(f);
    }
  return *this;
}

void KitLiving::draw_sky(DrawList& dl, Vec2 size, double time, double scroll) const {
  const double W = size.x, H = size.y;
  const Color fogc = Color::hex(WorldStyle::get_style(world).fog);
  const double a0 = night ? 0.2 : 0.62;
  Color shade = fogc.darkened(0.18);
  shade.a = 0.8 * a0;
  Color body = Color(1, 1, 1, 1).lerp(fogc, 0.15);
  body.a = a0;
  const Color highlight(1, 1, 1, 0.9 * a0);
  static constexpr double PUFFS[6][3] = {{-46, 6, 26}, {-20, -8, 34}, {10, -14, 40},
                                         {42, -4, 30}, {64, 8, 22},   {6, 10, 34}};
  for (const Cloud& c : clouds) {
    // The track is 1.6 W long and begins 0.3 W left of the view, so a cloud wraps out of sight.
    // With W = 1000, u = 0.5 and time and scroll at 0, x is 500.
    const double x = pmod(c.u * 1.6 * W + time * c.v * W - 0.04 * scroll, 1.6 * W) - 0.3 * W;
    const double y = c.y * H, k = c.s * H / 720;
    // Three full passes, shade then body then highlight, let the circles merge into one cloud;
    // done circle by circle, a later shade would cover an earlier body.
    for (const auto& p : PUFFS) dl.add_circle(Vec2(x + p[0] * k, y + (p[1] + 7) * k), p[2] * 1.04 * k, shade);
    for (const auto& p : PUFFS) dl.add_circle(Vec2(x + p[0] * k, y + p[1] * k), p[2] * k, body);
    for (const auto& p : PUFFS)
      dl.add_circle(Vec2(x + (p[0] - 5) * k, y + (p[1] - 7) * k), p[2] * 0.62 * k, highlight);
  }
  for (const Bird& b : birds) {
    const double x = pmod(b.u * 1.4 * W - time * b.v * W, 1.4 * W) - 0.2 * W;
    const double y = b.y * H + 8 * std::sin(0.8 * time + b.ph);
    const double flap = 6 * std::sin(9 * time + b.ph), k = b.s * H / 720;
    const Vec2 pts[3] = {{x - 10 * k, y - flap * k}, {x, y}, {x + 10 * k, y - flap * k}};
    dl.add_polyline(pts, Color(0.15, 0.15, 0.25, 0.7), 2, true);
  }
  if (night && quality > 0) {
    const double period = 7;
    // One shooting star falls in each 7 s period, visible for the first 12 %, which is 0.84 s. At
    // time 7.42, n is 1 and u is 0.5, so it is half way. n also moves the start along x, so
    // successive stars differ.
    const double n = std::floor(time / period);
    const double u = (time - n * period) / period / 0.12;
    if (u < 1) {
      const Vec2 start(W * (0.2 + 0.6 * pmod(n * 0.37, 1)), 0.08 * H);
      const Vec2 p = start + Vec2(220, 110) * (u * H / 720);
      dl.add_line(p, p - Vec2(60, 30) * (H / 720), Color(1, 1, 1, 0.8 * (1 - u)), 2, true);
    }
  }
  if (world == UNDERWATER)
    for (int k = 0; k < 5; ++k) {
      const double x = W * (0.1 + 0.2 * k) + 40 * std::sin(0.3 * time + k);
      const double w = 40 + 20 * std::sin(0.5 * time + 1.7 * k);
      const Vec2 q[4] = {{x - 0.3 * w, 0}, {x + 0.3 * w, 0}, {x + 1.6 * w, H}, {x + 0.4 * w, H}};
      dl.add_colored_polygon(q, Color(0.8, 1, 1, 0.05));
    }
}

void KitLiving::draw_row(DrawList& dl, Vec2 size, double time,
                         const std::function<double(double)>& scroll_of, int r) const {
  if (r < 0 || r >= static_cast<int>(rows.size()) || !_kit) return;
  const Row& row = rows[static_cast<size_t>(r)];
  const double W = size.x, H = size.y;
  const double scroll = scroll_of ? scroll_of(row.par) : 0;
  const Transform2D saved = dl.transform();
  for (const Item& it : row.items) {
    const auto tex = _kit->tx(it.tex);
    if (!tex) continue;
    // Small props keep at least 55 % of the height share. With H = 720, row 0, s = 1 and rel_h =
    // 0.5, h is 172.8 times 0.775, about 134 px.
    const double h = H * row.height * it.s * (0.55 + 0.45 * it.rel_h), w = h * it.asp;
    const double x = pmod(it.u * 1.8 * W - scroll, 1.8 * W) - 0.4 * W;
    if (x < -w || x > W + w) continue;
    const Vec2 base(x, row.bottom * H);
    const double t = time * it.spd + it.ph;
    // Flip mirrors only these kinds; SPIN reads it as the direction of turn.
    const bool mirror = it.flip && (it.kind == Motion::SWAY || it.kind == Motion::STILL ||
                                    it.kind == Motion::GLOW);
    double rot = 0, skew = 0;
    Vec2 origin = base, local(-w / 2, -h);
    switch (it.kind) {
      case Motion::SWAY: {
        // Gust strength follows the shared clock and the item's place, not its own t, so it passes
        // along the row like a wave.
        const double gust = 0.5 + 0.5 * std::sin(0.35 * time + 6 * it.u);
        skew = std::sin(1.6 * t) * (0.035 + 0.05 * gust);
        break;
      }
      case Motion::WAVE:
        skew = 0.09 * std::sin(3.2 * t);
        break;
      case Motion::SWING:
        rot = 0.05 * std::sin(1.4 * t);
        break;
      case Motion::SPIN:
        // Turning needs the picture's centre as pivot, so origin and local rect change together.
        origin = base - Vec2(0, h / 2);
        local = Vec2(-w / 2, -h / 2);
        rot = 0.35 * time * (it.flip ? 1 : -1);
        break;
      case Motion::BOB:
        origin = base - Vec2(0, 0.05 * h * std::sin(1.2 * t));
        rot = 0.03 * std::sin(0.9 * t);
        break;
      default:
        break;
    }
    dl.set_transform(saved * Transform2D::from_parts(origin, rot, Vec2(mirror ? -1 : 1, 1), -skew));
    // A GLOW prop has its light behind the picture and a SWING prop in front, hence the calls on
    // either side of the texture.
    if (it.kind == Motion::GLOW) glow_at(dl, Vec2(0, -0.45 * h), 0.7 * w, t);
    dl.add_texture_rect(tex, Rect2(local.x, local.y, w, h), false, row.tint);
    if (it.kind == Motion::SWING) glow_at(dl, Vec2(0, -0.6 * h), 0.5 * w, t);
  }
  dl.set_transform(saved);
}

void KitLiving::draw_water(DrawList& dl, Vec2 size, double time, double scroll) const {
  const double W = size.x, H = size.y;
  const Transform2D saved = dl.transform();
  for (const Fish& f : fish) {
    const double x = pmod(f.u * 1.4 * W + time * f.v * W, 1.4 * W) - 0.2 * W;
    const double y = f.y * H + 10 * std::sin(1.5 * time + f.ph), k = f.s * H / 720;
    dl.set_transform(saved * Transform2D::from_parts(Vec2(x, y), 0, Vec2(f.v < 0 ? -k : k, k)));
    Color c = f.c;
    c.a = 0.75;
    dl.add_circle(Vec2(), 9, c);
    const double wag = 2 * std::sin(10 * time);
    const Vec2 tail[3] = {{-7, 0}, {-17, -7 + wag}, {-17, 7 + wag}};
    dl.add_colored_polygon(tail, c);
    dl.add_circle(Vec2(4, -2), 1.6, Color(0.1, 0.1, 0.2, 0.9));
  }
  // This must come before the early return below, or the last fish's transform would stay on the
  // draw list.
  dl.set_transform(saved);
  if (water.empty() || water == "waterfall") return;
  for (int i = 0; i < RIPPLES[quality]; ++i) {
    const double u = pmod(0.137 * i + 0.02 * time - 0.0006 * scroll, 1);
    const double y = H * (0.9 + 0.09 * pmod(0.61 * i, 1));
    // The half length breathes between 20 and 100 % of a base from 18 to 40 px; the multiples of i
    // spread the ripples without a random generator.
    const double half = (18 + 22 * pmod(0.29 * i, 1)) * (0.6 + 0.4 * std::sin(2 * time + i));
    const Color c = water == "lava" ? Color(1.0, 0.7, 0.3, 0.5) : Color(1, 1, 1, 0.45);
    dl.add_line(Vec2(u * W - half, y), Vec2(u * W + half, y), c, 2);
  }
}

}  // namespace tumblo
