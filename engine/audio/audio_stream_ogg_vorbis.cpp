/*
 * Plays Ogg Vorbis data straight from its compressed bytes in memory, through stb_vorbis.
 * from_bytes opens the bytes once to check them and to read channels, rate and length, then drops
 * that handle. open makes a new handle for each playback, so decoders keep separate positions
 * while sharing one constant byte buffer.
 */
#include "engine/audio/audio_stream_ogg_vorbis.hpp"

#include <algorithm>
#include <climits>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

namespace {

struct VorbisCloser {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using VorbisHandle = std::unique_ptr<stb_vorbis, VorbisCloser>;

VorbisHandle open_vorbis(const std::vector<uint8_t>& bytes) {
  // stb_vorbis takes the length as an int, so a larger buffer is refused before the cast could cut
  // it short.
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return nullptr;
  int err = 0;
  return VorbisHandle(
      stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &err, nullptr));
}

class VorbisDecoder final : public AudioDecoder {
 public:
  VorbisDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes, VorbisHandle v)
      : _bytes(std::move(bytes)),
        _v(std::move(v)),
        _mono(stb_vorbis_get_info(_v.get()).channels == 1) {}

  // Asks for pieces of at most 4096 frames until `frames` are written or stb_vorbis yields nothing
  // more.
  size_t read(float* out, size_t frames) override {
    size_t done = 0;
    while (done < frames) {
      size_t want = std::min<size_t>(frames - done, 4096);
      float* dst = out + done * 2;
      // stb_vorbis fills channels the file lacks with silence: spread mono over both itself.
      int got = stb_vorbis_get_samples_float_interleaved(_v.get(), _mono ? 1 : 2, dst,
                                                         static_cast<int>(want * (_mono ? 1 : 2)));
      if (got <= 0) break;
      if (_mono) {
        // Runs backwards because the mono samples sit packed at the front of the same memory. With
        // 3 frames, sample 2 goes to slots 4 and 5 first; going forwards, sample 0 would overwrite
        // sample 1 before it was read.
        for (int i = got; i-- > 0;) dst[2 * i] = dst[2 * i + 1] = dst[i];
      }
      done += size_t(got);
    }
    return done;
  }

  bool seek(size_t frame) override {
    if (frame == 0) return stb_vorbis_seek_start(_v.get()) != 0;
    return stb_vorbis_seek(_v.get(), static_cast<unsigned>(std::min<size_t>(frame, UINT_MAX))) != 0;
  }

 private:
  // Declared before _v and so destroyed after it: the handle must close while its memory still
  // exists.
  std::shared_ptr<const std::vector<uint8_t>> _bytes;  // stb_vorbis reads from this memory
  VorbisHandle _v;
  bool _mono;
};

}  // namespace

AudioStreamOggVorbis::AudioStreamOggVorbis(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                           int channels, int rate, size_t frames)
    : _bytes(std::move(bytes)), _channels(channels), _rate(rate), _frames(frames) {}

std::shared_ptr<AudioStreamOggVorbis> AudioStreamOggVorbis::from_bytes(std::vector<uint8_t> bytes,
                                                                       std::string* error) {
  auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  VorbisHandle v = open_vorbis(*shared);
  if (!v) {
    if (error != nullptr) *error = "not an Ogg Vorbis file";
    return nullptr;
  }
  stb_vorbis_info info = stb_vorbis_get_info(v.get());
  if (info.channels < 1 || info.sample_rate == 0) {
    if (error != nullptr) *error = "bad Ogg Vorbis header";
    return nullptr;
  }
  size_t frames = stb_vorbis_stream_length_in_samples(v.get());
  if (error != nullptr) error->clear();
  // Sources with more than two channels report 2, matching the two channels the decoder requests.
  return std::make_shared<AudioStreamOggVorbis>(shared, info.channels == 1 ? 1 : 2,
                                                static_cast<int>(info.sample_rate), frames);
}

std::unique_ptr<AudioDecoder> AudioStreamOggVorbis::open() const {
  VorbisHandle v = open_vorbis(*_bytes);
  if (!v) return nullptr;
  return std::make_unique<VorbisDecoder>(_bytes, std::move(v));
}

}  // namespace engine
