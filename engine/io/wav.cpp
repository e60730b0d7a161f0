/*
 * Builds a whole WAV file in memory: a 44-byte header, then the samples, with put writing each
 * number low byte first.
 */
#include "engine/io/wav.hpp"

namespace engine {

namespace {

void put(std::string& out, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 255));
}

}  // namespace

std::string encode_wav(std::span<const int16_t> samples, int channels, int rate) {
  const auto data = static_cast<uint32_t>(samples.size() * 2);
  const auto frame = static_cast<uint32_t>(channels * 2);
  std::string out;
  out.reserve(44 + data);
  out += "RIFF";
  // Bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data chunk header,
  // then the samples.
  put(out, 36 + data, 4);
  out += "WAVEfmt ";
  put(out, 16, 4);
  put(out, 1, 2);  // PCM
  put(out, static_cast<uint32_t>(channels), 2);
  put(out, static_cast<uint32_t>(rate), 4);
  put(out, static_cast<uint32_t>(rate) * frame, 4);
  put(out, frame, 2);
  put(out, 16, 2);
  out += "data";
  put(out, data, 4);
  for (int16_t v : samples) put(out, static_cast<uint16_t>(v), 2);
  return out;
}

}  // namespace engine
