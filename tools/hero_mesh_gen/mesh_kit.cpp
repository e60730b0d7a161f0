/*
 * Builds triangle meshes from formulas and lays flat shapes onto them. The closed builders sample
 * positions and paints, then hand counter-clockwise triangles to one finishing step that derives
 * the normals and turns the winding clockwise. Ellipsoids, rounded boxes and sweeps are only
 * different point functions for the same pole-to-pole grid. Flat shapes take another path: meshes
 * are first collected in a Surface, then rays cast against it give each 2D point its depth and
 * normal, which yields open patches. The last two functions measure a finished mesh.
 */
#include "tools/hero_mesh_gen/mesh_kit.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/math/math_util.hpp"

namespace hero_gen {

using engine::PI;
using engine::TAU;

Paint fixed(const char* hex) {
  return {Color::hex(hex), 0, 0};
}

Paint cloth(double shade) {
  return {Color(shade, shade, shade), 0, 0};
}

PaintFn solid(Paint p) {
  return [p](Vec3, Vec3) { return p; };
}

// Joins the other mesh on with its indices shifted past the vertices already here. If either side
// has uvs, the other is padded with default ones, since uvs are matched to vertices by position in
// the array. Four vertices without uvs plus three with them end up with seven uvs.
void PartMesh::append(const PartMesh& o) {
  uint32_t base = static_cast<uint32_t>(positions.size());
  bool uv = !uvs.empty() || !o.uvs.empty();
  // Must run before positions grows, because it pads only the vertices that were here already.
  if (uv && uvs.size() < positions.size()) uvs.resize(positions.size());
  positions.insert(positions.end(), o.positions.begin(), o.positions.end());
  normals.insert(normals.end(), o.normals.begin(), o.normals.end());
  paints.insert(paints.end(), o.paints.begin(), o.paints.end());
  if (uv) {
    if (o.uvs.empty())
      uvs.resize(positions.size());
    else
      uvs.insert(uvs.end(), o.uvs.begin(), o.uvs.end());
  }
  for (uint32_t i : o.indices) indices.push_back(base + i);
  // One open piece makes the whole mesh open.
  closed = closed && o.closed;
}

void PartMesh::transform(const Transform3D& xf) {
  // Normals need the inverse transpose to stay at right angles to a stretched surface. Scaling x
  // by 2 turns the direction (1, 1, 0) into (0.5, 1, 0) before normalizing. The basis must
  // therefore be invertible.
  engine::Basis nb = xf.basis.inverse().transposed();
  for (Vec3& p : positions) p = xf.xform(p);
  for (Vec3& n : normals) n = nb.xform(n).normalized();
  // A mirroring basis reverses the winding, so two corners of each triangle are swapped to keep
  // the faces clockwise from outside.
  if (xf.basis.determinant() < 0) {
    for (size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
  }
}

PartMesh PartMesh::mirrored_x() const {
  PartMesh m = *this;
  // This scale has determinant -1, so transform also restores the winding.
  m.transform(Transform3D(engine::Basis::from_scale({-1, 1, 1}), {}));
  return m;
}

bool PartMesh::has_cream() const {
  return std::any_of(paints.begin(), paints.end(), [](const Paint& p) { return p.cream > 0; });
}

namespace {

// Smooth normals from the (right-handed, outward) faces, then the triangles are turned clockwise.
void finish_closed(PartMesh& m, std::vector<uint32_t> ccw, bool orient_by_volume = true) {
  double vol = 0;
  for (size_t t = 0; t < ccw.size(); t += 3) {
    const Vec3 &a = m.positions[ccw[t]], &b = m.positions[ccw[t + 1]], &c = m.positions[ccw[t + 2]];
    // Adds up six times the signed volume. Only the sign is used.
    vol += a.dot(b.cross(c));
  }
  // A negative sum means the faces point inwards, and all of them are flipped. Callers therefore
  // only need a winding that is consistent across the mesh, not one known to be outward.
  if (orient_by_volume && vol < 0) {
    for (size_t t = 0; t < ccw.size(); t += 3) std::swap(ccw[t + 1], ccw[t + 2]);
  }
  m.normals.assign(m.positions.size(), Vec3());
  std::vector<uint32_t> kept;
  kept.reserve(ccw.size());
  for (size_t t = 0; t < ccw.size(); t += 3) {
    uint32_t a = ccw[t], b = ccw[t + 1], c = ccw[t + 2];
    // Left unnormalized, so its length is twice the triangle's area and larger faces weigh more in
    // the smooth normals.
    Vec3 fn = (m.positions[b] - m.positions[a]).cross(m.positions[c] - m.positions[a]);
    m.normals[a] += fn;
    m.normals[b] += fn;
    m.normals[c] += fn;
    // Triangles collapsed to a line or point are dropped, though their vertices stay, so indices
    // remain valid.
    if (fn.length_squared() < 1e-20) continue;
    kept.insert(kept.end(), {a, c, b});  // clockwise seen from outside
  }
  for (Vec3& n : m.normals) {
    n = n.normalized();
    // A vertex whose face normals add up to nothing has no direction of its own and gets straight
    // up.
    if (n.length_squared() == 0) n = {0, 1, 0};
  }
  m.indices = std::move(kept);
  m.closed = true;
}

}  // namespace

// Samples f over a closed surface, with u going round and v running from one pole at 0 to the
// other at 1. Each pole is a single vertex sampled at u = 0, so f should give the same point there
// for every u. The vertex count is 2 + (rows - 1) * cols: the smallest grid, 2 rows by 3 columns,
// has 5 vertices and 6 triangles.
PartMesh grid_shell(int rows, int cols, const std::function<Vec3(double, double)>& f,
                    const std::function<Paint(Vec3, double, double)>& paint) {
  rows = std::max(rows, 2);
  cols = std::max(cols, 3);
  PartMesh m;
  auto add = [&](double u, double v) {
    Vec3 p = f(u, v);
    m.positions.push_back(p);
    m.paints.push_back(paint(p, u, v));
  };
  add(0, 0);
  for (int i = 1; i < rows; ++i) {
    for (int j = 0; j < cols; ++j)
      add(static_cast<double>(j) / cols, static_cast<double>(i) / rows);
  }
  add(0, 1);
  uint32_t bottom = static_cast<uint32_t>(m.positions.size() - 1);
  // Ring i starts after the first pole and the i - 1 rings before it. The modulo joins the last
  // column to the first without a duplicate seam: with 8 columns, ring 2, column 8 is vertex 9,
  // the same as column 0.
  auto at = [&](int i, int j) { return static_cast<uint32_t>(1 + (i - 1) * cols + (j % cols)); };
  std::vector<uint32_t> tri;
  for (int j = 0; j < cols; ++j) tri.insert(tri.end(), {0u, at(1, j), at(1, j + 1)});
  for (int i = 1; i + 1 < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j), d = at(i + 1, j + 1);
      tri.insert(tri.end(), {a, c, d, a, d, b});
    }
  }
  for (int j = 0; j < cols; ++j)
    tri.insert(tri.end(), {bottom, at(rows - 1, j + 1), at(rows - 1, j)});
  finish_closed(m, std::move(tri));
  return m;
}

