/*
 * Paints a world's scenery either as a stack of parallax layers behind the level or as a swaying
 * strip in front of it. setup picks the stage's look, enter_tree then scatters flies and bakes
 * stars from it once, process advances the clock, and draw paints from that stored state. Layers,
 * falls and flies share one scroll formula, so camera, zoom and control height affect them alike.
 * World 1 has its own painting path with a moon, falls and fireflies; the other worlds use a
 * panning sky and particles chosen by the style row.
 */
#include "src/world_art/kit_backdrop.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/scene_tree.hpp"
#include "engine/math/rng.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/texture.hpp"
#include "src/services/settings.hpp"
#include "src/world_art/world_kit.hpp"
#include "src/world_art/world_style.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Transform2D;
using engine::Vec2;
using TexPtr = std::shared_ptr<engine::Texture>;

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2 * PI;
// Indexed by the quality tier, so the tier must be within 0..2 before it is used here.
constexpr int FLY_COUNT[3] = {6, 14, 22};
constexpr double FG_SHARE = 0.35, FG_SCALE = 1.6, FG_PARALLAX = 1.35;
constexpr int STAR_W = 640, STAR_H = 360;

// Remainder that stays non-negative for negative input, so wrapping also works left of the origin:
// pmod(-30, 100) is 70, where fmod alone gives -30. A period of zero or less yields 0 instead of
// NaN.
double pmod(double a, double m) {
  if (m <= 0) return 0;
  const double r = std::fmod(a, m);
  return r < 0 ? r + m : r;
}
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
Color with_alpha(Color c, double a) {
  c.a = a;
  return c;
}

}  // namespace

// Looks for world 1, one row per stage, so row order matters: stage 7 reads index 6, with three
// far falls and the densest fog. Each row gives sky zoom, sky anchor, tint, fog, falls, fly
// density, warm flies, ray strength and star density.
const std::array<KitBackdrop::Variant, 10> KitBackdrop::VARIANTS = {{
    {1.02, {0.55, 0.15}, {1, 1, 1, 1}, 0.55, 0, 1.0, false, 0.5, 1.0},
    {1.05, {0.35, 0.35}, {0.92, 1.0, 1.05, 1}, 0.75, 2, 0.8, false, 0.3, 0.8},
    {1.03, {0.7, 0.2}, {0.95, 0.92, 1.12, 1}, 0.5, 1, 1.0, false, 0.4, 1.3},
    {1.06, {0.25, 0.4}, {1.05, 0.98, 0.95, 1}, 0.6, 0, 1.8, true, 0.2, 0.9},
    {1.02, {0.85, 0.3}, {0.96, 0.98, 1.0, 1}, 0.45, 1, 1.0, false, 0.45, 1.0},
    {1.08, {0.5, 0.05}, {0.95, 0.95, 1.1, 1}, 0.4, 0, 1.2, false, 0.35, 2.0},
    {1.04, {0.45, 0.5}, {0.9, 1.04, 1.06, 1}, 0.85, 3, 0.9, false, 0.3, 0.8},
    {1.02, {0.9, 0.1}, {1.0, 1.0, 1.08, 1}, 0.5, 1, 1.0, true, 1.0, 1.1},
    {1.07, {0.15, 0.55}, {1.06, 0.92, 1.08, 1}, 0.7, 1, 0.8, false, 0.4, 0.9},
    {1.0, {0.75, 0.0}, {1.02, 1.0, 1.1, 1}, 0.6, 2, 1.5, true, 0.9, 1.6},
}};

