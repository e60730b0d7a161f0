/*
 * Tessellates lines, shapes, polygons and textured rectangles into vertices and triangle indices,
 * grouped into pieces by texture page. Shape methods such as add_rect log a command, emit
 * geometry, and then derive the command's vertex count from how far the vertex array has grown.
 * The current transform is applied as a vertex is written, so a later set_transform leaves earlier
 * geometry alone. _use_page must run before a textured shape's triangles, because _tri extends the
 * last piece. Soft edges are extra triangles that fade to zero alpha.
 */
#include "engine/render/draw_list.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/math_util.hpp"
#include "engine/render/style_box.hpp"

namespace engine {

namespace {

uint8_t to8(double v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5);
}

// Segments for a full circle of radius r: enough that chords stay within ~0.25 px of the curve.
int circle_segments(double r) {
  // For r = 100 the angle is acos(0.9975), about 0.0707, which gives 89 segments. The radius floor
  // of 0.5 prevents a division by zero, and tiny circles still get 8 segments.
  int n = static_cast<int>(
      std::ceil(TAU / std::acos(std::clamp(1.0 - 0.25 / std::max(r, 0.5), -1.0, 1.0))));
  return std::clamp(n, 8, 256);
}

Vec2 perp(Vec2 v) {
  return Vec2(-v.y, v.x);
}

}  // namespace

// Red sits in the lowest byte and alpha in the highest. A half-transparent pure red packs to
// 0x80000080. Any colour with zero alpha packs to 0, whatever its rgb, which is what the fringes
// fade to.
uint32_t pack_premultiplied(const Color& c) {
  double a = std::clamp(c.a, 0.0, 1.0);
  return static_cast<uint32_t>(to8(c.r * a)) | (static_cast<uint32_t>(to8(c.g * a)) << 8) |
         (static_cast<uint32_t>(to8(c.b * a)) << 16) | (static_cast<uint32_t>(to8(a)) << 24);
}

uint32_t modulate_packed(uint32_t p, const Color& m) {
  // Premultiplied × straight modulate: rgb scale by m.rgb·m.a, alpha by m.a.
  float ma = static_cast<float>(std::clamp(m.a, 0.0, 1.0));
  // The rgb factors have no upper limit, so a modulate above 1 brightens until ch caps it: with
  // m.a = 1 and a factor of 2, byte 100 becomes 200 and byte 200 becomes 255. Negative factors
  // count as 0.
  float mr = static_cast<float>(std::max(0.0, m.r)) * ma,
        mg = static_cast<float>(std::max(0.0, m.g)) * ma,
        mb = static_cast<float>(std::max(0.0, m.b)) * ma;
  auto ch = [](uint32_t v, float f) {
    return static_cast<uint32_t>(std::min(255.0f, v * f + 0.5f));
  };
  return ch(p & 0xff, mr) | (ch((p >> 8) & 0xff, mg) << 8) | (ch((p >> 16) & 0xff, mb) << 16) |
         (ch(p >> 24, ma) << 24);
}

void DrawList::clear() {
  _vertices.clear();
  _indices.clear();
  _pieces.clear();
  _commands.clear();
  _xf = Transform2D();
  _identity = true;
  // The limits start inverted so that the first vertex replaces all four. bounds() checks for an
  // empty list so these values never leave the class.
  _minx = _miny = 1e30f;
  _maxx = _maxy = -1e30f;
}

void DrawList::set_transform(const Transform2D& xf) {
  _xf = xf;
  // The flag lets _vertex skip the matrix work in the common untransformed case, so it has to be
  // updated together with _xf.
  _identity = xf == Transform2D();
  _commands.push_back(DrawCommand{DrawOp::Transform,
                                  Rect2(xf.origin, Vec2()),
                                  Color(),
                                  {},
                                  nullptr,
                                  static_cast<uint32_t>(_vertices.size()),
                                  0});
}

void DrawList::set_transform(Vec2 pos, double rot, Vec2 scale, double skew) {
  set_transform(Transform2D::from_parts(pos, rot, scale, skew));
}

