/*
 * Turns SIGINT and SIGTERM into an atomic flag, which the game gets by address; its result becomes
 * the exit code.
 */
#include <atomic>
#include <csignal>

#include "engine/core/args.hpp"
#include "src/app/game_main.hpp"

namespace {
std::atomic<bool> g_stop{false};
extern "C" void on_stop_signal(int) { g_stop.store(true); }
}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, on_stop_signal);
  std::signal(SIGTERM, on_stop_signal);
  return tumblo::game_main(engine::Args::from_main(argc, argv), &g_stop);
}
