/*
 * Hosts a podium StageView as a child and forwards skin, cheer and item requests to it. Ownership
 * moves to this node's children in add_child, so _view is a borrowed pointer.
 */
#include "src/stage/stage_hero_preview.hpp"

namespace tumblo {

StageHeroPreview::StageHeroPreview(int skin, const engine::Json& outfit) {
  auto view = std::make_unique<StageView>();
  view->variant = "podium";
  view->camera_preset = "showroom";
  view->allow_rotate = true;
  view->auto_wave_override = 0;
  view->initial_skin = skin;
  view->initial_outfit = outfit.is_object() ? outfit : engine::Json::object();
  view->tap_zone = engine::Rect2(0.2, 0.1, 0.6, 0.85);
  view->set_anchors_preset(engine::LayoutPreset::FullRect);
  _view = add_child(std::move(view));
}

void StageHeroPreview::apply_skin(int skin, const engine::Json& outfit) {
  // Before the view is in the tree its first skin stands for the request.
  _view->initial_skin = skin;
  _view->initial_outfit = outfit;
  _view->show_skin(skin, outfit);
}

void StageHeroPreview::apply_cheer() {
  // The hero is null until the view has built its stage, so an earlier cheer is dropped.
  if (HeroActor* hero = _view->hero()) hero->cheer();
}

void StageHeroPreview::apply_preview(const std::string& item) { _view->preview_polaris_item(item); }

}  // namespace tumblo
