// Mixing cost of the game's sound: two music streams (a crossfade's worth, both Ogg Vorbis) and
// eight effects (the whole pool, kept busy) rendered from the loopback device. The counter
// "core_percent" is rendering time per second of audio, as a share of one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream_player.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/paths.hpp"
#include "src/services/audio_hub.hpp"

namespace {

constexpr const char* EFFECTS[8] = {"coin",       "jump", "star", "saw",
                                    "checkpoint", "win",  "boss", "buy"};

void BM_Mix8EffectsAnd2Music(benchmark::State& state) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  engine::AudioServer server;
  engine::AudioServerConfig cfg;
  cfg.output = engine::AudioOutput::Manual;
  cfg.sample_rate = 44100;
  if (!server.init(cfg)) {
    state.SkipWithError("no loopback device");
    return;
  }
  auto* hub = tree.root()->add_child(std::make_unique<tumblo::AudioHub>(server));
  hub->play_music("menu");
  tree.advance(0.1);
  hub->play_music("world0");  // fading: both music players play
  // Keep both music players at full level, past the fade.
  tree.advance(0.3);
  for (int i = 0; i < 2; ++i) hub->music_player(i).set_volume_db(-6.0);
  int music_playing = 0;
  for (int i = 0; i < 2; ++i) music_playing += hub->music_player(i).is_playing();
  if (music_playing != 2) {
    state.SkipWithError("generated music not found (build the sound_assets target)");
    return;
  }
  auto keep_pool_busy = [&] {
    for (int i = 0; i < tumblo::AudioHub::POOL_SIZE; ++i) {
      if (!hub->pool_player(i).is_playing()) hub->sfx(EFFECTS[i]);
    }
  };
  keep_pool_busy();
  double seconds_rendered = 0;
  double seconds_spent = 0;
  for (auto _ : state) {
    // One second of audio in frame-sized slices, as the device callback would pull it.
    const auto start = std::chrono::steady_clock::now();
    for (int slice = 0; slice < 43; ++slice) {
      keep_pool_busy();
      for (int i = 0; i < 2; ++i) {
        if (hub->music_player(i).volume_db() < -6.0) hub->music_player(i).set_volume_db(-6.0);
      }
      auto out = server.render_seconds(1024.0 / 44100.0);
      benchmark::DoNotOptimize(out.data());
    }
    seconds_spent +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    seconds_rendered += 43 * 1024.0 / 44100.0;
  }
  int playing = 0;
  for (int i = 0; i < tumblo::AudioHub::POOL_SIZE; ++i) playing += hub->pool_player(i).is_playing();
  state.counters["core_percent"] = 100.0 * seconds_spent / seconds_rendered;
  state.counters["effects_playing"] = playing;
  state.counters["music_playing"] =
      hub->music_player(0).is_playing() + hub->music_player(1).is_playing();
}
BENCHMARK(BM_Mix8EffectsAnd2Music)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