// World 1 reads the table; other worlds derive their look from two mixes of world and stage, so
// world 5 stage 3 passes 68 and 38. The stage is clamped first, which keeps the table index within
// 0..9.
KitBackdrop::Variant KitBackdrop::variant_for(int world, int stage) {
  stage = std::clamp(stage, 1, 10);
  if (world == 1) return VARIANTS[static_cast<size_t>(stage - 1)];
  const double h1 = WorldKit::_h(13 * world + stage, 1), h2 = WorldKit::_h(7 * world + stage, 2);
  Variant v;
  v.sky_zoom = 1 + 0.08 * h1;
  v.sky_anchor = Vec2(0.3 * h2, 0.1 + 0.35 * h1);
  v.tint = Color(1, 1, 1, 1).lerp(Color::hex(WorldStyle::get_style(world).fog), 0.08 + 0.06 * h2);
  // Set after the blend so the fog colour's alpha can't make the tinted sky translucent.
  v.tint.a = 1;
  v.fog = 0.25 + 0.4 * h2;
  // Falls and rays stay zero because only the world 1 path draws them.
  v.falls = 0;
  v.flies = 0.7 + 0.6 * h1;
  v.warm = false;
  v.rays = 0;
  v.stars = 1;
  return v;
}

// Deals the stars in turn onto three transparent pictures: stars 0, 3, 6 share the first one.
// Drawing each picture with its own alpha phase then makes the groups twinkle separately without a
// draw call per star.
std::array<engine::Image, 3> KitBackdrop::bake_stars(const std::vector<Star>& stars) {
  std::array<engine::Image, 3> out{engine::Image(STAR_W, STAR_H), engine::Image(STAR_W, STAR_H),
                                   engine::Image(STAR_W, STAR_H)};
  for (size_t i = 0; i < stars.size(); ++i) {
    engine::Image& img = out[i % 3];
    const Star& s = stars[i];
    // The scale and offset leave a margin for the one-pixel halo: x = 0.5 lands on column 320 and
    // x = 0 on column 2. The wider halo of big stars reaches two pixels, hence its extra column
    // check.
    const int x = static_cast<int>(s.x * 636) + 2, y = static_cast<int>(s.y * 356) + 2;
    const bool big = s.size > 1.2;
    const Color halo(0.85, 0.92, 1.0, big ? 0.55 : 0.25);
    img.set_pixel(x, y, Color(1, 1, 1, 1));
    img.set_pixel(x - 1, y, halo);
    img.set_pixel(x + 1, y, halo);
    img.set_pixel(x, y - 1, halo);
    img.set_pixel(x, y + 1, halo);
    if (big && x > 3 && x < 636) {
      img.set_pixel(x - 2, y, Color(0.85, 0.92, 1.0, 0.3));
      img.set_pixel(x + 2, y, Color(0.85, 0.92, 1.0, 0.3));
    }
  }
  return out;
}

// Returns the picture row where the foreground strip begins; everything above it is left out. A
// negative band means none was given and selects 58% of the height. For a height of 1000, a band
// of 300 is raised to 400 and one of 995 is lowered to 992.
double KitBackdrop::fg_band(int world, double height, double band) {
  if (world == 1) return WORLD1_FG_BAND;
  if (band < 0) return 0.58 * height;
  return std::clamp(band, 0.4 * height, height - 8);
}

KitBackdrop::KitBackdrop() {
  mouse_filter = engine::MouseFilter::Ignore;
  set_anchors_preset(engine::LayoutPreset::FullRect);
}

// Call this before the node enters the tree: enter_tree builds flies, stars and living scenery
// from the stage, look and role stored here, and does so only once. A null kit falls back to world
// 1's look, but draw then paints nothing.
KitBackdrop& KitBackdrop::setup(std::shared_ptr<const WorldKit> kit, int level_in_world,
                                bool as_foreground) {
  _kit = std::move(kit);
  _stage = std::clamp(level_in_world, 1, 10);
  _foreground = as_foreground;
  const int world = _kit ? _kit->world() : 1;
  _v = variant_for(world, _stage);
  const WorldStyleRow& row = WorldStyle::get_style(world);
  _fx_kind = row.fx.empty() ? "fireflies" : row.fx;
  _night = row.night;
  _fogc = Color::hex(row.fog, Color(1, 1, 1, 1));
  return *this;
}

void KitBackdrop::set_camera(Vec2 c) { _cam = c; }

// Without a tree or settings, motion counts as allowed.
bool KitBackdrop::_reduced_motion() const {
  const engine::SceneTree* t = tree();
  const Settings* s = t ? Settings::get(*t) : nullptr;
  return s && s->reduced_motion();
}

