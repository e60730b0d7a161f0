// The game's music: eight-bar loops composed from a mood description (tempo, key, scale, chord
// progression, instruments, bass and drum styles) with a seeded melody, and two jingles.

#include <array>
#include <functional>
#include <map>

#include "instruments.hpp"
#include "sound_gen.hpp"

namespace sound_gen {

namespace {

enum class Scale { Major, Minor, HarmonicMinor, Mixolydian };
enum class Lead { Pulse, Square, Flute, Pluck, Bell, Marimba };
enum class Chords { Stab, Arp, Pad, PadArp };
enum class BassStyle { Bounce, Walk, Pulse, Half };
enum class Drums { Pop, Four, Half, Boss, Race, Shuffle };

struct Song {
  const char* name;
  double bpm;
  int root;  // MIDI note of the key's tonic near middle C
  Scale scale;
  std::array<int, 8> progression;  // scale degree (0-based) of each bar's chord
  Lead lead;
  Lead counter;  // doubles the melody an octave up on the second half; same as lead for none
  Chords chords;
  BassStyle bass;
  Drums drums;
  double swing;  // 0 straight, 0.33 full shuffle
  uint64_t seed;
};

// Rows are filled by position, in Song's field order. `name` is both the key render_music looks up
// and the name music_pieces lists, so adding a row here is enough to make a new loop renderable.
const Song SONGS[] = {
    {"menu",
     108,
     65,
     Scale::Major,
     {0, 5, 3, 4, 0, 5, 1, 4},
     Lead::Pluck,
     Lead::Bell,
     Chords::Stab,
     BassStyle::Bounce,
     Drums::Pop,
     0.12,
     11},
    {"world0",
     118,
     67,
     Scale::Major,
     {0, 3, 5, 4, 0, 3, 4, 0},
     Lead::Flute,
     Lead::Marimba,
     Chords::Arp,
     BassStyle::Bounce,
     Drums::Pop,
     0.0,
     21},
    {"world1",
     112,
     62,
     Scale::Mixolydian,
     {0, 6, 3, 0, 0, 6, 3, 4},
     Lead::Square,
     Lead::Marimba,
     Chords::Stab,
     BassStyle::Walk,
     Drums::Shuffle,
     0.2,
     31},
    {"world2",
     104,
     64,
     Scale::Major,
     {0, 2, 3, 4, 0, 2, 3, 4},
     Lead::Bell,
     Lead::Flute,
     Chords::PadArp,
     BassStyle::Half,
     Drums::Half,
     0.0,
     41},
    {"world3",
     128,
     69,
     Scale::Minor,
     {0, 5, 2, 6, 0, 5, 2, 6},
     Lead::Square,
     Lead::Pulse,
     Chords::Stab,
     BassStyle::Pulse,
     Drums::Four,
     0.0,
     51},
    {"world4",
     136,
     72,
     Scale::Major,
     {0, 4, 5, 3, 0, 4, 5, 3},
     Lead::Pluck,
     Lead::Bell,
     Chords::Arp,
     BassStyle::Bounce,
     Drums::Four,
     0.0,
     61},
    {"endless",
     142,
     71,
     Scale::Minor,
     {0, 5, 6, 0, 0, 5, 6, 4},
     Lead::Pulse,
     Lead::Pluck,
     Chords::Arp,
     BassStyle::Pulse,
     Drums::Four,
     0.0,
     71},
    {"race",
     156,
     64,
     Scale::Minor,
     {0, 6, 5, 6, 0, 6, 5, 4},
     Lead::Square,
     Lead::Pulse,
     Chords::Stab,
     BassStyle::Pulse,
     Drums::Race,
     0.0,
     81},
    {"coop",
     114,
     70,
     Scale::Major,
     {0, 5, 1, 4, 0, 5, 1, 4},
     Lead::Flute,
     Lead::Pluck,
     Chords::Stab,
     BassStyle::Walk,
     Drums::Shuffle,
     0.25,
     91},
    {"boss",
     146,
     60,
     Scale::HarmonicMinor,
     {0, 5, 3, 4, 0, 5, 3, 4},
     Lead::Square,
     Lead::Pulse,
     Chords::PadArp,
     BassStyle::Pulse,
     Drums::Boss,
     0.0,
     101},
};

// Semitone offsets of the seven degrees. The tables are static because callers get a reference; a
// value outside the enum falls back to major.
const std::array<int, 7>& scale_steps(Scale s) {
  static const std::array<int, 7> major = {0, 2, 4, 5, 7, 9, 11};
  static const std::array<int, 7> minor = {0, 2, 3, 5, 7, 8, 10};
  static const std::array<int, 7> harmonic = {0, 2, 3, 5, 7, 8, 11};
  static const std::array<int, 7> mixo = {0, 2, 4, 5, 7, 9, 10};
  switch (s) {
    case Scale::Major:
      return major;
    case Scale::Minor:
      return minor;
    case Scale::HarmonicMinor:
      return harmonic;
    case Scale::Mixolydian:
      return mixo;
  }
  return major;
}

// MIDI note of scale degree `deg` (any integer, octaves included) above `root`.
int degree_note(int root, Scale s, int deg) {
  // Division that rounds down, so `idx` stays within 0..6 for negative degrees. Degree -1 gives
  // oct -1 and idx 6, in major root + 11 - 12, the note just below the tonic; plain -1 / 7 would
  // give idx -1.
  const int oct = deg >= 0 ? deg / 7 : -((-deg + 6) / 7);
  const int idx = deg - oct * 7;
  return root + scale_steps(s)[idx] + 12 * oct;
}

// Mixes mono `src` into both channels from sample `at`. Centre pan gives each side 0.707 of
// `gain`; a pan of 0.45 gives about 0.42 left and 0.91 right.
void pan_add(Stereo& out, const Buffer& src, int at, double gain, double pan) {
  // Constant-power pan, pan in -1 (left) .. 1 (right).
  const double a = (pan + 1.0) * 0.25 * TAU / 2.0;
  mix_into(out.l, src, at, gain * std::cos(a));
  mix_into(out.r, src, at, gain * std::sin(a));
}

struct Note {
  double beat;  // start, in beats from the loop start
  double len;   // beats
  int degree;   // scale degree
};

// The melody: a two-bar motif, repeated over the next chords with its strong beats moved to
// chord tones, a second motif, and the first again ending on the tonic.
std::vector<Note> compose_melody(const Song& song) {
  // The draws run in a fixed order, so one seed gives one tune; adding or removing a draw can
  // change everything after it.
  engine::Rng rng(song.seed);
  // Rhythms of one bar in eighths, a negative length being a rest. Every cell must add up to 8, or
  // its notes no longer fit the bar: {3, 1, 2, -2} is 3 + 1 + 2 + 2. Each also has a note at
  // positions 0 and 4, so both strong beats sound.
  static const std::vector<std::vector<int>> cells = {
      {2, 1, 1, 2, 2},    {1, 1, 1, 1, 2, 2}, {3, 1, 2, -2},   {2, 2, 1, 1, 2},
      {1, 1, 2, 1, 1, 2}, {2, -1, 1, 2, 2},   {1, 1, 2, 2, 2}, {3, 1, 3, 1}};
  auto chord_tones = [&](int bar) {
    const int d = song.progression[bar % 8];
    return std::array<int, 3>{d, d + 2, d + 4};
  };
  auto nearest_chord_tone = [&](int bar, int from) {
    int best = from, best_dist = 99;
    for (int oct = -1; oct <= 2; ++oct) {
      for (int t : chord_tones(bar)) {
        const int cand = t + 7 * oct;
        // Limits the tune to degrees -1..11. Candidates come in rising order and the distance test
        // is strict, so a tie goes to the lower one: from 3 over a chord on 0, tones 2 and 4 are
        // equally near and 2 wins.
        if (cand < -1 || cand > 11) continue;
        const int dist = std::abs(cand - from);
        if (dist < best_dist) {
          best = cand;
          best_dist = dist;
        }
      }
    }
    return best;
  };
  auto make_motif = [&](int first_bar) {
    std::vector<Note> notes;
    int deg = nearest_chord_tone(first_bar, rng.randi_range(2, 6));
    for (int b = 0; b < 2; ++b) {
      const auto& cell = cells[rng.randi_range(0, static_cast<int>(cells.size()) - 1)];
      int pos = 0;
      for (int len : cell) {
        const bool rest = len < 0;
        len = std::abs(len);
        if (!rest) {
          // Positions 0 and 4 are beats one and three. There the line moves by up to two degrees
          // and snaps to the chord; elsewhere it walks, most often by a single degree, and may
          // touch notes outside the chord.
          if (pos % 4 == 0) {
            deg = nearest_chord_tone(first_bar + b, deg + rng.randi_range(-2, 2));
          } else {
            static const int steps[] = {-2, -1, -1, 1, 1, 2, 0};
            deg = std::clamp(deg + steps[rng.randi_range(0, 6)], 0, 10);
          }
          notes.push_back({b * 4.0 + pos * 0.5, len * 0.5, deg});
        }
        pos += len;
      }
    }
    return notes;
  };
  // Takes the motif by value, so `a` stays intact for later use. Only notes on the first and third
  // beats of a bar move; the others keep their degree, so the tune stays recognisable over new
  // chords.
  auto resnap = [&](std::vector<Note> motif, int first_bar) {
    for (Note& n : motif) {
      const int bar = first_bar + static_cast<int>(n.beat / 4.0);
      const double in_bar = std::fmod(n.beat, 4.0);
      if (std::fmod(in_bar, 2.0) < 1e-9) n.degree = nearest_chord_tone(bar, n.degree);
    }
    return motif;
  };
  std::vector<Note> out;
  auto place = [&](const std::vector<Note>& motif, int first_bar) {
    for (Note n : motif) {
      n.beat += first_bar * 4.0;
      out.push_back(n);
    }
  };
  const std::vector<Note> a = make_motif(0);
  place(a, 0);
  place(resnap(a, 2), 2);
  const std::vector<Note> b = make_motif(4);
  place(b, 4);
  // Bar 7 as the motif's first bar, bar 8 a cadence onto the tonic.
  std::vector<Note> ending;
  for (const Note& n : resnap(a, 6)) {
    if (n.beat < 4.0) ending.push_back(n);
  }
  const int last = ending.empty() ? 4 : ending.back().degree;
  ending.push_back({4.0, 1.0, std::clamp(last + (last > 7 ? -1 : 1), 0, 10)});
  ending.push_back({5.0, 1.0, nearest_chord_tone(7, last)});
  // Degree 7 is the tonic an octave up, used when the last chord is the tonic, as in world0. Menu
  // ends on chord 4, whose tones 6 and 8 lie equally near 7, so it takes 6 and leads back into the
  // loop.
  ending.push_back({6.0, 2.0, song.progression[7] == 0 ? 7 : nearest_chord_tone(7, 7)});
  place(ending, 6);
  return out;
}

// Only flute and pluck use `seed`. A new Lead needs a case here and in lead_gain, or it yields an
// empty buffer.
Buffer lead_voice(Lead lead, double hz, double dur, uint64_t seed) {
  switch (lead) {
    case Lead::Pulse:
      return pulse_lead(hz, dur, Wave::Pulse25, 3800);
    case Lead::Square:
      return pulse_lead(hz, dur, Wave::Square, 2600);
    case Lead::Flute:
      return flute(hz, dur, seed);
    case Lead::Pluck:
      return pluck(hz, dur, seed, 0.7);
    case Lead::Bell:
      return bell(hz, dur, 3.5, 2.0);
    case Lead::Marimba:
      return marimba(hz, dur);
  }
  return {};
}

double lead_gain(Lead lead) {
  switch (lead) {
    case Lead::Pulse:
      return 0.22;
    case Lead::Square:
      return 0.2;
    case Lead::Flute:
      return 0.38;
    case Lead::Pluck:
      return 0.62;
    case Lead::Bell:
      return 0.34;
    case Lead::Marimba:
      return 0.4;
  }
  return 0.3;
}

// Ping-pong echo of the lead, three eighths apart.
void add_echo(Stereo& out, const Buffer& lead, double beat_s) {
  // Taps fall 1.5, 3 and 4.5 beats late, on the right, left and right, at gains 0.32, 0.144 and
  // 0.065. `lead` must not be a channel of `out`, or later taps would echo earlier ones.
  const int delay = samples(beat_s * 1.5);
  double gain = 0.32;
  for (int tap = 1; tap <= 3; ++tap) {
    Buffer& side = (tap % 2) ? out.r : out.l;
    mix_into(side, lead, delay * tap, gain);
    gain *= 0.45;
  }
  mix_into(out.l, lead, 0, 0.8);
  mix_into(out.r, lead, 0, 0.8);
}

Stereo render_song(const Song& song) {
  const double beat_s = 60.0 / song.bpm;
  // Eight bars of four beats: at 108 bpm a beat is 0.556 s and the loop about 17.8 s. The extra
  // 2.5 s below catches releases and echoes that ring past the end until they are folded back.
  const int loop_len = samples(beat_s * 32.0);
  const int total = loop_len + samples(2.5);
  Stereo out{Buffer(total, 0.0f), Buffer(total, 0.0f)};
  Buffer lead_bus(total, 0.0f);
  // Swing delays the off-beat eighths.
  auto at = [&](double beat) {
    // Only a beat exactly on an odd eighth moves. Beat 0.5 gives whole 1 and frac 0 and comes late
    // by half of `swing` in beats, 33 ms for menu; beat 0.75 gives frac 0.5 and stays put. The
    // 1e-9 absorbs rounding.
    const double whole = std::floor(beat * 2.0 + 1e-9);
    const double frac = beat * 2.0 - whole;
    const bool off = static_cast<int>(whole) % 2 == 1 && frac < 1e-9;
    return samples((beat + (off ? song.swing * 0.5 : 0.0)) * beat_s);
  };
  uint64_t seed = song.seed * 1000;

  // Melody, with the counter voice an octave up in the second half.
  for (const Note& n : compose_melody(song)) {
    const double hz = midi_hz(degree_note(song.root, song.scale, n.degree));
    const double dur = n.len * beat_s * 0.92;
    mix_into(lead_bus, lead_voice(song.lead, hz, dur, ++seed), at(n.beat), lead_gain(song.lead));
    // The counter voice goes straight into the mix and not into lead_bus, so it gets no echo.
    if (n.beat >= 16.0 && song.counter != song.lead) {
      pan_add(out, lead_voice(song.counter, hz * 2.0, dur, ++seed), at(n.beat),
              lead_gain(song.counter) * 0.35, 0.45);
    }
  }
  add_echo(out, lead_bus, beat_s);

  // Chords and bass.
  for (int bar = 0; bar < 8; ++bar) {
    const int d = song.progression[bar];
    const double b0 = bar * 4.0;
    std::array<int, 3> chord = {degree_note(song.root - 12, song.scale, d),
                                degree_note(song.root - 12, song.scale, d + 2),
                                degree_note(song.root - 12, song.scale, d + 4)};
    // Lifts tones that lie too low by an octave, which inverts the chord. Menu's first chord is
    // 53, 57, 60 with a limit of 55, so it becomes 65, 57, 60; chord[0] is still the chord's root
    // but no longer its lowest tone.
    for (int& c : chord) {
      while (c < song.root - 10) c += 12;
    }
    if (song.chords == Chords::Stab) {
      for (int k = 0; k < 4; ++k) {
        for (int c : chord) {
          pan_add(out, stab(midi_hz(c), beat_s * 0.35), at(b0 + k + 0.5), 0.07, -0.35);
        }
      }
    }
    if (song.chords == Chords::Pad || song.chords == Chords::PadArp) {
      for (int c : chord) pan_add(out, pad(midi_hz(c), beat_s * 3.9), at(b0), 0.09, -0.4);
    }
    if (song.chords == Chords::Arp || song.chords == Chords::PadArp) {
      // Index 3 stands for the chord's root an octave up, since `chord` has only three tones.
      static const int order[] = {0, 1, 2, 1, 0, 1, 2, 3};
      for (int k = 0; k < 16; ++k) {
        const int idx = order[k % 8];
        const int note = idx == 3 ? chord[0] + 12 : chord[idx];
        pan_add(out, pluck(midi_hz(note + 12), beat_s * 0.22, ++seed, 0.4), at(b0 + k * 0.25), 0.11,
                0.5);
      }
    }
    const int r = degree_note(song.root - 24, song.scale, d);
    const int fifth = degree_note(song.root - 24, song.scale, d + 4);
    const int third = degree_note(song.root - 24, song.scale, d + 2);
    const int sixth = degree_note(song.root - 24, song.scale, d + 5);
    // `beat` counts from the start of the bar and goes through `at`, so off-beat bass notes swing
    // with the rest.
    auto bass_note = [&](int note, double beat, double len) {
      pan_add(out, bass(midi_hz(note), len * beat_s * 0.9), at(b0 + beat), 0.32, 0.0);
    };
    switch (song.bass) {
      case BassStyle::Bounce:
        for (int k = 0; k < 4; ++k) {
          bass_note(r, k, 0.5);
          bass_note(k % 2 ? fifth : r + 12, k + 0.5, 0.5);
        }
        break;
      case BassStyle::Walk:
        bass_note(r, 0, 1);
        bass_note(third, 1, 1);
        bass_note(fifth, 2, 1);
        bass_note(bar % 2 ? sixth : r + 12, 3, 1);
        break;
      case BassStyle::Pulse:
        for (int k = 0; k < 8; ++k) bass_note(k == 7 ? r + 12 : r, k * 0.5, 0.45);
        break;
      case BassStyle::Half:
        bass_note(r, 0, 2);
        bass_note(fifth, 2, 1.5);
        bass_note(r + 12, 3.5, 0.5);
        break;
    }
  }

  // Drums on sixteen steps a bar; the last bar ends in a fill.
  struct Pattern {
    // The strings are indexed 0..15, so each needs sixteen characters; 'x' is a hit and anything
    // else is silence.
    const char* kick;
    const char* snare;
    const char* hat;
    const char* open;
  };
  static const std::map<Drums, Pattern> patterns = {
      {Drums::Pop,
       {"x.....x.x.......", "....x.......x...", "x.x.x.x.x.x.x.x.", "................"}},
      {Drums::Four,
       {"x...x...x...x...", "....x.......x...", "x.x.x.x.x.x.x.x.", "..x...x...x...x."}},
      {Drums::Half,
       {"x.........x.....", "........x.......", "x...x...x...x...", "......x.......x."}},
      {Drums::Boss,
       {"x..x..x...x.x...", "....x.......x...", "x.xxx.xxx.xxx.xx", "................"}},
      {Drums::Race,
       {"x...x...x...x.x.", "....x.......x..x", "xxxxxxxxxxxxxxxx", "..x...x...x...x."}},
      {Drums::Shuffle,
       {"x.....x...x.....", "....x.......x...", "x..xx..xx..xx..x", "................"}},
  };
  const Pattern& p = patterns.at(song.drums);
  // The kick has no noise, so one render serves every hit; snares, claps and hats take a fresh
  // seed per hit, so their noise varies.
  const Buffer k = kick(song.drums == Drums::Boss ? 1.3 : 1.0);
  for (int bar = 0; bar < 8; ++bar) {
    for (int s = 0; s < 16; ++s) {
      const double beat = bar * 4.0 + s * 0.25;
      // The fill replaces the snare line for the last four sixteenths, while kick and hats play
      // on. Snares rise from gain 0.28 to 0.46; the Boss and Half styles instead go from a 160 Hz
      // tom on the left to a 110 Hz one on the right.
      const bool fill = bar == 7 && s >= 12;
      if (p.kick[s] == 'x') pan_add(out, k, at(beat), 0.7, 0.0);
      if (fill) {
        if (song.drums == Drums::Boss || song.drums == Drums::Half) {
          pan_add(out, tom(s < 14 ? 160.0 : 110.0), at(beat), 0.5, s < 14 ? -0.3 : 0.3);
        } else {
          pan_add(out, snare(++seed), at(beat), 0.28 + 0.06 * (s - 12), 0.05);
        }
      } else if (p.snare[s] == 'x') {
        if (song.drums == Drums::Four) {
          pan_add(out, clap(++seed), at(beat), 0.42, 0.05);
        }
        pan_add(out, snare(++seed), at(beat), 0.45, 0.05);
      }
      if (p.hat[s] == 'x') pan_add(out, hat(++seed), at(beat), s % 4 == 0 ? 0.16 : 0.1, 0.35);
      if (p.open[s] == 'x') pan_add(out, hat(++seed, true), at(beat), 0.09, 0.35);
    }
  }
  pan_add(out, crash(++seed, 1.6), 0, 0.16, -0.2);

  // Wrap the tail past the loop end onto its start, so the loop is seamless.
  for (Buffer* ch : {&out.l, &out.r}) {
    // Adds and does not overwrite, since the loop's opening notes already sound there. At the
    // fastest tempo in SONGS, 156 bpm, the loop still lasts about 12.3 s, far more than the 2.5 s
    // tail, so one pass folds it all.
    for (size_t i = loop_len; i < ch->size(); ++i) (*ch)[i - loop_len] += (*ch)[i];
    ch->resize(loop_len);
  }
  return out;
}

Stereo finish(Stereo s, double peak) {
  // One gain for both channels keeps the balance (and the loop seam) intact.
  for (Buffer* ch : {&s.l, &s.r}) soft_clip(*ch, 1.2);
  float m = 0;
  for (const Buffer* ch : {&s.l, &s.r}) {
    for (float v : *ch) m = std::max(m, std::abs(v));
  }
  // The maximum is taken after clipping, so the loudest sample lands on `peak`: a maximum of 0.5
  // with peak 0.8 scales by 1.6. A silent or empty buffer is left alone, which avoids dividing by
  // zero.
  if (m > 0) {
    for (Buffer* ch : {&s.l, &s.r}) {
      for (float& v : *ch) v = static_cast<float>(v * peak / m);
    }
  }
  return s;
}

Stereo render_victory() {
  const double beat = 60.0 / 140.0;
  Stereo out{Buffer(samples(3.6), 0.0f), Buffer(samples(3.6), 0.0f)};
  const int notes[] = {67, 72, 76, 79};
  for (int i = 0; i < 4; ++i) {
    const int at = samples(i * beat * 0.5);
    pan_add(out, brass(midi_hz(notes[i]), beat * 0.45), at, 0.3, -0.1);
    pan_add(out, bell(midi_hz(notes[i] + 12), 0.2), at, 0.18, 0.3);
    pan_add(out, snare(900 + i), at, 0.2, 0.0);
  }
  const int hit = samples(2.0 * beat);
  for (int n : {72, 76, 79, 84}) {
    pan_add(out, brass(midi_hz(n), beat * 3.0, 0.004), hit, 0.2, n % 2 ? -0.3 : 0.3);
  }
  for (int n : {84, 88, 91, 96}) {
    // Spreads the bells by pitch: 84, 88, 91 and 96 start 0, 48, 84 and 144 ms after the hit, an
    // upward ripple.
    pan_add(out, bell(midi_hz(n), 0.6), hit + samples((n - 84) * 0.012), 0.12, 0.4);
  }
  pan_add(out, bass(midi_hz(48), beat * 3.0), hit, 0.5, 0.0);
  pan_add(out, kick(1.1), hit, 0.9, 0.0);
  pan_add(out, crash(990, 2.0), hit, 0.3, 0.0);
  for (int i = 0; i < 6; ++i) {
    // A snare roll into the hit, in twelfths of a beat: it starts half a beat early and its sixth
    // stroke falls one twelfth before the chord.
    pan_add(out, snare(950 + i), hit - samples(beat * 0.5) + samples(i * beat / 12.0),
            0.12 + 0.03 * i, 0.0);
  }
  for (Buffer* ch : {&out.l, &out.r}) fade_edges(*ch, 0.001, 0.3);
  return out;
}

Stereo render_death() {
  Stereo out{Buffer(samples(3.4), 0.0f), Buffer(samples(3.4), 0.0f)};
  const int notes[] = {67, 66, 65};
  for (int i = 0; i < 3; ++i) {
    pan_add(out, brass(midi_hz(notes[i]), 0.42, 0.0, 0.4), samples(i * 0.5), 0.35, 0.0);
  }
  pan_add(out, brass(midi_hz(64), 1.5, 0.012, 0.8), samples(1.5), 0.38, 0.0);
  pan_add(out, bass(midi_hz(40), 1.4), samples(1.5), 0.4, 0.0);
  pan_add(out, tom(70.0), samples(1.5), 0.5, 0.0);
  pan_add(out, tom(55.0), samples(2.6), 0.35, 0.0);
  // A jingle's tail is not folded back as in render_song, so its last 0.4 s is faded to avoid an
  // abrupt cut.
  for (Buffer* ch : {&out.l, &out.r}) fade_edges(*ch, 0.001, 0.4);
  return out;
}

}  // namespace

std::vector<MusicPiece> music_pieces() {
  std::vector<MusicPiece> out;
  // True marks the looping songs, false the two jingles. main accepts only pieces listed here, so
  // these names must match those render_music compares.
  for (const Song& s : SONGS) out.push_back({s.name, true});
  out.push_back({"victory", false});
  out.push_back({"death", false});
  return out;
}

Stereo render_music(std::string_view name) {
  for (const Song& s : SONGS) {
    if (name == s.name) return finish(render_song(s), 0.8);
  }
  if (name == "victory") return finish(render_victory(), 0.8);
  if (name == "death") return finish(render_death(), 0.75);
  return {};
}

}  // namespace sound_gen
