// world_kits OUT_DIR WORLD STAMP: writes OUT_DIR/assets/worlds/worldNN/ (pictures, then kit.json)
// for one world, then touches STAMP.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/io/files.hpp"
#include "tools/world_kits/world_kits.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: world_kits OUT_DIR WORLD STAMP\n");
    return 2;
  }
  const int world = std::atoi(argv[2]);
  if (world < 1 || world > 30) {
    std::fprintf(stderr, "world_kits: world must be 1..30\n");
    return 2;
  }
  if (!tumblo::write_world_kit(world, argv[1])) return 1;
  return engine::write_file(argv[3], "ok\n") ? 0 : 1;
}
