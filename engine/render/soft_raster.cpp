/*
 * Fills triangles on the CPU. Each index triple is transformed into pixel space, its bounding box
 * is scanned, and covered pixels are blended straight into the target in list order, so later
 * triangles land on top.
 */
#include "engine/render/soft_raster.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

struct V {
  double x, y;
  double c[4];  // premultiplied 0..1
};

V vertex(const CanvasVertex& v, const Transform2D& xf) {
  const Vec2 p = xf.xform(Vec2(v.x, v.y));
  V out{p.x, p.y, {}};
  // The lowest byte is channel 0 and the highest is alpha: 0x80000000 gives c[3] = 128 / 255.
  for (int k = 0; k < 4; ++k) out.c[k] = ((v.color >> (8 * k)) & 0xff) / 255.0;
  return out;
}

void triangle(const V& a, const V& b, const V& c, Image& img) {
  // Twice the signed area. Its sign follows the winding, and dividing by it below makes the inside
  // weights positive for either winding. Near-zero areas are dropped before that division.
  const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (std::abs(area) < 1e-12) return;
  // The box is clipped to the image, so the pixel index below stays in range; a triangle wholly
  // outside gives an empty loop.
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  const int x1 = std::min(img.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  const int y1 = std::min(img.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Sample points nudged off the pixel centre so a shared edge belongs to one triangle.
      const double px = x + 0.5 + 1.3e-6, py = y + 0.5 + 2.9e-6;
      const double w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
      const double w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
      const double w2 = 1 - w0 - w1;
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      uint8_t* d = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
      double src[4];
      for (int k = 0; k < 4; ++k) src[k] = w0 * a.c[k] + w1 * b.c[k] + w2 * c.c[k];
      const double da = d[3] / 255.0, keep = 1 - src[3];
      // A source of (0.5, 0, 0, 0.5) over opaque white gives out_a = 1 and stores 255, 128, 128,
      // 255.
      const double out_a = src[3] + da * keep;
      for (int k = 0; k < 3; ++k) {
        // Stored straight: un-premultiply the destination, blend, store straight again.
        const double dp = d[k] / 255.0 * da;
        const double o = src[k] + dp * keep;
        d[k] = static_cast<uint8_t>(std::lround(std::clamp(out_a > 0 ? o / out_a : 0.0, 0.0, 1.0) * 255));
      }
      // Alpha is written last; the colour loop works from da, read before any change.
      d[3] = static_cast<uint8_t>(std::lround(std::clamp(out_a, 0.0, 1.0) * 255));
    }
}

}  // namespace

void rasterize_draw_list(const DrawList& list, Image& target, const Transform2D& xf) {
  if (image_empty(target)) return;
  const auto& verts = list.vertices();
  const auto& idx = list.indices();
  for (const DrawPiece& piece : list.pieces()) {
    if (piece.page) continue;
    // Indices are taken in threes, and one or two left over at the end of a piece are ignored.
    for (uint32_t i = piece.first_index; i + 2 < piece.first_index + piece.index_count; i += 3)
      triangle(vertex(verts[idx[i]], xf), vertex(verts[idx[i + 1]], xf), vertex(verts[idx[i + 2]], xf),
               target);
  }
}

}  // namespace engine
