#pragma once

namespace tumblo {

class GameState;

/// Builds and frees one hero model for the base skin of the active skin with the equipped
/// outfit (skin 24 without a game state), so the lobby's first hero finds the model caches warm.
void warm_hero_models(GameState* game_state);

}  // namespace tumblo
