/*
 * Paints an animated backdrop: a child picture lies behind, and shapes are drawn over it from one
 * clock, _t. process() advances that clock and, for "meadow", calls _update_meadow() at a limited
 * rate, which shows either a frame of the atlas pages or the still picture, and leaves
 * _live_showing and _placed for draw() to read. The other palettes set their SVG in _apply() and
 * then just repaint. Particles are not simulated step by step: _bits and _seeds keep their random
 * starting values, and positions are worked out from _t.
 */
#include "src/ui/bold_kit/animated_backdrop.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/scene_tree.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "engine/math/rng.hpp"
#include "src/services/settings.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Vec2;
constexpr double PI = std::numbers::pi;

// win() is a soft window: 1 between a and b, fading to 0 over a width of e at both ends. The masks
// c and f limit the movement to a few areas of the picture; elsewhere p stays equal to uv and the
// picture stands still. The shifts are small, at most 0.013 of the width for c and 0.005 for f.
// The final clamp keeps the shifted point inside the texture.
const char* WIND_SHADER = R"(
uniform float motion_phase;
float win(float x, float a, float b, float e) {
  return smoothstep(a, a + e, x) * (1.0 - smoothstep(b - e, b, x));
}
vec4 shade(vec2 uv, vec4 color) {
  float t = motion_phase;
  float u = uv.x;
  float v = uv.y;
  float c = max(win(u, 0.32, 0.56, 0.045) * win(v, 0.0, 0.29, 0.045),
                win(u, 0.18, 0.32, 0.035) * win(v, 0.09, 0.24, 0.035));
  vec2 p = uv;
  p.x += c * (0.009 * sin(0.23 * t + 3.0 * v) + 0.004 * sin(0.11 * t));
  p.y += c * 0.002 * sin(0.17 * t + 5.0 * u);
  float f = win(u, 0.26, 0.78, 0.045) * win(v, 0.735, 0.865, 0.035);
  float wind = 0.0035 * sin(32.0 * u + 1.25 * t) + 0.0015 * sin(24.0 * v + 15.0 * u - 0.8 * t);
  p.x += f * wind;
  p.y += f * 0.0012 * sin(22.0 * u + 0.9 * t);
  return sample_texture(clamp(p, vec2(0.0), vec2(1.0))) * color;
}
)";

// Uses floor, not fmod, so that negative input also lands in 0 to 1: -0.25 gives 0.75. Rising bits
// rely on this, as their y falls below 0 with time.
double wrap01(double x) {
  return x - std::floor(x);
}

// Gives n points from the rightmost one around; the first point is not repeated at the end.
std::vector<Vec2> ellipse(Vec2 c, double rx, double ry, int n = 28) {
  std::vector<Vec2> v;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * PI * i / n;
    v.emplace_back(c.x + rx * std::cos(a), c.y + ry * std::sin(a));
  }
  return v;
}

}  // namespace

V3Backdrop::V3Backdrop(std::string palette)
    : engine::Control("V3Backdrop"), _palette(std::move(palette)) {
  set_anchors_preset(engine::LayoutPreset::FullRect);
  mouse_filter = engine::MouseFilter::Ignore;
  _picture = make_child<engine::TextureRect>(nullptr, "Picture");
  _picture->expand = true;
  _picture->update_minimum_size();
  // draw() paints on this control, so a picture in front of it would hide the shapes.
  _picture->show_behind_parent = true;
  _picture->mouse_filter = engine::MouseFilter::Ignore;
  // All backdrops share the one shader, but each has its own material, because motion_phase
  // follows the clock of the single backdrop.
  static auto shader = std::make_shared<engine::CanvasShader>(WIND_SHADER);
  _wind = std::make_shared<engine::CanvasMaterial>(shader);
}

V3Backdrop::~V3Backdrop() = default;

