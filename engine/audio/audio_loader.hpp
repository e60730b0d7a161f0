#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_stream.hpp"

namespace engine {

/// A stream from file bytes, by content: "OggS" gives an Ogg Vorbis stream, "RIFF" a decoded
/// WAV; null with `error` set otherwise.
std::shared_ptr<AudioStream> audio_stream_from_bytes(std::vector<uint8_t> bytes,
                                                     std::string* error = nullptr);

/// A stream from a file (any extension; the content decides); null when missing or undecodable.
std::shared_ptr<AudioStream> load_audio_file(const std::string& path, std::string* error = nullptr);

}  // namespace engine
