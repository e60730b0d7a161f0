/*
 * Assembles small WAV files byte by byte and checks what the decoder accepts, what it refuses and
 * which sample values come out. A WavSpec describes the header, make_wav() joins it with raw
 * sample bytes, and the result goes to decode_wav() or to the loader that chooses a decoder by
 * content. The last test feeds the engine's own encoder output back through the decoder.
 */
#include "engine/audio/audio_stream_pcm.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/audio_loader.hpp"
#include "engine/io/wav.hpp"

namespace engine {
namespace {

// The defaults describe plain 16-bit mono PCM. The case tables fill this by position, so the field
// order matters: {1, 2} means format 1 with 2 channels.
struct WavSpec {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  bool extensible = false;
  bool odd_chunk_first = false;  // an odd-sized chunk (padded) before "data"
  bool open_data_size = false;   // data size written as 0xFFFFFFFF
};

// WAV numbers are little-endian, low byte first: 0x1234 is stored as 34 12.
void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void tag(std::vector<uint8_t>& v, const char* t) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(t[i]));
}

std::vector<uint8_t> make_wav(const WavSpec& s, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> v;
  tag(v, "RIFF");
  // Placeholder for the RIFF size, which is filled in once the total length is known.
  put32(v, 0);
  tag(v, "WAVE");
  tag(v, "fmt ");
  // The extensible form is 40 bytes: the basic 16, a 2-byte extension size and the 22 bytes it
  // announces.
  put32(v, s.extensible ? 40 : 16);
  put16(v, s.extensible ? 0xFFFE : s.format);
  put16(v, s.channels);
  put32(v, s.rate);
  put32(v, s.rate * s.channels * s.bits / 8);
  put16(v, uint16_t(s.channels * s.bits / 8));
  put16(v, s.bits);
  if (s.extensible) {
    put16(v, 22);
    put16(v, s.bits);
    put32(v, 0);
    // In the extensible form the real format code opens a 16-byte identifier; the 14 zeros after
    // it fill the rest.
    put16(v, s.format);
    for (int i = 0; i < 14; ++i) v.push_back(0);
  }
  if (s.odd_chunk_first) {
    tag(v, "LIST");
    // The size says 3, without the pad byte that follows. A reader that skips only 3 bytes would
    // look for the next tag one byte too early.
    put32(v, 3);
    v.insert(v.end(), {'a', 'b', 'c', 0});
  }
  tag(v, "data");
  put32(v, s.open_data_size ? 0xFFFFFFFFu : uint32_t(data.size()));
  v.insert(v.end(), data.begin(), data.end());
  // The RIFF size leaves out its own tag and size field, which take 8 bytes.
  uint32_t riff = uint32_t(v.size() - 8);
  std::memcpy(v.data() + 4, &riff, 4);
  return v;
}

std::vector<uint8_t> pcm16(const std::vector<int16_t>& s) {
  std::vector<uint8_t> v;
  for (int16_t x : s) put16(v, uint16_t(x));
  return v;
}