// Outside a tree, or without Settings, motion counts as not reduced; _tier() then falls back to 1.
bool V3Backdrop::_reduced() const {
  Settings* s = tree() ? Settings::get(*tree()) : nullptr;
  return s && s->reduced_motion();
}

int V3Backdrop::_tier() const {
  Settings* s = tree() ? Settings::get(*tree()) : nullptr;
  return s ? s->quality_tier() : 1;
}

bool V3Backdrop::wind_on() const {
  return _picture->material != nullptr;
}

void V3Backdrop::enter_tree() {
  engine::Control::enter_tree();
  // Made here and not in the constructor because _tier() needs the tree. Entering again keeps the
  // bits. The fixed seed repeats the same layout each time, and the 7 bits of tier 0 are the first
  // 7 of the 14, so the order of the random calls below matters.
  if (_bits.empty()) {
    engine::Rng rng(129);
    const int n = _tier() > 0 ? 14 : 7;
    for (int i = 0; i < n; ++i) {
      // x and y are fractions of the control's size, s scales the drawn shape, v is the drift per
      // second in the same fractions, and ph shifts the waves so that bits do not sway in step. At
      // v = 0.02 a crossing takes 50 s.
      Bit b{};
      b.x = rng.randf();
      b.y = rng.randf();
      b.s = rng.randf_range(0.5, 1.0);
      b.v = rng.randf_range(0.012, 0.03);
      b.ph = rng.randf_range(0.0, 2 * PI);
      _bits.push_back(b);
    }
  }
  _apply();
}

void V3Backdrop::set_palette(std::string p) {
  _palette = std::move(p);
  // Outside a tree just the name is stored; enter_tree() applies it later.
  if (inside_tree()) _apply();
}

// The picture is placed by hand with set_rect(), so a new size has to place it again. Going
// through _apply() does not read the SVG again, since V3::svg_texture() caches it.
void V3Backdrop::size_changed() {
  if (_palette == "meadow")
    _update_meadow();
  else if (inside_tree())
    _apply();
  queue_redraw();
}

void V3Backdrop::_apply() {
  if (_palette == "meadow") {
    if (_seeds.empty()) {
      engine::Rng rng(2026);
      for (int i = 0; i < 18; ++i) {
        Bit b{};
        b.x = rng.randf();
        b.y = rng.randf_range(0.15, 0.9);
        b.s = rng.randf_range(0.6, 1.2);
        b.v = rng.randf_range(0.012, 0.03);
        b.ph = rng.randf_range(0.0, 2 * PI);
        // Seeds 0, 6 and 12 become butterflies. Tier 0 draws the first nine seeds, so it still
        // shows two of them.
        b.fly = i % 6 == 0;
        _seeds.push_back(b);
      }
    }
    _update_meadow();
  } else {
    // Coming from the meadow, the atlas pages are released and the wind material is taken off, or
    // it would go on bending the new palette's picture.
    _drop_live();
    _picture->material = nullptr;
    auto tex = V3::svg_texture("assets/ui/v3/bg/" + _palette + ".svg");
    _picture->set_texture(tex);
    _picture->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCovered;
    _picture->set_rect(engine::Rect2(Vec2(), size()));
  }
  queue_redraw();
}

// The sampling rate falls with the tier, but the loop lasts 2.6 s in each. At t = 1.27 tier 0
// takes sample 12 and shows frame 36, tier 1 takes sample 25 and shows 37, tier 2 shows 38.
int V3Backdrop::live_frame(double t, int tier) {
  tier = std::clamp(tier, 0, 2);
  const int rate = tier == 0 ? 10 : tier == 1 ? 20 : 30;
  const double local = std::fmod(t, LIVE_DURATION);
  const int sample = static_cast<int>(local * rate);
  return std::clamp(static_cast<int>(sample * 30 / rate), 0, LIVE_FRAMES - 1);
}

