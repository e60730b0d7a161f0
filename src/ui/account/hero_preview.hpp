#pragma once

#include <memory>

#include "engine/io/json.hpp"
#include "engine/math/vec2.hpp"
#include "src/ui/menu_stage.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

/// The hero preview of the online dialogs: a menu stage on the podium in its showroom view that
/// shows a skin with an outfit, cheers and plays an item's drawn preview.
using HeroPreview = MenuStage;

/// The dialogs' preview settings showing `skin` with `outfit`: the podium set, the showroom
/// camera, rotation by dragging and no waving of its own.
MenuStageSettings hero_preview_settings(int skin, const engine::Json& outfit);

/// A preview named "HeroPreview" from the tree's maker (the application host), else a
/// HeadlessMenuStage; at least `min_size` px.
std::unique_ptr<HeroPreview> make_hero_preview(const engine::SceneTree* tree, engine::Vec2 min_size,
                                               int skin = 24,
                                               const engine::Json& outfit = engine::Json::object());

}  // namespace tumblo
