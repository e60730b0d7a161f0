#pragma once

#include <string>

#include "tools/hero_mesh_gen/hero_models.hpp"

namespace hero_gen {

/// The "pelmora-mesh-1" JSON text of a baked file (arrays as Base64 of little-endian 32-bit
/// values).
std::string encode_baked_file(const BakedFile& file);

}  // namespace hero_gen