// A page holds rows of four cells, 644 × 364 px each: the 640 × 360 frame with a 2 px border
// around it. Frame 47 is slot 7 of page 2, so column 3 and row 1, which puts its corner at (1934,
// 366).
std::pair<int, engine::Rect2> V3Backdrop::live_region(int frame) {
  const int page = frame / LIVE_PAGE_CAPACITY, slot = frame % LIVE_PAGE_CAPACITY;
  return {page,
          engine::Rect2(644.0 * (slot % 4) + 2, 364.0 * (slot / 4) + 2, LIVE_SIZE.x, LIVE_SIZE.y)};
}

void V3Backdrop::_drop_live() {
  _pages.clear();
  _live_showing = false;
  // No real frame is -1, so the next _try_live() sets its texture again even if it comes to the
  // same frame number. _live_failed is left alone, so a failed load is not repeated.
  _frame = -1;
}

bool V3Backdrop::_try_live() {
  if (_live_failed) return false;
  if (_pages.empty()) {
    for (std::string_view p : LIVE_PATHS) {
      auto img = engine::load_png(engine::asset_path(p));
      if (!img) {
        // It is all pages or none: the ones already loaded are dropped, so _pages[page] cannot
        // meet a half-filled list.
        _live_failed = true;
        _pages.clear();
        return false;
      }
      _pages.push_back(engine::Texture::from_image(*img));
    }
  }
  const int frame = live_frame(_t, _tier());
  // While the frame number stays the same, a call only places the picture again.
  if (frame != _frame) {
    _frame = frame;
    auto [page, region] = live_region(frame);
    _picture->set_texture(engine::Texture::region_of(
        _pages[page],
        engine::RectI{static_cast<int>(region.position.x), static_cast<int>(region.position.y),
                      static_cast<int>(region.size.x), static_cast<int>(region.size.y)}));
  }
  // An earlier still picture may have left the wind material on.
  _picture->material = nullptr;
  // The larger ratio makes the frame cover the control, and the overhang is cut evenly. At 1280 ×
  // 800 the ratios are 2 and 2.22, so the frame becomes 1422 × 800 and loses about 71 px on the
  // left and on the right.
  const double k = std::max(size().x / LIVE_SIZE.x, size().y / LIVE_SIZE.y);
  const Vec2 s = LIVE_SIZE * k;
  _picture->set_rect(engine::Rect2((size() - s) * 0.5, s));
  _live_showing = true;
  return true;
}

void V3Backdrop::_update_meadow() {
  auto still = ThemeBuilder::load_texture(MEADOW);
  if (!still || size().x <= 0 || size().y <= 0) return;
  ++_meadow_updates;
  // Reduced motion is tested first, so the atlas pages are not even loaded then. A failed load
  // falls through to the still picture with the wind on it.
  if (!_reduced() && _try_live()) return;
  _drop_live();
  _picture->set_texture(still);
  _picture->material = _reduced() ? nullptr : _wind;
  const double b = 0.5 + 0.5 * std::sin(0.12 * _t);
  const Vec2 ps(still->width(), still->height());
  // Scales 3.5 to 5.5 percent beyond what covering needs. The spare edge takes up the drift of the
  // origin, up to 10 px sideways and 2 to 10 px upwards; at 1280 × 720 it is at least 12 px on
  // each side.
  const double k = std::max(size().x / ps.x, size().y / ps.y) * (1.035 + 0.02 * b);
  const Vec2 s = ps * k;
  const Vec2 origin =
      (size() - s) * 0.5 + Vec2(10 * std::sin(0.07 * _t), -6 + 4 * std::cos(0.09 * _t));
  // Kept for _draw_meadow(), which pins its rays, waterfalls and lamp to this rectangle.
  _placed = engine::Rect2(origin, s);
  _picture->set_rect(_placed);
  _wind->set_uniform("motion_phase", static_cast<float>(_t));
  queue_redraw();
}

