#pragma once

// Offscreen GL helpers of the stage tests: one shared context, PNG output and pixel measures.

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/io/image.hpp"
#include "engine/render3d/gl_context.hpp"

namespace tumblo::test {

/// The shared offscreen context, made current; null without GL.
inline engine::OffscreenGlContext* gl() {
  static engine::OffscreenGlContext* ctx = engine::OffscreenGlContext::create().release();
  if (ctx) ctx->make_current();
  return ctx;
}

/// Writes `img` as test-output/stage/<name>.png.
inline void save(const engine::Image& img, const std::string& name) {
  const auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "stage";
  std::filesystem::create_directories(dir);
  engine::save_png((dir / (name + ".png")).string(), img);
}

/// Sum of the absolute RGB differences.
inline double dist(engine::Color a, engine::Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

/// Smallest colour distance to `want` among the opaque-enough pixels of a square window.
inline double nearest(const engine::Image& img, int cx, int cy, int half, engine::Color want,
                      double min_alpha = 0.3) {
  double best = 1e9;
  for (int y = cy - half; y <= cy + half; ++y)
    for (int x = cx - half; x <= cx + half; ++x) {
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      const engine::Color p = img.get_pixel(x, y);
      if (p.a >= min_alpha) best = std::min(best, dist(p, want));
    }
  return best;
}

/// Pixels whose alpha exceeds 0.5.
inline int opaque_count(const engine::Image& img) {
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) n += img.get_pixel(x, y).a > 0.5;
  return n;
}

}  // namespace tumblo::test