Rect2 DrawList::bounds() const {
  if (_vertices.empty()) return Rect2();
  return Rect2(_minx, _miny, _maxx - _minx, _maxy - _miny);
}

uint32_t DrawList::_vertex(Vec2 p, Vec2 uv, uint32_t color) {
  // The transform comes before the limits are updated, so bounds() is in transformed space. It
  // covers fringe and mitre vertices too, unlike the rectangles stored in the commands.
  if (!_identity) p = _xf.xform(p);
  float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
  _minx = std::min(_minx, x);
  _miny = std::min(_miny, y);
  _maxx = std::max(_maxx, x);
  _maxy = std::max(_maxy, y);
  _vertices.emplace_back(x, y, static_cast<float>(uv.x), static_cast<float>(uv.y), color);
  return static_cast<uint32_t>(_vertices.size() - 1);
}

void DrawList::_tri(uint32_t a, uint32_t b, uint32_t c) {
  // Triangles need an open piece to be counted in. If no page has been chosen yet, an untextured
  // one is opened, and _use_page can give it a page later.
  if (_pieces.empty())
    _pieces.push_back(DrawPiece{nullptr, static_cast<uint32_t>(_indices.size()), 0});
  _indices.push_back(a);
  _indices.push_back(b);
  _indices.push_back(c);
  _pieces.back().index_count += 3;
}

void DrawList::_use_page(const std::shared_ptr<Texture>& page) {
  if (!page) return;  // untextured geometry joins whatever run is open
  if (!_pieces.empty()) {
    DrawPiece& last = _pieces.back();
    if (last.page == page) return;
    // An untextured run takes on the first page that follows it. Drawing plain, page A, plain,
    // page B yields two pieces: the first three draws under A, then B.
    if (!last.page) {
      last.page = page;
      return;
    }
  }
  _pieces.push_back(DrawPiece{page, static_cast<uint32_t>(_indices.size()), 0});
}

void DrawList::_begin(DrawOp op, const Rect2& rect, const Color& c, std::shared_ptr<Texture> tex) {
  _commands.push_back(
      DrawCommand{op, rect, c, {}, std::move(tex), static_cast<uint32_t>(_vertices.size()), 0});
}

void DrawList::log(DrawOp op, const Rect2& rect, const Color& color, std::string text,
                   std::shared_ptr<Texture> texture) {
  _commands.push_back(DrawCommand{op, rect, color, std::move(text), std::move(texture),
                                  static_cast<uint32_t>(_vertices.size()), 0});
}

// Returns the index of the first new vertex, which callers can pass to add_ring_indices or
// add_fan_indices. No command is logged here.
uint32_t DrawList::add_vertices(std::span<const Vec2> pts, const Color& c) {
  uint32_t base = static_cast<uint32_t>(_vertices.size());
  uint32_t col = pack_premultiplied(c);
  for (const Vec2& p : pts) _untex(p, col);
  return base;
}

void DrawList::add_ring_indices(uint32_t outer, uint32_t inner, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    // The modulo closes the ring: with n = 4, the last segment joins vertex 3 to vertex 0. Both
    // loops need n vertices in matching order.
    uint32_t j = (i + 1) % n;
    _tri(outer + i, outer + j, inner + j);
    _tri(outer + i, inner + j, inner + i);
  }
}

void DrawList::add_fan_indices(uint32_t first, uint32_t n) {
  for (uint32_t i = 1; i + 1 < n; ++i) _tri(first, first + i, first + i + 1);
}

void DrawList::add_quad(const Vec2 p[4], const Vec2 uv[4], const Color& c,
                        const std::shared_ptr<Texture>& page) {
  _use_page(page);
  uint32_t col = pack_premultiplied(c);
  // Without a page, the coordinates are shifted by 2, so (0.5, 1) becomes (2.5, 3). That keeps
  // them outside the 0 to 1 range of a page, so plain vertices can still be told apart after their
  // run has adopted a texture.
  uint32_t i0 = _vertex(p[0], page ? uv[0] : Vec2(2 + uv[0].x, 2 + uv[0].y), col);
  uint32_t i1 = _vertex(p[1], page ? uv[1] : Vec2(2 + uv[1].x, 2 + uv[1].y), col);
  uint32_t i2 = _vertex(p[2], page ? uv[2] : Vec2(2 + uv[2].x, 2 + uv[2].y), col);
  uint32_t i3 = _vertex(p[3], page ? uv[3] : Vec2(2 + uv[3].x, 2 + uv[3].y), col);
  _tri(i0, i1, i2);
  _tri(i0, i2, i3);
}

