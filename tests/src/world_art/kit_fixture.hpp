/*
 * Writes a throwaway asset folder to disk and points the kit loader at it through an environment
 * variable, so tests load kits from files they control. Construction fills the folder and saves
 * the manifest, and kit() then loads world 3 from it. A test that wants another kit changes a copy
 * of the manifest and writes it back, for world 3 or another world. Each write empties the
 * loader's cache, so a kit has to be fetched again afterwards.
 */
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "engine/io/files.hpp"
#include "engine/io/image.hpp"
#include "engine/io/json.hpp"
#include "src/world_art/world_kit.hpp"
#include "temp_dir.hpp"

namespace tumblo::test {

// A small kit for world 3 under a fresh asset root: the fixture manifest and plain pictures of
// known sizes. The asset root is this folder while the fixture lives.
struct KitFixture {
  // The order of these two members matters: env is built from dir.path(), and it is destroyed
  // before the folder is.
  engine::testing::TempDir dir;
  engine::testing::ScopedEnv env{"TUMBLO_ASSET_DIR", dir.path()};
  engine::Json manifest;

  KitFixture() {
    // The cache outlives a single test, so a world 3 loaded earlier from another root has to go
    // first.
    WorldKit::clear_cache();
    const std::map<std::string, std::pair<int, int>> sizes = {
        {"tiles/top1", {128, 112}},        {"tiles/top2", {256, 112}},
        {"tiles/top3", {384, 112}},        {"tiles/bare", {128, 80}},
        {"tiles/surface_0", {256, 88}},    {"tiles/surface_1", {256, 88}},
        {"tiles/moving_0", {256, 88}},     {"tiles/crumble_normal", {192, 104}},
        {"tiles/crumble_warning", {192, 104}}, {"tiles/crumble_debris", {192, 104}},
        {"hazards/spikes", {288, 72}},     {"hazards/hazard_0", {128, 128}},
        {"hazards/warning", {64, 64}},     {"items/coin", {64, 64}},
        {"fx/a", {32, 32}},                {"fx/b", {32, 32}},
        {"fx/c", {32, 32}},                {"fx/d", {32, 32}},
        {"items/seal", {64, 64}},          {"interactives/switch_off", {128, 48}},
        {"interactives/switch_on", {128, 48}}, {"interactives/checkpoint", {96, 160}},
        {"interactives/finish", {100, 200}},   {"bg/sky", {200, 100}},
        {"bg/far", {192, 72}},             {"bg/mid", {192, 72}},
        {"bg/fg", {192, 72}},              {"props/pine_tree", {30, 60}},
        {"props/lantern", {20, 40}},       {"props/boulder", {35, 20}},
    };
    for (const auto& [rel, wh] : sizes) write_picture(rel, wh.first, wh.second);
    // Both results are dereferenced at once, so the fixture folder must hold a readable kit.json
    // with valid JSON.
    manifest = *engine::parse_json(
        *engine::read_file(std::string(TUMBLO_FIXTURE_DIR) + "/world_art/kit.json"));
    write_manifest(manifest);
  }
  // Fixed to world 3, so write_picture serves that world alone, while write_manifest takes a world
  // number.
  std::string root() const { return dir.path() + "/assets/worlds/world03/"; }
  void write_picture(const std::string& rel, int w, int h) {
    const std::string path = root() + rel + ".png";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    engine::save_png(path, engine::Image(w, h, engine::Color(0.4, 0.6, 0.8, 1)));
  }
  void write_manifest(const engine::Json& m, int world = 3) {
    char rel[48];
    // The number is padded to two digits, so world 3 becomes world03, the same folder that root()
    // names.
    std::snprintf(rel, sizeof rel, "/assets/worlds/world%02d/kit.json", world);
    std::filesystem::create_directories(std::filesystem::path(dir.path() + rel).parent_path());
    engine::write_file(dir.path() + rel, m.dump());
    WorldKit::clear_cache();
  }
  // The result is null when the loader refuses the manifest, for instance one without its finish
  // entry.
  std::shared_ptr<const WorldKit> kit() { return WorldKit::for_world(3); }
};

}  // namespace tumblo::test
