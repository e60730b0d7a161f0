#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/transform3d.hpp"
#include "engine/math/vec2.hpp"
#include "engine/math/vec3.hpp"

namespace hero_gen {

using engine::Color;
using engine::Transform3D;
using engine::Vec2;
using engine::Vec3;

/// How one vertex is painted: its colour and the fur and cream tint weights.
struct Paint {
  Color rgb;        ///< Painted colour (sRGB, alpha unused).
  float fur = 0;    ///< Fur weight (the tint follows the skin's fur).
  float cream = 0;  ///< Cream weight (the tint follows the skin's cream).
};

/// The two tintable colours a hero was painted in.
struct Palette {
  Color fur;    ///< The file's base fur.
  Color cream;  ///< The file's base cream.
  /// Fur paint: the base fur with fur weight 1.
  Paint f() const { return {fur, 1, 0}; }
  /// Cream paint: the base cream with cream weight 1.
  Paint c() const { return {cream, 0, 1}; }
};

/// A fixed colour, untouched by any tint.
Paint fixed(const char* hex);
/// Light neutral cloth that the look's colour tints through the material.
Paint cloth(double shade = 0.95);

/// One baked part: vertex arrays with paint, optional UVs, clockwise triangles.
struct PartMesh {
  std::vector<Vec3> positions;    ///< Vertex positions in the bone's frame.
  std::vector<Vec3> normals;      ///< Unit outward normals.
  std::vector<Paint> paints;      ///< One paint per vertex.
  std::vector<Vec2> uvs;          ///< Texture coordinates (lenses only), empty otherwise.
  std::vector<uint32_t> indices;  ///< Triangles, clockwise seen from their front.
  bool closed = true;             ///< False for face layers and lenses (open sheets).

  /// Appends another mesh's vertices and triangles.
  void append(const PartMesh& o);
  /// Moves every vertex by `xf` (normals by its inverse transpose; mirrors keep their front faces).
  void transform(const Transform3D& xf);
  /// Mirror across x = 0 (turns a side −1 part into its side +1 twin).
  PartMesh mirrored_x() const;
  /// True when any vertex carries a cream weight.
  bool has_cream() const;
  /// Number of triangles.
  size_t triangle_count() const { return indices.size() / 3; }
};

/// Maps a point of the unit sphere (direction) to a paint.
using PaintFn = std::function<Paint(Vec3 pos, Vec3 dir)>;
/// A constant paint.
PaintFn solid(Paint p);

/// A closed shell over a latitude-longitude grid: `f(u, v)` with u around (wrapping) and v from the
/// top pole (0) to the bottom pole (1); the poles are single vertices.
PartMesh grid_shell(int rows, int cols, const std::function<Vec3(double u, double v)>& f,
                    const std::function<Paint(Vec3 pos, double u, double v)>& paint);

/// An ellipsoid at `c` with radii `r`; `bulge(dir)` scales the radius along each unit direction.
PartMesh ellipsoid(Vec3 c, Vec3 r, int rows, int cols, const PaintFn& paint,
                   const std::function<double(Vec3 dir)>& bulge = nullptr);

/// A rounded box (superellipsoid) at `c` with half sizes `h`; `e` below 1 squares it off.
PartMesh rounded_box(Vec3 c, Vec3 h, double e, int rows, int cols, const PaintFn& paint);

/// A closed tube along `spine(t)`, t in [0, 1], with radii (across, forward) `radius(t)`; the
/// radius must reach 0 at both ends, where the tube closes on a point.
PartMesh sweep(const std::function<Vec3(double)>& spine, const std::function<Vec2(double)>& radius,
               int rows, int cols, const PaintFn& paint, Vec3 up_hint = {0, 0, 1});

/// A closed ring tube (torus topology) along the closed path `path(u)`, u in [0, 1), with radii
/// (in-plane away from `axis`, along `axis`) `radius(u)`.
PartMesh loop_sweep(const std::function<Vec3(double)>& path,
                    const std::function<Vec2(double)>& radius, int rows, int cols, Vec3 axis,
                    const PaintFn& paint);

/// A closed slab over a grid: `f(u, v)` (u, v in [0, 1]) gives the base point and outward normal,
/// `thick(u, v)` the height of the top face above the base (keep it above 0 at the rim).
PartMesh thick_sheet(int nu, int nv, const std::function<std::pair<Vec3, Vec3>(double, double)>& f,
                     const std::function<double(double, double)>& thick, const PaintFn& paint);

/// Rounded end factor: 1 in the middle, falling on a quarter circle to 0 within `e` of each end.
double round_ends(double t, double e);

/// A triangle list in the x-y plane (face layers and lenses are drawn as flat shapes first).
struct Shape2D {
  std::vector<Vec2> points;       ///< Vertices.
  std::vector<Paint> paints;      ///< One per vertex.
  std::vector<Vec2> uvs;          ///< Optional texture coordinates.
  std::vector<uint32_t> indices;  ///< Triangles (any winding; fixed when laid on a surface).
  /// Appends another shape.
  void append(const Shape2D& o);
};

/// A strip of half width `hw(t)` along the curve `c(t)`, t in [0, 1].
Shape2D band2d(const std::function<Vec2(double)>& c, const std::function<double(double)>& hw, int n,
               Paint p);
/// The region between the curves y = top(x) and y = bottom(x) for x in [x0, x1].
Shape2D between2d(double x0, double x1, const std::function<double(double)>& top,
                  const std::function<double(double)>& bottom, int nx, int ny, Paint p);
/// A filled ellipse.
Shape2D disc2d(Vec2 c, Vec2 r, int n, Paint p);
/// A rectangle grid from `lo` to `hi` with UVs 0..1 (v down the picture).
Shape2D quad_grid2d(Vec2 lo, Vec2 hi, int nx, int ny, Paint p);

/// Casts rays against a set of meshes (triangle soup in one frame).
class Surface {
 public:
  /// Adds a mesh, placed by `xf` into this frame.
  void add(const PartMesh& m, const Transform3D& xf = Transform3D());
  /// First hit of the ray from `origin` along unit `dir`: distance, or nothing.
  std::optional<double> cast(Vec3 origin, Vec3 dir) const;
  /// Depth of the frontmost surface at (x, y) seen from +z, or nothing.
  std::optional<double> front_z(double x, double y) const;
  /// Outward normal of the frontmost surface at (x, y) (+z when missed).
  Vec3 front_normal(double x, double y) const;
  /// The outermost point seen from far along `out` from the line through `through`: the surface
  /// point and its normal (approximate, from neighbouring rays), or nothing.
  std::optional<std::pair<Vec3, Vec3>> outer(Vec3 through, Vec3 out) const;

 private:
  std::vector<Vec3> _tri;  // three points per triangle
};

/// Lays a flat shape on `surf` seen from +z, `lift` in front of it: an open sheet facing +z.
PartMesh lay_on(const Shape2D& s, const Surface& surf, double lift);

/// Counts edges not shared by exactly two triangles, after welding equal positions (0 when closed).
int open_edge_count(const PartMesh& m);
/// Signed volume (negative for clockwise closed shells, whose fronts face out).
double signed_volume(const PartMesh& m);

}  // namespace hero_gen
