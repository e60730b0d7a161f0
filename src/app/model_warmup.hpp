#pragma once

namespace tumblo {

class GameState;

/// Builds and frees one hero model for the base skin of the active skin with the equipped
/// outfit, so the lobby's first hero finds the model caches warm. The hero-model work fills it
/// in; until then it builds nothing.
void warm_hero_models(GameState* game_state);

}  // namespace tumblo
