/*
 * Gives one solid level rectangle its collision box and paints it procedurally in local
 * coordinates, with the top-left corner at (0, 0) and y growing downward. Entering the tree adds
 * the shape once; draw() then takes one of two paths by height, a ground block built from body,
 * pattern and cap, or a thin ledge with a hanging underside. Both paint back to front, so the
 * order of the calls decides what stays visible. Biomes are clamped to 0-4 before they index the
 * colour tables, and details are placed from size and position without random numbers, so a redraw
 * repeats the same picture.
 */
#include "src/race/level_platform.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "engine/math/math_util.hpp"
#include "engine/render/style_box.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Rect2;
using engine::Vec2;

// Per biome: body base of a ground block, stone of a sky ledge, crystal of a sky ledge.
constexpr std::string_view BODY_BASE[5] = {"dcb98a", "d6a25c", "a497cf", "6e3c42", "f0b4d0"};
// Indexed by the clamped biome like BODY_BASE, so each of these tables needs exactly five entries.
constexpr std::string_view LEDGE_STONE[5] = {"b9c6de", "d9b077", "7a6cb8", "5e3338", "e8aed0"};
constexpr std::string_view LEDGE_CRYSTAL[5] = {"7ff0dd", "ffd26b", "c79bff", "ff9a5c", "ff9ccf"};
constexpr std::string_view BIOME2_ACCENT = "8fe3ff";
// Flower petals of the cap decor of biomes 0 and 4.
constexpr std::string_view FLOWERS[5] = {"ff8fb1", "ffd34d", "ffffff", "b48cf0", "ff9f5a"};
// A detail texture spans this many px at scale 1.
constexpr double TEXTURE_SPAN = 256.0;
// Texture scales of the body, the cap strip and the ledge slab.
constexpr double BODY_SCALE = 0.9;
constexpr double GRASS_SCALE = 0.5;
constexpr double COBBLE_SCALE = 0.6;
// Ground blocks this tall or taller carry drops and cap decor (px, exclusive).
constexpr double DECOR_HEIGHT = 45.0;
// A lantern stands on blocks wider and taller than these (px, exclusive).
constexpr double LANTERN_WIDTH = 240.0;
constexpr double LANTERN_HEIGHT = 80.0;
const Color SHADOW(0.2, 0.1, 0.32, 0.16);
const Color LAVA_GLOW(1, 0.45, 0.1, 0.35);

// Moves each channel the fraction k of the way to 1 and keeps alpha: 0.6 with k = 0.1 becomes
// 0.64.
Color lighten(Color c, double k) {
  return Color(c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a);
}
// Scales each channel towards 0 and keeps alpha: 0.6 with k = 0.25 becomes 0.45.
Color darken(Color c, double k) {
  return Color(c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a);
}
Color hex(std::string_view h) {
  return Color::hex(h);
}

// Calls f(v) for v from `a` every `s` while below `b`.
template <class F>
void range(double a, double s, double b, F&& f) {
  // The step s has to be positive or the loop would not end. If a is not below b nothing is
  // called, which is how small platforms drop details that have no room: range(18, 34, w - 10)
  // draws no stud once w is 28 or less.
  for (double v = a; v < b; v += s) f(v);
}

// A rounded box of corner radius `r` (whole px) drawn into `item`.
void rounded(engine::CanvasItem& item, const Rect2& box, double r, const Color& c) {
  engine::StyleBoxFlat style;
  style.bg_color = c;
  style.set_corner_radius_all(std::floor(r));
  item.draw_style_box(style, box);
}

}  // namespace

LevelPlatform::LevelPlatform(std::string name) : StaticBody2D(std::move(name)) {
  // Other bodies find the platform on layer 1; with an empty mask it looks for none itself.
  collision_layer = 1;
  collision_mask = 0;
}

std::shared_ptr<engine::Texture> LevelPlatform::detail_tex(std::string_view name) {
  // std::less<> lets find() compare with the string_view directly, so a hit builds no temporary
  // string. Entries are never removed, so each file is looked for once while the program runs.
  static std::map<std::string, std::shared_ptr<engine::Texture>, std::less<>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<engine::Texture> tex;
  std::string rel = "assets/textures/detail_" + std::string(name) + ".png";
  if (auto img = engine::load_png(engine::asset_path(rel)))
    tex = engine::Texture::from_image(std::move(*img));
  // The pointer is stored even when loading failed, which keeps later redraws from going back to
  // the disk for a missing file.
  cache.emplace(std::string(name), tex);
  return tex;
}