void DrawList::add_convex(std::span<const Vec2> pts, std::span<const Vec2> normals,
                          const Color& fill, bool fringe) {
  size_t n = pts.size();
  if (n < 3) return;
  uint32_t col = pack_premultiplied(fill);
  uint32_t base = static_cast<uint32_t>(_vertices.size());
  for (const Vec2& p : pts) _untex(p, col);
  for (size_t i = 1; i + 1 < n; ++i) _tri(base, base + i, base + i + 1);
  // The fringe needs exactly one normal per point; otherwise it is skipped and the fill stays
  // hard-edged. Normals are added unscaled, so their length sets the fringe width. The inner edge
  // reuses the fill's vertices.
  if (fringe && normals.size() == n) {
    uint32_t clear = pack_premultiplied(fill.with_alpha(0));
    uint32_t outer = static_cast<uint32_t>(_vertices.size());
    for (size_t i = 0; i < n; ++i) _untex(pts[i] + normals[i], clear);
    for (size_t i = 0; i < n; ++i) {
      uint32_t j = static_cast<uint32_t>((i + 1) % n);
      _tri(base + i, outer + i, outer + j);
      _tri(base + i, outer + j, base + j);
    }
  }
}

void DrawList::add_ring(std::span<const Vec2> outer, std::span<const Vec2> inner, const Color& oc,
                        const Color& ic, bool closed) {
  // Spans of different length are cut to the shorter one. A closed ring of n points has n
  // segments, an open one n - 1.
  size_t n = std::min(outer.size(), inner.size());
  if (n < 2) return;
  uint32_t co = pack_premultiplied(oc), ci = pack_premultiplied(ic);
  uint32_t bo = static_cast<uint32_t>(_vertices.size());
  for (size_t i = 0; i < n; ++i) _untex(outer[i], co);
  uint32_t bi = static_cast<uint32_t>(_vertices.size());
  for (size_t i = 0; i < n; ++i) _untex(inner[i], ci);
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    uint32_t j = static_cast<uint32_t>((i + 1) % n);
    _tri(bo + i, bo + j, bi + j);
    _tri(bo + i, bi + j, bi + i);
  }
}

