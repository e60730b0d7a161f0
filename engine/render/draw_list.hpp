#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/rect2.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/transform2d.hpp"

namespace engine {

class StyleBox;

/// One vertex of canvas geometry: position (px), UV and a premultiplied RGBA8 colour.
/// Untextured geometry carries UVs shifted by +2 so it batches with any texture.
struct CanvasVertex {
  float x, y;      ///< Position (px).
  float u, v;      ///< Texture coordinates (0…1), or 2 + local UV for untextured geometry.
  uint32_t color;  ///< Premultiplied colour, bytes R G B A.
  /// Left uninitialised: frames grow their buffers without clearing them first.
  CanvasVertex() {}  // NOLINT(modernize-use-equals-default)
  /// A vertex from its fields.
  CanvasVertex(float x_, float y_, float u_, float v_, uint32_t c)
      : x(x_), y(y_), u(u_), v(v_), color(c) {}
};

/// Packs a straight-alpha colour into a premultiplied RGBA8 vertex colour.
uint32_t pack_premultiplied(const Color& c);
/// Multiplies a packed premultiplied colour by a straight-alpha modulate colour.
uint32_t modulate_packed(uint32_t packed, const Color& m);

/// What a recorded draw call was (kept for inspection by tests and tools).
enum class DrawOp {
  Line,
  Polyline,
  Arc,
  Circle,
  Rect,
  Polygon,
  TextureRect,
  StyleBox,
  Text,
  Transform,
  Glyphs
};

/// A summary of one draw call recorded in a draw list.
struct DrawCommand {
  DrawOp op;                         ///< Kind of call.
  Rect2 rect;                        ///< Bounds in the list's local space (px).
  Color color;                       ///< Main colour (fill, line or text colour).
  std::string text;                  ///< Text of a Text call.
  std::shared_ptr<Texture> texture;  ///< Texture of a textured call.
  uint32_t first_vertex = 0;         ///< First vertex this call produced.
  uint32_t vertex_count = 0;         ///< Number of vertices this call produced.
};

/// A run of triangles of a draw list that uses one texture page (null for untextured).
struct DrawPiece {
  std::shared_ptr<Texture> page;  ///< Texture page sampled (null: untextured).
  uint32_t first_index = 0;       ///< First index in the list's index array.
  uint32_t index_count = 0;       ///< Number of indices.
};

/// A cached list of canvas geometry in local space, tessellated as it is recorded. A canvas item
/// fills one in `draw()` and keeps it until its next redraw; the batcher only transforms and copies
/// it.
class DrawList {
 public:
  /// Empties the list (geometry, pieces, commands, transform; the raster scale stays).
  void clear();
  /// Device pixels per local unit the list is drawn at (the viewport's content scale): text is
  /// rasterised at this density so it stays sharp when the view is scaled up.
  void set_raster_scale(double k) { _raster_scale = k > 0.01 ? k : 0.01; }
  /// Device pixels per local unit (1 by default).
  double raster_scale() const { return _raster_scale; }
  /// True when nothing was drawn.
  bool empty() const { return _indices.empty(); }

  /// Sets the transform applied to later calls (the item's draw transform).
  void set_transform(const Transform2D& xf);
  /// Position, rotation (radians), scale and skew for later calls.
  void set_transform(Vec2 pos, double rot = 0, Vec2 scale = {1, 1}, double skew = 0);
  /// Current draw transform.
  const Transform2D& transform() const { return _xf; }