namespace {

// u = 0 faces +z and u = 0.25 faces +x, while v runs from +y at 0 to -y at 1.
Vec3 sphere_dir(double u, double v) {
  double th = TAU * u, ph = PI * v;
  return {std::sin(ph) * std::sin(th), std::cos(ph), std::sin(ph) * std::cos(th)};
}

double spow(double w, double e) {
  // Takes the power of the magnitude and puts the sign back, as std::pow of a negative base with a
  // fractional exponent is not a number.
  return (w < 0 ? -1.0 : 1.0) * std::pow(std::abs(w), e);
}

}  // namespace

// The optional bulge scales the offset from the centre by direction. Paint receives the direction
// on the unit sphere, not the normal of the stretched surface.
PartMesh ellipsoid(Vec3 c, Vec3 r, int rows, int cols, const PaintFn& paint,
                   const std::function<double(Vec3)>& bulge) {
  return grid_shell(
      rows, cols,
      [&](double u, double v) {
        Vec3 d = sphere_dir(u, v);
        double k = bulge ? bulge(d) : 1.0;
        return c + d * r * k;
      },
      [&](Vec3 p, double u, double v) { return paint(p, sphere_dir(u, v)); });
}

// The exponent e sets the shape: 1 is an ellipsoid, and smaller values push the surface out
// towards the corners. With e = 0.5 a sine of 0.707 becomes 0.841. It must stay above 0, or the
// poles would not close to a point.
PartMesh rounded_box(Vec3 c, Vec3 h, double e, int rows, int cols, const PaintFn& paint) {
  return grid_shell(
      rows, cols,
      [&](double u, double v) {
        double th = TAU * u, ph = PI * v;
        double sp = spow(std::sin(ph), e);
        return c + Vec3(h.x * sp * spow(std::sin(th), e), h.y * spow(std::cos(ph), e),
                        h.z * sp * spow(std::cos(th), e));
      },
      [&](Vec3 p, double u, double v) { return paint(p, sphere_dir(u, v)); });
}

