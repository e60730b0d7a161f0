#pragma once

#include <vector>

#include "engine/io/image.hpp"
#include "tools/hero_mesh_gen/hero_mesh_gen.hpp"
#include "tools/hero_mesh_gen/hero_models.hpp"

namespace hero_gen {

/// The kitty mesh library: nine parts in the head frame, named by the face's part enumeration.
BakedFile build_kitty_geometry();
/// The 4 × 4 expression atlas: three eye sets of four states, three mouths and the tabby marks.
engine::Image paint_kitty_expressions();
/// The 4 × 4 coat atlas: one tile per classic cat 2-16.
engine::Image paint_kitty_coats();
/// The three kitty assets under "assets/legacy_kitty/", equal on every run.
std::vector<OutputFile> kitty_outputs();

}  // namespace hero_gen
