// Cost of one simulation step and of one snapshot on the busiest packaged map, with eight bots.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "src/arena/sim/arena_sim.hpp"

namespace {

using tumblo::sim::ArenaCatalog;
using tumblo::sim::ArenaDef;
using tumblo::sim::ArenaSim;

// The ids differ, AI-0 to AI-7, while name and skin are shared; every entry is a bot, so a match
// runs without outside input.
engine::Json bot_roster() {
  engine::Json r = engine::Json::array();
  for (int i = 0; i < 8; ++i)
    r.push_back({{"id", "AI-" + std::to_string(i)}, {"name", "Bot"}, {"skin", 24}, {"bot", true}});
  return r;
}

// The map with the most platforms and hazards.
const ArenaDef& busiest_map() {
  // Loading every map happens once, on the first call; later calls and repetitions get the same
  // object, and the line on stderr is printed once.
  static const ArenaDef def = [] {
    ArenaCatalog cat = ArenaCatalog::packaged();
    ArenaDef best;
    size_t best_n = 0;
    for (const auto& e : cat.index()) {
      ArenaDef d = cat.load_arena(e.id);
      // A hazard weighs as much as four platforms: 20 platforms with 5 hazards score 40 and beat
      // 35 with 1, which score 39. On a tie the earlier map stays.
      size_t n = d.platforms.size() + 4 * d.hazards.size();
      if (!d.empty() && n > best_n) {
        best_n = n;
        best = d;
      }
    }
    std::fprintf(stderr, "busiest map: %s (%zu platforms, %zu hazards)\n", best.id.c_str(),
                 best.platforms.size(), best.hazards.size());
    return best;
  }();
  return def;
}

// A match of the map advanced to `t` seconds, so hazards and bots are in full swing.
ArenaSim match_at(const ArenaDef& def, double t, uint64_t seed) {
  // Stops early if the match ends before `t`, so the result can already be over; BM_Step and
  // BM_StepPerMap check for that before each step.
  ArenaSim s;
  s.setup(def, bot_roster(), seed);
  while (s.t() < t && !s.over()) s.step();
  return s;
}

void BM_Step(benchmark::State& state) {
  const ArenaDef& def = busiest_map();
  uint64_t seed = 1;
  ArenaSim s = match_at(def, 15, seed);
  for (auto _ : state) {
    // A finished match is replaced with the timer paused, so the 15 seconds of catching up are not
    // counted. The next seed is used, so the same match is not simply replayed.
    if (s.over()) {
      state.PauseTiming();
      s = match_at(def, 15, ++seed);
      state.ResumeTiming();
    }
    s.step();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Step)->Repetitions(5)->ReportAggregatesOnly(true);

// The same on every packaged map (argument: index row), for the record.
void BM_StepPerMap(benchmark::State& state) {
  ArenaCatalog cat = ArenaCatalog::packaged();
  const auto index = cat.index();
  // The modulo keeps rows 0 to 7 valid with fewer maps: with six, row 6 measures map 0 again. The
  // index must not be empty.
  const ArenaDef def = cat.load_arena(index[static_cast<size_t>(state.range(0)) % index.size()].id);
  state.SetLabel(def.id);
  uint64_t seed = 1;
  ArenaSim s = match_at(def, 15, seed);
  for (auto _ : state) {
    if (s.over()) {
      state.PauseTiming();
      s = match_at(def, 15, ++seed);
      state.ResumeTiming();
    }
    s.step();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StepPerMap)->DenseRange(0, 7);

void BM_Snapshot(benchmark::State& state) {
  const ArenaDef& def = busiest_map();
  std::vector<ArenaSim> sims;
  // Four stages of one match, written in turn and never stepped in the loop, so the byte counter
  // is an average over early and late states.
  for (double t : {5.0, 15.0, 30.0, 45.0}) sims.push_back(match_at(def, t, 3));
  std::string text;
  size_t i = 0, bytes = 0;
  for (auto _ : state) {
    sims[i++ % sims.size()].write_snapshot(text, "M0123456789abcdef0123456789abcdef");
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
}
BENCHMARK(BM_Snapshot)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SnapshotRecordDump(benchmark::State& state) {
  // Same map, time and seed as the second match in BM_Snapshot, here going through a Json record,
  // so the two ways of writing can be compared.
  ArenaSim s = match_at(busiest_map(), 15, 3);
  for (auto _ : state) {
    std::string text = s.snapshot().dump();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_SnapshotRecordDump)->Repetitions(5)->ReportAggregatesOnly(true);

// Snapshot sizes over a whole bot match of every packaged map: printed once, not timed.
void BM_SnapshotSizes(benchmark::State& state) {
  ArenaCatalog cat = ArenaCatalog::packaged();
  for (auto _ : state) {
    for (const auto& e : cat.index()) {
      ArenaSim s;
      s.setup(cat.load_arena(e.id), bot_roster(), 5);
      std::string text;
      size_t sum = 0, most = 0, n = 0;
      // No step limit: the loop relies on every match reaching its end.
      while (!s.over()) {
        s.step();
        s.write_snapshot(text, "M0123456789abcdef0123456789abcdef");
        sum += text.size();
        most = std::max(most, text.size());
        ++n;
      }
      state.counters[e.id + "_avg"] = static_cast<double>(sum) / static_cast<double>(n);
      state.counters[e.id + "_max"] = static_cast<double>(most);
    }
  }
}
// One pass already plays every match to the end, and the fixed seed is the same for each pass.
BENCHMARK(BM_SnapshotSizes)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