// A radius factor for t from 0 to 1 that follows a quarter circle over the length e at each end.
// With e = 0.2, t = 0.1 gives q = 0.5 and a factor of 0.866, and t = 0 gives 0. When e is 0 the
// early return avoids dividing by it.
double round_ends(double t, double e) {
  double d = std::min(t, 1.0 - t);
  if (d >= e) return 1.0;
  double q = (e - d) / e;
  return std::sqrt(std::max(0.0, 1.0 - q * q));
}

// Moves an elliptical ring along the spine. The radius should fall to 0 at both ends, as
// round_ends provides, because grid_shell makes one vertex of each end and a remaining radius
// would push it off the spine.
PartMesh sweep(const std::function<Vec3(double)>& spine, const std::function<Vec2(double)>& radius,
               int rows, int cols, const PaintFn& paint, Vec3 up_hint) {
  // The same floor as in grid_shell, which must agree because the ring index is later recovered
  // from v.
  rows = std::max(rows, 2);
  // Parallel-transported frame along the spine, sampled at the ring parameters.
  auto tparam = [&](int i) { return 0.5 - 0.5 * std::cos(PI * i / rows); };
  // The cosine spacing packs rings towards the ends, where a rounded radius changes fastest. Four
  // rows give t = 0, 0.146, 0.5, 0.854 and 1.
  std::vector<Vec3> tangent(rows + 1), across(rows + 1), fwd(rows + 1);
  for (int i = 0; i <= rows; ++i) {
    double t = tparam(i);
    Vec3 d = spine(std::min(1.0, t + 1e-3)) - spine(std::max(0.0, t - 1e-3));
    tangent[i] = d.normalized();
  }
  // Removes the part of the hint that lies along the spine. If almost nothing is left, the hint
  // was parallel to the spine and the x axis is used in its place.
  Vec3 b0 = up_hint - tangent[0] * up_hint.dot(tangent[0]);
  if (b0.length_squared() < 1e-9) b0 = Vec3(1, 0, 0) - tangent[0] * tangent[0].x;
  fwd[0] = b0.normalized();
  across[0] = tangent[0].cross(fwd[0]).normalized();
  for (int i = 1; i <= rows; ++i) {
    // Carries the previous ring's direction over and flattens it into the new ring's plane, so the
    // tube bends without twisting. Each ring depends on the one before, so the order matters.
    Vec3 f = fwd[i - 1] - tangent[i] * fwd[i - 1].dot(tangent[i]);
    fwd[i] = f.normalized();
    across[i] = tangent[i].cross(fwd[i]).normalized();
  }
  auto f = [&](double u, double v) {
    // v is i / rows here, and rounding recovers the exact ring whose frame was computed above.
    int i = static_cast<int>(std::lround(v * rows));
    double t = tparam(i);
    Vec2 r = radius(t);
    double th = TAU * u;
    return spine(t) + across[i] * (r.x * std::sin(th)) + fwd[i] * (r.y * std::cos(th));
  };
  return grid_shell(rows, cols, f, [&](Vec3 p, double u, double v) {
    int i = static_cast<int>(std::lround(v * rows));
    double th = TAU * u;
    // The direction ignores the two radii, so paint sees a round cross-section even on a flattened
    // tube.
    Vec3 d = (across[i] * std::sin(th) + fwd[i] * std::cos(th)).normalized();
    return paint(p, d);
  });
}

