#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::test {

/// An Ogg Vorbis file of a sine tone (both channels equal when stereo).
std::vector<uint8_t> encode_ogg_sine(double hz, double seconds, double amplitude, int rate,
                                     int channels);

/// RMS of one channel (0 left, 1 right) of interleaved stereo over frames [from, to).
double channel_rms(const std::vector<float>& stereo, int channel, size_t from, size_t to);

/// Frequency in Hz of one channel from its rising zero crossings over frames [from, to).
double channel_frequency(const std::vector<float>& stereo, int channel, size_t from, size_t to,
                         int rate);

/// Largest absolute sample of both channels over frames [from, to).
double peak(const std::vector<float>& stereo, size_t from, size_t to);

}  // namespace engine::test
