/*
 * Turns box styles into triangles appended to a DrawList. The flat box builds outlines with equal
 * point counts, shifts or shrinks them for shadow, soft edge and border, and joins them with rings
 * and fans. The textured box cuts both axes into three slices and emits a quad for each piece; a
 * tint above 1 first goes through a brightened copy of the texture, cached between draws. Content
 * margins only affect layout and play no part in either draw().
 */
#include "engine/render/style_box.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/math_util.hpp"
#include "engine/render/draw_list.hpp"

namespace engine {

double StyleBox::content_margin(Side s) const {
  // A negative margin means unset and falls back to the default; an explicit 0 is kept.
  double v = _content[static_cast<int>(s)];
  return v >= 0 ? v : default_margin(s);
}

Vec2 StyleBox::minimum_size() const {
  return Vec2(content_margin(Side::Left) + content_margin(Side::Right),
              content_margin(Side::Top) + content_margin(Side::Bottom));
}

Rect2 StyleBox::content_rect(const Rect2& r) const {
  double l = content_margin(Side::Left), t = content_margin(Side::Top);
  // The size stops at zero but the origin still moves: width 10 with margins 8 and 8 gives width 0
  // at x + 8.
  return Rect2(r.position.x + l, r.position.y + t,
               std::max(0.0, r.size.x - l - content_margin(Side::Right)),
               std::max(0.0, r.size.y - t - content_margin(Side::Bottom)));
}

namespace {

// Outline of a rounded rectangle with elliptical corners; every corner yields detail + 1 points so
// outlines with different radii pair up point for point. Normals are the corner directions.
struct Contour {
  std::vector<Vec2> pts, nrm;
};

Contour rounded(const Rect2& r, const std::array<Vec2, 4>& radii, int detail) {
  Contour c;
  c.pts.reserve(4 * (detail + 1));
  c.nrm.reserve(4 * (detail + 1));
  // Corners run top-left, top-right, bottom-right, bottom-left. With y pointing down, each quarter
  // turn starts where the previous one ended, so the outline is one clockwise loop.
  const double start[4] = {PI, 1.5 * PI, 0.0, 0.5 * PI};
  Vec2 corner[4] = {r.position, {r.end().x, r.position.y}, r.end(), {r.position.x, r.end().y}};
  Vec2 inward[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int k = 0; k < 4; ++k) {
    Vec2 rad = radii[k];
    Vec2 center = corner[k] + Vec2(inward[k].x * rad.x, inward[k].y * rad.y);
    for (int i = 0; i <= detail; ++i) {
      double t = start[k] + 0.5 * PI * i / detail;
      Vec2 d(std::cos(t), std::sin(t));
      // At radius 0 all points of a corner coincide, yet their normals still differ, so offset()
      // can spread them apart again.
      c.pts.push_back(center + Vec2(d.x * rad.x, d.y * rad.y));
      c.nrm.push_back(d);
    }
  }
  return c;
}

std::array<Vec2, 4> uniform_radii(const std::array<double, 4>& r, const Rect2& rect) {
  // Radii are cut down so opposite corners never overlap.
  double w = rect.size.x, h = rect.size.y;
  // One factor scales all four radii and keeps their proportions. Radii 30 and 30 on an edge of 40
  // give f = 40 / 60, so each becomes 20; the tightest edge wins.
  double f = 1.0;
  auto lim = [&](double a, double b, double len) {
    if (a + b > len && a + b > 0) f = std::min(f, len / (a + b));
  };
  lim(r[0], r[1], w);
  lim(r[3], r[2], w);
  lim(r[0], r[3], h);
  lim(r[1], r[2], h);
  std::array<Vec2, 4> out;
  for (int i = 0; i < 4; ++i) out[i] = Vec2(std::max(0.0, r[i] * f), std::max(0.0, r[i] * f));
  return out;
}

// Point count and order are kept, so the result can be joined to its source by a ring. The normals
// are those of the unskewed corners, as skewing moves only points.
Contour offset(const Contour& c, double d) {
  Contour o = c;
  for (size_t i = 0; i < o.pts.size(); ++i) o.pts[i] = o.pts[i] + o.nrm[i] * d;
  return o;
}

}  // namespace

void StyleBoxFlat::draw(DrawList& list, const Rect2& in) const {
  // Margins are ordered left, top, right, bottom; the left and top ones also move the origin so
  // the box grows outwards.
  Rect2 r(in.position.x - expand_margin[0], in.position.y - expand_margin[1],
          in.size.x + expand_margin[0] + expand_margin[2],
          in.size.y + expand_margin[1] + expand_margin[3]);
  if (r.size.x <= 0 || r.size.y <= 0) return;
  // At least 1, because rounded() divides by detail.
  int detail = std::clamp(corner_detail, 1, 32);
  bool has_radius =
      corner_radius[0] > 0 || corner_radius[1] > 0 || corner_radius[2] > 0 || corner_radius[3] > 0;
  // Square corners need no arc; detail 1 leaves two points per corner, eight in all.
  if (!has_radius) detail = 1;
  double aa = anti_aliased ? std::max(anti_aliasing_size, 0.01) : 0.0;
  std::array<Vec2, 4> radii = uniform_radii(corner_radius, r);

  // Shears around the box centre: with skew.x = 0.5, a point 10 px above the centre moves 5 px
  // right. The shadow, outer and inner outlines all pass through here with the same centre, so
  // they lean together.
  auto skewed = [&](Contour c) {
    if (skew.x == 0 && skew.y == 0) return c;
    Vec2 mid = r.center();
    for (Vec2& p : c.pts) p = p + Vec2(-skew.x * (p.y - mid.y), -skew.y * (p.x - mid.x));
    return c;
  };

  // Shadow: a solid core the box's size fading to clear over shadow_size.
  if (shadow_size > 0 && shadow_color.a > 0) {
    Rect2 sr(r.position + shadow_offset, r.size);
    Contour core = skewed(rounded(sr, radii, detail));
    // Both outlines have n points, which lets the ring pair point i with point i. The core's
    // vertices serve the fan and the ring's inner edge alike.
    Contour outer = offset(core, shadow_size);
    uint32_t n = static_cast<uint32_t>(core.pts.size());
    uint32_t c = list.add_vertices(core.pts, shadow_color);
    list.add_fan_indices(c, n);
    list.add_ring_indices(list.add_vertices(outer.pts, shadow_color.with_alpha(0)), c, n);
  }

  // The outer edge sits half the soft edge inside the rectangle so the visible edge stays on it.
  Rect2 ro = aa > 0 ? Rect2(r.position + Vec2(aa * 0.5, aa * 0.5), r.size - Vec2(aa, aa)) : r;
  // Radii shrink with the inset so the arc centres stay put: radius 8 with aa = 1 becomes 7.5. The
  // soft ring then fades from 0.5 px inside the box to 0.5 px outside.
  std::array<Vec2, 4> ro_radii;
  for (int i = 0; i < 4; ++i)
    ro_radii[i] = Vec2(std::max(0.0, radii[i].x - aa * 0.5), std::max(0.0, radii[i].y - aa * 0.5));
  Contour outer = skewed(rounded(ro, ro_radii, detail));

  double bl = border_width[0], bt = border_width[1], br = border_width[2], bb = border_width[3];
  // One side with a width is enough; sides of width 0 give ring parts without area.
  bool has_border = (bl > 0 || bt > 0 || br > 0 || bb > 0) && border_color.a > 0;
  Color fill = bg_color;

  // Outlines are shared: the soft edge, the border ring and the fill use the same vertices.
  uint32_t n = static_cast<uint32_t>(outer.pts.size());
  if (has_border) {
    Rect2 ri(ro.position.x + bl, ro.position.y + bt, std::max(0.0, ro.size.x - bl - br),
             std::max(0.0, ro.size.y - bt - bb));
    // Inner corner radii shrink by the adjoining border widths (elliptical when those differ).
    const double side_x[4] = {bl, br, br, bl}, side_y[4] = {bt, bt, bb, bb};
    // An outer radius of 10 with left border 4 and top border 2 gives a top-left inner radius of 6
    // by 8.
    std::array<Vec2, 4> ri_radii;
    for (int i = 0; i < 4; ++i)
      ri_radii[i] =
          Vec2(std::max(0.0, ro_radii[i].x - side_x[i]), std::max(0.0, ro_radii[i].y - side_y[i]));
    Contour inner = skewed(rounded(ri, ri_radii, detail));
    uint32_t o = list.add_vertices(outer.pts, border_color);
    if (aa > 0)
      list.add_ring_indices(list.add_vertices(offset(outer, aa).pts, border_color.with_alpha(0)), o,
                            n);
    bool fill_inside = draw_center && fill.a > 0 && ri.size.x > 0 && ri.size.y > 0;
    if (border_blend || fill_inside) {
      // With border_blend the inner edge carries the fill colour, so the ring itself fades from
      // border to fill and the fan can reuse these vertices. Without it the fill needs its own
      // vertices at the same points, which keeps the colour change sharp.
      uint32_t in_border = list.add_vertices(inner.pts, border_blend ? fill : border_color);
      list.add_ring_indices(o, in_border, n);
      if (fill_inside) {
        uint32_t f = border_blend ? in_border : list.add_vertices(inner.pts, fill);
        list.add_fan_indices(f, n);
      }
    } else {
      list.add_ring_indices(o, list.add_vertices(inner.pts, border_color), n);
    }
  } else if (draw_center && fill.a > 0) {
    // Without a border the fan covers the whole outline, and the soft edge fades the fill colour
    // instead.
    uint32_t o = list.add_vertices(outer.pts, fill);
    list.add_fan_indices(o, n);
    if (aa > 0)
      list.add_ring_indices(list.add_vertices(offset(outer, aa).pts, fill.with_alpha(0)), o, n);
  }
}

namespace {

// Spans of one axis of a nine-slice: destination and source intervals for the three slices.
struct Span {
  double d0, d1, s0, s1;
};

void slice_axis(double dpos, double dlen, double spos, double slen, double m0, double m1,
                Span out[3]) {
  double total = m0 + m1;
  double k =
      total > dlen && total > 0 ? dlen / total : 1.0;  // margins shrink when the box is too small
  // Only the destination margins shrink; the source slices keep their full size. Margins 20 and 20
  // in a length of 30 give k = 0.75, two slices of 15 and an empty middle.
  double a = m0 * k, b = m1 * k;
  out[0] = {dpos, dpos + a, spos, spos + m0};
  out[1] = {dpos + a, dpos + dlen - b, spos + m0, spos + slen - m1};
  out[2] = {dpos + dlen - b, dpos + dlen, spos + slen - m1, spos + slen};
}

// Pieces of a middle span under a fill mode: (destination, fraction of the source slice used).
std::vector<std::pair<Span, double>> fill_axis(const Span& s, AxisStretch mode) {
  std::vector<std::pair<Span, double>> out;
  double dl = s.d1 - s.d0, sl = s.s1 - s.s0;
  // An empty slice yields no pieces, so draw() emits no quads for it.
  if (dl <= 0) return out;
  // An empty source slice is stretched whatever the mode, since tiling would divide by zero or
  // never advance.
  if (mode == AxisStretch::Stretch || sl <= 0) {
    out.push_back({s, 1.0});
    return out;
  }
  if (mode == AxisStretch::TileFit) {
    // Rounds to a whole number of tiles, at least one, then resizes them to fit: 100 px of 30 px
    // tiles gives 3 tiles of 33.3 px.
    int n = std::max(1, static_cast<int>(std::lround(dl / sl)));
    double step = dl / n;
    for (int i = 0; i < n; ++i)
      out.push_back({Span{s.d0 + i * step, s.d0 + (i + 1) * step, s.s0, s.s1}, 1.0});
    return out;
  }
  // Tiles keep their size and the last is cut: 100 px of 30 px tiles gives 30, 30, 30 and 10, the
  // last using a third of the source. The small tolerance avoids a sliver tile from rounding.
  for (double x = 0; x < dl - 1e-6; x += sl) {
    double w = std::min(sl, dl - x);
    out.push_back({Span{s.d0 + x, s.d0 + x + w, s.s0, s.s0 + w}, w / sl});
  }
  return out;
}

}  // namespace

// Vertex colours hold 8 bits per channel and cannot brighten, so a tint above 1 is baked into a
// copy of the pixels. Null tells draw() to use the texture as it is: no channel above 1, no pixels
// at hand, or a render target.
std::shared_ptr<Texture> StyleBoxTexture::_tinted_texture() const {
  bool brighter = modulate.r > 1 || modulate.g > 1 || modulate.b > 1;
  const Image& src = texture->image();
  if (!brighter || image_empty(src) || texture->is_render_target()) return nullptr;
  // The copy is reused until the texture, its version or the tint changes; all three must match.
  if (_tinted && _tinted_source == texture->id() && _tinted_version == texture->version() &&
      _tinted_by == modulate)
    return _tinted;
  // Only the texture's own region is copied, so pixel coordinates within the texture stay valid
  // for the copy.
  RectI reg = texture->region();
  Image out(reg.w, reg.h);
  bool pre = texture->premultiplied();
  for (int y = 0; y < reg.h; ++y) {
    for (int x = 0; x < reg.w; ++x) {
      const uint8_t* p = pixel_ptr(src, reg.x + x, reg.y + y);
      auto ch = [](uint8_t v, double k) {
        return static_cast<uint8_t>(std::min(255.0, v * k + 0.5));
      };
      // The copy is straight alpha; the tint's alpha stays in the vertex colour.
      uint8_t a = p[3];
      uint8_t r = p[0], g = p[1], b = p[2];
      // Undoes premultiplication: 64 at alpha 128 becomes 64 * 255 / 128 = 127. Alpha 0 would
      // divide by zero and alpha 255 changes nothing, so both are skipped.
      if (pre && a > 0 && a < 255) {
        r = static_cast<uint8_t>(std::min(255, r * 255 / a));
        g = static_cast<uint8_t>(std::min(255, g * 255 / a));
        b = static_cast<uint8_t>(std::min(255, b * 255 / a));
      }
      out.set_rgba8(x, y, {ch(r, modulate.r), ch(g, modulate.g), ch(b, modulate.b), a});
    }
  }
  _tinted = Texture::from_image(std::move(out));
  _tinted->filter = texture->filter;
  _tinted_source = texture->id();
  _tinted_version = texture->version();
  _tinted_by = modulate;
  return _tinted;
}

void StyleBoxTexture::draw(DrawList& list, const Rect2& in) const {
  if (!texture || texture->width() <= 0) return;
  if (std::shared_ptr<Texture> tinted = _tinted_texture()) {
    StyleBoxTexture plain(*this);
    plain.texture = tinted;
    plain.region = region;
    // Capping the channels at 1 ends the recursion: for the copy, _tinted_texture() returns null
    // and the nested draw() goes on to the slices.
    plain.modulate = Color(std::min(1.0, modulate.r), std::min(1.0, modulate.g),
                           std::min(1.0, modulate.b), modulate.a);
    plain._tinted.reset();
    plain.draw(list, in);
    return;
  }
  Rect2 r(in.position.x - expand_margin[0], in.position.y - expand_margin[1],
          in.size.x + expand_margin[0] + expand_margin[2],
          in.size.y + expand_margin[1] + expand_margin[3]);
  if (r.size.x <= 0 || r.size.y <= 0) return;
  // A region without area means the whole texture.
  Rect2 src = region.size.x > 0 && region.size.y > 0 ? region : Rect2(Vec2(), texture->size());
  Span xs[3], ys[3];
  slice_axis(r.position.x, r.size.x, src.position.x, src.size.x, texture_margin[0],
             texture_margin[2], xs);
  slice_axis(r.position.y, r.size.y, src.position.y, src.size.y, texture_margin[1],
             texture_margin[3], ys);
  // Quads sample the page that holds the texture, or the texture itself if it has none. u and v
  // map texture pixels into its part of the page: with a uv range of 0.5 to 0.75 and width 64,
  // pixel 32 lands at 0.625.
  std::shared_ptr<Texture> page = texture->page_ptr() ? texture->page_ptr() : texture;
  Rect2 uvr = texture->uv_rect();
  Vec2 ts = texture->size();
  auto u = [&](double sx) { return uvr.position.x + sx / ts.x * uvr.size.x; };
  auto v = [&](double sy) { return uvr.position.y + sy / ts.y * uvr.size.y; };
  for (int j = 0; j < 3; ++j) {
    // The stretch modes apply only to the middle slice of an axis; the outer slices are always one
    // stretched piece.
    auto yparts =
        j == 1 ? fill_axis(ys[j], axis_stretch_vertical) : fill_axis(ys[j], AxisStretch::Stretch);
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !draw_center) continue;
      auto xparts = i == 1 ? fill_axis(xs[i], axis_stretch_horizontal)
                           : fill_axis(xs[i], AxisStretch::Stretch);
      for (auto& [yp, yf] : yparts) {
        for (auto& [xp, xf] : xparts) {
          // Positions and texture coordinates list the corners in the same order, clockwise from
          // top-left, and must stay matched.
          Vec2 p[4] = {{xp.d0, yp.d0}, {xp.d1, yp.d0}, {xp.d1, yp.d1}, {xp.d0, yp.d1}};
          Vec2 uv[4] = {{u(xp.s0), v(yp.s0)},
                        {u(xp.s1), v(yp.s0)},
                        {u(xp.s1), v(yp.s1)},
                        {u(xp.s0), v(yp.s1)}};
          list.add_quad(p, uv, modulate, page);
        }
      }
    }
  }
}

}  // namespace engine
