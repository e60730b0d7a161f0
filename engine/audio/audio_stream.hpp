#pragma once

#include <cstddef>
#include <memory>

namespace engine {

/// One playback of a stream: produces interleaved stereo float frames at the stream's rate.
class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;
  /// Writes up to `frames` stereo frames (2 floats each) to `out`; fewer only at the end.
  virtual size_t read(float* out, size_t frames) = 0;
  /// Moves to `frame` (clamped to the length); false when the stream cannot seek.
  virtual bool seek(size_t frame) = 0;
};

/// Sound data that players can play; shared between players, each playback decodes on its own.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  /// A new decoder at the start of the sound (null when the data cannot be decoded).
  virtual std::unique_ptr<AudioDecoder> open() const = 0;
  /// Frames per second.
  virtual int sample_rate() const = 0;
  /// Channels in the source data (1 or 2; playback is always stereo).
  virtual int channels() const = 0;
  /// Length in frames (0 when unknown).
  virtual size_t frames() const = 0;
  /// Length in seconds.
  double length() const { return sample_rate() > 0 ? double(frames()) / sample_rate() : 0.0; }
  /// True when playback starts over at the end instead of finishing.
  bool loop() const { return _loop; }
  /// Sets looping (read by playbacks as they reach the end).
  void set_loop(bool on) { _loop = on; }

 private:
  bool _loop = false;
};

}  // namespace engine
