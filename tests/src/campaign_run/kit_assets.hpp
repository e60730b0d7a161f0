#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "engine/io/paths.hpp"
#include "src/world_art/world_backdrop.hpp"
#include "src/world_art/world_kit.hpp"
#include "temp_dir.hpp"

namespace tumblo::test {

// A fresh asset root for one test: no kits until `copy_world` copies a generated kit from the
// build tree's root, which the test may then break. The root is in force while this lives.
struct KitAssets {
  std::string generated = engine::asset_dir();
  engine::testing::TempDir dir;
  engine::testing::ScopedEnv env{"TUMBLO_ASSET_DIR", dir.path()};

  KitAssets() {
    std::filesystem::create_directories(dir.path() + "/assets/worlds");
    WorldKit::clear_cache();
    WorldBackdrop::clear_cache();
  }
  ~KitAssets() {
    WorldKit::clear_cache();
    WorldBackdrop::clear_cache();
  }
  static std::string folder(int world) {
    char rel[40];
    std::snprintf(rel, sizeof rel, "/assets/worlds/world%02d", world);
    return rel;
  }
  std::string root(int world) const { return dir.path() + folder(world); }
  // Copies the generated kit of `world`; false when the build has none.
  bool copy_world(int world) {
    std::error_code ec;
    std::filesystem::copy(generated + folder(world), root(world),
                          std::filesystem::copy_options::recursive, ec);
    WorldKit::clear_cache();
    return !ec && engine::is_file(root(world) + "/kit.json");
  }
  engine::Json manifest(int world) const {
    auto text = engine::read_file(root(world) + "/kit.json");
    return text ? engine::Json::parse(*text) : engine::Json();
  }
  void write_manifest(int world, const engine::Json& m) {
    engine::write_file(root(world) + "/kit.json", m.dump());
    WorldKit::clear_cache();
  }
};

}  // namespace tumblo::test
