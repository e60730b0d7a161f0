/*
 * Evaluates colour ramps and bakes them into pictures. Explicit and added stops are sorted by
 * offset when they arrive, and sample() relies on that order to find the pair around t.
 * gradient_image() turns each pixel into a t and samples it.
 */
#include "engine/render/gradient.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Gradient::Gradient(Color a, Color b) : _stops{{0.0, a}, {1.0, b}} {}

Gradient::Gradient(std::vector<Stop> stops) : _stops(std::move(stops)) {
  std::stable_sort(_stops.begin(), _stops.end(),
                   [](const Stop& x, const Stop& y) { return x.offset < y.offset; });
}

void Gradient::add_point(double offset, const Color& c) {
  _stops.push_back({offset, c});
  // A stable sort keeps stops with equal offsets in insertion order, so two at 0.5 make a hard
  // step from the first colour to the second.
  std::stable_sort(_stops.begin(), _stops.end(),
                   [](const Stop& x, const Stop& y) { return x.offset < y.offset; });
}

Color Gradient::sample(double t) const {
  if (_stops.empty()) return Color(0, 0, 0, 0);
  if (t <= _stops.front().offset) return _stops.front().color;
  if (t >= _stops.back().offset) return _stops.back().color;
  for (size_t i = 1; i < _stops.size(); ++i) {
    // With stops at 0, 0.5 and 1, t = 0.75 stops at the last one and blends with weight 0.25 / 0.5
    // = 0.5.
    if (t <= _stops[i].offset) {
      const Stop& a = _stops[i - 1];
      const Stop& b = _stops[i];
      double span = b.offset - a.offset;
      return a.color.lerp(b.color, span > 0 ? (t - a.offset) / span : 1.0);
    }
  }
  // A NaN t fails every comparison above and ends here.
  return _stops.back().color;
}

Image gradient_image(const Gradient& g, int width, int height, GradientFill fill, Vec2 from,
                     Vec2 to) {
  // At least one pixel each way, so the divisions below never meet zero.
  Image img(std::max(1, width), std::max(1, height));
  Vec2 d = to - from;
  double len2 = d.length_squared();
  double radius = d.length();
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      // Pixel centres as fractions: width 4 samples 0.125, 0.375, 0.625 and 0.875. Radial
      // distances use these fractions too, so circles become ellipses in a non-square picture.
      Vec2 p((x + 0.5) / img.width, (y + 0.5) / img.height);
      double t = 0;
      if (fill == GradientFill::Linear)
        t = len2 > 0 ? (p - from).dot(d) / len2 : 0;
      else
        t = radius > 0 ? (p - from).length() / radius : 0;
      img.set_pixel(x, y, g.sample(t));
    }
  }
  return img;
}

std::shared_ptr<Texture> gradient_texture(const Gradient& g, int width, int height,
                                          GradientFill fill, Vec2 from, Vec2 to) {
  return Texture::from_image(gradient_image(g, width, height, fill, from, to));
}

}  // namespace engine
