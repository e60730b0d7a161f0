/*
 * Synthesises single notes and drum hits as mono float buffers, one sample at a time, with no
 * state kept between calls. A voice sizes its buffer first, leaving room for the release or ring,
 * then loops over it, sending oscillators, FM phases or noise through filters and an amplitude
 * envelope. Voices that take a seed hand it to a local Noise, so the caller decides which noise a
 * hit gets. Sustained voices use an Adsr and add its release time to `dur`; plucked, struck and
 * drum sounds decay by themselves and end with fade_edges.
 */
#include "instruments.hpp"

namespace sound_gen {

Buffer pluck(double hz, double dur, uint64_t seed, double brightness) {
  const int n = samples(dur + 0.35);
  Buffer out(n);
  // The delay line's length sets the pitch: one lap must last one cycle, so RATE / hz is rounded
  // to whole samples. The floor of 2 keeps line[nxt] distinct from line[idx] at extreme pitches.
  const int period = std::max(2, static_cast<int>(RATE / hz + 0.5));
  std::vector<double> line(period);
  Noise noise(seed);
  Biquad shape(Biquad::LowPass, 1500 + 6000 * brightness, 0.7);
  for (double& v : line) v = shape.process(noise.next());
  // Gain applied each time a slot is rewritten, 0.992 at 2000 Hz. It must stay below 1, or the
  // string would not die away.
  const double decay = 0.996 - 0.004 * (hz / 2000.0);
  int idx = 0;
  const int hold = samples(dur);
  for (int i = 0; i < n; ++i) {
    const int nxt = (idx + 1) % period;
    // Reads the slot before rewriting it with the damped mean of itself and its neighbour; the
    // mean wears away high harmonics first, as in a real string.
    const double v = line[idx];
    line[idx] = (v + line[nxt]) * 0.5 * decay;
    idx = nxt;
    double env = 1.0;
    // Full level until `dur`, then a straight fade over the 0.35 s added to the buffer, so a
    // string that still rings ends at zero.
    if (i > hold) env = std::max(0.0, 1.0 - double(i - hold) / samples(0.35));
    out[i] = static_cast<float>(v * env * 1.4);
  }
  fade_edges(out, 0.001, 0.005);
  return out;
}

Buffer bell(double hz, double dur, double ratio, double index) {
  const double len = std::max(dur, 0.25) + 0.8;
  const int n = samples(len);
  Buffer out(n);
  double pc = 0, pm = 0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    // Modulation depth falls faster (rate 5) than loudness (rate 3.2), so the strike is bright and
    // the tail nears a pure sine: an index of 2.5 is down to about 0.92 after 0.2 s.
    const double idx = index * std::exp(-t * 5.0);
    const double m = std::sin(TAU * pm) * idx;
    const double v = std::sin(TAU * pc + m);
    pc += hz / RATE;
    pm += hz * ratio / RATE;
    pc -= std::floor(pc);
    pm -= std::floor(pm);
    const double env = std::exp(-t * 3.2) * std::min(1.0, t / 0.002);
    out[i] = static_cast<float>(v * env);
  }
  fade_edges(out);
  return out;
}

Buffer marimba(double hz, double dur) {
  const int n = samples(std::max(dur, 0.2) + 0.4);
  Buffer out(n);
  double pc = 0, pm = 0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    // The FM colour goes almost at once: 1.2 * exp(-3) is about 0.06 at 0.1 s, when the note
    // itself still has half its level.
    const double m = std::sin(TAU * pm) * 1.2 * std::exp(-t * 30.0);
    const double v = std::sin(TAU * pc + m);
    pc += hz / RATE;
    pm += hz * 4.0 / RATE;
    pc -= std::floor(pc);
    pm -= std::floor(pm);
    out[i] = static_cast<float>(v * std::exp(-t * 7.0) * std::min(1.0, t / 0.001));
  }
  fade_edges(out);
  return out;
}