// Camera travel in screen units for a layer with parallax factor f. At reference height and zoom
// 1, a camera at 1000 moves the 0.1 layer by 100; at half that height it moves by 50, matching the
// smaller picture.
double KitBackdrop::scroll(double f) const {
  const double s = size().y / REF_H;
  return _cam.x * zoom * f * s;
}

void KitBackdrop::enter_tree() {
  Control::enter_tree();
  // Re-entering the tree must not append a second set of flies and stars.
  if (_built) return;
  _built = true;
  // A negative quality means the caller chose none, so the settings decide, or the top tier if
  // there are none. An explicit value is kept, though clamped.
  if (quality < 0) {
    const Settings* s = tree() ? Settings::get(*tree()) : nullptr;
    quality = s ? std::clamp(s->quality_tier(), 0, 2) : 2;
  }
  quality = std::clamp(quality, 0, 2);
  // The seed depends only on stage and role, so a stage gets the same layout each time, while the
  // foreground's flies differ from the background's. Adding or reordering draws below changes all
  // later positions.
  engine::Rng rng(4021 + 97ull * _stage + (_foreground ? 1 : 0));
  // Truncates: tier 2 with density 1.0 gives 22 flies behind the level and 7 (from 7.7) in front.
  const int n = static_cast<int>(FLY_COUNT[quality] * _v.flies * (_foreground ? FG_SHARE : 1.0));
  for (int i = 0; i < n; ++i) {
    Fly f;
    f.x = rng.randf();
    f.y = rng.randf_range(0.18, 0.92);
    f.phase = rng.randf() * TAU;
    f.a = rng.randf_range(0.4, 1.1);
    f.b = rng.randf_range(0.5, 1.3);
    f.c = rng.randf_range(1.2, 3.0);
    f.parallax = _foreground ? rng.randf_range(1.4, 1.8) : rng.randf_range(0.35, 0.8);
    f.size = rng.randf_range(0.7, 1.4);
    _flies.push_back(f);
  }
  const int world = _kit ? _kit->world() : 1;
  if (!_foreground && (world == 1 || _night)) {
    const int ns = static_cast<int>(70 * _v.stars);
    for (int i = 0; i < ns; ++i) {
      Star s;
      s.x = rng.randf();
      // The discarded draw that follows still advances the generator; removing it would change
      // this star's size and every later star.
      s.y = rng.randf_range(0.02, 0.5);
      (void)rng.randf();
      s.size = rng.randf_range(0.6, 1.8);
      _stars.push_back(s);
    }
    auto pics = bake_stars(_stars);
    for (int k = 0; k < 3; ++k) _star_tex[k] = engine::Texture::from_image(std::move(pics[k]));
  }
  if (!_foreground) _living.setup(_kit, _stage, quality);
}

void KitBackdrop::process(double dt) {
  // Reduced motion freezes the clock, but the redraw is still requested because the layers must
  // follow the camera.
  if (!_reduced_motion()) _time += dt;
  queue_redraw();
}

void KitBackdrop::draw() {
  // The drawing helpers dereference the kit and scale by the height without checking again, so
  // they rely on this guard.
  if (!_kit || size().y <= 0) return;
  DrawList& dl = canvas();
  if (_foreground)
    _draw_foreground(dl);
  else
    _draw_background(dl);
}