// A stroked strip along pts with mitred joins (mitre length limited), plus 1 px fringes when aa.
void DrawList::_strip(std::span<const Vec2> pts, const Color& c, double width, bool aa,
                      bool closed) {
  size_t n = pts.size();
  if (n < 2) return;
  double hw = std::max(width, 1.0) * 0.5;
  // With width 4, hw drops from 2 to 1.5 and the fringe runs out to 2.5, so the fade is centred on
  // the nominal edge at 2. The floor of 0.25 keeps a solid core in thin lines.
  if (aa) hw = std::max(hw - 0.5, 0.25);  // the fringes add the other half pixel on each side
  std::vector<Vec2> offs(n);
  for (size_t i = 0; i < n; ++i) {
    bool has_prev = closed || i > 0, has_next = closed || i + 1 < n;
    Vec2 dp = has_prev ? (pts[i] - pts[(i + n - 1) % n]).normalized() : Vec2();
    Vec2 dn = has_next ? (pts[(i + 1) % n] - pts[i]).normalized() : Vec2();
    // An end point of an open strip has only one neighbour. Copying that direction makes both
    // normals equal, so the strip ends square to its segment.
    if (!has_prev) dp = dn;
    if (!has_next) dn = dp;
    Vec2 np = perp(dp), nn = perp(dn);
    Vec2 m = (np + nn);
    double ml = m.length();
    // When the path doubles back on itself, the two normals cancel and dividing by ml would blow
    // up. The normal of the outgoing segment is used instead.
    if (ml < 1e-6) {
      offs[i] = nn;
      continue;
    }
    m = m / ml;
    double cosh = m.dot(nn);
    // Lengthening the bisector keeps the edge hw away from both segments: a right-angle corner has
    // cosh of about 0.707 and a scale of about 1.414. Very sharp corners stop at 4 rather than
    // shooting far out.
    double scale = 1.0 / std::max(cosh, 0.25);  // mitre limit 4
    offs[i] = m * scale;
  }
  uint32_t col = pack_premultiplied(c);
  uint32_t base = static_cast<uint32_t>(_vertices.size());
  for (size_t i = 0; i < n; ++i) {
    // Vertices are stored in pairs, the plus side at base + 2i and the minus side at base + 2i +
    // 1. The index arithmetic below, including that of the fringes, depends on this layout.
    _untex(pts[i] + offs[i] * hw, col);
    _untex(pts[i] - offs[i] * hw, col);
  }
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    uint32_t a = base + 2 * i, b = base + 2 * ((i + 1) % n);
    _tri(a, b, b + 1);
    _tri(a, b + 1, a + 1);
  }
  if (aa) {
    uint32_t clear = pack_premultiplied(c.with_alpha(0));
    uint32_t fb = static_cast<uint32_t>(_vertices.size());
    for (size_t i = 0; i < n; ++i) {
      _untex(pts[i] + offs[i] * (hw + 1.0), clear);
      _untex(pts[i] - offs[i] * (hw + 1.0), clear);
    }
    for (size_t i = 0; i < segs; ++i) {
      uint32_t j = static_cast<uint32_t>((i + 1) % n);
      uint32_t s0 = base + 2 * i, s1 = base + 2 * j, f0 = fb + 2 * i, f1 = fb + 2 * j;
      _tri(s0, f0, f1);
      _tri(s0, f1, s1);
      _tri(s0 + 1, s1 + 1, f1 + 1);
      _tri(s0 + 1, f1 + 1, f0 + 1);
    }
  }
}

void DrawList::add_line(Vec2 a, Vec2 b, const Color& c, double width, bool aa) {
  _begin(DrawOp::Line, Rect2(a, Vec2()).merge(Rect2(b, Vec2())), c);
  Vec2 pts[2] = {a, b};
  _strip(pts, c, width, aa, false);
  // _strip logs no command of its own, so back() is still the entry that _begin pushed.
  _commands.back().vertex_count =
      static_cast<uint32_t>(_vertices.size()) - _commands.back().first_vertex;
}

void DrawList::add_polyline(std::span<const Vec2> pts, const Color& c, double width, bool aa,
                            bool closed) {
  if (pts.empty()) return;
  Rect2 r(pts[0], Vec2());
  for (const Vec2& p : pts) r = r.merge(Rect2(p, Vec2()));
  _begin(DrawOp::Polyline, r, c);
  _strip(pts, c, width, aa, closed);
  _commands.back().vertex_count =
      static_cast<uint32_t>(_vertices.size()) - _commands.back().first_vertex;
}

void DrawList::add_arc(Vec2 center, double radius, double start, double end, int point_count,
                       const Color& c, double width, bool aa) {
  // At least two points are needed, since the step divides by point_count - 1. That divisor also
  // places the last point exactly on the end angle.
  point_count = std::max(point_count, 2);
  std::vector<Vec2> pts(point_count);
  for (int i = 0; i < point_count; ++i) {
    double t = start + (end - start) * i / (point_count - 1);
    pts[i] = center + Vec2(std::cos(t), std::sin(t)) * radius;
  }
  bool closed = std::abs(end - start) >= TAU - 1e-9;
  // After a full turn the last point repeats the first, and the closed strip would get a
  // zero-length segment. Five points over one turn fall at 0, 90, 180, 270 and 360 degrees, and
  // four are kept.
  if (closed) pts.pop_back();
  _begin(DrawOp::Arc, Rect2(center - Vec2(radius, radius), Vec2(2 * radius, 2 * radius)), c);
  _strip(pts, c, width, aa, closed);
  _commands.back().vertex_count =
      static_cast<uint32_t>(_vertices.size()) - _commands.back().first_vertex;
}

