/*
 * Turns an icon name into shapes on a draw list. paint_icon fits a square into the given
 * rectangle, wraps it in a Grid that converts grid units to pixels, and follows a chain of name
 * tests to the strokes and polygons of that icon. paint_icon_cached puts a static table in front
 * of it: the first call for a key paints into a fresh list and stores it, later calls copy the
 * stored list. The two treat their target differently, since paint_icon appends to it while the
 * cached variant replaces its contents.
 */
#include "src/ui/icon_paint.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

namespace tumblo {

namespace {

using engine::Color;
using engine::Vec2;
constexpr double PI = std::numbers::pi;

// Draws on the 32-unit grid of one icon box.
struct Grid {
  // Held by reference, so a Grid must not outlive the list it draws into.
  engine::DrawList& dl;
  Vec2 o;
  // Pixels for one grid unit: a 64 px square gives 2, so grid point (16, 16) lands 32 px right of
  // and below the origin.
  double s;

  Vec2 p(double x, double y) const { return {o.x + x * s, o.y + y * s}; }
  std::vector<Vec2> pts(std::initializer_list<std::pair<double, double>> xy) const {
    std::vector<Vec2> out;
    out.reserve(xy.size());
    for (auto [x, y] : xy) out.push_back(p(x, y));
    return out;
  }
  void disc(double x, double y, double r, const Color& c) const {
    dl.add_circle(p(x, y), r * s, c, true, 1.0, true);
  }
  void ring(double x, double y, double r, double w, const Color& c) const {
    dl.add_arc(p(x, y), r * s, 0, 2 * PI, 28, c, w * s, true);
  }
  // Angles are radians with y pointing down, so they grow clockwise: 0 is right, PI / 2 is down,
  // and PI to 2 * PI is the upper half.
  void arc(double x, double y, double r, double a0, double a1, double w, const Color& c) const {
    dl.add_arc(p(x, y), r * s, a0, a1, 18, c, w * s, true);
  }
  void poly(const std::vector<Vec2>& v, const Color& c) const {
    dl.add_colored_polygon(v, c, true);
  }
  void line(double x0, double y0, double x1, double y1, double w, const Color& c,
            bool aa = true) const {
    dl.add_line(p(x0, y0), p(x1, y1), c, w * s, aa);
  }
  void stroke(const std::vector<Vec2>& v, double w, const Color& c, bool closed = false) const {
    dl.add_polyline(v, c, w * s, true, closed);
  }
  void rect(double x0, double y0, double x1, double y1, const Color& c) const {
    dl.add_rect(engine::Rect2(p(x0, y0), Vec2((x1 - x0) * s, (y1 - y0) * s)), c, true);
  }
  // A flat box with corners rounded by 3 grid units.
  void rounded(double x0, double y0, double x1, double y1, const Color& c) const {
    // Capped at half of each side so the corner arcs cannot overlap: the 6 by 7 box on the front
    // of the chest gets min(3, 3, 3.5) = 3, which makes its top and bottom half circles.
    const double r = std::min({3.0, (x1 - x0) / 2, (y1 - y0) / 2});
    std::vector<Vec2> v;
    // Corner centres in the order top right, bottom right, bottom left, top left, matching the
    // clockwise angles below. Another order would make the outline cross itself.
    const double cx[4] = {x1 - r, x1 - r, x0 + r, x0 + r};
    const double cy[4] = {y0 + r, y1 - r, y1 - r, y0 + r};
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i <= 5; ++i) {
        // Corner k covers a quarter turn in six points, k = 0 from straight up to right. The
        // straight edges come from joining the last point of one corner to the first of the next.
        const double a = -PI / 2 + k * PI / 2 + i * (PI / 2) / 5;
        v.push_back(p(cx[k] + r * std::cos(a), cy[k] + r * std::sin(a)));
      }
    poly(v, c);
  }
};

// Ten corners 36 degrees apart alternate between radius 13 and 6. The first points straight up at
// (16, 3), so the even ones are the five tips.
void paint_star(const Grid& g, const Color& c) {
  std::vector<Vec2> v;
  for (int i = 0; i < 10; ++i) {
    const double a = -PI / 2 + i * PI / 5;
    const double r = i % 2 ? 6.0 : 13.0;
    v.push_back(g.p(16 + r * std::cos(a), 16 + r * std::sin(a)));
  }
  g.poly(v, c);
}

// Wedges and pointer have fixed colours; the rim and hub take the tint. The order matters: the rim
// covers the uneven outer edge of the wedges, and the pointer lies over the rim.
void paint_wheel(const Grid& g, const Color& tint) {
  static const Color wedges[6] = {Color::hex("ff6fae"), Color::hex("ffc93c"), Color::hex("2fb8ff"),
                                  Color::hex("1fc99a"), Color::hex("8a6cff"), Color::hex("ff9a3c")};
  for (int k = 0; k < 6; ++k) {
    std::vector<Vec2> v{g.p(16, 16)};
    for (int i = 0; i <= 10; ++i) {
      const double t = i / 10.0;
      const double a = (k + t) * PI / 3;
      // The outer edge swells from 13 at the wedge's sides to 13.6 in its middle, where sin(PI *
      // t) is 1.
      const double r = 13.0 + 0.6 * std::sin(PI * t);
      v.push_back(g.p(16 + r * std::cos(a), 16 + r * std::sin(a)));
    }
    g.poly(v, wedges[k]);
  }
  g.ring(16, 16, 13.5, 2.4, tint);
  g.disc(16, 16, 3.2, tint);
  g.poly(g.pts({{12.5, 0.5}, {19.5, 0.5}, {16, 6.5}}), Color::hex("e8456f"));
}

// A 306 degree arc with an arrowhead at its end, which is at 261 degrees, near grid point (14.4,
// 6.1).
void paint_retry(const Grid& g, const Color& c) {
  const double a0 = -0.25 * PI, a1 = 1.45 * PI;
  g.arc(16, 16, 10, a0, a1, 3, c);
  const Vec2 dir(std::cos(a1), std::sin(a1));
  const Vec2 tan(-dir.y, dir.x);  // clockwise travel
  const Vec2 end(16 + 10 * dir.x, 16 + 10 * dir.y);
  auto at = [&](Vec2 q) { return g.p(q.x, q.y); };
  // The tip lies 4.5 units ahead along the travel and the 8.4-unit base 0.8 behind the arc's end,
  // so the head overlaps the stroke and leaves no gap.
  g.poly({at(end + tan * 4.5), at(end + dir * 4.2 - tan * 0.8), at(end - dir * 4.2 - tan * 0.8)},
         c);
}

}  // namespace

