/*
 * Paints greyscale surface tiles and a four-cell alpha atlas in memory, pixel by pixel. A material
 * name is hashed into a seed, the seed fills three noise lattices, and one painter per material
 * turns a pixel position into a brightness that put stores. The painters keep their patterns
 * periodic over the tile side, so copies can be laid edge to edge. The atlas uses no noise and is
 * computed from distances and angles alone.
 */
#include "tools/detail_textures/detail_textures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <vector>

#include "engine/math/math_util.hpp"
#include "engine/math/rng.hpp"
#include "engine/math/vec2.hpp"

namespace tumblo {

namespace {

constexpr int N = DETAIL_SIZE;

// Periodic value noise on a grid of `cells` per side, so the tile wraps.
struct Noise {
  int cells;
  std::vector<double> v;
  Noise(int c, uint64_t seed) : cells(c), v(static_cast<size_t>(c) * c) {
    engine::Rng rng(seed);
    for (double& x : v) x = rng.randf();
  }
  double at(double x, double y) const {
    // Converts pixels to lattice units: with 8 cells over 256 px, x = 40 gives 1.25, a quarter of
    // the way from column 1 to column 2.
    double fx = x * cells / N, fy = y * cells / N;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    double tx = engine::smoothstep(0, 1, fx - x0), ty = engine::smoothstep(0, 1, fy - y0);
    auto g = [&](int i, int j) {
      // Wrapping the indices makes column 8 of 8 read column 0, which joins the right edge to the
      // left.
      return v[static_cast<size_t>(engine::posmod(j, cells)) * cells + engine::posmod(i, cells)];
    };
    double a = engine::lerp(g(x0, y0), g(x0 + 1, y0), tx),
           b = engine::lerp(g(x0, y0 + 1), g(x0 + 1, y0 + 1), tx);
    return engine::lerp(a, b, ty);
  }
};

// The weights add up to 1, so the mix stays within the range of the three noises.
double fbm(const Noise& a, const Noise& b, const Noise& c, double x, double y) {
  return 0.5 * a.at(x, y) + 0.3 * b.at(x, y) + 0.2 * c.at(x, y);
}

// Wrapped distance along one axis of the tile.
double wrap_d(double d) {
  // Folds a distance the short way round: 250 px on a 256 px tile becomes 6.
  d = std::fmod(std::abs(d), static_cast<double>(N));
  return std::min(d, N - d);
}

void put(engine::Image& img, int x, int y, double v) {
  // Clamping first makes out-of-range values saturate instead of wrapping in the 8-bit cast.
  uint8_t g = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  size_t i = (static_cast<size_t>(y) * img.width + x) * 4;
  img.pixels[i] = img.pixels[i + 1] = img.pixels[i + 2] = g;
  img.pixels[i + 3] = 255;
}

double soil(double x, double y, const Noise& a, const Noise& b, const Noise& c) {
  double n = fbm(a, b, c, x, y);
  // The factor must be whole: moving 256 px then moves 768 in the noise, exactly three periods.
  double speck = c.at(x * 3.0, y * 3.0) > 0.82 ? -0.12 : 0.0;  // pebbles
  return 0.8 + 0.16 * (n - 0.5) + speck;
}

double plate(double x, double y, const Noise& a) {
  // Four plates a side with seams and corner rivets.
  double px = std::fmod(x, 64.0), py = std::fmod(y, 64.0);
  double v = 0.86 + 0.05 * (a.at(x, y) - 0.5);
  if (px < 2 || py < 2) v -= 0.22;
  for (double cx : {8.0, 56.0})
    for (double cy : {8.0, 56.0})
      if (std::hypot(px - cx, py - cy) < 3.2) v = 0.68;
  return v;
}

double brick(double x, double y, const Noise& a) {
  int row = static_cast<int>(y / 32);
  // Odd rows shift by half a brick. The tile holds eight rows, so the alternation also holds
  // across the top and bottom edges.
  double off = row % 2 ? 32 : 0;
  double bx = std::fmod(x + off, 64.0), by = std::fmod(y, 32.0);
  double v = 0.84 + 0.08 * (a.at(x, y) - 0.5);
  if (bx < 3 || by < 3) v = 0.62;
  return v;
}

double basalt(double x, double y, const Noise& a, const Noise& b) {
  // Columns of uneven width with cracks between them.
  double wobble = 6 * (b.at(x, y) - 0.5);
  double col = engine::fposmod(x + wobble, 32.0);
  // The column number wraps at 8, so a column pushed over the tile's edge keeps its number, and
  // with it the crack height below.
  long long index = engine::posmod(static_cast<long long>(std::floor((x + wobble) / 32.0)), N / 32);
  double v = 0.76 + 0.1 * (a.at(x, y) - 0.5);
  if (col < 2.5) v -= 0.2;
  if (engine::fposmod(y + 13.0 * index, 64.0) < 2) v -= 0.14;
  return v;
}

double cobble(double x, double y, const std::vector<engine::Vec2>& seeds, const Noise& a) {
  // Voronoi stones on a wrapped plane: darker where two stones meet.
  double d1 = 1e9, d2 = 1e9;
  // Keeps the two smallest distances; their difference is 0 where two stones meet and grows
  // inwards.
  for (const engine::Vec2& s : seeds) {
    double d = std::hypot(wrap_d(x - s.x), wrap_d(y - s.y));
    if (d < d1)
      d2 = d1, d1 = d;
    else if (d < d2)
      d2 = d;
  }
  double edge = d2 - d1;
  double v = 0.84 + 0.08 * (a.at(x, y) - 0.5) - 0.08 * std::min(1.0, d1 / 30);
  // The joint brightens from 0.6 at the meeting line towards 0.78 at 3 px.
  if (edge < 3) v = 0.6 + 0.06 * edge;
  return v;
}

}  // namespace

engine::Image make_detail_texture(std::string_view material) {
  engine::Image img(N, N, engine::Color(1, 1, 1, 1));
  uint64_t seed = 0;
  // The seed depends only on the name, so a material gets the same tile on every run.
  for (char ch : material) seed = seed * 131 + static_cast<unsigned char>(ch);
  Noise a(8, seed), b(16, seed + 1), c(32, seed + 2);
  std::vector<engine::Vec2> seeds;
  if (material == "cobble") {
    engine::Rng rng(seed + 3);
    // Each of the 36 stones stays within the middle 60 percent of its own grid cell, which keeps
    // neighbours from landing on the same spot.
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 6; ++i)
        seeds.emplace_back((i + 0.2 + 0.6 * rng.randf()) * N / 6.0,
                           (j + 0.2 + 0.6 * rng.randf()) * N / 6.0);
  }
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      double v = 0.9;
      if (material == "soil")
        v = soil(x, y, a, b, c);
      else if (material == "plate")
        v = plate(x, y, a);
      else if (material == "brick")
        v = brick(x, y, a);
      else if (material == "basalt")
        v = basalt(x, y, a, b);
      else if (material == "cobble")
        v = cobble(x, y, seeds, a);
      put(img, x, y, v);
    }
  return img;
}