void DrawList::add_circle(Vec2 center, double radius, const Color& c, bool filled, double width,
                          bool aa) {
  _begin(DrawOp::Circle, Rect2(center - Vec2(radius, radius), Vec2(2 * radius, 2 * radius)), c);
  // The segment count follows the size after the transform, using the longer axis: a radius of 10
  // under a scale of 10 is divided like a radius of 100.
  int n = circle_segments(radius * std::max(_xf.x.length(), _xf.y.length()));
  std::vector<Vec2> pts(n), nrm(n);
  for (int i = 0; i < n; ++i) {
    double t = TAU * i / n;
    nrm[i] = Vec2(std::cos(t), std::sin(t));
    // A filled soft circle is pulled in by half a pixel, and the unit normals then push the fringe
    // half a pixel past the radius. For radius 10 the fade runs from 9.5 to 10.5.
    pts[i] = center + nrm[i] * (aa && filled ? std::max(radius - 0.5, 0.0) : radius);
  }
  if (filled)
    add_convex(pts, nrm, c, aa);
  else
    _strip(pts, c, width, aa, true);
  _commands.back().vertex_count =
      static_cast<uint32_t>(_vertices.size()) - _commands.back().first_vertex;
}

void DrawList::add_rect(const Rect2& r, const Color& c, bool filled, double width, bool aa) {
  _begin(DrawOp::Rect, r, c);
  Vec2 p[4] = {r.position, {r.end().x, r.position.y}, r.end(), {r.position.x, r.end().y}};
  if (filled) {
    if (aa) {
      Vec2 in[4] = {p[0] + Vec2(0.5, 0.5), p[1] + Vec2(-0.5, 0.5), p[2] + Vec2(-0.5, -0.5),
                    p[3] + Vec2(0.5, -0.5)};
      // These diagonals move one pixel along both axes, not one pixel in length. A left edge at x
      // = 10 is inset to 10.5 and its fringe ends at 9.5, so the fade is centred on the true edge.
      Vec2 nrm[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      add_convex(in, nrm, c, true);
    } else {
      Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      add_quad(p, uv, c, nullptr);
    }
  } else {
    // Outline inside-centred on the edge, as a closed strip.
    _strip(p, c, width, aa, true);
  }
  _commands.back().vertex_count =
      static_cast<uint32_t>(_vertices.size()) - _commands.back().first_vertex;
}

void DrawList::add_colored_polygon(std::span<const Vec2> pts, const Color& c, bool aa) {
  Color cc[1] = {c};
  add_polygon(pts, cc, {}, nullptr, aa);
}

void DrawList::add_polygon(std::span<const Vec2> pts, std::span<const Color> colors,
                           std::span<const Vec2> uvs, std::shared_ptr<Texture> texture, bool aa) {
  if (pts.size() < 3 || colors.empty()) return;
  Rect2 r(pts[0], Vec2());
  for (const Vec2& p : pts) r = r.merge(Rect2(p, Vec2()));
  _begin(DrawOp::Polygon, r, colors[0], texture);
  std::vector<uint32_t> tris = triangulate_polygon(pts);
  std::shared_ptr<Texture> page;
  Rect2 uvr(0, 0, 1, 1);
  if (texture) {
    // A texture without a separate page serves as its own page. Otherwise uvr maps the caller's 0
    // to 1 coordinates into its region: with position 0.25 and size 0.5, a uv of 0.5 stays at 0.5
    // and 1 becomes 0.75.
    page = texture->page_ptr() ? texture->page_ptr() : texture;
    uvr = texture->uv_rect();
  }
  _use_page(page);
  uint32_t base = static_cast<uint32_t>(_vertices.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    Vec2 uv = i < uvs.size() ? uvs[i] : Vec2();
    Vec2 fuv = page ? uvr.position + uv * uvr.size : Vec2(2 + uv.x, 2 + uv.y);
    // Colours apply per point only if there is exactly one for each; with any other count the
    // first is used throughout. Points beyond the end of uvs get (0, 0).
    _vertex(pts[i], fuv, pack_premultiplied(colors.size() == pts.size() ? colors[i] : colors[0]));
  }
  for (size_t i = 0; i + 2 < tris.size(); i += 3)
    _tri(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
  if (aa && !page) {
    // Outward fringe: edge normals point away from the interior for either winding.
    double area = 0;
    size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) area += pts[i].cross(pts[(i + 1) % n]);
    // The sum is twice the signed area. For the square (0,0), (1,0), (1,1), (0,1) it is 2, and
    // perp of the first edge is (0, 1), which points inward, so s = -1 flips it outward.
    double s = area > 0 ? -1.0 : 1.0;
    std::vector<Vec2> off(n);
    for (size_t i = 0; i < n; ++i) {
      Vec2 d0 = (pts[i] - pts[(i + n - 1) % n]).normalized(),
           d1 = (pts[(i + 1) % n] - pts[i]).normalized();
      Vec2 m = (perp(d0) + perp(d1)) * s;
      double ml = m.length();
      // Mitred like the joins in _strip, with the same limit of 4, so the fringe stays about one
      // pixel wide along both edges. Cancelling normals fall back to that of the next edge.
      off[i] = ml < 1e-6 ? perp(d1) * s : m / ml / std::max((m / ml).dot(perp(d1) * s), 0.25);
    }
    uint32_t fb = static_cast<uint32_t>(_vertices.size());
    for (size_t i = 0; i < n; ++i) {
      Color ci = colors.size() == n ? colors[i] : colors[0];
      _untex(pts[i] + off[i], pack_premultiplied(ci.with_alpha(0)));
    }
    for (size_t i = 0; i < n; ++i) {
      uint32_t j = static_cast<uint32_t>((i + 1) % n);
      _tri(base + i, fb + i, fb + j);
      _tri(base + i, fb + j, base + j);
    }
  }
  _commands.back().vertex_count =
      static_cast<uint32_t>(_vertices.size()) - _commands.back().first_vertex;
}

namespace {

// The part of `poly` on the inner side of the line x = v (axis 0) or y = v (axis 1); `keep_below`
// keeps the side with smaller coordinates.
std::vector<Vec2> clip_half(const std::vector<Vec2>& poly, int axis, double v, bool keep_below) {
  std::vector<Vec2> out;
  const size_t n = poly.size();
  auto coord = [axis](Vec2 p) { return axis == 0 ? p.x : p.y; };
  auto inside = [&](Vec2 p) { return keep_below ? coord(p) <= v : coord(p) >= v; };
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % n];
    const bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    if (ia != ib) {
      // The end points lie on different sides, so their coordinates differ and the division is
      // sound. From 2 to 6 with v = 3, t is 0.25. A point exactly on the line counts as inside and
      // may be emitted twice.
      const double t = (v - coord(a)) / (coord(b) - coord(a));
      out.push_back(a + (b - a) * t);
    }
  }
  return out;
}

}  // namespace

