// The dressed models: warm builds through the class rule, sculpted face profiles, seasonal
// dressing, Rumi's touches, and the draw and memory budget of every skin in every outfit item.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "src/characters/hero_models.hpp"
#include "src/characters/legacy_face.hpp"
#include "src/core/seasonal_visuals.hpp"

namespace {

using tumblo::AnimalModel;
using tumblo::LegacyFace;
using tumblo::SeasonalVisuals;

// Makes a model the way the benchmarks here need it. The class is chosen by the requested skin,
// but the body is built from its base skin. When the two differ, the skin is a seasonal one and
// its dressing is attached afterwards, since it needs the finished body. The node hangs under
// root, so the returned pointer is good until free_now or the end of root.
AnimalModel* dressed(engine::Node3D& root, int skin, const engine::Json& outfit) {
  AnimalModel* m = root.add_child(tumblo::make_model(skin));
  m->build(SeasonalVisuals::base_skin(skin), outfit);
  if (SeasonalVisuals::base_skin(skin) != skin) SeasonalVisuals::attach(m, skin);
  return m;
}

// Each pass covers the choice of class, the build, the seasonal dressing where the skin has one,
// and the release of the model. The untimed first build keeps cache filling out of the result.
void BM_ClassBuildWarm(benchmark::State& state) {
  const int skin = static_cast<int>(state.range(0));
  engine::Node3D root;
  dressed(root, skin, engine::Json::object())->free_now();  // fills the caches
  for (auto _ : state) {
    AnimalModel* m = dressed(root, skin, engine::Json::object());
    benchmark::DoNotOptimize(m->rig);
    m->free_now();
  }
}
BENCHMARK(BM_ClassBuildWarm)
    ->Arg(29)
    ->Arg(47)
    ->Arg(53)
    ->Arg(59)
    ->Arg(0)
    ->Arg(5)
    ->Arg(18)
    ->Arg(22)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The sculpts and patches of skin 0's profile, without painting.
void BM_SculptAndDecals(benchmark::State& state) {
  for (auto _ : state) {
    // Binds the depth lookup to skin 0, so the patches below follow the same head surface.
    auto depth = [](double x, double y) { return LegacyFace::front_depth(0, x, y); };
    // The position function traces an ellipsoid with half-axes 0.737, 0.586 and 0.492. At a = 0
    // and b = 0 it gives (0, 0, 0.492), the front of the head. The colour function returns plain
    // white, so the time goes into geometry and not into painting.
    auto head = LegacyFace::_sculpt(
        40, 24,
        [](double a, double b) {
          return engine::Vec3{0.737 * std::sin(a) * std::cos(b), 0.586 * std::sin(b),
                              0.492 * std::cos(a) * std::cos(b)};
        },
        [](engine::Vec3) { return engine::Color(1, 1, 1); });
    auto ear = LegacyFace::_sculpt(
        22, 14,
        [](double a, double b) {
          return engine::Vec3{std::sin(a), std::sin(b), std::cos(a)};
        },
        [](engine::Vec3) { return engine::Color(1, 1, 1); });
    auto tail = LegacyFace::_sculpt(
        14, 24,
        [](double a, double b) {
          return engine::Vec3{std::sin(a), b, std::cos(a)};
        },
        [](engine::Vec3) { return engine::Color(1, 1, 1); });
    // Two patches mirrored about the middle of the face, at x = -0.27 and x = 0.27. The two after
    // them sit on the centre line.
    for (double s : {-1.0, 1.0})
      benchmark::DoNotOptimize(
          LegacyFace::_decal({s * 0.27, 0.064}, {0.35, 0.427}, 0.008, 10, 9, depth));
    benchmark::DoNotOptimize(LegacyFace::_decal({0, -0.217}, {0.435, 0.38}, 0.011, 12, 10, depth));
    benchmark::DoNotOptimize(LegacyFace::_decal({0, 0.075}, {1.4, 0.78}, 0.005, 28, 16, depth));
    benchmark::DoNotOptimize(head);
    benchmark::DoNotOptimize(ear);
    benchmark::DoNotOptimize(tail);
  }
}
BENCHMARK(BM_SculptAndDecals)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A whole profile with its colour functions and the eight painted pictures.
void BM_ProfileWithRaster(benchmark::State& state) {
  // Skins below 18 take their profile from LegacyFace, the others from LegacySpeciesFace. The
  // registered arguments 0 and 22 measure one of each. The make functions are called directly, so
  // each pass asks for a newly made profile.
  const int skin = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (skin < 18)
      benchmark::DoNotOptimize(LegacyFace::make_profile(skin, "eda34f", "fff0cd"));
    else
      benchmark::DoNotOptimize(
          tumblo::LegacySpeciesFace::make_species_profile(skin, "7fd37a", "e6f6c0"));
  }
}
BENCHMARK(BM_ProfileWithRaster)
    ->Arg(0)
    ->Arg(22)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The model is built once outside the loop and dressed again on each pass, so the time is that of
