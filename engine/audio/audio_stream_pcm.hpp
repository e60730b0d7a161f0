#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_stream.hpp"

namespace engine {

/// Sound held in memory as float samples: generated buffers and decoded WAV files.
class AudioStreamPCM : public AudioStream {
 public:
  /// A stream of interleaved `samples` (-1..1) with 1 or 2 `channels` at `sample_rate` Hz.
  AudioStreamPCM(std::vector<float> samples, int channels, int sample_rate);

  std::unique_ptr<AudioDecoder> open() const override;
  int sample_rate() const override { return _rate; }
  int channels() const override { return _channels; }
  size_t frames() const override { return _samples->size() / size_t(_channels); }
  /// The interleaved samples.
  const std::vector<float>& samples() const { return *_samples; }

 private:
  std::shared_ptr<const std::vector<float>> _samples;
  int _channels;
  int _rate;
};

/// Decodes a RIFF WAVE file held in memory (PCM, 8-bit unsigned or 16-bit signed, mono or
/// stereo); null with `error` set when the data is not such a file.
std::shared_ptr<AudioStreamPCM> decode_wav(std::span<const uint8_t> bytes,
                                           std::string* error = nullptr);

/// A mono sine tone of `seconds` at `hz` with peak `amplitude` (0..1), for tests and tools.
std::shared_ptr<AudioStreamPCM> make_sine(double hz, double seconds, double amplitude = 0.5,
                                          int sample_rate = 48000);

}  // namespace engine