void Shape2D::append(const Shape2D& o) {
  uint32_t base = static_cast<uint32_t>(points.size());
  points.insert(points.end(), o.points.begin(), o.points.end());
  paints.insert(paints.end(), o.paints.begin(), o.paints.end());
  if (!uvs.empty() || !o.uvs.empty()) {
    // Pads the points that were here before with default uvs, keeping one uv per point.
    uvs.resize(base);
    if (o.uvs.empty())
      uvs.resize(points.size());
    else
      uvs.insert(uvs.end(), o.uvs.begin(), o.uvs.end());
  }
  for (uint32_t i : o.indices) indices.push_back(base + i);
}

// A ribbon along c with two points per step, hw(t) to either side. n must be at least 1. The
// winding of flat shapes is free, since lay_on turns each triangle to face the front.
Shape2D band2d(const std::function<Vec2(double)>& c, const std::function<double(double)>& hw, int n,
               Paint p) {
  Shape2D s;
  for (int i = 0; i <= n; ++i) {
    double t = static_cast<double>(i) / n;
    Vec2 d = c(std::min(1.0, t + 1e-3)) - c(std::max(0.0, t - 1e-3));
    Vec2 nrm = Vec2(-d.y, d.x).normalized();
    double w = hw(t);
    s.points.push_back(c(t) + nrm * w);
    s.points.push_back(c(t) - nrm * w);
    s.paints.push_back(p);
    s.paints.push_back(p);
  }
  for (int i = 0; i < n; ++i) {
    uint32_t a = 2 * i, b = a + 1, cc = a + 2, d = a + 3;
    s.indices.insert(s.indices.end(), {a, b, d, a, d, cc});
  }
  return s;
}

Shape2D between2d(double x0, double x1, const std::function<double(double)>& top,
                  const std::function<double(double)>& bottom, int nx, int ny, Paint p) {
  Shape2D s;
  for (int i = 0; i <= nx; ++i) {
    // Columns crowd towards x0 and x1, which gives more detail where a curved outline closes.
    // Where top and bottom meet, a column shrinks to one point, and lay_on drops the triangles
    // that collapse there.
    double x = x0 + (x1 - x0) * (0.5 - 0.5 * std::cos(PI * i / nx));
    double yt = top(x), yb = bottom(x);
    for (int j = 0; j <= ny; ++j) {
      s.points.push_back({x, yt + (yb - yt) * j / ny});
      s.paints.push_back(p);
    }
  }
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < ny; ++j) {
      uint32_t a = i * (ny + 1) + j, b = a + 1, c = a + ny + 1, d = c + 1;
      s.indices.insert(s.indices.end(), {a, b, d, a, d, c});
    }
  }
  return s;
}

Shape2D disc2d(Vec2 c, Vec2 r, int n, Paint p) {
  Shape2D s;
  s.points.push_back(c);
  s.paints.push_back(p);
  for (int i = 0; i < n; ++i) {
    double a = TAU * i / n;
    s.points.push_back(c + Vec2(std::cos(a) * r.x, std::sin(a) * r.y));
    s.paints.push_back(p);
  }
  for (int i = 0; i < n; ++i) {
    // The modulo joins the last rim point to the first, so no point is doubled.
    s.indices.insert(s.indices.end(),
                     {0u, static_cast<uint32_t>(1 + i), static_cast<uint32_t>(1 + (i + 1) % n)});
  }
  return s;
}

Shape2D quad_grid2d(Vec2 lo, Vec2 hi, int nx, int ny, Paint p) {
  Shape2D s;
  for (int j = 0; j <= ny; ++j) {
    for (int i = 0; i <= nx; ++i) {
      double u = static_cast<double>(i) / nx, v = static_cast<double>(j) / ny;
      // Rows start at hi.y, so v = 0 is the top edge and an image appears upright.
      s.points.push_back({lo.x + (hi.x - lo.x) * u, hi.y - (hi.y - lo.y) * v});
      s.uvs.push_back({u, v});
      s.paints.push_back(p);
    }
  }
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      uint32_t a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
      s.indices.insert(s.indices.end(), {a, b, d, a, d, c});
    }
  }
  return s;
}