void KitBackdrop::_draw_sky(DrawList& dl, bool panorama) const {
  const TexPtr sky = _kit->tx(engine::str_of(_kit->data()["bg"], "sky"));
  if (!sky) return;
  const double W = size().x, H = size().y;
  // The larger ratio makes the picture cover the control in both directions, and zoom adds slack
  // to pan within. With the pan fraction held to 0..1, no edge of the sky shows.
  const double sk = std::max(W / sky->width(), H / sky->height()) * _v.sky_zoom;
  const double sw = sky->width() * sk, sh = sky->height() * sk;
  double xs;
  if (panorama) {
    // The pan runs from the anchor to the picture's right end over the level: anchor 0.3 at half
    // way gives 0.65. An unknown level width holds it at that midpoint.
    double progress = 0.5;
    if (level_width > 0) progress = clamp01(_cam.x / std::max(1.0, level_width));
    xs = clamp01(_v.sky_anchor.x + progress * (1 - _v.sky_anchor.x));
  } else {
    const double progress = clamp01(scroll(0.02) / std::max(1.0, W));
    xs = clamp01(_v.sky_anchor.x + 0.25 * progress);
  }
  const Vec2 at(-(sw - W) * xs, -(sh - H) * _v.sky_anchor.y);
  dl.add_texture_rect(sky, Rect2(at.x, at.y, sw, sh), false,
                      panorama ? _v.tint : Color(1, 1, 1, 1));
  if (panorama) return;
  // The moon's halo and rays (world 1).
  const Vec2 moon = at + Vec2(MOON_UV.x * sw, MOON_UV.y * sh);
  // The four discs overlap, so their faint alphas add up towards the moon and fade outwards. They
  // are placed from the sky's own offset and scale, which keeps them on the moon as the picture
  // pans.
  const double breathe = 0.5 + 0.5 * std::sin(0.9 * _time);
  for (int r = 0; r < 4; ++r)
    dl.add_circle(moon, 140 * sk * (1.15 + 0.35 * r + 0.08 * breathe),
                  Color(0.75, 0.85, 1.0, 0.05 - 0.008 * r));
  if (_v.rays > 0 && quality > 0) {
    const double diag = std::hypot(W, H) * 1.2;
    for (int k = 0; k < 4; ++k) {
      // Angles start near 112 degrees and y grows downwards, so the rays fall to the lower left,
      // each swaying by 1.5 degrees. Their length exceeds the screen diagonal.
      const double a = (112 + 9 * k + 1.5 * std::sin(0.2 * _time + k)) * PI / 180;
      const Vec2 p1 = moon + Vec2(std::cos(a - 0.035), std::sin(a - 0.035)) * diag;
      const Vec2 p2 = moon + Vec2(std::cos(a + 0.035), std::sin(a + 0.035)) * diag;
      const Vec2 tri[3] = {moon, p1, p2};
      dl.add_colored_polygon(tri, Color(0.8, 0.88, 1.0, 0.025 * _v.rays));
    }
  }
}

void KitBackdrop::_draw_tiled(DrawList& dl, const TexPtr& tex, double f, double top,
                              const Color& tint) const {
  if (!tex || tex->height() <= 0) return;
  const double W = size().x, H = size().y;
  const double w = tex->width() * H / tex->height();
  if (w <= 0) return;
  // Starts at or left of the edge: scroll 2500 with tiles 1000 wide begins at -500. The extra unit
  // of width overlaps the next tile to hide seams.
  for (double x = -pmod(scroll(f), w); x < W; x += w)
    dl.add_texture_rect(tex, Rect2(x, top, w + 1, H), false, tint);
}

void KitBackdrop::_fog_band(DrawList& dl, double cy, double h, double strength,
                            double speed) const {
  if (strength <= 0) return;
  const double W = size().x;
  // The drift of at most 30 stays below the 40-unit overhang, so the band's ends never enter the
  // view.
  const double drift = 30 * std::sin(6 * speed * _time);
  const Color c0(0.66, 0.78, 1.0, 0), c1(0.66, 0.78, 1.0, strength);
  const double x0 = -40 + drift, x1 = W + 40 + drift;
  const Vec2 up[4] = {{x0, cy - h / 2}, {x1, cy - h / 2}, {x1, cy}, {x0, cy}};
  const Color uc[4] = {c0, c0, c1, c1};
  dl.add_polygon(up, uc);
  const Vec2 down[4] = {{x0, cy}, {x1, cy}, {x1, cy + h / 2}, {x0, cy + h / 2}};
  const Color dc[4] = {c1, c1, c0, c0};
  dl.add_polygon(down, dc);
}