Buffer pulse_lead(double hz, double dur, Wave wave, double cutoff) {
  const Adsr env{0.008, 0.09, 0.55, 0.07};
  const int n = samples(dur + env.r);
  Buffer out(n);
  Osc osc{wave};
  Biquad lp(Biquad::LowPass, cutoff, 0.8);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    // Vibrato of 0.4 percent, about 7 cents, starts after 0.12 s, so short notes stay steady.
    const double vib = t > 0.12 ? 1.0 + 0.004 * std::sin(TAU * 5.5 * t) : 1.0;
    out[i] = static_cast<float>(lp.process(osc.next(hz * vib)) * env.at(t, dur));
  }
  return out;
}

Buffer flute(double hz, double dur, uint64_t seed) {
  const Adsr env{0.035, 0.1, 0.8, 0.08};
  const int n = samples(dur + env.r);
  Buffer out(n);
  Osc tri{Wave::Triangle}, sine{Wave::Sine};
  Noise noise(seed);
  Biquad breath(Biquad::BandPass, hz * 2.0, 2.0);
  Biquad lp(Biquad::LowPass, 3000, 0.7);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    const double vib = 1.0 + 0.005 * std::sin(TAU * 5.0 * t) * std::min(1.0, t / 0.3);
    double v = 0.6 * sine.next(hz * vib) + 0.4 * tri.next(hz * vib);
    v += 0.12 * breath.process(noise.next());
    out[i] = static_cast<float>(lp.process(v) * env.at(t, dur));
  }
  return out;
}

Buffer bass(double hz, double dur, double cutoff) {
  const Adsr env{0.004, 0.12, 0.65, 0.05};
  const int n = samples(dur + env.r);
  Buffer out(n);
  Osc tri{Wave::Triangle}, saw{Wave::Saw};
  Biquad lp(Biquad::LowPass, cutoff, 0.9);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    // Sweeps from 1.6 times `cutoff` down towards 0.6 times, 1440 to 540 Hz for 900. Updating
    // every 32 samples spares an exp and a filter update per sample; i = 0 qualifies, so the sweep
    // is in force from the first sample.
    if (i % 32 == 0) lp.set(cutoff * (0.6 + 1.0 * std::exp(-t * 12.0)), 0.9);
    const double v = 0.8 * tri.next(hz) + 0.35 * saw.next(hz);
    out[i] = static_cast<float>(lp.process(v) * env.at(t, dur));
  }
  return out;
}

Buffer pad(double hz, double dur) {
  const Adsr env{0.2, 0.3, 0.75, 0.35};
  const int n = samples(dur + env.r);
  Buffer out(n);
  Osc a{Wave::Saw}, b{Wave::Saw, 0.33}, c{Wave::Saw, 0.66};
  Biquad lp(Biquad::LowPass, 1300, 0.6);
  // Seven cents as a frequency ratio. At 440 Hz the outer saws run at about 441.8 and 438.2, and
  // the three beat slowly against each other.
  const double d = std::pow(2.0, 7.0 / 1200.0);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    const double v = (a.next(hz) + b.next(hz * d) + c.next(hz / d)) / 3.0;
    out[i] = static_cast<float>(lp.process(v) * env.at(t, dur));
  }
  return out;
}

Buffer stab(double hz, double dur) {
  const Adsr env{0.003, 0.07, 0.25, 0.05};
  const int n = samples(dur + env.r);
  Buffer out(n);
  Osc sq{Wave::Square}, saw{Wave::Saw};
  Biquad lp(Biquad::LowPass, 2600, 0.7);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    const double v = 0.5 * sq.next(hz) + 0.5 * saw.next(hz * 1.003);
    out[i] = static_cast<float>(lp.process(v) * env.at(t, dur));
  }
  return out;
}