void LevelPlatform::set_visual_shadow(bool on) {
  if (on == _shadow) return;
  _shadow = on;
  // Sky ledges draw no shadow: only ground blocks change.
  if (!is_sky_ledge()) queue_redraw();
}

void LevelPlatform::enter_tree() {
  // A node can enter the tree more than once, and a second shape must not pile up on the first. It
  // also means that changing size after the first entry alters the drawing but not the collision
  // box.
  if (!_shaped) {
    _shaped = true;
    // The rectangle shape is centred on its offset, so half the size puts its top-left corner at
    // the node's position.
    add_shape(engine::Shape2D::rectangle(size), size * 0.5);
  }
  StaticBody2D::enter_tree();
}

engine::Color LevelPlatform::cap_color() const {
  return std::clamp(biome, 0, 4) == 2 ? hex(BIOME2_ACCENT) : accent;
}

bool LevelPlatform::textured_fill(std::span<const engine::Vec2> pts, std::string_view name,
                                  const engine::Color& tint, double scale) {
  if (!textured) return false;
  std::shared_ptr<engine::Texture> tex = detail_tex(name);
  if (!tex) return false;
  const double span = TEXTURE_SPAN * scale;
  // Anchored to the world: neighbouring platforms continue one another's texture.
  draw_tiled_polygon(pts, tex, tint, Vec2(span, span), position);
  return true;
}

void LevelPlatform::draw() {
  if (is_sky_ledge())
    _draw_sky_ledge();
  else
    _draw_ground_block();
}

void LevelPlatform::_draw_ground_block() {
  const int b = std::clamp(biome, 0, 4);
  const double w = size.x, h = size.y;
  const Color base = hex(BODY_BASE[b]);
  const Color dark = darken(base, 0.22), light = lighten(base, 0.1);
  // The corner cuts shrink with small blocks so that the outline never folds over itself: a height
  // of 80 gives a bevel of 14 and a height of 40 gives 10, while bx takes at most a fifth of the
  // width from each end.
  const double bevel = std::min(14.0, 0.25 * h), bx = std::min(24.0, 0.2 * w);
  const std::array<Vec2, 6> body = {Vec2(0, 0),          Vec2(w, 0),  Vec2(w, h - bevel),
                                    Vec2(w - bx, h),     Vec2(bx, h), Vec2(0, h - bevel)};
  if (_shadow) {
    // The shadow is the same outline moved by (9, 7) and goes first, so the body covers all but
    // its right and lower edges.
    std::array<Vec2, 6> shadow = body;
    for (Vec2& p : shadow) p += Vec2(9, 7);
    draw_colored_polygon(shadow, SHADOW);
  }
  // The tint is the lightened base, while the flat fallback uses the base itself, so a missing
  // texture still leaves a filled body.
  if (!textured_fill(body, BIOME_TEX[b], light, BODY_SCALE)) draw_colored_polygon(body, base);
  // The first corner is repeated at the end because a polyline does not close itself.
  const std::array<Vec2, 7> rim = {body[0], body[1], body[2], body[3], body[4], body[5], body[0]};
  draw_polyline(rim, darken(base, 0.32), 3, true);
  _draw_pattern(b, base, dark, light);
  _draw_cap(b);
}