// attach alone.
void BM_SeasonalAttach(benchmark::State& state) {
  engine::Node3D root;
  AnimalModel* m = dressed(root, 57, engine::Json::object());
  for (auto _ : state) benchmark::DoNotOptimize(SeasonalVisuals::attach(m, 57));
}
BENCHMARK(BM_SeasonalAttach)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Relies on make_model giving a RumiModel for skin 59, since the three steps are called on that
// class directly. The same model is reused, so its build is not part of the time.
void BM_RumiTouches(benchmark::State& state) {
  engine::Node3D root;
  auto* rumi = dynamic_cast<tumblo::RumiModel*>(dressed(root, 59, engine::Json::object()));
  for (auto _ : state) {
    rumi->_apply_face_mask();
    rumi->_create_round_ears();
    rumi->_create_striped_tail();
  }
}
BENCHMARK(BM_RumiTouches)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A missing picture counts as zero, so callers can pass a texture pointer without testing it
// first.
size_t image_bytes(const std::shared_ptr<const engine::Image>& img) {
  return img ? img->pixels.size() : 0;
}

// A missing mesh counts as zero, which lets a profile without an ear, a tail or markings go
// through the same sum. All surfaces are added up, with two Vec3 counted for each position.
size_t mesh_bytes(const std::shared_ptr<engine::ArrayMesh>& m) {
  size_t n = 0;
  if (!m) return 0;
  for (int i = 0; i < m->surface_count(); ++i) {
    const engine::MeshArrays& a = m->surface_arrays(i);
    n += a.positions.size() * sizeof(engine::Vec3) * 2 + a.colors.size() * sizeof(engine::Color) +
         a.uvs.size() * sizeof(engine::Vec2) + a.indices.size() * sizeof(uint32_t);
  }
  return n;
}

