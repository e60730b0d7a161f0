/*
 * Generates the vertex arrays of simple solids and shares the meshes built from them. Each
 * generator appends vertices with their normals first and then joins them through add_tri(), which
 * picks the winding from those normals, so callers may pass corners in either direction.
 * PrimitiveCache turns the parameters into a text key and runs a generator only when that key is
 * new. Its meshes are handed out as shared pointers, so a material set on a cached mesh's surface
 * shows for everyone holding that mesh.
 */
#include "engine/scene3d/primitive_meshes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/math/math_util.hpp"

namespace engine {

namespace {

// Adds a triangle wound clockwise as seen from the side its vertex normals face; degenerate ones are dropped.
void add_tri(MeshArrays& m, uint32_t a, uint32_t b, uint32_t c) {
  const Vec3 &pa = m.positions[a], &pb = m.positions[b], &pc = m.positions[c];
  // For a 2 by 2 plane the first triangle gives face (0, −4, 0) against a normal sum of (0, 3, 0);
  // the dot product is −12, so its order is kept. A positive result swaps two corners.
  Vec3 face = (pb - pa).cross(pc - pa);
  // The cross product's length is twice the area. Sphere poles and cone tips depend on this test:
  // a whole row of vertices sits at one point there, so one triangle of each quad has no area.
  if (face.length_squared() < 1e-24) return;
  Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
  // Clockwise seen from the front means the right-handed face normal points away from the viewer.
  if (face.dot(n) > 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// The three arrays grow together, which keeps normals and UVs at one per vertex as
// MeshArrays::valid() demands. The answer is the new vertex's index.
uint32_t add_vertex(MeshArrays& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// A flat quad from its corners in order around the face, facing `n`.
void add_quad(MeshArrays& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n) {
  uint32_t a = add_vertex(m, p0, n, {0, 0});
  uint32_t b = add_vertex(m, p1, n, {1, 0});
  uint32_t c = add_vertex(m, p2, n, {1, 1});
  uint32_t d = add_vertex(m, p3, n, {0, 1});
  add_tri(m, a, b, c);
  add_tri(m, a, c, d);
}

// A box of size 1 gives "box:1:1:1". The leading kind keeps shapes with equal numbers apart, such
// as a box and a prism of the same size, and 17 significant digits tell any two different finite
// doubles apart.
std::string fmt_key(const char* kind, std::initializer_list<double> values) {
  std::string key = kind;
  char buf[40];
  for (double v : values) {
    std::snprintf(buf, sizeof buf, ":%.17g", v);
    key += buf;
  }
  return key;
}

}  // namespace

MeshArrays sphere_arrays(double radius, double height, int radial, int rings) {
  // Fewer than 3 segments or 2 bands would enclose no volume, so smaller counts are raised.
  radial = std::max(radial, 3);
  rings = std::max(rings, 2);
  double half = height * 0.5;
  MeshArrays m;
  for (int i = 0; i <= rings; ++i) {
    double v = static_cast<double>(i) / rings;
    double phi = PI * v;
    double sy = std::cos(phi), sr = std::sin(phi);
    // Runs to `radial` inclusive: the last column repeats the first one's position but has u = 1
    // instead of 0, so the texture does not run backwards across the seam.
    for (int j = 0; j <= radial; ++j) {
      double u = static_cast<double>(j) / radial;
      double th = TAU * u;
      Vec3 unit(std::sin(th) * sr, sy, std::cos(th) * sr);
      Vec3 p(unit.x * radius, unit.y * half, unit.z * radius);
      // Ellipsoid normal: the gradient of the implicit surface.
      Vec3 n = Vec3(unit.x / std::max(radius, 1e-12), unit.y / std::max(half, 1e-12),
                    unit.z / std::max(radius, 1e-12)).normalized();
      add_vertex(m, p, n, {u, v});
    }
  }
  // Vertices per row, counting the repeated seam column. With radial = 4 a row holds 5, so quad i
  // = 1, j = 2 has a = 7, d = 8, b = 12 and c = 13.
  uint32_t row = static_cast<uint32_t>(radial + 1);
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < radial; ++j) {
      uint32_t a = i * row + j, d = a + 1, b = a + row, c = b + 1;
      add_tri(m, a, d, c);
      add_tri(m, a, c, b);
    }
  }
  return m;
}

MeshArrays box_arrays(Vec3 size) {
  Vec3 h = size * 0.5;
  MeshArrays m;
  // Each face has its outward normal and its right (u) and up (v) directions. Corners are not
  // shared between faces, since each needs its own normal; that makes 24 vertices.
  struct Face {
    Vec3 n, u, v;
  } faces[] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
               {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
               {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  for (const Face& f : faces) {
    Vec3 c = f.n * h, u = f.u * h, v = f.v * h;
    // Starts at the upper left corner, so UV (0, 0) lies there and v grows downwards on the face.
    add_quad(m, c - u + v, c + u + v, c + u - v, c - u - v, f.n);
  }
  return m;
}

MeshArrays cylinder_arrays(double top_radius, double bottom_radius, double height, int radial,
                           int height_segments, bool cap_top, bool cap_bottom) {
  radial = std::max(radial, 3);
  height_segments = std::max(height_segments, 1);
  double half = height * 0.5;
  MeshArrays m;
  // The y part of the side normal, which tilts it square to the slanted wall. Bottom radius 1, top
  // 0 and height 2 give 0.5: the wall runs (1, −2) outwards and down, and its dot product with (1,
  // 0.5) is 0.
  double slope = height > 0 ? (bottom_radius - top_radius) / height : 0.0;
  for (int k = 0; k <= height_segments; ++k) {
    double t = static_cast<double>(k) / height_segments;
    double r = lerp(top_radius, bottom_radius, t);
    double y = half - height * t;
    for (int j = 0; j <= radial; ++j) {
      double u = static_cast<double>(j) / radial;
      double th = TAU * u;
      Vec3 n = Vec3(std::sin(th), slope, std::cos(th)).normalized();
      add_vertex(m, {std::sin(th) * r, y, std::cos(th) * r}, n, {u, t});
    }
  }
  uint32_t row = static_cast<uint32_t>(radial + 1);
  for (int k = 0; k < height_segments; ++k) {
    for (int j = 0; j < radial; ++j) {
      uint32_t a = k * row + j, d = a + 1, b = a + row, c = b + 1;
      add_tri(m, a, d, c);
      add_tri(m, a, c, b);
    }
  }
  // Caps get their own rim vertices because their normals point along y, unlike the side's. A
  // radius of 0 or less adds nothing, so a cone's tip has no cap.
  auto cap = [&](double y, double r, Vec3 n) {
    if (r <= 0) return;
    uint32_t centre = add_vertex(m, {0, y, 0}, n, {0.5, 0.5});
    uint32_t first = static_cast<uint32_t>(m.positions.size());
    for (int j = 0; j <= radial; ++j) {
      double th = TAU * j / radial;
      add_vertex(m, {std::sin(th) * r, y, std::cos(th) * r}, n,
                 {0.5 + 0.5 * std::sin(th), 0.5 + 0.5 * std::cos(th)});
    }
    for (int j = 0; j < radial; ++j) add_tri(m, centre, first + j, first + j + 1);
  };
  if (cap_top) cap(half, top_radius, {0, 1, 0});
  if (cap_bottom) cap(-half, bottom_radius, {0, -1, 0});
  return m;
}

MeshArrays torus_arrays(double inner, double outer, int rings, int ring_segments) {
  rings = std::max(rings, 3);
  ring_segments = std::max(ring_segments, 3);
  // Inner 0.5 and outer 1 give a tube of radius 0.25 whose centre runs at 0.75 from the axis.
  double major = (inner + outer) * 0.5, minor = std::abs(outer - inner) * 0.5;
  MeshArrays m;
  for (int i = 0; i <= rings; ++i) {
    double u = static_cast<double>(i) / rings;
    double a = TAU * u;
    Vec3 dir(std::sin(a), 0, std::cos(a));
    for (int j = 0; j <= ring_segments; ++j) {
      double v = static_cast<double>(j) / ring_segments;
      double b = TAU * v;
      // `dir` is a horizontal unit vector, so this mix with y has unit length already. At b = 0 it
      // points away from the axis.
      Vec3 n = dir * std::cos(b) + Vec3(0, std::sin(b), 0);
      add_vertex(m, dir * major + n * minor, n, {u, v});
    }
  }
  uint32_t row = static_cast<uint32_t>(ring_segments + 1);
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < ring_segments; ++j) {
      uint32_t a = i * row + j, d = a + 1, b = a + row, c = b + 1;
      add_tri(m, a, d, c);
      add_tri(m, a, c, b);
    }
  }
  return m;
}

MeshArrays prism_arrays(Vec3 size) {
  Vec3 h = size * 0.5;
  MeshArrays m;
  Vec3 fl(-h.x, -h.y, h.z), fr(h.x, -h.y, h.z), ft(0, h.y, h.z);
  Vec3 bl(-h.x, -h.y, -h.z), br(h.x, -h.y, -h.z), bt(0, h.y, -h.z);
  auto tri = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 n) {
    uint32_t ia = add_vertex(m, a, n, {0, 1}), ib = add_vertex(m, b, n, {1, 1}), ic = add_vertex(m, c, n, {0.5, 0});
    add_tri(m, ia, ib, ic);
  };
  tri(fl, fr, ft, {0, 0, 1});
  tri(br, bl, bt, {0, 0, -1});
  add_quad(m, fl, fr, br, bl, {0, -1, 0});
  // Square to the sloping edge, which climbs (size.x / 2, size.y) from the left foot to the ridge:
  // −size.y · size.x / 2 + size.x / 2 · size.y = 0.
  Vec3 nl = Vec3(-size.y, size.x * 0.5, 0).normalized();
  Vec3 nr = Vec3(size.y, size.x * 0.5, 0).normalized();
  add_quad(m, fl, ft, bt, bl, nl);
  add_quad(m, fr, ft, bt, br, nr);
  return m;
}

MeshArrays plane_arrays(Vec2 size) {
  MeshArrays m;
  double hx = size.x * 0.5, hz = size.y * 0.5;
  add_quad(m, {-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}, {0, 1, 0});
  return m;
}

PrimitiveCache& PrimitiveCache::shared() {
  static PrimitiveCache cache;
  return cache;
}

// `make` runs before this returns and is not stored, so the callers' lambdas may capture their
// parameters by reference.
std::shared_ptr<ArrayMesh> PrimitiveCache::get(const std::string& key, const std::function<MeshArrays()>& make) {
  auto it = _meshes.find(key);
  if (it != _meshes.end()) return it->second;
  auto mesh = std::make_shared<ArrayMesh>();
  mesh->add_surface(make());
  _meshes.emplace(key, mesh);
  return mesh;
}

std::shared_ptr<ArrayMesh> PrimitiveCache::sphere(double radius, double height, int radial, int rings) {
  return get(fmt_key("sphere", {radius, height, double(radial), double(rings)}),
             [&] { return sphere_arrays(radius, height, radial, rings); });
}

std::shared_ptr<ArrayMesh> PrimitiveCache::box(Vec3 size) {
  return get(fmt_key("box", {size.x, size.y, size.z}), [&] { return box_arrays(size); });
}

std::shared_ptr<ArrayMesh> PrimitiveCache::cylinder(double top_radius, double bottom_radius, double height,
                                                    int radial, int height_segments, bool cap_top,
                                                    bool cap_bottom) {
  return get(fmt_key("cylinder", {top_radius, bottom_radius, height, double(radial), double(height_segments),
                                  double(cap_top), double(cap_bottom)}),
             [&] {
               return cylinder_arrays(top_radius, bottom_radius, height, radial, height_segments, cap_top,
                                      cap_bottom);
             });
}

std::shared_ptr<ArrayMesh> PrimitiveCache::torus(double inner, double outer, int rings, int ring_segments) {
  return get(fmt_key("torus", {inner, outer, double(rings), double(ring_segments)}),
             [&] { return torus_arrays(inner, outer, rings, ring_segments); });
}

std::shared_ptr<ArrayMesh> PrimitiveCache::prism(Vec3 size) {
  return get(fmt_key("prism", {size.x, size.y, size.z}), [&] { return prism_arrays(size); });
}

std::shared_ptr<ArrayMesh> PrimitiveCache::plane(Vec2 size) {
  return get(fmt_key("plane", {size.x, size.y}), [&] { return plane_arrays(size); });
}

}  // namespace engine
