// scenery_art OUT_DIR STAMP: writes OUT_DIR/assets/scenery/world_<n>.png for the five classic
// worlds, then touches STAMP.

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/io/files.hpp"
#include "engine/io/image.hpp"
#include "tools/scenery_art/scenery_art.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: scenery_art OUT_DIR STAMP\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "assets/scenery";
  std::filesystem::create_directories(dir);
  for (int w = 0; w < tumblo::SCENERY_WORLDS; ++w) {
    auto img = tumblo::make_scenery(w);
    const auto path = dir / ("world_" + std::to_string(w) + ".png");
    if (!img || !engine::save_png(path.string(), *img)) {
      std::fprintf(stderr, "scenery_art: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  return engine::write_file(argv[2], "ok\n") ? 0 : 1;
}