void DrawList::add_tiled_polygon(std::span<const Vec2> pts, const std::shared_ptr<Texture>& tex,
                                 const Color& modulate, Vec2 period, Vec2 offset) {
  // A period of zero or less would break the divisions and cell counts below.
  if (pts.size() < 3 || !tex || period.x <= 0 || period.y <= 0) return;
  Rect2 r(pts[0], Vec2());
  for (const Vec2& p : pts) r = r.merge(Rect2(p, Vec2()));
  _begin(DrawOp::Polygon, r, modulate, tex);
  std::shared_ptr<Texture> page = tex->page_ptr() ? tex->page_ptr() : tex;
  const Rect2 uvr = tex->uv_rect();
  _use_page(page);
  const uint32_t packed = pack_premultiplied(modulate);
  const std::vector<Vec2> poly(pts.begin(), pts.end());
  // Cells of one repeat, counted in the texture's own frame (p + offset).
  const long i0 = static_cast<long>(std::floor((r.position.x + offset.x) / period.x));
  const long i1 = static_cast<long>(std::ceil((r.end().x + offset.x) / period.x));
  const long j0 = static_cast<long>(std::floor((r.position.y + offset.y) / period.y));
  const long j1 = static_cast<long>(std::ceil((r.end().y + offset.y) / period.y));
  for (long i = i0; i < i1; ++i) {
    const double x0 = i * period.x - offset.x, x1 = x0 + period.x;
    // Clipping to the column once per i lets the inner loop cut only along y.
    std::vector<Vec2> column = clip_half(clip_half(poly, 0, x0, false), 0, x1, true);
    if (column.size() < 3) continue;
    for (long j = j0; j < j1; ++j) {
      const double y0 = j * period.y - offset.y, y1 = y0 + period.y;
      std::vector<Vec2> piece = clip_half(clip_half(column, 1, y0, false), 1, y1, true);
      if (piece.size() < 3) continue;
      const std::vector<uint32_t> tris = triangulate_polygon(piece);
      const uint32_t base = static_cast<uint32_t>(_vertices.size());
      for (const Vec2& p : piece) {
        // Neighbouring cells do not share vertices, because a common border is 1 in one cell and 0
        // in the next. Keeping the fraction within one repeat lets an atlas region tile without
        // reading its neighbours' coordinates.
        const Vec2 frac((p.x - x0) / period.x, (p.y - y0) / period.y);
        _vertex(p, uvr.position + frac * uvr.size, packed);
      }
      for (size_t k = 0; k + 2 < tris.size(); k += 3)
        _tri(base + tris[k], base + tris[k + 1], base + tris[k + 2]);
    }
  }
  _commands.back().vertex_count =
      static_cast<uint32_t>(_vertices.size()) - _commands.back().first_vertex;
}