void KitBackdrop::_running_water(DrawList& dl, double x0, double x1, double y0, double y1,
                                 double a) const {
  if (y1 - y0 <= 4) return;
  const double len = y1 - y0;
  for (int j = 0; j < 3; ++j) {
    const double x = x0 + (j + 0.5) * (x1 - x0) / 3;
    for (int k = 0; k < 2; ++k) {
      // Two streaks per column run half a fall apart and wrap to the top. Each is cut at the foot:
      // in a fall 100 high, a streak at 90 is 10 long instead of 24.
      const double y = y0 + pmod(150 * _time + 41 * j + k * len / 2, len);
      const double l = std::min(24.0, y1 - y);
      dl.add_rect(Rect2(x - 1, y, 2, l), Color(0.88, 0.97, 1.0, 0.38 * a));
    }
  }
  // Foam appears only when the foot is on screen, not when the water runs off the bottom.
  if (y1 < size().y - 2)
    for (int b = 0; b < 2; ++b) {
      const double x = x0 + (x1 - x0) * (b + 0.5) / 2 + 3 * std::sin(3 * _time + b);
      dl.add_circle(Vec2(x, y1 - 2), 6 + 2 * std::sin(4 * _time + b), Color(0.9, 0.97, 1.0, 0.35 * a));
    }
}

void KitBackdrop::_draw_falls(DrawList& dl, double mid_top) const {
  // This must use the same 0.1 factor as the far layer, or the falls would slide across its
  // cliffs.
  const double W = size().x, H = size().y, s = H / REF_H, seg = SEG * s;
  // Far falls scroll with the far layer.
  const double far_off = -pmod(scroll(0.1), seg);
  for (int i = 0; i < std::min(_v.falls, 3); ++i)
    for (double base = far_off; base < W + seg; base += seg) {
      const double cx = base + FAR_FALLS[static_cast<size_t>(i)] * s;
      if (cx < -20 || cx > W + 20) continue;
      const double y0 = 510 * s, y1 = 0.86 * H;
      dl.add_rect(Rect2(cx - 9 * s, y0, 18 * s, y1 - y0), Color(0.55, 0.8, 0.95, 0.45));
      _running_water(dl, cx - 9 * s, cx + 9 * s, y0, y1, 0.6);
    }
  (void)mid_top;
}

void KitBackdrop::_draw_flies(DrawList& dl) const {
  const double W = size().x, H = size().y, s = H / REF_H;
  for (const Fly& f : _flies) {
    // Wraps over 1.4 screen widths, from -0.2 W to 1.2 W, so a fly jumps from one side to the
    // other out of view.
    const double bx = pmod(f.x * 1.4 * W - 0.6 * scroll(f.parallax), 1.4 * W) - 0.2 * W;
    const Vec2 p(bx + 30 * s * std::sin(f.a * _time + f.phase),
                 f.y * H + 18 * s * std::cos(f.b * _time + f.phase));
    const double blink = 0.25 + 0.75 * std::max(0.0, std::sin(f.c * _time + f.phase));
    // The fixed phase picks the colour, so a fly never changes it: phase 0.25 gives 2, even and
    // warm, while 0.37 gives 3 and stays green.
    const bool warm = _v.warm && static_cast<int64_t>(std::floor(10 * f.phase)) % 2 == 0;
    const Color c = Color::hex(warm ? "ffd98a" : "d6ff9e");
    const double r = (_v.warm ? 9 : 6) * f.size * s * (_foreground ? FG_SCALE : 1.0);
    dl.add_circle(p, r, with_alpha(c, 0.16 * blink));
    dl.add_circle(p, 0.3 * r, with_alpha(c, 0.9 * blink));
  }
}

