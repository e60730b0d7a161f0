#include "src/app/game_main.hpp"

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/log.hpp"
#include "src/services/audio_hub.hpp"
#include "src/data/data_db.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"

namespace tumblo {

void create_services(engine::SceneTree& tree, const engine::Args& args) {
  tree.root()->add_child(std::make_unique<GameState>(args, tree.clock()));
  // The packaged catalogues and the classic level index.
  tree.root()->add_child(std::make_unique<DataDB>());
  // Settings reads the progress record GameState has just loaded; AudioHub applies the volumes
  // from it when it starts.
  tree.root()->add_child(std::make_unique<Settings>());
  tree.root()->add_child(std::make_unique<AudioHub>());
}

int run_headless(engine::SceneTree& tree, const HeadlessLoopOptions& options) {
  using clock = std::chrono::steady_clock;
  const double frame = 1.0 / (options.frame_rate > 0 ? options.frame_rate : 60.0);
  const auto frame_len = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(frame));
  auto last = clock::now();
  auto next = last + frame_len;
  uint64_t frames = 0;
  while (!tree.quit_requested()) {
    if (options.stop && options.stop->load()) break;
    if (options.max_frames && frames >= options.max_frames) break;
    double dt = frame;
    if (!options.unthrottled) {
      std::this_thread::sleep_until(next);
      auto now = clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
      next += frame_len;
      if (next < now) next = now + frame_len;  // fell behind: do not try to catch up in a burst
    }
    tree.iteration(dt);
    ++frames;
  }
  if (GameState* gs = GameState::get(tree)) gs->save();
  return tree.quit_requested() ? tree.exit_code() : 0;
}

int game_main(const engine::Args& args, const std::atomic<bool>* stop) {
  engine::SceneTree tree;
  create_services(tree, args);
  if (!args.has_switch("--headless")) {
    engine::print_error("tumblo: no window layer in this build yet; running headless");
  }
  HeadlessLoopOptions options;
  options.stop = stop;
  return run_headless(tree, options);
}

}  // namespace tumblo
