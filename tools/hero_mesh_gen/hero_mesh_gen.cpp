/*
 * Walks heroes() in order and emits three outputs per hero, the base model, the hero class model
 * and the eye atlas as a PNG, all held in memory so that writing them is left to the caller.
 */
#include "tools/hero_mesh_gen/hero_mesh_gen.hpp"

#include "engine/io/image.hpp"
#include "tools/hero_mesh_gen/baked_file.hpp"
#include "tools/hero_mesh_gen/eye_atlas.hpp"
#include "tools/hero_mesh_gen/hero_models.hpp"

namespace hero_gen {

std::vector<OutputFile> generate_outputs() {
  std::vector<OutputFile> out;
  for (const HeroDef& hero : heroes()) {
    for (FileKind kind : {FileKind::Base, FileKind::HeroClass}) {
      BakedFile file = build_hero_file(hero, kind);
      out.push_back({file.path, encode_baked_file(file)});
    }
    out.push_back({std::string("assets/cp21c_eyes/") + hero.atlas + ".png",
                   engine::encode_png(paint_eye_atlas(hero))});
  }
  return out;
}

}  // namespace hero_gen
