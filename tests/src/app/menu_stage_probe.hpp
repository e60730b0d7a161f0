#pragma once

// Looks at what a menu's hero stage drew: the 3D stage behind it, the share of its own picture
// that is drawn, and how much a screen picture changes when the hero goes.
#include <algorithm>
#include <cmath>

#include "engine/io/image.hpp"
#include "engine/math/rect2.hpp"
#include "src/stage/menu_stage_view.hpp"
#include "src/ui/menu_stage.hpp"

namespace tumblo::test {

// The 3D stage behind `s`, or null when it is another stage (the headless one).
inline MenuStageView* stage_3d(MenuStage* s) {
  return dynamic_cast<MenuStageView*>(s);
}

// The stage's last 3D picture (empty before a render).
inline engine::Image stage_picture(MenuStage* s) {
  MenuStageView* v = stage_3d(s);
  return v && v->view()->viewport() ? v->view()->viewport()->get_image() : engine::Image();
}

// Share of the pixels of `img` inside `frac` (fractions of its size) that are drawn (alpha > 0.5).
inline double drawn_share(const engine::Image& img, const engine::Rect2& frac) {
  const int x0 = int(frac.position.x * img.width), y0 = int(frac.position.y * img.height);
  const int x1 = int(frac.end().x * img.width), y1 = int(frac.end().y * img.height);
  int hit = 0, all = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
      ++all;
      hit += img.get_rgba8(x, y)[3] > 127;
    }
  return all ? double(hit) / all : 0.0;
}

// Share of the pixels inside `r` (px) whose colour differs by more than `tol` between two
// equally sized pictures.
inline double changed_share(const engine::Image& a, const engine::Image& b, const engine::Rect2& r,
                            double tol = 0.08) {
  int hit = 0, all = 0;
  for (int y = std::max(0, int(r.position.y)); y < std::min(a.height, int(r.end().y)); ++y)
    for (int x = std::max(0, int(r.position.x)); x < std::min(a.width, int(r.end().x)); ++x) {
      const engine::Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
      ++all;
      hit += std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol;
    }
  return all ? double(hit) / all : 0.0;
}

// Spread of the colours inside `r` (px): the mean standard deviation of the three channels.
inline double colour_spread(const engine::Image& img, const engine::Rect2& r) {
  double sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
  int n = 0;
  for (int y = std::max(0, int(r.position.y)); y < std::min(img.height, int(r.end().y)); ++y)
    for (int x = std::max(0, int(r.position.x)); x < std::min(img.width, int(r.end().x)); ++x) {
      const engine::Color c = img.get_pixel(x, y);
      const double ch[3] = {c.r, c.g, c.b};
      for (int i = 0; i < 3; ++i) {
        sum[i] += ch[i];
        sq[i] += ch[i] * ch[i];
      }
      ++n;
    }
  if (!n) return 0.0;
  double spread = 0;
  for (int i = 0; i < 3; ++i) {
    const double mean = sum[i] / n;
    spread += std::sqrt(std::max(0.0, sq[i] / n - mean * mean));
  }
  return spread / 3;
}

}  // namespace tumblo::test