// Every skin 0-62 alone and in every catalogue item of every 3D slot, plus one outfit that
// fills all six slots: the largest draw counts; then the memory of the face profiles and assets.
void BM_EveryOutfitBudget(benchmark::State& state) {
  const std::vector<std::pair<const char*, std::vector<const char*>>> SLOTS = {
      {"hat", {"cap", "crown", "wizard", "pirate", "dino", "helmet", "samurai"}},
      {"body", {"hoodie", "cape", "royal", "armor", "space", "ninja"}},
      {"glasses", {"round", "sunglasses", "heart", "eyepatch"}},
      {"head", {"ribbon", "flower", "headband", "headphones"}},
      {"wings", {"angel", "bat", "fairy", "phoenix"}},
      {"backpack", {"adventure", "rocket", "gamer"}}};
  // Ends up with 30 outfits: the empty one, 28 with a single item, and the one that fills all six
  // slots. Over 63 skins that makes 1890 models in a pass. An item added to SLOTS is picked up
  // without further changes and adds 63 more.
  std::vector<engine::Json> outfits = {engine::Json::object()};
  for (const auto& [slot, items] : SLOTS)
    for (const char* item : items) outfits.push_back(engine::Json{{slot, item}});
  outfits.push_back(engine::Json{{"hat", "helmet"},
                                 {"body", "royal"},
                                 {"glasses", "round"},
                                 {"head", "headphones"},
                                 {"wings", "phoenix"},
                                 {"backpack", "rocket"}});
  // Pieces and vertices each keep their own worst skin and outfit, because the model with the most
  // meshes need not be the one with the most vertices. The comparisons below are strict, so on a
  // tie the first combination found is the one reported.
  int max_visible = 0, worst_visible_skin = 0;
  size_t max_vertices = 0;
  int worst_vertex_skin = 0;
  std::string worst_visible_outfit, worst_vertex_outfit;
  for (auto _ : state) {
    for (int id = 0; id <= 62; ++id) {
      for (const engine::Json& outfit : outfits) {
        // A new root for each combination takes its model with it at the end of the pass, so only
        // one dressed model is alive at a time. The face tables measured later are static and stay
        // filled.
        engine::Node3D root;
        AnimalModel* m = dressed(root, id, outfit);
        int visible = 0;
        size_t verts = 0;
        std::function<void(const engine::Node*)> walk = [&](const engine::Node* n) {
          if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(n);
              mi && mi->mesh && mi->is_visible_in_tree()) {
            ++visible;
            // Adds up all surfaces of a mesh, so a mesh with several counts as one visible piece
            // but with its full number of vertices.
            for (int s = 0; s < mi->mesh->surface_count(); ++s)
              verts += mi->mesh->surface_arrays(s).vertex_count();
          }
          for (const auto& c : n->children()) walk(c.get());
        };
        walk(m);
        if (visible > max_visible)
          max_visible = visible, worst_visible_skin = id, worst_visible_outfit = outfit.dump();
        if (verts > max_vertices)
          max_vertices = verts, worst_vertex_skin = id, worst_vertex_outfit = outfit.dump();
      }
    }
  }
  std::printf("worst visible: %d (skin %d, %s); worst vertices: %zu (skin %d, %s)\n", max_visible,
              worst_visible_skin, worst_visible_outfit.c_str(), max_vertices, worst_vertex_skin,
              worst_vertex_outfit.c_str());
  size_t faces = 0;
  auto profile_bytes = [&](const LegacyFace::Profile& p) {
    size_t n =
        mesh_bytes(p.head) + mesh_bytes(p.ear) + mesh_bytes(p.tail) + mesh_bytes(p.markings_mesh);
    for (const auto& m : p.eye_meshes) n += mesh_bytes(m);
    // Several mouth keys may point to the same mesh. The set lets each distinct mesh count once:
    // three keys sharing one mesh add its bytes a single time.
    std::set<const engine::ArrayMesh*> mouths;
    for (const auto& [k, m] : p.mouth_meshes)
      if (mouths.insert(m.get()).second) n += mesh_bytes(m);
    for (const auto& [k, m] : p.eyes) n += image_bytes(m->albedo_texture);
    // A mouth entry can be the fur material itself instead of a painted picture. Such an entry is
    // left out, so that fur is not counted as a mouth picture.
    for (const auto& [k, m] : p.mouths)
      if (m != p.fur) n += image_bytes(m->albedo_texture);
    if (p.markings) n += image_bytes(p.markings->albedo_texture);
    return n;
  };
  // Reads the tables that the builds above have filled, so it must come after the loop. The
  // ordinary and the species profiles live in separate tables and are added to one sum.
  for (const auto& [k, p] : LegacyFace::_profiles) faces += profile_bytes(*p);
  for (const auto& [k, p] : tumblo::LegacySpeciesFace::_species_profiles)
    faces += profile_bytes(*p);
  size_t kitty = 0;
  using Part = tumblo::LegacyKittyFace::Part;
  for (int i = 0; i <= 8; ++i)
    kitty += mesh_bytes(tumblo::LegacyKittyFace::mesh(static_cast<Part>(i)));
  // The tabby material and the palette may not have been made yet, so each is tested before use.
  // Only the first palette entry's picture is added, and the test for an empty palette protects
  // begin().
  if (auto& tabby = tumblo::LegacyKittyFace::_tabby) kitty += image_bytes(tabby->albedo_texture);
  if (!tumblo::LegacyKittyFace::_palette.empty())
    kitty += image_bytes(tumblo::LegacyKittyFace::_palette.begin()->second->albedo_texture);
  state.counters["max_visible"] = max_visible;
  state.counters["max_vertices"] = static_cast<double>(max_vertices);
  state.counters["faces_and_kitty_MB"] = static_cast<double>(faces + kitty) / (1024.0 * 1024.0);
}
// One pass goes through all the combinations, and the results are the counters and the printed
// line rather than the time, so repeating it would bring nothing new.
BENCHMARK(BM_EveryOutfitBudget)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
