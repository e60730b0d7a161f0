#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_manager.hpp"

namespace tumblo::arena::test {

inline constexpr double TICK = 1.0 / 60.0;

// The packaged configuration, the fixture maps, a seeded session and a progress file of its own.
struct MatchFixture {
  engine::SceneTree tree;
  ArenaManager* m = nullptr;
  RecordingHud* hud = nullptr;
  std::string save;

  explicit MatchFixture(const std::string& arena, std::vector<std::string> args = {},
                        uint64_t seed = 7, const std::string& maps = "arena_match/maps.json",
                        const PlayerLook& look = {}) {
    tree.use_fake_clock();
    ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
    ArenaData::set_arenas(load_arena_maps((maps.starts_with("/") ? maps : std::string(TUMBLO_FIXTURE_DIR) + "/" + maps)));
    const std::string dir = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/arena_match";
    std::filesystem::create_directories(dir);
    save = dir + "/progress_" + arena + "_" + std::to_string(seed) + ".json";
    for (const char* ext : {"", ".bak", ".tmp"}) std::filesystem::remove(save + ext);
    args.push_back("--arena-save=" + save);
    ArenaData::set_user_args(engine::Args(args));
    ArenaData::progress_file().set_path(save);
    ArenaData::rng().seed(seed);
    ArenaData::new_session({arena}, "normal", look);
    auto screen = std::make_unique<ArenaManager>();
    screen->setup({{"arena", arena}});
    m = screen.get();
    tree.root()->add_child(std::move(screen));
    hud = dynamic_cast<RecordingHud*>(m->hud);
  }
  ~MatchFixture() { ArenaData::set_user_args({}); }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tree.iteration(TICK);
  }
  // Runs the countdown out.
  void start() {
    for (int i = 0; i < 400 && m->state == MatchState::COUNTDOWN; ++i) ticks(1);
  }
  ArenaRunner* runner(const std::string& id) {
    for (auto* r : m->runners)
      if (r->id == id) return r;
    return nullptr;
  }
};

// An obstacle of type T set up from record `rec` (under match `m`, or alone).
template <class T>
std::unique_ptr<T> made(const engine::Json& rec, ArenaManager* m = nullptr) {
  auto o = std::make_unique<T>("Obstacle");
  o->setup(rec, m);
  return o;
}

// Steps an obstacle to time `at` from its start, in ticks.
template <class T>
void run_to(T& o, double at) {
  while (o.t + TICK / 2 < at) o.step(TICK);
}

}  // namespace tumblo::arena::test