void DrawList::add_texture(const std::shared_ptr<Texture>& tex, Vec2 pos, const Color& modulate) {
  if (!tex) return;
  add_texture_rect(tex, Rect2(pos, tex->size()), false, modulate);
}

void DrawList::add_texture_rect(const std::shared_ptr<Texture>& tex, const Rect2& r, bool tile,
                                const Color& modulate, bool transpose) {
  // Besides having nothing to show, a texture with a zero side would keep the tiling loops below
  // from advancing.
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
  _begin(DrawOp::TextureRect, r, modulate, tex);
  std::shared_ptr<Texture> page = tex->page_ptr() ? tex->page_ptr() : tex;
  Rect2 uvr = tex->uv_rect();
  auto quad = [&](Rect2 dst, Rect2 frac) {
    Vec2 p[4] = {
        dst.position, {dst.end().x, dst.position.y}, dst.end(), {dst.position.x, dst.end().y}};
    Vec2 u0 = uvr.position + frac.position * uvr.size, u1 = uvr.position + frac.end() * uvr.size;
    Vec2 uv[4] = {u0, {u1.x, u0.y}, u1, {u0.x, u1.y}};
    // Swapping the top-right and bottom-left coordinates mirrors the image across its main
    // diagonal, so the quad's x axis runs along the texture's y axis.
    if (transpose) std::swap(uv[1], uv[3]);
    add_quad(p, uv, modulate, page);
  };
  if (!tile) {
    quad(r, Rect2(0, 0, 1, 1));
  } else {
    // Repeats as whole quads so atlas regions tile without GL_REPEAT.
    double tw = tex->width(), th = tex->height();
    // The last tile is cropped, not squeezed: a 64 px texture over 150 px gives widths 64, 64 and
    // 22, the last showing 22/64 of the image. The 1e-6 margin stops rounding from adding a
    // sliver.
    for (double y = 0; y < r.size.y - 1e-6; y += th) {
      double h = std::min(th, r.size.y - y);
      for (double x = 0; x < r.size.x - 1e-6; x += tw) {
        double w = std::min(tw, r.size.x - x);
        quad(Rect2(r.position.x + x, r.position.y + y, w, h), Rect2(0, 0, w / tw, h / th));
      }
    }
  }
  _commands.back().vertex_count =
      static_cast<uint32_t>(_vertices.size()) - _commands.back().first_vertex;
}

