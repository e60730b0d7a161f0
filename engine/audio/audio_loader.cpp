/*
 * Picks a decoder from the first four bytes of the data, so a file's extension plays no part.
 */
#include "engine/audio/audio_loader.hpp"

#include <cstring>

#include "engine/audio/audio_stream_ogg_vorbis.hpp"
#include "engine/audio/audio_stream_pcm.hpp"
#include "engine/io/files.hpp"

namespace engine {

std::shared_ptr<AudioStream> audio_stream_from_bytes(std::vector<uint8_t> bytes,
                                                     std::string* error) {
  // The size check keeps memcmp inside the data; shorter or empty input ends as an unknown format.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    return AudioStreamOggVorbis::from_bytes(std::move(bytes), error);
  }
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
    return decode_wav(bytes, error);
  }
  if (error != nullptr) *error = "unknown audio format";
  return nullptr;
}

std::shared_ptr<AudioStream> load_audio_file(const std::string& path, std::string* error) {
  std::optional<std::string> text = read_file(path);
  if (!text) {
    if (error != nullptr) *error = "cannot read " + path;
    return nullptr;
  }
  // read_file hands the content over as a string, so it is copied into the byte vector that
  // audio_stream_from_bytes takes.
  std::vector<uint8_t> bytes(text->begin(), text->end());
  return audio_stream_from_bytes(std::move(bytes), error);
}

}  // namespace engine
