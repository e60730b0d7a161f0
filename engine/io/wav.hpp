#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

/// RIFF WAVE bytes (16-bit PCM, little-endian) of interleaved `samples` with `channels` channels
/// at `rate` Hz.
std::string encode_wav(std::span<const int16_t> samples, int channels, int rate);

}  // namespace engine