void LevelPlatform::_draw_pattern(int b, const Color& base, const Color& dark,
                                  const Color& light) {
  const double w = size.x, h = size.y;
  switch (b) {
    case 0: {
      // Strata and roots.
      const int layers = static_cast<int>(std::floor(h / 34));
      // Starting at 1 leaves the zone under the cap free. A height of 80 gives two layers and one
      // wave at y = 52; a height below 68 gives none.
      for (int k = 1; k < layers; ++k) {
        const double y = 18 + 34.0 * k;
        std::vector<Vec2> wave;
        for (double x = 0; x <= w; x += 40)
          wave.emplace_back(std::min(x, w - 2), y + 4 * std::sin(0.05 * x + k));
        draw_polyline(wave, darken(base, k % 2 == 1 ? 0.15 : 0.12), 3);
      }
      const Color root = hex("8a6a45");
      // fmod of x varies the lengths and heights from one root to the next, yet gives the same
      // values on each redraw.
      range(30, 90, w - 20, [&](double x) {
        draw_line(Vec2(x, 14), Vec2(x + 8, 40 + std::fmod(0.3 * x, 26.0)), root, 3);
        draw_circle(Vec2(x + 30, 56 + std::fmod(0.7 * x, 30.0)), 4, light);
      });
      break;
    }
    case 1: {
      // Seams, rivets and a dark band low on the plate.
      const Color rivet = darken(base, 0.35), shine = lighten(base, 0.35);
      range(28, 42, h - 6, [&](double y) {
        draw_line(Vec2(3, y), Vec2(w - 3, y), dark, 3);
        range(14, 32, w - 8, [&](double x) {
          draw_circle(Vec2(x, y - 7), 3.2, rivet);
          draw_circle(Vec2(x - 1, y - 8), 1.3, shine);
        });
      });
      range(48, 96, w - 10, [&](double x) { draw_line(Vec2(x, 16), Vec2(x, h - 8), dark, 3); });
      draw_rect(Rect2(2, h - 16, w - 4, 6), hex("3d2a1c").with_alpha(0.55));
      break;
    }
    case 2: {
      // Bricks in offset rows, with streaks of the cap colour running down.
      int row = 0;
      range(16, 26, h - 8, [&](double y) {
        // Odd rows start 30 px in, half of the 60 px brick, so the joints of neighbouring rows do
        // not line up.
        const double shift = row++ % 2 == 1 ? 30 : 0;
        draw_line(Vec2(3, y), Vec2(w - 3, y), dark, 2);
        range(shift, 60, w - 6, [&](double x) {
          draw_line(Vec2(x, y), Vec2(x, y + 26), dark, 2);
          // Both 30 and 60 are multiples of 3, so x never changes the remainder and the row alone
          // decides: y = 42 gets highlights along its whole length, y = 16 and y = 68 get none.
          if (static_cast<long>(std::floor(x + y)) % 3 == 0) draw_rect(Rect2(x + 3, y + 3, 22, 4), light);
        });
      });
      const Color streak = darken(cap_color(), 0.1);
      range(20, 70, w - 20, [&](double x) {
        draw_line(Vec2(x, 12), Vec2(x, 26 + std::fmod(0.9 * x, 18.0)), streak, 5, true);
      });
      break;
    }
    case 3: {
      // Lava veins and cracks.
      const Color core = hex("ffb347");
      range(20, 80, w - 20, [&](double x) {
        // Staggers the veins by up to 20 px: x = 20 gives 22 + 12 = 34 as the upper end.
        const double y0 = 22 + std::fmod(0.6 * x, 20.0);
        const std::array<Vec2, 4> vein = {Vec2(x, y0), Vec2(x + 14, y0 + 22), Vec2(x + 6, y0 + 44),
                                          Vec2(x + 22, y0 + 70)};
        // The wide translucent stroke has to come first so that the thin core lies on top of its
        // glow.
        draw_polyline(vein, LAVA_GLOW, 7);
        draw_polyline(vein, core, 2.5);
      });
      const Color crack = lighten(base, 0.06);
      range(40, 48, h - 10, [&](double y) { draw_line(Vec2(4, y), Vec2(w - 4, y + 6), crack, 2); });
      break;
    }
    // Takes biome 4, the one value left after the caller's clamp to 0-4.
    default: {
      // A gilded band, courses of cobbles and gems.
      draw_rect(Rect2(2, 22, w - 4, 7), hex("f6c95f"));
      draw_rect(Rect2(2, 29, w - 4, 2), hex("c48a2e"));
      const Color course = darken(base, 0.12);
      range(52, 30, h - 8, [&](double y) { draw_line(Vec2(3, y), Vec2(w - 3, y), course, 2); });
      const Color gem = hex("b071e0"), facet = hex("e3c2ff");
      range(60, 120, w - 40, [&](double x) {
        const std::array<Vec2, 4> diamond = {Vec2(x, 45), Vec2(x + 8, 54), Vec2(x, 63),
                                             Vec2(x - 8, 54)};
        const std::array<Vec2, 3> face = {Vec2(x, 45), Vec2(x + 8, 54), Vec2(x, 54)};
        draw_colored_polygon(diamond, gem);
        draw_colored_polygon(face, facet);
      });
      break;
    }
  }
}

