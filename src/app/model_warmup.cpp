#include "src/app/model_warmup.hpp"

#include <memory>

#include "src/stage/hero_actor.hpp"
#include "src/core/seasonal_visuals.hpp"
#include "src/services/game_state.hpp"

namespace tumblo {

namespace {

constexpr int DEFAULT_SKIN = 24;

}  // namespace

void warm_hero_models(GameState* game_state) {
  int skin = DEFAULT_SKIN;
  engine::Json outfit = engine::Json::object();
  if (game_state) {
    skin = static_cast<int>(game_state->active_skin());
    // A copy: no model keeps a reference into the progress record.
    outfit = engine::obj_of(game_state->data(), "outfit");
  }
  // Built outside the tree and freed at once; the meshes, materials and baked sets stay cached.
  std::unique_ptr<AnimalModel> model = HeroActor::make_model(skin);
  model->build(SeasonalVisuals::base_skin(skin), outfit);
}

}  // namespace tumblo
