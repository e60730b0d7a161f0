// The short sounds: game effects, the footstep, animal voices and soundboard clips.

#include <functional>

#include "instruments.hpp"
#include "sound_gen.hpp"

namespace sound_gen {

namespace {

// A sound built sample by sample from the time in seconds.
Buffer shape(double seconds, const std::function<double(double)>& f) {
  Buffer out(samples(seconds));
  // Calls f once per sample in rising time order. The callers depend on this, because their
  // functions carry oscillator, filter and noise state from one sample to the next.
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(f(double(i) / RATE));
  fade_edges(out, 0.001, 0.01);
  return out;
}

// Falls to about 37% after 1/k seconds, so k = 9 gets there in 0.11 s.
double decay(double t, double k) {
  return std::exp(-t * k);
}

// A pitch glide: an oscillator whose frequency follows `hz(t)`, shaped by `env(t)`.
Buffer glide(double seconds, Wave wave, const std::function<double(double)>& hz,
             const std::function<double(double)>& env, double cutoff = 6000) {
  // The oscillator and filter are captured by reference, which works because shape renders the
  // whole buffer before this function returns.
  Osc osc{wave};
  Biquad lp(Biquad::LowPass, cutoff, 0.7);
  return shape(seconds, [&](double t) { return lp.process(osc.next(hz(t))) * env(t); });
}

// A voiced sound through two moving formants: the animal voices and laughs.
struct Vowel {
  // Centre frequencies (Hz) of the two band-pass filters.
  double f1, f2;
};
Buffer voiced(double seconds, Wave wave, const std::function<double(double)>& hz,
              const std::function<Vowel(double)>& vowel, const std::function<double(double)>& env,
              double breath = 0.0, uint64_t seed = 1) {
  // A pitched wave plus optional breath noise feeds both formant filters side by side; their sum,
  // with a little of the raw source, is then shaped by the envelope.
  Osc osc{wave};
  Noise noise(seed);
  Biquad f1(Biquad::BandPass, 500, 5), f2(Biquad::BandPass, 1500, 6);
  int n = 0;
  return shape(seconds, [&](double t) {
    // Retunes every 32 samples rather than at each one. The count starts at 0, so the first sample
    // already uses the caller's vowel and not the 500 and 1500 Hz set above.
    if (n++ % 32 == 0) {
      const Vowel v = vowel(t);
      f1.set(v.f1, 5);
      f2.set(v.f2, 6);
    }
    const double src = osc.next(hz(t)) + breath * noise.next();
    return (f1.process(src) * 1.6 + f2.process(src) * 1.1 + src * 0.08) * env(t);
  });
}

Vowel mix_vowel(Vowel a, Vowel b, double k) {
  // Clamping lets callers pass a time ratio that runs past 1: the boss sound reaches AH at 0.6 s
  // and holds it until 1.1 s.
  k = std::clamp(k, 0.0, 1.0);
  return {a.f1 + (b.f1 - a.f1) * k, a.f2 + (b.f2 - a.f2) * k};
}

// Halfway from EE to AH, mix_vowel gives {550, 1750}.
constexpr Vowel EE{300, 2300}, AH{800, 1200}, OO{350, 800}, OH{500, 900}, EH{550, 1800};

// Envelope rising in `a` seconds and falling to 0 at `len`.
double arc(double t, double a, double len) {
  // With a = 0.06 and len = 0.55 the level is 0.5 at 0.03 s, 1 at 0.06 s and 0.5 again at 0.305 s.
  // An attack of 0 skips this division, and the bounds below cover times past len and a len equal
  // to a.
  if (t < a) return t / a;
  return std::max(0.0, 1.0 - (t - a) / std::max(1e-6, len - a));
}

Buffer meow(double base, uint64_t seed) {
  // The pitch swells along half a sine, from base to 1.5 × base at 0.25 s and back at 0.5 s: 520
  // Hz peaks at 780 Hz. It then stays at base for the last 0.05 s.
  return voiced(
      0.55, Wave::Saw,
      [&](double t) { return base * (1.0 + 0.5 * std::sin(std::min(1.0, t / 0.5) * 3.14159)); },
      [](double t) {
        // Both branches meet at AH at 0.2 s, so the formants move without a jump.
        return t < 0.2 ? mix_vowel(EE, AH, t / 0.2) : mix_vowel(AH, OO, (t - 0.2) / 0.3);
      },
      [](double t) { return arc(t, 0.06, 0.55); }, 0.05, seed);
}

// Despite the name, parts are placed at their own start times (seconds) and may overlap; the total
// length is given separately and must leave room for the last tail.
Buffer concat(std::initializer_list<std::pair<double, Buffer>> parts, double seconds) {
  Buffer out(samples(seconds), 0.0f);
  for (const auto& [at, b] : parts) mix_into(out, b, samples(at));
  return out;
}

}  // namespace

std::vector<std::pair<std::string, Buffer>> render_effects() {
  std::vector<std::pair<std::string, Buffer>> out;
  // Takes the buffer by value and scales it to the peak, so gains inside an effect set only the
  // balance between its parts, while this argument sets the final level.
  auto add = [&](std::string path, Buffer b, double peak = 0.85) {
    normalize(b, peak);
    out.emplace_back(std::move(path), std::move(b));
  };
  const std::string sfx = "assets/audio_v2/sfx_";

  // --- game effects ---
  add(sfx + "coin.wav",
      concat({{0.0, pulse_lead(midi_hz(83), 0.06, Wave::Square, 9000)},
              {0.065, shape(0.3,
                            [o = Osc{Wave::Square}](double t) mutable {
                              // The lambda owns its oscillator, as there is no enclosing local to
                              // refer to; mutable lets the phase advance between samples.
                              return o.next(midi_hz(88)) * decay(t, 9.0) * 0.8;
                            })}},
             0.4),
      0.6);
  // The pitch triples from 260 to 780 Hz in 0.16 s and then holds. The 4 ms ramp softens the
  // start.
  add(sfx + "jump.wav",
      glide(
          0.24, Wave::Pulse25,
          [](double t) { return 260.0 * std::pow(3.0, std::min(1.0, t / 0.16)); },
          [](double t) { return decay(t, 9.0) * std::min(1.0, t / 0.004); }, 4500),
      0.6);
  {
    Noise noise(7);
    Biquad lp(Biquad::LowPass, 500, 0.7);
    double ph = 0;
    add(sfx + "land.wav", shape(0.2, [&](double t) {
          // Phase is summed in cycles, because multiplying a changing frequency by t would give
          // the wrong pitch. The thump drops from 135 Hz towards 45 Hz.
          ph += (45.0 + 90.0 * decay(t, 30.0)) / RATE;
          return std::sin(TAU * ph) * decay(t, 18.0) +
                 lp.process(noise.next()) * decay(t, 40.0) * 1.5;
        }));
  }
  add(sfx + "death0.wav",
      glide(
          0.75, Wave::Square,
          [](double t) {
            // Falls exponentially from 700 Hz to 154 Hz at 0.7 s, with a 9 Hz vibrato of 3%.
            return 700.0 * std::pow(0.22, t / 0.7) * (1.0 + 0.03 * std::sin(TAU * 9 * t));
          },
          [](double t) { return arc(t, 0.01, 0.75); }, 3000),
      0.6);
  {
    Buffer b(samples(0.9), 0.0f);
    const int notes[] = {67, 63, 60};
    // The notes start 0.2 s apart; the last is held longer and still has 0.1 s left in the buffer.
    for (int i = 0; i < 3; ++i) {
      mix_into(b, pulse_lead(midi_hz(notes[i]), i == 2 ? 0.4 : 0.16, Wave::Pulse25, 3000),
               samples(i * 0.2));
    }
    add(sfx + "death1.wav", b, 0.6);
  }
  {
    Biquad lp(Biquad::LowPass, 3000, 1.5);
    Osc saw{Wave::Saw};
    int n = 0;
    add(sfx + "death2.wav",
        shape(0.85,
              [&](double t) {
                // The cutoff closes from 3000 to 240 Hz while the pitch below falls from 520 to 78
                // Hz, so the sound darkens as it sinks.
                if (n++ % 32 == 0) lp.set(3000 * std::pow(0.08, t / 0.85), 2.0);
                return lp.process(saw.next(520.0 * std::pow(0.15, t / 0.85))) * arc(t, 0.02, 0.85);
              }),
        0.7);
  }
  add(sfx + "boss.wav",
      voiced(
          1.1, Wave::Saw,
          [](double t) {
            // A 7 Hz wobble of 15% rides on a pitch that climbs from 85 to 110.5 Hz in 0.4 s.
            return 85.0 * (1.0 + 0.15 * std::sin(TAU * 7 * t)) *
                   (1.0 + 0.3 * std::min(1.0, t / 0.4));
          },
          [](double t) { return mix_vowel(OH, AH, t / 0.6); },
          [](double t) { return arc(t, 0.25, 1.1); }, 0.5, 17),
      0.8);
  add(sfx + "buy.wav",
      concat({{0.0, bell(midi_hz(84), 0.1, 2.0, 1.5)},
              {0.09, bell(midi_hz(91), 0.3, 2.0, 1.5)},
              {0.0, marimba(midi_hz(72), 0.1)},
              {0.2, bell(midi_hz(96), 0.2, 3.5, 1.0)}},
             0.9),
      0.7);
  {
    Buffer b(samples(0.9), 0.0f);
    const int notes[] = {72, 76, 79, 84};
    // Starts are 70 ms apart, so the last note begins at 0.21 s and has about 0.7 s to ring.
    for (int i = 0; i < 4; ++i)
      mix_into(b, bell(midi_hz(notes[i]), 0.2, 2.0, 1.8), samples(i * 0.07));
    add(sfx + "checkpoint.wav", b, 0.7);
  }
  {
    Noise noise(23);
    Biquad bp(Biquad::BandPass, 500, 2.0);
    int n = 0;
    Buffer whoosh = shape(0.28, [&](double t) {
      // The noise band sweeps from 500 to 3500 Hz. The marimba note at 0.22 s enters before the
      // sweep ends at 0.28 s.
      if (n++ % 32 == 0) bp.set(500 * std::pow(7.0, t / 0.28), 2.0);
      return bp.process(noise.next()) * arc(t, 0.12, 0.28) * 2.5;
    });
    add(sfx + "equip.wav",
        concat({{0.0, whoosh},
                {0.22, marimba(midi_hz(79), 0.08)},
                {0.26, bell(midi_hz(91), 0.1, 2.0, 1.0)}},
               0.8),
        0.7);
  }
  add(sfx + "ruvu.wav", meow(520, 31), 0.8);
  {
    Osc saw{Wave::Saw};
    Noise noise(41);
    Biquad bp(Biquad::BandPass, 2200, 1.5);
    add(sfx + "saw.wav",
        shape(0.75,
              [&](double t) {
                const double ring = std::sin(TAU * 1800 * t);
                // The 1800 Hz ring moves the saw wave's gain between 0.2 and 1.0, which adds
                // metallic side tones.
                const double v = saw.next(115 + 10 * std::sin(TAU * 3 * t)) * (0.6 + 0.4 * ring) +
                                 0.4 * bp.process(noise.next());
                // A 32 Hz tremolo between 0.3 and 1.0 gives the buzz its teeth.
                return v * (0.65 + 0.35 * std::sin(TAU * 32 * t)) * arc(t, 0.05, 0.75);
              }),
        0.6);
  }
  {
    Noise noise(43);
    Biquad hp(Biquad::HighPass, 5000, 0.7);
    Buffer hit = shape(0.03, [&](double t) { return hp.process(noise.next()) * decay(t, 120.0); });
    add(sfx + "spike.wav",
        concat({{0.0, hit},
                {0.0, bell(midi_hz(93), 0.1, 1.41, 4.0)},
                {0.005, bell(midi_hz(100), 0.1, 2.76, 3.0)}},
               0.7),
        0.7);
  }
  {
    Buffer b(samples(1.0), 0.0f);
    const int notes[] = {84, 88, 91, 96, 100, 103};
    for (int i = 0; i < 6; ++i)
      mix_into(b, bell(midi_hz(notes[i]), 0.15, 3.0, 1.2), samples(i * 0.05), 0.8);
    add(sfx + "star.wav", b, 0.7);
  }
  {
    Noise noise(47);
    Biquad bp(Biquad::BandPass, 2500, 3.0);
    // Noise and filter are shared by reference, so the second click continues the noise stream
    // instead of repeating the first.
    auto click = [&]() {
      return shape(0.025, [&](double t) { return bp.process(noise.next()) * decay(t, 150.0) * 3; });
    };
    // The 14 Hz wobble starts at 25% of 180 Hz and dies away, like a released spring.
    Buffer twang = glide(
        0.35, Wave::Triangle,
        [](double t) { return 180.0 * (1.0 + 0.25 * decay(t, 6) * std::sin(TAU * 14 * t)); },
        [](double t) { return decay(t, 8.0); });
    add(sfx + "trap.wav",
        concat({{0.0, click()}, {0.06, click()}, {0.06, tom(90)}, {0.1, twang}}, 0.5), 0.75);
  }
  // Slides from 950 to 670 Hz over 0.07 s. The linear fall would reach 0 Hz at about 0.24 s, so a
  // longer sound needs a gentler slope.
  add(sfx + "ui.wav",
      glide(
          0.07, Wave::Sine, [](double t) { return 950.0 - 4000.0 * t; },
          [](double t) { return decay(t, 50.0) * std::min(1.0, t / 0.002); }),
      0.5);
  {
    Buffer b(samples(1.2), 0.0f);
    const int notes[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i)
      mix_into(b, pulse_lead(midi_hz(notes[i]), 0.09, Wave::Square, 4000), samples(i * 0.1), 0.6);
    // The closing chord starts together at 0.3 s, one step after the run. Four voices sound at
    // once, so each gets half the gain of a run note.
    for (int n : {72, 76, 79, 84})
      mix_into(b, pulse_lead(midi_hz(n), 0.45, Wave::Pulse25, 4000), samples(0.3), 0.3);
    mix_into(b, bell(midi_hz(96), 0.4), samples(0.3), 0.3);
    add(sfx + "win.wav", b, 0.7);
  }

  // --- footstep ---
  {
    Noise noise(53);
    Biquad lp(Biquad::LowPass, 1200, 0.8);
    double ph = 0;
    add("assets/sfx_v125/step.wav",
        shape(0.08,
              [&](double t) {
                ph += 95.0 / RATE;
                return lp.process(noise.next()) * decay(t, 70.0) +
                       0.5 * std::sin(TAU * ph) * decay(t, 60.0);
              }),
        0.5);
  }

  // --- animal voices ---
  const std::string voices = "assets/animal_voices/";
  {
    auto squeak = [](double t) { return 1500.0 + 500.0 * std::min(1.0, t / 0.08); };
    // Rendered once and placed twice; the second squeak starts 0.03 s after the first ends.
    Buffer one = voiced(
        0.1, Wave::Triangle, squeak, [](double) { return EE; },
        [](double t) { return arc(t, 0.01, 0.1); });
    add(voices + "bunny.wav", concat({{0.0, one}, {0.13, one}}, 0.3), 0.7);
  }
  add(voices + "panda.wav",
      voiced(
          0.5, Wave::Pulse25, [](double t) { return 150.0 - 30.0 * t; },
          [](double t) { return mix_vowel(OO, OH, t / 0.5); },
          [](double t) { return arc(t, 0.05, 0.5); }, 0.1, 61),
      0.8);
  {
    // The pitch rises from 650 to 1140 Hz within 0.14 s while the vowel opens.
    Buffer yip = voiced(
        0.14, Wave::Saw, [](double t) { return 650.0 + 3500.0 * t; },
        [](double t) { return mix_vowel(EH, AH, t / 0.14); },
        [](double t) { return arc(t, 0.01, 0.14); });
    add(voices + "fox.wav", concat({{0.0, yip}, {0.18, yip}}, 0.4), 0.75);
  }
  add(voices + "bear.wav",
      voiced(
          0.7, Wave::Saw, [](double t) { return 78.0 * (1.0 + 0.06 * std::sin(TAU * 23 * t)); },
          [](double t) { return mix_vowel(OH, AH, t / 0.7); },
          [](double t) { return arc(t, 0.12, 0.7); }, 0.6, 67),
      0.8);
  {
    Buffer quack = voiced(
        0.17, Wave::Saw, [](double t) { return 300.0 - 250.0 * t; },
        [](double) {
          // Constant formants: the quack changes only in pitch and in its 40 Hz flutter between
          // 0.4 and 1.0.
          return Vowel{950, 1600};
        },
        [](double t) { return arc(t, 0.01, 0.17) * (0.7 + 0.3 * std::sin(TAU * 40 * t)); }, 0.1,
        71);
    add(voices + "duck.wav", concat({{0.0, quack}, {0.22, quack}}, 0.45), 0.8);
  }
  add(voices + "penguin.wav",
      voiced(
          0.45, Wave::Pulse25,
          [](double t) { return 480.0 * (1.0 + 0.08 * std::sin(TAU * 18 * t)) + 200.0 * t; },
          [](double t) { return mix_vowel(AH, EH, t / 0.45); },
          [](double t) { return arc(t, 0.02, 0.45); }, 0.15, 73),
      0.75);
  {
    // The 32 Hz modulation takes the level down to 0, cutting the tone into separate pulses, about
    // four in the 0.14 s croak and seven in the 0.22 s one.
    auto croak = [](double len) {
      return voiced(
          len, Wave::Pulse12, [](double t) { return 190.0 - 60.0 * t; }, [](double) { return OH; },
          [len](double t) { return arc(t, 0.01, len) * (0.5 + 0.5 * std::sin(TAU * 32 * t)); });
    };
    add(voices + "frog.wav", concat({{0.0, croak(0.14)}, {0.2, croak(0.22)}}, 0.5), 0.8);
  }
  {
    Noise noise(79);
    Biquad bp(Biquad::BandPass, 700, 1.5);
    // The breath swells for 0.2 s and drops in 0.05 s; the grunt enters at 0.24 s, just before it
    // ends.
    Buffer inhale =
        shape(0.25, [&](double t) { return bp.process(noise.next()) * arc(t, 0.2, 0.25) * 0.8; });
    Buffer grunt = voiced(
        0.3, Wave::Pulse25, [](double t) { return 105.0 - 20.0 * t; }, [](double) { return OO; },
        [](double t) { return arc(t, 0.03, 0.3); }, 0.2, 83);
    add(voices + "koala.wav", concat({{0.0, inhale}, {0.24, grunt}}, 0.6), 0.75);
  }

  // --- soundboard ---
  const std::string board = "assets/soundboard/";
  {
    Buffer honk = voiced(
        0.22, Wave::Saw, [](double t) { return 410.0 * (1.0 + 0.02 * std::sin(TAU * 30 * t)); },
        [](double) {
          return Vowel{700, 1300};
        },
        [](double t) { return arc(t, 0.02, 0.22); }, 0.0, 89);
    add(board + "honk.wav", concat({{0.0, honk}, {0.3, honk}}, 0.6), 0.8);
  }
  add(board + "boing.wav",
      glide(
          0.9, Wave::Sine,
          [](double t) {
            // A wobble of up to 50% at 11 Hz fades while the centre climbs 120 Hz per second, from
            // 200 to 308 Hz at the end.
            return 200.0 * (1.0 + 0.5 * decay(t, 3.5) * std::sin(TAU * 11 * t)) + 120 * t;
          },
          [](double t) { return decay(t, 3.0) * std::min(1.0, t / 0.003); }),
      0.8);
  {
    Buffer b(samples(1.0), 0.0f);
    for (int i = 0; i < 5; ++i) {
      // Each syllable starts 25 Hz lower, from 420 down to 320 Hz, and has its own noise seed so
      // the breaths differ. At 0.1 s long and 0.16 s apart, they leave short gaps.
      const double base = 420.0 - i * 25.0;
      mix_into(b,
               voiced(
                   0.1, Wave::Saw, [base](double t) { return base + 600.0 * t; },
                   [](double t) { return mix_vowel(EH, AH, t / 0.1); },
                   [](double t) { return arc(t, 0.01, 0.1); }, 0.3, 97 + i),
               samples(i * 0.16));
    }
    add(board + "wkwk.wav", b, 0.8);
  }
  add(board + "ruvu.wav", meow(600, 101), 0.85);
  add(board + "badumtss.wav",
      concat({{0.0, tom(180)}, {0.18, tom(130)}, {0.42, kick(1.0)}, {0.42, crash(103, 1.0)}}, 1.3),
      0.8);
  {
    Noise noise(107);
    Osc buzz{Wave::Pulse25};
    Biquad lp(Biquad::LowPass, 600, 1.2);
    add(board + "prrt.wav",
        shape(0.65,
              [&](double t) {
                // Noise shakes the frequency at every sample, on top of a slow 5 Hz sway between
                // 60 and 110 Hz.
                const double f = 85.0 + 25.0 * std::sin(TAU * 5 * t) + 8.0 * noise.next();
                const double flutter = 0.55 + 0.45 * std::sin(TAU * 22 * t);
                return lp.process(buzz.next(f)) * flutter * arc(t, 0.03, 0.65);
              }),
        0.8);
  }
  {
    auto blast = [](double len) {
      Osc a{Wave::Saw}, b{Wave::Saw}, c{Wave::Saw};
      Biquad lp(Biquad::LowPass, 3500, 0.8);
      // Copying the oscillators and filter into the lambda keeps their state with it; each blast
      // starts from fresh ones.
      return shape(len, [=](double t) mutable {
        const double rise = 0.94 + 0.06 * std::min(1.0, t / 0.05);
        // A major triad on 440 Hz. The top note is 0.2% sharp, which makes the chord beat
        // slightly, and all three slide up from 94% of their pitch in 50 ms.
        const double v = a.next(440 * rise) + b.next(554.4 * rise) + c.next(659.3 * rise * 1.002);
        return lp.process(v / 3.0) * arc(t, 0.01, len);
      });
    };
    add(board + "airhorn.wav",
        concat({{0.0, blast(0.18)}, {0.24, blast(0.18)}, {0.5, blast(0.7)}}, 1.25), 0.85);
  }
  // The -1.57 offset starts the sweep at its lowest, 570 Hz; it peaks at 1030 Hz, and 1.25 Hz over
  // 1.6 s makes two full cycles, ending low again.
  add(board + "sirene.wav",
      glide(
          1.6, Wave::Triangle,
          [](double t) { return 800.0 + 230.0 * std::sin(TAU * 1.25 * t - 1.57); },
          [](double t) { return arc(t, 0.05, 1.6); }, 5000),
      0.7);
  return out;
}

}  // namespace sound_gen
