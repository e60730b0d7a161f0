/*
 * Compares encoded 16-bit PCM with complete expected files, byte by byte, for mono, stereo and no
 * samples at all.
 */
#include "engine/io/wav.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(WavEncode, HeaderAndSamplesLittleEndian) {
  struct Case {
    const char* what;
    std::vector<int16_t> samples;
    int channels, rate;
    std::string bytes;
  };
  // The explicit lengths keep the zero bytes in the strings. The RIFF size is 36 plus the data: 36
  // + 4 = 0x28. The byte rate is rate * channels * 2, so stereo gives 44100 * 4 = 176400 =
  // 0x2B110, stored lowest byte first.
  const Case cases[] = {
      {"mono",
       {1, -2},
       1,
       8000,
       std::string("RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0"
                   "data\x04\0\0\0\x01\0\xfe\xff",
                   48)},
      {"stereo",
       {0x1234, -32768},
       2,
       44100,
       std::string("RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0"
                   "data\x04\0\0\0\x34\x12\0\x80",
                   48)},
      {"empty", {}, 1, 22050,
       std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0"
                   "data\0\0\0\0",
                   44)},
  };
  for (const Case& c : cases) EXPECT_EQ(encode_wav(c.samples, c.channels, c.rate), c.bytes) << c.what;
}

}  // namespace
}  // namespace engine