void Surface::add(const PartMesh& m, const Transform3D& xf) {
  // Stores transformed copies of the corners, three per triangle, so later changes to the mesh
  // have no effect here.
  for (uint32_t i : m.indices) _tri.push_back(xf.xform(m.positions[i]));
}

// Tests every triangle by Möller-Trumbore and keeps the nearest hit in front of o. Both sides of a
// triangle count, so winding does not matter. The distance is measured in lengths of d, so it is a
// true distance only when d has unit length.
std::optional<double> Surface::cast(Vec3 o, Vec3 d) const {
  std::optional<double> best;
  for (size_t t = 0; t + 2 < _tri.size(); t += 3) {
    Vec3 e1 = _tri[t + 1] - _tri[t], e2 = _tri[t + 2] - _tri[t];
    Vec3 p = d.cross(e2);
    double det = e1.dot(p);
    // The ray runs parallel to the triangle or the triangle has no area, and dividing by det would
    // be meaningless.
    if (std::abs(det) < 1e-14) continue;
    double inv = 1.0 / det;
    Vec3 s = o - _tri[t];
    double u = s.dot(p) * inv;
    // u and v are the hit's weights along the two edges. Outside 0..1, or with a sum above 1, the
    // hit lies off the triangle.
    if (u < 0 || u > 1) continue;
    Vec3 q = s.cross(e1);
    double v = d.dot(q) * inv;
    if (v < 0 || u + v > 1) continue;
    double dist = e2.dot(q) * inv;
    if (dist > 0 && (!best || dist < *best)) best = dist;
  }
  return best;
}

std::optional<double> Surface::front_z(double x, double y) const {
  constexpr double kFar = 10.0;
  auto hit = cast({x, y, kFar}, {0, 0, -1});
  if (!hit) return std::nullopt;
  // The ray starts at z = 10 and looks towards -z, so the surface must lie in front of that. A hit
  // at distance 9.6 means z = 0.4.
  return kFar - *hit;
}

Vec3 Surface::front_normal(double x, double y) const {
  constexpr double e = 0.01;
  auto z0 = front_z(x, y), zx = front_z(x + e, y), zy = front_z(x, y + e);
  // Near the outline a neighbouring ray may miss, and without a slope the normal falls back to
  // straight ahead.
  if (!z0 || !zx || !zy) return {0, 0, 1};
  // Two steps along the surface, one in x and one in y. If z rises by 0.01 over the step in x and
  // not at all in y, the normal becomes (-0.707, 0, 0.707).
  Vec3 tx(e, 0, *zx - *z0), ty(0, e, *zy - *z0);
  Vec3 n = tx.cross(ty).normalized();
  return n.z < 0 ? -n : n;
}

// Finds the outermost surface point on the line through the given point along out, with its
// normal. The ray comes from 10 units outside back towards the point, so inner layers are hidden
// by outer ones. Nothing on that line gives no result.
std::optional<std::pair<Vec3, Vec3>> Surface::outer(Vec3 through, Vec3 out) const {
  constexpr double kFar = 10.0;
  out = out.normalized();
  auto hit_at = [&](Vec3 p) -> std::optional<Vec3> {
    auto d = cast(p + out * kFar, -out);
    if (!d) return std::nullopt;
    return p + out * (kFar - *d);
  };
  auto p0 = hit_at(through);
  if (!p0) return std::nullopt;
  // The helper axis changes when out is close to vertical, as a cross product of near-parallel
  // vectors has no usable direction.
  Vec3 a = out.cross(std::abs(out.y) < 0.9 ? Vec3(0, 1, 0) : Vec3(1, 0, 0)).normalized();
  Vec3 b = out.cross(a).normalized();
  constexpr double e = 0.008;
  auto pa = hit_at(through + a * e), pb = hit_at(through + b * e);
  auto na = hit_at(through - a * e), nb = hit_at(through - b * e);
  Vec3 n = out;
  // The normal comes from four neighbouring hits. If one misses, near an edge for instance, out
  // itself is used.
  if (pa && pb && na && nb) {
    n = (*pa - *na).cross(*pb - *nb).normalized();
    if (n.dot(out) < 0) n = -n;
  }
  return std::make_pair(*p0, n);
}

