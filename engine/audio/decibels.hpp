#pragma once

#include <cmath>

namespace engine {

/// Linear gain of a level in dB (0 dB = 1.0, -6 dB ≈ 0.5).
inline double db_to_linear(double db) {
  return std::pow(10.0, db / 20.0);
}

/// Level in dB of a linear gain; gains at or below 0 give -200 dB (silence).
inline double linear_to_db(double gain) {
  return gain > 0.0 ? 20.0 * std::log10(gain) : -200.0;
}

}  // namespace engine
