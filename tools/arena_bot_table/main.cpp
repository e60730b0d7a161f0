// arena-bot-table: plays every packaged local arena at each bot difficulty against an idle and a
// hopping player, headless, and prints the bots' mean survival time (survival maps) or finish
// rate (race maps) as a markdown table.
//
//   arena-bot-table [--seeds=N] [--arena=<id>] [--difficulty=<name>] [--player=idle|hop]
//   arena-bot-table --trace --arena=<id> --difficulty=<name> --player=idle|hop [--seed=N]
//
// --trace plays one match and prints, for every runner that went out, what it was doing in its
// last tick (place, speed, its bot's goal, the nearest push wall).
//
// Run it from the repository root (or with TUMBLO_DATA_DIR set) so that the packaged
// configuration and maps are found.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/args.hpp"
#include "engine/io/paths.hpp"
#include "src/arena/config/arena_config.hpp"
#include "tools/arena_bot_table/bot_trial.hpp"

int main(int argc, char** argv) {
  using namespace tumblo::arena;
  const engine::Args args = engine::Args::from_main(argc, argv);
  const int seeds = std::max(1, std::atoi(args.value_or("seeds", "20").c_str()));
  const std::string only_arena = args.value_or("arena", "");
  const std::string only_difficulty = args.value_or("difficulty", "");
  const std::string only_player = args.value_or("player", "");
  ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
  const auto maps = load_arena_maps(engine::data_path(ArenaData::ARENAS_PATH));
  if (maps.empty()) {
    std::fprintf(stderr, "arena-bot-table: no arena maps under the data root\n");
    return 1;
  }
  ArenaData::set_arenas(maps);
  if (args.has_switch("trace")) {
    const TrialResult t =
        run_trial(only_arena.empty() ? maps.front().id : only_arena,
                  only_difficulty.empty() ? "normal" : only_difficulty,
                  only_player == "idle" ? TrialPlayer::IDLE : TrialPlayer::HOP,
                  static_cast<uint64_t>(std::atoll(args.value_or("seed", "1").c_str())), true);
    for (const auto& line : t.trace) std::printf("%s\n", line.c_str());
    std::printf("end %.1f s\n", t.length);
    return 0;
  }
  const size_t bots = static_cast<size_t>(std::max(1, ArenaData::cfg().participants - 1));
  std::printf("%s", table_header(bots).c_str());
  for (const auto& map : maps) {
    if (!only_arena.empty() && map.id != only_arena) continue;
    for (const char* difficulty : {"easy", "normal", "hard"}) {
      if (!only_difficulty.empty() && only_difficulty != difficulty) continue;
      for (TrialPlayer p : {TrialPlayer::IDLE, TrialPlayer::HOP}) {
        if (!only_player.empty() && only_player != (p == TrialPlayer::IDLE ? "idle" : "hop"))
          continue;
        std::printf("%s", format_row(run_row(map.id, difficulty, p, seeds)).c_str());
        std::fflush(stdout);
      }
    }
  }
  return 0;
}
