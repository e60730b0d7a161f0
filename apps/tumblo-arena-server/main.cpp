// The dedicated arena server: headless, the server node as the scene tree's main scene; serves
// until the process is stopped.
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>

#include "engine/core/args.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/paths.hpp"
#include "src/data/data_db.hpp"
#include "src/server/arena_server_node.hpp"

namespace {

std::atomic<bool> g_stop{false};
extern "C" void on_stop_signal(int) {
  g_stop.store(true);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tumblo::server;
  engine::Args args = engine::Args::from_main(argc, argv);
  ServerOptions options;
  options.read_args(args.all());
  CosmeticsCatalog catalog;
  catalog.load_skins(engine::data_path(tumblo::DataDB::SKINS_PATH));
  SystemServerClock clock;
  auto server = std::make_unique<ArenaServer>(options, clock, std::move(catalog));
  if (int code = server->start(); code != 0) return code;
  std::signal(SIGINT, on_stop_signal);
  std::signal(SIGTERM, on_stop_signal);

  engine::SceneTree tree;
  // Each frame waits up to 4 ms for network events, which keeps the loop well above 30 Hz.
  auto* node = tree.root()->make_child<ArenaServerNode>(std::move(server), 4);
  auto last = std::chrono::steady_clock::now();
  while (!g_stop.load()) {
    auto now = std::chrono::steady_clock::now();
    tree.iteration(std::chrono::duration<double>(now - last).count());
    last = now;
  }
  // A final save that fails loses the last changes: said on the console and in the exit code.
  return node->server().stop();
}
