#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_stream.hpp"

namespace engine {

/// An Ogg Vorbis file kept compressed in memory and decoded while it plays (stb_vorbis).
class AudioStreamOggVorbis : public AudioStream {
 public:
  /// The stream of an Ogg Vorbis file's bytes; null with `error` set when they do not decode.
  static std::shared_ptr<AudioStreamOggVorbis> from_bytes(std::vector<uint8_t> bytes,
                                                          std::string* error = nullptr);

  std::unique_ptr<AudioDecoder> open() const override;
  int sample_rate() const override { return _rate; }
  int channels() const override { return _channels; }
  size_t frames() const override { return _frames; }

  /// Use from_bytes().
  AudioStreamOggVorbis(std::shared_ptr<const std::vector<uint8_t>> bytes, int channels, int rate,
                       size_t frames);

 private:
  std::shared_ptr<const std::vector<uint8_t>> _bytes;
  int _channels;
  int _rate;
  size_t _frames;
};

}  // namespace engine
