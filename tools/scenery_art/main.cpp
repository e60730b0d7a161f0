// scenery_art OUT_DIR STAMP: writes OUT_DIR/assets/scenery/world_<n>.png for the five classic
// worlds, then touches STAMP.

#include <cstdio>
#include <string>

#include "tools/common/picture_writer.hpp"
#include "tools/scenery_art/scenery_art.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: scenery_art OUT_DIR STAMP\n");
    return 2;
  }
  tumblo::tools::PictureWriter out("scenery_art", argv[1]);
  for (int w = 0; w < tumblo::SCENERY_WORLDS; ++w)
    if (!out.png("assets/scenery/world_" + std::to_string(w) + ".png", tumblo::make_scenery(w)))
      return 1;
  return out.finish(argv[2]);
}