bool is_icon_kind(std::string_view kind) {
  return std::find(ICON_KINDS.begin(), ICON_KINDS.end(), kind) != ICON_KINDS.end();
}

bool is_currency_kind(std::string_view kind) {
  return kind == "coin" || kind == "diamond" || kind == "token";
}

void paint_icon(engine::DrawList& dl, std::string_view kind, const engine::Rect2& rect,
                const Color& c, const CurrencyTextureFn& textures) {
  const double side = std::min(rect.size.x, rect.size.y);
  if (side <= 0 || !is_icon_kind(kind)) return;
  // Half of the spare length goes to each side: a 100 by 40 rectangle gives side 40, an origin 30
  // px in from the left and a scale of 1.25.
  const Vec2 o = rect.position + (rect.size - Vec2(side, side)) * 0.5;
  const Grid g{dl, o, side / 32.0};
  if (is_currency_kind(kind)) {
    // Without a texture function, or when it returns null, nothing is drawn; paint_icon_cached
    // recognises this case by the empty list.
    if (textures)
      if (auto tex = textures(kind)) dl.add_texture_rect(tex, engine::Rect2(o, Vec2(side, side)));
    return;
  }
  if (kind == "infinity") {
    g.ring(10, 16, 6, 4, c);
    g.ring(22, 16, 6, 4, c);
  } else if (kind == "people") {
    g.disc(11, 9.5, 5, c);
    g.disc(22.5, 11.5, 4.5, c);
    g.poly(g.pts({{2.5, 28}, {19, 28}, {17, 16.5}, {4.5, 16.5}}), c);
    g.poly(g.pts({{18, 28}, {29.5, 28}, {28, 18}, {19.5, 18}}), c);
  } else if (kind == "podium") {
    g.rect(12, 10, 20, 28, c);
    g.rect(3, 16, 11.5, 28, c);
    g.rect(20.5, 19, 29, 28, c);
    g.disc(16, 6, 3, c);
  } else if (kind == "adventure") {
    g.poly(g.pts({{2, 27}, {12, 9}, {17.5, 17.5}, {22, 12.5}, {30, 27}}), c);
    g.line(12, 9.5, 12, 2.5, 1.4, c);
    g.poly(g.pts({{12.6, 2.5}, {18, 4.3}, {12.6, 6.1}}), c);
  } else if (kind == "user") {
    g.disc(16, 11, 6, c);
    g.poly(g.pts({{5.5, 28}, {26.5, 28}, {23.5, 19}, {8.5, 19}}), c);
  } else if (kind == "smile") {
    // The face's features stay readable on a dark tint (a dark face gets light features).
    const double lum = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    // Green weighs most and blue least: pure white has a luminance of 1 and takes the dark ink,
    // pure blue has 0.114 and takes the light one.
    const Color ink = lum < 0.5 ? Color::hex("fff6e6") : Color::hex("2b2f58");
    g.disc(16, 16, 13, c);
    g.disc(11.5, 13, 2.2, ink);
    g.disc(20.5, 13, 2.2, ink);
    g.arc(16, 16, 6, 0.18 * PI, 0.82 * PI, 2.5, ink);
  } else if (kind == "shop") {
    g.rect(6, 12, 26, 28, c);
    g.poly(g.pts({{2.5, 12.5}, {29.5, 12.5}, {26, 4}, {6, 4}}), c);
    g.rect(13, 18.5, 19, 28, Color(0, 0, 0, 0.25));
  } else if (kind == "heart") {
    g.disc(10, 11, 7, c);
    g.disc(22, 11, 7, c);
    // The outer corners at x 3.4 and 28.6 lie about 7.1 from the disc centres, almost on their
    // rims, so the three shapes join into one outline.
    g.poly(g.pts({{3.4, 13.6}, {16, 29}, {28.6, 13.6}, {16, 10}}), c);
  } else if (kind == "star") {
    paint_star(g, c);
  } else if (kind == "pause") {
    g.rect(8.5, 7, 13.5, 25, c);
    g.rect(18.5, 7, 23.5, 25, c);
  } else if (kind == "play") {
    g.poly(g.pts({{9, 5}, {27, 16}, {9, 27}}), c);
  } else if (kind == "back" || kind == "left") {
    g.stroke(g.pts({{21, 6}, {11, 16}, {21, 26}}), 3.5, c);
  } else if (kind == "right") {
    g.stroke(g.pts({{11, 6}, {21, 16}, {11, 26}}), 3.5, c);
  } else if (kind == "exit") {
    g.stroke(g.pts({{17, 5.5}, {5.5, 5.5}, {5.5, 26.5}, {17, 26.5}}), 2.8, c);
    g.line(12, 16, 27, 16, 2.8, c);
    g.stroke(g.pts({{21.5, 10.5}, {27, 16}, {21.5, 21.5}}), 2.8, c);
  } else if (kind == "jump") {
    g.stroke(g.pts({{7.5, 14.5}, {16, 6}, {24.5, 14.5}}), 3.5, c);
    g.line(16, 7, 16, 27, 3.5, c);
  } else if (kind == "retry") {
    paint_retry(g, c);
  } else if (kind == "settings") {
    // Eight teeth 45 degrees apart run from radius 9, the middle of the ring's stroke, out to 13,
    // so no gap shows between tooth and ring.
    for (int k = 0; k < 8; ++k) {
      const double a = k * PI / 4;
      g.line(16 + 9 * std::cos(a), 16 + 9 * std::sin(a), 16 + 13 * std::cos(a),
             16 + 13 * std::sin(a), 5, c);
    }
    g.ring(16, 16, 9, 4, c);
    g.disc(16, 16, 3, c);
  } else if (kind == "map") {
    g.stroke(g.pts({{4, 8}, {12, 5}, {20, 8}, {28, 5}, {28, 24}, {20, 27}, {12, 24}, {4, 27}}), 2.3,
             c, true);
    g.line(12, 5, 12, 24, 2, c);
    g.line(20, 8, 20, 27, 2, c);
  } else if (kind == "cat") {
    g.poly(g.pts({{5, 4.5}, {14, 10}, {6.5, 17}}), c);
    g.poly(g.pts({{27, 4.5}, {18, 10}, {25.5, 17}}), c);
    // The head comes after the ears so it covers their inner corners.
    g.disc(16, 18, 11, c);
    const Color eye = Color::hex("283e4b");
    g.disc(12, 18, 2, eye);
    g.disc(20, 18, 2, eye);
  } else if (kind == "shirt") {
    g.stroke(g.pts({{11, 5},
                    {3.5, 9},
                    {6, 15.5},
                    {9.5, 14},
                    {9.5, 27},
                    {22.5, 27},
                    {22.5, 14},
                    {26, 15.5},
                    {28.5, 9},
                    {21, 5},
                    {16, 8.5}}),
             2.5, c, true);
  } else if (kind == "trophy") {
    g.poly(g.pts({{8, 4.5}, {24, 4.5}, {23, 11}, {16, 19}, {9, 11}}), c);
    g.arc(8.5, 9.5, 4, 0.5 * PI, 1.5 * PI, 2, c);
    g.arc(23.5, 9.5, 4, -0.5 * PI, 0.5 * PI, 2, c);
    g.line(16, 18, 16, 25.5, 3, c, false);
    g.line(10, 26.5, 22, 26.5, 3, c, false);
  } else if (kind == "lock") {
    // The shackle is the upper half circle plus two legs down to y 15. The body starts at y 13 and
    // is painted later, so it hides where they end.
    g.arc(16, 13.5, 7, PI, 2 * PI, 3, c);
    g.line(9, 13.5, 9, 15, 3, c);
    g.line(23, 13.5, 23, 15, 3, c);
    g.rounded(6, 13, 26, 29, c);
    g.disc(16, 20.5, 2, Color::hex("304958"));
  } else if (kind == "plus") {
    g.line(16, 7, 16, 25, 5, c);
    g.line(7, 16, 25, 16, 5, c);
  } else if (kind == "wheel") {
    paint_wheel(g, c);
  } else if (kind == "sound") {
    g.poly(g.pts({{4, 12}, {9.5, 12}, {16, 5.5}, {16, 26.5}, {9.5, 20}, {4, 20}}), c);
    g.arc(16, 16, 6, -0.3 * PI, 0.3 * PI, 2.4, c);
    g.arc(16, 16, 11, -0.3 * PI, 0.3 * PI, 2.4, c);
  } else if (kind == "chest") {
    const Color gold = Color::hex("ffc93c");
    g.rounded(4.5, 14, 27.5, 28.5, Color::hex("8a4f24"));
    // The lid follows the upper half of an ellipse around (16, 15), from (4.5, 15) over (16, 7) to
    // (27.5, 15), closed by the two points at y 15.5. Like the body it has a fixed colour; the
    // chest ignores the tint.
    std::vector<Vec2> lid{g.p(4.5, 15.5)};
    for (int i = 0; i <= 12; ++i) {
      const double a = PI + i * PI / 12;
      lid.push_back(g.p(16 + 11.5 * std::cos(a), 15 + 8 * std::sin(a)));
    }
    lid.push_back(g.p(27.5, 15.5));
    g.poly(lid, Color::hex("b8692e"));
    g.line(10.5, 8.5, 10.5, 28.5, 2.5, gold, false);
    g.line(21.5, 8.5, 21.5, 28.5, 2.5, gold, false);
    g.line(4.5, 15.5, 27.5, 15.5, 2.5, gold, false);
    g.rounded(13, 12.5, 19, 19.5, Color::hex("ffd45c"));
    g.disc(16, 16, 1.3, Color::hex("5a3414"));
  } else if (kind == "crown") {
    g.poly(g.pts({{5, 24}, {4.5, 9}, {10.5, 15.5}, {16, 5}, {21.5, 15.5}, {27.5, 9}, {27, 24}}), c);
    g.line(5, 25.5, 27, 25.5, 3, c.darkened(0.3));
    g.disc(16, 18, 2.6, Color::hex("e8456f"));
  } else if (kind == "flag") {
    g.line(8, 3.5, 8, 28.5, 2.6, c.darkened(0.35));
    g.poly(g.pts({{9, 4.5}, {26.5, 10.5}, {9, 16.5}}), c);
  } else if (kind == "gift") {
    const Color gold = Color::hex("ffc93c");
    g.rounded(6, 15, 26, 28.5, Color::hex("ff6fae"));
    g.rounded(4, 10, 28, 16.5, Color::hex("ff8fc4"));
    g.line(16, 10, 16, 28.5, 2.5, gold);
    g.arc(12.5, 7.5, 3.2, 0, 2 * PI, 2.5, gold);
    g.arc(19.5, 7.5, 3.2, 0, 2 * PI, 2.5, gold);
  } else if (kind == "clock") {
    const Color hand = c.darkened(0.3);
    g.disc(16, 16, 13, c);
    g.disc(16, 16, 10, Color::hex("fff8ec"));
    g.line(16, 16, 16, 8, 2.5, hand);
    g.line(16, 16, 21, 18, 2.5, hand);
  } else if (kind == "gate") {
    g.arc(16, 16, 11, PI, 2 * PI, 4, c);
    g.line(5, 16, 5, 28, 4, c, false);
    g.line(27, 16, 27, 28, 4, c, false);
  }
}

