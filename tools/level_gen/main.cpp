// Writes the classic level index and the thirty level files under <root>/data.
#include <cstdio>
#include <string>

#include "engine/io/files.hpp"
#include "tools/level_gen/classic_levels.hpp"

// Takes exactly one argument, the repository root, and returns 2 for wrong usage or 1 when the
// folder or a file cannot be written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: level_gen <repository root>\n");
    return 2;
  }
  const std::string root = argv[1];
  const std::string levels = root + "/data/levels";
  if (!engine::make_dirs(levels)) {
    std::fprintf(stderr, "level_gen: cannot create %s\n", levels.c_str());
    return 1;
  }
  namespace lg = tumblo::levelgen;
  bool ok = engine::write_file(root + "/data/level_index.json",
                               lg::format_data_json(lg::make_level_index()));
  for (int i = 0; i < lg::CLASSIC_LEVEL_COUNT; ++i) {
    char name[32];
    // File names count from 1 while i counts from 0, so index 0 gives /01.json.
    std::snprintf(name, sizeof name, "/%02d.json", i + 1);
    // The write stands left of &&, so later files are still attempted after a failure.
    ok = engine::write_file(levels + name, lg::format_data_json(lg::make_classic_level(i))) && ok;
  }
  if (!ok) {
    std::fprintf(stderr, "level_gen: a write failed\n");
    return 1;
  }
  std::printf("level_gen: wrote %d levels to %s\n", lg::CLASSIC_LEVEL_COUNT, levels.c_str());
  return 0;
}
