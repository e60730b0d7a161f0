/*
 * Builds paths for test output and fonts, and compares pixels within a tolerance for each channel.
 * The ink count relies on that comparison to tell drawn pixels from background.
 */
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/image.hpp"
#include "engine/math/color.hpp"

namespace engine::test {

inline std::string out_path(const std::string& name) {
  std::string dir = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/render";
  // Succeeds when the directory already exists, so repeated calls are fine.
  std::filesystem::create_directories(dir);
  return dir + "/" + name;
}

inline std::string font_path(const std::string& file) {
  const char* d = std::getenv("TUMBLO_DATA_DIR");
  return std::string(d ? d : ".") + "/assets/fonts/" + file;
}

// Alpha is compared too, so equal colours with different opacity do not match.
inline bool near(const Color& a, const Color& b, double tol = 0.03) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
         std::abs(a.a - b.a) <= tol;
}

// Pixels in [x0, x1) × [y0, y1) that differ from `bg`.
inline int ink(const Image& img, int x0, int y0, int x1, int y1, const Color& bg,
               double tol = 0.1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!near(img.get_pixel(x, y), bg, tol)) ++n;
  return n;
}

}  // namespace engine::test