void DrawList::add_texture_rect_region(const std::shared_ptr<Texture>& tex, const Rect2& r,
                                       const Rect2& src, const Color& modulate) {
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
  _begin(DrawOp::TextureRect, r, modulate, tex);
  std::shared_ptr<Texture> page = tex->page_ptr() ? tex->page_ptr() : tex;
  Rect2 uvr = tex->uv_rect();
  Vec2 ts = tex->size();
  // Converts the source rectangle from texture pixels to fractions, which are then placed inside
  // the page region: pixels 16 to 32 of a 64 px texture become 0.25 to 0.5.
  Vec2 f0(src.position.x / ts.x, src.position.y / ts.y), f1(src.end().x / ts.x, src.end().y / ts.y);
  Vec2 u0 = uvr.position + f0 * uvr.size, u1 = uvr.position + f1 * uvr.size;
  Vec2 p[4] = {r.position, {r.end().x, r.position.y}, r.end(), {r.position.x, r.end().y}};
  Vec2 uv[4] = {u0, {u1.x, u0.y}, u1, {u0.x, u1.y}};
  add_quad(p, uv, modulate, page);
  _commands.back().vertex_count =
      static_cast<uint32_t>(_vertices.size()) - _commands.back().first_vertex;
}

void DrawList::add_style_box(const StyleBox& box, const Rect2& r) {
  _begin(DrawOp::StyleBox, r, Color());
  box.draw(*this, r);
  _commands.back().vertex_count =
      static_cast<uint32_t>(_vertices.size()) - _commands.back().first_vertex;
}

// Cuts off one convex corner at a time, an ear, until a triangle is left. The result indexes into
// pts, so callers add their own base vertex. A simple polygon of n points gives n - 2 triangles;
// fewer than three points or a near-zero area gives none.
std::vector<uint32_t> triangulate_polygon(std::span<const Vec2> pts) {
  size_t n = pts.size();
  std::vector<uint32_t> out;
  if (n < 3) return out;
  double area = 0;
  for (size_t i = 0; i < n; ++i) area += pts[i].cross(pts[(i + 1) % n]);
  if (std::abs(area) < 1e-12) return out;
  // The sign makes the convexity and inside tests work for either winding.
  double s = area > 0 ? 1.0 : -1.0;
  std::vector<uint32_t> idx(n);
  for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(i);
  out.reserve((n - 2) * 3);
  auto inside = [](Vec2 p, Vec2 a, Vec2 b, Vec2 c, double sg) {
    return (b - a).cross(p - a) * sg >= 0 && (c - b).cross(p - b) * sg >= 0 &&
           (a - c).cross(p - c) * sg >= 0;
  };
  size_t guard = 0;
  while (idx.size() > 3 && guard < n * n + 10) {
    bool clipped = false;
    size_t m = idx.size();
    for (size_t i = 0; i < m; ++i) {
      uint32_t ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
      Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
      if ((b - a).cross(c - b) * s <= 1e-12) continue;  // reflex or flat
      bool ear = true;
      for (size_t k = 0; k < m && ear; ++k) {
        uint32_t ik = idx[k];
        if (ik == ia || ik == ib || ik == ic) continue;
        // Points that coincide with a corner are ignored. The inside test counts the border, so a
        // repeated point would otherwise block the ear it touches.
        if (pts[ik] == a || pts[ik] == b || pts[ik] == c) continue;
        if (inside(pts[ik], a, b, c, s)) ear = false;
      }
      if (!ear) continue;
      out.push_back(ia);
      out.push_back(ib);
      out.push_back(ic);
      idx.erase(idx.begin() + static_cast<long>(i));
      clipped = true;
      // The scan starts over after a removal, because m and the neighbour indices no longer match
      // idx.
      break;
    }
    // The fan covers just the vertices still in idx; ears already cut stay in the output.
    if (!clipped) {
      // Self-touching input: drop a flat vertex or fall back to a fan so something is drawn.
      for (size_t i = 1; i + 1 < idx.size(); ++i) {
        out.push_back(idx[0]);
        out.push_back(idx[i]);
        out.push_back(idx[i + 1]);
      }
      return out;
    }
    ++guard;
  }
  if (idx.size() == 3) {
    out.push_back(idx[0]);
    out.push_back(idx[1]);
    out.push_back(idx[2]);
  }
  return out;
}

}  // namespace engine
