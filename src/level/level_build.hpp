#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo {

/// `v` rounded to the nearest multiple of 0.01 (the precision of generated level numbers).
inline double snap_hundredth(double v) { return std::floor(v / 0.01 + 0.5) * 0.01; }

/// A trap record of `kind` with its box: position and size in px.
inline engine::Json trap_box(std::string_view kind, int64_t x, int64_t y, int64_t w, int64_t h) {
  engine::Json t = engine::Json::object();
  t["kind"] = kind;
  t["x"] = x;
  t["y"] = y;
  t["w"] = w;
  t["h"] = h;
  return t;
}

}  // namespace tumblo