Buffer brass(double hz, double dur, double vibrato, double wah) {
  const Adsr env{0.03, 0.1, 0.8, 0.12};
  const int n = samples(dur + env.r);
  Buffer out(n);
  Osc saw{Wave::Saw}, sq{Wave::Square};
  Biquad lp(Biquad::LowPass, 800, 1.2);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    if (i % 32 == 0) {
      // Opens from 600 Hz towards 2800 over 80 ms, then drifts down to 2140 at `dur`.
      double cut = 600 + 2200 * std::min(1.0, t / 0.08) * (1.0 - 0.3 * std::min(1.0, t / dur));
      if (wah > 0) cut *= 1.0 + wah * (0.5 + 0.5 * std::sin(TAU * 3.0 * t - 1.5));
      lp.set(cut, 1.4);
    }
    const double vib = 1.0 + vibrato * std::sin(TAU * 5.0 * t) * std::min(1.0, t / 0.25);
    const double v = 0.7 * saw.next(hz * vib) + 0.3 * sq.next(hz * vib * 0.5);
    out[i] = static_cast<float>(lp.process(v) * env.at(t, dur));
  }
  return out;
}

Buffer kick(double punch) {
  const int n = samples(0.38);
  Buffer out(n);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    // Pitch drops from 168 Hz towards 48 at punch 1. The phase sums f sample by sample because the
    // frequency moves; sin(TAU * f * t) would bend the pitch wrongly.
    const double f = 48.0 + 120.0 * punch * std::exp(-t * 32.0);
    phase += f / RATE;
    const double click = t < 0.004 ? (1.0 - t / 0.004) * 0.4 : 0.0;
    out[i] = static_cast<float>(std::sin(TAU * phase) * std::exp(-t * 8.5) + click);
  }
  fade_edges(out, 0.0005, 0.02);
  return out;
}

Buffer snare(uint64_t seed) {
  const int n = samples(0.26);
  Buffer out(n);
  Noise noise(seed);
  Biquad hp(Biquad::HighPass, 1100, 0.7);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    phase += 190.0 / RATE;
    const double tone = std::sin(TAU * phase) * std::exp(-t * 28.0) * 0.6;
    const double body = hp.process(noise.next()) * std::exp(-t * 17.0);
    out[i] = static_cast<float>(tone + body * 0.9);
  }
  fade_edges(out, 0.0005, 0.01);
  return out;
}

Buffer hat(uint64_t seed, bool open) {
  const int n = samples(open ? 0.3 : 0.07);
  Buffer out(n);
  Noise noise(seed);
  Biquad hp(Biquad::HighPass, 7500, 0.8);
  const double k = open ? 11.0 : 60.0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    out[i] = static_cast<float>(hp.process(noise.next()) * std::exp(-t * k));
  }
  fade_edges(out, 0.0005, 0.01);
  return out;
}

Buffer clap(uint64_t seed) {
  const int n = samples(0.25);
  Buffer out(n);
  Noise noise(seed);
  Biquad bp(Biquad::BandPass, 1400, 1.2);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    double env = std::exp(-t * 14.0);
    for (double at : {0.0, 0.011, 0.022}) {
      // A strike takes over only where it exceeds the base decay: at 11 ms the decay is at 0.86,
      // the strike lifts it to 1 and drops below it again within 2 ms.
      if (t >= at && t < at + 0.01) env = std::max(env, 1.0 - (t - at) / 0.01);
    }
    out[i] = static_cast<float>(bp.process(noise.next()) * env * 2.2);
  }
  fade_edges(out, 0.0005, 0.01);
  return out;
}

Buffer tom(double hz) {
  const int n = samples(0.4);
  Buffer out(n);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    phase += hz * (1.0 + 0.6 * std::exp(-t * 20.0)) / RATE;
    out[i] = static_cast<float>(std::sin(TAU * phase) * std::exp(-t * 9.0));
  }
  fade_edges(out, 0.0005, 0.02);
  return out;
}

Buffer crash(uint64_t seed, double seconds) {
  const int n = samples(seconds);
  Buffer out(n);
  Noise noise(seed);
  Biquad hp(Biquad::HighPass, 3500, 0.7);
  Biquad bp(Biquad::BandPass, 6500, 0.8);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    const double x = noise.next();
    const double v = 0.6 * hp.process(x) + 0.5 * bp.process(x);
    // The exponent scales with `seconds`, so crashes of different lengths all end near exp(-4.8),
    // under 1 percent, before the edge fade.
    out[i] = static_cast<float>(v * std::exp(-t * 3.0 / seconds * 1.6));
  }
  fade_edges(out, 0.0005, 0.05);
  return out;
}

}  // namespace sound_gen