engine::Image make_feedback_atlas() {
  const int C = FEEDBACK_CELL;
  engine::Image img(4 * C, C, engine::Color(1, 1, 1, 0));
  auto alpha = [&](int cell, int x, int y, double a) {
    // The cells share pixel rows, so cell 2 at x = 5, y = 1 is pixel 256 + 128 + 5 = 389, byte
    // 1556.
    size_t i = (static_cast<size_t>(y) * img.width + cell * C + x) * 4;
    img.pixels[i] = img.pixels[i + 1] = img.pixels[i + 2] = 255;
    img.pixels[i + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
  };
  const double h = C / 2.0;
  for (int y = 0; y < C; ++y)
    for (int x = 0; x < C; ++x) {
      double dx = x + 0.5 - h, dy = y + 0.5 - h, r = std::hypot(dx, dy);
      // A soft puff.
      alpha(0, x, y, std::exp(-(r * r) / (2 * 11.0 * 11.0)) * engine::smoothstep(h, h - 4, r));
      // A four-point glint: thin bright arms along the axes with a soft core.
      double arm = std::exp(-std::abs(dx) / 1.6) * std::max(0.0, 1 - std::abs(dy) / (h - 3)) +
                   std::exp(-std::abs(dy) / 1.6) * std::max(0.0, 1 - std::abs(dx) / (h - 3));
      alpha(1, x, y, std::min(1.0, arm + std::exp(-(r * r) / 18.0)));
      // A thin ring.
      double ring = std::exp(-((r - 24) * (r - 24)) / (2 * 1.4 * 1.4));
      alpha(2, x, y, ring);
      // The ring's opening: the ring with a gap at the top, ends fading.
      double ang = std::atan2(dx, -dy);  // 0 straight up
      // The absolute angle makes the gap symmetric: closed to 0.35 rad either side of the top,
      // fully ringed from 0.75.
      double gap = engine::smoothstep(0.35, 0.75, std::abs(ang));
      alpha(3, x, y, ring * gap);
    }
  return img;
}

}  // namespace tumblo
