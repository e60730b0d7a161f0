#include "src/app/model_warmup.hpp"

namespace tumblo {

void warm_hero_models(GameState* game_state) {
  // The hero models do not exist yet: make_model of HeroActor for base_skin(active_skin), build
  // it with the outfit of the progress record, free it at once.
  (void)game_state;
}

}  // namespace tumblo