void V3Backdrop::process(double dt) {
  // The clock stops while hidden, so the animation goes on from where it was.
  if (!is_visible_in_tree()) return;
  const bool reduced = _reduced();
  if (_palette != "meadow") {
    _t += dt * (reduced ? 0.3 : 1.0);
    queue_redraw();
    return;
  }
  const int tier = _tier();
  // Both remembered values start at -1, so the first step counts as a change and updates the
  // meadow at once.
  const bool changed = _last_reduced != static_cast<int>(reduced) || _last_tier != tier;
  _last_reduced = reduced;
  _last_tier = tier;
  // The meadow's clock stands still under reduced motion, whereas the other palettes go on at 0.3
  // of the speed.
  if (reduced) {
    if (changed) _update_meadow();
    return;
  }
  _t += dt;
  _since_update += dt;
  const double step = tier == 0 ? 1.0 / 20 : 1.0 / 30;
  if (changed || _since_update >= step) {
    // Keeps the remainder so that the average rate holds. With steps of 0.025 s and a limit of
    // 1/30 s, the second step reaches 0.05, updates and carries about 0.017 over.
    _since_update = changed ? 0.0 : std::fmod(_since_update, step);
    _update_meadow();
  }
}

void V3Backdrop::draw() {
  if (_palette == "ocean" || _palette == "royal")
    _draw_spot_and_bits(_palette == "royal");
  else if (_palette == "pop")
    _draw_pop();
  else if (_palette == "meadow")
    _draw_meadow();
}

void V3Backdrop::_draw_spot_and_bits(bool royal) {
  const double w = size().x, h = size().y, t = _t;
  const double p = 0.5 + 0.5 * std::sin(0.9 * t);
  // Five see-through ellipses share one centre. They overlap most in the middle, and the larger
  // ones are fainter, which gives a glow that fades outwards.
  for (int i = 0; i < 5; ++i) {
    const double r = h * (0.18 + 0.09 * i);
    const double a = (royal ? 0.12 + 0.05 * p : 0.1 + 0.05 * p) * (1 - i / 5.0) * 0.55;
    const Color c = royal ? Color(1, 0.9, 0.62, a) : Color(1, 1, 0.92, a);
    draw_colored_polygon(ellipse(Vec2(w / 2, 0.46 * h), r, r * 0.62, 40), c, true);
  }
  // A slanted band moves right at 60 px/s and starts over after w + 900 px, about 36 s at a width
  // of 1280.
  const double x0 = std::fmod(60 * t, w + 900) - 450;
  const Vec2 sheen[4] = {{x0, h}, {x0 + 420, 0}, {x0 + 520, 0}, {x0 + 100, h}};
  draw_colored_polygon(sheen, Color(1, 1, 1, 0.035));
  for (const Bit& b : _bits) {
    const double y = wrap01(b.y - t * b.v);
    const double x = b.x + 0.01 * std::sin(0.6 * t + b.ph);
    // The alpha reaches 0 at the top and bottom edges, which hides the jump when wrap01() sends a
    // bit back to the other side.
    const double a = 0.5 * std::sin(PI * y);
    const Vec2 c(x * w, y * h);
    if (!royal) {
      const double r = 5 + 9 * b.s;
      draw_arc(c, r, 0, 2 * PI, 24, Color(1, 1, 1, 0.16 * a), 2, true);
      draw_circle(c + Vec2(-0.35 * r, -0.35 * r), 0.22 * r, Color(1, 1, 1, 0.22 * a), true, 1,
                  true);
    } else {
      const double r = 3 + 4 * b.s;
      const double k = 0.6 + 0.4 * std::sin(3 * t + b.ph);
      const Color col(1, 0.88, 0.5, 0.5 * a * k);
      draw_line(c - Vec2(2 * r, 0), c + Vec2(2 * r, 0), col, 2, true);
      draw_line(c - Vec2(0, 2 * r), c + Vec2(0, 2 * r), col, 2, true);
      draw_circle(c, 0.6 * r, col, true, 1, true);
    }
  }
}