void paint_icon_cached(engine::DrawList& dl, std::string_view kind, const engine::Rect2& rect,
                       const Color& tint, const CurrencyTextureFn& textures) {
  if (!is_icon_kind(kind)) return;
  char key[160];
  // The geometry holds absolute positions, so the rectangle's place is part of the key and the
  // same icon moved by a pixel is a new entry. The texture function is not part of it, so a stored
  // picture is reused whichever function a later caller passes.
  std::snprintf(key, sizeof key, "%.*s|%.3f|%.3f|%.3f|%.3f|%.4f|%.4f|%.4f|%.4f",
                static_cast<int>(kind.size()), kind.data(), rect.position.x, rect.position.y,
                rect.size.x, rect.size.y, tint.r, tint.g, tint.b, tint.a);
  // Icons come in few kinds, sizes and tints; the table is emptied if a screen ever makes many.
  static std::unordered_map<std::string, engine::DrawList> cache;
  auto it = cache.find(key);
  if (it == cache.end()) {
    if (cache.size() >= 1024) cache.clear();
    engine::DrawList fresh;
    paint_icon(fresh, kind, rect, tint, textures);
    if (is_currency_kind(kind) && fresh.empty()) {  // the picture is missing: do not remember
      // The target is still replaced, with an empty list, so an older picture does not stay in it.
      dl = std::move(fresh);
      return;
    }
    it = cache.emplace(key, std::move(fresh)).first;
  }
  // Assigned, not appended: whatever the target held before is gone, and the stored list stays as
  // it is for the next caller.
  dl = it->second;
}

}  // namespace tumblo