void KitBackdrop::_draw_particles(DrawList& dl) const {
  const double W = size().x, H = size().y, s = H / REF_H;
  const std::string& k = _fx_kind;
  for (const Fly& f : _flies) {
    const double bx = pmod(f.x * 1.4 * W - 0.6 * scroll(f.parallax), 1.4 * W) - 0.2 * W;
    const double r = 5 * f.size * s * (_foreground ? FG_SCALE : 1.0);
    const double t = _time;
    if (k == "embers" || k == "bubbles" || k == "snow") {
      const bool rise = k != "snow";
      const double speed = k == "embers" ? 0.06 : 0.05;
      // Height is a fraction of the screen wrapped to 0..1, so particles leaving one edge return
      // at the other without being respawned.
      const double y = pmod(f.y + (rise ? -1 : 1) * speed * f.a * t, 1) * H;
      const double sway = (k == "embers" ? 14 : k == "snow" ? 20 : 10) * s * std::sin(f.b * t + f.phase);
      const Vec2 p(bx + sway, y);
      if (k == "embers") {
        dl.add_circle(p, r * 1.4, Color(1.0, 0.55, 0.2, 0.18));
        dl.add_circle(p, r * 0.4, Color(1.0, 0.8, 0.4, 0.9));
      } else if (k == "snow") {
        dl.add_circle(p, r * 0.6, Color(1, 1, 1, 0.85));
      } else {
        dl.add_arc(p, r, 0, TAU, 16, Color(1, 1, 1, 0.55), 1.5);
      }
    } else if (k == "leaves" || k == "petals" || k == "pollen" || k == "confetti") {
      const double y = pmod(f.y + 0.04 * f.a * t, 1) * H;
      const Vec2 p(bx + 30 * s * std::sin(f.b * t + f.phase), y);
      Color c = k == "leaves"   ? Color::hex("8fd06a")
                : k == "petals" ? Color::hex("ffb3d1")
                : k == "pollen" ? Color::hex("fff0a0")
                                : Color::from_hsv(pmod(f.phase, 1), 0.6, 1);
      c.a = 0.85;
      const Transform2D saved = dl.transform();
      // Turning and flattening happen around the particle's own centre, on top of the current
      // transform, which must be restored before the next particle.
      dl.set_transform(saved * Transform2D::from_parts(p, f.c * t, Vec2(1, 0.55)));
      dl.add_circle(Vec2(), r * 0.8, c);
      dl.set_transform(saved);
    } else if (k == "rain") {
      const Vec2 p(bx, pmod(f.y + 0.5 * f.a * t, 1) * H);
      dl.add_line(p, p + Vec2(-6 * s, 18 * s), Color(0.8, 0.88, 1.0, 0.5), 1.5);
    } else if (k == "steam" || k == "smoke" || k == "dust" || k == "spores") {
      const Vec2 p(bx + 40 * s * std::sin(0.3 * f.a * t + f.phase),
                   f.y * H + 20 * s * std::sin(0.2 * t + f.phase));
      dl.add_circle(p, r * 4, with_alpha(_fogc, 0.08 + 0.05 * std::sin(t + f.phase)));
    } else {
      // Any other kind, including the default fireflies, hovers and blinks in a lightened fog
      // colour.
      const Vec2 p(bx + 30 * s * std::sin(f.a * t + f.phase), f.y * H + 18 * s * std::cos(f.b * t + f.phase));
      const double blink = 0.25 + 0.75 * std::max(0.0, std::sin(f.c * t + f.phase));
      const Color c = _fogc.lightened(0.3);
      dl.add_circle(p, r, with_alpha(c, 0.16 * blink));
      dl.add_circle(p, 0.3 * r, with_alpha(c, 0.9 * blink));
    }
  }
}

