// detail_textures OUT_DIR STAMP: writes OUT_DIR/assets/textures/detail_<material>.png for the
// platform materials and OUT_DIR/assets/gameplay/feedback_atlas.png, then touches STAMP.

#include <cstdio>
#include <string>

#include "tools/common/picture_writer.hpp"
#include "tools/detail_textures/detail_textures.hpp"

int main(int argc, char** argv) {
  // Exit status 2 marks a wrong call, apart from the 1 of a failed write.
  if (argc < 3) {
    std::fprintf(stderr, "usage: detail_textures OUT_DIR STAMP\n");
    return 2;
  }
  tumblo::tools::PictureWriter out("detail_textures", argv[1]);
  // The first failed picture ends the run with 1, before finish is reached, so STAMP is not
  // written.
  for (std::string_view m : tumblo::DETAIL_MATERIALS)
    if (!out.png("assets/textures/detail_" + std::string(m) + ".png",
                 tumblo::make_detail_texture(m)))
      return 1;
  if (!out.png("assets/gameplay/feedback_atlas.png", tumblo::make_feedback_atlas())) return 1;
  // Reached only once all pictures are saved.
  return out.finish(argv[2]);
}
