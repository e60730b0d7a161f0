/*
 * Small helpers that return SVG elements as text for callers to join into a document body. Colour
 * conventions differ: vgrad adds the `#` itself and takes bare hex digits, while rrect and circle
 * insert `fill` as given, so it may be a `#` colour or a gradient reference.
 */
#pragma once

#include <string>

#include "tools/common/svg_text.hpp"

namespace tumblo::ui_art {

using tools::fmt;
using tools::svg_doc;

/// A vertical linear gradient from `top` to `bottom` named `id`.
inline std::string vgrad(const std::string& id, const std::string& top, const std::string& bottom) {
  // The id must be unique within one document. The gradient runs over the height of the shape that
  // uses it, not over the whole picture.
  return fmt(
      "<linearGradient id=\"%s\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
      "<stop offset=\"0\" stop-color=\"#%s\"/><stop offset=\"1\" stop-color=\"#%s\"/>"
      "</linearGradient>",
      id.c_str(), top.c_str(), bottom.c_str());
}

/// A rounded rectangle.
inline std::string rrect(double x, double y, double w, double h, double r, const std::string& fill,
                         double opacity = 1.0) {
  return fmt(
      "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" fill=\"%s\" "
      "fill-opacity=\"%.3f\"/>",
      x, y, w, h, r, fill.c_str(), opacity);
}

/// A filled circle.
inline std::string circle(double cx, double cy, double r, const std::string& fill,
                          double opacity = 1.0) {
  return fmt("<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"%s\" fill-opacity=\"%.3f\"/>", cx,
             cy, r, fill.c_str(), opacity);
}

/// "#rrggbb" from six hex digits.
inline std::string hex(const std::string& h) {
  return "#" + h;
}

}  // namespace tumblo::ui_art