TEST(WavDecode, AcceptedLayouts) {
  struct Case {
    const char* name;
    WavSpec spec;
    std::vector<uint8_t> data;
    int channels;
    size_t frames;
    std::vector<float> first;  // first decoded samples (interleaved source order)
  };
  // 16-bit samples are divided by 32768, so 16384 gives 0.5. 8-bit samples are unsigned around
  // 128, so 192 gives (192 - 128) / 128 = 0.5 and 0 gives -1. In the last row, three samples fill
  // one stereo frame and half of another, so one frame remains.
  const Case cases[] = {
      {"16-bit mono", {}, pcm16({0, 16384, -32768, 32767}), 1, 4, {0.0f, 0.5f, -1.0f}},
      {"16-bit stereo", {1, 2}, pcm16({16384, -16384, 0, 8192}), 2, 2, {0.5f, -0.5f, 0.0f, 0.25f}},
      {"8-bit mono", {1, 1, 8000, 8}, {128, 192, 0, 255}, 1, 4, {0.0f, 0.5f, -1.0f}},
      {"8-bit stereo", {1, 2, 8000, 8}, {128, 64, 255, 128}, 2, 2, {0.0f, -0.5f}},
      {"extensible", {1, 1, 22050, 16, true}, pcm16({16384, 0}), 1, 2, {0.5f, 0.0f}},
      {"padded odd chunk", {1, 1, 22050, 16, false, true}, pcm16({-16384}), 1, 1, {-0.5f}},
      {"open data size",
       {1, 1, 22050, 16, false, false, true},
       pcm16({16384, 16384}),
       1,
       2,
       {0.5f, 0.5f}},
      {"partial last frame dropped", {1, 2}, pcm16({16384, 16384, 16384}), 2, 1, {0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    std::string err;
    auto s = decode_wav(make_wav(c.spec, c.data), &err);
    ASSERT_NE(s, nullptr) << c.name << ": " << err;
    EXPECT_EQ(s->channels(), c.channels) << c.name;
    EXPECT_EQ(s->frames(), c.frames) << c.name;
    EXPECT_EQ(s->sample_rate(), int(c.spec.rate)) << c.name;
    // The expected list may be shorter than the decoded data; only its entries are compared.
    for (size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_NEAR(s->samples()[i], c.first[i], 1e-3) << c.name << " sample " << i;
    }
  }
}

TEST(WavDecode, RefusedData) {
  auto good = make_wav({}, pcm16({1, 2}));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // 12 bytes of RIFF header, 8 of chunk header and 16 of format data make 36, so the cut falls
  // just before the "data" tag.
  std::vector<uint8_t> no_data(good.begin(), good.begin() + 36);
  // Keeps 4 of the 16 bytes that the format chunk announces.
  std::vector<uint8_t> short_fmt(good.begin(), good.begin() + 24);
  std::vector<uint8_t> not_wave = good;
  std::memcpy(not_wave.data() + 8, "AVI ", 4);
  // Bytes 16 to 19 hold the format chunk's size. The values written below read as 0x7FFFFFFF, low
  // byte first.
  std::vector<uint8_t> huge_chunk = make_wav({}, {});
  // A first chunk that claims more than the file holds: never read past the end.
  huge_chunk[16] = 0xFF;
  huge_chunk[17] = 0xFF;
  huge_chunk[18] = 0xFF;
  huge_chunk[19] = 0x7F;
  const Case cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"not WAVE", not_wave},
      {"float samples", make_wav({3, 1, 22050, 32}, {0, 0, 0, 0})},
      {"24-bit", make_wav({1, 1, 22050, 24}, {0, 0, 0})},
      {"3 channels", make_wav({1, 3, 22050, 16}, pcm16({0, 0, 0}))},
      {"zero rate", make_wav({1, 1, 0, 16}, pcm16({0}))},
      {"no data chunk", no_data},
      {"truncated fmt", short_fmt},
      {"oversized chunk", huge_chunk},
  };
  for (const Case& c : cases) {
    // A new string for each case, so a message left by an earlier case cannot satisfy the check.
    std::string err;
    EXPECT_EQ(decode_wav(c.bytes, &err), nullptr) << c.name;
    EXPECT_FALSE(err.empty()) << c.name;
  }
}

TEST(WavDecode, LoaderPicksTheFormatByContent) {
  auto wav = make_wav({}, pcm16({100, 200}));
  std::string err;
  auto s = audio_stream_from_bytes(wav, &err);
  ASSERT_NE(s, nullptr) << err;
  EXPECT_EQ(s->frames(), 2u);
  // These bytes start neither a RIFF nor an Ogg file, so no decoder is chosen.
  EXPECT_EQ(audio_stream_from_bytes({'I', 'D', '3', 4}, &err), nullptr);
  EXPECT_EQ(err, "unknown audio format");
  EXPECT_EQ(load_audio_file("/nonexistent/sound.wav", &err), nullptr);
}

TEST(WavDecode, ReadsWhatTheEncoderWrites) {
  // Six samples make six mono or three whole stereo frames, so nothing is dropped in either pass.
  // The list includes both ends of the 16-bit range.
  const std::vector<int16_t> samples = {0, 16384, -16384, 32767, -32768, 1};
  for (int channels : {1, 2}) {
    const std::string bytes = encode_wav(samples, channels, 22050);
    std::string err;
    // The span only views the encoder's string as bytes, so that string has to stay alive during
    // the call.
    auto s = decode_wav(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                        &err);
    ASSERT_NE(s, nullptr) << err;
    EXPECT_EQ(s->channels(), channels);
    EXPECT_EQ(s->sample_rate(), 22050);
    ASSERT_EQ(s->samples().size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
      EXPECT_NEAR(s->samples()[i], samples[i] / 32768.0, 1e-4) << channels << " " << i;
  }
}

}  // namespace
}  // namespace engine
