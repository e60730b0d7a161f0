// One frame of a busy tree: 10,000 processing nodes, 1,000 signal emissions, 200 running tweens.
#include <benchmark/benchmark.h>

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"

namespace {

using engine::Node;
using engine::SceneTree;

struct Counter : Node {
  double total = 0;
  void process(double dt) override { total += dt; }
};

// Emits its signal `count` times per frame; each emission reaches one bound receiver.
struct Emitter : Node {
  engine::Signal<int> ping;
  int count = 0;
  int received = 0;
  void process(double) override {
    for (int i = 0; i < count; ++i) ping.emit(i);
  }
};

void BM_SceneTreeIteration(benchmark::State& state) {
  SceneTree tree;
  tree.use_fake_clock();
  const int nodes = static_cast<int>(state.range(0));
  // Ten branches of a thousand leaves each, under ten group nodes.
  for (int g = 0; g < 10; ++g) {
    Node* group = tree.root()->make_child<Node>("group");
    for (int i = 0; i < nodes / 10 - 1; ++i) group->make_child<Counter>();
  }
  auto* emitter = tree.root()->make_child<Emitter>();
  emitter->count = static_cast<int>(state.range(1));
  emitter->ping.connect(emitter, [emitter](int v) { emitter->received += v & 1; });
  std::vector<double> values(static_cast<size_t>(state.range(2)));
  Node* tween_owner = tree.root()->get_child(0);
  for (auto& v : values) {
    engine::Tween& tw = tween_owner->create_tween().set_loops();
    tw.tween_property(&v, 1.0, 0.5).set_trans(engine::Trans::Sine).from(0.0);
    tw.tween_property(&v, 0.0, 0.5).set_trans(engine::Trans::Quad);
  }
  tree.iteration(1.0 / 60.0);
  for (auto _ : state) {
    tree.iteration(1.0 / 60.0);
  }
  benchmark::DoNotOptimize(emitter->received);
  state.counters["tweens"] = static_cast<double>(tree.tween_count());
}
BENCHMARK(BM_SceneTreeIteration)
    ->Args({10000, 1000, 200})
    ->Args({10000, 0, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
