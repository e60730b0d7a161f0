/*
 * Builds the scenery of a run and keeps it in step with the run screen. The nodes are handed over
 * to the world node and the backdrop layer, and only plain pointers to them stay here. Parallax,
 * motes and pit receive the address of the one shared view, so this object has to stay in place
 * while they read it. The pointers are null until build has run, which is why the later calls test
 * them.
 */
#include "src/race/classic_art.hpp"

#include <algorithm>

#include "engine/core/scene_tree.hpp"
#include "src/level/art/ambient_particles.hpp"
#include "src/level/art/classic_backdrop.hpp"
#include "src/level/art/level_parallax.hpp"
#include "src/level/art/level_scenery.hpp"
#include "src/level/art/texture_depot.hpp"
#include "src/level/art/world_art.hpp"
#include "src/services/settings.hpp"

namespace tumblo {

ClassicArt::ClassicArt(RaceGame& game) : _game(game) {
  // Held as a pointer, so the pieces see each change of the pause state without a call from here.
  _view.paused = &game.paused;
}

void ClassicArt::build(const LevelData& level, int world, engine::Node& world_node,
                       engine::CanvasLayer& backdrop_layer) {
  _view.camera = _game.world_camera;
  auto bd = std::make_unique<ClassicBackdrop>();
  // Gives null when the game's depot is of another type.
  bd->depot = dynamic_cast<TextureDepot*>(_game.depot);
  bd->world_index = level_world(level);
  backdrop = backdrop_layer.add_child(std::move(bd));

  auto props = std::make_unique<LevelParallax>(level);
  props->game = &_view;
  parallax = world_node.add_child(std::move(props));
  auto motes = std::make_unique<AmbientParticles>();
  motes->game = &_view;
  motes->biome = level_world(level);
  ambient = world_node.add_child(std::move(motes));
  // With its switch off the layer is not created and its pointer stays null.
  if (WorldArt::enabled && WorldArt::far_on) far = world_node.add_child(WorldArt::make_far(level));
  if (WorldArt::enabled && WorldArt::pit_on)
    pit = world_node.add_child(WorldArt::make_pit(level, &_view));
  scenery = world_node.add_child(std::make_unique<LevelScenery>(level));
  (void)world;
}

void ClassicArt::apply_performance(int effects_level, bool detail_high, int quality_tier,
                                   bool reduced_motion) {
  Settings* st = _game.tree() ? Settings::get(*_game.tree()) : nullptr;
  if (ambient) {
    // The amount never drops below 1; effects level 0 is expressed by hiding the motes instead.
    // Without a tree there are no settings, and MOTES applies.
    ambient->amount =
        std::max(1, st ? st->ambient_particle_count(effects_level) : AmbientParticles::MOTES);
    ambient->set_visible(effects_level > 0);
  }
  if (parallax) {
    parallax->set_visible(detail_high);
    // Hiding alone would not stop the per-frame work, so processing is switched separately and
    // runs only at effects level 2 with high detail.
    if (parallax->art) parallax->art->set_processing(detail_high && effects_level == 2);
  }
  if (far) far->set_visible(detail_high);
  if (pit) pit->animated = effects_level > 0;
  if (backdrop) {
    // Low detail or quality tier 0 turns the weather off whatever the effects level: level 2 on
    // tier 0 gives 0.
    backdrop->weather_level = detail_high && quality_tier > 0 ? effects_level : 0;
    backdrop->reduced_motion = reduced_motion;
  }
}

void ClassicArt::follow(engine::Vec2 view, double scroll_x, bool paused) {
  _view.size = view;
  // Assigned again on each call, so a camera replaced after the build is picked up.
  _view.camera = _game.world_camera;
  if (!backdrop) return;
  // Sizes are relative to a 1280 by 720 design, so a 1920 by 1080 view gives a scale of 1.5 on
  // both axes.
  backdrop->scale = engine::Vec2(view.x / 1280, view.y / 720);
  backdrop->camera_x = scroll_x;
  backdrop->static_menu = paused;
}

}  // namespace tumblo