void KitBackdrop::_draw_background(DrawList& dl) const {
  const engine::Json& bg = _kit->data()["bg"];
  const double W = size().x, H = size().y, s = H / REF_H;
  const TexPtr far = _kit->tx(engine::str_of(bg, "far"));
  const TexPtr mid = _kit->tx(engine::str_of(bg, "mid"));
  const auto scroll_of = [this](double f) { return scroll(f); };
  const int world = _kit->world();
  // Painted back to front, so the order of calls decides what covers what: fog and living rows sit
  // between the far and mid layers.
  if (world == 1) {
    _draw_sky(dl, false);
    for (int k = 0; k < 3; ++k)
      if (_star_tex[k])
        dl.add_texture_rect(_star_tex[k], Rect2(0, 0, W, H), false,
                            Color(1, 1, 1, 0.45 + 0.55 * std::max(0.0, std::sin(1.3 * _time + 2.1 * k))));
    _living.draw_sky(dl, size(), _time, scroll(1));
    const Color t = _v.tint;
    _draw_tiled(dl, far, 0.1, 40 * s, Color(0.95 * t.r, 0.95 * t.g, t.b, 1));
    if (_v.falls > 0) _draw_falls(dl, 70 * s);
    _fog_band(dl, 0.62 * H, 0.2 * H, 0.16 * _v.fog, 0.05);
    _living.draw_row(dl, size(), _time, scroll_of, 0);
    _draw_tiled(dl, mid, 0.28, 70 * s, t);
    // The mid falls scroll with the mid layer.
    if (mid) {
      const double seg = mid->width() * H / mid->height();
      // Converts fall columns from segment units to the mid picture's drawn width, which may
      // differ from the height scale. Factor 0.28 and the top offset of 70 must match the mid
      // layer's tiling above.
      const double ks = seg / SEG;
      for (double base = -pmod(scroll(0.28), seg); base < W; base += seg)
        for (const auto& f : MID_FALLS) {
          const double x0 = base + f[0] * ks, x1 = base + f[1] * ks;
          if (x1 < -10 || x0 > W + 10) continue;
          _running_water(dl, x0, x1, 70 * s + f[2] * s, std::min(H, 70 * s + f[3] * s), 1);
        }
    }
    _living.draw_row(dl, size(), _time, scroll_of, 1);
    _fog_band(dl, 0.84 * H, 0.2 * H, 0.22 * _v.fog, 0.09);
    if (fx_enabled) _draw_flies(dl);
    return;
  }
  _draw_sky(dl, true);
  _living.draw_sky(dl, size(), _time, scroll(1));
  if (_night)
    for (int k = 0; k < 3; ++k)
      if (_star_tex[k])
        dl.add_texture_rect(_star_tex[k], Rect2(0, 0, W, 0.6 * H), false,
                            Color(1, 1, 1, 0.3 + 0.4 * std::max(0.0, std::sin(1.3 * _time + 2.1 * k))));
  // Partly transparent, so the panning sky shows through the ridges.
  _draw_tiled(dl, far, 0.1, 10 * s, Color(1, 1, 1, 0.55));
  _fog_band(dl, 0.7 * H, 0.25 * H, 0.12 * _v.fog, 0.05);
  _living.draw_row(dl, size(), _time, scroll_of, 0);
  _draw_tiled(dl, mid, 0.28, 40 * s, Color(1, 1, 1, 0.8));
  _living.draw_row(dl, size(), _time, scroll_of, 1);
  _living.draw_water(dl, size(), _time, scroll(1));
  _fog_band(dl, 0.92 * H, 0.16 * H, 0.16 * _v.fog, 0.09);
  if (fx_enabled) _draw_particles(dl);
}

void KitBackdrop::_draw_foreground(DrawList& dl) const {
  const engine::Json& bg = _kit->data()["bg"];
  const TexPtr fg = _kit->tx(engine::str_of(bg, "fg"));
  const double W = size().x, H = size().y;
  if (fg && fg->height() > 0) {
    const double ph = fg->height(), pw = fg->width();
    const double band = fg_band(_kit->world(), ph, engine::num_of(bg, "fg_band", -1));
    const double k = H / ph;
    const double strip_h = (ph - band) * k, w = pw * k;
    // A slow and a faster sine combine into a skew of at most 0.065. The transform's origin is the
    // bottom edge, so the foot stays put while the top sways; the loop runs past the right edge to
    // allow for that lean.
    const double lean = 0.045 * std::sin(1.3 * _time) + 0.02 * std::sin(0.37 * _time);
    const Transform2D saved = dl.transform();
    dl.set_transform(saved * Transform2D::from_parts(Vec2(0, H), 0, Vec2(1, 1), lean));
    const Color tint = _kit->world() == 1 ? Color(0.78, 0.86, 1.0, 0.94) : Color(1, 1, 1, 0.9);
    if (w > 0)
      for (double x = -pmod(scroll(FG_PARALLAX), w); x < W + strip_h; x += w)
        dl.add_texture_rect_region(fg, Rect2(x, -strip_h, w + 1, strip_h),
                                   Rect2(0, band, pw, ph - band), tint);
    dl.set_transform(saved);
  }
  if (fx_enabled) {
    if (_kit->world() == 1)
      _draw_flies(dl);
    else
      _draw_particles(dl);
  }
}

}  // namespace tumblo
