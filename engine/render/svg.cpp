/*
 * Turns SVG text into a size or a pixel image by way of librsvg and Cairo. Both public paths parse
 * the text into a handle of their own and release it before returning, so no state survives a
 * call. The scaled variant measures first and then rasterises, which parses the text twice.
 */
#include "engine/render/svg.hpp"

#include <algorithm>
#include <cmath>

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace engine {

namespace {

// Returns null for empty text or a failed parse; otherwise the caller owns the handle and must
// release it with g_object_unref.
RsvgHandle* open_handle(std::string_view svg) {
  if (svg.empty()) return nullptr;
  GError* err = nullptr;
  RsvgHandle* h =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (err) g_error_free(err);
  return h;
}

Vec2 intrinsic(RsvgHandle* h) {
  gdouble w = 0, hh = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh) && w > 0 && hh > 0) return Vec2(w, hh);
  // Without a usable pixel size, such as when width is a percentage, the logical rectangle of the
  // whole document (null element id) is used.
  RsvgRectangle ink{}, logical{};
  if (rsvg_handle_get_geometry_for_element(h, nullptr, &ink, &logical, nullptr))
    return Vec2(logical.width, logical.height);
  return Vec2(0, 0);
}

}  // namespace

std::optional<Vec2> svg_size(std::string_view svg) {
  RsvgHandle* h = open_handle(svg);
  if (!h) return std::nullopt;
  Vec2 s = intrinsic(h);
  g_object_unref(h);
  if (s.x <= 0 || s.y <= 0) return std::nullopt;
  return s;
}

std::optional<Image> rasterize_svg(std::string_view svg, int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  RsvgHandle* h = open_handle(svg);
  if (!h) return std::nullopt;
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surf);
  RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  GError* err = nullptr;
  bool ok = rsvg_handle_render_document(h, cr, &viewport, &err);
  if (err) g_error_free(err);
  // Cairo requires a flush before the pixel memory is read directly.
  cairo_surface_flush(surf);
  std::optional<Image> out;
  if (ok) {
    Image img(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surf);
    int stride = cairo_image_surface_get_stride(surf);
    for (int y = 0; y < height; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
      for (int x = 0; x < width; ++x) {
        // Cairo pixels are premultiplied native-endian ARGB.
        uint32_t p = row[x];
        unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        // Divides the alpha back out, rounding to nearest: red 64 at alpha 128 gives (64 * 255 +
        // 64) / 128 = 128. Alpha 0 would divide by zero, and alpha 255 needs no change.
        if (a > 0 && a < 255) {
          r = std::min(255u, (r * 255 + a / 2) / a);
          g = std::min(255u, (g * 255 + a / 2) / a);
          b = std::min(255u, (b * 255 + a / 2) / a);
        }
        img.set_rgba8(x, y,
                      {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                       static_cast<uint8_t>(a)});
      }
    }
    out = std::move(img);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surf);
  g_object_unref(h);
  return out;
}

std::optional<Image> rasterize_svg_scaled(std::string_view svg, double scale) {
  std::optional<Vec2> s = svg_size(svg);
  if (!s) return std::nullopt;
  // Each side is rounded on its own and kept at 1 px or more, so 10 px at scale 0.01 still gives
  // 1.
  return rasterize_svg(svg, std::max(1, static_cast<int>(std::lround(s->x * scale))),
                       std::max(1, static_cast<int>(std::lround(s->y * scale))));
}

}  // namespace engine