void LevelPlatform::_draw_cap(int b) {
  const double w = size.x, h = size.y;
  const Color cap = cap_color();
  // A slanted face that rises 13 px above the top edge and leans 12 px to the left, which suggests
  // depth. It lies outside the collision box, so players stand at y = 0, not on its upper edge.
  const std::array<Vec2, 4> lip = {Vec2(0, 0), Vec2(-12, -13), Vec2(w - 12, -13), Vec2(w, 0)};
  draw_colored_polygon(lip, darken(cap, 0.2));
  const std::array<Vec2, 4> strip = {Vec2(0, 0), Vec2(w, 0), Vec2(w, 8), Vec2(0, 8)};
  if (!textured_fill(strip, "grass", lighten(cap, 0.12), GRASS_SCALE))
    draw_rect(Rect2(0, 0, w, 8), cap);
  draw_rect(Rect2(1, 8, w - 2, 5), darken(cap, 0.24));
  draw_line(Vec2(0, 1), Vec2(w, 1), lighten(cap, 0.3), 2);
  if (h > DECOR_HEIGHT) {
    const Color drop = darken(cap, 0.14);
    // Drops start at y = 6, behind no later layer, and are 7 to 21 px tall; the one at x = 9 gets
    // 7 + 6.3 = 13.3.
    range(9, 37, w - 10,
          [&](double x) { rounded(*this, Rect2(x, 6, 15, 7 + std::fmod(0.7 * x, 14.0)), 4, drop); });
    if (textured) _draw_cap_decor(b);
  }
  if (b == 0 || b == 4) {
    const Color blade = lighten(cap, 0.15);
    // Each tuft has three blades whose tips spread wider than their roots: roots at x, x + 4 and x
    // + 8 lead to tips at x - 3, x + 4 and x + 11, the middle one 4 px higher.
    range(15, 79, w - 15, [&](double x) {
      for (int j = 0; j < 3; ++j)
        draw_line(Vec2(x + 4 * j, -5), Vec2(x + 7 * j - 3, -15 - 4 * (j % 2)), blade, 2);
    });
  }
  // Both limits are exclusive, so the default 200 x 80 platform has no lantern. The post is placed
  // from the right end, 39 px in.
  if (w > LANTERN_WIDTH && h > LANTERN_HEIGHT) {
    const double x = w - 39;
    draw_line(Vec2(x, -9), Vec2(x, -53), hex("658887"), 4);
    rounded(*this, Rect2(x - 10, -64, 20, 20), 3, hex("324957"));
    draw_rect(Rect2(x - 6, -60, 12, 12), hex("f2cf83"));
    draw_line(Vec2(x, -60), Vec2(x, -48), hex("a0804e"), 2);
    draw_circle(Vec2(x, -54), 21, Color(0.96, 0.75, 0.35, 0.045));
  }
}

void LevelPlatform::_draw_cap_decor(int b) {
  const double w = size.x;
  // The world x takes part in the flower colours, so platforms of equal width need not show the
  // same sequence.
  const long s = static_cast<long>(position.x);
  switch (b) {
    case 0:
    case 4: {
      const Color stem = hex("4f9a3c"), heart = hex("ffc93c");
      range(28, 53, w - 20, [&](double x) {
        // In C++ the remainder of a negative number is negative, so 5 is added and the remainder
        // taken again to stay within FLOWERS. At s = -21 and x = 28 the sum is -3 + 0, which
        // becomes -3 + 5 = 2.
        const long n = ((s / 7 + static_cast<long>(x) / 53) % 5 + 5) % 5;
        const Color petal = hex(FLOWERS[n]);
        const Vec2 p(x + std::fmod(1.7 * x, 17.0), -5);
        draw_line(p, p + Vec2(0, 5), stem, 2);
        for (int k = 0; k < 5; ++k) {
          const double a = engine::TAU * k / 5;
          draw_circle(p + Vec2(std::cos(a), std::sin(a)) * 3, 2.4, petal);
        }
        draw_circle(p, 1.8, heart);
      });
      break;
    }
    case 1: {
      const Color bolt = hex("c48a2e"), centre = hex("ffe08a");
      range(50, 140, w - 30, [&](double x) {
        draw_circle(Vec2(x, -4), 5, bolt);
        draw_circle(Vec2(x, -4), 2.2, centre);
      });
      break;
    }
    case 2: {
      const Color ice = hex("9ff3ff"), shine = hex("e2fbff");
      range(40, 97, w - 20, [&](double x) {
        const std::array<Vec2, 3> crystal = {Vec2(x - 4, -2), Vec2(x, -15), Vec2(x + 4, -2)};
        const std::array<Vec2, 3> half = {Vec2(x, -2), Vec2(x, -15), Vec2(x + 4, -2)};
        draw_colored_polygon(crystal, ice);
        draw_colored_polygon(half, shine);
      });
      break;
    }
    default: {
      const Color ember(1, 0.55, 0.15, 0.55), centre = hex("ffd27a");
      range(36, 88, w - 20, [&](double x) {
        draw_circle(Vec2(x, -3), 3, ember);
        draw_circle(Vec2(x, -3), 1.4, centre);
      });
      break;
    }
  }
}