// A closed ring of tube with rows * cols vertices and no poles. The path must come back to its
// start at u = 1 and accept values slightly below 0, because the tangent at u = 0 samples both
// sides. It must not run parallel to axis, or side would vanish.
PartMesh loop_sweep(const std::function<Vec3(double)>& path,
                    const std::function<Vec2(double)>& radius, int rows, int cols, Vec3 axis,
                    const PaintFn& paint) {
  PartMesh m;
  axis = axis.normalized();
  for (int i = 0; i < rows; ++i) {
    double u = static_cast<double>(i) / rows;
    Vec3 c = path(u);
    Vec3 t = (path(u + 1e-3) - path(u - 1e-3)).normalized();
    Vec3 side = t.cross(axis).normalized();  // in-plane, perpendicular to the path
    Vec3 centre;
    for (int k = 0; k < rows; ++k) centre += path(static_cast<double>(k) / rows) / rows;
    // side always points away from the middle of the loop and up along axis, so the first radius
    // is the in-plane one. A loop that goes round its middle without doubling back keeps
    // neighbouring rings aligned.
    if (side.dot(c - centre) < 0) side = -side;
    Vec3 up = side.cross(t).normalized();
    if (up.dot(axis) < 0) up = -up;
    Vec2 r = radius(u);
    for (int j = 0; j < cols; ++j) {
      double a = TAU * j / cols;
      Vec3 d = side * std::cos(a) + up * std::sin(a);
      Vec3 p = c + side * (r.x * std::cos(a)) + up * (r.y * std::sin(a));
      m.positions.push_back(p);
      m.paints.push_back(paint(p, d));
    }
  }
  std::vector<uint32_t> tri;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      uint32_t a = i * cols + j, b = i * cols + (j + 1) % cols;
      uint32_t c2 = ((i + 1) % rows) * cols + j, d = ((i + 1) % rows) * cols + (j + 1) % cols;
      tri.insert(tri.end(), {a, c2, d, a, d, b});
    }
  }
  finish_closed(m, std::move(tri));
  return m;
}

// Turns an open sheet into a closed solid: f gives the inner point and its normal, and the outer
// layer lies thick along that normal. With nu = nv = 1 it is a box of 8 vertices and 12 triangles.
PartMesh thick_sheet(int nu, int nv, const std::function<std::pair<Vec3, Vec3>(double, double)>& f,
                     const std::function<double(double, double)>& thick, const PaintFn& paint) {
  PartMesh m;
  int w = nu + 1, h = nv + 1;
  std::vector<Vec3> base(w * h), nrm(w * h);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      auto [p, n] = f(static_cast<double>(i) / nu, static_cast<double>(j) / nv);
      base[j * w + i] = p;
      nrm[j * w + i] = n.normalized();
    }
  }
  // Outer layer first, then the inner one.
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      double t = thick(static_cast<double>(i) / nu, static_cast<double>(j) / nv);
      Vec3 p = base[j * w + i] + nrm[j * w + i] * t;
      m.positions.push_back(p);
      m.paints.push_back(paint(p, nrm[j * w + i]));
    }
  }
  for (int k = 0; k < w * h; ++k) {
    m.positions.push_back(base[k]);
    m.paints.push_back(paint(base[k], -nrm[k]));
  }
  uint32_t inner = static_cast<uint32_t>(w * h);
  auto O = [&](int i, int j) { return static_cast<uint32_t>(j * w + i); };
  std::vector<uint32_t> tri;
  for (int j = 0; j < nv; ++j) {
    for (int i = 0; i < nu; ++i) {
      uint32_t a = O(i, j), b = O(i + 1, j), c = O(i + 1, j + 1), d = O(i, j + 1);
      tri.insert(tri.end(), {a, b, c, a, c, d});
      // The inner layer faces the other way, so its corners run in reverse order.
      tri.insert(tri.end(), {inner + a, inner + c, inner + b, inner + a, inner + d, inner + c});
    }
  }
  // Joins one rim edge of the outer layer to the inner one. It reuses their vertices, so the
  // smooth normals round over the rim.
  auto side = [&](uint32_t A, uint32_t B) {
    tri.insert(tri.end(), {B, A, inner + A, B, inner + A, inner + B});
  };
  // The four loops go round the rim in one direction. Reversing one would flip its wall against
  // the layers it joins.
  for (int i = 0; i < nu; ++i) side(O(i, 0), O(i + 1, 0));
  for (int j = 0; j < nv; ++j) side(O(nu, j), O(nu, j + 1));
  for (int i = nu; i > 0; --i) side(O(i, nv), O(i - 1, nv));
  for (int j = nv; j > 0; --j) side(O(0, j), O(0, j - 1));
  finish_closed(m, std::move(tri));
  return m;
}

