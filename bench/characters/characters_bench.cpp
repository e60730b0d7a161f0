// Model build, baked file load and tint, pose with the face update, and the draw and memory
// budget of every skin. Run from the build tree (the hero files are found beside the binaries).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "src/characters/animal_model.hpp"
#include "src/characters/baked_mesh.hpp"

namespace {

using tumblo::AnimalModel;
using tumblo::BakedMeshes;

// Times a build when the shared caches are already full: the first build lies outside the loop.
// Each pass also pays for creating and freeing the node. Without free_now the models would pile up
// under root.
void BM_BuildWarm(benchmark::State& state) {
  const int skin = static_cast<int>(state.range(0));
  engine::Node3D root;
  root.make_child<AnimalModel>()->build(skin);  // fills the caches
  for (auto _ : state) {
    auto* m = root.make_child<AnimalModel>();
    m->build(skin);
    benchmark::DoNotOptimize(m->rig);
    m->free_now();
  }
}
BENCHMARK(BM_BuildWarm)
    ->Arg(0)
    ->Arg(29)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FirstLoadAndTint(benchmark::State& state) {
  // The file is read once, outside the loop, so the times cover parsing and tinting but no disk
  // access. A missing file becomes an empty string, which parse then rejects.
  const std::string text =
      engine::read_file(engine::asset_path("data/models/dizo_v126.json")).value_or("");
  int n = 0;
  for (auto _ : state) {
    std::string reason;
    // A new path each time: the caches never answer for it.
    auto set = BakedMeshes::parse(text, "bench/first_" + std::to_string(n++), reason);
    if (!set) {
      state.SkipWithError("no dizo_v126.json in the build tree");
      break;
    }
    benchmark::DoNotOptimize(BakedMeshes::tinted(set, "f08a3c", "ffe6cf"));
  }
}
BENCHMARK(BM_FirstLoadAndTint)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_Pose(benchmark::State& state) {
  const int skin = static_cast<int>(state.range(0));
  engine::Node3D root;
  auto* m = root.make_child<AnimalModel>();
  m->build(skin);
  double t = 0;
  const char* states[] = {"idle", "run", "jump", "win"};
  int k = 0;
  // Each state is held for 120 poses, two seconds of animation, before the next one: pose 250
  // gives 250 / 120 = 2, "jump". After 480 poses the cycle starts again, while t runs on across
  // the changes.
  for (auto _ : state) {
    t += 1.0 / 60;
    m->pose(t, states[(k++ / 120) % 4], 0, 1, 1.0 / 60);
  }
}
BENCHMARK(BM_Pose)
    ->Arg(0)
    ->Arg(29)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Estimates the size of a mesh's arrays from their element counts, not from reserved capacity.
// Each position is counted as two Vec3, and each index takes 4 bytes, so 300 indices add 1200.
size_t mesh_bytes(const engine::ArrayMesh& m) {
  size_t n = 0;
  for (int i = 0; i < m.surface_count(); ++i) {
    const engine::MeshArrays& a = m.surface_arrays(i);
    n += a.positions.size() * sizeof(engine::Vec3) * 2 + a.colors.size() * sizeof(engine::Color) +
         a.uvs.size() * sizeof(engine::Vec2) + a.indices.size() * sizeof(uint32_t);
  }
  return n;
}

// Every skin built once: the largest draw counts and the caches' memory afterwards.
void BM_EverySkinBudget(benchmark::State& state) {
  int max_visible = 0;
  size_t max_vertices = 0;
  for (auto _ : state) {
    engine::Node3D root;
    for (int id = 0; id <= 53; ++id) {
      auto* m = root.make_child<AnimalModel>();
      m->build(id);
      int visible = 0;
      size_t verts = 0;
      // A std::function, because the lambda has to call itself for the children. The walk goes on
      // below hidden nodes, but is_visible_in_tree keeps meshes with a hidden ancestor out of both
      // counts.
      std::function<void(const engine::Node*)> walk = [&](const engine::Node* n) {
        if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(n);
            mi && mi->mesh && mi->is_visible_in_tree()) {
          ++visible;
          verts += mi->mesh->surface_arrays(0).vertex_count();
        }
        for (const auto& c : n->children()) walk(c.get());
      };
      walk(m);
      if (state.iterations() == 0)
        std::printf("skin %2d: %2d visible meshes, %5zu vertices\n", id, visible, verts);
      max_visible = std::max(max_visible, visible);
      max_vertices = std::max(max_vertices, verts);
      // Frees the model before the next skin is built, so only one exists at a time. What stays
      // behind is in the caches, which are measured after the loop.
      m->free_now();
    }
  }
  // Has to follow the loop, since the builds above fill the geometry cache. The baked meshes keep
  // their own total, which is added below.
  size_t geo = 0;
  for (const auto& [k, m] : AnimalModel::geometry) geo += mesh_bytes(*m);
  state.counters["max_visible"] = max_visible;
  state.counters["max_vertices"] = static_cast<double>(max_vertices);
  state.counters["cache_MB"] =
      static_cast<double>(geo + BakedMeshes::cache_bytes()) / (1024.0 * 1024.0);
}
// One pass already visits all 54 skins, and later passes would find the caches full, so the count
// is fixed at one.
BENCHMARK(BM_EverySkinBudget)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
