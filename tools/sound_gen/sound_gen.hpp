#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "synth.hpp"

namespace sound_gen {

/// Two channels of equal length.
struct Stereo {
  Buffer l, r;
};

/// The music pieces: loop tracks and the two jingles, by name ("menu", "world0", ..., "boss",
/// "victory", "death"); `loop` tells whether the piece repeats seamlessly.
struct MusicPiece {
  std::string name;
  bool loop;
};
/// Every music piece in generation order.
std::vector<MusicPiece> music_pieces();
/// Renders one music piece (empty channels for an unknown name).
Stereo render_music(std::string_view name);

/// Every short sound as (path below the asset root, mono samples).
std::vector<std::pair<std::string, Buffer>> render_effects();

}  // namespace sound_gen
