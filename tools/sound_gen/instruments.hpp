#pragma once

// Note and drum voices. Each returns a mono buffer holding the whole sound, release included.

#include <cstdint>

#include "synth.hpp"

namespace sound_gen {

/// A plucked string (Karplus-Strong), bright and short.
Buffer pluck(double hz, double dur, uint64_t seed, double brightness = 0.5);
/// A struck bell or glockenspiel (two-operator FM).
Buffer bell(double hz, double dur, double ratio = 3.5, double index = 2.5);
/// A soft mallet (marimba-like FM with a quick decay).
Buffer marimba(double hz, double dur);
/// A chiptune-style pulse lead with delayed vibrato.
Buffer pulse_lead(double hz, double dur, Wave wave = Wave::Pulse25, double cutoff = 3500);
/// A breathy flute-like lead.
Buffer flute(double hz, double dur, uint64_t seed);
/// A round bass with a little bite.
Buffer bass(double hz, double dur, double cutoff = 900);
/// A soft sustained pad of three detuned saws.
Buffer pad(double hz, double dur);
/// A short chord stab voice.
Buffer stab(double hz, double dur);
/// A brassy saw voice with a filter swell (fanfares, the sad trombone).
Buffer brass(double hz, double dur, double vibrato = 0.0, double wah = 0.0);

/// Bass drum.
Buffer kick(double punch = 1.0);
/// Snare drum.
Buffer snare(uint64_t seed);
/// Hi-hat; `open` rings longer.
Buffer hat(uint64_t seed, bool open = false);
/// Hand clap.
Buffer clap(uint64_t seed);
/// Tom at a pitch in Hz.
Buffer tom(double hz);
/// Crash cymbal.
Buffer crash(uint64_t seed, double seconds = 1.2);

}  // namespace sound_gen
