// arena_backgrounds INDEX OUT_DIR STAMP: paints OUT_DIR/assets/arena/v129/<id>.jpg for every map
// of the index (rows with a safe id), then touches STAMP.

#include <cstdio>
#include <string>

#include "engine/io/json.hpp"
#include "src/arena/sim/arena_def.hpp"
#include "tools/arena_backgrounds/arena_backgrounds.hpp"
#include "tools/common/picture_writer.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: arena_backgrounds INDEX OUT_DIR STAMP\n");
    return 2;
  }
  auto index = engine::read_json(argv[1]);
  if (!index || !index->is_array()) {
    std::fprintf(stderr, "arena_backgrounds: unreadable index %s\n", argv[1]);
    return 1;
  }
  tumblo::tools::PictureWriter out("arena_backgrounds", argv[2]);
  for (const engine::Json& row : *index) {
    const std::string id = engine::str_of(row, "id");
    // The id becomes a file name: only the map ids the game accepts.
    if (!tumblo::sim::is_safe_map_id(id)) continue;
    const engine::Image img = tumblo::make_arena_background(id, engine::str_of(row, "mode"));
    if (!out.jpg("assets/arena/v129/" + id + ".jpg", img, tumblo::ARENA_BG_QUALITY)) return 1;
  }
  return out.finish(argv[3]);
}
