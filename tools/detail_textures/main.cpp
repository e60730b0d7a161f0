// detail_textures OUT_DIR STAMP: writes OUT_DIR/assets/textures/detail_<material>.png for the
// platform materials and OUT_DIR/assets/gameplay/feedback_atlas.png, then touches STAMP.

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/io/files.hpp"
#include "engine/io/image.hpp"
#include "tools/detail_textures/detail_textures.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: detail_textures OUT_DIR STAMP\n");
    return 2;
  }
  const std::filesystem::path out(argv[1]);
  std::filesystem::create_directories(out / "assets/textures");
  std::filesystem::create_directories(out / "assets/gameplay");
  for (std::string_view m : tumblo::DETAIL_MATERIALS) {
    auto path = out / "assets/textures" / ("detail_" + std::string(m) + ".png");
    if (!engine::save_png(path.string(), tumblo::make_detail_texture(m))) return 1;
  }
  if (!engine::save_png((out / "assets/gameplay/feedback_atlas.png").string(),
                        tumblo::make_feedback_atlas()))
    return 1;
  return engine::write_file(argv[2], "ok\n") ? 0 : 1;
}