void LevelPlatform::_draw_sky_ledge() {
  const int b = std::clamp(biome, 0, 4);
  const double w = size.x, h = size.y;
  const Color stone = hex(LEDGE_STONE[b]), crystal = hex(LEDGE_CRYSTAL[b]);
  const Color cap = cap_color();
  // A corner radius cannot exceed half the height: a ledge 12 px high gets 6, one of 18 px or more
  // gets 9.
  const double r = std::min(h / 2, 9.0);
  draw_circle(Vec2(w / 2, h + 22), 0.32 * w, crystal.with_alpha(0.08));
  // The underside starts at half height, where the slab drawn later hides its upper edge.
  // Everything below h is decoration without collision.
  const std::array<Vec2, 7> under = {Vec2(0, h / 2),         Vec2(w, h / 2),
                                     Vec2(w - 8, h + 6),     Vec2(0.72 * w, h + 16),
                                     Vec2(0.5 * w, h + 26),  Vec2(0.28 * w, h + 16),
                                     Vec2(8, h + 6)};
  draw_colored_polygon(under, darken(stone, 0.3));
  const Color root = darken(stone, 0.15);
  for (int side : {-1, 1}) {
    const Vec2 q(w / 2 + 0.36 * w * side, h + 2);
    const std::array<Vec2, 3> tri = {q, q + Vec2(22.0 * side, -2), q + Vec2(14.0 * side, 9)};
    draw_colored_polygon(tri, root);
  }
  const std::array<Vec2, 3> hang = {Vec2(w / 2 - 7, h + 10), Vec2(w / 2, h + 34),
                                    Vec2(w / 2 + 7, h + 10)};
  const std::array<Vec2, 3> hang_half = {Vec2(w / 2, h + 10), Vec2(w / 2, h + 34),
                                         Vec2(w / 2 + 7, h + 10)};
  draw_colored_polygon(hang, crystal);
  draw_colored_polygon(hang_half, lighten(crystal, 0.35));
  rounded(*this, Rect2(0, 0, w, h), r, stone);
  // The octagon stands in for the rounded slab, since the tiled fill needs a polygon. Cutting 0.6
  // r from each corner comes close to the arc, whose middle lies where x + y is about 0.586 r;
  // with r = 9 the cut is 5.4.
  const double c = 0.6 * r;
  const std::array<Vec2, 8> octagon = {Vec2(c, 0), Vec2(w - c, 0), Vec2(w, c),     Vec2(w, h - c),
                                       Vec2(w - c, h), Vec2(c, h), Vec2(0, h - c), Vec2(0, c)};
  // The result can be ignored because the plain slab underneath already serves as the fallback.
  textured_fill(octagon, "cobble", lighten(stone, 0.08), COBBLE_SCALE);
  draw_rect(Rect2(3, 0, w - 6, 5), cap);
  draw_line(Vec2(6, 1), Vec2(w - 6, 1), lighten(cap, 0.3), 2);
  const Color stud = darken(stone, 0.25);
  range(18, 34, w - 10, [&](double x) { draw_circle(Vec2(x, 0.62 * h), 1.6, stud); });
  if (b == 3) {
    const Vec2 a(8, 0.72 * h), e(w - 8, 0.66 * h);
    draw_line(a, e, LAVA_GLOW, 5);
    draw_line(a, e, hex("ffb347"), 1.6);
  } else if (b == 2) {
    draw_circle(Vec2(w / 2, h + 8), 0.22 * w, Color(0.55, 0.95, 1, 0.1));
  }
}

}  // namespace tumblo
