#pragma once

// A small deterministic synthesiser: oscillators, envelopes, filters, plucked strings, drums and
// a mixer, rendering mono float buffers at 44.1 kHz.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/rng.hpp"

namespace sound_gen {

constexpr int RATE = 44100;
constexpr double TAU = 6.283185307179586;

using Buffer = std::vector<float>;

inline double midi_hz(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}
inline int samples(double seconds) {
  return static_cast<int>(seconds * RATE + 0.5);
}

/// Attack, decay to a sustain level, release after `hold` seconds; 0 after the release.
struct Adsr {
  double a = 0.005, d = 0.1, s = 0.7, r = 0.1;
  double at(double t, double hold) const {
    if (t < 0) return 0;
    double level;
    if (t < a) {
      level = t / a;
    } else if (t < a + d) {
      level = 1.0 - (1.0 - s) * (t - a) / d;
    } else {
      level = s;
    }
    if (t > hold) {
      const double held =
          hold < a ? hold / a : (hold < a + d ? 1.0 - (1.0 - s) * (hold - a) / d : s);
      const double k = 1.0 - (t - hold) / r;
      return k > 0 ? held * k : 0.0;
    }
    return level;
  }
};

/// Band-limited step correction for saw and pulse waves.
inline double poly_blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

enum class Wave { Sine, Triangle, Saw, Square, Pulse25, Pulse12 };

/// A phase-accumulating oscillator; `next(hz)` advances one sample.
struct Osc {
  Wave wave = Wave::Sine;
  double phase = 0.0;
  double next(double hz) {
    const double dt = std::min(hz / RATE, 0.49);
    double v = 0.0;
    switch (wave) {
      case Wave::Sine:
        v = std::sin(TAU * phase);
        break;
      case Wave::Triangle:
        v = 4.0 * std::abs(phase - 0.5) - 1.0;
        break;
      case Wave::Saw:
        v = 2.0 * phase - 1.0 - poly_blep(phase, dt);
        break;
      case Wave::Square:
      case Wave::Pulse25:
      case Wave::Pulse12: {
        const double width = wave == Wave::Square ? 0.5 : (wave == Wave::Pulse25 ? 0.25 : 0.125);
        v = phase < width ? 1.0 : -1.0;
        v += poly_blep(phase, dt);
        double p2 = phase - width;
        if (p2 < 0) p2 += 1.0;
        v -= poly_blep(p2, dt);
        break;
      }
    }
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return v;
  }
};

/// RBJ biquad filter (low-pass, high-pass, band-pass), coefficients settable per sample.
struct Biquad {
  enum Kind { LowPass, HighPass, BandPass } kind = LowPass;
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  Biquad() = default;
  Biquad(Kind k, double hz, double q) : kind(k) { set(hz, q); }
  void set(double hz, double q) {
    hz = std::clamp(hz, 10.0, RATE * 0.45);
    const double w = TAU * hz / RATE;
    const double cw = std::cos(w), sw = std::sin(w);
    const double alpha = sw / (2.0 * q);
    const double a0 = 1.0 + alpha;
    switch (kind) {
      case LowPass:
        b0 = (1 - cw) / 2;
        b1 = 1 - cw;
        b2 = (1 - cw) / 2;
        break;
      case HighPass:
        b0 = (1 + cw) / 2;
        b1 = -(1 + cw);
        b2 = (1 + cw) / 2;
        break;
      case BandPass:
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
        break;
    }
    b0 /= a0;
    b1 /= a0;
    b2 /= a0;
    a1 = -2 * cw / a0;
    a2 = (1 - alpha) / a0;
  }
  double process(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

/// White noise from the game's PCG32, so every build makes the same sounds.
struct Noise {
  engine::Rng rng;
  explicit Noise(uint64_t seed) : rng(seed) {}
  double next() { return rng.randf() * 2.0 - 1.0; }
};

/// Adds `src` into `dst` from sample `at`, times `gain`, growing `dst` when needed.
inline void mix_into(Buffer& dst, const Buffer& src, int at, double gain = 1.0) {
  if (at < 0) return;
  if (dst.size() < static_cast<size_t>(at) + src.size()) dst.resize(at + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[at + i] += static_cast<float>(src[i] * gain);
}

/// Scales the buffer so its largest sample is `peak`.
inline void normalize(Buffer& b, double peak) {
  float m = 0;
  for (float v : b) m = std::max(m, std::abs(v));
  if (m <= 0) return;
  const float k = static_cast<float>(peak / m);
  for (float& v : b) v *= k;
}

/// Gentle saturation that keeps peaks below 1.
inline void soft_clip(Buffer& b, double drive = 1.0) {
  for (float& v : b) v = static_cast<float>(std::tanh(v * drive) / std::tanh(drive));
}

/// Short linear fades at both ends (removes clicks of one-shot sounds).
inline void fade_edges(Buffer& b, double in_s = 0.002, double out_s = 0.01) {
  const int fi = std::min<int>(samples(in_s), static_cast<int>(b.size()));
  const int fo = std::min<int>(samples(out_s), static_cast<int>(b.size()));
  for (int i = 0; i < fi; ++i) b[i] *= static_cast<float>(double(i) / fi);
  for (int i = 0; i < fo; ++i) b[b.size() - 1 - i] *= static_cast<float>(double(i) / fo);
}

}  // namespace sound_gen
