#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "engine/io/json.hpp"
#include "src/arena/protocol/arena_protocol.hpp"
#include "src/online/snapshot_playback.hpp"

namespace {

using engine::Json;
using tumblo::InputPacer;
using tumblo::SnapshotPlayback;

constexpr size_t RUNNERS = 8;

// An eight-runner snapshot with 20 hazard objects, as the server encodes it.
std::string wire_snapshot(int tick) {
  Json p = Json::array();
  for (size_t i = 0; i < RUNNERS; ++i)
    p.push_back(Json::array({100.5 * i + tick, 420.25, 260.0, -12.5, 1, 1, 3.5}));
  Json pl = Json::array();
  for (int i = 0; i < 12; ++i) pl.push_back(Json::array({i * 180.0, 600.0, 1}));
  Json hz = Json::array();
  for (int i = 0; i < 20; ++i)
    hz.push_back({{"k", "saw"}, {"x", i * 90.5}, {"y", 300.0}, {"r", 40}, {"a", 0.25}});
  return tumblo::protocol::encode({{"t", "snap"}, {"mid", "M"}, {"tick", tick}, {"time", tick / 30.0},
                                   {"p", p}, {"pl", pl}, {"hz", hz}, {"peels", Json::array()},
                                   {"ev", Json::array({Json{{"e", "kick"}, {"id", "A"}}})}});
}

void BM_SnapshotIntake(benchmark::State& state) {
  const std::string bytes = wire_snapshot(1);
  SnapshotPlayback play("M", RUNNERS, 0);
  int tick = 0;
  double now = 0;
  for (auto _ : state) {
    auto msg = engine::parse_json(bytes);
    (*msg)["tick"] = ++tick;  // each one newer than the last
    benchmark::DoNotOptimize(play.intake(std::move(*msg), now += 1.0 / 30));
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SnapshotIntake);

void BM_FrameLoop(benchmark::State& state) {
  SnapshotPlayback play("M", RUNNERS, 0);
  double now = 0;
  for (int t = 1; t <= 30; ++t) play.intake(*engine::parse_json(wire_snapshot(t)), now += 1.0 / 30);
  InputPacer pacer;
  for (auto _ : state) {
    now += 1.0 / 60;
    benchmark::DoNotOptimize(pacer.frame(1.0 / 60, play.eliminated()));
    play.predict(1.0 / 60, 1.0);
    float sum = play.pred().x;
    for (size_t i = 1; i < RUNNERS; ++i) sum += play.interp(i, now - 0.5).x;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FrameLoop);

}  // namespace
BENCHMARK_MAIN();