void V3Backdrop::_draw_pop() {
  const double w = size().x, h = size().y, t = _t;
  const Vec2 c(w / 2, 0.47 * h);
  const double diag = std::hypot(w, h);
  // Twelve rays stand 30 degrees apart and are 12 degrees wide. The screen diagonal as their
  // length takes them past the corners, as the centre lies near the middle.
  for (int i = 0; i < 12; ++i) {
    const double a0 = t * 0.08 + 2 * PI * i / 12;
    const Vec2 tri[3] = {c, c + Vec2(std::cos(a0), std::sin(a0)) * diag,
                         c + Vec2(std::cos(a0 + 2 * PI / 30), std::sin(a0 + 2 * PI / 30)) * diag};
    draw_colored_polygon(tri, Color(1, 1, 0.9, 0.075));
  }
  const double p = 0.5 + 0.5 * std::sin(0.9 * t);
  for (int i = 0; i < 4; ++i) {
    const double r = h * (0.16 + 0.08 * i);
    draw_colored_polygon(ellipse(c, r, r * 0.7, 40),
                         Color(1, 0.97, 0.75, (0.09 + 0.05 * p) * (1 - i / 4.0)), true);
  }
  for (const Bit& b : _bits) {
    const double y = wrap01(b.y + 1.6 * t * b.v);
    const double x = b.x + 0.015 * std::sin(0.8 * t + b.ph);
    const double a = std::sin(PI * y);
    // The phase serves as a spare random number: it picks the colour here and the shape below, so
    // both stay the same for a bit's whole life. About one in three becomes a sparkle, the rest
    // confetti.
    Color col = Color::hex(POP_COLS[static_cast<size_t>(static_cast<int>(10 * b.ph) % 7)]);
    const Vec2 pt(x * w, y * h);
    if (static_cast<int>(100 * b.ph) % 3 == 0) {
      const double tw = 0.55 + 0.45 * std::sin(3 * t + b.ph);
      const double r = 4 + 5 * b.s;
      col.a = 0.85 * a * tw;
      draw_line(pt - Vec2(1.8 * r, 0), pt + Vec2(1.8 * r, 0), col, 2.5, true);
      draw_line(pt - Vec2(0, 1.8 * r), pt + Vec2(0, 1.8 * r), col, 2.5, true);
      draw_circle(pt, 0.55 * r, col, true, 1, true);
    } else {
      const double wp = 9 + 7 * b.s;
      const double rot = 1.5 * t + b.ph;
      // Squeezes the height after the rotation, between 0.35 and 1, so that the flat piece seems
      // to tumble.
      const double sq = 0.35 + 0.65 * std::abs(std::sin(2.2 * t + b.ph));
      col.a = 0.85 * a;
      std::vector<Vec2> q;
      for (Vec2 corner : {Vec2(-wp / 2, -wp / 4), Vec2(wp / 2, -wp / 4), Vec2(wp / 2, wp / 4),
                          Vec2(-wp / 2, wp / 4)}) {
        const Vec2 r(corner.x * std::cos(rot) - corner.y * std::sin(rot),
                     corner.x * std::sin(rot) + corner.y * std::cos(rot));
        q.emplace_back(pt.x + r.x, pt.y + r.y * sq);
      }
      draw_colored_polygon(q, col);
    }
  }
}

