/*
 * Holds sound as float samples and plays it by copying them out. decode_wav and make_sine both end
 * by building an AudioStreamPCM, whose samples are constant from then on and shared with the
 * decoders that open makes; a decoder adds only its own position. WAV decoding first walks the
 * chunks to find the format and the data, then checks the format, and only then converts.
 */
#include "engine/audio/audio_stream_pcm.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

class PcmDecoder final : public AudioDecoder {
 public:
  PcmDecoder(std::shared_ptr<const std::vector<float>> samples, int channels)
      : _samples(std::move(samples)), _channels(channels) {}

  size_t read(float* out, size_t frames) override {
    size_t total = _samples->size() / size_t(_channels);
    // The inner min keeps the subtraction from wrapping below zero. With 100 frames in total, _pos
    // at 90 and 64 requested, n is 10; the next call gives 0.
    size_t n = std::min(frames, total - std::min(_pos, total));
    const float* src = _samples->data() + _pos * size_t(_channels);
    if (_channels == 2) {
      std::copy(src, src + n * 2, out);
    } else {
      for (size_t i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = src[i];
    }
    _pos += n;
    return n;
  }

  bool seek(size_t frame) override {
    // A position past the end is held at the end, so the next read returns 0 frames.
    _pos = std::min(frame, _samples->size() / size_t(_channels));
    return true;
  }

 private:
  std::shared_ptr<const std::vector<float>> _samples;
  int _channels;
  size_t _pos = 0;
};

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

std::shared_ptr<AudioStreamPCM> fail(std::string* error, const char* why) {
  if (error != nullptr) *error = why;
  return nullptr;
}

}  // namespace

// A channel count other than 2 is taken as mono, and a rate of 0 or less becomes 48000, so later
// divisions by either are valid.
AudioStreamPCM::AudioStreamPCM(std::vector<float> samples, int channels, int sample_rate)
    : _channels(channels == 2 ? 2 : 1), _rate(sample_rate > 0 ? sample_rate : 48000) {
  // Drops a last sample that has no partner: 7 stereo samples become 6, or 3 whole frames.
  samples.resize(samples.size() - samples.size() % size_t(_channels));
  _samples = std::make_shared<const std::vector<float>>(std::move(samples));
}

std::unique_ptr<AudioDecoder> AudioStreamPCM::open() const {
  return std::make_unique<PcmDecoder>(_samples, _channels);
}

std::shared_ptr<AudioStreamPCM> decode_wav(std::span<const uint8_t> bytes, std::string* error) {
  const size_t size = bytes.size();
  const uint8_t* d = bytes.data();
  // The size test comes first because the tags are read from bytes 0 to 11.
  if (size < 12 || std::string_view(reinterpret_cast<const char*>(d), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<const char*>(d + 8), 4) != "WAVE") {
    return fail(error, "not a RIFF WAVE file");
  }
  bool have_fmt = false;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  const uint8_t* data = nullptr;
  size_t data_size = 0;
  size_t pos = 12;
  // A chunk is a 4-byte id, a 4-byte little-endian length and the body. Needing 8 bytes here also
  // keeps `size - body` from wrapping below zero.
  while (pos + 8 <= size) {
    std::string_view id(reinterpret_cast<const char*>(d + pos), 4);
    size_t len = le32(d + pos + 4);
    size_t body = pos + 8;
    size_t avail = size - body;
    if (id == "fmt ") {
      if (len < 16 || avail < 16) return fail(error, "short fmt chunk");
      uint16_t format = le16(d + body);
      channels = le16(d + body + 2);
      rate = int(le32(d + body + 4));
      bits = le16(d + body + 14);
      if (format == 0xFFFE) {
        // WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes hold the real format tag.
        if (len < 40 || avail < 40) return fail(error, "short extensible fmt chunk");
        format = le16(d + body + 24);
      }
      if (format != 1) return fail(error, "only PCM WAV data is supported");
      have_fmt = true;
    } else if (id == "data") {
      data = d + body;
      // Streaming writers leave the size open (0 or ~0): take what the file holds.
      data_size = std::min(len, avail);
      // The walk ends at the first data chunk, so a fmt chunk must come before it or decoding
      // fails with "no fmt chunk".
      break;
    }
    // Checked before moving on, so `pos` cannot jump far past the end on a false length.
    if (len > avail) break;
    // Chunk bodies are padded to an even size: a 5-byte body at offset 20 puts the next chunk at
    // 26.
    pos = body + len + (len & 1);
  }
  if (!have_fmt) return fail(error, "no fmt chunk");
  if (data == nullptr) return fail(error, "no data chunk");
  if (channels != 1 && channels != 2) return fail(error, "only mono and stereo WAV are supported");
  if (bits != 8 && bits != 16) return fail(error, "only 8-bit and 16-bit WAV are supported");
  if (rate <= 0 || rate > 384000) return fail(error, "bad sample rate");

  size_t bytes_per_sample = size_t(bits / 8);
  size_t count = data_size / bytes_per_sample;
  // Leaves out a half frame at the end of stereo data.
  count -= count % size_t(channels);
  std::vector<float> samples(count);
  for (size_t i = 0; i < count; ++i) {
    if (bits == 8) {
      // 8-bit samples are unsigned around 128: 0 becomes -1.0, 128 becomes 0.0 and 255 about
      // 0.992.
      samples[i] = (float(data[i]) - 128.0f) / 128.0f;
    } else {
      // The cast brings back the sign: bytes 00 80 read as 0x8000, become -32768 and give -1.0.
      auto v = static_cast<int16_t>(le16(data + 2 * i));
      samples[i] = float(v) / 32768.0f;
    }
  }
  if (error != nullptr) error->clear();
  return std::make_shared<AudioStreamPCM>(std::move(samples), channels, rate);
}

std::shared_ptr<AudioStreamPCM> make_sine(double hz, double seconds, double amplitude,
                                          int sample_rate) {
  auto n = static_cast<size_t>(std::max(0.0, seconds) * sample_rate);
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    // The phase comes from the index rather than a running sum, so rounding errors do not build up
    // over a long tone.
    s[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / sample_rate));
  }
  return std::make_shared<AudioStreamPCM>(std::move(s), 1, sample_rate);
}

}  // namespace engine
