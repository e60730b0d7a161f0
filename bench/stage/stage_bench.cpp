// CPU cost of the hero stage's pieces, GL submission excluded: the thumbnail work per skin, a
// runner-view tick, a stage frame, a warm village rebuild and eight party views. Run from the
// build tree (the hero files are found beside the binaries).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/io/image.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "src/core/seasonal_visuals.hpp"
#include "src/stage/cat_view.hpp"
#include "src/stage/gameplay_skin_fx.hpp"
#include "src/stage/hero_actor.hpp"
#include "src/stage/hero_scene.hpp"
#include "src/stage/hero_stage.hpp"
#include "src/stage/premium_fx.hpp"

namespace {

using namespace tumblo;

// make_model, build, attach, 40 poses, collect_scene and a PNG of 192 × 224, for skin `id`.
void BM_ThumbnailWork(benchmark::State& state) {
  const int id = int(state.range(0));
  engine::SubViewport vp("Thumb");
  vp.set_size(192, 224);
  auto* stage = vp.make_child<engine::Node3D>("Stage");
  add_hero_lights(*stage, engine::ToneMap::Linear);
  auto* cam = stage->make_child<engine::Camera3D>();
  cam->set_orthogonal(3.4, 0.05, 100);
  cam->set_transform(engine::Transform3D::looking_at({0, 1.75, 6}, {0, 1.4, 0}));
  const engine::Image picture(192, 224, engine::Color(0.5, 0.6, 0.7, 1));
  for (auto _ : state) {
    AnimalModel* m = stage->add_child(HeroActor::make_model(id));
    m->build(SeasonalVisuals::base_skin(id));
    if (is_seasonal_skin(id)) SeasonalVisuals::attach(m, id);
    for (int k = 0; k < 40; ++k) m->pose(0.4 + k / 60.0, "idle", 0, 0, 1.0 / 60);
    m->rotation.y = -0.35;
    benchmark::DoNotOptimize(vp.collect_scene());
    benchmark::DoNotOptimize(engine::encode_png(picture));
    m->free_now();
  }
}
BENCHMARK(BM_ThumbnailWork)->DenseRange(0, 62, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

// One runner tick: pose a baked hero with its look, premium placement at quality 4, collect.
void BM_RunnerTick(benchmark::State& state) {
  const int runners = int(state.range(0));
  engine::Node root("root");
  std::vector<CatView*> views;
  for (int i = 0; i < runners; ++i) {
    auto* v = root.make_child<CatView>();
    v->setup(29, engine::Json::object(), 256);
    GameplaySkinFX::sync_model(v->cat, 29, true, "ultra_plus", true);
    views.push_back(v);
  }
  double t = 0;
  for (auto _ : state) {
    t += 1.0 / 60;
    for (CatView* v : views) {
      v->cat->pose(t, "run", 0, 1, 1.0 / 60);
      if (auto* fx = v->cat->get_node_as<PremiumFX>(GameplaySkinFX::EFFECT_NAME)) fx->step(1.0 / 60);
      benchmark::DoNotOptimize(v->collect_scene());
    }
  }
}
BENCHMARK(BM_RunnerTick)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// A stage frame: village at detail 2 and grade 4, skin 29 at quality 6, posed at 60 Hz.
void BM_StageFrame(benchmark::State& state) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* vp = tree.root()->make_child<engine::SubViewport>("Stage");
  vp->set_size(1280, 720);
  std::unique_ptr<HeroStage> s = HeroStage::create();
  s->props->set_visual_grade(4);
  s->hero->preset(29, engine::Json::object());
  HeroStage* stage = vp->add_child(std::move(s));
  stage->hero->refresh_premium("extreme_plus", true);
  size_t draws = 0;
  for (auto _ : state) {
    tree.advance(1.0 / 60, 1.0 / 60);
    const engine::RenderScene scene = vp->collect_scene();
    draws = scene.items.size();
    benchmark::DoNotOptimize(draws);
  }
  state.counters["draw_items"] = double(draws);
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond);

void BM_VillageRebuildWarm(benchmark::State& state) {
  engine::SceneTree tree;
  auto* p = tree.root()->make_child<VillageProps>();
  p->set_visual_grade(4);
  p->rebuild();
  for (auto _ : state) p->rebuild();
}
BENCHMARK(BM_VillageRebuildWarm)->Unit(benchmark::kMillisecond);

// Eight "podium_v3" party views (hero, set and collect per frame).
void BM_EightPartyViews(benchmark::State& state) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  std::vector<engine::SubViewport*> vps;
  for (int i = 0; i < 8; ++i) {
    auto* vp = tree.root()->make_child<engine::SubViewport>("Party");
    vp->set_size(300, 600);
    std::unique_ptr<HeroStage> s = HeroStage::create();
    s->camera_preset = "party";
    s->props->set_variant("podium_v3");
    s->hero->preset(24 + 6 * (i % 5), engine::Json::object());
    vp->add_child(std::move(s));
    vps.push_back(vp);
  }
  for (auto _ : state) {
    tree.advance(1.0 / 60, 1.0 / 60);
    for (auto* vp : vps) benchmark::DoNotOptimize(vp->collect_scene());
  }
}
BENCHMARK(BM_EightPartyViews)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