void V3Backdrop::_draw_meadow() {
  const double w = size().x, h = size().y, t = _t;
  if (!ThemeBuilder::load_texture(MEADOW) || w <= 0 || h <= 0) return;
  auto band = [&](double y0, double y1, Color top, Color bottom) {
    const Vec2 pts[4] = {{0, y0}, {w, y0}, {w, y1}, {0, y1}};
    const Color cols[4] = {top, top, bottom, bottom};
    draw_polygon(pts, cols);
  };
  // The details further down are laid out on _placed, which belongs to the still picture, so the
  // live frames get just the two shading bands.
  if (_live_showing) {
    band(0, 0.18 * h, Color(0.06, 0.08, 0.3, 0.32), Color(0.06, 0.08, 0.3, 0));
    band(0.76 * h, h, Color(0.08, 0.06, 0.28, 0), Color(0.08, 0.06, 0.28, 0.42));
    return;
  }
  const engine::Rect2 pic = _placed;
  // Turns fractions of the picture into control coordinates, so whatever uses it follows the
  // picture's drift and zoom.
  auto at = [&](double u, double v) { return pic.position + Vec2(u * pic.size.x, v * pic.size.y); };
  const Vec2 sun = at(0.93, -0.05);
  const double diag = std::hypot(w, h) * 0.9;
  for (int i = 0; i < 5; ++i) {
    // With y pointing down, angles from about 117 to 154 degrees send the rays down to the left
    // from a point above the picture's top edge.
    const double a = 2.05 + 0.16 * i + 0.03 * std::sin(0.25 * t + i);
    const double hw = 0.035 + 0.015 * std::sin(0.4 * t + 1.7 * i);
    const Vec2 tri[3] = {sun, sun + Vec2(std::cos(a - hw), std::sin(a - hw)) * diag,
                         sun + Vec2(std::cos(a + hw), std::sin(a + hw)) * diag};
    draw_colored_polygon(tri, Color(1, 0.96, 0.78, 0.055));
  }
  struct Fall {
    double x0, x1, y0, y1;
  };
  // Each entry is a waterfall's left, right, top and bottom in picture fractions. Seven streaks
  // run down it, staggered by 0.37 of a cycle, and are cut off at the foot.
  for (const Fall& f : {Fall{0.206, 0.25, 0.49, 0.665}, Fall{0.25, 0.29, 0.62, 0.72},
                        Fall{0.783, 0.843, 0.525, 0.71}}) {
    for (int j = 0; j < 7; ++j) {
      const double u = f.x0 + (f.x1 - f.x0) * (j + 0.5) / 7;
      const double q = wrap01(0.55 * t + 0.37 * j);
      const double v0 = f.y0 + (f.y1 - f.y0) * q;
      const double v1 = std::min(v0 + 0.05, f.y1);
      draw_line(at(u, v0), at(u, v1), Color(1, 1, 1, 0.33 * std::sin(PI * q)),
                std::max(1.5, 0.0018 * pic.size.x), true);
    }
    // Four puffs of spray at the foot rise and widen while they fade, so they are invisible when
    // their cycle starts over.
    for (int m = 0; m < 4; ++m) {
      const double q = wrap01(0.4 * t + 0.25 * m);
      const Vec2 c = at((f.x0 + f.x1) / 2, f.y1) +
                     Vec2((m - 1.5) * 0.012 * pic.size.x, -q * 0.03 * pic.size.y);
      draw_circle(c, pic.size.x * (0.008 + 0.012 * q), Color(1, 1, 1, 0.22 * (1 - q)), true, 1,
                  true);
    }
  }
  // Two sines of unrelated speed make the lamp flicker between 0.5 and 1 without an obvious
  // rhythm.
  const double fl = 0.75 + 0.15 * std::sin(3.1 * t) + 0.1 * std::sin(7.3 * t);
  for (int r = 0; r < 4; ++r)
    draw_circle(at(0.145, 0.215), pic.size.x * (0.012 + 0.012 * r),
                Color(1, 0.82, 0.4, 0.09 * fl * (1 - r / 4.0)), true, 1, true);
  for (int r = 0; r < 4; ++r) {
    const double rad = h * (0.2 + 0.07 * r);
    draw_colored_polygon(ellipse(Vec2(w / 2, 0.72 * h), rad, rad * 0.32, 40),
                         Color(1, 0.9, 0.55, 0.06 * (1 - r / 4.0)), true);
  }
  const int tier = _tier();
  const size_t nseeds = tier > 0 ? _seeds.size() : std::min<size_t>(9, _seeds.size());
  for (size_t i = 0; i < nseeds; ++i) {
    const Bit& s = _seeds[i];
    // Runs from -0.05 to 1.05, so a seed starts over outside the view.
    const double x = std::fmod(s.x + t * s.v, 1.1) - 0.05;
    const double y = s.y + 0.025 * std::sin(0.9 * t + s.ph);
    const Vec2 c(x * w, y * h);
    if (s.fly) {
      const double flap = std::abs(std::sin(9 * t + s.ph));
      const Color col =
          (static_cast<int>(10 * s.ph) % 2 == 0) ? Color::hex("ffd84a") : Color::hex("ff8ec0");
      // nx narrows the wings to between 0.25 and 1 of their width, which reads as flapping.
      const double z = 7 * s.s, nx = 0.25 + 0.75 * flap;
      for (int side : {-1, 1}) {
        draw_colored_polygon(
            ellipse(c + Vec2(side * 0.8 * z * nx, -0.3 * z), 0.75 * z * nx, 0.75 * z, 16), col,
            true);
        draw_colored_polygon(
            ellipse(c + Vec2(side * 0.6 * z * nx, 0.5 * z), 0.5 * z * nx, 0.5 * z, 14),
            col.darkened(0.1), true);
      }
      draw_line(c + Vec2(0, -0.6 * z), c + Vec2(0, 0.6 * z), Color(0.25, 0.15, 0.1), 2, true);
    } else {
      const double a = 0.55 + 0.35 * std::sin(2 * t + s.ph);
      const double r = 2.2 * s.s;
      draw_circle(c, 2.2 * r, Color(1, 1, 0.85, 0.12 * a), true, 1, true);
      draw_circle(c, r, Color(1, 1, 0.92, 0.75 * a), true, 1, true);
    }
  }
  if (!_reduced()) {
    const int n = tier > 0 ? 8 : 4;
    const double f = std::clamp(h / 720, 0.55, 1.8);
    for (int i = 0; i < n; ++i) {
      // Leaves are not stored: phase, speed, size and colour all follow from the index, and the
      // clock does the rest.
      const double phi = 1.73 * i;
      const double x =
          std::fmod(static_cast<double>(i) / n + t * (0.025 + 0.006 * (i % 3)), 1.16) - 0.08;
      const double y = 0.76 + 0.045 * (i % 4) + 0.025 * std::sin(0.8 * t + phi);
      const double r = (4 + 1.5 * (i % 3)) * f;
      const double rot = 0.7 * std::sin(1.4 * t + phi) + 0.35;
      const double sq = 0.45 + 0.55 * std::abs(std::sin(1.1 * t + phi));
      const Color col = i % 3 == 0 ? Color(1.0, 0.85, 0.44, 0.62) : Color(0.83, 0.92, 0.45, 0.6);
      // Maps a point of the leaf to the control by rotating, squeezing and moving it. Outline and
      // vein both go through it and so stay together.
      auto pt = [&](double px, double py) {
        return Vec2(x * w + px * std::cos(rot) - py * std::sin(rot),
                    y * h + (px * std::sin(rot) + py * std::cos(rot)) * sq);
      };
      const Vec2 leaf[4] = {pt(-r, 0), pt(0, -0.48 * r), pt(r, 0), pt(0, 0.42 * r)};
      draw_colored_polygon(leaf, col, true);
      draw_line(pt(-0.75 * r, 0), pt(0.7 * r, 0), col.darkened(0.25), 1, true);
    }
  }
  // Painted last, so the bands also darken rays, seeds and leaves near the top and bottom.
  band(0, 0.2 * h, Color(0.06, 0.08, 0.3, 0.45), Color(0.06, 0.08, 0.3, 0));
  band(0.72 * h, h, Color(0.08, 0.06, 0.28, 0), Color(0.08, 0.06, 0.28, 0.5));
}

}  // namespace tumblo