// Drops each 2D point straight along z onto the surface, then raises it by lift along the normal
// there. A point that misses the surface gets z = 0 and a normal facing straight ahead.
PartMesh lay_on(const Shape2D& s, const Surface& surf, double lift) {
  PartMesh m;
  m.closed = false;
  for (size_t i = 0; i < s.points.size(); ++i) {
    Vec2 p = s.points[i];
    double z = surf.front_z(p.x, p.y).value_or(0.0);
    Vec3 n = surf.front_normal(p.x, p.y);
    m.positions.push_back(Vec3(p.x, p.y, z) + n * lift);
    m.normals.push_back(n);
    m.paints.push_back(s.paints[i]);
  }
  // Every point keeps its index, even when its triangles are dropped, so uvs and indices carry
  // over unchanged.
  m.uvs = s.uvs;
  for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
    uint32_t a = s.indices[t], b = s.indices[t + 1], c = s.indices[t + 2];
    Vec3 fn = (m.positions[b] - m.positions[a]).cross(m.positions[c] - m.positions[a]);
    if (fn.length_squared() < 1e-20) continue;
    // Clockwise from the front: the right-handed face normal points away from the viewer (−z).
    if (fn.dot(m.normals[a]) > 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
  }
  return m;
}

int open_edge_count(const PartMesh& m) {
  // Weld by position rounded to 1e-6.
  std::map<std::tuple<long long, long long, long long>, uint32_t> weld;
  // Vertices at the same place get one id, so a seam with doubled vertices does not count as open.
  std::vector<uint32_t> id(m.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3& p = m.positions[i];
    auto key =
        std::make_tuple(std::llround(p.x * 1e6), std::llround(p.y * 1e6), std::llround(p.z * 1e6));
    auto [it, fresh] = weld.emplace(key, static_cast<uint32_t>(weld.size()));
    id[i] = it->second;
  }
  std::map<std::pair<uint32_t, uint32_t>, int> edges;  // directed edge count
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    for (int k = 0; k < 3; ++k) {
      uint32_t a = id[m.indices[t + k]], b = id[m.indices[t + (k + 1) % 3]];
      // In a sealed mesh with consistent winding, each edge is crossed once in each direction by
      // its two triangles.
      edges[{a, b}] += 1;
    }
  }
  int open = 0;
  for (const auto& [e, n] : edges) {
    auto back = edges.find({e.second, e.first});
    int nb = back == edges.end() ? 0 : back->second;
    // A closed mesh gives 0 and a lone triangle 3. Neighbours with opposite winding also show up,
    // because they run along their shared edge in the same direction.
    if (n != nb) ++open;
  }
  return open;
}

// Adds up the tetrahedra between the origin and each triangle. The result is negative for the
// closed solids built here, since their faces are clockwise from outside. It does not depend on
// the origin only if the mesh is closed.
double signed_volume(const PartMesh& m) {
  double v = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]],
               &c = m.positions[m.indices[t + 2]];
    v += a.dot(b.cross(c));
  }
  return v / 6.0;
}

}  // namespace hero_gen
