// The dedicated arena server: headless, serves until the process is stopped.
#include <csignal>
#include <string>
#include <vector>

#include "engine/io/paths.hpp"
#include "src/server/arena_server.hpp"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tumblo::server::ServerOptions options;
  options.read_args(args);
  tumblo::server::CosmeticsCatalog catalog;
  catalog.load_skins(engine::data_path("data/skins.json"));
  tumblo::server::SystemServerClock clock;
  tumblo::server::ArenaServer server(options, clock, std::move(catalog));
  if (int code = server.start(); code != 0) return code;
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  // The poll waits up to 4 ms for network events, which keeps the loop well above 30 Hz.
  while (!g_stop) server.poll(4);
  server.flush();
  return 0;
}
