#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The user data folder: TUMBLO_USER_DIR, else $XDG_DATA_HOME/tumblo, else ~/.local/share/tumblo.
/// Read from the environment on every call; the folder is not created.
std::string user_dir();
/// The packaged data root (holding data/): TUMBLO_DATA_DIR, else the source tree of this build.
std::string data_dir();
/// The generated asset root (holding assets/): TUMBLO_ASSET_DIR, else the build tree of this build.
std::string asset_dir();

/// `rel` inside the user data folder.
std::string user_path(std::string_view rel);
/// `rel` inside the packaged data root (e.g. "data/skins.json").
std::string data_path(std::string_view rel);
/// `rel` inside the generated asset root (e.g. "assets/soundboard/honk.wav").
std::string asset_path(std::string_view rel);

/// `a` and `b` joined with one "/" (either may be empty).
std::string join_path(std::string_view a, std::string_view b);

}  // namespace engine