  /// A line from a to b of `width` px (width ≤ 0 draws 1 px); optionally anti-aliased.
  void add_line(Vec2 a, Vec2 b, const Color& c, double width = 1.0, bool antialiased = false);
  /// An open (or closed) polyline with mitred joins.
  void add_polyline(std::span<const Vec2> pts, const Color& c, double width = 1.0,
                    bool antialiased = false, bool closed = false);
  /// An arc around `center` from `start` to `end` radians through `point_count` points.
  void add_arc(Vec2 center, double radius, double start, double end, int point_count,
               const Color& c, double width = 1.0, bool antialiased = false);
  /// A disc (filled) or ring of `width` px.
  void add_circle(Vec2 center, double radius, const Color& c, bool filled = true,
                  double width = 1.0, bool antialiased = false);
  /// A rectangle, filled or outlined with `width` px.
  void add_rect(const Rect2& r, const Color& c, bool filled = true, double width = 1.0,
                bool antialiased = false);
  /// A simple (possibly concave) polygon with one colour per point (or one colour for all),
  /// optional UVs (0…1 of `texture`) and texture.
  void add_polygon(std::span<const Vec2> pts, std::span<const Color> colors,
                   std::span<const Vec2> uvs = {}, std::shared_ptr<Texture> texture = nullptr,
                   bool antialiased = false);
  /// A simple polygon filled with `tex` repeated every `period` px, tinted by `modulate`: a
  /// point p samples the texture at the fraction ((p + offset) / period) modulo 1. The polygon
  /// is cut into one piece per repeat, so the texture tiles without GL_REPEAT and two polygons
  /// with offsets anchored to the same origin continue one another across a shared edge.
  void add_tiled_polygon(std::span<const Vec2> pts, const std::shared_ptr<Texture>& tex,
                         const Color& modulate, Vec2 period, Vec2 offset = Vec2());
  /// A one-colour polygon.
  void add_colored_polygon(std::span<const Vec2> pts, const Color& c, bool antialiased = false);
  /// A texture stretched over `r`, or repeated at its own size when `tile` is true.
  void add_texture_rect(const std::shared_ptr<Texture>& tex, const Rect2& r, bool tile = false,
                        const Color& modulate = Color(1, 1, 1, 1), bool transpose = false);
  /// The `src` region (px of the texture) drawn over `r`.
  void add_texture_rect_region(const std::shared_ptr<Texture>& tex, const Rect2& r,
                               const Rect2& src, const Color& modulate = Color(1, 1, 1, 1));
  /// A texture drawn at its size with its top-left at `pos`.
  void add_texture(const std::shared_ptr<Texture>& tex, Vec2 pos,
                   const Color& modulate = Color(1, 1, 1, 1));
  /// A style box over `r`.
  void add_style_box(const StyleBox& box, const Rect2& r);

  /// Low level: a quad with explicit UVs on `page` (null: untextured); `p` are the four corners
  /// clockwise.
  void add_quad(const Vec2 p[4], const Vec2 uv[4], const Color& c,
                const std::shared_ptr<Texture>& page);
  /// Low level: a triangle fan around a convex outline with an optional 1 px fading fringe.
  void add_convex(std::span<const Vec2> pts, std::span<const Vec2> normals, const Color& fill,
                  bool fringe);
  /// Low level: a ring between two outlines of equal point counts (outer, inner), each with
  /// colours.
  void add_ring(std::span<const Vec2> outer, std::span<const Vec2> inner, const Color& outer_color,
                const Color& inner_color, bool closed = true);
  /// Low level: untextured vertices at `pts` in one colour; answers the index of the first.
  uint32_t add_vertices(std::span<const Vec2> pts, const Color& c);
  /// Low level: triangles joining two closed outlines of `n` vertices each (first indices given).
  void add_ring_indices(uint32_t outer, uint32_t inner, uint32_t n);
  /// Low level: a triangle fan over a convex outline of `n` vertices.
  void add_fan_indices(uint32_t first, uint32_t n);
  /// Records a command summary (used by text and style box drawing).
  void log(DrawOp op, const Rect2& rect, const Color& color, std::string text = {},
           std::shared_ptr<Texture> texture = nullptr);
  /// Starts a glyph run on `page` (text drawing).
  void begin_page(const std::shared_ptr<Texture>& page) { _use_page(page); }

  /// Recorded command summaries in call order.
  const std::vector<DrawCommand>& commands() const { return _commands; }
  /// Vertices (local space).
  const std::vector<CanvasVertex>& vertices() const { return _vertices; }
  /// Indices into vertices().
  const std::vector<uint32_t>& indices() const { return _indices; }
  /// Texture runs.
  const std::vector<DrawPiece>& pieces() const { return _pieces; }
  /// Bounds of everything drawn (local space).
  Rect2 bounds() const;

 private:
  uint32_t _vertex(Vec2 p, Vec2 uv, uint32_t color);
  uint32_t _untex(Vec2 p, uint32_t color) { return _vertex(p, Vec2(2, 2), color); }
  void _tri(uint32_t a, uint32_t b, uint32_t c);
  void _use_page(const std::shared_ptr<Texture>& page);
  double _raster_scale = 1.0;
  void _begin(DrawOp op, const Rect2& rect, const Color& c, std::shared_ptr<Texture> tex = nullptr);
  void _strip(std::span<const Vec2> pts, const Color& c, double width, bool aa, bool closed);

  std::vector<CanvasVertex> _vertices;
  std::vector<uint32_t> _indices;
  std::vector<DrawPiece> _pieces;
  std::vector<DrawCommand> _commands;
  Transform2D _xf;
  bool _identity = true;
  float _minx = 1e30f, _miny = 1e30f, _maxx = -1e30f, _maxy = -1e30f;
};

/// Splits a simple polygon (either winding) into triangles; answers index triples (empty when
/// degenerate).
std::vector<uint32_t> triangulate_polygon(std::span<const Vec2> pts);

}  // namespace engine
