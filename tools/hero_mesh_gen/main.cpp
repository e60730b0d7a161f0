// Writes the baked hero meshes and their eye atlases into a build tree:
//   hero_mesh_gen <build root> <stamp file>
#include <cstdio>
#include <string>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "tools/hero_mesh_gen/hero_mesh_gen.hpp"
#include "tools/hero_mesh_gen/kitty_assets.hpp"

// Exits with 2 on missing arguments, 1 at the first failed write and 0 on success. Files written
// before a failure stay in place.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: hero_mesh_gen <build root> <stamp file>\n");
    return 2;
  }
  const std::string root = argv[1];
  std::vector<hero_gen::OutputFile> outputs = hero_gen::generate_outputs();
  // The range-for keeps the temporary vector alive for the whole loop, so moving out of its
  // elements is valid.
  for (hero_gen::OutputFile& f : hero_gen::kitty_outputs()) outputs.push_back(std::move(f));
  for (const hero_gen::OutputFile& f : outputs) {
    std::string path = engine::join_path(root, f.path);
    if (!engine::make_dirs(engine::parent_path(path)) ||
        !engine::write_file_atomic(path, f.bytes)) {
      std::fprintf(stderr, "hero_mesh_gen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  // Written last, so a failed run leaves the stamp untouched.
  if (!engine::write_file(argv[2], "ok\n")) {
    std::fprintf(stderr, "hero_mesh_gen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
